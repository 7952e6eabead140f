// The caption window in editing mode: the handles and strips that size
// and move the text box under the mouse, the report of every change to
// the captions dialog, typing in place with Esc and Enter, and the
// context menu with the dialog's commands.
#include "caption_window_fixture.h"

#include "resources/resource.h"

namespace captiontest {
namespace {

// EditedCaption sets the caption pointer and the helpers read it back, so a test calls it before
// CaptionBox, which dereferences the pointer unchecked. Rectangles are compared as strings such as
// "40,30 80x20", left and top followed by width and height, so that one expected value serves the
// text box, the caption object and the editor.
class CaptionEditTest : public CaptionWindowTest {
 protected:
  // A 200 x 100 caption at (150, 150) owned by the dialog, its text box
  // given in client co-ordinates.
  CKGCaptionWindow* EditedCaption(int l, int t, int w, int h, bool edit = true) {
    // The plain white background lets black handles and outlines show up in single-pixel checks,
    // and its 200 x 100 pixels are the client size that the margins are measured against.
    std::string bmp = WriteBmp("WHITE.BMP", 200, 100, [](int, int) { return kWhite; });
    caption = DialogCaption(bmp, 150, 150, 200, 100);
    caption->SetTextBoxLeft(l);
    caption->SetTextBoxTop(t);
    caption->SetTextBoxWidth(w);
    caption->SetTextBoxHeight(h);
    // Starts without text, so that what the typing test reads back consists of its own keys.
    caption->SetText("");
    CKGCaptionWindow* win = ShowWindowFor<CSpyCaptionWindow>(caption, true);
    if (edit) InTask([&] { win->BeginEdit(); });
    return win;
  }
  POINT HandleCentre(CKGCaptionWindow* w, int code) {
    // The centre goes straight into session->Press, so the rectangle from GetHandleRect counts in
    // screen co-ordinates. The casts are needed because a Win16 POINT has 16-bit members and
    // braces do not allow a narrowing conversion from int.
    RECT r{};
    InTask([&] { w->GetHandleRect(code, r); });
    return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
  }
  static std::string Box(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
  }
  std::string CaptionBox() const {
    return std::to_string(caption->GetTextBoxLeft()) + "," + std::to_string(caption->GetTextBoxTop()) + " " +
           std::to_string(caption->GetTextBoxWidth()) + "x" + std::to_string(caption->GetTextBoxHeight());
  }
  CKGCaption* caption = nullptr;
};

// The sizing frame must lie outside the caption's area: the client rectangle is still 200 x 100 at
// (150, 150), exactly as the caption asks, with the thick frame around it.
TEST_F(CaptionEditTest, TheDialogsWindowHasTheSizingFrameAroundTheCaption) {
  CKGCaptionWindow* w = EditedCaption(5, 5, 190, 90, false);
  EXPECT_TRUE(w->IsDialogOwned());
  EXPECT_TRUE(w->GetStyle() & WS_THICKFRAME);
  RECT c = ClientOnScreen(w);
  EXPECT_EQ(Box(c), "150,150 200x100");
}

// In the table below, codes under 8 are handles, which resize, while 9, 13 and 15 are strips,
// which move the box whole. Shrinking stops at 8 about the centre: left 50 and width 60 put the
// centre at 80, so the left edge ends at 76. A moved box is limited by its far edges: 195 - 60 =
// 135 and 95 - 20 = 75.
struct DragCase {
  const char* name;
  int code;
  RECT box;  // l, t, w, h
  int dx, dy;
  const char* expected;
};

class DragStepTest : public CaptionEditTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragStepTest, TheBoxFollowsTheHandle) {
  const DragCase& d = GetParam();
  // box.right and box.bottom carry a width and a height here, not edges, so d.box must not be
  // passed to Box, which would subtract left and top from them.
  CKGCaptionWindow* w = EditedCaption(d.box.left, d.box.top, d.box.right, d.box.bottom);
  ASSERT_TRUE(w->IsEditing());
  // Taken once before the press, because the handle travels with the box; the move and the release
  // are both measured from this starting point.
  POINT p = HandleCentre(w, d.code);
  session->Press(p.x, p.y);
  session->MoveMouse(p.x + d.dx, p.y + d.dy);
  session->Release(p.x + d.dx, p.y + d.dy);
  EXPECT_EQ(Box(TextBox(w)), d.expected);
  EXPECT_EQ(CaptionBox(), d.expected) << "reported to the dialog";
  RECT edit{};
  // The static, the caption object and the editor are separate holders of the same geometry. The
  // editor's window rectangle comes in screen co-ordinates and is converted before it can be
  // compared with the client-based string.
  InTask([&] {
    w->GetEdit()->GetWindowRect(&edit);
    w->ScreenToClient(&edit);
  });
  EXPECT_EQ(Box(edit), d.expected) << "the editor lies on the box";
}

// Client 200 x 100, margin 5, smallest box SM_CYMENU (18) - 10 = 8.
INSTANTIATE_TEST_SUITE_P(
    Steps, DragStepTest,
    ::testing::Values(DragCase{"RightGrowsAboutTheCentre", 4, {50, 30, 60, 20}, 10, 0, "40,30 80x20"},
                      DragCase{"RightStopsAtTheLeftMargin", 4, {10, 30, 60, 20}, 10, 0, "5,30 75x20"},
                      DragCase{"LeftGrowsAboutTheCentre", 0, {50, 30, 60, 20}, -10, 0, "40,30 80x20"},
                      DragCase{"LeftShrinksToTheSmallestBox", 0, {50, 30, 60, 20}, 40, 0, "76,30 8x20"},
                      DragCase{"CornerShrinksToTheSmallestBox", 5, {50, 30, 60, 40}, -40, -40, "76,46 8x8"},
                      DragCase{"TopGrows", 2, {50, 30, 60, 20}, 0, -10, "50,20 60x40"},
                      DragCase{"BottomStopsAtTheMargin", 6, {50, 60, 60, 20}, 0, 20, "50,45 60x50"},
                      DragCase{"StripMovesWithoutResizing", 9, {50, 30, 60, 20}, 20, 10, "70,40 60x20"},
                      DragCase{"StripStopsAtTheMargins", 13, {50, 30, 60, 20}, 200, 50, "135,75 60x20"},
                      DragCase{"StripStopsAtTheTopLeft", 15, {50, 30, 60, 40}, -100, -100, "5,5 60x40"}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// Handles are tried at their first and last pixels and just beyond. The left handle covers x
// 195..199 and y 185..194, so (199, 194) is still code 0 while (199, 195) already belongs to strip
// 15. A corner reaches over the editor: (204, 174) lies inside its rectangle and still answers 1,
// whereas (200, 190) inside it answers nothing.
TEST_F(CaptionEditTest, HitTestingFindsHandlesAndStripsByTheirEdges) {
  CKGCaptionWindow* w = EditedCaption(50, 20, 60, 40);
  // The editor's rectangle on the screen: (200, 170) - (260, 210).
  struct Row {
    int x, y;
    int code;  // -1: none
  } rows[] = {
      {195, 185, 0},  {199, 194, 0},  {200, 190, -1}, {195, 165, 1},  {204, 174, 1},  {199, 175, 8},
      {205, 169, 9},  {224, 169, 9},  {225, 169, 2},  {235, 169, 10}, {260, 210, 5},  {264, 190, 4},
      {265, 190, -1}, {230, 214, 6},  {205, 210, 14}, {199, 195, 15}, {199, 204, 15}, {194, 190, -1},
  };
  InTask([&] {
    for (const Row& row : rows) {
      // Reset for each row, so that a code left by the previous row cannot pass for an answer.
      int code = -1;
      BOOL hit = w->HitTestHandles(POINT{static_cast<int16_t>(row.x), static_cast<int16_t>(row.y)}, code);
      EXPECT_EQ(hit ? code : -1, row.code) << row.x << "," << row.y;
    }
    w->EndEdit();
    int code = -1;
    EXPECT_FALSE(w->HitTestHandles(POINT{195, 185}, code)) << "no handles without the editor";
    // Deliberately simple input: r is not initialised, so an empty result depends on GetHandleRect
    // writing the rectangle even when there is no editor.
    RECT r;
    w->GetHandleRect(0, r);
    EXPECT_TRUE(IsRectEmpty(&r));
  });
}

// Handles and strips lie in a band 5 pixels wide outside the editor. On the right that band is x
// 260..264, so 264 is the strip's outer line and 262 its white inside. Pixel (180, 190) lies left
// of the band, which starts at 195.
TEST_F(CaptionEditTest, WhileTypingTheHandlesAreBlackAndTheStripsOutlined) {
  CKGCaptionWindow* w = EditedCaption(50, 20, 60, 40);
  session->Advance(100);
  // The editor's rectangle on the screen: (200, 170) - (260, 210).
  EXPECT_EQ(Pixel(261, 211), kBlack) << "bottom-right handle";
  EXPECT_EQ(Pixel(196, 190), kBlack) << "left-middle handle";
  EXPECT_EQ(Pixel(264, 178), kBlack) << "right strip's outline";
  EXPECT_EQ(Pixel(262, 178), kWhite) << "right strip's inside";
  EXPECT_EQ(Pixel(180, 190), kWhite) << "the background elsewhere";
  InTask([&] { w->EndEdit(); });
  session->Advance(100);
  EXPECT_EQ(Pixel(261, 211), kWhite) << "no handles once the typing ends";
}

// The centred position follows from the client size: (200 - 60) / 2 = 70 and (100 - 40) / 2 = 30.
// The presses on the handle also show that a press and release without a move leaves the geometry
// alone.
TEST_F(CaptionEditTest, DoubleClickingAStripCentresTheBoxAHandleDoesNothing) {
  CKGCaptionWindow* w = EditedCaption(20, 20, 60, 40);
  POINT handle = HandleCentre(w, 4);
  for (int i = 0; i < 2; ++i) {
    session->Press(handle.x, handle.y);
    session->Release(handle.x, handle.y);
  }
  EXPECT_EQ(Box(TextBox(w)), "20,20 60x40");
  // Lets a second pass, so that the presses on the strip are not counted together with those on
  // the handle.
  session->Advance(1000);
  POINT strip = HandleCentre(w, 9);
  for (int i = 0; i < 2; ++i) {
    session->Press(strip.x, strip.y);
    session->Release(strip.x, strip.y);
  }
  EXPECT_EQ(Box(TextBox(w)), "70,30 60x40");
  EXPECT_EQ(CaptionBox(), "70,30 60x40");
}

// Pulling the right frame in by 80 leaves a client width of 120. The margins of 5 then allow at
// most 110 for the text box, so its width of 160 is cut to 110 and its left edge moves from 20 to
// 5. The height is not affected. No editor is open, so the report to the caption does not depend
// on typing.
TEST_F(CaptionEditTest, AFrameSizingReportsTheAdjustedBox) {
  CKGCaptionWindow* w = EditedCaption(20, 20, 160, 60, false);
  RECT outer{};
  InTask([&] { w->GetWindowRect(&outer); });
  int y = (outer.top + outer.bottom) / 2;
  // Two pixels inside the outer right edge is on the sizing frame rather than in the client area.
  session->Press(outer.right - 2, y);
  session->MoveMouse(outer.right - 82, y);
  session->Release(outer.right - 82, y);
  RECT c = ClientOnScreen(w);
  EXPECT_EQ(c.right - c.left, 120);
  EXPECT_EQ(Box(TextBox(w)), "5,20 110x60");
  EXPECT_EQ(CaptionBox(), "5,20 110x60");
}

// Esc sets off a chain: the editor closes, its text goes to the static, and the dialog stores the
// caption, which puts it into the working set. The dialog's two text buttons swap visibility at
// the start and again at the end.
TEST_F(CaptionEditTest, EscEndsTheTypingAndStoresTheCaptionEnterBreaksTheLine) {
  CKGCaptionWindow* w = EditedCaption(5, 5, 190, 90);
  ASSERT_TRUE(w->IsEditing());
  InTask([&] {
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, IDC_CAPTIONS_EDIT_TEXT)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, IDC_CAPTIONS_SHOW_TEXT)));
    EXPECT_EQ(GetFocus(), w->GetEdit()->m_hWnd);
  });
  session->TypeKey('A');
  session->TypeKey(VK_RETURN);
  session->TypeKey('B');
  CString typed;
  InTask([&] { w->GetEdit()->GetWindowText(typed); });
  // The key for A without Shift gives a lower-case letter, and one Enter is stored as the two
  // characters CR and LF.
  EXPECT_EQ(std::string(typed), "a\r\nb");
  EXPECT_TRUE(w->IsEditing()) << "Enter does not end the typing";
  session->TypeKey(VK_ESCAPE);
  EXPECT_FALSE(w->IsEditing());
  EXPECT_EQ(std::string(caption->GetText()), "a\r\nb");
  EXPECT_TRUE(caption->m_bInList) << "stored in the dialog's working set";
  EXPECT_EQ(dialog->m_workingSet.m_captions.GetCount(), 1);
  InTask([&] {
    CString text;
    w->GetTextBox().GetWindowText(text);
    EXPECT_EQ(std::string(text), "a\r\nb");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, IDC_CAPTIONS_EDIT_TEXT)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, IDC_CAPTIONS_SHOW_TEXT)));
    // Either the dialog or one of its controls may hold the focus; the test does not depend on
    // which.
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == dialog->m_hWnd || IsChild(dialog->m_hWnd, focus)) << "the dialog has the focus";
  });
}

