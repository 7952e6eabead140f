// The runtime's life: readiness (QRAPI), tasks and the console window of a
// version 1 runtime (QRCORE 25, 26), pools, registrations (QRCORE 288,
// QRSECURE 20, 21).
#include <win16/dos.h>
#include <win16/task.h>
#include <win16/user.h>

#include "state.h"

namespace zubra {
namespace detail {

// Created on first use and never deleted, so hooks and static objects can reach it whatever the
// order of construction and destruction.
State& S() {
  static State* s = new State;
  return *s;
}

namespace {

constexpr char kConsoleClass[] = "QrConsoleWindow";
constexpr char kVersion1Marker[] = "_DBZUBRA.DLL";

LRESULT ConsoleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) return 0;  // the runtime's housekeeping tick
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A version 1 runtime keeps its marker file beside its modules.
bool IsVersion1(State& s) {
  char path[260];
  if (!s.coreInstance || GetModuleFileName(s.coreInstance, path, sizeof path) <= 0) return false;
  std::string marker = path;
  size_t slash = marker.find_last_of('\\');
  // Keeps the path up to and including its last backslash, so C:\ZUBRA\QRCORE.DLL leads to
  // C:\ZUBRA\_DBZUBRA.DLL. Without a backslash the bare marker name is looked up.
  marker = (slash == std::string::npos ? std::string() : marker.substr(0, slash + 1)) + kVersion1Marker;
  OFSTRUCT ofs{};
  // OF_EXIST opens the file and closes it again, so there is no handle to release here.
  return OpenFile(marker.c_str(), &ofs, OF_EXIST) != HFILE_ERROR;
}

HWND MakeConsoleWindow(State& s) {
  WNDCLASS wc{};
  // Registering a class name twice fails, so a later task reuses the class that the first one
  // registered.
  if (!GetClassInfo(s.coreInstance, kConsoleClass, &wc)) {
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = &ConsoleProc;
    wc.hInstance = s.coreInstance;
    wc.lpszClassName = kConsoleClass;
    if (!RegisterClass(&wc)) return 0;
  }
  HWND hwnd = CreateWindow(kConsoleClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, s.coreInstance, nullptr);
  // The window handle doubles as the timer id, and QrTermTask must pass the same pair to
  // KillTimer. With no timer procedure given, the ticks arrive at ConsoleProc as WM_TIMER.
  if (hwnd) SetTimer(hwnd, hwnd, 1000, nullptr);
  return hwnd;
}

// A task that ends leaves no runtime state behind; its windows go with it.
void ForgetTask(HTASK task) {
  // Covers tasks that exit without QrTermTask. After a proper QrTermTask the key is already gone
  // and the erase does nothing.
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.tasks.erase(task);
}

[[maybe_unused]] const bool kRegistered = [] {
  win16::kernel::AddTaskExitHook(&ForgetTask);
  return true;
}();

}  // namespace
}  // namespace detail

using namespace detail;

void SetCoreInstance(HINSTANCE instance) {
  std::lock_guard lock(S().mutex);
  S().coreInstance = instance;
}

WORD QrApiInit() {
  std::lock_guard lock(S().mutex);
  // A refusal leaves the count as it was, so only a successful call needs a matching QrApiTerm.
  if (S().apiInitStatus) return S().apiInitStatus;
  ++S().apiInits;
  return kOk;
}

void SetApiInitStatus(WORD status) {
  std::lock_guard lock(S().mutex);
  S().apiInitStatus = status;
}

void QrApiTerm() {
  std::lock_guard lock(S().mutex);
  if (S().apiInits > 0) --S().apiInits;
}

WORD QrInitTask(WORD) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  HTASK task = GetCurrentTask();
  // A repeated call succeeds without making a second window. It is tested before initTaskStatus,
  // so a refusal set later does not touch tasks that are already initialised.
  if (s.tasks.count(task)) return kOk;
  if (s.initTaskStatus) return s.initTaskStatus;
  // A console window that cannot be made does not fail the call; the task is entered with window
  // 0, which QrTermTask skips.
  HWND console = IsVersion1(s) ? MakeConsoleWindow(s) : 0;
  s.tasks[task] = console;
  return kOk;
}

void QrTermTask() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  auto it = s.tasks.find(GetCurrentTask());
  if (it == s.tasks.end()) return;
  // The caller normally took the console window down already.
  if (it->second && IsWindow(it->second)) {
    KillTimer(it->second, it->second);
    DestroyWindow(it->second);
  }
  s.tasks.erase(it);
}

// Pool 0 yields nullptr without reaching GlobalLock. Each successful lock needs its own
// QrUnlockPool.
void* QrLockPool(WORD pool) { return pool ? GlobalLock(pool) : nullptr; }

void QrUnlockPool(WORD pool) {
  if (pool) GlobalUnlock(pool);
}

void QrRegisterCode(WORD codeSegment) {
  std::lock_guard lock(S().mutex);
  S().codeSegment = codeSegment;
}

WORD QrSecureCallback() { return kOk; }

void QrSetCallback(FARPROC callback) {
  std::lock_guard lock(S().mutex);
  S().callback = callback;
}

void SetInitTaskStatus(WORD status) {
  std::lock_guard lock(S().mutex);
  S().initTaskStatus = status;
}

int InitialisedTasks() {
  std::lock_guard lock(S().mutex);
  return static_cast<int>(S().tasks.size());
}

WORD RegisteredCodeSegment() {
  std::lock_guard lock(S().mutex);
  return S().codeSegment;
}

FARPROC RegisteredCallback() {
  std::lock_guard lock(S().mutex);
  return S().callback;
}

}  // namespace zubra
