// A running playback for tests: a hidden window whose DC is a memory
// bitmap, so that both surfaces can be read, and a record writer whose
// caches stay in step with the library's reader.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codec_state.h"
#include "playback_state.h"
#include "record_writer.h"
#include "session_fixture.h"
#include "win16/display.h"

namespace playtest {

using Bytes = std::vector<BYTE>;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

inline LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class PlaybackTest : public win16::testing::SessionTest {
 protected:
  virtual win16::display::Mode DisplayMode() const { return win16::display::Mode::Palette8; }

  void SetUp() override {
    win16::display::Boot({640, 480, DisplayMode()});
    WNDCLASS wc{};
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "PLAYTEST";
    RegisterClass(&wc);
    window = CreateWindow("PLAYTEST", "", WS_POPUP, 0, 0, kWidth, kHeight, 0, 0, 0, nullptr);
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    windowDc = CreateCompatibleDC(screen);
    windowBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    DeleteDC(screen);
    oldWindowBitmap = SelectObject(windowDc, windowBitmap);
    off = StartPlay(window, kWidth, kHeight, 0, &playValue, &buffer, windowDc);
    ASSERT_NE(off, 0);
    PatBlt(off, 0, 0, kWidth, kHeight, WHITENESS);
    PatBlt(windowDc, 0, 0, kWidth, kHeight, WHITENESS);
    ASSERT_TRUE(CodecInit(&writerState));
  }

  void TearDown() override {
    StopPlay();
    CodecRelease(&writerState);
    SelectObject(windowDc, oldWindowBitmap);
    DeleteDC(windowDc);
    DeleteObject(windowBitmap);
    DestroyWindow(window);
    Play().cursorShown = false;
    SetPlayWindowOrg(0, 0);
  }

  // Copies raw record bytes into the record buffer and plays them.
  WORD PlayBytes(const Bytes& records) {
    std::memcpy(buffer, records.data(), records.size());
    return PlayRecord(0, static_cast<WORD>(records.size()), nullptr, 0);
  }

  // Plays one chunk written with the test's writer.
  WORD PlayWritten(const std::function<void(RecordWriter&)>& write) { return PlayBytes(Write(write)); }

  Bytes Write(const std::function<void(RecordWriter&)>& write) {
    writer.Clear();
    write(writer);
    Bytes out(writer.Chunk() + 2, writer.Chunk() + 2 + writer.RecordBytes());
    writer.Clear();
    return out;
  }

  // Starts the stream as a recording does: both sides reset their caches,
  // and the clip region of the drawing DC follows.
  void Reset() {
    CodecRelease(&writerState);
    ASSERT_TRUE(CodecInit(&writerState));
    ASSERT_EQ(PlayWritten([](RecordWriter& w) {
                w.BeginRecord(59);
                w.BeginRecord(52);
                w.PutBox(0, 0, kWidth, kHeight);
              }),
              kPlayOk);
  }

  // Rows of '#' (black), '.' (white) and '?' (anything else).
  static std::string Picture(HDC dc, int x0, int y0, int w, int h) {
    std::string s;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        s += c == RGB(0, 0, 0) ? '#' : c == RGB(255, 255, 255) ? '.' : '?';
      }
      s += '\n';
    }
    return s;
  }

  static bool SameSurface(HDC a, HDC b, int w = kWidth, int h = kHeight) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (GetPixel(a, x, y) != GetPixel(b, x, y)) return false;
    return true;
  }

  HWND window = 0;
  HDC windowDc = 0;
  HBITMAP windowBitmap = 0;
  HGDIOBJ oldWindowBitmap = 0;
  HDC off = 0;
  DWORD playValue = 1;
  LPBYTE buffer = nullptr;
  RecordCodecState writerState{};
  RecordWriter writer{writerState};
};

}  // namespace playtest