TEST_F(CaptionEditTest, EndingTwiceOrDoubleClickingTheBodyStartsEditingOnce) {
  CKGCaptionWindow* w = EditedCaption(5, 5, 190, 90, false);
  RECT c = ClientOnScreen(w);
  // Where the body is, not on the text box's handles.
  for (int i = 0; i < 2; ++i) {
    session->Press(c.left + 2, c.top + 2);
    session->Release(c.left + 2, c.top + 2);
  }
  EXPECT_TRUE(w->IsEditing());
  RECT moved = ClientOnScreen(w);
  EXPECT_EQ(moved.left, c.left) << "the presses did not move it";
  // A second BeginEdit must not create another editor, because one EndEdit has to be enough to
  // leave editing mode. A second EndEdit finds no editor and must do no harm.
  InTask([&] {
    w->BeginEdit();  // once only
    w->EndEdit();
    w->EndEdit();
  });
  EXPECT_FALSE(w->IsEditing());
}

// ---- Context menu ------------------------------------------------------------------------

class CaptionMenuTest : public CaptionEditTest {
 protected:
  // The point (20, 20) is clear of the text box that the menu tests place at (40, 40). Its handles
  // reach 5 pixels outwards, to 35, so the press lands on the body even while the text is being
  // typed.
  void RightPress(CKGCaptionWindow* w) {
    RECT c = ClientOnScreen(w);
    // The body answers as a caption bar to the second test at one point:
    // the move there, then the press.
    session->MoveMouse(120, 120);  // over the scene, away from the caption
    session->Press(c.left + 20, c.top + 20, 2);
    session->Release(c.left + 20, c.top + 20, 2);
  }
  static std::vector<std::string> Items(std::initializer_list<const char*> items) {
    return std::vector<std::string>(items.begin(), items.end());
  }
};

