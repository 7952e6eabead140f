// SendMessage: a direct call within a task; across tasks the receiver's
// task runs the window procedure while the sender waits, handling what is
// sent to it meanwhile.
#include <algorithm>

#include "user_internal.h"

namespace win16::user {

// A sender may have ended before its reply comes, so a zero or dead task handle is ignored here
// and callers needn't check.
void WakeTask(HTASK task) {
  if (task && IsTask(task)) PostEvent(task);
}

LRESULT CallProc(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam, bool fromThisTask) {
  // Kept apart from w because a hook may destroy the window and leave w dangling. The handle is
  // looked up again after the hooks, and a vanished window yields 0.
  HWND h = w->handle;
  if (HooksInstalled(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lParam, wParam, msg, h};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, fromThisTask ? 1 : 0, reinterpret_cast<LPARAM>(&cwp));
    // A hook may change what the window procedure gets.
    msg = cwp.message;
    wParam = cwp.wParam;
    lParam = cwp.lParam;
    if (!(w = W(h))) return 0;
  }
  WNDPROC proc = w->proc;
  return proc(h, msg, wParam, lParam);
}

// Each message leaves the queue before its procedure runs, so a nested call made from that
// procedure goes on with the next one instead of repeating it. The outer replyTo is put back
// afterwards, so ReplyMessage again answers the message being handled at that level.
void ReceiveSentMessages(Queue* q) {
  while (!q->sent.empty()) {
    std::shared_ptr<SentMessage> m = q->sent.front();
    q->sent.pop_front();
    std::shared_ptr<SentMessage> outer = q->replyTo;
    q->replyTo = m;
    q->inSendFromOtherTask++;
    LRESULT result = 0;
    if (Wnd* w = W(m->hwnd)) result = CallProc(w, m->msg, m->wParam, m->lParam, false);
    q->inSendFromOtherTask--;
    q->replyTo = outer;
    // ReplyMessage may have answered already. Its value then stands and the procedure's return
    // value is dropped: after ReplyMessage(5), a return of 9 still gives the sender 5.
    if (!m->done) {
      m->result = result;
      m->done = true;
      WakeTask(m->sender);
    }
  }
}

namespace {

LRESULT SendAcross(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  HTASK receiver = w->task;
  HTASK me = GetCurrentTask();
  // The record outlives this call if the receiver is still busy with it
  // when this task ends.
  auto m = std::make_shared<SentMessage>(SentMessage{w->handle, msg, wParam, lParam, me});
  QueueOf(receiver)->sent.push_back(m);
  WakeTask(receiver);
  Queue* mine = MyQueue();
  // Serving this task's own queue while waiting lets two tasks send to each other without
  // deadlock.
  while (!m->done) {
    ReceiveSentMessages(mine);
    if (m->done) break;
    // No answer can be counted on once either task or the window is gone. A message still queued
    // is withdrawn; one already taken by the receiver is no longer in the list, and the receiver's
    // own reference keeps it alive.
    if (!IsTask(receiver) || win16::kernel::TaskIsEnding(me) || !W(m->hwnd)) {
      auto it = S().queues.find(receiver);
      if (it != S().queues.end()) {
        auto& list = it->second->sent;
        list.erase(std::remove(list.begin(), list.end(), m), list.end());
      }
      break;
    }
    WaitEvent(0);
  }
  return m->done ? m->result : 0;
}

}  // namespace

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  // Windows without a live owning task run in the caller's context, since nobody else would empty
  // their queue.
  if (w->task == 0 || w->task == GetCurrentTask() || !IsTask(w->task))
    return CallProc(w, msg, wParam, lParam, true);
  return SendAcross(w, msg, wParam, lParam);
}

void ReceivePendingSends() { ReceiveSentMessages(MyQueue()); }

bool QueueHasSends() { return !MyQueue()->sent.empty(); }

}  // namespace win16::user

using namespace win16::user;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // A copy, because the procedures may create or destroy top-level windows during the loop;
    // those destroyed meanwhile are skipped.
    std::vector<HWND> tops = Desktop()->children;
    for (HWND h : tops)
      if (W(h)) Send(h, msg, wParam, lParam);
    return 1;
  }
  return Send(hwnd, msg, wParam, lParam);
}

void ReplyMessage(LRESULT result) {
  Queue* q = MyQueue();
  std::shared_ptr<SentMessage> m = q->replyTo;
  if (!m || m->done) return;
  m->result = result;
  m->done = true;
  WakeTask(m->sender);
}

// A count rather than a flag, so a nested receive going from 1 to 2 and back leaves the outer
// message still marked.
BOOL InSendMessage() { return MyQueue()->inSendFromOtherTask > 0; }
