// The caption window in show mode: its class, the picture drawn unscaled
// or stretched and transparent on white, the text wrapped, cut and
// aligned inside the text box, the window dragged by its body, and the
// text box kept inside a window that shrinks.
#include "caption_window_fixture.h"

namespace captiontest {
namespace {

// Left half red, right half blue.
COLORREF Halves(int x, int, int width) { return x < width / 2 ? kRed : kBlue; }

// Reads the registered class and the window's styles back from the system, so the test holds
// however the window came to register them.
TEST_F(CaptionWindowTest, TheClassDoubleClicksSavesBitsAndHasNoBrushCursorOrIcon) {
  std::string bmp = WriteBmp("HALVES.BMP", 40, 20, [](int x, int y) { return Halves(x, y, 40); });
  CKGCaptionWindow* w = ShowWindowFor(MakeCaption(bmp, 150, 150, 40, 20), false);
  InTask([&] {
    char name[64] = {};
    GetClassName(w->m_hWnd, name, sizeof name);
    WNDCLASS wc{};
    // The class is looked for first without an instance and then under the program's, since either
    // may be the one it is registered for.
    ASSERT_TRUE(GetClassInfo(0, name, &wc) || GetClassInfo(AfxGetInstanceHandle(), name, &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS | CS_SAVEBITS));
    EXPECT_EQ(wc.hbrBackground, HBRUSH(0));
    EXPECT_EQ(wc.hCursor, HCURSOR(0));
    EXPECT_EQ(wc.hIcon, HICON(0));
    char title[64] = {};
    GetWindowText(w->m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "CKGCaptionWindow");
    // The mask picks out three style bits and only WS_POPUP may be set. Without a border or a
    // frame the client area is the whole window, and the pixel tests count on that when they use a
    // caption's position as its first pixel.
    EXPECT_EQ(static_cast<DWORD>(w->GetStyle()) & (WS_POPUP | WS_BORDER | WS_THICKFRAME), static_cast<DWORD>(WS_POPUP));
    EXPECT_TRUE(w->GetExStyle() & WS_EX_TOPMOST);
    EXPECT_FALSE(w->IsDialogOwned());
    CWnd* box = w->GetDlgItem(IDC_CAPTION_TEXT_BOX);
    // An ASSERT inside the lambda leaves only the lambda, which is enough to keep the next line
    // from using a null pointer.
    ASSERT_NE(box, nullptr);
    // The text box exists as a child but stays hidden in show mode. It still has a rectangle,
    // which is what TextBox() reads in the tests below.
    EXPECT_FALSE(box->IsWindowVisible());
  });
}

TEST_F(CaptionWindowTest, ABitmapOfTheCaptionsSizeIsDrawnUnscaledALargerCaptionStretchesIt) {
  std::string bmp = WriteBmp("HALVES.BMP", 40, 20, [](int x, int y) { return Halves(x, y, 40); });
  // Both captions lie inside the green scene, which covers 100 to 499 across and 100 to 399 down,
  // so a pixel that isn't painted shows as green.
  CKGCaptionWindow* same = ShowWindowFor(MakeCaption(bmp, 120, 120, 40, 20), false);
  CKGCaptionWindow* large = ShowWindowFor(MakeCaption(bmp, 200, 200, 80, 40), false);
  RECT a = ClientOnScreen(same);
  EXPECT_EQ(a.left, 120);
  EXPECT_EQ(a.top, 120);
  EXPECT_EQ(a.right - a.left, 40);
  EXPECT_EQ(a.bottom - a.top, 20);
  // Unscaled: the colour changes at x = 20.
  EXPECT_EQ(Pixel(120 + 19, 130), kRed);
  EXPECT_EQ(Pixel(120 + 20, 130), kBlue);
  EXPECT_EQ(Pixel(120 + 39, 139), kBlue);
  // Stretched over 80 x 40: at x = 40.
  RECT b = ClientOnScreen(large);
  EXPECT_EQ(b.right - b.left, 80);
  EXPECT_EQ(Pixel(200 + 39, 230), kRed);
  EXPECT_EQ(Pixel(200 + 40, 230), kBlue);
  EXPECT_EQ(Pixel(200 + 79, 239), kBlue);
  // The caption covers x from 200 to 279, so 280 is the first column outside it.
  EXPECT_EQ(Pixel(200 + 80, 239), kGreen) << "nothing drawn beyond the caption";
}

// White with a black square in the middle.
COLORREF Framed(int x, int y) { return x >= 10 && x < 30 && y >= 10 && y < 30 ? kBlack : kWhite; }

TEST_F(CaptionWindowTest, ATransparentCaptionShowsTheSceneWhereItsBitmapIsWhite) {
  std::string bmp = WriteBmp("FRAMED.BMP", 40, 40, Framed);
  CKGCaption* caption = MakeCaption(bmp, 150, 150, 40, 40);
  caption->SetTransparent(TRUE);
  CKGCaptionWindow* w = ShowWindowFor(caption, false);
  EXPECT_TRUE(w->GetTransparent());
  // The black square covers 10 to 29 of the bitmap, 160 to 179 on the screen. Pixel 152 is column
  // 2, which is white and lets the scene through; 165 is column 15 and black; 188 is column 38 and
  // white again.
  EXPECT_EQ(Pixel(152, 152), kGreen);
  EXPECT_EQ(Pixel(165, 165), kBlack);
  EXPECT_EQ(Pixel(188, 175), kGreen);

  // The same bitmap without the transparent setting, to show that white is let through because of
  // the setting and not because of the picture.
  CKGCaption* opaque = MakeCaption(bmp, 250, 150, 40, 40);
  ShowWindowFor(opaque, false);
  EXPECT_EQ(Pixel(252, 152), kWhite);
  EXPECT_EQ(Pixel(265, 165), kBlack);
}

TEST_F(CaptionWindowTest, ATransparentCaptionBeingEditedIsOpaque) {
  std::string bmp = WriteBmp("FRAMED.BMP", 40, 40, Framed);
  CKGCaption* caption = MakeCaption(bmp, 150, 150, 40, 40);
  caption->SetTransparent(TRUE);
  // The text box, 12 to 27 both ways, lies inside the black square. The corner pixel checked below
  // is outside it, so it shows the caption's own background and not the box.
  caption->SetTextBoxLeft(12);
  caption->SetTextBoxTop(12);
  caption->SetTextBoxWidth(16);
  caption->SetTextBoxHeight(16);
  CKGCaptionWindow* w = ShowWindowFor(caption, true);
  RECT c = ClientOnScreen(w);
  EXPECT_EQ(c.left, 150);
  EXPECT_EQ(c.top, 150);
  EXPECT_EQ(Pixel(c.left + 1, c.top + 1), kGreen);
  // Called in the windows' task, as all window work must be; the pixels are read afterwards from
  // the test.
  InTask([&] { w->BeginEdit(); });
  // The clock is virtual and moves only when told to, so time has to be given for what the edit
  // starts. The same goes for the end of the edit below.
  session->Advance(100);
  EXPECT_TRUE(w->IsEditing());
  EXPECT_EQ(Pixel(c.left + 1, c.top + 1), kWhite);
  InTask([&] { w->EndEdit(); });
  session->Advance(100);
  EXPECT_EQ(Pixel(c.left + 1, c.top + 1), kGreen);
}

TEST_F(CaptionWindowTest, AfterMovingATransparentCaptionTheSceneBeneathIsCurrent) {
  // A bitmap that is white all over makes the whole caption transparent, so its pixels are those
  // of the scene.
  std::string bmp = WriteBmp("WHITE.BMP", 40, 40, [](int, int) { return kWhite; });
  CKGCaption* caption = MakeCaption(bmp, 150, 150, 40, 40);
  caption->SetTransparent(TRUE);
  CKGCaptionWindow* w = ShowWindowFor(caption, false);
  EXPECT_EQ(Pixel(160, 160), kGreen);
  // The scene turns yellow beneath the caption.
  InTask([&] {
    SetClassWord(scene, GCW_HBRBACKGROUND, CreateSolidBrush(kYellow));
    InvalidateRect(scene, nullptr, TRUE);
    UpdateWindow(scene);
  });
  // The drag goes 30 right and 10 down, which takes the window from 150, 150 to 180, 160.
  session->Drag(170, 170, 200, 180);
  RECT c = ClientOnScreen(w);
  EXPECT_EQ(c.left, 180);
  EXPECT_EQ(c.top, 160);
  // This pixel and the next lie near opposite corners of the window's new place. The scene was
  // green when the caption was first shown, so green here would mean that an old copy of it was
  // used.
  EXPECT_EQ(Pixel(182, 162), kYellow);
  EXPECT_EQ(Pixel(218, 198), kYellow);
  EXPECT_EQ(Pixel(152, 152), kYellow) << "the place it left";
}

TEST_F(CaptionWindowTest, ShownWithoutActivationFocusAndActiveWindowStayWhereTheyWere) {
  std::string bmp = WriteBmp("HALVES.BMP", 40, 20, [](int x, int y) { return Halves(x, y, 40); });
  HWND active = 0, focus = 0;
  InTask([&] {
    frame->SetActiveWindow();
    frame->SetFocus();
    active = GetActiveWindow();
    focus = GetFocus();
  });
  // Makes sure that the main window really is active first; otherwise the comparison below would
  // prove nothing.
  ASSERT_EQ(active, frame->m_hWnd);
  CKGCaptionWindow* w = ShowWindowFor(MakeCaption(bmp, 150, 150, 40, 20), false);
  InTask([&] {
    EXPECT_TRUE(w->IsWindowVisible());
    // Compared with the handles noted before the window was made. ShowWindowFor shows it with
    // SW_SHOWNA, which must not activate it.
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_EQ(GetFocus(), focus);
  });
}

TEST_F(CaptionWindowTest, APressAndDragOnTheBodyMovesTheWindow) {
  std::string bmp = WriteBmp("HALVES.BMP", 60, 30, [](int x, int y) { return Halves(x, y, 60); });
  CKGCaptionWindow* w = ShowWindowFor(MakeCaption(bmp, 150, 150, 60, 30), false);
  // The press is 20, 10 into the window, within the text box's rectangle. The box is hidden, so
  // the press reaches the window itself. The move of 60, 40 takes the corner to 210, 190.
  session->Drag(170, 160, 230, 200);
  RECT c = ClientOnScreen(w);
  EXPECT_EQ(c.left, 210);
  EXPECT_EQ(c.top, 190);
  EXPECT_EQ(c.right - c.left, 60);
  // Five pixels into the new place, in the red half: the picture has moved with the window.
  EXPECT_EQ(Pixel(215, 195), kRed);
}

TEST_F(CaptionWindowTest, ShrinkingBelowTheTextBoxAndMarginsShrinksTheBox) {
  std::string bmp = WriteBmp("HALVES.BMP", 100, 60, [](int x, int y) { return Halves(x, y, 100); });
  CKGCaption* caption = MakeCaption(bmp, 150, 150, 100, 60);
  caption->SetTextBoxLeft(20);
  caption->SetTextBoxTop(15);
  caption->SetTextBoxWidth(60);
  caption->SetTextBoxHeight(30);
  CKGCaptionWindow* w = ShowWindowFor(caption, false);
  RECT box = TextBox(w);
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(box.top, 15);
  EXPECT_EQ(box.right - box.left, 60);
  EXPECT_EQ(box.bottom - box.top, 30);
  // The margin is 5. At 90 x 50 the box's right edge, 80, is within 85 and its bottom, 45, is just
  // at the limit, so the rectangle stays as it was. At 50 x 30 only 40 x 20 is left between the
  // margins, less than the box's 60 x 30, so it becomes 5, 5 to 45, 25.
  struct Row {
    int cx, cy;
    RECT expected;
  } rows[] = {
      {90, 50, {20, 15, 80, 45}},  // still fits: moved in so that it keeps the margin
      {50, 30, {5, 5, 45, 25}},    // narrower than box and margins: shrunk to the margin
  };
  for (const Row& row : rows) {
    // The flags leave place, order and activation alone, so only the size changes. Both rows use
    // the same window, and the second starts from the result of the first.
    InTask([&] { w->SetWindowPos(nullptr, 0, 0, row.cx, row.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); });
    RECT r = TextBox(w);
    EXPECT_TRUE(EqualRect(&r, &row.expected))
        << row.cx << " x " << row.cy << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST_F(CaptionWindowTest, ABackgroundThatDoesNotLoadChangesNothing) {
  std::string bmp = WriteBmp("HALVES.BMP", 40, 20, [](int x, int y) { return Halves(x, y, 40); });
  CKGCaptionWindow* w = ShowWindowFor(MakeCaption(bmp, 150, 150, 40, 20), false);
  InTask([&] {
    // The failed load must leave the window at the size it had with the first picture.
    EXPECT_FALSE(w->LoadBackground("C:\\PICS\\MISSING.BMP"));
    RECT c;
    w->GetClientRect(&c);
    EXPECT_EQ(c.right, 40);
  });
  // Here no picture has ever been loaded, so the size can only come from the caption.
  CKGCaptionWindow* fresh = ShowWindowFor(MakeCaption("C:\\PICS\\MISSING.BMP", 250, 150, 30, 20), false);
  RECT c = ClientOnScreen(fresh);
  EXPECT_EQ(c.right - c.left, 30) << "the caption's size still wins";
}

// ---- Text ------------------------------------------------------------------------------

struct TextCase {
  // Also the last part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  const char* text;
  const char* widthOf;  // the box is one pixel narrower than this text
  double lines;   // the box's height in lines
  // 0 is left, 1 is centred and 2 is right.
  int justification;
  std::vector<const char*> expected;  // the lines drawn
};

class CaptionTextTest : public CaptionWindowTest, public ::testing::WithParamInterface<TextCase> {};

// Makes a box from the measured width of a text, lets the window draw into it, draws the expected
// lines by hand with the same font and compares the two pixel by pixel. Nothing depends on the
// font's actual measures.
TEST_P(CaptionTextTest, LinesAreWrappedCutAndAligned) {
  const TextCase& tc = GetParam();
  std::string bmp = WriteBmp("WHITE.BMP", 200, 120, [](int, int) { return kWhite; });
  int boxWidth = 0, lineHeight = 0;
  InTask([&] {
    HDC dc = GetDC(0);
    // The caption is given no font and is drawn with the system font, so the measuring has to use
    // that font too.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DWORD extent = GetTextExtent(dc, tc.widthOf, static_cast<int>(strlen(tc.widthOf)));
    // One pixel less than the text needs, so that text just fails to fit. With six letters a as
    // the measure, five fit, and a word of twelve breaks into five, five and two.
    boxWidth = LOWORD(extent) - 1;
    lineHeight = HIWORD(extent);
    ReleaseDC(0, dc);
  });
  ASSERT_GT(boxWidth, 0);
  CKGCaption* caption = MakeCaption(bmp, 150, 150, 200, 120);
  caption->SetText(tc.text);
  caption->SetJustification(tc.justification);
  caption->SetTextBoxLeft(10);
  caption->SetTextBoxTop(10);
  caption->SetTextBoxWidth(boxWidth);
  // The fraction decides whether a last line is drawn. If a line were 16 pixels high, 2.5 lines
  // would give 40 and leave 8 for the third, exactly half, and it is left out; 2.6 would give 41
  // and leave 9, and it is drawn.
  caption->SetTextBoxHeight(static_cast<int>(tc.lines * lineHeight));
  CKGCaptionWindow* w = ShowWindowFor(caption, false);
  RECT box = TextBox(w);

  // The same lines drawn by hand on white.
  std::string want, got;
  InTask([&] {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 200, 120);
    SelectObject(dc, bm);
    PatBlt(dc, 0, 0, 200, 120, WHITENESS);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    int width = box.right - box.left;
    // The point means something different for each alignment: the middle of the line when centred,
    // its right end when right aligned and its left end otherwise. It has to match the
    // SetTextAlign call below.
    int x = tc.justification == 1 ? box.left + width / 2 : tc.justification == 2 ? box.right : box.left;
    SetTextAlign(dc, tc.justification == 1 ? TA_CENTER : tc.justification == 2 ? TA_RIGHT : TA_LEFT);
    int y = box.top;
    for (const char* line : tc.expected) {
      TextOut(dc, x, y, line, static_cast<int>(strlen(line)));
      y += lineHeight;
    }
    for (int py = 0; py < 120; ++py)
      for (int px = 0; px < 200; ++px) {
        // Only ink or no ink is compared, not the colour. The caption stands at 150, 150, so that
        // is added to reach the same pixel on the screen.
        want += GetPixel(dc, px, py) == kWhite ? '.' : '#';
        got += Pixel(150 + px, 150 + py) == kWhite ? '.' : '#';
      }
    // The DC goes first, because a bitmap can't be deleted while it is selected into one.
    DeleteDC(dc);
    DeleteObject(bm);
    ReleaseDC(0, screen);
  });
  EXPECT_EQ(got, want);
  // Two empty pictures would be equal as well, so there must be some ink.
  EXPECT_NE(got.find('#'), std::string::npos);
}

// A blank or tab at which a line wraps stays at the end of that line, as in "aaa bbb ". In
// BreaksAtLineEnds each of \r\n, \n\r and \n ends one line, so no empty lines appear between the
// four words.
INSTANTIATE_TEST_SUITE_P(
    Texts, CaptionTextTest,
    ::testing::Values(
        TextCase{"OneLine", "Hej hopp", "Hej hopp!", 3, 0, {"Hej hopp"}},
        TextCase{"WrapsAtBlanks", "aaa bbb ccc", "aaa bbb c", 4, 0, {"aaa bbb ", "ccc"}},
        TextCase{"WrapsAtTabs", "aaaa\tbbbb", "aaaa\tb", 4, 0, {"aaaa\t", "bbbb"}},
        TextCase{"BreaksAnOverlongWord", "aaaaaaaaaaaa", "aaaaaa", 4, 0, {"aaaaa", "aaaaa", "aa"}},
        TextCase{"BreaksAtLineEnds", "ett\r\ntv\xE5\n\rtre\nfyra", "ett tv\xE5 tre fyra", 5, 0,
                 {"ett", "tv\xE5", "tre", "fyra"}},
        TextCase{"CutWhenHalfALineDoesNotFit", "a\r\nb\r\nc\r\nd", "abcdefgh", 2.5, 0, {"a", "b"}},
        TextCase{"DrawnWhenMoreThanHalfFits", "a\r\nb\r\nc\r\nd", "abcdefgh", 2.6, 0, {"a", "b", "c"}},
        TextCase{"Centred", "ab\r\nabcdef", "abcdefghijkl", 3, 1, {"ab", "abcdef"}},
        TextCase{"RightAligned", "ab\r\nabcdef", "abcdefghijkl", 3, 2, {"ab", "abcdef"}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(CaptionWindowTest, AFontTheCaptionDeletedIsNeverUsed) {
  std::string bmp = WriteBmp("WHITE.BMP", 100, 40, [](int, int) { return kWhite; });
  CKGCaption* first = MakeCaption(bmp, 150, 150, 100, 40);
  first->SetText("Hej");
  CFont font;
  InTask([&] { ASSERT_TRUE(font.CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial")); });
  // The caption makes a copy of the font, so the local one isn't the handle that the window gets.
  first->SetFont(&font);
  CKGCaptionWindow* w = ShowWindowFor(first, false);
  CKGCaption* second = MakeCaption(bmp, 150, 150, 100, 40);
  second->SetText("Hej");
  InTask([&] {
    w->ShowCaption(second);
    HFONT now = HFONT(w->GetTextBox().SendMessage(WM_GETFONT));
    // After the change of caption the text box must have the second caption's font, or none if it
    // has none. Keeping the first one's handle would leave it with a font that the next step
    // deletes.
    EXPECT_EQ(now, second->GetFont() ? HFONT(second->GetFont()->m_hObject) : HFONT(0));
    first->SetFont(nullptr);  // deletes its copy
    // A font handle that is no longer a font: the system font draws.
    CFont gone;
    ASSERT_TRUE(gone.CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    // The window is given the font while it is still valid. It is deleted before the repaint, so
    // the drawing itself has to cope with the dead handle.
    w->SetTextBoxFont(&gone);
    gone.DeleteObject();
    w->Invalidate(FALSE);
    w->UpdateWindow();
  });
  bool ink = false;
  // The loop covers the caption's 100 x 40 pixels. The background is white, so a pixel of another
  // colour comes from the text.
  for (int y = 150; y < 190; ++y)
    for (int x = 150; x < 250; ++x) ink = ink || Pixel(x, y) != kWhite;
  EXPECT_TRUE(ink) << "drawn with the system font";
}

}  // namespace
}  // namespace captiontest

namespace captiontest {
namespace {

TEST_F(CaptionWindowTest, APaletteChangeByAnotherWindowRepaintsTheCaption) {
  std::string bmp = WriteBmp("HALVES.BMP", 40, 20, [](int x, int y) { return Halves(x, y, 40); });
  CKGCaptionWindow* w = ShowWindowFor(MakeCaption(bmp, 150, 150, 40, 20), false);
  InTask([&] {
    RECT r;
    // The message's wParam names the window that changed the palette. Repainting for its own
    // change could set off another change, so the window has to pass over its own handle.
    w->SendMessage(WM_PALETTECHANGED, WPARAM(w->m_hWnd), 0);
    EXPECT_FALSE(GetUpdateRect(w->m_hWnd, &r, FALSE)) << "its own change does not";
    w->SendMessage(WM_PALETTECHANGED, WPARAM(frame->m_hWnd), 0);
    EXPECT_TRUE(GetUpdateRect(w->m_hWnd, &r, FALSE));
    // Paints and so empties the update area. Without this the last check would pass on what the
    // message before it left behind.
    w->UpdateWindow();
    // The answer must be nonzero, and the window must also mark itself for repainting.
    EXPECT_TRUE(w->SendMessage(WM_QUERYNEWPALETTE));
    EXPECT_TRUE(GetUpdateRect(w->m_hWnd, &r, FALSE));
  });
}

}  // namespace
}  // namespace captiontest
