// Windows: geometry, z-order bands, showing and minimising, words,
// properties and texts.
#include <algorithm>

#include "user_test_util.h"
#include "win16/display.h"
#include "win16/gdi.h"

using namespace usertest;

namespace {

// Drives USER through its public calls and checks what comes out: stacking order, visibility,
// coordinates, stored words and texts, enumeration, input and nested message loops. A test
// registers a window class, makes windows, changes something, then asks the query functions, the
// message log or the screen's pixels for the result. Window handles made inside a started task
// come back through statics, since the lambdas there capture nothing. The counters and lists that
// callbacks fill are shared too, so each use has to clear them first.
TEST_F(UserTest, TopmostWindowsStayAboveTheRestUntilTakenOut) {
  RegisterLoggingClass("Z");
  HWND a = CreateWindow("Z", "a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  // The three SWP_NO flags make the zero position and size count for nothing, so only the z-order
  // changes.
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The new window becomes active, yet LinkWindow starts the ordinary band after a, so b lands in
  // second place.
  HWND b = CreateWindow("Z", "b", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetTopWindow(0), a) << "the active window stays below the topmost band";
  POINT p{10, 10};
  EXPECT_EQ(WindowFromPoint(p), a);
  // Once a has left the topmost band both windows are ordinary, and the calls below can order them
  // freely.
  SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  BringWindowToTop(b);
  EXPECT_EQ(GetTopWindow(0), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopWindow(0), a);
}

TEST_F(UserTest, ChildrenStackInCreationOrderWithTheFirstOnTop) {
  RegisterLoggingClass("STACK");
  HWND parent = CreateWindow("STACK", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 300,
                             0, 0, 0, nullptr);
  // Without WS_CLIPSIBLINGS a child could paint over the siblings above it, and the pixel checks
  // below would fail.
  const DWORD kid = WS_CHILD | WS_CLIPSIBLINGS;
  HWND first = CreateWindow("STACK", "", kid | WS_VISIBLE, 0, 0, 100, 100, parent, 0, 0, nullptr);
  HWND second = CreateWindow("STACK", "", kid | WS_VISIBLE, 50, 50, 100, 100, parent, 0, 0, nullptr);
  // Made hidden on purpose, so that the showing is a step of its own that might have changed the
  // order.
  HWND third = CreateWindow("STACK", "", kid, 25, 25, 100, 100, parent, 0, 0, nullptr);
  ShowWindow(third, SW_SHOW);
  Pump();

  EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
  EXPECT_EQ(GetTopWindow(parent), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), third) << "showing a child keeps its place";
  EXPECT_EQ(GetWindow(third, GW_HWNDNEXT), 0);
  EXPECT_EQ(GetWindow(first, GW_HWNDLAST), third);
  EXPECT_EQ(GetWindow(third, GW_HWNDPREV), second);

  // The first covers the second where they overlap, and both cover the third.
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), first);
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{60, 60}), first);
  // The point lies outside the first (0 to 99) but inside the second (50 to 149) and the third (25
  // to 124), so the higher of those two answers.
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), second);
  EXPECT_EQ(WindowFromPoint(POINT{30, 120}), third);
  HDC hdc = GetDC(second);
  RECT box;
  // The first child hides the corner from 50 to 99, which leaves the second an L shape that no
  // single rectangle can describe.
  EXPECT_EQ(GetClipBox(hdc, &box), COMPLEXREGION);
  // The fills cover each child's whole client area, so clipping alone decides which pixels change.
  RECT all{0, 0, 100, 100};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(hdc, &all, red);
  ReleaseDC(second, hdc);
  hdc = GetDC(third);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(hdc, &all, blue);
  ReleaseDC(third, hdc);
  DeleteObject(red);
  DeleteObject(blue);
  const COLORREF kWhite = RGB(255, 255, 255);
  EXPECT_EQ(win16::display::ReadPixel(60, 60), kWhite) << "the first stays untouched";
  EXPECT_EQ(win16::display::ReadPixel(120, 120), RGB(255, 0, 0));
  // Blue was painted after red, so red at this point shows that clipping and not painting order
  // protects the second child.
  EXPECT_EQ(win16::display::ReadPixel(110, 60), RGB(255, 0, 0)) << "the second covers the third";
  EXPECT_EQ(win16::display::ReadPixel(30, 120), RGB(0, 0, 255));

  // Bringing one to the top moves it in the list, as for top-level windows.
  BringWindowToTop(third);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), third);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), third);
}

