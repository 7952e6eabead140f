// A session for the sound library: the file back end, a notify window
// of the host task whose procedure hands the device messages to
// ProcessFAVMessage, and the boxes the library showed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kgsound.h"
#include "session_fixture.h"

namespace kgsound::testing {

inline SoundFormat Pcm8(WORD rate = 11025, WORD channels = 1) {
  return SoundFormat{rate, 8, channels, SOUND_COMPRESSION_NONE};
}

// The data chunk of a WAVE file that the output back end wrote.
inline std::string PlayedBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return s.size() >= 44 ? s.substr(44) : std::string();
}

inline bool IsDeviceMessage(UINT m) { return m >= MM_WOM_OPEN && m <= MM_WIM_DATA; }

class SoundTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    // The library's own module, for its strings and its dialog.
    dll = LoadLibrary(session.InstallModule("KGSOUND1.DLL", "C:\\KINOGLYPH").c_str());
    ASSERT_GT(dll, 32);
    ResetLibrary();
    Current() = this;
    WNDCLASS wc{};
    wc.lpfnWndProc = &PanelProc;
    wc.lpszClassName = "SoundPanel";
    RegisterClass(&wc);
    panel = CreateWindow("SoundPanel", "Panel", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_TRUE(panel);
  }
  void TearDown() override {
    Lib() = Library{};
    Current() = nullptr;
    FreeLibrary(dll);
  }

  // A fresh library state that still knows its module.
  void ResetLibrary() {
    Lib() = Library{};
    Lib().instance = dll;
  }
  void WinIni(const std::string& lines) {
    session.WriteFile("C:\\WINDOWS\\WIN.INI", "[QWIX]\r\n" + lines);
  }
  void Load() { ASSERT_TRUE(LoadSndToolkit()); }

  // The panel's message loop: every posted message in order.
  void Pump() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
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

  // The codes of the library's error boxes shown so far, found by their
  // texts in the library's strings.
  std::vector<WORD> Errors() const {
    std::vector<WORD> codes;
    for (const auto& box : win16::user::MessageBoxLog()) {
      if (box.caption != Text(1)) continue;
      EXPECT_EQ(box.owner, 0);
      EXPECT_EQ(box.type, static_cast<UINT>(MB_TASKMODAL | MB_ICONWARNING));
      WORD code = 0;
      for (DWORD id = SNDERR_NOWINDOW; id <= SNDERR_REALMODE && !code; ++id)
        if (Text(static_cast<UINT>(id)) == box.text) code = static_cast<WORD>(id);
      EXPECT_NE(code, 0) << box.text;
      codes.push_back(code);
    }
    return codes;
  }
  // The texts of the "Sound" boxes of playback.
  std::vector<std::string> Problems() const {
    std::vector<std::string> texts;
    for (const auto& box : win16::user::MessageBoxLog())
      if (box.caption == "Sound") {
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
        texts.push_back(box.text);
      }
    return texts;
  }
  void ClearBoxes() { win16::user::MessageBoxLog().clear(); }
  std::string Text(UINT id) const {
    char s[256] = "";
    LoadString(dll, id, s, sizeof s);
    return s;
  }

  HINSTANCE dll = 0;
  HWND panel = 0;
  std::vector<UINT> handled;
  int soundDone = 0;

 private:
  static SoundTest*& Current() {
    static SoundTest* current = nullptr;
    return current;
  }
  static LRESULT PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SoundTest* t = Current();
    if (!t || (!IsDeviceMessage(msg) && msg != WM_SOUND_DONE))
      return DefWindowProc(hwnd, msg, wParam, lParam);
    t->handled.push_back(msg);
    if (msg == WM_SOUND_DONE) {
      EXPECT_EQ(wParam, 0);
      EXPECT_EQ(lParam, 0);
      ++t->soundDone;
    } else {
      EXPECT_EQ(ProcessFAVMessage(msg, wParam, lParam), Lib().loaded ? 0 : 1) << msg;
    }
    return 0;
  }
};

}  // namespace kgsound::testing
