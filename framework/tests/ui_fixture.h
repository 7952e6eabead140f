// A session with the framework tests' resource module, and ways to run
// code that enters a modal loop (dialogs, boxes, menus) in a task of its
// own while the test drives the input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <framework/app.h>

#include <win16.h>
#include <win16/host.h>
#include <win16/task.h>

#include "fwres/fwres.h"
#include "session_fixture.h"

namespace fwtest {

class UiTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    module = LoadLibrary(session.InstallModule("FWRES.DLL", "C:\\KINO").c_str());
    ASSERT_GT(module, 32);
    AfxSetResourceHandle(module);
  }
  void TearDown() override {
    win16::user::ClearDialogAnswers();
    AfxSetResourceHandle(0);
    FreeLibrary(module);
  }
  // Runs body in a new task until everything is idle again.
  static void InTask(std::function<void()> body) {
    win16::kernel::StartTask("FWTASK", 0, [body] {
      body();
      return 0;
    });
    win16::kernel::RunUntilIdle();
  }
  HINSTANCE module = 0;
};

inline void Key(BYTE vk) {
  win16::drivers::KeyboardInput(vk, 0, false);
  win16::drivers::KeyboardInput(vk, 0, true);
  win16::kernel::RunUntilIdle();
}

inline void KeyWith(BYTE modifier, BYTE vk) {
  win16::drivers::KeyboardInput(modifier, 0, false);
  win16::drivers::KeyboardInput(vk, 0, false);
  win16::drivers::KeyboardInput(vk, 0, true);
  win16::drivers::KeyboardInput(modifier, 0, true);
  win16::kernel::RunUntilIdle();
}

inline std::string WindowText(HWND hwnd) {
  char buffer[128] = {};
  GetWindowText(hwnd, buffer, sizeof buffer);
  return buffer;
}

}  // namespace fwtest