TEST_F(CaptionMenuTest, TheMenuOfAFreshCaptionWithoutTheHotkeyLibrary) {
  auto* w = static_cast<CSpyCaptionWindow*>(EditedCaption(40, 40, 120, 20, false));
  RightPress(w);
  EXPECT_TRUE(dialog->m_bMenuOpen);
  session->TypeKey(VK_ESCAPE);
  EXPECT_FALSE(dialog->m_bMenuOpen);
  ASSERT_EQ(w->menus.size(), 1u);
  // The suffix "|grey" marks a disabled item. One literal is split after \xE5 because a
  // hexadecimal escape would otherwise take the following "e" as another digit. With the working
  // set empty, IsFirstCaption and IsLastCaption are both FALSE, and neither the previous nor the
  // next item is grey.
  EXPECT_EQ(w->menus[0], Items({"Redigera text", "Inst\xE4llningar", "  &Bakgrund...", "  &Teckensnitt...",
                                "  &Placering...", "  Snabbtangenter...", "-", "S\xE4tt &in f\xF6re|grey",
                                "L\xE4gg till &efter|grey", "&Ta bort|grey", "-", "F\xF6re&g\xE5" "ende", "&N\xE4sta",
                                "-", "Bildtext", "  &Ny", "  &\xD6ppna...", "  S&para|grey",
                                "  Spara so&m...|grey", "Avslutad redigering", "  OK", "  Avbryt", "-",
                                "&Hj\xE4lp om bildtexter...", "&S\xF6k..."}));
}

