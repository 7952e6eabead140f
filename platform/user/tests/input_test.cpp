// Mouse and keyboard input from the drivers: hit tests, drags, key hooks.
#include <algorithm>

#include "user_test_util.h"

using namespace usertest;
using win16::drivers::KeyboardInput;
using win16::drivers::MouseInput;

namespace {

// Injects mouse and keyboard events as the drivers would and checks what becomes of them: moved
// windows, activation, hook calls, key state and logged messages. Windows that need a running
// message loop, as for drags and menus, live in tasks of their own, and RunUntilIdle lets those
// tasks take the input. Tests that create windows directly read their messages with Pump. The log
// is shared by all windows, so tests filter it by handle and often clear it once the windows
// exist. Window and hook procedures keep their state in globals.
HWND StartWindowTask(const char* cls, DWORD style, int x, int y, int w, int h) {
  // The lambda captures nothing, so its arguments travel in statics. A later call may overwrite
  // them, because RunUntilIdle has let the earlier task create its window before this function
  // returned.
  static HWND made;
  static const char* name;
  static DWORD st;
  static int rx, ry, rw, rh;
  name = cls;
  st = style;
  rx = x, ry = y, rw = w, rh = h;
  // Cleared so that a failed creation returns 0 and not the window of the call before.
  made = 0;
  StartLoopTask(cls, [] {
    // CS_DBLCLKS is what lets these windows receive double-click messages.
    RegisterLoggingClass(name, CS_DBLCLKS);
    made = CreateWindow(name, "F\xF6nster", st, rx, ry, rw, rh, 0, 0, 0, nullptr);
  });
  win16::kernel::RunUntilIdle();
  return made;
}

TEST_F(UserTest, CaptionDragFromInjectedMouseInputMovesTheWindow) {
  HWND w = StartWindowTask("DRAG", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  ASSERT_NE(w, 0);
  Log().clear();
  // The point is 10 below the window's top, inside the caption. The drag goes 100 right and 100
  // down, so the corner moves from (100, 100) to (200, 200).
  MouseInput(150, 110, 0);
  MouseInput(150, 110, MOUSEEVENTF_LEFTDOWN);
  MouseInput(250, 210, 0);
  MouseInput(250, 210, MOUSEEVENTF_LEFTUP);
  win16::kernel::RunUntilIdle();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right - r.left, 200);
  auto ms = MessagesOf(w);
  EXPECT_NE(std::find(ms.begin(), ms.end(), WM_NCLBUTTONDOWN), ms.end());
  EXPECT_NE(std::find(ms.begin(), ms.end(), WM_MOVE), ms.end());
  // A pure move keeps the size, so no WM_SIZE may appear, and the capture the drag took must be
  // given back.
  EXPECT_EQ(std::find(ms.begin(), ms.end(), WM_SIZE), ms.end());
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(UserTest, FrameDragSizesTheWindowWithinItsMinimumTrackingSize) {
  HWND w = StartWindowTask("SIZE", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  MouseInput(299, 200, 0);  // right edge of the thick frame
  MouseInput(299, 200, MOUSEEVENTF_LEFTDOWN);
  // The window's last column is 299; moving it by 40 puts the exclusive right edge at 340.
  MouseInput(339, 200, 0);
  MouseInput(339, 200, MOUSEEVENTF_LEFTUP);
  win16::kernel::RunUntilIdle();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 340);
  MouseInput(339, 200, MOUSEEVENTF_LEFTDOWN);
  // The grip at 339 goes to 100, which would leave a width of 1, so the minimum tracking size
  // takes over.
  MouseInput(100, 200, 0);
  MouseInput(100, 200, MOUSEEVENTF_LEFTUP);
  win16::kernel::RunUntilIdle();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
}

// The panel trick: a second hit test at the same point turns the body
// into a caption, so a press where the mouse rests drags the window.
POINT g_lastHit{-1, -1};

// Compares the hit-test point with the one before and reports a caption for a repeat in the client
// area. The default handling of a caption press then starts the move. Hit tests return before
// LoggingProc, so they stay out of the log.
LRESULT BodyDragProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCHITTEST) {
    LRESULT hit = DefWindowProc(hwnd, msg, wParam, lParam);
    // The words are read as signed, since screen coordinates can be negative.
    POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    bool same = p.x == g_lastHit.x && p.y == g_lastHit.y;
    // Remembered whatever the hit was, so the next test compares with the latest point.
    g_lastHit = p;
    return (same && hit == HTCLIENT) ? HTCAPTION : hit;
  }
  return LoggingProc(hwnd, msg, wParam, lParam);
}

