// What the controls and dialogs put on the screen, read back pixel by
// pixel, and dialog units from a real dialog font.
#include "dialog_test_util.h"
#include "win16/charset.h"
#include "win16/display.h"

using namespace usertest;
using namespace dlgtest;

namespace {

using win16::charset::AnsiUpperString;

// Creates controls and dialogs, drives them with messages or injected input, and compares single
// screen pixels, geometry and control state with what is expected. The fixture puts a frameless
// parent at the screen's origin, and its Make helper paints parent and child before returning, so
// pixels can be read at once. After a later message changes a control, UpdateWindow has to run
// before the next read. Expected colours mostly come from GetSysColor, so they follow the system
// palette. The scroll bar test instead gives its window a task of its own and steps the clock by
// hand.
COLORREF Sys(int index) { return GetSysColor(index); }
COLORREF At(int x, int y) { return win16::display::ReadPixel(x, y); }

class DrawingTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    RegisterLoggingClass("PARENT");
    // No frame: client coordinates are screen coordinates.
    parent = CreateWindow("PARENT", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
  }
  // Makes a visible child of the fixture's parent and paints it. The controls made here share the
  // id 1, so tests keep the returned handle instead of looking a control up by id.
  HWND Make(const char* cls, DWORD style, int x, int y, int cx, int cy, const char* text) {
    HWND h = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, 1, 0, nullptr);
    // Parent first: it has no WS_CLIPCHILDREN, so its background painted later could cover the
    // child, and a button's corners need the parent's colour already there.
    UpdateWindow(parent);
    UpdateWindow(h);
    return h;
  }
  HWND parent = 0;
};

