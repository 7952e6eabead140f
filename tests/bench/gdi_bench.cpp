// GDI's speed on the 8-bit display against the physical limit: memcpy and
// memset of the same bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "win16.h"
#include "win16/display.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Screen {
  Screen() {
    // The display has to be up before a DC for it is created.
    win16::display::Boot({kWidth, kHeight, win16::display::Mode::Palette8});
    screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    memory = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, kWidth, kHeight, WHITENESS);
  }
  ~Screen() {
    // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first; the
    // DCs follow.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    DeleteDC(screen);
  }
  HDC screen, memory;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// Source and destination lie apart by no multiple of 4 KiB: two buffers
// of their own would both start on a page boundary, and such a copy runs
// many times slower on common CPUs (4K aliasing), which is no limit of the
// memory.
void BM_Memcpy(benchmark::State& state) {
  constexpr size_t n = kWidth * kHeight;
  std::vector<BYTE> buf(2 * n + 4096, 1);
  BYTE* a = buf.data();
  // n is 307200, exactly 75 pages of 4 KiB, so n alone would leave both ends at the same page
  // offset; the extra 1088 moves them apart. The copy ends at 2n + 1088, within the 4096 spare
  // bytes.
  BYTE* b = buf.data() + n + 1088;
  for (auto _ : state) {
    std::memcpy(b, a, n);
    // Together these two make the compiler treat the copied bytes as read, so it cannot drop the
    // copy as dead.
    benchmark::DoNotOptimize(b);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_Memcpy);

void BM_Memset(benchmark::State& state) {
  std::vector<BYTE> a(kWidth * kHeight);
  BYTE v = 0;
  for (auto _ : state) {
    // The value changes with each pass and wraps from 255 to 0, so successive fills do not store
    // the same bytes.
    std::memset(a.data(), ++v, a.size());
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * a.size());
}
BENCHMARK(BM_Memset);

void BM_BitBltSrcCopy(benchmark::State& state) {
  Screen s;
  for (auto _ : state) BitBlt(s.screen, 0, 0, kWidth, kHeight, s.memory, 0, 0, SRCCOPY);
  // A pixel is one byte in Palette8 mode, so width times height is the byte count and the rate
  // compares directly with BM_Memcpy.
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BitBltSrcCopy);

void BM_PatBltPatCopy(benchmark::State& state) {
  Screen s;
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  // Brush creation and selection stay outside the loop, so that only the fills are timed.
  HGDIOBJ old = SelectObject(s.screen, brush);
  for (auto _ : state) PatBlt(s.screen, 0, 0, kWidth, kHeight, PATCOPY);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
  // The brush must leave the DC before it is deleted, and this has to happen while s still owns
  // the DC.
  SelectObject(s.screen, old);
  DeleteObject(brush);
}
BENCHMARK(BM_PatBltPatCopy);

void BM_TextOut(benchmark::State& state) {
  Screen s;
  HFONT font = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "Arial");
  HGDIOBJ old = SelectObject(s.screen, font);
  const char text[] = "The quick brown fox jumps over the lazy dog 0123456789";
  for (auto _ : state)
    for (int y = 0; y < kHeight; y += 20) TextOut(s.screen, 0, y, text, sizeof text - 1);
  // Items are characters: 480 / 20 = 24 lines of 54 characters make 1296 per pass. The terminating
  // zero is neither drawn nor counted.
  state.SetItemsProcessed(state.iterations() * (kHeight / 20) * (sizeof text - 1));
  SelectObject(s.screen, old);
  DeleteObject(font);
}
BENCHMARK(BM_TextOut);

void BM_PolygonFill(benchmark::State& state) {
  Screen s;
  POINT star[10];
  for (int i = 0; i < 10; ++i) {
    // Steps of 36 degrees with radii alternating between 230 and 100 give a five-pointed star
    // around (320, 240). Its top is at y = 10, and all points lie on the screen. The outline does
    // not cross itself, so the polygon fill mode makes no difference.
    double a = i * 3.14159265 / 5, r = (i % 2) ? 100 : 230;
    star[i].x = static_cast<int16_t>(320 + r * std::sin(a));
    star[i].y = static_cast<int16_t>(240 - r * std::cos(a));
  }
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(s.screen, brush);
  for (auto _ : state) Polygon(s.screen, star, 10);
  // One item is one whole star, not a pixel or a byte, so this rate does not compare with the
  // memory limits above.
  state.SetItemsProcessed(state.iterations());
  SelectObject(s.screen, old);
  DeleteObject(brush);
}
BENCHMARK(BM_PolygonFill);

}  // namespace

BENCHMARK_MAIN();
