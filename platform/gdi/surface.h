// Pixel storage shared by device bitmaps and the display's framebuffer.
//
// Every pixel is one 32-bit physical value: 0/1 for monochrome, the colour
// index for the 16-colour planar and the 256-colour palette formats, and
// 0x00RRGGBB for 24 bits. Raster operations work on these values bit by
// bit, as the hardware did on its planes.
#pragma once

#include <cstdint>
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

struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  PixelFormat format = PixelFormat::Mono;
  std::vector<uint32_t> px;

  Surface() = default;
  Surface(int32_t w, int32_t h, PixelFormat f, uint32_t fill = 0)
      : width(w), height(h), format(f), px(size_t(w) * size_t(h), fill) {}
  uint32_t* Row(int32_t y) { return px.data() + size_t(y) * size_t(width); }
  const uint32_t* Row(int32_t y) const { return px.data() + size_t(y) * size_t(width); }
  uint32_t Mask() const { return FormatMask(format); }
};

}  // namespace win16::gdi
