// Message queues: one per task, read in Windows order: messages sent by
// other tasks (handled at once), posted messages, input, WM_QUIT, WM_PAINT,
// WM_TIMER.
#include <algorithm>

#include "user_internal.h"
#include "win16/charset.h"

namespace win16::user {

Queue* QueueOf(HTASK task) {
  State& s = S();
  // The queue is made on first use. Holding it by unique_ptr keeps its address steady while other
  // tasks add entries.
  auto& q = s.queues[task];
  if (!q) {
    q = std::make_unique<Queue>();
    q->task = task;
  }
  return q.get();
}

Queue* MyQueue() { return QueueOf(GetCurrentTask()); }

// Remembers the last delivered message for GetMessageTime and GetMessagePos.
void SetQueueTimeAndPos(Queue* q, DWORD time, POINT pt) {
  q->lastTime = time;
  q->lastPos = pt;
}

namespace {

bool InRange(UINT m, UINT first, UINT last) {
  // A range of 0 to 0 means no filter; otherwise both ends are included.
  return (first == 0 && last == 0) || (m >= first && m <= last);
}

bool FindMessage(Queue* q, MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
  // Sent messages run before the search, so whatever their handlers post or invalidate can already
  // be found below.
  ReceiveSentMessages(q);
  for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
    if (!InRange(it->message, first, last)) continue;
    // A window filter also admits messages for the window's descendants. The first match in
    // posting order wins.
    if (hwnd && it->hwnd != hwnd && !IsChild(hwnd, it->hwnd)) continue;
    *msg = *it;
    // Erasing invalidates the iterator, which is why the function returns straight after.
    if (remove) q->posted.erase(it);
    return true;
  }
  if (TakeInputMessage(q, hwnd, first, last, remove, msg)) return true;
  // Quitting is a flag, not a queued message, so posted messages and input in the range are read
  // first. The window filter does not apply, and a peek leaves the flag set.
  if (q->quit && InRange(WM_QUIT, first, last)) {
    *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, win16::clock::Now(), CursorPos()};
    if (remove) q->quit = false;
    return true;
  }
  // No remove argument is passed: WM_PAINT lasts until the window is validated.
  if (InRange(WM_PAINT, first, last) && TakePaintMessage(q, hwnd, msg)) return true;
  if ((InRange(WM_TIMER, first, last) || InRange(WM_SYSTIMER, first, last)) &&
      TakeTimerMessage(q, hwnd, msg, remove))
    return true;
  return false;
}

bool Deliver(Queue* q, MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
  if (!FindMessage(q, msg, hwnd, first, last, remove)) return false;
  // Recorded before the hooks run, so a hook that edits the message does not change what
  // GetMessageTime reports.
  SetQueueTimeAndPos(q, msg->time, msg->pt);
  if (HooksInstalled(WH_GETMESSAGE))
    CallHooks(WH_GETMESSAGE, HC_ACTION, 0, reinterpret_cast<LPARAM>(msg));
  return true;
}

bool Post(HTASK task, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A task that has ended must be refused here, because QueueOf would create a queue for any
  // handle.
  if (!task || !IsTask(task)) return false;
  Queue* q = QueueOf(task);
  q->posted.push_back(MSG{hwnd, msg, wParam, lParam, win16::clock::Now(), CursorPos()});
  // The task may be asleep in WaitEvent and has to look at its queue again.
  WakeTask(task);
  return true;
}

}  // namespace
}  // namespace win16::user

using namespace win16::user;

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // A broadcast goes to the top-level windows, and the result is TRUE even if some posts fail.
    for (HWND h : Desktop()->children)
      if (Wnd* w = W(h)) Post(w->task, h, msg, wParam, lParam);
    return TRUE;
  }
  // Without a window the message goes to the caller's own queue with a zero handle.
  if (!hwnd) return Post(GetCurrentTask(), 0, msg, wParam, lParam);
  Wnd* w = W(hwnd);
  if (!w || !w->task) return FALSE;
  return Post(w->task, hwnd, msg, wParam, lParam);
}

BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Post(task, 0, msg, wParam, lParam);
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  Queue* q = MyQueue();
  for (;;) {
    // An ending task gets a made-up WM_QUIT on each call, so nested message loops unwind one after
    // another instead of waiting.
    if (win16::kernel::TaskIsEnding(0)) {
      *msg = MSG{0, WM_QUIT, 0, 0, win16::clock::Now(), CursorPos()};
      return FALSE;
    }
    // The result is read from the message after the hooks have run, so a hook can turn it into or
    // out of WM_QUIT.
    if (Deliver(q, msg, hwnd, first, last, true)) return msg->message != WM_QUIT;
    // Waking does not promise a message that fits the filter, so the loop searches again.
    WaitEvent(0);
    q = MyQueue();
  }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  Queue* q = MyQueue();
  if (Deliver(q, msg, hwnd, first, last, remove & PM_REMOVE)) return TRUE;
  // With PM_NOYIELD one look is enough; otherwise other tasks run once and the queue is searched a
  // second time.
  if (remove & PM_NOYIELD) return FALSE;
  Yield();
  // A virtual clock would stand still under a program that polls for time to pass, so each empty
  // peek moves it on by one.
  if (win16::clock::IsVirtual()) win16::clock::Advance(1);
  q = MyQueue();
  return Deliver(q, msg, hwnd, first, last, remove & PM_REMOVE);
}

void WaitMessage() {
  Queue* q = MyQueue();
  MSG m;
  while (!win16::kernel::TaskIsEnding(0)) {
    ReceiveSentMessages(q);
    // FindMessage is used instead of Deliver so that waiting calls no hooks and leaves the last
    // time and position alone.
    if (FindMessage(q, &m, 0, 0, 0, false)) return;
    WaitEvent(0);
    q = MyQueue();
  }
}

void PostQuitMessage(int exitCode) {
  Queue* q = MyQueue();
  // A second call before the quit is read just replaces the exit code.
  q->quit = true;
  q->quitCode = exitCode;
  WakeTask(q->task);
}

LONG DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback address in lParam goes straight to the callback, so it needs no
  // window.
  if ((msg->message == WM_TIMER || msg->message == WM_SYSTIMER) && msg->lParam) {
    TIMERPROC proc = TIMERPROC::FromAddress(static_cast<DWORD>(msg->lParam));
    proc(msg->hwnd, msg->message, msg->wParam, GetTickCount());
    return 0;
  }
  // A message whose handle names no window is dropped and yields 0.
  Wnd* w = W(msg->hwnd);
  if (!w) return 0;
  WNDPROC proc = w->proc;
  return static_cast<LONG>(proc(msg->hwnd, msg->message, msg->wParam, msg->lParam));
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
  BYTE state[256];
  GetKeyboardState(state);
  DWORD ch = 0;
  // Bits 16 to 23 of lParam hold the scan code: 0x001E0001 gives 0x1E.
  int n = ToAscii(msg->wParam, (msg->lParam >> 16) & 0xFF, state, &ch, 0);
  // Just a single resulting character is posted; dead keys and pairs produce none.
  if (n != 1) return FALSE;
  // Posted messages are read ahead of input, so the character arrives before the next keystroke.
  PostMessage(msg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(ch & 0xFF),
              msg->lParam);
  return TRUE;
}

DWORD GetMessageTime() { return MyQueue()->lastTime; }

DWORD GetMessagePos() {
  POINT p = MyQueue()->lastPos;
  // x goes in the low word and y in the high word.
  return MAKELONG(p.x, p.y);
}

LONG GetMessageExtraInfo() { return MyQueue()->lastExtra; }

DWORD GetQueueStatus(UINT) {
  Queue* q = MyQueue();
  MSG m;
  return FindMessage(q, &m, 0, 0, 0, false) ? 1 : 0;
}

BOOL GetInputState() {
  Queue* q = MyQueue();
  MSG m;
  return TakeInputMessage(q, 0, 0, 0, false, &m);
}

UINT RegisterWindowMessage(LPCSTR name) {
  // One list serves all callers, so tasks that register the same name get the same number. A
  // name's index is its identity, so entries must not be removed or reordered.
  static std::vector<std::string>* names = new std::vector<std::string>;
  if (!name || !*name) return 0;
  // Names are compared in upper case, so spelling that differs in case gives the same number. The
  // first name gets 0xC000, the second 0xC001.
  std::string key = win16::charset::AnsiUpperString(name);
  for (size_t i = 0; i < names->size(); ++i)
    if ((*names)[i] == key) return static_cast<UINT>(0xC000 + i);
  names->push_back(key);
  return static_cast<UINT>(0xC000 + names->size() - 1);
}
