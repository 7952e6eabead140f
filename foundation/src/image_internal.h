// What the image code shares between its files.
#pragma once

#include <win16.h>

namespace foundation::detail {

// A DC on the screen for the time of one operation.
class ScreenDC {
 public:
  ScreenDC();
  ~ScreenDC();
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  operator HDC() const { return dc_; }  // NOLINT

 private:
  HDC dc_ = 0;
  bool created_ = false;
};

// Bytes of one row of DIB bits, padded to 32 bits.
inline DWORD DibRowBytes(LONG width, WORD bitCount) {
  return static_cast<DWORD>((uint64_t(width) * bitCount + 31) / 32 * 4);
}

// Colour-table entries of a header: its count, or 2 to the bit count
// below 24 bits when the count is 0.
inline DWORD DibColorCount(const BITMAPINFOHEADER& h) {
  if (h.biClrUsed) return h.biClrUsed;
  return h.biBitCount < 24 ? DWORD(1) << h.biBitCount : 0;
}

// The header describes a picture GDI can take (1, 4, 8 or 24 bits, one
// plane, a size within 16 bits, a colour table of at most 256 entries)
// and its bits fit the bytes there are.
bool DibBitsFit(const BITMAPINFOHEADER& h, DWORD available);

}  // namespace foundation::detail