TEST_F(UserTest, ShowCommandsActivateOrNotAsAsked) {
  RegisterLoggingClass("SHOW");
  HWND a = CreateWindow("SHOW", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
  HWND b = CreateWindow("SHOW", "", WS_OVERLAPPEDWINDOW, 50, 50, 100, 100, 0, 0, 0, nullptr);
  struct Case {
    HWND w;
    int cmd;
    HWND active;
    bool visible, iconic;
  };
  // The rows run in order and each starts from the state the one before left. b is shown twice
  // without taking the activation, then takes it with SW_SHOWNORMAL; minimising or hiding it hands
  // the activation back to a. A minimised window still counts as visible.
  const Case cases[] = {
      {a, SW_SHOW, a, true, false},
      {b, SW_SHOWNA, a, true, false},
      {b, SW_SHOWNOACTIVATE, a, true, false},
      {b, SW_SHOWNORMAL, b, true, false},
      {b, SW_MINIMIZE, a, true, true},
      {b, SW_RESTORE, b, true, false},
      {b, SW_HIDE, a, false, false},
  };
  for (const Case& c : cases) {
    ShowWindow(c.w, c.cmd);
    // The command is printed because every row fails on the same source lines.
    EXPECT_EQ(GetActiveWindow(), c.active) << c.cmd;
    EXPECT_EQ(IsWindowVisible(c.w) != 0, c.visible) << c.cmd;
    EXPECT_EQ(IsIconic(c.w) != 0, c.iconic) << c.cmd;
  }
  RECT r;
  GetWindowRect(b, &r);
  EXPECT_EQ(r.left, 50) << "restored to where it was";
  EXPECT_EQ(r.right - r.left, 100);
}

TEST_F(UserTest, MinimisingSendsSizeAndAnIconSizedWindowThatRestores) {
  RegisterLoggingClass("ICONIC");
  HWND w = CreateWindow("ICONIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, 0, 0, 0,
                        nullptr);
  // Creation sends a WM_SIZE of its own with SIZE_RESTORED, and the search below would find that
  // one first if the log were kept.
  Log().clear();
  ShowWindow(w, SW_MINIMIZE);
  auto it = std::find_if(Log().begin(), Log().end(), [&](const Logged& l) {
    return l.hwnd == w && l.msg == WM_SIZE;
  });
  // This has to stop the test, because the iterator is dereferenced next.
  ASSERT_NE(it, Log().end());
  EXPECT_EQ(it->wParam, SIZE_MINIMIZED);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXICON));
  // Going straight from minimised to maximised checks that the restored rectangle survives both
  // states.
  ShowWindow(w, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(w));
  GetWindowRect(w, &r);
  // A maximised window hangs its sizing frame over the screen's edge, so its left side is
  // negative.
  EXPECT_EQ(r.left, -GetSystemMetrics(SM_CXFRAME));
  ShowWindow(w, SW_RESTORE);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom - r.top, 200);
}

// Checks the frame in both directions: where the client area begins inside the window, and whether
// growing the client rectangle by the same styles gives the window rectangle back.
TEST_F(UserTest, ClientAreaFollowsTheFrameStylesAndAdjustWindowRectInvertsIt) {
  RegisterLoggingClass("FRAME");
  struct Case {
    DWORD style;
    bool menu;
    int left, top;  // client origin inside the window
  };
  const int border = GetSystemMetrics(SM_CXBORDER), frame = GetSystemMetrics(SM_CXFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION), menu = GetSystemMetrics(SM_CYMENU);
  // SM_CYCAPTION already counts one border line, so a plain caption needs no extra one. A thick
  // frame replaces that border, hence frame + caption - border, and a menu adds its height and one
  // more line.
  const Case cases[] = {
      {WS_POPUP, false, 0, 0},
      {WS_POPUP | WS_BORDER, false, border, border},
      {WS_POPUP | WS_CAPTION, false, border, caption},
      {WS_POPUP | WS_THICKFRAME | WS_CAPTION, false, frame, frame + caption - border},
      {WS_POPUP | WS_CAPTION, true, border, caption + menu + border},
  };
  for (const Case& c : cases) {
    // The menu handle need only be non-zero here, as AdjustWindowRect likewise takes the menu as a
    // yes or no.
    HWND w = CreateWindow("FRAME", "", c.style, 10, 10, 200, 150, 0, c.menu ? (HMENU)1 : 0, 0,
                          nullptr);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    EXPECT_EQ(o.x - 10, c.left) << std::hex << c.style;
    EXPECT_EQ(o.y - 10, c.top) << std::hex << c.style;
    RECT cr;
    GetClientRect(w, &cr);
    // A client rectangle starts at 0,0, so it must be moved to its screen origin before it can be
    // compared with a window rectangle.
    OffsetRect(&cr, o.x, o.y);
    AdjustWindowRect(&cr, c.style, c.menu);
    RECT wr;
    GetWindowRect(w, &wr);
    EXPECT_TRUE(EqualRect(&cr, &wr)) << std::hex << c.style;
    DestroyWindow(w);
  }
}

