// Menus: the model, menu resources, the system menu, and the menu loop's
// messages from clicks and keys.
#include <algorithm>

#include "dialog_test_util.h"
#include "win16/display.h"

using namespace usertest;
using namespace dlgtest;

namespace {

// One message as the owner window got it. lParam is split at once because menu messages pack two
// values in it: for WM_MENUSELECT the low word holds the item's flags and the high word its menu.
// The defaulted equality lets a test compare a whole sequence with one EXPECT_EQ.
struct MenuMsg {
  UINT msg;
  WPARAM wParam;
  WORD lo, hi;
  bool operator==(const MenuMsg&) const = default;
};
std::vector<MenuMsg> g_menuLog;
// StartOwner points this at the bar's first popup, so it stays valid only as long as that bar
// does. MenuOwnerProc tracks it, and the tests look for it in the logged messages.
HMENU g_popup;

// Logs the menu messages and still passes them to DefWindowProc, so that logging changes nothing
// in how they are handled. WM_USER opens the popup from inside the owner's own task, where
// TrackPopupMenu can wait for input while the test presses keys.
LRESULT MenuOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_COMMAND:
    case WM_ENTERIDLE:
      g_menuLog.push_back(MenuMsg{msg, wParam, LOWORD(lParam), HIWORD(lParam)});
      break;
    case WM_USER:
      TrackPopupMenu(g_popup, TPM_RIGHTBUTTON, 100, 100, 0, hwnd, nullptr);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Writes the template bytes that LoadMenuIndirect reads: per item a flags word, an id word unless
// the item is a popup, then the text with its zero. Flag 0x10 marks a popup and 0x80 the last item
// of its level.
std::vector<BYTE> MenuTemplate() {
  // Version 0, no header; "&Arkiv" { "&Öppna" 101, separator, greyed
  // "&Avsluta" 102 }, "&Hjälp" { "&Om" 201 }.
  std::vector<BYTE> b = {0, 0, 0, 0};
  // Low byte first, as the template format wants it: 0x81 becomes 0x81, 0x00.
  auto word = [&](int w) {
    b.push_back(static_cast<BYTE>(w & 0xFF));
    b.push_back(static_cast<BYTE>(w >> 8));
  };
  // Letters above 0x7F go in as single bytes, and an empty string still writes its terminating
  // zero.
  auto sz = [&](const char* s) {
    for (; *s; ++s) b.push_back(static_cast<BYTE>(*s));
    b.push_back(0);
  };
  word(0x10), sz("&Arkiv");
  // The hex escape ends at p because p is no hex digit. A letter from a to f in that place would
  // be read as part of the escape.
  word(0), word(101), sz("&\xD6ppna");
  // A separator is an item with zero flags, id 0 and empty text.
  word(0), word(0), sz("");
  word(0x80 | 0x01), word(102), sz("&Avsluta");
  // No id word follows, since this is a popup. Its 0x80 ends the bar's level, yet the items of
  // Hjälp still come after it.
  word(0x10 | 0x80), sz("&Hj\xE4lp");
  word(0x80), word(201), sz("&Om");
  return b;
}

class MenuTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    g_menuLog.clear();
  }
  // Creates the menu window inside a task of its own and returns it, or 0 if creation failed. The
  // lambda captures nothing and can reach only statics and globals, so the handle comes back
  // through a static, which is reset first because it survives from the test before.
  HWND StartOwner() {
    static HWND made;
    made = 0;
    StartLoopTask("MENUTASK", [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = &MenuOwnerProc;
      wc.lpszClassName = "MENUOWNER";
      RegisterClass(&wc);
      static std::vector<BYTE> t = MenuTemplate();
      HMENU bar = LoadMenuIndirect(t.data());
      g_popup = GetSubMenu(bar, 0);
      made = CreateWindow("MENUOWNER", "Meny", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, 0,
                          bar, 0, nullptr);
    });
    // Lets the new window finish its first painting before a test draws in it or reads its pixels.
    win16::kernel::RunUntilIdle();
    return made;
  }
  // Copies the log in order, leaving out one message. The tests use it to drop WM_ENTERIDLE, whose
  // count depends on how often the menu loop runs out of input.
  std::vector<MenuMsg> Without(UINT msg) {
    std::vector<MenuMsg> out;
    for (auto& m : g_menuLog)
      if (m.msg != msg) out.push_back(m);
    return out;
  }
};

