// Tasks and the system lock.
//
// Each task is a thread; `current` names the one task that may run (the
// baton). Switching sets `current` and waits until it names this thread
// again. The next task is chosen round-robin among the ready ones (events
// pending, or yielded), so a session runs the same way every time. The host
// task gets the baton whenever nobody else is ready.
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::kernel {

void FreeTaskLibraries(HTASK task);  // modules.cpp

namespace {

struct Task {
  HTASK handle = 0;
  std::string module;
  HINSTANCE instance = 0;
  std::function<int()> body;
  std::thread thread;
  int events = 0;
  bool yielded = false;
  bool ending = false;
  bool finished = false;
  bool started = false;
  int exitCode = 0;
  void* data[static_cast<int>(TaskSlot::Count)] = {};
};

struct Scheduler {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::unique_ptr<Task>> tasks;  // round-robin order; [0] is the host
  Task* current = nullptr;
  WORD nextHandle = 0x1000;
  std::vector<void (*)(HTASK)> exitHooks;
  std::vector<void (*)()> resetHooks;
  std::function<void()> idle;
  std::deque<std::function<void()>> injected;
  std::vector<std::thread> done;  // threads of finished tasks, joined later
  uint64_t activity = 0;  // events posted, tasks started and ended
};

Scheduler& S() {
  static Scheduler* s = new Scheduler;
  return *s;
}

thread_local Task* self = nullptr;

Task* Host(Scheduler& s) {
  if (s.tasks.empty()) {
    auto host = std::make_unique<Task>();
    host->handle = s.nextHandle;
    s.nextHandle = static_cast<WORD>(s.nextHandle + 0x10);
    host->module = "HOST";
    host->started = true;
    s.current = host.get();
    s.tasks.push_back(std::move(host));
  }
  return s.tasks[0].get();
}

// The task of the calling thread; a thread that is no task of the session
// counts as the host (tests and boot code run there).
Task* Me(Scheduler& s) {
  if (self) return self;
  Task* host = Host(s);
  self = host;
  return host;
}

Task* Find(Scheduler& s, HTASK handle) {
  for (auto& t : s.tasks)
    if (t->handle == handle) return t.get();
  return nullptr;
}

bool Ready(const Task* t) {
  return !t->finished && (t->events > 0 || t->yielded || t->ending || !t->started);
}

// The first ready task after `after` in round-robin order, or null.
Task* NextReady(Scheduler& s, Task* after, bool includeHost) {
  size_t n = s.tasks.size();
  size_t start = 0;
  for (size_t i = 0; i < n; ++i)
    if (s.tasks[i].get() == after) start = i;
  for (size_t k = 1; k <= n; ++k) {
    Task* t = s.tasks[(start + k) % n].get();
    if (t == s.tasks[0].get() && !includeHost) continue;
    if (Ready(t)) return t;
  }
  return nullptr;
}

// Hands the baton to next and waits until it comes back.
void SwitchTo(Scheduler& s, std::unique_lock<std::mutex>& lock, Task* me, Task* next) {
  if (next == me) return;
  s.current = next;
  s.cv.notify_all();
  s.cv.wait(lock, [&] { return s.current == me; });
}

void RunInjected(Scheduler& s, std::unique_lock<std::mutex>& lock) {
  while (!s.injected.empty()) {
    auto fn = std::move(s.injected.front());
    s.injected.pop_front();
    lock.unlock();
    fn();
    lock.lock();
  }
}

void TaskMain(Task* t) {
  Scheduler& s = S();
  self = t;
  {
    std::unique_lock lock(s.mutex);
    s.cv.wait(lock, [&] { return s.current == t; });
    t->started = true;
  }
  int code = t->body();
  // A hook removed meanwhile (its library unloaded) leaves an empty slot.
  for (size_t i = 0; i < S().exitHooks.size(); ++i)
    if (auto hook = S().exitHooks[i]) hook(t->handle);
  FreeTaskLibraries(t->handle);
  std::unique_lock lock(s.mutex);
  t->exitCode = code;
  t->finished = true;
  ++s.activity;
  Task* next = NextReady(s, t, true);
  s.current = next ? next : Host(s);
  s.cv.notify_all();
}

// The host task waits: other tasks run; when none is ready, time passes.
void HostWait(Scheduler& s, std::unique_lock<std::mutex>& lock, Task* host,
              const std::function<bool()>& done) {
  while (!done()) {
    RunInjected(s, lock);
    if (done()) break;
    if (Task* next = NextReady(s, host, false)) {
      SwitchTo(s, lock, host, next);
      continue;
    }
    // Nobody is ready: let the clock move on to the next alarm.
    lock.unlock();
    DWORD due = 0;
    bool haveAlarm = clock::NextAlarm(&due);
    if (s.idle) {
      s.idle();
    } else if (clock::IsVirtual() && haveAlarm) {
      DWORD now = clock::Now();
      clock::Advance(static_cast<LONG>(due - now) > 0 ? due - now : 0);
    } else if (!clock::IsVirtual()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      clock::RunDueAlarms();
    } else {
      lock.lock();
      if (done()) break;
      std::fprintf(stderr, "win16: every task waits for an event that cannot come\n");
      std::abort();
    }
    lock.lock();
  }
}

}  // namespace

HTASK StartTask(const char* moduleName, HINSTANCE instance, std::function<int()> body) {
  Scheduler& s = S();
  std::unique_lock lock(s.mutex);
  Task* me = Me(s);
  auto task = std::make_unique<Task>();
  Task* t = task.get();
  t->handle = s.nextHandle;
  s.nextHandle = static_cast<WORD>(s.nextHandle + 0x10);
  if (s.nextHandle < 0x1000) s.nextHandle = 0x1000;
  t->module = moduleName ? moduleName : "";
  t->instance = instance;
  t->body = std::move(body);
  s.tasks.push_back(std::move(task));
  ++s.activity;
  t->thread = std::thread(TaskMain, t);
  // The new task runs until it first waits or yields, as WinExec did.
  me->yielded = true;
  SwitchTo(s, lock, me, t);
  me->yielded = false;
  return t->handle;
}

bool IsHostTask() {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  return Me(s) == Host(s);
}

HTASK HostTask() {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  return Host(s)->handle;
}

void RunUntilIdle() { RunUntilIdleBounded(INT_MAX, INT_MAX); }

bool RunUntilIdleBounded(int quietRounds, int maxRounds) {
  Scheduler& s = S();
  std::unique_lock lock(s.mutex);
  Task* me = Me(s);
  RunInjected(s, lock);
  int rounds = 0, quiet = 0;
  uint64_t seen = s.activity;
  while (Task* next = NextReady(s, me, me != Host(s))) {
    if (next == me) break;
    if (quiet >= quietRounds || rounds >= maxRounds) return false;
    me->yielded = true;
    SwitchTo(s, lock, me, next);
    me->yielded = false;
    RunInjected(s, lock);
    ++rounds;
    if (s.activity == seen) {
      ++quiet;
    } else {
      quiet = 0;
      seen = s.activity;
    }
  }
  return true;
}

void EndAllTasks() {
  Scheduler& s = S();
  std::unique_lock lock(s.mutex);
  Task* host = Host(s);
  for (auto& t : s.tasks)
    if (t.get() != host) t->ending = true;
  HostWait(s, lock, host, [&] {
    return std::all_of(s.tasks.begin(), s.tasks.end(),
                       [&](auto& t) { return t.get() == host || t->finished; });
  });
  std::vector<std::thread> threads;
  for (auto it = s.tasks.begin(); it != s.tasks.end();) {
    if ((*it).get() != host) {
      threads.push_back(std::move((*it)->thread));
      it = s.tasks.erase(it);
    } else {
      ++it;
    }
  }
  lock.unlock();
  for (auto& th : threads)
    if (th.joinable()) th.join();
}

bool TaskIsEnding(HTASK task) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  Task* t = task ? Find(s, task) : Me(s);
  return t && t->ending;
}