TEST_F(UserTest, ChildCoordinatesAreRelativeToTheParentClient) {
  RegisterLoggingClass("COORD");
  HWND parent = CreateWindow("COORD", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 50, 200, 200, 0,
                             0, 0, nullptr);
  HWND child = CreateWindow("COORD", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, parent, 0, 0, nullptr);
  RECT r;
  GetWindowRect(child, &r);
  // The parent's left edge, its one-pixel border and the child's offset add up: 100 + 1 + 10 =
  // 111, and downwards 50 + 1 + 20 = 71.
  EXPECT_EQ(r.left, 111);
  EXPECT_EQ(r.top, 71);
  POINT pts[2] = {{0, 0}, {5, 5}};
  // Mapping adds the child's offset of 10,20, so 5,5 becomes 15,25.
  MapWindowPoints(child, parent, pts, 2);
  EXPECT_EQ(pts[0].x, 10);
  EXPECT_EQ(pts[1].y, 25);
  POINT s{115, 75};
  ScreenToClient(child, &s);
  EXPECT_EQ(s.x, 4);
  EXPECT_EQ(WindowFromPoint(POINT{115, 75}), child);
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{15, 25}), child);
  MoveWindow(parent, 0, 0, 200, 200, TRUE);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 11) << "children move with their parent";
  EXPECT_TRUE(IsChild(parent, child));
}

