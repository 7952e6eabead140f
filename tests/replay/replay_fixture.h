// A recording replayed as it is made: KGCAPTR1 records the virtual screen,
// every chunk it delivers goes straight to KGRENDR1, and after each
// delivery the playback's off-screen picture must equal the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture_client.h"
#include "session_fixture.h"
#include "stream_decoder.h"
#include "win16/display.h"
#include "win16/task.h"

namespace replaytest {

using StartPlayProc = win16::Proc<HDC(HWND, int16_t, int16_t, int16_t, DWORD*, LPBYTE*, HDC)>;
using StopPlayProc = win16::Proc<void()>;
using PlayRecordProc = win16::Proc<WORD(DWORD, WORD, win16::Proc<void(DWORD)>, DWORD)>;
using BracketProc = win16::Proc<void()>;
using ScreenShotProc = win16::Proc<void()>;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

struct Param {
  win16::display::Mode display;
  int16_t captureMode;
};

inline std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  const char* d = info.param.display == win16::display::Mode::Palette8   ? "Palette8"
                  : info.param.display == win16::display::Mode::Planar16 ? "Planar16"
                                                                         : "Rgb24";
  return std::string(d) + "Mode" + std::to_string(info.param.captureMode);
}

// What the delivery callback compares; the first difference is kept.
struct Replayer {
  PlayRecordProc playRecord;
  BracketProc beginPaint;
  BracketProc endPaint;
  HDC off = 0;
  LPBYTE buffer = nullptr;
  int chunks = 0;
  int records = 0;
  int checks = 0;  // deliveries at which the replay was compared
  WORD firstError = 0;
  std::string firstMismatch;
  // The stream as decoded so far; KG_REPLAY_TRACE=1 prints every chunk's
  // records, for finding which record leaves the replay behind.
  streamtest::Decoder* stream = nullptr;
  bool trace = false;
};

inline Replayer& R() {
  static Replayer r;
  return r;
}

// The off-screen picture as RGB triples, top row first.
inline std::string OffscreenRgb(HDC off) {
  HBITMAP bm = static_cast<HBITMAP>(SelectObject(off, CreateBitmap(1, 1, 1, 1, nullptr)));
  BITMAPINFOHEADER h{40, kScreenWidth, kScreenHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const size_t row = size_t(kScreenWidth) * 3;  // a multiple of 4
  std::string dib(row * kScreenHeight, '\0');
  GetDIBits(off, bm, 0, kScreenHeight, dib.data(), reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS);
  DeleteObject(SelectObject(off, bm));
  // DIB rows go bottom up with blue, green, red; the screen's top down
  // with red, green, blue.
  std::string rgb(dib.size(), '\0');
  for (int y = 0; y < kScreenHeight; ++y) {
    const char* in = dib.data() + row * size_t(kScreenHeight - 1 - y);
    char* out = rgb.data() + row * size_t(y);
    for (size_t x = 0; x < row; x += 3) {
      out[x] = in[x + 2];
      out[x + 1] = in[x + 1];
      out[x + 2] = in[x];
    }
  }
  return rgb;
}

inline std::string Compare(HDC off) {
  std::string screen;
  win16::display::ReadScreenRgb(&screen, false);
  std::string replay = OffscreenRgb(off);
  if (screen.size() != replay.size()) return "sizes differ";
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < screen.size(); i += 3)
    if (std::memcmp(&screen[i], &replay[i], 3) != 0) {
      if (differ++ == 0) first = i / 3;
    }
  if (differ == 0) return {};
  char what[160];
  std::snprintf(what, sizeof what, "%zu pixels differ, first at (%zu, %zu): screen %02X%02X%02X replay %02X%02X%02X",
                differ, first % kScreenWidth, first / kScreenWidth, BYTE(screen[first * 3]),
                BYTE(screen[first * 3 + 1]), BYTE(screen[first * 3 + 2]), BYTE(replay[first * 3]),
                BYTE(replay[first * 3 + 1]), BYTE(replay[first * 3 + 2]));
  return what;
}

