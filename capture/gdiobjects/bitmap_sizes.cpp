#include "bitmap_sizes.h"

#include <cstring>

namespace {

constexpr WORD kPalColours = 1;  // DIB_PAL_COLORS

template <class T>
T Field(const void* header, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const BYTE*>(header) + offset, sizeof v);
  return v;
}

bool IsCoreHeader(const void* header) { return Field<DWORD>(header, 0) == 12; }

// 2 to the bit count in 16 bits: 0 from 16 bits per pixel up, which have no table.
WORD PowerOfTwo(WORD bits) { return bits >= 16 ? 0 : static_cast<WORD>(1u << bits); }

}  // namespace

WORD RowSize(WORD width, WORD bitsPerPixel) {
  if (bitsPerPixel == 2) return static_cast<WORD>(RowSize(width, 4) / 2);
  DWORD bytes = (static_cast<DWORD>(width) * bitsPerPixel + 7) / 8;
  return static_cast<WORD>((bytes + 3) & ~3u);
}

WORD DibColourCount(const void* header) {
  // Core header: bcBitCount at 10. Info header: biBitCount at 14, biClrUsed at 32.
  if (IsCoreHeader(header)) return PowerOfTwo(Field<WORD>(header, 10));
  DWORD used = Field<DWORD>(header, 32);
  if (used != 0) return static_cast<WORD>(used);
  return PowerOfTwo(Field<WORD>(header, 14));
}

DWORD DibColourTableSize(WORD usage, const void* header) {
  DWORD count = DibColourCount(header);
  if (IsCoreHeader(header)) return count * 3;
  return count * (usage == kPalColours ? 2 : 4);
}
