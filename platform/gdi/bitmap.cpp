// Device bitmaps: creation, their device bits, dimensions.
#include <cstring>

#include "gdi_internal.h"
#include "win16/kernel.h"

namespace win16::gdi {
namespace {

// Windows 3.1 kept a bitmap's bits in one global block, at most 16 MB
// less 64 KB.
constexpr int64_t kMaxBitsBytes = 0x00FF0000;

// Accepts one plane of 1, 4, 8 or 24 bits, or four planes of 1 bit; other layouts make the
// creation calls return 0.
bool Supported(int planes, int bits) {
  return (planes == 1 && (bits == 1 || bits == 4 || bits == 8 || bits == 24)) || (planes == 4 && bits == 1);
}

HBITMAP NewBitmap(int w, int h, int planes, int bits) {
  if (w < 0 || h < 0 || !Supported(planes, bits)) return 0;
  // A zero width or height gives a 1 by 1 mono bitmap whatever format was asked for, so callers
  // must read the size back from the object.
  if (w == 0 || h == 0) {
    w = h = 1;
    planes = bits = 1;
  }
  // Computed in 64 bits, since width times height times depth can pass the range of an int.
  if (int64_t((int64_t(w) * bits + 15) / 16 * 2) * h * planes > kMaxBitsBytes) return 0;
  auto bm = std::make_unique<BitmapObj>();
  bm->type = ObjectType::Bitmap;
  // Kept beside the surface because its format alone can't tell four planes from 4 packed bits:
  // both are stored as Planar4 but differ in their device bits.
  bm->planes = planes;
  bm->bitsPixel = bits;
  bm->surf = Surface(w, h, FormatOf(planes, bits), 0);
  return AddObject(std::move(bm));
}

}  // namespace

// Bytes in one row of one plane, rounded up to a whole WORD. 17 mono pixels take 4 bytes and 16
// take 2; 3 pixels of 24 bits take 10, not 9.
int WidthBytes(int width, int bitsPixel) { return ((width * bitsPixel + 15) / 16) * 2; }

PixelFormat FormatOf(int planes, int bits) {
  int total = planes * bits;
  if (total == 1) return PixelFormat::Mono;
  if (total == 4) return PixelFormat::Planar4;
  if (total == 8) return PixelFormat::Index8;
  // Every other total ends up here, so planes and bits must have passed Supported first.
  return PixelFormat::Rgb24;
}

BITMAP HeaderOf(const BitmapObj& bm) {
  BITMAP b{};
  b.bmType = 0;
  b.bmWidth = int16_t(bm.surf.width);
  b.bmHeight = int16_t(bm.surf.height);
  b.bmWidthBytes = int16_t(WidthBytes(bm.surf.width, bm.bitsPixel));
  b.bmPlanes = BYTE(bm.planes);
  b.bmBitsPixel = BYTE(bm.bitsPixel);
  // The header carries no address of the bits; they are read through DeviceBits instead.
  b.bmBits = 0;
  return b;
}

// Packs the surface into rows as an application sees them. A row's planes follow one another
// before the next row starts, and padding bits stay zero. SetDeviceBits is the reverse and must
// keep the same layout.
std::vector<BYTE> DeviceBits(const BitmapObj& bm) {
  const Surface& s = bm.surf;
  const int wb = WidthBytes(s.width, bm.bitsPixel);
  std::vector<BYTE> out(size_t(wb) * size_t(bm.planes) * size_t(s.height), 0);
  for (int32_t y = 0; y < s.height; ++y) {
    auto row = [&](int32_t x) { return s.Get(x, y); };
    BYTE* o = out.data() + size_t(y) * size_t(wb) * size_t(bm.planes);
    if (bm.planes == 4) {
      // Bit p of the pixel goes to plane p: value 5 sets the pixel's bit in planes 0 and 2.
      for (int p = 0; p < 4; ++p)
        for (int32_t x = 0; x < s.width; ++x)
          if ((row(x) >> p) & 1) o[p * wb + x / 8] |= BYTE(0x80 >> (x % 8));
      continue;
    }
    switch (bm.bitsPixel) {
      case 1:
        for (int32_t x = 0; x < s.width; ++x)
          if (row(x) & 1) o[x / 8] |= BYTE(0x80 >> (x % 8));
        break;
      case 4:
        // The even pixel takes the high half of the byte.
        for (int32_t x = 0; x < s.width; ++x) o[x / 2] |= BYTE((row(x) & 15) << (x % 2 ? 0 : 4));
        break;
      case 8:
        std::memcpy(o, s.Row8(y), size_t(s.width));
        break;
      case 24:
        for (int32_t x = 0; x < s.width; ++x) {
          uint32_t v = s.Row32(y)[x];
          // Low byte first, the order in which SetDeviceBits puts them together again.
          o[3 * x] = BYTE(v);
          o[3 * x + 1] = BYTE(v >> 8);
          o[3 * x + 2] = BYTE(v >> 16);
        }
        break;
    }
  }
  return out;
}

void SetDeviceBits(BitmapObj& bm, const BYTE* bits, size_t count) {
  Surface& s = bm.surf;
  const size_t wb = size_t(WidthBytes(s.width, bm.bitsPixel));
  const size_t rowBytes = wb * size_t(bm.planes);
  for (int32_t y = 0; y < s.height; ++y) {
    // Stops at the first row that isn't complete in the input. With 4-byte rows and 10 bytes, rows
    // 0 and 1 are set and row 2, which needs 12, stays as it was.
    if ((size_t(y) + 1) * rowBytes > count) break;
    const BYTE* in = bits + size_t(y) * rowBytes;
    auto set = [&](int32_t x, uint32_t v) { s.Set(x, y, v); };
    if (bm.planes == 4) {
      for (int32_t x = 0; x < s.width; ++x) {
        uint32_t v = 0;
        // Gathers one bit from each plane; the planes of a row are wb bytes apart.
        for (int p = 0; p < 4; ++p) v |= uint32_t((in[size_t(p) * wb + size_t(x / 8)] >> (7 - x % 8)) & 1) << p;
        set(x, v);
      }
      continue;
    }
    switch (bm.bitsPixel) {
      case 1:
        for (int32_t x = 0; x < s.width; ++x) set(x, (in[x / 8] >> (7 - x % 8)) & 1);
        break;
      case 4:
        for (int32_t x = 0; x < s.width; ++x) set(x, (in[x / 2] >> (x % 2 ? 0 : 4)) & 15);
        break;
      case 8:
        std::memcpy(s.Row8(y), in, size_t(s.width));
        break;
      case 24:
        for (int32_t x = 0; x < s.width; ++x)
          set(x, uint32_t(in[3 * x]) | uint32_t(in[3 * x + 1]) << 8 | uint32_t(in[3 * x + 2]) << 16);
        break;
    }
  }
}

// ---- Exported implementations ----------------------------------------------

HBITMAP CreateBitmapImpl(int w, int h, UINT planes, UINT bits, const void* data) {
  HBITMAP hb = NewBitmap(w, h, int(planes), int(bits));
  if (hb && data) {
    auto* bm = Find<BitmapObj>(hb, ObjectType::Bitmap);
    // The size comes from the object, not the arguments, because NewBitmap may have made a 1 by 1
    // bitmap. The caller's buffer must hold all of these bytes, as no length comes with it.
    size_t n = size_t(WidthBytes(bm->surf.width, bm->bitsPixel)) * size_t(bm->planes) * size_t(bm->surf.height);
    SetDeviceBits(*bm, static_cast<const BYTE*>(data), n);
  }
  return hb;
}

HBITMAP CreateBitmapIndirectImpl(const BITMAP* b) {
  if (!b) return 0;
  const void* bits = b->bmBits ? kernel::PointerFromFarAddress(b->bmBits) : nullptr;
  HBITMAP hb = NewBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel);
  if (hb && bits) {
    auto* bm = Find<BitmapObj>(hb, ObjectType::Bitmap);
    // The caller's rows are bmWidthBytes apart; ours are WORD aligned.
    const int wb = WidthBytes(bm->surf.width, bm->bitsPixel) * bm->planes;
    const int src = b->bmWidthBytes * bm->planes;
    // Copies what both row sizes share and leaves the rest zero. A 17-pixel mono row in 3 bytes
    // fills the first 3 of our 4, so the next row still starts in the right place.
    std::vector<BYTE> tmp(size_t(wb) * size_t(bm->surf.height), 0);
    for (int y = 0; y < bm->surf.height; ++y)
      std::memcpy(&tmp[size_t(y) * size_t(wb)], static_cast<const BYTE*>(bits) + size_t(y) * size_t(src),
                  size_t(std::min(wb, src)));
    SetDeviceBits(*bm, tmp.data(), tmp.size());
  }
  return hb;
}