// The captions are put into the working set by hand, so that the first and the last one differ and
// each end of the list can grey its own item. The other grey items follow the enabled state of the
// dialog's controls.
TEST_F(CaptionMenuTest, HotkeyNamesAndGreyingFollowTheDialog) {
  std::string bmp = WriteBmp("WHITE.BMP", 200, 100, [](int, int) { return kWhite; });
  CSpyCaptionsDlg* dlg = Dialog();
  auto* first = new CKGCaption;
  auto* second = new CKGCaption;
  for (CKGCaption* c : {first, second}) {
    c->SetBackgroundFile(bmp.c_str());
    c->SetPosition(150, 150);
    c->SetWidth(200);
    c->SetHeight(100);
    c->SetTextBoxLeft(40);
    c->SetTextBoxTop(40);
    c->SetTextBoxWidth(120);
    c->SetTextBoxHeight(20);
    dlg->m_workingSet.m_captions.AddCaption(c);
  }
  dlg->m_pCurrentCaption = first;
  // A non-null handle is enough to make the key names appear in the menu; no library is loaded for
  // it.
  app->GetHotkeyLibrary().m_hLibrary = HINSTANCE(0x1234);
  InTask([&] {
    // Save is enabled but Save As is not, so the expected menu has one of them plain and the other
    // grey. New and Open are disabled to show the opposite change.
    for (int id : {IDC_CAPTIONS_INSERT_BEFORE, IDC_CAPTIONS_ADD_AFTER, IDC_CAPTIONS_DELETE, IDC_CAPTIONS_SAVE})
      ::EnableWindow(::GetDlgItem(dlg->m_hWnd, id), TRUE);
    ::EnableWindow(::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_NEW), FALSE);
    ::EnableWindow(::GetDlgItem(dlg->m_hWnd, IDC_CAPTIONS_OPEN), FALSE);
  });
  auto* w = ShowWindowFor<CSpyCaptionWindow>(first, true);
  InTask([&] { w->BeginEdit(); });
  RightPress(w);
  session->TypeKey(VK_ESCAPE);
  ASSERT_EQ(w->menus.size(), 1u);
  EXPECT_EQ(w->menus[0], Items({"Visa text\tESC", "Inst\xE4llningar", "  &Bakgrund...", "  &Teckensnitt...",
                                "  &Placering...", "  Snabbtangenter...", "-", "S\xE4tt &in f\xF6re",
                                "L\xE4gg till &efter", "&Ta bort", "-", "&F\xF6rra\tF5|grey", "&N\xE4sta\tF2", "-",
                                "Bildtext", "  &Ny|grey", "  &\xD6ppna...|grey", "  S&para", "  Spara so&m...|grey",
                                "Avslutad redigering", "  OK", "  Avbryt", "-", "&Hj\xE4lp om bildtexter...",
                                "&S\xF6k..."}));

  // The last caption greys the next item.
  InTask([&] {
    // The first window is closed before the current caption is switched, so that nothing typed
    // there can be stored into the second caption.
    w->EndEdit();
    w->DestroyWindow();
  });
  dlg->m_pCurrentCaption = second;
  auto* last = ShowWindowFor<CSpyCaptionWindow>(second, true);
  session->Advance(1000);
  RightPress(last);
  session->TypeKey(VK_ESCAPE);
  ASSERT_EQ(last->menus.size(), 1u);
  // Positions count from 0 and include headings and separators: the previous item is 11 and the
  // next item 12.
  EXPECT_EQ(last->menus[0][11], "&F\xF6rra\tF5");
  EXPECT_EQ(last->menus[0][12], "&N\xE4sta\tF2|grey");
}

