// Pixel storage shared by device bitmaps and the display's framebuffer.
//
// Every pixel is one physical value: 0/1 for monochrome, the colour index
// for the 16-colour planar and the 256-colour palette formats, and
// 0x00RRGGBB for 24 bits. The indexed formats keep one byte per pixel and
// 24 bits one 32-bit word, so that a blit moves no more bytes than the
// screen has. Raster operations work on these values bit by bit, as the
// hardware did on its planes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace win16::gdi {

enum class PixelFormat : uint8_t { Mono, Planar4, Index8, Rgb24 };

inline uint32_t FormatMask(PixelFormat f) {
  switch (f) {
    case PixelFormat::Mono: return 1;
    case PixelFormat::Planar4: return 0xF;
    case PixelFormat::Index8: return 0xFF;
    case PixelFormat::Rgb24: return 0xFFFFFF;
  }
  return 0;
}

class Surface {
 public:
  int32_t width = 0;
  int32_t height = 0;
  PixelFormat format = PixelFormat::Mono;

  Surface() = default;
  Surface(int32_t w, int32_t h, PixelFormat f, uint32_t fill = 0) : width(w), height(h), format(f) {
    Allocate();
    Fill(fill);
  }
  Surface(const Surface& o) : width(o.width), height(o.height), format(o.format) {
    Allocate();
    if (Bytes()) std::memcpy(Data(), o.Data(), Bytes());
  }
  Surface& operator=(const Surface& o) {
    if (this != &o) *this = Surface(o);
    return *this;
  }
  Surface(Surface&&) noexcept = default;
  Surface& operator=(Surface&&) noexcept = default;

  // One 32-bit word a pixel (24 bits) or one byte (the indexed formats).
  bool Wide() const { return format == PixelFormat::Rgb24; }
  size_t PixelBytes() const { return Wide() ? 4 : 1; }
  size_t Stride() const { return size_t(width) * PixelBytes(); }
  size_t Bytes() const { return Stride() * size_t(height); }

  // Row y in its storage type: Row8 for the indexed formats, Row32 for 24 bits.
  uint8_t* Row8(int32_t y) { return Data() + size_t(y) * Stride(); }
  const uint8_t* Row8(int32_t y) const { return Data() + size_t(y) * Stride(); }
  uint32_t* Row32(int32_t y) { return reinterpret_cast<uint32_t*>(Row8(y)); }
  const uint32_t* Row32(int32_t y) const { return reinterpret_cast<const uint32_t*>(Row8(y)); }
  template <class T>
  T* RowOf(int32_t y) {
    return reinterpret_cast<T*>(Row8(y));
  }
  template <class T>
  const T* RowOf(int32_t y) const {
    return reinterpret_cast<const T*>(Row8(y));
  }

  uint32_t Get(int32_t x, int32_t y) const { return Wide() ? Row32(y)[x] : Row8(y)[x]; }
  void Set(int32_t x, int32_t y, uint32_t v) {
    if (Wide())
      Row32(y)[x] = v;
    else
      Row8(y)[x] = uint8_t(v);
  }
  void Fill(uint32_t v) {
    if (!Wide()) {
      if (Bytes()) std::memset(Data(), int(v & 0xFF), Bytes());
      return;
    }
    uint32_t* p = Row32(0);
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) p[i] = v;
  }
  uint32_t Mask() const { return FormatMask(format); }

 private:
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(store_.data()) + offset_; }
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(store_.data()) + offset_; }

  // Large surfaces start at staggered offsets within a 4 KiB page: a copy
  // between two buffers whose addresses differ by a multiple of 4 KiB runs
  // several times slower on common CPUs (4K aliasing of loads and stores).
  void Allocate() {
    size_t bytes = Bytes();
    if (bytes < kStaggerFrom) {
      store_.assign((bytes + 3) / 4, 0);
      offset_ = 0;
      return;
    }
    store_.assign((bytes + kPage) / 4 + 1, 0);
    static std::atomic<unsigned> colour{0};
    uintptr_t want = (uintptr_t(colour++ % 7) * 576 + 64) % kPage;
    uintptr_t at = reinterpret_cast<uintptr_t>(store_.data()) % kPage;
    offset_ = size_t((want + kPage - at) % kPage);
  }

  static constexpr size_t kPage = 4096;
  static constexpr size_t kStaggerFrom = 16384;
  std::vector<uint32_t> store_;
  size_t offset_ = 0;  // bytes, a multiple of 4
};

}  // namespace win16::gdi