// Each edit builds on the one before. Arkiv starts as 101, separator, 102, becomes 101, separator,
// 103, 102 after the insertion, and is back at three items when position 1 is deleted.
TEST_F(MenuTest, TheModelFromATemplateAndItsEdits) {
  std::vector<BYTE> t = MenuTemplate();
  HMENU bar = LoadMenuIndirect(t.data());
  ASSERT_TRUE(IsMenu(bar));
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  // An item that opens a popup has no command id, so the answer is -1, seen here as 16 bits.
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFF);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(file, 102, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  // For a popup item the high byte of the state is the number of items in the popup, here Arkiv's
  // three.
  EXPECT_EQ(HIBYTE(GetMenuState(bar, 0, MF_BYPOSITION)), 3);
  char buf[32];
  EXPECT_EQ(GetMenuString(bar, 201, buf, sizeof buf, MF_BYCOMMAND), 3);  // found inside a popup
  EXPECT_STREQ(buf, "&Om");
  EXPECT_EQ(GetMenuString(bar, 1, buf, sizeof buf, MF_BYPOSITION), 6);
  EXPECT_STREQ(buf, "&Hj\xE4lp");

  // The return value is the state before the call: Avsluta was greyed by the template. An id found
  // nowhere gives -1, as the next line shows.
  EXPECT_EQ(EnableMenuItem(bar, 102, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(bar, 999, MF_BYCOMMAND), -1);
  EXPECT_EQ(CheckMenuItem(bar, 101, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 101, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_TRUE(ModifyMenu(bar, 101, MF_BYCOMMAND | MF_STRING, 101, "&L\xE4s..."));
  GetMenuString(file, 0, buf, sizeof buf, MF_BYPOSITION);
  EXPECT_STREQ(buf, "&L\xE4s...");
  EXPECT_TRUE(InsertMenu(bar, 102, MF_BYCOMMAND | MF_STRING, 103, "&Spara"));
  EXPECT_EQ(GetMenuItemID(file, 2), 103u);  // before Avsluta, in its popup
  EXPECT_TRUE(DeleteMenu(file, 1, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(file), 3);
  HMENU extra = CreatePopupMenu();
  AppendMenu(extra, MF_STRING, 301, "x");
  // With MF_POPUP the id parameter carries the popup's handle. Extra lands at position 2, after
  // Arkiv and Hjälp.
  EXPECT_TRUE(AppendMenu(bar, MF_POPUP, extra, "&Extra"));
  EXPECT_TRUE(RemoveMenu(bar, 2, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(extra));  // removed, not destroyed
  // Attached again because DeleteMenu, unlike RemoveMenu, destroys the popup along with its item.
  EXPECT_TRUE(AppendMenu(bar, MF_POPUP, extra, "&Extra"));
  EXPECT_TRUE(DeleteMenu(bar, 2, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(extra));
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));
}

TEST_F(MenuTest, DrawMenuBarRedrawsTheBarAndLeavesTheClientAlone) {
  HWND w = StartOwner();
  HDC dc = GetDC(w);
  // A black mark from 10 to 29 in both directions. The probe at 15, 15 lies inside it and would
  // change colour if the client were erased.
  PatBlt(dc, 10, 10, 20, 20, BLACKNESS);
  ReleaseDC(w, dc);
  POINT p{15, 15};
  ClientToScreen(w, &p);
  ASSERT_EQ(win16::display::ReadPixel(p.x, p.y), RGB(0, 0, 0));
  DrawMenuBar(w);
  win16::kernel::RunUntilIdle();
  RECT update;
  // FALSE means that no part of the window waits for repainting.
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(win16::display::ReadPixel(p.x, p.y), RGB(0, 0, 0));
}

TEST_F(MenuTest, TheSystemMenuIsTheWindowsOwnCopy) {
  HWND w = StartOwner();
  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_TRUE(IsMenu(sys));
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys);
  char buf[32];
  EXPECT_GT(GetMenuString(sys, SC_CLOSE, buf, sizeof buf, MF_BYCOMMAND), 0);
  EXPECT_STREQ(buf, "&St\xE4ng\tAlt+F4");
  EXPECT_TRUE(DeleteMenu(sys, SC_CLOSE, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), 0xFFFF);
  // TRUE drops the edited copy, puts the standard menu back and returns 0. The next line therefore
  // asks for a new handle instead of using sys.
  EXPECT_EQ(GetSystemMenu(w, TRUE), 0);
  EXPECT_NE(GetMenuState(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND), 0xFFFF);
}

TEST_F(MenuTest, AClickedCommandClosesTheMenuBeforeItsCommandArrives) {
  HWND w = StartOwner();
  HMENU bar = GetMenu(w);
  RECT c;
  GetClientRect(w, &c);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  // The bar sits directly above the client area, so half a bar height up from the client's top
  // hits its middle.
  int barY = o.y - GetSystemMetrics(SM_CYMENU) / 2;
  ClickAt(o.x + 5, barY);  // opens Arkiv and leaves it open
  // WM_ENTERIDLE with MSGF_MENU shows that the menu loop is waiting, so the popup stayed open
  // after the button came up. It is looked for in the raw log because the later comparison filters
  // it out.
  EXPECT_NE(std::find_if(g_menuLog.begin(), g_menuLog.end(),
                         [](const MenuMsg& m) { return m.msg == WM_ENTERIDLE && m.wParam == MSGF_MENU; }),
            g_menuLog.end());
  int itemY = o.y - GetSystemMetrics(SM_CYBORDER) + 1 + GetSystemMetrics(SM_CYMENU) / 2;
  ClickAt(o.x + 10, itemY);  // Öppna
  WORD down = MF_HILITE | MF_MOUSESELECT;
  // The bar item is reported with its popup's handle, as it has no id, and the popup is announced
  // before its first item is selected. Flags 0xFFFF with menu 0 mean that the menu has closed, and
  // this must come before WM_COMMAND.
  std::vector<MenuMsg> want = {
      {WM_INITMENU, bar, 0, 0},
      {WM_MENUSELECT, g_popup, static_cast<WORD>(MF_POPUP | down), bar},
      {WM_INITMENUPOPUP, g_popup, 0, 0},
      {WM_MENUSELECT, 101, down, g_popup},
      {WM_MENUSELECT, 0, 0xFFFF, 0},
      {WM_COMMAND, 101, 0, 0},
  };
  EXPECT_EQ(Without(WM_ENTERIDLE), want);
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(MenuTest, KeysOpenAMenuByItsMnemonicStepAndChoose) {
  HWND w = StartOwner();
  HMENU bar = GetMenu(w);
  KeyWith(VK_MENU, 'A');  // Arkiv opens with its first item lit
  Key(VK_DOWN);           // past the separator, to the greyed Avsluta
  Key(VK_RETURN);         // a greyed item does nothing
  // Checked before the next Return, because that one does choose a command.
  EXPECT_TRUE(std::none_of(g_menuLog.begin(), g_menuLog.end(), [](const MenuMsg& m) { return m.msg == WM_COMMAND; }));
  Key(VK_RIGHT);  // on to Hjälp, opened
  Key(VK_RETURN);
  std::vector<MenuMsg> got = Without(WM_ENTERIDLE);
  // Keeps the index got.size() - 2 below from wrapping around on a short log.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.front(), (MenuMsg{WM_INITMENU, bar, 0, 0}));
  EXPECT_EQ(got[got.size() - 2], (MenuMsg{WM_MENUSELECT, 0, 0xFFFF, 0}));
  EXPECT_EQ(got.back(), (MenuMsg{WM_COMMAND, 201, 0, 0}));
  // Stepping onto a greyed item is still reported, with MF_GRAYED; only choosing it is barred.
  // MF_MOUSESELECT is absent because the step came from a key.
  EXPECT_NE(std::find(got.begin(), got.end(), MenuMsg{WM_MENUSELECT, 102, MF_HILITE | MF_GRAYED, GetSubMenu(bar, 0)}),
            got.end());

  // Escape steps back out: the popup, then the bar.
  g_menuLog.clear();
  KeyWith(VK_MENU, 'H');
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  got = Without(WM_ENTERIDLE);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), (MenuMsg{WM_MENUSELECT, 0, 0xFFFF, 0}));
}

TEST_F(MenuTest, TrackPopupMenuPostsTheChosenCommand) {
  HWND w = StartOwner();
  // Posted, since a send would not return until the menu had closed, and no key could then be
  // pressed.
  PostMessage(w, WM_USER, 0, 0);
  win16::kernel::RunUntilIdle();
  // A tracked popup opens with nothing lit, so the first Down lands on item 101. After a mnemonic
  // the first item is already lit and the same key moves past it.
  Key(VK_DOWN);
  Key(VK_RETURN);
  std::vector<MenuMsg> got = Without(WM_ENTERIDLE);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], (MenuMsg{WM_INITMENU, g_popup, 0, 0}));
  EXPECT_EQ(got[1], (MenuMsg{WM_INITMENUPOPUP, g_popup, 0, 0}));
  EXPECT_EQ(got[got.size() - 2], (MenuMsg{WM_MENUSELECT, 0, 0xFFFF, 0}));
  EXPECT_EQ(got.back(), (MenuMsg{WM_COMMAND, 101, 0, 0}));
}