// Whether the records so far end where one recorded call ends. A delivery
// can come after any record, also in the middle of the records of one
// call (its state, its bitmap pieces, the blocks of a grab), when the screen
// already shows the whole call and the replay cannot yet. Every recorded
// call ends with the cursor report, so a chunk whose last record is a cursor
// position (58) ends between calls; after any other delivery the fixture
// moves the cursor by a pixel, so that the end of the call in progress
// reports it and delivers a chunk that can be checked.
inline bool EndsBetweenCalls(const streamtest::Decoder& d) {
  return !d.InSequence() && !d.recs.empty() && d.recs.back().op == 58;
}

inline void NudgeCursor() {
  POINT p;
  GetCursorPos(&p);
  SetCursorPos(p.x ^ 1, p.y);
}

inline void OnChunk(LPVOID, LPBYTE chunk, WORD length, WORD) {
  Replayer& r = R();
  if (length < 2 || r.firstError) return;
  WORD n = static_cast<WORD>(length - 2);
  std::memcpy(r.buffer, chunk + 2, n);
  ++r.chunks;
  r.records += n;
  size_t from = r.stream->recs.size();
  r.stream->Chunk(streamtest::Bytes(chunk + 2, chunk + length));
  if (r.trace) {
    std::string line = "chunk " + std::to_string(r.chunks) + ":";
    for (size_t i = from; i < r.stream->recs.size(); ++i) {
      const streamtest::Rec& rec = r.stream->recs[i];
      line += "\n  " + std::to_string(rec.op);
      for (size_t k = 0; k < rec.v.size() && k < 12; ++k) line += " " + std::to_string(rec.v[k]);
      if (rec.v.size() > 12) line += " ...";
      if (!rec.raw.empty()) {
        line += " '";
        for (BYTE c : rec.raw) line += c >= 32 && c < 127 ? std::string(1, char(c)) : ".";
        line += "'";
      }
      if (!rec.bits.empty()) line += " [" + std::to_string(rec.bits.size()) + " bytes]";
    }
    std::printf("%s\n", line.c_str());
  }
  WORD result = r.playRecord(0, n, nullptr, 0);
  if (result != 0) {
    r.firstError = result;
    return;
  }
  if (!EndsBetweenCalls(*r.stream)) {
    NudgeCursor();
    return;
  }
  if (!r.firstMismatch.empty()) return;
  ++r.checks;
  std::string diff = Compare(r.off);
  if (!diff.empty()) r.firstMismatch = "after chunk " + std::to_string(r.chunks) + ": " + diff;
  if (r.trace && !diff.empty()) std::printf("  -> %s\n", diff.c_str());
}

