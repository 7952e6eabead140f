// The session clock and its alarms.
#include <chrono>
#include <map>
#include <mutex>

#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::kernel {
void RunInjectedWork();  // tasks.cpp
}

namespace win16::clock {
namespace {

struct Alarm {
  AlarmId id;
  std::function<void()> fn;
};

struct Clock {
  // Recursive, so a thread that holds it may lock it again. RunOne still releases it before the
  // callback, so other threads are not held up while an alarm runs.
  std::recursive_mutex mutex;
  bool isVirtual = false;
  DWORD virtualNow = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::multimap<DWORD, Alarm> alarms;  // keyed by due time, relative to `base`
  DWORD base = 0;  // alarms are ordered by (due - base) so wrap-around keeps order
  AlarmId nextId = 1;
};

Clock& C() {
  static Clock* c = new Clock;
  return *c;
}

// Truncation to 32 bits wraps the count after about 49.7 days, which is why due times are compared
// by difference.
DWORD RealNow(Clock& c) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - c.start);
  return static_cast<DWORD>(ms.count());
}

DWORD NowLocked(Clock& c) { return c.isVirtual ? c.virtualNow : RealNow(c); }

// Runs one due alarm; false when none is due at `now`.
bool RunOne(Clock& c, DWORD now) {
  // The callback is moved out and its alarm erased before the lock is released, so it runs once
  // and may itself add or cancel alarms.
  std::unique_lock lock(c.mutex);
  if (c.alarms.empty()) return false;
  auto it = c.alarms.begin();
  // Unsigned subtraction holds across the wrap: with base 0xFFFFFFF0 and now 0x10 the difference
  // is 0x20, so a key of 0x18 is due.
  if (it->first > now - c.base) return false;
  auto fn = std::move(it->second.fn);
  c.alarms.erase(it);
  lock.unlock();
  fn();
  return true;
}

void Reset() {
  Clock& c = C();
  std::lock_guard lock(c.mutex);
  c.alarms.clear();
}

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&Reset);
  return true;
}();

}  // namespace

DWORD Now() {
  Clock& c = C();
  std::lock_guard lock(c.mutex);
  return NowLocked(c);
}

void UseVirtualClock(bool on, DWORD start) {
  Clock& c = C();
  std::lock_guard lock(c.mutex);
  c.isVirtual = on;
  c.virtualNow = start;
  // The keys of waiting alarms are relative to the old base, so the alarms are dropped together
  // with it.
  c.base = on ? start : RealNow(c);
  c.alarms.clear();
}

bool IsVirtual() {
  Clock& c = C();
  std::lock_guard lock(c.mutex);
  return c.isVirtual;
}

// From base and clock 100 with alarms at 120 and 150, Advance(30) runs the first at 120 and ends
// at 130. An alarm added by a callback runs in the same call if it is due by the target. Does
// nothing on the real clock.
void Advance(DWORD ms) {
  Clock& c = C();
  DWORD target;
  {
    std::lock_guard lock(c.mutex);
    if (!c.isVirtual) return;
    target = c.virtualNow + ms;
  }
  // Each alarm runs with the clock standing at its due time.
  for (;;) {
    DWORD due;
    {
      std::lock_guard lock(c.mutex);
      if (c.alarms.empty()) break;
      DWORD rel = c.alarms.begin()->first;
      if (rel > target - c.base) break;
      due = c.base + rel;
      // An overdue alarm must not turn the clock back.
      if (static_cast<LONG>(due - c.virtualNow) > 0) c.virtualNow = due;
    }
    RunOne(c, due);
  }
  std::lock_guard lock(c.mutex);
  c.virtualNow = target;
}

AlarmId AddAlarm(DWORD due, std::function<void()> fn) {
  Clock& c = C();
  std::lock_guard lock(c.mutex);
  AlarmId id = c.nextId++;
  // The signed difference tells past from future across the wrap: due 5 at now 0xFFFFFFF0 gives
  // 21, so it lies ahead.
  DWORD now = NowLocked(c);
  // An alarm in the past is due at once.
  DWORD rel = static_cast<LONG>(due - now) < 0 ? now - c.base : due - c.base;
  c.alarms.emplace(rel, Alarm{id, std::move(fn)});
  return id;
}

// An unknown id is ignored, as is one whose callback RunOne has already taken out.
void CancelAlarm(AlarmId id) {
  Clock& c = C();
  std::lock_guard lock(c.mutex);
  for (auto it = c.alarms.begin(); it != c.alarms.end(); ++it) {
    if (it->second.id == id) {
      c.alarms.erase(it);
      return;
    }
  }
}

bool NextAlarm(DWORD* due) {
  Clock& c = C();
  std::lock_guard lock(c.mutex);
  if (c.alarms.empty()) return false;
  *due = c.base + c.alarms.begin()->first;
  return true;
}

void RunDueAlarms() {
  kernel::RunInjectedWork();
  Clock& c = C();
  // The time is read afresh on each turn, so alarms that fall due during a callback run too.
  while (RunOne(c, Now())) {
  }
}

}  // namespace win16::clock

DWORD GetTickCount() { return win16::clock::Now(); }
DWORD GetCurrentTime() { return win16::clock::Now(); }
