// Feeds arbitrary chunks to PLAYRECORD after a stream reset: whatever the
// bytes, the replay must stay inside its buffers, balance its mapping
// stack and free what it allocated once the playback stops.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "device_mapping.h"
#include "playback_state.h"
#include "win16/faults.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A window DC of its own for every input, so that runs do not depend on
// the state earlier ones left.
struct Surfaces {
  HDC windowDc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  Surfaces() {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    windowDc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    old = SelectObject(windowDc, bitmap);
    DeleteDC(screen);
  }
  ~Surfaces() {
    SelectObject(windowDc, old);
    DeleteDC(windowDc);
    DeleteObject(bitmap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Surfaces surfaces;
  size_t blocks = win16::faults::LiveGlobalBlocks();
  LPBYTE buffer = nullptr;
  if (!StartPlay(0, kWidth, kHeight, 0, nullptr, &buffer, surfaces.windowDc)) __builtin_trap();
  buffer[0] = 59;
  PlayRecord(0, 1, nullptr, 0);
  // Each chunk: its length (16 bits, little-endian), then its bytes.
  size_t at = 0;
  while (at + 2 <= size) {
    size_t n = data[at] | data[at + 1] << 8;
    at += 2;
    if (n > size - at) n = size - at;
    if (n > kRecordBufferSize) n = kRecordBufferSize;
    std::memcpy(buffer, data + at, n);
    at += n;
    PlayRecord(0, static_cast<WORD>(n), nullptr, 0);
    if (DeviceMappingDepth() != 0) __builtin_trap();
  }
  StopPlay();
  if (win16::faults::LiveGlobalBlocks() != blocks) __builtin_trap();
  return 0;
}