TEST_F(CaptionMenuTest, NoMenuWhileTheApplicationIsModal) {
  auto* w = static_cast<CSpyCaptionWindow*>(EditedCaption(40, 40, 120, 20, false));
  app->SetModalState(TRUE);
  RightPress(w);
  EXPECT_TRUE(w->menus.empty());
  EXPECT_FALSE(dialog->m_bMenuOpen);
}

// Down selects the first item and Enter chooses it. The last message heard is the one checked,
// since others may come before it while the menu is open.
TEST_F(CaptionMenuTest, AnItemChosenInTheMenuReachesTheDialog) {
  auto* w = static_cast<CSpyCaptionWindow*>(EditedCaption(40, 40, 120, 20, false));
  RightPress(w);
  session->TypeKey(VK_DOWN);
  session->TypeKey(VK_RETURN);
  ASSERT_FALSE(dialog->heard.empty());
  HWND button = ::GetDlgItem(dialog->m_hWnd, IDC_CAPTIONS_EDIT_TEXT);
  EXPECT_EQ(dialog->heard.back(), (Heard{WM_COMMAND, IDC_CAPTIONS_EDIT_TEXT, MAKELONG(button, 0)}));
}

// A command must arrive as if the dialog's own control had sent it. In the Win16 layout WM_COMMAND
// has the control's handle in the low word and the notification code, here 0, in the high word;
// WM_VSCROLL has the scroll bar's handle in the high word.
TEST_F(CaptionMenuTest, EveryCommandPostsItsControlOrScrollMessage) {
  CKGCaptionWindow* w = EditedCaption(40, 40, 120, 20, false);
  HWND d = dialog->m_hWnd;
  HWND scroll = ::GetDlgItem(d, IDC_CAPTIONS_SCROLL);
  struct Row {
    UINT command;
    UINT message;
    WPARAM wParam;
  } rows[] = {
      {ID_CAPTION_EDIT_SHOW_TEXT, WM_COMMAND, IDC_CAPTIONS_EDIT_TEXT},
      {ID_CAPTION_INSERT_BEFORE, WM_COMMAND, IDC_CAPTIONS_INSERT_BEFORE},
      {ID_CAPTION_ADD_AFTER, WM_COMMAND, IDC_CAPTIONS_ADD_AFTER},
      {ID_CAPTION_DELETE, WM_COMMAND, IDC_CAPTIONS_DELETE},
      {ID_CAPTION_PREVIOUS, WM_VSCROLL, SB_LINEUP},
      {ID_CAPTION_NEXT, WM_VSCROLL, SB_LINEDOWN},
      {ID_CAPTION_NEW_SET, WM_COMMAND, IDC_CAPTIONS_NEW},
      {ID_CAPTION_OPEN_SET, WM_COMMAND, IDC_CAPTIONS_OPEN},
      {ID_CAPTION_SAVE_SET, WM_COMMAND, IDC_CAPTIONS_SAVE},
      {ID_CAPTION_SAVE_SET_AS, WM_COMMAND, IDC_CAPTIONS_SAVE_AS},
      {ID_CAPTION_EDITING_OK, WM_COMMAND, IDOK},
      {ID_CAPTION_EDITING_CANCEL, WM_COMMAND, IDCANCEL},
      {ID_CAPTION_BACKGROUND, WM_COMMAND, IDC_CAPTIONS_BACKGROUND},
      {ID_CAPTION_FONT, WM_COMMAND, IDC_CAPTIONS_FONT},
      {ID_CAPTION_POSITION, WM_COMMAND, IDC_CAPTIONS_POSITION},
      {ID_CAPTION_HOTKEYS, WM_COMMAND, IDC_CAPTIONS_HOTKEYS},
  };
  for (const Row& row : rows) {
    // Emptied for each row, so that a count of one also rules out a second message.
    dialog->heard.clear();
    InTask([&] { w->SendMessage(WM_COMMAND, row.command, 0); });
    LPARAM lParam = row.message == WM_VSCROLL ? MAKELONG(0, scroll)
                                              : MAKELONG(::GetDlgItem(d, static_cast<int>(row.wParam)), 0);
    ASSERT_EQ(dialog->heard.size(), 1u) << row.command;
    EXPECT_EQ(dialog->heard[0], (Heard{row.message, row.wParam, lParam})) << row.command;
  }
  // While typing, the editing item shows the text.
  InTask([&] { w->BeginEdit(); });
  dialog->heard.clear();
  InTask([&] { w->SendMessage(WM_COMMAND, ID_CAPTION_EDIT_SHOW_TEXT, 0); });
  ASSERT_EQ(dialog->heard.size(), 1u);
  EXPECT_EQ(dialog->heard[0].wParam, static_cast<WPARAM>(IDC_CAPTIONS_SHOW_TEXT));

  // The help items post nothing; the main window leaves the topmost band.
  dialog->heard.clear();
  InTask([&] {
    // Made topmost first, since otherwise the check that the help command clears the style would
    // pass without the command doing anything.
    frame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    w->SendMessage(WM_COMMAND, ID_CONTEXT_HELP, 0);
    EXPECT_FALSE(frame->GetExStyle() & WS_EX_TOPMOST);
    w->SendMessage(WM_COMMAND, ID_CONTEXT_SEARCH, 0);
  });
  EXPECT_TRUE(dialog->heard.empty());
  auto& log = win16::user::HelpLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(log[0].data, 1245u);
  EXPECT_EQ(log[1].command, static_cast<UINT>(HELP_PARTIALKEY));
}

}  // namespace
}  // namespace captiontest
