// Timers on the session clock. An expiry marks the timer and wakes its
// task; WM_TIMER is made when the queue has nothing else, and expiries that
// come before it is read fold into one message, as on Windows.
#include <algorithm>

#include "user_internal.h"

namespace win16::user {
namespace {

// Keeps the session's timers in one list and turns clock alarms into WM_TIMER messages. SetTimer
// stores a record and Arm sets an alarm for it; the alarm marks the record pending, wakes its task
// and arms the next expiry. TakeTimerMessage builds a message from that mark when the queue asks.
// An alarm carries the record's serial and not its pointer, so one that fires after its record has
// gone finds nothing and stops.
struct Timer {
  DWORD serial;
  HWND hwnd;
  UINT id;
  HTASK task;
  UINT elapse;
  TIMERPROC proc;
  DWORD due = 0;
  bool pending = false;
  win16::clock::AlarmId alarm = 0;
};

struct Timers {
  std::vector<std::unique_ptr<Timer>> list;
  DWORD nextSerial = 1;
  UINT nextId = 0x7F00;
};

Timers& T() {
  static Timers* t = new Timers;
  return *t;
}

void ResetTimers() { T() = Timers{}; }

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetTimers);
  return true;
}();

Timer* BySerial(DWORD serial) {
  for (auto& t : T().list)
    if (t->serial == serial) return t.get();
  return nullptr;
}

void Arm(Timer* t) {
  DWORD serial = t->serial;
  t->alarm = win16::clock::AddAlarm(t->due, [serial] {
    Timer* t = BySerial(serial);
    if (!t) return;
    t->pending = true;
    WakeTask(t->task);
    // The next expiry keeps the cadence, but never falls in the past.
    DWORD now = win16::clock::Now();
    t->due += t->elapse;
    // The signed difference stays right when the clock wraps. With a period of 10, an expiry due
    // at 100 but run at 135 would next fall at 110, so it moves to 145.
    if (static_cast<LONG>(t->due - now) <= 0) t->due = now + t->elapse;
    Arm(t);
  });
}

void Remove(std::vector<std::unique_ptr<Timer>>::iterator it) {
  win16::clock::CancelAlarm((*it)->alarm);
  T().list.erase(it);
}

}  // namespace

bool TakeTimerMessage(Queue* q, HWND filter, MSG* msg, bool remove) {
  for (auto& t : T().list) {
    if (!t->pending || t->task != q->task) continue;
    if (filter && t->hwnd != filter && !IsChild(filter, t->hwnd)) continue;
    *msg = MSG{t->hwnd, WM_TIMER, static_cast<WPARAM>(t->id),
               static_cast<LPARAM>(t->proc.Address()), win16::clock::Now(), CursorPos()};
    // A peek that does not remove leaves the mark, so the same expiry can be read again.
    if (remove) t->pending = false;
    return true;
  }
  return false;
}

void KillWindowTimers(HWND hwnd) {
  auto& list = T().list;
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->hwnd == hwnd) {
      win16::clock::CancelAlarm((*it)->alarm);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

void KillTaskTimers(HTASK task) {
  auto& list = T().list;
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->task == task) {
      win16::clock::CancelAlarm((*it)->alarm);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace win16::user

using namespace win16::user;

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
  HTASK task;
  if (hwnd) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    task = w->task;
    auto& list = T().list;
    // Setting a timer that exists replaces it, and an expiry not yet read goes with the old
    // record.
    for (auto it = list.begin(); it != list.end(); ++it)
      if ((*it)->hwnd == hwnd && (*it)->id == id) {
        Remove(it);
        break;
      }
  } else {
    task = GetCurrentTask();
    // Without a window the caller's id is ignored and a fresh one is handed out.
    id = T().nextId++;
    if (T().nextId == 0) T().nextId = 0x7F00;
  }
  if (elapse == 0) elapse = 1;
  auto t = std::make_unique<Timer>();
  t->serial = T().nextSerial++;
  t->hwnd = hwnd;
  t->id = id;
  t->task = task;
  t->elapse = elapse;
  t->proc = proc;
  t->due = win16::clock::Now() + elapse;
  // Growing the list moves the owning pointers, not the records, so this pointer stays good.
  Timer* raw = t.get();
  T().list.push_back(std::move(t));
  Arm(raw);
  // Zero means failure, so a window timer with id 0 answers 1.
  return hwnd ? (id ? id : 1) : id;
}

// A timer without a window can be stopped only by the task that set it.
BOOL KillTimer(HWND hwnd, UINT id) {
  auto& list = T().list;
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->hwnd == hwnd && (*it)->id == id && (hwnd || (*it)->task == GetCurrentTask())) {
      Remove(it);
      return TRUE;
    }
  return FALSE;
}