HINSTANCE TaskInstance(HTASK task) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  Task* t = Find(s, task);
  return t ? t->instance : 0;
}

HINSTANCE PreviousInstance(const char* moduleName, HINSTANCE except) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  HINSTANCE found = 0;
  for (auto& t : s.tasks)
    if (!t->finished && !t->ending && t->instance != except && t->module == moduleName)
      found = t->instance;
  return found;
}

const char* TaskModuleName(HTASK task) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  Task* t = Find(s, task);
  return t ? t->module.c_str() : "";
}

void SetTaskData(HTASK task, TaskSlot slot, void* data) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  if (Task* t = Find(s, task)) t->data[static_cast<int>(slot)] = data;
}

void* TaskData(HTASK task, TaskSlot slot) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  Task* t = Find(s, task);
  return t ? t->data[static_cast<int>(slot)] : nullptr;
}

void AddTaskExitHook(void (*hook)(HTASK)) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  s.exitHooks.push_back(hook);
}

void RemoveTaskExitHook(void (*hook)(HTASK)) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  for (auto& h : s.exitHooks)
    if (h == hook) h = nullptr;
}

void SetIdleHandler(std::function<void()> handler) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  s.idle = std::move(handler);
}

void RunInSession(const std::function<void()>& fn) {
  Scheduler& s = S();
  std::unique_lock lock(s.mutex);
  if (self) {  // already a thread of the session, holding the baton
    lock.unlock();
    fn();
    return;
  }
  bool ran = false;
  s.injected.push_back([&] {
    fn();
    std::lock_guard inner(s.mutex);
    ran = true;
    s.cv.notify_all();
  });
  s.cv.notify_all();
  s.cv.wait(lock, [&] { return ran; });
}