TEST_F(UserTest, PressWhereTheMouseRestsIsHitTestedAgainAndCanDragTheBody) {
  static HWND w = 0;
  StartLoopTask("BODY", [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &BodyDragProc;
    wc.lpszClassName = "BODY";
    RegisterClass(&wc);
    w = CreateWindow("BODY", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 50, 50, 100, 100, 0, 0, 0,
                     nullptr);
  });
  win16::kernel::RunUntilIdle();
  Log().clear();
  MouseInput(100, 100, 0);
  // Run between the two moves, so that they can't be merged into one message before the window
  // reads them.
  win16::kernel::RunUntilIdle();
  MouseInput(110, 100, 0);
  win16::kernel::RunUntilIdle();
  auto ms = MessagesOf(w);
  EXPECT_EQ(std::count(ms.begin(), ms.end(), WM_MOUSEMOVE), 2) << "moves see the client area";
  // The press repeats the point (110, 100), so it hits the caption and the drag of 20 by 20 takes
  // the window from 50 to 70.
  MouseInput(110, 100, MOUSEEVENTF_LEFTDOWN);
  MouseInput(130, 120, 0);
  MouseInput(130, 120, MOUSEEVENTF_LEFTUP);
  win16::kernel::RunUntilIdle();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(r.top, 70);
}

// A right press on the body that answers as a caption bar comes as the
// non-client press, after a hit test of its own; a window shown with
// SW_SHOWNA takes neither the activation nor the focus.
TEST_F(UserTest, ARightPressOnTheCaptionBarIsNonClientAndShowingWithoutActivationKeepsTheFocus) {
  static HWND w = 0, main = 0;
  // A point left over from an earlier test could equal the first one here, and the first move
  // would then count as a repeat and come as a non-client move.
  g_lastHit = POINT{-1, -1};
  StartLoopTask("BODYR", [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &BodyDragProc;
    wc.lpszClassName = "BODYR";
    RegisterClass(&wc);
    RegisterLoggingClass("MAINR");
    main = CreateWindow("MAINR", "", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 200, 200, 100, 80, 0, 0, 0,
                        nullptr);
    // Gives the activation and the focus a known holder before the second window is created hidden
    // and then shown.
    SetActiveWindow(main);
    SetFocus(main);
    w = CreateWindow("BODYR", "", WS_POPUP, 50, 50, 100, 100, 0, 0, 0, nullptr);
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(w, SW_SHOWNA);
  });
  win16::kernel::RunUntilIdle();
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), main);
  Log().clear();
  MouseInput(100, 100, 0);
  win16::kernel::RunUntilIdle();
  // The move before recorded this point, so the press is the repeat that turns the client area
  // into a caption.
  MouseInput(100, 100, MOUSEEVENTF_RIGHTDOWN);
  MouseInput(100, 100, MOUSEEVENTF_RIGHTUP);
  win16::kernel::RunUntilIdle();
  std::vector<UINT> seen;
  // WM_RBUTTONDOWN is in the filter so that a press sent to the client would show up; releases are
  // left out of the comparison.
  for (const Logged& l : Log())
    if (l.hwnd == w && (l.msg == WM_NCRBUTTONDOWN || l.msg == WM_RBUTTONDOWN || l.msg == WM_MOUSEMOVE))
      seen.push_back(l.msg);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_MOUSEMOVE, WM_NCRBUTTONDOWN}));
  for (const Logged& l : Log())
    if (l.hwnd == w && l.msg == WM_NCRBUTTONDOWN) {
      // For a non-client button message wParam is the hit-test code.
      EXPECT_EQ(l.wParam, static_cast<WPARAM>(HTCAPTION));
    }
}

