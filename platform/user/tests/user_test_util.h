// Helpers for USER's tests: a message log and a task with a message loop.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "win16.h"
#include "win16/host.h"
#include "win16/task.h"

namespace usertest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  HTASK task;
};

inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

inline LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Logged{hwnd, msg, wParam, lParam, GetCurrentTask()});
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The messages one window got, in order, leaving out the chatty ones.
inline std::vector<UINT> MessagesOf(HWND hwnd) {
  std::vector<UINT> out;
  for (const Logged& l : Log())
    if (l.hwnd == hwnd && l.msg != WM_SETCURSOR && l.msg != WM_NCHITTEST && l.msg != WM_GETTEXT)
      out.push_back(l.msg);
  return out;
}

inline ATOM RegisterLoggingClass(const char* name, UINT style = 0) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = &LoggingProc;
  wc.hInstance = 0;
  wc.hbrBackground = COLOR_WINDOW + 1;
  wc.lpszClassName = name;
  return RegisterClass(&wc);
}

// Pumps the calling task's queue until it is empty.
inline void Pump() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// A task that runs setup, then a message loop until WM_QUIT.
inline HTASK StartLoopTask(const char* name, std::function<void()> setup) {
  return win16::kernel::StartTask(name, 0, [setup] {
    setup();
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return static_cast<int>(m.wParam);
  });
}

// A far jump written over an export's entry the way the capture library
// writes it (through a data alias, after the MOV AX prologue); undone when
// the patch goes.
class EntryPatch {
 public:
  EntryPatch(FARPROC entry, DWORD target) {
    code_ = GetCodeHandle(entry);
    LockSegment(code_);
    alias_ = AllocSelector(0);
    PrestoChangoSelector(SELECTOROF_ADDR(entry.address), alias_);
    at_ = static_cast<BYTE*>(MAKELP(static_cast<WORD>(alias_), OFFSETOF_ADDR(entry.address)));
    if (at_[0] == 0xB8) at_ += 3;
    std::memcpy(saved_, at_, 5);
    BYTE jump[5] = {0xEA, LOBYTE(OFFSETOF_ADDR(target)), HIBYTE(OFFSETOF_ADDR(target)),
                    LOBYTE(SELECTOROF_ADDR(target)), HIBYTE(SELECTOROF_ADDR(target))};
    std::memcpy(at_, jump, 5);
  }
  ~EntryPatch() {
    std::memcpy(at_, saved_, 5);
    FreeSelector(alias_);
    UnlockSegment(code_);
  }
  EntryPatch(const EntryPatch&) = delete;
  EntryPatch& operator=(const EntryPatch&) = delete;

 private:
  HGLOBAL code_;
  UINT alias_;
  BYTE* at_;
  BYTE saved_[5];
};

class UserTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override { Log().clear(); }
  void TearDown() override { Log().clear(); }
};

}  // namespace usertest
