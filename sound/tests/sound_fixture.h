// A session for the sound library: the file back end, a notify window
// whose "message loop" hands the device messages to ProcessFAVMessage,
// and a record of what the library showed and posted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kgsound.h"
#include "notify.h"
#include "session_fixture.h"
#include "ui.h"

namespace kgsound::testing {

constexpr HWND kPanel = 0x0777;

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class SoundTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    Lib() = Library{};
    win16::mmsystem::SetNotifySink([this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
      EXPECT_EQ(w, kPanel);
      queue.push_back({m, wp, lp});
    });
    SetUiObserver([this](const UiEvent& e) {
      if (e.kind == UiEvent::Done) {
        EXPECT_EQ(e.window, kPanel);
        queue.push_back({WM_SOUND_DONE, 0, 0});
      } else if (e.kind == UiEvent::Error) {
        errors.push_back(e.code);
      } else {
        problems.push_back(e.text);
      }
    });
  }
  void TearDown() override {
    SetUiObserver(nullptr);
    Lib() = Library{};
  }

  void WinIni(const std::string& lines) {
    session.WriteFile("C:\\WINDOWS\\WIN.INI", "[QWIX]\r\n" + lines);
  }
  void Load() { ASSERT_TRUE(LoadSndToolkit()); }

  // The panel's message loop: every posted message in order.
  void Pump() {
    while (!queue.empty()) {
      Posted p = queue.front();
      queue.pop_front();
      handled.push_back(p.message);
      if (p.message == WM_SOUND_DONE)
        ++soundDone;
      else if (Lib().loaded)
        EXPECT_EQ(ProcessFAVMessage(p.message, p.wParam, p.lParam), 0) << p.message;
      else
        EXPECT_EQ(ProcessFAVMessage(p.message, p.wParam, p.lParam), 1) << p.message;
    }
  }
  // Moves the clock on in steps, pumping after each.
  void Run(DWORD ms, DWORD step = 10) {
    Pump();
    for (DWORD t = 0; t < ms; t += step) {
      win16::clock::Advance(std::min(step, ms - t));
      Pump();
    }
  }
  // Runs until WM_SOUND_DONE, at most `limit` ms; false when it never came.
  bool RunUntilDone(DWORD limit = 600000) {
    for (DWORD t = 0; t < limit && soundDone == 0; t += 10) Run(10);
    return soundDone > 0;
  }

  std::deque<Posted> queue;
  std::vector<UINT> handled;
  std::vector<WORD> errors;
  std::vector<std::string> problems;
  int soundDone = 0;
};

inline SoundFormat Pcm8(WORD rate = 11025, WORD channels = 1) {
  return SoundFormat{rate, 8, channels, SOUND_COMPRESSION_NONE};
}

// The data chunk of a WAVE file that the output back end wrote.
inline std::string PlayedBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return s.size() >= 44 ? s.substr(44) : std::string();
}

}  // namespace kgsound::testing