TEST_F(DrawingTest, PushButtonsShowTheirOutlineFaceAndPressedState) {
  // The button covers x 10 to 69 and y 10 to 33. With two lines of outline on each side, the face
  // and its edges lie within 12 to 67 and 12 to 31.
  HWND def = Make("BUTTON", BS_DEFPUSHBUTTON, 10, 10, 60, 24, "OK");
  // Corners stay the parent's; the default button's outline is two thick.
  EXPECT_EQ(At(10, 10), Sys(COLOR_WINDOW));
  EXPECT_EQ(At(11, 10), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(At(11, 11), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(At(12, 12), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(14, 28), Sys(COLOR_BTNFACE));
  // The right shadow is two wide, x 66 and 67, just inside the outline at 68 and 69; the next
  // check takes its bottom right corner.
  EXPECT_EQ(At(66, 20), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(67, 31), Sys(COLOR_BTNSHADOW));
  SendMessage(def, BM_SETSTATE, TRUE, 0);
  UpdateWindow(def);
  // Pressing turns the top left edge from highlight to shadow and drops the shadow at the right,
  // so the same two points change colour.
  EXPECT_EQ(At(12, 12), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(At(66, 20), Sys(COLOR_BTNFACE));

  Make("BUTTON", BS_PUSHBUTTON, 100, 10, 60, 24, "Avbryt");
  EXPECT_EQ(At(101, 11), Sys(COLOR_BTNHIGHLIGHT));  // one line of outline only
  // The caption is drawn in the button-text colour somewhere on the face.
  bool text = false;
  // The scan stays two pixels inside the button, so an outline in the same colour as the text
  // can't be counted as text.
  for (int x = 102; x < 158; ++x)
    for (int y = 12; y < 32; ++y) text |= At(x, y) == Sys(COLOR_BTNTEXT);
  EXPECT_TRUE(text);
}

TEST_F(DrawingTest, CheckBoxesAndRadioButtonsShowTheirState) {
  HWND check = Make("BUTTON", BS_CHECKBOX, 10, 50, 100, 20, "Ljud");
  HWND radio = Make("BUTTON", BS_RADIOBUTTON, 10, 80, 100, 20, "Mikrofon");
  // The box is 12 square, centred down the control; the radio circle too.
  EXPECT_EQ(At(10, 54), Sys(COLOR_WINDOWFRAME));
  // Centring gives (20 - 12) / 2 = 4, so the box starts at y 54 and this point lies 5 across and 5
  // down, on its diagonal. The radio circle starts at y 84, and (16, 90) is 6 in from both sides.
  EXPECT_EQ(At(15, 59), Sys(COLOR_WINDOW));
  EXPECT_EQ(At(16, 90), Sys(COLOR_WINDOW));
  SendMessage(check, BM_SETCHECK, 1, 0);
  SendMessage(radio, BM_SETCHECK, 1, 0);
  UpdateWindow(check);
  UpdateWindow(radio);
  EXPECT_EQ(At(15, 59), Sys(COLOR_WINDOWFRAME));  // on the cross
  // This point is 3 across and 1 down in the box, away from both diagonals.
  EXPECT_EQ(At(13, 55), Sys(COLOR_WINDOW));       // off it
  EXPECT_EQ(At(16, 90), Sys(COLOR_WINDOWFRAME));  // the dot
}

TEST_F(DrawingTest, StaticsAndListBoxes) {
  Make("STATIC", SS_BLACKFRAME, 10, 10, 30, 20, "");
  EXPECT_EQ(At(10, 10), Sys(COLOR_WINDOWFRAME));
  // A 30 by 20 frame at (10, 10) has its last pixel at (39, 29); the point checked next shows that
  // the inside isn't filled.
  EXPECT_EQ(At(39, 29), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(At(20, 20), Sys(COLOR_WINDOW));

  // Style 0 leaves out LBS_SORT, so the strings keep the order they are added in and index 1 is
  // the second one. It also leaves out a border, so the first row starts at y 10.
  HWND list = Make("LISTBOX", 0, 100, 10, 80, 60, "");
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Ett"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Tv\xE5"));
  SendMessage(list, LB_SETCURSEL, 1, 0);
  UpdateWindow(list);
  int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  // x 178 is near the right edge at 179, well past the short text. With rows 16 high, the second
  // row's middle would be 10 + 16 + 8 = 34.
  EXPECT_EQ(At(178, 10 + h + h / 2), Sys(COLOR_HIGHLIGHT));  // the selected row
  EXPECT_EQ(At(178, 10 + h / 2), Sys(COLOR_WINDOW));
}

TEST_F(DrawingTest, DialogUnitsComeFromTheTemplateFontsMetrics) {
  // DS_SETFONT is the 0x40 bit that makes TemplateBytes write the point size and face after the
  // caption.
  TemplateBytes t(WS_POPUP | DS_SETFONT, 0, 0, 100, 50, "", "Helv", 8);
  t.Item(4, 8, 40, 16, 10, BS_PUSHBUTTON, 0x80, "OK");
  HGLOBAL block = t.Block();
  HWND dlg = CreateDialogIndirect(0, GlobalLock(block), 0, nullptr);
  GlobalUnlock(block);
  ASSERT_NE(dlg, 0);
  HFONT font = static_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
  ASSERT_NE(font, 0);
  HWND ok = GetDlgItem(dlg, 10);
  EXPECT_EQ(static_cast<HFONT>(SendMessage(ok, WM_GETFONT, 0, 0)), font);

  // The cell is what GetTextMetrics says of the font: 8 points at 96 dpi.
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The font leaves the DC before the dialog is destroyed, since a GDI object shouldn't be deleted
  // while it is selected.
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  // Height without internal leading is the em height: 8 * 96 / 72 = 10.67, rounded to 11.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
  EXPECT_LT(tm.tmHeight, 16);  // not the system font's cell
  // The button's own rectangle in dialog units: 4 + 40 = 44 and 8 + 16 = 24. A horizontal unit is
  // a quarter of the average character width, a vertical one an eighth of the cell height.
  RECT r{4, 8, 44, 24};
  MapDialogRect(dlg, &r);
  EXPECT_EQ(r.left, 4 * tm.tmAveCharWidth / 4);
  EXPECT_EQ(r.top, 8 * tm.tmHeight / 8);
  EXPECT_EQ(r.right, 44 * tm.tmAveCharWidth / 4);
  EXPECT_EQ(r.bottom, 24 * tm.tmHeight / 8);
  RECT wr;
  GetWindowRect(ok, &wr);
  // 40 units come to ten average characters and 16 units to two cell heights, so neither division
  // loses a remainder.
  EXPECT_EQ(wr.right - wr.left, 40 * tm.tmAveCharWidth / 4);
  EXPECT_EQ(wr.bottom - wr.top, 16 * tm.tmHeight / 8);

  // The font goes with the dialog.
  DestroyWindow(dlg);
  EXPECT_FALSE(IsGDIObject(font));
  GlobalFree(block);
}

TEST_F(DrawingTest, AMessageBoxShowsItsIconTextAndButtons) {
  struct Seen {
    int red = 0, black = 0, buttonFaces = 0;
  };
  // Static, so the lambda can reach it without a capture, and reset below because a static
  // outlives one run of the test.
  static Seen seen;
  seen = Seen{};
  // The answer has to be queued before MessageBox, which doesn't return until the box is
  // dismissed. The callback counts pixels while the box is up, then clicks OK to end it.
  win16::user::QueueDialogAnswer([](HWND box) {
    RECT r;
    GetWindowRect(box, &r);
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT cr;
      GetWindowRect(c, &cr);
      char cls[16];
      GetClassName(c, cls, sizeof cls);
      bool isStatic = AnsiUpperString(cls) == "STATIC";
      for (int y = cr.top; y < cr.bottom; ++y)
        for (int x = cr.left; x < cr.right; ++x) {
          COLORREF p = At(x, y);
          // The low four bits of a static's style hold its kind, which tells the icon from the
          // text. Children that aren't statics are counted as buttons.
          if (isStatic && (GetWindowLong(c, GWL_STYLE) & 0x0F) == SS_ICON)
            seen.red += p == RGB(255, 0, 0);
          else if (isStatic)
            seen.black += p == Sys(COLOR_WINDOWTEXT);
          else
            seen.buttonFaces += p == Sys(COLOR_BTNFACE);
        }
    }
    win16::user::ClickDlgItem(box, IDOK);
  });
  EXPECT_EQ(MessageBox(0, "Fel vid \xF6ppning av fil", "Fel - Mervo Kinoglyph", MB_OK | MB_ICONSTOP), IDOK);
  EXPECT_GT(seen.red, 200);  // the stop disc
  EXPECT_GT(seen.black, 30);  // the text
  EXPECT_GT(seen.buttonFaces, 300);  // the OK button
}

TEST_F(DrawingTest, MultiLineEditsWrapBetweenWordsAndAlignTheirLines) {
  const char* text = "ett tv\xE5 tre fyra fem sex";
  HWND wrap = Make("EDIT", ES_MULTILINE, 10, 10, 60, 80, text);
  // ES_AUTOHSCROLL turns wrapping off, so the same text at the same width stays on one line.
  HWND wide = Make("EDIT", ES_MULTILINE | ES_AUTOHSCROLL, 100, 10, 60, 80, text);
  EXPECT_EQ(SendMessage(wide, EM_GETLINECOUNT, 0, 0), 1);
  int lines = static_cast<int>(SendMessage(wrap, EM_GETLINECOUNT, 0, 0));
  ASSERT_GT(lines, 2);
  HDC dc = GetDC(wrap);
  // The edit was given no font, so its text is measured in the system font.
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  std::string all = text;
  for (int i = 0; i < lines; ++i) {
    auto start = static_cast<size_t>(SendMessage(wrap, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
    // EM_LINELENGTH takes a character offset, not a line number, so it gets the start that
    // EM_LINEINDEX returned.
    auto len = static_cast<size_t>(SendMessage(wrap, EM_LINELENGTH, start, 0));
    // Each line starts a word and, but for its trailing space, fits.
    if (i > 0) {
      EXPECT_EQ(all[start - 1], ' ');
    }
    // Trailing spaces may hang past the edge, so they are dropped before the width is compared.
    std::string line = all.substr(start, len);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_LE(LOWORD(GetTextExtent(dc, line.c_str(), static_cast<int>(line.size()))), 58) << line;
  }
  SelectObject(dc, old);
  ReleaseDC(wrap, dc);
  // A hard break still ends a line.
  SetWindowText(wrap, "ett\r\ntv\xE5");
  // Both words fit the width on their own, so the second line can come from the break alone.
  EXPECT_EQ(SendMessage(wrap, EM_GETLINECOUNT, 0, 0), 2);

  // Right-aligned lines end at the right edge.
  HWND right = Make("EDIT", ES_MULTILINE | ES_RIGHT, 180, 10, 80, 20, "ab");
  UpdateWindow(right);
  // The edit spans x 180 to 259, so 220 splits it into equal halves; text this short must leave
  // the left one empty.
  int leftInk = 0, rightInk = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 180; x < 260; ++x)
      if (At(x, y) == Sys(COLOR_WINDOWTEXT)) (x < 220 ? leftInk : rightInk)++;
  EXPECT_EQ(leftInk, 0);
  EXPECT_GT(rightInk, 5);
}

TEST_F(DrawingTest, ExtendedSelectionTakesShiftRangesAndCtrlToggles) {
  HWND list = Make("LISTBOX", LBS_EXTENDEDSEL | LBS_NOTIFY, 10, 10, 100, 100, "");
  for (const char* t : {"a", "b", "c", "d", "e"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  // The screen y of a row's middle: with rows 16 high, row 3 gives 10 + 48 + 8 = 66.
  auto row = [&](int i) { return 10 + i * h + h / 2; };
  // LB_GETSEL is positive for a selected row, 0 for another and negative on error, so the test for
  // > 0 leaves out both of the latter.
  auto selected = [&] {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i)
      if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) out.push_back(i);
    return out;
  };
  // The modifier's release is queued behind the click, so reading the messages in order finds the
  // key held when the click is handled.
  auto with = [&](BYTE vk, int i) {
    win16::drivers::KeyboardInput(vk, 0, false);
    ClickAt(20, row(i));
    win16::drivers::KeyboardInput(vk, 0, true);
    Pump();
  };
  ClickAt(20, row(1));
  Pump();
  EXPECT_EQ(selected(), (std::vector<int>{1}));
  // The plain click on row 1 set the anchor, so Shift selects from 1 to 3. The Ctrl clicks that
  // follow flip one row each and leave the others alone.
  with(VK_SHIFT, 3);
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  with(VK_CONTROL, 0);
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
  with(VK_CONTROL, 2);
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 3}));
  ClickAt(20, row(4));
  Pump();
  EXPECT_EQ(selected(), (std::vector<int>{4}));
  // Keys: the caret carries the selection; Shift stretches it.
  win16::drivers::KeyboardInput(VK_SHIFT, 0, false);
  // The anchor is row 4 from the last plain click; two steps up bring the caret to row 2 and the
  // range to 2 through 4.
  Key(VK_UP);
  Key(VK_UP);
  win16::drivers::KeyboardInput(VK_SHIFT, 0, true);
  Pump();
  EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4}));
  // Without Shift the caret moves from row 2 to row 1 and the range collapses to that row.
  Key(VK_UP);
  Pump();
  EXPECT_EQ(selected(), (std::vector<int>{1}));
}