inline LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ReplayTest : public win16::testing::SessionTest, public ::testing::WithParamInterface<Param> {
 protected:
  void SetUp() override {
    delete R().stream;
    R() = Replayer{};
    R().stream = new streamtest::Decoder;
    R().trace = std::getenv("KG_REPLAY_TRACE") != nullptr;
    win16::display::Boot({kScreenWidth, kScreenHeight, GetParam().display});
    capture_ = LoadLibrary(session.InstallModule("KGCAPTR1.DLL", "C:\\KINOGLYPH").c_str());
    playback_ = LoadLibrary(session.InstallModule("KGRENDR1.DLL", "C:\\KINOGLYPH").c_str());
    ASSERT_GT(capture_, 32);
    ASSERT_GT(playback_, 32);
    drawingCaptured_ = static_cast<bool>(GetProcAddress(capture_, "DOPATBLT"));
    startRecord_ = StartRecordProc(GetProcAddress(capture_, "STARTRECORD"));
    stopRecord_ = StopRecordProc(GetProcAddress(capture_, "STOPRECORD"));
    screenShot_ = ScreenShotProc(GetProcAddress(capture_, "SCREENSHOT"));
    startPlay_ = StartPlayProc(GetProcAddress(playback_, "STARTPLAY"));
    stopPlay_ = StopPlayProc(GetProcAddress(playback_, "STOPPLAY"));
    R().playRecord = PlayRecordProc(GetProcAddress(playback_, "PLAYRECORD"));
    R().beginPaint = BracketProc(GetProcAddress(playback_, "PLAYBEGINPAINT"));
    R().endPaint = BracketProc(GetProcAddress(playback_, "PLAYENDPAINT"));
    ASSERT_TRUE(startRecord_ && stopRecord_ && startPlay_ && stopPlay_ && R().playRecord);

    WNDCLASS wc{};
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "PLAYBACK";
    RegisterClass(&wc);
    playWindow_ = CreateWindow("PLAYBACK", "", WS_POPUP, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0, nullptr);
    // The playback window's DC is a bitmap of its own, off the screen, so
    // the replay cannot change what it is compared with.
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    windowDc_ = CreateCompatibleDC(screen);
    windowBitmap_ = CreateCompatibleBitmap(screen, kScreenWidth, kScreenHeight);
    SelectObject(windowDc_, windowBitmap_);
    int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    R().off = startPlay_(playWindow_, kScreenWidth, kScreenHeight, int16_t(bits), nullptr, &R().buffer, windowDc_);
    ASSERT_NE(R().off, 0);
    // The replay starts from the screen as it is.
    BitBlt(R().off, 0, 0, kScreenWidth, kScreenHeight, screen, 0, 0, SRCCOPY);
    DeleteDC(screen);
    CaptureClient client{nullptr, &OnChunk, nullptr, nullptr, GetParam().captureMode};
    client_ = client;
    id_ = startRecord_(&client_);
    ASSERT_GT(id_, 0);
  }

  void TearDown() override {
    if (id_ > 0) stopRecord_(id_);
    if (stopPlay_) stopPlay_();
    if (windowDc_) DeleteDC(windowDc_);
    if (windowBitmap_) DeleteObject(windowBitmap_);
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
    if (playWindow_) DestroyWindow(playWindow_);
    if (capture_ > 32) FreeLibrary(capture_);
    if (playback_ > 32) FreeLibrary(playback_);
    delete R().stream;
    R().stream = nullptr;
  }

  // Lets timers, painting and deliveries happen for a while.
  static void Settle(int ms = 300) {
    for (int t = 0; t < ms; t += 55) {
      win16::clock::Advance(55);
      MSG m;
      while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
  }

  HWND Window(const char* cls, DWORD style, int x, int y, int w, int h, WNDPROC proc = &PlainProc,
              HBRUSH background = 0) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = background ? background : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = cls;
    RegisterClass(&wc);
    HWND hwnd = CreateWindow(cls, "Scen", style | WS_VISIBLE, x, y, w, h, 0, 0, 0, nullptr);
    windows_.push_back(hwnd);
    Settle(60);
    return hwnd;
  }

  // Ends the scene: delivers what is buffered and checks the replay.
  void Finish() {
    Settle(200);
    if (R().firstMismatch.empty() && !R().firstError) {
      // One more delivery, so the check covers the scene's last drawing.
      if (screenShot_) screenShot_();
      Settle(120);
    }
    EXPECT_EQ(R().firstError, 0) << "chunk " << R().chunks;
    EXPECT_EQ(R().firstMismatch, "");
    EXPECT_GT(R().checks, 0);
    if (R().trace) std::printf("%d chunks, %d checked\n", R().chunks, R().checks);
    EXPECT_EQ(Compare(R().off), "");
  }

  using StartRecordProc = win16::Proc<int16_t(CaptureClient*)>;
  using StopRecordProc = win16::Proc<void(int16_t)>;

  HINSTANCE capture_ = 0;
  HINSTANCE playback_ = 0;
  StartRecordProc startRecord_;
  StopRecordProc stopRecord_;
  ScreenShotProc screenShot_;
  StartPlayProc startPlay_;
  StopPlayProc stopPlay_;
  HWND playWindow_ = 0;
  HDC windowDc_ = 0;
  HBITMAP windowBitmap_ = 0;
  CaptureClient client_{};
  int16_t id_ = 0;
  bool drawingCaptured_ = false;
  std::vector<HWND> windows_;
};

}  // namespace replaytest