void RunInjectedWork() {
  Scheduler& s = S();
  std::unique_lock lock(s.mutex);
  RunInjected(s, lock);
}

void AddSessionResetHook(void (*hook)()) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  s.resetHooks.push_back(hook);
}

void ResetSession() {
  EndAllTasks();
  std::vector<void (*)()> hooks;
  {
    Scheduler& s = S();
    std::lock_guard lock(s.mutex);
    hooks = s.resetHooks;
  }
  // Later modules are built on earlier ones: reset them first.
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

}  // namespace win16::kernel

using namespace win16::kernel;

HTASK GetCurrentTask() {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  return Me(s)->handle;
}

void Yield() {
  Scheduler& s = S();
  std::unique_lock lock(s.mutex);
  RunInjected(s, lock);
  Task* me = Me(s);
  // The host counts as ready only while it waits in StartTask or
  // RunUntilIdle (yielded); otherwise it runs when nobody else can.
  Task* next = NextReady(s, me, true);
  if (!next || next == me) return;
  me->yielded = true;
  SwitchTo(s, lock, me, next);
  me->yielded = false;
}

BOOL DirectedYield(HTASK task) {
  Scheduler& s = S();
  std::unique_lock lock(s.mutex);
  Task* me = Me(s);
  Task* t = Find(s, task);
  if (!t || t->finished) return FALSE;
  me->yielded = true;
  SwitchTo(s, lock, me, t);
  me->yielded = false;
  return TRUE;
}

BOOL IsTask(HTASK task) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  Task* t = Find(s, task);
  return t && !t->finished;
}

UINT GetNumTasks() {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  return static_cast<UINT>(std::count_if(s.tasks.begin(), s.tasks.end(),
                                         [](auto& t) { return !t->finished; }));
}

WORD GetCurrentPDB() { return GetCurrentTask(); }

void PostEvent(HTASK task) {
  Scheduler& s = S();
  std::lock_guard lock(s.mutex);
  Task* t = task ? Find(s, task) : Me(s);
  if (t && !t->finished) {
    ++t->events;
    ++s.activity;
  }
}

BOOL WaitEvent(HTASK task) {
  Scheduler& s = S();
  std::unique_lock lock(s.mutex);
  Task* me = Me(s);
  if (task && task != me->handle) return FALSE;
  if (me == Host(s)) {
    HostWait(s, lock, me, [&] { return me->events > 0; });
  } else {
    while (me->events == 0 && !me->ending) {
      RunInjected(s, lock);
      if (me->events > 0) break;
      Task* next = NextReady(s, me, true);
      SwitchTo(s, lock, me, next ? next : Host(s));
    }
  }
  if (me->events > 0) {
    --me->events;
    return TRUE;
  }
  return FALSE;
}