TEST_F(DrawingTest, TheCaretShowsInvertedWhereTheEditPutsIt) {
  HWND e = Make("EDIT", 0, 10, 10, 100, 20, "");
  // Screen x 11 is client x 1, where the caret stands in an empty edit; without the focus there is
  // no caret yet.
  EXPECT_EQ(At(11, 15), Sys(COLOR_WINDOW));
  SetFocus(e);
  UpdateWindow(e);
  EXPECT_EQ(At(11, 15), RGB(0, 0, 0));  // white inverted
  SendMessage(e, WM_CHAR, 'K', 0);
  UpdateWindow(e);
  POINT p;
  GetCaretPos(&p);
  EXPECT_GT(p.x, 1);
  // GetCaretPos answers in client coordinates, so the edit's left edge at 10 is added.
  EXPECT_EQ(At(10 + p.x, 15), RGB(0, 0, 0));
  HideCaret(e);
  EXPECT_EQ(At(10 + p.x, 15), Sys(COLOR_WINDOW));
  // Hiding nests, so the HideCaret above is balanced here; otherwise the last check would pass
  // because of it and not because the focus left.
  ShowCaret(e);
  SetFocus(parent);
  EXPECT_EQ(At(10 + p.x, 15), Sys(COLOR_WINDOW));  // gone with the focus
}