HBITMAP CreateCompatibleBitmapImpl(HDC hdc, int w, int h) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  // The bitmap takes the DC's own format; for a planar DC that means four planes of 1 bit, not 4
  // packed bits.
  PixelFormat f = DcFormat(*dc);
  switch (f) {
    case PixelFormat::Mono: return NewBitmap(w, h, 1, 1);
    case PixelFormat::Planar4: return NewBitmap(w, h, 4, 1);
    case PixelFormat::Index8: return NewBitmap(w, h, 1, 8);
    case PixelFormat::Rgb24: return NewBitmap(w, h, 1, 24);
  }
  return 0;
}

// The bitmap is an ordinary compatible one and gets no special treatment for being discardable.
HBITMAP CreateDiscardableBitmapImpl(HDC hdc, int w, int h) { return CreateCompatibleBitmapImpl(hdc, w, h); }

LONG GetBitmapBitsImpl(HBITMAP hb, LONG count, void* out) {
  auto* bm = Find<BitmapObj>(hb, ObjectType::Bitmap);
  if (!bm || count <= 0 || !out) return 0;
  std::vector<BYTE> bits = DeviceBits(*bm);
  // A short count cuts the copy anywhere, even within a row, and the return value is the number of
  // bytes copied.
  size_t n = std::min(size_t(count), bits.size());
  std::memcpy(out, bits.data(), n);
  return LONG(n);
}