TEST_F(UserTest, WordsLongsPropertiesAndTextsOfAWindow) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &LoggingProc;
  // With eight bytes a long fits at index 4 (4 + 4 = 8) but not at index 6, which would end at 10.
  wc.cbWndExtra = 8;
  wc.lpszClassName = "WORDS";
  RegisterClass(&wc);
  // Texts in the session are Windows-1252: \xF6 is ö.
  HWND w = CreateWindow("WORDS", "F\xF6rsta", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  EXPECT_EQ(SetWindowLong(w, 4, 0x12345678), 0);
  EXPECT_EQ(GetWindowLong(w, 4), 0x12345678);
  // The low byte is stored first, so the word at the same index is the low half of the long.
  EXPECT_EQ(GetWindowWord(w, 4), 0x5678);
  EXPECT_EQ(GetWindowLong(w, 6), 0) << "past the extra bytes";
  SetWindowLong(w, GWL_STYLE, GetWindowLong(w, GWL_STYLE) | WS_BORDER);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_BORDER);
  // This name is a string that happens to be a digit, not an integer atom, so it is kept as text.
  EXPECT_TRUE(SetProp(w, "1", 0x1234));
  EXPECT_TRUE(SetProp(w, "Namn", 7));
  EXPECT_EQ(GetProp(w, "namn"), 7) << "names ignore case";
  EXPECT_EQ(GetProp(w, "1"), 0x1234);
  EXPECT_EQ(RemoveProp(w, "1"), 0x1234);
  EXPECT_EQ(GetProp(w, "1"), 0);
  char text[16];
  EXPECT_EQ(GetWindowText(w, text, sizeof text), 6);
  EXPECT_STREQ(text, "F\xF6rsta");
  // The size counts the closing zero, so a buffer of four takes three characters.
  EXPECT_EQ(GetWindowText(w, text, 4), 3);
  EXPECT_STREQ(text, "F\xF6r");
  SetWindowText(w, "Andra");
  EXPECT_EQ(GetWindowTextLength(w), 5);
  // The class name is matched without regard to case, the title exactly.
  EXPECT_EQ(FindWindow("words", "Andra"), w);
  EXPECT_EQ(FindWindow(nullptr, "F\xF6rsta"), 0);
  char cls[16];
  EXPECT_EQ(GetClassName(w, cls, sizeof cls), 5);
  EXPECT_STREQ(cls, "WORDS");
  EXPECT_FALSE(UnregisterClass("WORDS", 0)) << "a window still uses it";
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("WORDS", 0));
  EXPECT_EQ(CreateWindow("WORDS", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
}

int g_enumerated = 0;
// Returns FALSE on call number stopAt: 1 ends the enumeration at the first window, while 100 is
// never reached here.
BOOL CountWindows(HWND, LPARAM stopAt) {
  ++g_enumerated;
  return g_enumerated < stopAt;
}

TEST_F(UserTest, EnumWindowsSeesTopLevelWindowsAndStopsWhenAsked) {
  RegisterLoggingClass("ENUM");
  HWND p = CreateWindow("ENUM", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  CreateWindow("ENUM", "", WS_CHILD, 0, 0, 5, 5, p, 0, 0, nullptr);
  CreateWindow("ENUM", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_enumerated = 0;
  EXPECT_TRUE(EnumWindows(&CountWindows, 100));
  // The child is left out, as only the desktop's direct children are walked.
  EXPECT_EQ(g_enumerated, 2);
  g_enumerated = 0;
  EXPECT_FALSE(EnumWindows(&CountWindows, 1));
  EXPECT_EQ(g_enumerated, 1);
  g_enumerated = 0;
  EnumChildWindows(p, &CountWindows, 100);
  EXPECT_EQ(g_enumerated, 1);
}

TEST_F(UserTest, DisabledWindowLosesTheFocusAndGetsNoClicks) {
  RegisterLoggingClass("ENABLE");
  HWND w = CreateWindow("ENABLE", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  // The rest means nothing unless the window had the focus to lose.
  ASSERT_EQ(GetFocus(), w);
  Log().clear();
  // EnableWindow answers whether the window was disabled before the call, so this gives FALSE and
  // the later one TRUE.
  EXPECT_FALSE(EnableWindow(w, FALSE));
  EXPECT_EQ(GetFocus(), 0);
  win16::drivers::MouseInput(10, 10, MOUSEEVENTF_LEFTDOWN);
  win16::drivers::MouseInput(10, 10, MOUSEEVENTF_LEFTUP);
  Pump();
  auto ms = MessagesOf(w);
  // Finding WM_ENABLE shows that the log was recording, which gives the absent click its meaning.
  EXPECT_NE(std::find(ms.begin(), ms.end(), WM_ENABLE), ms.end());
  EXPECT_EQ(std::find(ms.begin(), ms.end(), WM_LBUTTONDOWN), ms.end());
  EXPECT_TRUE(EnableWindow(w, TRUE));
  EXPECT_FALSE(IsWindowEnabled(0));
}

// A window procedure that runs its own loop inside a message, as modal
// loops do: posted messages and timers keep flowing through it.
std::vector<UINT> g_inner;

// WM_USER starts the inner loop, and the first WM_TIMER handled posts WM_USER + 2, which ends it.
LRESULT ModalProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) {
    SetTimer(hwnd, 5, 20, nullptr);
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      // Tested before dispatching, so the ending message is used up here and does not reach the
      // procedure.
      if (m.message == WM_USER + 2) break;
      DispatchMessage(&m);
    }
    // A timer left running would keep adding WM_TIMER entries from the outer loop.
    KillTimer(hwnd, 5);
    return 1;
  }
  if (msg == WM_USER + 1 || msg == WM_TIMER) {
    g_inner.push_back(msg);
    if (msg == WM_TIMER) PostMessage(hwnd, WM_USER + 2, 0, 0);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(UserTest, NestedMessageLoopsKeepMessagesAndTimersFlowing) {
  g_inner.clear();
  static HWND w = 0;
  StartLoopTask("MODAL", [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &ModalProc;
    wc.lpszClassName = "MODAL";
    RegisterClass(&wc);
    w = CreateWindow("MODAL", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  });
  PostMessage(w, WM_USER, 0, 0);
  win16::kernel::RunUntilIdle();
  // The clock has not moved yet, so only the posted message can have come through.
  EXPECT_EQ(g_inner, (std::vector<UINT>{WM_USER + 1}));
  // Exactly the timer's period, which makes one expiry due.
  win16::clock::Advance(20);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(g_inner, (std::vector<UINT>{WM_USER + 1, WM_TIMER}));
  // The loop ended: the outer loop reads the next message.
  PostMessage(w, WM_USER + 1, 0, 0);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(g_inner.size(), 3u);
}

TEST_F(UserTest, SendToATaskThatEndsGivesZeroAndTheSenderGoesOn) {
  static HWND w = 0;
  HTASK task = StartLoopTask("ENDING", [] {
    RegisterLoggingClass("ENDING");
    w = CreateWindow("ENDING", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    PostQuitMessage(0);
  });
  // Lets the task read its quit message and end, which takes its windows along.
  win16::kernel::RunUntilIdle();
  EXPECT_FALSE(IsTask(task));
  EXPECT_FALSE(IsWindow(w)) << "a task's windows go with it";
  // The handle now names nothing, and the call must return 0 instead of waiting for an answer.
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
}

}  // namespace