TEST_F(UserTest, ClicksGoToTheClientWithKeyFlagsAndDoubleClicksNeedTheClassStyle) {
  HWND w = StartWindowTask("CLICK", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Log().clear();
  // No time passes on purpose between the clicks and the point is the same, so the second press
  // becomes WM_LBUTTONDBLCLK instead of another WM_LBUTTONDOWN. Its release is an ordinary one.
  MouseInput(10, 20, MOUSEEVENTF_LEFTDOWN);
  MouseInput(10, 20, MOUSEEVENTF_LEFTUP);
  MouseInput(10, 20, MOUSEEVENTF_LEFTDOWN);
  MouseInput(10, 20, MOUSEEVENTF_LEFTUP);
  win16::kernel::RunUntilIdle();
  std::vector<UINT> buttons;
  for (const Logged& l : Log())
    if (l.hwnd == w && l.msg >= WM_LBUTTONDOWN && l.msg <= WM_LBUTTONDBLCLK) {
      buttons.push_back(l.msg);
      if (l.msg == WM_LBUTTONDOWN) {
        EXPECT_EQ(l.wParam & MK_LBUTTON, MK_LBUTTON);
        // A frameless window at the origin has client coordinates equal to screen coordinates.
        EXPECT_EQ(l.lParam, MAKELPARAM(10, 20));
      }
    }
  EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                        WM_LBUTTONUP}));
}

TEST_F(UserTest, PressInAChildNotifiesItsParentWithThePoint) {
  RegisterLoggingClass("NOTIFIED");
  HWND parent = CreateWindow("NOTIFIED", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  HWND child = CreateWindow("NOTIFIED", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, parent, 0, 0, nullptr);
  Log().clear();
  win16::drivers::MouseInput(15, 20, MOUSEEVENTF_LEFTDOWN);
  win16::drivers::MouseInput(15, 20, MOUSEEVENTF_LEFTUP);
  Pump();
  std::vector<Logged> notes;
  for (const Logged& l : Log())
    if (l.hwnd == parent && l.msg == WM_PARENTNOTIFY) notes.push_back(l);
  // One note for the two events: the parent hears of the press but not of the release.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].wParam, WM_LBUTTONDOWN);
  // The point is in the parent's client coordinates; in the child's own it would be (5, 10).
  EXPECT_EQ(notes[0].lParam, MAKELPARAM(15, 20));
  auto ms = MessagesOf(child);
  EXPECT_NE(std::find(ms.begin(), ms.end(), WM_LBUTTONDOWN), ms.end());
}

TEST_F(UserTest, ClickActivatesTheWindowAndCaptureKeepsTheMouse) {
  HWND a = StartWindowTask("FIRST", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = StartWindowTask("SECOND", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  // The window created last is the active one, so the click below has an activation to change.
  EXPECT_EQ(GetActiveWindow(), b);
  Log().clear();
  MouseInput(10, 10, MOUSEEVENTF_LEFTDOWN);
  MouseInput(10, 10, MOUSEEVENTF_LEFTUP);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), a);
  auto ms = MessagesOf(a);
  // The index of a message's first appearance, used to check the order: the window is asked about
  // activation, then activated, then given the press.
  auto pos = [&](UINT m) { return std::find(ms.begin(), ms.end(), m) - ms.begin(); };
  EXPECT_LT(pos(WM_MOUSEACTIVATE), pos(WM_ACTIVATE));
  EXPECT_LT(pos(WM_ACTIVATE), pos(WM_LBUTTONDOWN));
  // With b holding the capture, a move over a goes to b.
  SetCapture(b);
  Log().clear();
  MouseInput(20, 20, 0);
  win16::kernel::RunUntilIdle();
  auto bm = MessagesOf(b);
  EXPECT_NE(std::find(bm.begin(), bm.end(), WM_MOUSEMOVE), bm.end());
  // The capture outlives the call that set it, so it is released before the test ends.
  ReleaseCapture();
}

std::vector<std::pair<HTASK, LPARAM>> g_keys;
HHOOK g_kbHook;

// Records the task it runs in and the key bits, then passes the event on. A negative code must go
// straight to the next hook.
LRESULT KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) {
    g_keys.emplace_back(GetCurrentTask(), lParam);
    // Bit 31 is clear on a press, so the F9 press is stopped by the nonzero result while its
    // release goes through.
    if (wParam == VK_F9 && !(lParam & 0x80000000L)) return 1;  // swallowed
  }
  return CallNextHookEx(g_kbHook, code, wParam, lParam);
}