LONG SetBitmapBitsImpl(HBITMAP hb, DWORD count, const void* in) {
  auto* bm = Find<BitmapObj>(hb, ObjectType::Bitmap);
  // Stock bitmaps are shared, so writing to them is refused.
  if (!bm || !in || bm->stock) return 0;
  size_t total = size_t(WidthBytes(bm->surf.width, bm->bitsPixel)) * size_t(bm->planes) * size_t(bm->surf.height);
  size_t n = std::min(size_t(count), total);
  // A partial last row is kept whole from the old bits.
  std::vector<BYTE> bits = DeviceBits(*bm);
  // The new bytes are laid over a full copy of the old ones because SetDeviceBits skips incomplete
  // rows. With 4-byte rows and 10 bytes, row 2 gets 2 new bytes followed by 2 old ones.
  std::memcpy(bits.data(), in, n);
  SetDeviceBits(*bm, bits.data(), bits.size());
  return LONG(n);
}

DWORD SetBitmapDimensionImpl(HBITMAP hb, int x, int y) {
  auto* bm = Find<BitmapObj>(hb, ObjectType::Bitmap);
  if (!bm) return 0;
  // The old x is in the low word and y in the high word. The pair is only stored for the
  // application and doesn't affect the pixels.
  DWORD old = MAKELONG(bm->dimX, bm->dimY);
  bm->dimX = int16_t(x);
  bm->dimY = int16_t(y);
  return old;
}

DWORD GetBitmapDimensionImpl(HBITMAP hb) {
  auto* bm = Find<BitmapObj>(hb, ObjectType::Bitmap);
  return bm ? MAKELONG(bm->dimX, bm->dimY) : 0;
}

}  // namespace win16::gdi
