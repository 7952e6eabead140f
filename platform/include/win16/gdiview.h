// A read-only view of GDI's objects: the values a recorder reads of DCs,
// fonts, brushes, palettes, regions and bitmaps, without going through the
// drawing API (and so without passing any patched entry).
#pragma once

#include <vector>

#include "gdi.h"
#include "types.h"

namespace win16::gdi::view {

enum class ObjectType : WORD {
  None = 0,
  Pen = 1,
  Brush = 2,
  Font = 3,
  Palette = 4,
  Bitmap = 5,
  Region = 6,
  DC = 7,
  MetaDC = 9,
  MetaFile = 10,
};

// The object type of a handle; None for anything else.
ObjectType TypeOf(HGDIOBJ h);
// The type word of the object header as Windows 3.1 keeps it: 0x4F46 plus
// the type (0x4F47 a pen, 0x4F48 a brush ... 0x4F4C a region).
WORD TypeWord(HGDIOBJ h);

struct DcView {
  WORD device = 0;  // the same for every display DC; others differ
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;  // memory DCs
  HPALETTE palette = 0;
  HRGN clip = 0;  // composite clip (visible region and clip region), screen coordinates
  int16_t rop2 = 0;
  int16_t bkMode = 0;
  int16_t breakExtra = 0;  // device units
  int16_t breakCount = 0;
  int16_t charExtra = 0;
  COLORREF bkColor = 0;
  COLORREF textColor = 0;
  POINT windowOrg{};
  POINT windowExt{};
  POINT viewportOrgScreen{};  // with the DC's screen origin added
  POINT viewportExt{};
  POINT viewportOrg{};  // as the application set it
  int16_t mapMode = 0;
  int16_t polyFillMode = 0;
  int16_t stretchMode = 0;
  WORD textAlign = 0;
  POINT brushOrg{};
  POINT dcOrg{};
};
bool GetDc(HDC hdc, DcView* out);

bool GetFont(HFONT font, LOGFONT* out);
bool GetPen(HPEN pen, LOGPEN* out);

struct BrushView {
  LOGBRUSH logBrush{};
  // BS_PATTERN: a block that starts with the pattern's BITMAP structure
  // (bmBits 0); the device bits begin 32 bytes into it.
  std::vector<BYTE> patternBlock;
  // BS_DIBPATTERN: the packed DIB (header, colour table, bits).
  std::vector<BYTE> packedDib;
};
bool GetBrush(HBRUSH brush, BrushView* out);

struct PaletteEntryView {
  PALETTEENTRY entry;
  BYTE physical;  // system palette index once realised
};
bool GetPalette(HPALETTE palette, std::vector<PaletteEntryView>* out);

// A region in the Windows 3.1 object form. Offsets: type word at 2, size at
// 0x0A (the object's length in bytes), scan count at 0x0C, largest scan at
// 0x0E, bounding box at 0x10 (left, top, right, bottom), scans from 0x18;
// each scan is (count, top, bottom, count x values as left-right pairs,
// count), all 16-bit. A single rectangle is 36 bytes; an empty region 24.
std::vector<BYTE> RegionBytes(HRGN rgn);

// A bitmap's header and device bits, in the layout GetBitmapBits gives:
// rows of bmWidthBytes (WORD aligned), top row first; 1 bit per pixel
// leftmost pixel in the top bit; 4 planes: each row holds plane 0 to plane
// 3 one after the other (plane k is bit k of the colour index); 8 bits one
// byte per pixel; 24 bits blue, green, red.
bool GetBitmap(HBITMAP bitmap, BITMAP* header, std::vector<BYTE>* bits);

}  // namespace win16::gdi::view