TEST_F(UserTest, KeyboardHookForAllTasksRunsInTheFocusedTaskWithWin16KeyBits) {
  static HWND w = 0;
  HTASK task = StartLoopTask("KEYS", [] {
    RegisterLoggingClass("KEYS");
    w = CreateWindow("KEYS", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  });
  win16::kernel::RunUntilIdle();
  ASSERT_EQ(GetFocus(), w);
  g_keys.clear();
  // The task argument 0 installs the hook for all tasks. The log is cleared afterwards, so it
  // holds just the messages of the keys below.
  g_kbHook = SetWindowsHookEx(WH_KEYBOARD, &KeyHook, 0, 0);
  Log().clear();
  KeyboardInput(VK_MENU, 0x38, false);
  KeyboardInput('K', 0x25, false);
  KeyboardInput('K', 0x25, false);  // auto-repeat
  KeyboardInput('K', 0x25, true);
  KeyboardInput(VK_MENU, 0x38, true);
  KeyboardInput(VK_F9, 0x43, false);
  KeyboardInput(VK_F9, 0x43, true);
  win16::kernel::RunUntilIdle();
  // Seven events give seven hook calls: the hook sees the F9 press too, although the window
  // doesn't.
  ASSERT_EQ(g_keys.size(), 7u);
  for (auto& k : g_keys) EXPECT_EQ(k.first, task);
  // Bit 29 says Alt is held, bit 30 that the key was already down, bit 31 that it is being
  // released. K's first press therefore has the first bit, its repeat two and its release all
  // three.
  const DWORD alt = 1u << 29, repeat = 1u << 30, up = 1u << 31;
  auto bits = [&](size_t i) { return static_cast<DWORD>(g_keys[i].second) & (alt | repeat | up); };
  EXPECT_EQ(bits(1), alt);
  EXPECT_EQ(bits(2), alt | repeat);
  EXPECT_EQ(bits(3), alt | repeat | up);
  // Bits 16 to 23 carry the scan code that was injected with the key.
  EXPECT_EQ((static_cast<DWORD>(g_keys[1].second) >> 16) & 0xFF, 0x25u);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Logged& l : Log())
    if (l.hwnd == w && l.msg >= WM_KEYFIRST && l.msg <= WM_KEYLAST) got.emplace_back(l.msg, l.wParam);
  // Keys with Alt held are system keys; the swallowed F9 press never comes.
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_SYSKEYDOWN, VK_MENU},
                                                       {WM_SYSKEYDOWN, 'K'},
                                                       {WM_SYSCHAR, 'k'},
                                                       {WM_SYSKEYDOWN, 'K'},
                                                       {WM_SYSCHAR, 'k'},
                                                       {WM_SYSKEYUP, 'K'},
                                                       {WM_SYSKEYUP, VK_MENU},
                                                       {WM_KEYUP, VK_F9}}));
  // A hook for all tasks would go on recording keys in later tests.
  EXPECT_TRUE(UnhookWindowsHookEx(g_kbHook));
}

TEST_F(UserTest, KeyStateFollowsReadMessagesAndAsyncStateTheDevice) {
  RegisterLoggingClass("STATE");
  HWND w = CreateWindow("STATE", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  ASSERT_EQ(GetFocus(), w);
  KeyboardInput(VK_SHIFT, 0x2A, false);
  // The asynchronous state changes with the injected event, while GetKeyState waits until the task
  // reads the message.
  EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000) << "not read yet";
  KeyboardInput('A', 0x1E, false);
  Pump();
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  // The capital shows that translation used the Shift state as of the message being read.
  auto chars = std::count_if(Log().begin(), Log().end(), [&](const Logged& l) {
    return l.msg == WM_CHAR && l.wParam == 'A';
  });
  EXPECT_EQ(chars, 1);
  KeyboardInput('A', 0x1E, true);
  KeyboardInput(VK_SHIFT, 0x2A, true);
  Pump();
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(UserTest, TranslationGivesSwedishLettersOnTheirKeys) {
  BYTE state[256] = {};
  DWORD c = 0;
  // The result is the number of characters produced: 1 for a letter, and 0 for F1 below, which has
  // none.
  ASSERT_EQ(ToAscii(0xDD, 0, state, &c, 0), 1);
  EXPECT_EQ(c, 0xE5u);  // å
  // The high bit of a key's byte marks it as held.
  state[VK_SHIFT] = 0x80;
  ASSERT_EQ(ToAscii(0xDE, 0, state, &c, 0), 1);
  EXPECT_EQ(c, 0xC4u);  // Ä
  EXPECT_EQ(ToAscii(VK_F1, 0, state, &c, 0), 0);
}

TEST_F(UserTest, CursorPositionIsClippedToTheScreenAndTheClipRectangle) {
  MouseInput(5000, 5000, 0);
  POINT p;
  GetCursorPos(&p);
  // The last pixel is one less than the screen's size.
  EXPECT_EQ(p.x, GetSystemMetrics(SM_CXSCREEN) - 1);
  EXPECT_EQ(p.y, GetSystemMetrics(SM_CYSCREEN) - 1);
  RECT clip{10, 10, 20, 20};
  ClipCursor(&clip);
  SetCursorPos(0, 100);
  GetCursorPos(&p);
  // The clip rectangle's right and bottom are exclusive: x 0 is raised to 10, and y 100 is lowered
  // to 19.
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 19);
  // Lifts the limit, which would otherwise hold the mouse in a 10 by 10 square during later tests.
  ClipCursor(nullptr);
}

}  // namespace