TEST_F(DrawingTest, AnAutoScrollingEditKeepsTheCaretsLineInView) {
  HWND e = Make("EDIT", ES_MULTILINE | ES_AUTOVSCROLL, 10, 10, 100, 32, "1\r\n2\r\n3\r\n4\r\n5");
  SetFocus(e);
  // Each earlier line takes three characters with its break, so the digit 5 is at offset 12 and
  // the text ends at 13. A wParam of 0 lets the edit scroll the caret into view.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(13, 13));  // the end of line 5
  // Two rows fit in the height of 32, so with line index 4 at the bottom the first in view is 3.
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.y, 16);  // the second row of two
  // The low word of lParam is the signed count of lines, so -2 goes through WORD to keep the high
  // word clear: 3 - 2 = 1.
  SendMessage(e, EM_LINESCROLL, 0, MAKELPARAM(static_cast<WORD>(-2), 0));
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  // A click on the top row lands in the first line in view.
  SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 2));
  SendMessage(e, WM_LBUTTONUP, 0, MAKELPARAM(50, 2));
  // A wParam of -1 asks for the line that holds the caret.
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
}

BOOL GreyProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return TRUE;
  // In Win16 the high word of lParam says which kind of control is asking and wParam is its DC.
  // Other kinds fall through to FALSE and keep their default colours.
  if (msg == WM_CTLCOLOR && (HIWORD(lParam) == CTLCOLOR_DLG || HIWORD(lParam) == CTLCOLOR_STATIC)) {
    // The text background and the returned brush must be the same grey, or the cells behind the
    // letters would stand out. The stock brush needs no deleting.
    SetBkColor(static_cast<HDC>(wParam), RGB(192, 192, 192));
    return static_cast<BOOL>(GetStockObject(LTGRAY_BRUSH));
  }
  return FALSE;
}

