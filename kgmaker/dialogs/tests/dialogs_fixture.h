// A session with KGMAKER's resources (the KGMKRES module stands in for the
// program's file, so MRVDIALG installed beside it binds), and ways to run
// code that enters a modal loop in a task of its own while the test waits.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <framework/resources.h>
#include <win16.h>
#include <win16/dialogs.h>
#include <win16/display.h>
#include <win16/host.h>
#include <win16/task.h>

#include "session_fixture.h"

namespace kgtest {

class DialogsTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    module = LoadLibrary(session.InstallModule("KGMKRES.DLL", "C:\\KINO").c_str());
    ASSERT_GT(module, 32);
    session.InstallModule("MRVDIALG.DLL", "C:\\KINO");
    AfxSetResourceHandle(module);
    AfxSetInstanceHandle(module);
  }
  void TearDown() override {
    win16::user::ClearDialogAnswers();
    AfxSetResourceHandle(0);
    AfxSetInstanceHandle(0);
    FreeLibrary(module);
  }

 public:
  // Runs body in a new task until everything is idle again.
  static void InTask(std::function<void()> body) {
    win16::kernel::StartTask("KGTASK", 0, [body] {
      body();
      return 0;
    });
    Settle();
  }
  // Runs the tasks until idle, answering what they send to the host's
  // windows meanwhile.
  static void Settle() {
    for (;;) {
      win16::kernel::RunUntilIdle();
      if (!win16::user::QueueHasSends()) break;
      win16::user::ReceivePendingSends();
    }
  }
  // Moves the virtual clock on, running the timers that fall due.
  static void Advance(DWORD ms) {
    win16::clock::Advance(ms);
    Settle();
  }
  // A mouse button pressed and released at a screen point (1 left, 2 right).
  static void Click(int x, int y, int button = 1) {
    DWORD down = button == 1 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
    DWORD up = button == 1 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
    win16::drivers::MouseInput(x, y, 0);
    win16::drivers::MouseInput(x, y, down);
    Settle();
    win16::drivers::MouseInput(x, y, up);
    Settle();
  }
  static void KeyDown(BYTE vk) {
    win16::drivers::KeyboardInput(vk, 0, false);
    Settle();
  }
  static void KeyUp(BYTE vk) {
    win16::drivers::KeyboardInput(vk, 0, true);
    Settle();
  }
  static void Key(BYTE vk) {
    KeyDown(vk);
    KeyUp(vk);
  }
  HINSTANCE module = 0;
};

inline RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// Screen pixels of a window's client area.
inline COLORREF ClientPixel(HWND window, int x, int y) {
  POINT p{int16_t(x), int16_t(y)};
  ClientToScreen(window, &p);
  return win16::display::ReadPixel(p.x, p.y);
}

inline std::string WindowText(HWND window) {
  char buffer[256] = {};
  GetWindowText(window, buffer, sizeof buffer);
  return buffer;
}

inline std::string ItemText(HWND dialog, int id) {
  char buffer[512] = {};
  GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return buffer;
}

}  // namespace kgtest