namespace {

// The capture library's way to learn the drivers' event procedures: patch
// their ENABLE entries for a moment and let EnableOEMLayer call them.
FARPROC g_keyboardProc, g_mouseProc;
// Stands in for the keyboard driver's ENABLE and keeps the event procedure it is handed. Its
// parameters must match that entry's, with a pointer after the procedure; the mouse entry takes
// the procedure alone.
int CatchKeyboard(FARPROC proc, BYTE*) {
  g_keyboardProc = proc;
  return 1;
}
int CatchMouse(FARPROC proc) {
  g_mouseProc = proc;
  return 1;
}
// Drops repaint requests that come through USER's INVALIDATERECT entry while it is patched.
void NoInvalidate(HWND, LPCRECT, BOOL) {}

TEST_F(UserTest, EnableOEMLayerHandsTheEventProceduresToTheDriverEntries) {
  GetDesktopWindow();
  FARPROC kb = GetProcAddress(GetModuleHandle("KEYBOARD.DRV"), "ENABLE");
  FARPROC mouse = GetProcAddress(GetModuleHandle("MOUSE.DRV"), "ENABLE");
  FARPROC invalidate = GetProcAddress(GetModuleHandle("USER.EXE"), "INVALIDATERECT");
  ASSERT_TRUE(kb);
  ASSERT_TRUE(mouse);
  // Emptied first, so a match below can come from this call alone.
  g_keyboardProc = g_mouseProc = FARPROC();
  {
    // The block bounds the patches' lifetime: they are gone before the second EnableOEMLayer,
    // which has to reach the drivers' own entries.
    EntryPatch a(kb, win16::Proc<int(FARPROC, BYTE*)>(&CatchKeyboard).Address());
    EntryPatch b(mouse, win16::Proc<int(FARPROC)>(&CatchMouse).Address());
    EntryPatch c(invalidate, win16::Proc<void(HWND, LPCRECT, BOOL)>(&NoInvalidate).Address());
    EnableOEMLayer();
  }
  EXPECT_EQ(g_keyboardProc, GetProcAddress(GetModuleHandle("USER"), "KEYBD_EVENT"));
  EXPECT_EQ(g_mouseProc, GetProcAddress(GetModuleHandle("USER"), "MOUSE_EVENT"));
  // The catchers kept the procedures to themselves, so without this second call the drivers
  // wouldn't have been handed them again.
  EnableOEMLayer();  // the drivers get USER's procedures back
}

}  // namespace

namespace {

// HTTRANSPARENT sends the search on to the window beneath, within the same task. Hit tests are
// answered before logging.
LRESULT TransparentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return LoggingProc(hwnd, msg, wParam, lParam);
}

TEST_F(UserTest, ClicksPassThroughAWindowThatHitTestsTransparent) {
  RegisterLoggingClass("BENEATH");
  WNDCLASS wc{};
  wc.lpfnWndProc = &TransparentProc;
  wc.lpszClassName = "GLASS";
  RegisterClass(&wc);
  HWND parent = CreateWindow("BENEATH", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  // The child covers the parent's top left 50 by 50, so the click at (10, 10) lies over both and
  // the hit test decides who gets it.
  HWND glass = CreateWindow("GLASS", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, 0, 0, nullptr);
  Log().clear();
  win16::drivers::MouseInput(10, 10, MOUSEEVENTF_LEFTDOWN);
  win16::drivers::MouseInput(10, 10, MOUSEEVENTF_LEFTUP);
  Pump();
  auto pm = MessagesOf(parent);
  EXPECT_NE(std::find(pm.begin(), pm.end(), WM_LBUTTONDOWN), pm.end());
  auto gm = MessagesOf(glass);
  EXPECT_EQ(std::find(gm.begin(), gm.end(), WM_LBUTTONDOWN), gm.end());
}

}  // namespace