TEST_F(DrawingTest, ADialogsProcedureColoursItsBackgroundAndItsStatics) {
  // The fixture's parent covers the same corner of the screen, so it goes first; Make can't be
  // used after this.
  DestroyWindow(parent);
  TemplateBytes t(WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, "");
  t.Item(4, 4, 60, 10, 10, SS_LEFT, 0x82, "Text");
  HGLOBAL block = t.Block();
  HWND dlg = CreateDialogIndirect(0, GlobalLock(block), 0, DLGPROC(&GreyProc));
  GlobalUnlock(block);
  ASSERT_NE(dlg, 0);
  UpdateWindow(dlg);
  UpdateWindow(GetDlgItem(dlg, 10));
  RECT r;
  GetWindowRect(GetDlgItem(dlg, 10), &r);
  // The rectangle's right and bottom are exclusive: 5 beyond them is the dialog's background, 1
  // before them is the static's last pixel, clear of its text.
  EXPECT_EQ(At(r.right + 5, r.bottom + 5), RGB(192, 192, 192));  // the dialog
  EXPECT_EQ(At(r.right - 1, r.bottom - 1), RGB(192, 192, 192));  // the static's own
  DestroyWindow(dlg);
  GlobalFree(block);
}

// The window lives in a task of its own, whose loop runs the tracking.
class ScrollTrackTest : public UserTest {};

