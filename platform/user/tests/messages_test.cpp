// Message order, queues, SendMessage across tasks, hooks and timers.
#include <algorithm>

#include "user_test_util.h"

using namespace usertest;

namespace {

TEST_F(UserTest, CreateShowActivatePaintAndDestroyComeInWindowsOrder) {
  RegisterLoggingClass("ORDER");
  HWND w = CreateWindow("ORDER", "Order", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, 0, 0,
                        0, nullptr);
  ASSERT_NE(w, 0);
  // The whole list is compared, so one message more, fewer or out of place fails the test.
  // WM_PAINT is missing because it is not sent during creation but comes from the queue, at the
  // Pump below.
  std::vector<UINT> create = MessagesOf(w);
  EXPECT_EQ(create, (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                       WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                       WM_ACTIVATEAPP, WM_QUERYNEWPALETTE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                       WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED}));
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);

  Log().clear();
  Pump();
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_PAINT}));
  Log().clear();
  Pump();
  EXPECT_TRUE(MessagesOf(w).empty()) << "DefWindowProc validated the window";

  Log().clear();
  ASSERT_TRUE(DestroyWindow(w));
  EXPECT_EQ(MessagesOf(w),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE,
                               WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY,
                               WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(GetActiveWindow(), 0);
  EXPECT_EQ(GetFocus(), 0);
}