namespace {

// Presses and releases, then lets the tasks run.
void Keys(std::initializer_list<std::pair<BYTE, bool>> keys) {
  // The second of each pair is true for a release. The scan code is 0, as these tests look at
  // virtual keys.
  for (auto [vk, up] : keys) KeyboardInput(vk, 0, up);
  win16::kernel::RunUntilIdle();
}

// Counts the window's SC_KEYMENU commands and stores the lParam of the latest. With none found,
// the caller's value is left as it was.
int KeyMenuCommands(HWND w, LPARAM* last) {
  int n = 0;
  for (const Logged& l : Log())
    if (l.hwnd == w && l.msg == WM_SYSCOMMAND && (l.wParam & 0xFFF0) == SC_KEYMENU) {
      ++n;
      *last = l.lParam;
    }
  return n;
}

TEST_F(UserTest, AltAloneAndF10EnterTheMenuBarButAltWithAKeyDoesNot) {
  HWND w = StartWindowTask("MENUKEYS", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  ASSERT_NE(w, 0);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 101, "&\xD6ppna");
  // The mnemonic A of this entry is what the case with Alt and 'A' opens.
  AppendMenu(bar, MF_POPUP, file, "&Arkiv");
  SetMenu(w, bar);
  win16::kernel::RunUntilIdle();

  struct Case {
    const char* what;
    std::vector<std::pair<BYTE, bool>> keys;
    int commands;
    // The lParam expected with the command: 0 when the bar is entered without a letter, else the
    // mnemonic, in lower case because Shift isn't held.
    LPARAM param;
    int escapes;  // to leave the menu again
  };
  // The mnemonic case opens the popup as well, so it takes two Escapes: one closes the popup and
  // one leaves the bar. The cases share one window, so each must end with the menu closed.
  const Case cases[] = {
      {"Alt alone", {{VK_MENU, false}, {VK_MENU, true}}, 1, 0, 1},
      {"Alt held, repeating", {{VK_MENU, false}, {VK_MENU, false}, {VK_MENU, true}}, 1, 0, 1},
      {"F10", {{VK_F10, false}, {VK_F10, true}}, 1, 0, 1},
      {"Alt and a key", {{VK_MENU, false}, {VK_F2, false}, {VK_F2, true}, {VK_MENU, true}}, 0, 0, 0},
      {"Alt and a mnemonic", {{VK_MENU, false}, {'A', false}, {'A', true}, {VK_MENU, true}}, 1, 'a', 2},
      {"a plain key", {{VK_F2, false}, {VK_F2, true}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Log().clear();
    for (auto [vk, up] : c.keys) KeyboardInput(vk, 0, up);
    win16::kernel::RunUntilIdle();
    // No case expects -1, so a value that was never stored can't pass for a match.
    LPARAM param = -1;
    EXPECT_EQ(KeyMenuCommands(w, &param), c.commands) << c.what;
    if (c.commands) {
      EXPECT_EQ(param, c.param) << c.what;
      EXPECT_TRUE(std::any_of(Log().begin(), Log().end(),
                              [&](const Logged& l) { return l.hwnd == w && l.msg == WM_INITMENU; }))
          << c.what << ": the menu loop runs";
    }
    // Each Escape is handled before the next is injected, so they close one level at a time.
    for (int i = 0; i < c.escapes; ++i) Keys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
    Log().clear();
    // A plain key after the Escapes shows whether the menu loop has ended: a closed menu reports
    // no selection.
    Keys({{VK_F2, false}, {VK_F2, true}});
    EXPECT_TRUE(std::none_of(Log().begin(), Log().end(),
                             [&](const Logged& l) { return l.msg == WM_MENUSELECT; }))
        << c.what << ": the menu is closed again";
  }
}

}  // namespace
