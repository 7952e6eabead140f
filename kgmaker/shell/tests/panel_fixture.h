// A session for the panel controls: the virtual clock, KGMAKER's
// resources and the tests' own, and a task running a main window whose
// client is an owner window that logs what the controls tell it. Code
// that makes or works controls runs in that task (InPanel); the test
// drives the mouse and keyboard through the host session.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <framework/app.h>
#include <framework/document.h>

#include <win16.h>
#include <win16/display.h>
#include <win16/host.h>
#include <win16/task.h>

#include "session_fixture.h"
#include "shell/app.h"
#include "shell/slider.h"

namespace shelltest {

// What the owner window heard from its controls.
struct Heard {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool sent;  // sent rather than posted
  bool operator==(const Heard& o) const {
    return message == o.message && wParam == o.wParam && lParam == o.lParam && sent == o.sent;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Heard& h) {
  return os << "{" << h.message << ", " << h.wParam << ", 0x" << std::hex << h.lParam << std::dec
            << (h.sent ? ", sent}" : "}");
}

// The view's place: the controls' parent. Logs commands and the slider
// messages, and confirms slider positions when asked to.
class COwnerWnd : public CWnd {
 public:
  std::vector<Heard> heard;
  CESlider* confirm = nullptr;  // takes its 1124 values with SetPos
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The main window; with dragByBody its client answers as a caption, as the
// panel's frame does.
class CTestFrame : public CFrameWnd {
 public:
  bool dragByBody = false;
  UINT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CTestApp : public CKGApp {
 public:
  long idleCalls = 0;
  BOOL OnIdle(LONG count) override {
    ++idleCalls;
    return CKGApp::OnIdle(count);
  }
};

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs body in the panel's task and waits until everything is idle.
  void InPanel(std::function<void()> body);
  // The main window's message loop is the application's (idle processing).
  void UseAppLoop() { appLoop_ = true; }
  void StartPanel();

  // Screen point of a control's client point.
  POINT Screen(HWND hwnd, int x, int y) const;
  COLORREF At(HWND hwnd, int x, int y) const;
  // The client area as one letter per pixel, rows joined by '\n', with
  // the legend given as (colour, letter) pairs; '?' for other colours.
  std::string Picture(HWND hwnd, int width, int height,
                      const std::vector<std::pair<COLORREF, char>>& legend) const;
  // Resources of the tests' module (the glyph, thumb, layout) or KGMAKER's.
  void UseTestResources();
  void UseProgramResources();
  // The owner's log, then cleared.
  std::vector<Heard> TakeHeard();

  // A control object the fixture keeps until the end of the test.
  template <class T>
  T* Make() {
    controls.push_back(std::make_unique<T>());
    return static_cast<T*>(controls.back().get());
  }

  // The screen's depth, for fixtures that set it before SetUp.
  int screenBits = 8;
  std::unique_ptr<win16::host::Session> session;
  std::vector<std::unique_ptr<CWnd>> controls;
  std::unique_ptr<CTestApp> app;
  CTestFrame* frame = nullptr;
  COwnerWnd* owner = nullptr;
  HINSTANCE programResources = 0;
  HINSTANCE testResources = 0;

 private:
  std::string root_;
  HWND runner_ = 0;
  bool appLoop_ = false;
  bool started_ = false;
};

}  // namespace shelltest