TEST_F(UserTest, ChildrenGetDestroyBeforeNcDestroyAfterTheirParent) {
  RegisterLoggingClass("TREE");
  HWND parent = CreateWindow("TREE", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  // For a child window the menu argument is its id, which is how GetDlgItem finds it by 7.
  HWND child = CreateWindow("TREE", "", WS_CHILD, 0, 0, 10, 10, parent, (HMENU)7, 0, nullptr);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetDlgItem(parent, 7), child);
  Log().clear();
  DestroyWindow(parent);
  std::vector<std::pair<HWND, UINT>> seq;
  // WM_PARENTNOTIFY is let through on purpose: its absence from the expected list shows that a
  // parent being destroyed is not told about its children. WM_DESTROY runs from the parent down,
  // WM_NCDESTROY from the child up.
  for (const Logged& l : Log())
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY || l.msg == WM_PARENTNOTIFY)
      seq.emplace_back(l.hwnd, l.msg);
  EXPECT_EQ(seq, (std::vector<std::pair<HWND, UINT>>{{parent, WM_DESTROY},
                                                       {child, WM_DESTROY},
                                                       {child, WM_NCDESTROY},
                                                       {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(UserTest, ChildCreationNotifiesParentUnlessAskedNotTo) {
  RegisterLoggingClass("NOTIFY");
  HWND parent = CreateWindow("NOTIFY", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  HWND a = CreateWindow("NOTIFY", "", WS_CHILD, 0, 0, 10, 10, parent, (HMENU)1, 0, nullptr);
  HWND b = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "NOTIFY", "", WS_CHILD, 0, 0, 10, 10, parent,
                          (HMENU)2, 0, nullptr);
  // For a creation notice the low word of lParam is the new child's handle. Only a may appear,
  // since b was made with WS_EX_NOPARENTNOTIFY.
  std::vector<HWND> notified;
  for (const Logged& l : Log())
    if (l.hwnd == parent && l.msg == WM_PARENTNOTIFY && l.wParam == WM_CREATE)
      notified.push_back(static_cast<HWND>(LOWORD(l.lParam)));
  EXPECT_EQ(notified, (std::vector<HWND>{a}));
  (void)b;
}

// ---- SendMessage across tasks ---------------------------------------------------

HWND g_hostWindow = 0;
// The task in which ReceiverProc last handled WM_USER, to be compared with the one that owns the
// window.
HTASK g_ranIn = 0;

// Sends back to the host window while the host still waits for this very answer. That works only
// if a waiting sender goes on handling the messages sent to it; otherwise both tasks would stand
// still.
LRESULT ReceiverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) {
    g_ranIn = GetCurrentTask();
    // A send back to the waiting sender runs in the sender's task.
    LRESULT back = SendMessage(g_hostWindow, WM_USER + 1, 0, 0);
    return 40 + back + static_cast<LRESULT>(wParam);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(UserTest, SendMessageToAnotherTaskRunsInTheReceiversTask) {
  RegisterLoggingClass("HOSTWND");
  g_hostWindow = CreateWindow("HOSTWND", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  // Static, so that the lambda can set it without a capture.
  static HWND receiver = 0;
  HTASK task = StartLoopTask("RECEIVER", [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &ReceiverProc;
    wc.lpszClassName = "RECEIVER";
    RegisterClass(&wc);
    receiver = CreateWindow("RECEIVER", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  });
  ASSERT_NE(receiver, 0);
  EXPECT_EQ(GetWindowTask(receiver), task);
  // Drops the messages from creation, so that the search below finds only what this send caused.
  Log().clear();
  LRESULT r = SendMessage(receiver, WM_USER, 1, 0);
  // With wParam 1 and a nested answer of 0, the receiver returns 40 + 0 + 1.
  EXPECT_EQ(g_ranIn, task);
  // The nested send came back here and DefWindowProc answered 0.
  EXPECT_EQ(r, 41);
  auto it = std::find_if(Log().begin(), Log().end(),
                         [](const Logged& l) { return l.msg == WM_USER + 1; });
  ASSERT_NE(it, Log().end());
  EXPECT_EQ(it->task, GetCurrentTask());
}

TEST_F(UserTest, PostedMessagesRunInTheReceiversTaskInOrder) {
  static HWND receiver = 0;
  HTASK task = StartLoopTask("POSTED", [] {
    RegisterLoggingClass("POSTED");
    receiver = CreateWindow("POSTED", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  });
  // Creation was logged too, and the test counts exactly two entries.
  Log().clear();
  PostMessage(receiver, WM_USER + 5, 1, 0);
  PostMessage(receiver, WM_USER + 5, 2, 0);
  EXPECT_TRUE(Log().empty()) << "posting does not run the receiver";
  win16::kernel::RunUntilIdle();
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].wParam, 1);
  EXPECT_EQ(Log()[1].wParam, 2);
  EXPECT_EQ(Log()[0].task, task);
}

// ---- Queue order -------------------------------------------------------------------

std::vector<UINT> g_order;

// Notes the four kinds of message whose order matters and passes everything on. DefWindowProc
// validates the window on WM_PAINT, without which the paint message would keep coming.
LRESULT OrderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT || msg == WM_TIMER || msg == WM_USER || msg == WM_KEYDOWN) g_order.push_back(msg);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(UserTest, QueueGivesPostedThenInputThenPaintThenTimer) {
  g_order.clear();
  static HWND w = 0;
  StartLoopTask("QORDER", [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &OrderProc;
    wc.lpszClassName = "QORDER";
    RegisterClass(&wc);
    w = CreateWindow("QORDER", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
  });
  win16::kernel::RunUntilIdle();
  // The visible window's first WM_PAINT has been read by now and must not count.
  g_order.clear();
  // Everything arrives while the task sleeps; it then reads it in order.
  SetTimer(w, 1, 10, nullptr);
  // Makes the 10 ms timer just due. The events are produced in the reverse of the expected order,
  // so the result can't come from order of arrival.
  win16::clock::Advance(10);
  InvalidateRect(w, nullptr, TRUE);
  win16::drivers::KeyboardInput('A', 0x1E, false);
  PostMessage(w, WM_USER, 0, 0);
  win16::kernel::RunUntilIdle();
  KillTimer(w, 1);
  EXPECT_EQ(g_order, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

TEST_F(UserTest, EmptyPollMovesTheVirtualClockOnUnlessNoYield) {
  MSG m;
  DWORD t0 = GetTickCount();
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  // A poll that finds nothing and may yield costs one tick, so a program that polls until some
  // time has passed does get there. With PM_NOYIELD the clock stands still.
  EXPECT_EQ(GetTickCount(), t0 + 1);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(GetTickCount(), t0 + 1);
}

TEST_F(UserTest, PeekWithoutRemoveLeavesTheMessageAndFiltersByRange) {
  RegisterLoggingClass("PEEK");
  HWND w = CreateWindow("PEEK", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  PostMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 2, 0, 0);
  MSG m;
  // Both ends of the range are the second message, so the first is skipped though it is older.
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 2, WM_USER + 2, PM_NOREMOVE | PM_NOYIELD));
  EXPECT_EQ(m.message, WM_USER + 2);
  // Without a range the oldest message comes first. The one peeked at is still queued behind it,
  // as the next read shows.
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessage(&m, w, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(m.message, WM_USER + 2);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
}

TEST_F(UserTest, QuitEndsGetMessageWithItsCode) {
  PostQuitMessage(3);
  MSG m;
  // GetMessage returns FALSE only for WM_QUIT, whose wParam is the code given to PostQuitMessage.
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3);
}

// ---- Hooks --------------------------------------------------------------------------

std::vector<std::pair<HTASK, UINT>> g_hooked;
// The hook that was installed before this one. DefHookProc takes its address, so it must outlive
// the hook.
FARPROC g_nextGetMessage;

// A negative code has to be passed on without looking at the message. The current task is stored
// with each message to show where the hook ran.
LRESULT GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) {
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    g_hooked.emplace_back(GetCurrentTask(), m->message);
  }
  return DefHookProc(code, wParam, lParam, &g_nextGetMessage);
}

TEST_F(UserTest, GetMessageHookOfOneTaskRunsWhenAnotherReadsItsQueue) {
  g_hooked.clear();
  // Installed by the test's task, yet expected to run in the reader's, since an old-style hook
  // covers all tasks.
  g_nextGetMessage = SetWindowsHook(WH_GETMESSAGE, &GetMessageHook);
  EXPECT_FALSE(g_nextGetMessage) << "no hook was there before";
  static HWND w = 0;
  HTASK reader = StartLoopTask("READER", [] {
    RegisterLoggingClass("READER");
    w = CreateWindow("READER", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  });
  PostMessage(w, WM_USER + 9, 0, 0);
  win16::kernel::RunUntilIdle();
  auto it = std::find(g_hooked.begin(), g_hooked.end(), std::make_pair(reader, UINT(WM_USER + 9)));
  EXPECT_NE(it, g_hooked.end());
  EXPECT_TRUE(UnhookWindowsHook(WH_GETMESSAGE, &GetMessageHook));
  // The same message is posted again with the hook gone, so anything recorded from here on would
  // mean that it still runs.
  g_hooked.clear();
  PostMessage(w, WM_USER + 9, 0, 0);
  win16::kernel::RunUntilIdle();
  EXPECT_TRUE(g_hooked.empty());
}

std::vector<std::string> g_chain;
FARPROC g_nextA, g_nextB;

LRESULT HookA(int code, WPARAM w, LPARAM l) {
  g_chain.push_back("A");
  return DefHookProc(code, w, l, &g_nextA);
}

LRESULT HookB(int code, WPARAM w, LPARAM l) {
  g_chain.push_back("B");
  return DefHookProc(code, w, l, &g_nextB);
}

TEST_F(UserTest, OldStyleHooksChainNewestFirst) {
  g_chain.clear();
  g_nextA = SetWindowsHook(WH_CALLWNDPROC, &HookA);
  g_nextB = SetWindowsHook(WH_CALLWNDPROC, &HookB);
  // SetWindowsHook returns the hook it displaced. HookB can therefore hand the call to HookA
  // through g_nextB.
  EXPECT_EQ(g_nextB, FARPROC(HOOKPROC(&HookA)));
  RegisterLoggingClass("CHAIN");
  HWND w = CreateWindow("CHAIN", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  // CreateWindow sends messages that pass through these hooks as well, so the chain is emptied
  // just before the one send under test.
  g_chain.clear();
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(g_chain, (std::vector<std::string>{"B", "A"}));
  UnhookWindowsHook(WH_CALLWNDPROC, &HookB);
  UnhookWindowsHook(WH_CALLWNDPROC, &HookA);
}

std::vector<int> g_journalCodes;
FARPROC g_nextJournal;

LRESULT JournalHook(int code, WPARAM w, LPARAM l) {
  g_journalCodes.push_back(code);
  return DefHookProc(code, w, l, &g_nextJournal);
}

TEST_F(UserTest, JournalRecordHookHearsOfSystemModalBoxes) {
  g_journalCodes.clear();
  g_nextJournal = SetWindowsHook(WH_JOURNALRECORD, &JournalHook);
  // Called directly, with no box on the screen, so the two codes are all that the hook can hear.
  win16::user::NotifySystemModal(true);
  win16::user::NotifySystemModal(false);
  EXPECT_EQ(g_journalCodes, (std::vector<int>{HC_SYSMODALON, HC_SYSMODALOFF}));
  UnhookWindowsHook(WH_JOURNALRECORD, &JournalHook);
}

// ---- Timers -----------------------------------------------------------------------

std::vector<std::pair<HTASK, DWORD>> g_ticks;

// Stores the task that runs the callback and the time it was given. With no window to deliver to,
// the callback is the timer's only sign of life.
void TickProc(HWND, UINT msg, UINT, DWORD time) {
  if (msg == WM_TIMER) g_ticks.emplace_back(GetCurrentTask(), time);
}

TEST_F(UserTest, TimerProcWithoutWindowFiresOnTheVirtualClock) {
  g_ticks.clear();
  static UINT id = 0;
  // Without a window the id passed in is ignored and SetTimer returns one of its own.
  HTASK task = StartLoopTask("TICKER", [] { id = SetTimer(0, 0, 55, &TickProc); });
  EXPECT_NE(id, 0u);
  // One millisecond short of the period, to show that the timer does not fire early.
  win16::clock::Advance(54);
  win16::kernel::RunUntilIdle();
  EXPECT_TRUE(g_ticks.empty());
  win16::clock::Advance(1);
  win16::kernel::RunUntilIdle();
  ASSERT_EQ(g_ticks.size(), 1u);
  EXPECT_EQ(g_ticks[0].first, task);
  // Equals 54 + 1, so it holds only if the virtual clock stood at 0 when the test began.
  EXPECT_EQ(g_ticks[0].second, 55u);
  // Two expiries before the task reads its queue make one message.
  win16::clock::Advance(110);
  win16::kernel::RunUntilIdle();
  // 110 ms are two full periods, yet the count goes from 1 to 2 and not to 3.
  EXPECT_EQ(g_ticks.size(), 2u);
}

TEST_F(UserTest, KilledTimerStopsAndWindowTimersDieWithTheirWindow) {
  RegisterLoggingClass("TIMED");
  HWND w = CreateWindow("TIMED", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  EXPECT_EQ(SetTimer(w, 77, 100, nullptr), 77u);
  win16::clock::Advance(100);
  Pump();
  // Counts anew at each call, so the same lambda serves before and after the timer is killed.
  auto timers = [&] {
    return std::count_if(Log().begin(), Log().end(), [&](const Logged& l) {
      return l.hwnd == w && l.msg == WM_TIMER && l.wParam == 77;
    });
  };
  EXPECT_EQ(timers(), 1);
  EXPECT_TRUE(KillTimer(w, 77));
  // The timer is already gone, so a second kill reports failure.
  EXPECT_FALSE(KillTimer(w, 77));
  win16::clock::Advance(300);
  Pump();
  EXPECT_EQ(timers(), 1);
  SetTimer(w, 78, 10, nullptr);
  DestroyWindow(w);
  // Five periods of timer 78 pass after its window was destroyed. The peek has no filter, so a
  // leftover message of any kind would be found.
  win16::clock::Advance(50);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
}

// ---- Subclassing ----------------------------------------------------------------------

std::vector<std::string> g_procs;
// Holds the window procedure that SetWindowLong replaced, as an address and not as something to
// call directly; SubclassProc reaches it through CallWindowProc.
LONG g_oldProc = 0;

LRESULT ClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) g_procs.push_back("class");
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Notes the message before passing it on, which puts "subclass" ahead of "class" for each one.
// Without the call to the old procedure the class would get nothing more.
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) g_procs.push_back("subclass");
  return CallWindowProc(g_oldProc, hwnd, msg, wParam, lParam);
}

TEST_F(UserTest, SubclassedWindowProcedureSeesMessagesFirst) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &ClassProc;
  wc.lpszClassName = "SUBCLASSED";
  RegisterClass(&wc);
  HWND w = CreateWindow("SUBCLASSED", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  LONG classAddress = GetWindowLong(w, GWL_WNDPROC);
  // Before subclassing, window and class share one procedure. Only the window's own copy is
  // replaced afterwards.
  EXPECT_EQ(classAddress, GetClassLong(w, GCL_WNDPROC));
  WNDPROC sub = MakeProcInstance(WNDPROC(&SubclassProc), 0);
  g_oldProc = SetWindowLong(w, GWL_WNDPROC, sub);
  EXPECT_EQ(g_oldProc, classAddress);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_WNDPROC)), sub.Address());
  g_procs.clear();
  // One message sent and one posted, to show that both ways lead through the subclass. Each leaves
  // two entries, four in all.
  SendMessage(w, WM_USER, 0, 0);
  PostMessage(w, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(g_procs, (std::vector<std::string>{"subclass", "class", "subclass", "class"}));
}

}  // namespace