TEST_F(MenuTest, APopupMenuRestoresThePixelsUnderIt) {
  HWND w = StartOwner();
  ASSERT_NE(w, 0);
  // Samples every third pixel of a 60 by 40 area whose corner is where the popup opens: 20 columns
  // by 14 rows, 280 colours, all within the owner's window.
  auto grab = [] {
    std::vector<COLORREF> px;
    for (int y = 100; y < 140; y += 3)
      for (int x = 100; x < 160; x += 3) px.push_back(win16::display::ReadPixel(x, y));
    return px;
  };
  std::vector<COLORREF> before = grab();
  PostMessage(w, WM_USER, 0, 0);
  win16::kernel::RunUntilIdle();
  std::vector<COLORREF> during = grab();
  Key(VK_ESCAPE);
  EXPECT_NE(during, before);  // the popup covered them
  EXPECT_EQ(grab(), before);
  EXPECT_EQ(Without(WM_ENTERIDLE).back(), (MenuMsg{WM_MENUSELECT, 0, 0xFFFF, 0}));
}

TEST_F(MenuTest, TheBarAndAPopupShowTheLitItemGreyTextAndTheSeparator) {
  HWND w = StartOwner();
  ASSERT_NE(w, 0);
  KeyWith(VK_MENU, 'A');  // Arkiv opens with Öppna lit
  // #32768 is the system's window class for popup menus.
  HWND popup = FindWindow("#32768", nullptr);
  ASSERT_NE(popup, 0);
  RECT pr;
  GetWindowRect(popup, &pr);
  // One pixel is taken off each side to leave out the popup's frame.
  int left = pr.left + 1, top = pr.top + 1, right = pr.right - 1, item = GetSystemMetrics(SM_CYMENU);
  // Counts pixels of exactly this colour from row y0 up to but not including y1. The text checks
  // ask for more than 10 instead of a fixed count, so they don't depend on the shape of the
  // letters.
  auto band = [&](int y0, int y1, COLORREF c) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = left; x < right; ++x) n += win16::display::ReadPixel(x, y) == c;
    return n;
  };
  // The bar item over the popup is lit, and so is the popup's first item,
  // its text in the highlight text colour.
  EXPECT_EQ(win16::display::ReadPixel(pr.left + 1, pr.top - 4), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(win16::display::ReadPixel(left + 1, top + 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_GT(band(top, top + item, GetSysColor(COLOR_HIGHLIGHTTEXT)), 10);
  // A separator line across the middle of its half-height row.
  int sep = top + item + item / 4;
  // With a row height of 20, the separator's row covers 20 to 29 below top and its line lies at
  // 25. Two pixels higher there is only background.
  EXPECT_EQ(win16::display::ReadPixel(left + 5, sep), GetSysColor(COLOR_MENUTEXT));
  EXPECT_EQ(win16::display::ReadPixel(left + 5, sep - 2), GetSysColor(COLOR_MENU));
  // The greyed Avsluta: grey text, nothing black.
  int third = top + item + item / 2;
  EXPECT_GT(band(third, third + item, GetSysColor(COLOR_GRAYTEXT)), 10);
  EXPECT_EQ(band(third, third + item, GetSysColor(COLOR_MENUTEXT)), 0);
  // Moving down lights Avsluta instead.
  Key(VK_DOWN);
  EXPECT_EQ(win16::display::ReadPixel(left + 1, top + 1), GetSysColor(COLOR_MENU));
  EXPECT_EQ(win16::display::ReadPixel(left + 1, third + 1), GetSysColor(COLOR_HIGHLIGHT));
  // One Escape for the popup and one for the bar, so that no menu loop is left running.
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
}

TEST_F(MenuTest, ACheckedItemShowsItsMark) {
  HWND w = StartOwner();
  ASSERT_NE(w, 0);
  // MF_BYCOMMAND is zero, so 101 is taken as an id though the flag is not written.
  CheckMenuItem(g_popup, 101, MF_CHECKED);
  KeyWith(VK_MENU, 'A');
  // A lit item is drawn in the highlight colours, and the count below looks for the ordinary text
  // colour.
  Key(VK_DOWN);  // the light leaves the checked item
  HWND popup = FindWindow("#32768", nullptr);
  ASSERT_NE(popup, 0);
  RECT pr;
  GetWindowRect(popup, &pr);
  // The search keeps to the leftmost 14 pixels of the first row, to count the mark and not the
  // item's text, which has the same colour.
  int item = GetSystemMetrics(SM_CYMENU), margin = 2 * 7;
  int n = 0;
  for (int y = pr.top + 1; y < pr.top + 1 + item; ++y)
    for (int x = pr.left + 1; x < pr.left + 1 + margin; ++x)
      n += win16::display::ReadPixel(x, y) == GetSysColor(COLOR_MENUTEXT);
  EXPECT_GT(n, 5);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
}

// A copy of the fields the test checks, because the DRAWITEMSTRUCT is only good while its message
// is being handled.
struct DrawnItem {
  UINT id;
  DWORD data;
  RECT rect;
};
std::vector<DrawnItem> g_drawn;
HMENU g_ownerDrawn;

// Answers for the owner-drawn item: the size goes back through the structure that lParam points
// to, and each draw request is recorded without drawing anything.
LRESULT OwnerDrawProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (mis->CtlType == ODT_MENU && mis->itemData == 77) {
      mis->itemWidth = 120;
      mis->itemHeight = 30;
    }
    return TRUE;
  }
  if (msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (dis->CtlType == ODT_MENU) g_drawn.push_back(DrawnItem{dis->itemID, dis->itemData, dis->rcItem});
    return TRUE;
  }
  if (msg == WM_USER) {
    TrackPopupMenu(g_ownerDrawn, 0, 100, 100, 0, hwnd, nullptr);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  static HWND owner;
  g_drawn.clear();
  StartLoopTask("ODTASK", [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &OwnerDrawProc;
    wc.lpszClassName = "ODOWNER";
    RegisterClass(&wc);
    g_ownerDrawn = CreatePopupMenu();
    // With MF_OWNERDRAW the last argument is no text but a value of the program's own, which
    // returns as itemData in both the measure and the draw message.
    AppendMenu(g_ownerDrawn, MF_OWNERDRAW, 300, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(77)));
    AppendMenu(g_ownerDrawn, MF_STRING, 301, "&Text");
    owner = CreateWindow("ODOWNER", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  });
  win16::kernel::RunUntilIdle();
  PostMessage(owner, WM_USER, 0, 0);
  win16::kernel::RunUntilIdle();
  HWND popup = FindWindow("#32768", nullptr);
  ASSERT_NE(popup, 0);
  RECT client;
  GetClientRect(popup, &client);
  // The measured 30 pixels plus one ordinary row for the text item. The width is only a lower
  // bound, since the other item and any margins may widen the popup.
  EXPECT_EQ(client.bottom, 30 + GetSystemMetrics(SM_CYMENU));
  EXPECT_GE(client.right, 120);
  ASSERT_FALSE(g_drawn.empty());
  EXPECT_EQ(g_drawn[0].id, 300u);
  EXPECT_EQ(g_drawn[0].data, 77u);
  EXPECT_EQ(g_drawn[0].rect.bottom - g_drawn[0].rect.top, 30);
  Key(VK_ESCAPE);
}

}  // namespace