TEST_F(ScrollTrackTest, AHeldWindowScrollArrowRepeatsAndTheThumbFollowsTheMouse) {
  static HWND made;
  made = 0;
  StartLoopTask("SCROLLER", [] {
    RegisterLoggingClass("SCROLLED");
    made = CreateWindow("SCROLLED", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 20, 20, 200, 200, 0, 0, 0, nullptr);
    SetScrollRange(made, SB_VERT, 0, 100, FALSE);
  });
  // Lets the new task run its start-up code; made is still 0 until then.
  win16::kernel::RunUntilIdle();
  ASSERT_NE(made, 0);
  RECT wr;
  GetWindowRect(made, &wr);
  int cx = GetSystemMetrics(SM_CXVSCROLL);
  int x = wr.right - cx / 2, downArrow = wr.bottom - 4;
  auto codes = [] {
    std::vector<WPARAM> out;
    for (const Logged& l : Log())
      if (l.hwnd == made && l.msg == WM_VSCROLL) out.push_back(l.wParam);
    return out;
  };
  Log().clear();
  win16::drivers::MouseInput(x, downArrow, 0);
  win16::drivers::MouseInput(x, downArrow, MOUSEEVENTF_LEFTDOWN);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(codes(), (std::vector<WPARAM>{SB_LINEDOWN}));
  // The held arrow shows pressed: its face has the shadow at the top left.
  EXPECT_EQ(At(wr.right - cx + 1, wr.bottom - cx + 1), Sys(COLOR_BTNSHADOW));
  // The clock moves by hand. The press scrolls once, nothing more comes by 399 ms, the second
  // comes at 400, and three steps of 100 bring the total to five before the release adds
  // SB_ENDSCROLL.
  win16::clock::Advance(399);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(codes().size(), 1u);
  win16::clock::Advance(1);
  win16::kernel::RunUntilIdle();
  for (int i = 0; i < 3; ++i) {
    win16::clock::Advance(100);
    win16::kernel::RunUntilIdle();
  }
  win16::drivers::MouseInput(x, downArrow, MOUSEEVENTF_LEFTUP);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(codes(), (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));

  // A drag of the thumb to the far end tracks to the top of the range.
  Log().clear();
  // At position 0 the thumb sits right under the up arrow, so its middle is one and a half arrow
  // heights below the window's top.
  int thumbY = wr.top + cx + cx / 2;
  win16::drivers::MouseInput(x, thumbY, 0);
  win16::drivers::MouseInput(x, thumbY, MOUSEEVENTF_LEFTDOWN);
  win16::drivers::MouseInput(x, wr.bottom + 50, 0);
  win16::drivers::MouseInput(x, wr.bottom + 50, MOUSEEVENTF_LEFTUP);
  win16::kernel::RunUntilIdle();
  std::vector<WPARAM> got = codes();
  // Tracking, the final position and the end make at least three, which also keeps the size() - 2
  // index below in range.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.front(), static_cast<WPARAM>(SB_THUMBTRACK));
  EXPECT_EQ(got[got.size() - 2], static_cast<WPARAM>(SB_THUMBPOSITION));
  EXPECT_EQ(got.back(), static_cast<WPARAM>(SB_ENDSCROLL));
  for (const Logged& l : Log())
    if (l.hwnd == made && l.msg == WM_VSCROLL && l.wParam == SB_THUMBPOSITION) {
      // Win16 carries the thumb position in the low word of lParam; a drag past the bottom stops
      // at the range's maximum.
      EXPECT_EQ(LOWORD(l.lParam), 100);
    }
}

}  // namespace