namespace {

BOOL g_inSend = FALSE;
HTASK g_hookTask = 0;
HHOOK g_taskHook = 0;

// Releases the waiting sender early: ReplyMessage hands it 7, and the 8 returned afterwards
// reaches no one. InSendMessage is asked first, while the sender is still waiting.
LRESULT InSendProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) {
    g_inSend = InSendMessage();
    ReplyMessage(7);  // the sender goes on with this result
    return 8;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Notes the task only for WM_USER, as the hook also sees the other messages sent there, and passes
// every call on.
LRESULT TaskCallHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
  if (code >= 0 && cwp->message == WM_USER) g_hookTask = GetCurrentTask();
  return CallNextHookEx(g_taskHook, code, wParam, lParam);
}

TEST_F(UserTest, InSendMessageAndReplyMessageAcrossTasks) {
  static HWND w = 0;
  HTASK task = StartLoopTask("INSEND", [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &InSendProc;
    wc.lpszClassName = "INSEND";
    RegisterClass(&wc);
    w = CreateWindow("INSEND", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  });
  // A hook for one task only runs for sends handled in that task.
  g_taskHook = SetWindowsHookEx(WH_CALLWNDPROC, &TaskCallHook, 0, task);
  // Reset just before the send, so that a match can only come from the call below.
  g_hookTask = 0;
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 7);
  EXPECT_TRUE(g_inSend);
  EXPECT_EQ(g_hookTask, task);
  g_inSend = TRUE;
  RegisterLoggingClass("LOCAL");
  HWND local = CreateWindow("LOCAL", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_hookTask = 0;
  // This window belongs to the test's own task, so the hook set for the other task stays silent
  // and g_hookTask keeps its 0.
  SendMessage(local, WM_USER, 0, 0);
  EXPECT_EQ(g_hookTask, 0) << "not this task's hook";
  EXPECT_FALSE(InSendMessage());
  UnhookWindowsHookEx(g_taskHook);
}

TEST_F(UserTest, MessageTimeAndPositionAreThoseOfTheLastMessageRead) {
  RegisterLoggingClass("TIMEPOS");
  HWND w = CreateWindow("TIMEPOS", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
  win16::clock::Advance(1000);
  win16::drivers::MouseInput(30, 40, 0);
  // Half a second passes between the mouse move and its reading. The expected time stays 1000,
  // when the move happened, and not 1500, when it was read.
  win16::clock::Advance(500);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, w, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(GetMessageTime(), 1000u);
  // The position is packed with x in the low word and y in the high word. The window's client area
  // starts at the screen's corner, so lParam holds the same pair.
  EXPECT_EQ(GetMessagePos(), MAKELONG(30, 40));
  EXPECT_EQ(m.lParam, MAKELPARAM(30, 40));
}

}  // namespace
