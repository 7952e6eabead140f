// Pictures of the screen and of bitmaps: RGB rows and PNG files.
#include <png.h>

#include <cstdio>
#include <memory>

#include "display_state.h"

namespace win16::gdi {
namespace {

// The cursor goes over a copy of the pixels: (pixel AND mask) XOR mask.
void OverlayCursor(std::vector<BYTE>& rgb, int width, int height) {
  DisplayState& d = DisplayStateRef();
  // A hidden cursor, or one with no shape set yet, leaves the pixels as they are.
  if (!d.cursorShown || d.cursorBits.empty()) return;
  const CURSORSHAPE& c = d.cursor;
  // Both masks lie back to back in cursorBits, so this is the offset of the XOR mask. For 2 bytes
  // a row and 2 rows it is 4, and row 1 of the XOR mask starts at byte 6.
  size_t plane = size_t(c.csWidthBytes) * size_t(c.csHeight);
  for (int y = 0; y < c.csHeight; ++y)
    for (int x = 0; x < c.csWidthBytes * 8; ++x) {
      // The hot spot, not the top left corner, lands on the cursor position.
      int px = d.cursorX - c.csHotX + x, py = d.cursorY - c.csHotY + y;
      // A cursor can hang over an edge; without this test the index below would leave the vector
      // or wrap into a neighbouring row.
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      size_t k = size_t(y) * size_t(c.csWidthBytes) + size_t(x / 8);
      // The leftmost pixel of each mask byte is its highest bit.
      bool a = (d.cursorBits[k] >> (7 - x % 8)) & 1;
      bool xo = (d.cursorBits[plane + k] >> (7 - x % 8)) & 1;
      BYTE* p = &rgb[(size_t(py) * size_t(width) + size_t(px)) * 3];
      // AND 1 with XOR 0 keeps the pixel and AND 1 with XOR 1 inverts it; AND 0 gives black or
      // white by the XOR bit.
      for (int i = 0; i < 3; ++i) p[i] = BYTE((a ? p[i] : 0) ^ (xo ? 0xFF : 0));
    }
}

// Rows run top down without padding, the layout that OverlayCursor and WritePng index by.
std::vector<BYTE> RgbOf(const Surface& s) {
  std::vector<BYTE> rgb(size_t(s.width) * size_t(s.height) * 3);
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      COLORREF c = RgbOfPhysical(s.format, s.Get(x, y));
      BYTE* p = &rgb[(size_t(y) * size_t(s.width) + size_t(x)) * 3];
      p[0] = GetRValue(c);
      p[1] = GetGValue(c);
      p[2] = GetBValue(c);
    }
  }
  return rgb;
}

bool WritePng(const std::string& path, const std::vector<BYTE>& rgb, int width, int height) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back here, so a failure in any later png call runs this
  // cleanup. The jump target must be set before those calls.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(&rgb[size_t(y) * size_t(width) * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a write error may show up only here and must count as
  // failure.
  return std::fclose(f) == 0;
}

}  // namespace
}  // namespace win16::gdi

namespace win16::display {

void ReadScreenRgb(std::string* out, bool withCursor) {
  const gdi::Surface& s = gdi::ScreenSurface();
  std::vector<BYTE> rgb = gdi::RgbOf(s);
  // The cursor is drawn into the copy, so the screen surface keeps its own pixels.
  if (withCursor) gdi::OverlayCursor(rgb, s.width, s.height);
  out->assign(rgb.begin(), rgb.end());
}

bool WriteScreenPng(const std::string& path, bool withCursor) {
  const gdi::Surface& s = gdi::ScreenSurface();
  std::vector<BYTE> rgb = gdi::RgbOf(s);
  if (withCursor) gdi::OverlayCursor(rgb, s.width, s.height);
  return gdi::WritePng(path, rgb, s.width, s.height);
}

bool WriteBitmapPng(HBITMAP bitmap, const std::string& path) {
  auto* bm = gdi::Find<gdi::BitmapObj>(bitmap, gdi::ObjectType::Bitmap);
  if (!bm) return false;
  return gdi::WritePng(path, gdi::RgbOf(bm->surf), bm->surf.width, bm->surf.height);
}

}  // namespace win16::display
