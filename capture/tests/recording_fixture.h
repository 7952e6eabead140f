// A recording on the virtual screen: one client that collects every chunk,
// the stream decoded as it arrives, and windows to draw into.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "capture_library.h"
#include "session_fixture.h"
#include "stream_decoder.h"
#include "win16/display.h"

namespace streamtest {

inline std::vector<Bytes>& Chunks() {
  static std::vector<Bytes> chunks;
  return chunks;
}

inline void CollectChunk(LPVOID, LPBYTE chunk, WORD length, WORD) {
  if (length < 2) return;
  Chunks().emplace_back(chunk + 2, chunk + length);
}

inline std::vector<WORD>& Notices() {
  static std::vector<WORD> n;
  return n;
}

inline void CollectNotice(LPVOID, WORD code) { Notices().push_back(code); }

class RecordingTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    Chunks().clear();
    Notices().clear();
  }
  void TearDown() override {
    while (Lib().count > 0) StopRecord(-1);
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
  }

  void Boot(win16::display::Mode mode, int w = 320, int h = 240) { win16::display::Boot({w, h, mode}); }

  bool Start(int16_t mode) {
    CaptureClient c{nullptr, &CollectChunk, nullptr, &CollectNotice, mode};
    return StartRecord(&c) > 0;
  }

  // Delivers what is buffered and decodes every chunk not decoded yet.
  void Drain() {
    FlushChunk(1);
    for (; decoded_ < Chunks().size(); ++decoded_) dec.Chunk(Chunks()[decoded_]);
  }

  // The records that a piece of drawing wrote.
  template <class Fn>
  std::vector<Rec> During(Fn fn) {
    Drain();
    size_t mark = dec.recs.size();
    fn();
    Drain();
    return std::vector<Rec>(dec.recs.begin() + long(mark), dec.recs.end());
  }

  static std::vector<int> Ops(const std::vector<Rec>& recs) {
    std::vector<int> out;
    for (const Rec& r : recs) out.push_back(r.op);
    return out;
  }
  static const Rec* Last(const std::vector<Rec>& recs, int op) {
    for (auto it = recs.rbegin(); it != recs.rend(); ++it)
      if (it->op == op) return &*it;
    return nullptr;
  }

  HWND Window(int x, int y, int w, int h) {
    // Each session starts without the class.
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "KGTESTWIN";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("KGTESTWIN", "", WS_POPUP | WS_VISIBLE, x, y, w, h, 0, 0, 0, nullptr);
    EXPECT_NE(hwnd, 0);
    windows_.push_back(hwnd);
    Pump();
    return hwnd;
  }

  static void Pump() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&m);
  }

  Decoder dec;

 private:
  size_t decoded_ = 0;
  std::vector<HWND> windows_;
};

}  // namespace streamtest
