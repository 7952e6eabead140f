// Bitmap bytes in pieces, their header, and the records that draw them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bitmap_sizes.h"
#include "global_memory.h"
#include "replay.h"

namespace {

// Rebuilds recorded bitmaps and draws them off screen and, unless the replay is iconic, in the
// window. The shared playback state carries a bitmap from record to record: Piece gathers its
// bytes, Header checks and describes them and undoes their packing in place, and a drawing record
// then uses them up. Some drawing functions hand the bits straight to StretchDIBits; others first
// turn them into a bitmap in bitsDc with MakeBitsBitmap. Both ways require DibReady and release
// the large buffer afterwards, so pieces, header and drawing must come in that order.
constexpr WORD kMaxColours = 256;
constexpr WORD kRgbColoursFlag = 0x80;

PlaybackState& S() { return Play(); }

const BITMAPINFO* Info() { return reinterpret_cast<const BITMAPINFO*>(&S().dib); }
int DibWidth() { return static_cast<int>(S().dib.header.biWidth); }
int DibHeight() { return static_cast<int>(S().dib.header.biHeight); }

// Row size for any width without the 16-bit limit of RowSize.
DWORD RowBytes(DWORD width, WORD bits) {
  // A two-bit row is half a padded four-bit row, so that doubling the bytes gives correctly
  // aligned rows. Five pixels take 4 bytes at four bits and therefore 2 here.
  if (bits == 2) return RowBytes(width, 4) / 2;
  // Rows are padded to four bytes: 5 pixels of 24 bits need 15 bytes and take 16.
  return ((width * bits + 7) / 8 + 3) & ~DWORD(3);
}

// Op 67 allocates a large buffer and reads the first piece into it, op 66 starts again at the
// front of the current buffer, and op 68 appends to what is there.
WORD Piece(Replay& r, BYTE op) {
  PlaybackState& s = S();
  if (op == 67) {
    DWORD total = r.in.ReadSize();
    if (WORD e = r.ReadResult()) return e;
    // The capture side consumes every bitmap before it sends the next, so
    // a bitmap still waiting is given up.
    ReleaseLargeBuffer();
    s.largeBits = static_cast<BYTE*>(GlobalAllocLocked(total));
    if (!s.largeBits) return kPlayOutOfMemory;
    s.largeSize = total;
    s.currentBits = s.largeBits;
  }
  if (op != 68) s.bitsOffset = 0;
  DWORD capacity = CurrentBitsCapacity();
  // The buffer may have changed since the last piece. Without this check the unsigned subtraction
  // below could wrap to a huge length.
  if (s.bitsOffset > capacity) return kPlayBadRecord;
  long n = r.in.ReadBlobInto(s.currentBits + s.bitsOffset, capacity - s.bitsOffset);
  if (n < 0) return r.ReadResult();
  s.bitsOffset += static_cast<DWORD>(n);
  return kPlayOk;
}

// The palette index a colour reference stands for in the movie palette.
WORD IndexOf(COLORREF c) {
  PlaybackState& s = S();
  // A high byte of 1 marks a palette index rather than a colour: 0x01000005 gives 5.
  if ((c >> 24) == 1) return LOWORD(c);
  if (!s.moviePalette) return 0;
  return static_cast<WORD>(GetNearestPaletteIndex(s.moviePalette, c));
}

RGBQUAD QuadOf(COLORREF c) { return {GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

// Turns rows stored as differences into plain bytes, in place. The first row is stored as it is,
// and sums wrap at 256: a column of 10, 5, 250 becomes 10, 15, 9.
void UndoRowDelta(BYTE* image, DWORD size, DWORD rowSize) {
  // With a row size of zero the loop below would never advance.
  if (rowSize == 0) return;
  // Row by row: each row adds the finished row above it.
  for (DWORD at = rowSize; at < size; at += rowSize) {
    BYTE* row = image + at;
    const BYTE* above = row - rowSize;
    const DWORD n = std::min<DWORD>(rowSize, size - at);
    DWORD j = 0;
    // Eight byte sums at a time, no carry crossing from byte to byte.
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    for (; j + 8 <= n; j += 8) {
      uint64_t a, b;
      std::memcpy(&a, row + j, 8);
      std::memcpy(&b, above + j, 8);
      // The low seven bits of each byte are added with the top bit cleared, so a carry stops
      // there, and the top bits are then put in by exclusive or. For 0xF0 and 0x20 the first part
      // gives 0x90 and the second turns it into 0x10.
      const uint64_t sum = ((a & ~kHigh) + (b & ~kHigh)) ^ ((a ^ b) & kHigh);
      std::memcpy(row + j, &sum, 8);
    }
    for (; j < n; ++j) row[j] = static_cast<BYTE>(row[j] + above[j]);
  }
}

// Each byte of four 2-bit pixels as the two bytes of the same pixels at
// four bits.
struct TwoBitTable {
  BYTE out[256][2];
  constexpr TwoBitTable() : out{} {
    for (int b = 0; b < 256; ++b) {
      // The leftmost pixel is in the top bits: 0x1B holds pixels 0, 1, 2, 3 and becomes 0x01 0x23.
      out[b][0] = static_cast<BYTE>(((b >> 6) & 3) << 4 | ((b >> 4) & 3));
      out[b][1] = static_cast<BYTE>(((b >> 2) & 3) << 4 | (b & 3));
    }
  }
};
constexpr TwoBitTable kTwoBits;

// Two bits per pixel to four, in place from the back.
void ExpandTwoBits(BYTE* image, DWORD size) {
  // Byte i is written to 2i and 2i + 1, never below i, so going from the back overwrites no byte
  // still to be read. The buffer must hold twice the size, which Header checks beforehand.
  for (DWORD i = size; i-- > 0;) std::memcpy(image + 2 * i, kTwoBits.out[image[i]], 2);
}

// Two bits per pixel is accepted only uncompressed, and Header expands it to four before the
// bitmap is drawn.
bool KnownFormat(WORD compression, WORD bits) {
  switch (compression) {
    case BI_RGB: return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 24;
    case BI_RLE8: return bits == 8;
    case BI_RLE4: return bits == 4;
  }
  return false;
}

// Reads and checks the whole record before it changes the stored header, so a refused record
// leaves the previous description as it was. Op 70 adds a compression field and takes default
// colours from the window.
WORD Header(Replay& r, BYTE op) {
  PlaybackState& s = S();
  WORD compression = op == 70 ? r.in.ReadSmall() : 0;
  WORD bitsByte = r.in.ReadSmall();
  WORD count = r.in.ReadSmall();
  WORD width = r.in.ReadSmall();
  if (WORD e = r.ReadResult()) return e;
  // The low seven bits are the depth and the top bit selects RGB colours: 0x88 is eight bits with
  // RGB entries, 0x08 eight bits with palette indices.
  WORD bits = bitsByte & 0x7F;
  WORD usage = (bitsByte & kRgbColoursFlag) ? DIB_RGB_COLORS : DIB_PAL_COLORS;
  if (!KnownFormat(compression, bits) || count > kMaxColours) return kPlayBadRecord;
  DWORD rowSize = RowBytes(width, bits);
  DWORD rows;
  if (compression == BI_RGB) {
    // The height is not in an uncompressed record but follows from the bytes gathered; a partial
    // last row is dropped, and a width of zero gives no rows.
    rows = rowSize ? s.bitsOffset / rowSize : 0;
  } else {
    rows = r.in.ReadSmall();
    if (WORD e = r.ReadResult()) return e;
    // Compressed bytes are read up to the image size, so it must be there.
    if (s.bitsOffset == 0) return kPlayBadRecord;
  }
  if (DWORD(width) * rows > kMaxBitmapPixels) return kPlayBadRecord;
  DWORD image = compression == BI_RGB ? rows * rowSize : s.bitsOffset;
  DWORD expanded = bits == 2 ? rows * RowBytes(width, 4) : image;
  // The expanded size is checked here because ExpandTwoBits later grows the image in place. Three
  // rows of five two-bit pixels go from 6 bytes to 12.
  if (expanded > CurrentBitsCapacity() || image > s.bitsOffset) return kPlayBadRecord;

  // Large enough for 256 entries of four bytes. Palette indices use two bytes each, and entries
  // not in the record stay zero.
  BYTE table[kMaxColours * 4] = {};
  if (count > 0) {
    for (WORD i = 0; i < count; ++i) {
      if (usage == DIB_PAL_COLORS) {
        WORD index = r.in.ReadByte();
        std::memcpy(table + 2 * i, &index, 2);
      } else {
        ColourBytes c = r.in.ReadRawColour();
        std::memcpy(table + 4 * i, c.c, 4);
      }
    }
    if (WORD e = r.ReadResult()) return e;
  } else if (usage == DIB_PAL_COLORS) {
    WORD pair[2];
    WORD entries = s.moviePalCopy ? s.moviePalCopy->palNumEntries : 0;
    // Without colours in the record, a pair is made up for the two pixel values. Op 69 or a
    // palette of two entries takes the first and last index, such as 0 and 255 of 256; otherwise
    // the window's text and background colours are looked up.
    if (op == 69 || entries == 2) {
      pair[0] = 0;
      pair[1] = entries ? static_cast<WORD>(entries - 1) : 0;
    } else {
      pair[0] = IndexOf(GetTextColor(s.windowDc));
      pair[1] = IndexOf(GetBkColor(s.windowDc));
    }
    std::memcpy(table, pair, sizeof pair);
  } else {
    RGBQUAD pair[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (op == 70) {
      pair[0] = QuadOf(GetTextColor(s.windowDc));
      pair[1] = QuadOf(GetBkColor(s.windowDc));
    }
    std::memcpy(table, pair, sizeof pair);
  }

  BITMAPINFOHEADER& h = s.dib.header;
  h = {};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = static_cast<LONG>(rows);
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = compression;
  h.biSizeImage = s.bitsOffset;
  // Zero stands for the full table of two colours here. The recorded count is kept in
  // dibColourCount, where DibIsPlainMono needs it.
  h.biClrUsed = bits == 1 ? 0 : count;
  std::memcpy(s.dib.colours, table, sizeof table);
  s.dibUsage = usage;
  s.dibColourCount = count;
  s.dibBitCount = bits;
  s.dibImageBytes = image;
  // Only uncompressed images are stored as row differences. These must be undone before two-bit
  // rows are widened, because rowSize is that of the packed rows.
  if (compression == BI_RGB) {
    UndoRowDelta(s.currentBits, image, rowSize);
    if (bits == 2) {
      ExpandTwoBits(s.currentBits, image);
      h.biBitCount = 4;
      h.biSizeImage = expanded;
      s.dibBitCount = 4;
      s.dibImageBytes = expanded;
    }
  }
  s.dibValid = true;
  return kPlayOk;
}

struct Box {
  int x, y, w, h;
};

Box ReadBoxValues(RecordReader& in) {
  BoxValues b = in.ReadBox();
  return {b.a, b.b, b.c, b.d};
}

// Applies the raster operation to the off-screen picture only, then copies the finished area to
// the window.
WORD BlockWithRop(Replay& r) {
  PlaybackState& s = S();
  POINT p = r.in.ReadPoint();
  DWORD rop = r.in.ReadRop();
  if (WORD e = r.ReadResult()) return e;
  BlackOnWhiteFill();
  if (WORD e = MakeBitsBitmap()) return e;
  int w = DibWidth(), h = DibHeight();
  {
    // The inner scope ends this mapping before DPtoLP, which has to convert with the mapping the
    // DC otherwise has.
    DeviceMapping plain(s.offDc);
    BitBlt(s.offDc, p.x, p.y, w, h, s.bitsDc, 0, 0, rop);
  }
  POINT corners[2] = {p, {static_cast<int16_t>(p.x + w), static_cast<int16_t>(p.y + h)}};
  DPtoLP(s.offDc, corners, 2);
  if (!r.iconic) {
    if (CursorHitsCorners(corners[0].x, corners[0].y, corners[1].x, corners[1].y)) r.redrawCursor = true;
    BitBlt(s.windowDc, corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y,
           s.offDc, corners[0].x, corners[0].y, SRCCOPY);
  }
  DeleteBitsBitmap();
  return kPlayOk;
}

WORD BlockCopy(Replay& r) {
  PlaybackState& s = S();
  POINT p = r.in.ReadPoint();
  if (WORD e = r.ReadResult()) return e;
  if (!DibReady()) return kPlayBadRecord;
  int w = DibWidth(), h = DibHeight();
  {
    DeviceMapping offPlain(s.offDc);
    DeviceMapping windowPlain(s.windowDc);
    StretchDIBits(s.offDc, p.x, p.y, w, h, 0, 0, w, h, s.currentBits, Info(), s.dibUsage, SRCCOPY);
    if (!r.iconic) {
      if (CursorHitsBox(p.x, p.y, w, h)) r.redrawCursor = true;
      // The window's origin is added here because only the window is drawn with that offset; the
      // off-screen picture uses the recorded point directly.
      BitBlt(s.windowDc, p.x + s.windowOrgX, p.y + s.windowOrgY, w, h, s.offDc, p.x, p.y, SRCCOPY);
    }
  }
  ReleaseLargeBuffer();
  return kPlayOk;
}

// Draws from the same temporary bitmap into both targets, so the raster operation combines with
// what each of them already shows.
WORD StretchFromBitmap(Replay& r) {
  PlaybackState& s = S();
  Box d = ReadBoxValues(r.in);
  Box src = ReadBoxValues(r.in);
  DWORD rop = r.in.ReadRop();
  if (WORD e = r.ReadResult()) return e;
  BlackOnWhiteFill();
  if (WORD e = MakeBitsBitmap()) return e;
  if (!r.iconic) {
    if (CursorHitsBox(d.x, d.y, d.w, d.h)) r.redrawCursor = true;
    StretchBlt(s.windowDc, d.x, d.y, d.w, d.h, s.bitsDc, src.x, src.y, src.w, src.h, rop);
  }
  StretchBlt(s.offDc, d.x, d.y, d.w, d.h, s.bitsDc, src.x, src.y, src.w, src.h, rop);
  DeleteBitsBitmap();
  return kPlayOk;
}

WORD StretchDib(Replay& r) {
  PlaybackState& s = S();
  Box d = ReadBoxValues(r.in);
  Box src = ReadBoxValues(r.in);
  DWORD rop = r.in.ReadRop();
  if (WORD e = r.ReadResult()) return e;
  if (!DibReady()) return kPlayBadRecord;
  BlackOnWhiteFill();
  // The operation works on the off-screen picture alone; the window then receives the result as a
  // plain copy.
  StretchDIBits(s.offDc, d.x, d.y, d.w, d.h, src.x, src.y, src.w, src.h, s.currentBits, Info(), s.dibUsage, rop);
  if (!r.iconic) {
    if (CursorHitsBox(d.x, d.y, d.w, d.h)) r.redrawCursor = true;
    BitBlt(s.windowDc, d.x, d.y, d.w, d.h, s.offDc, d.x, d.y, SRCCOPY);
  }
  ReleaseLargeBuffer();
  return kPlayOk;
}

WORD DibFromSource(Replay& r) {
  PlaybackState& s = S();
  Box d = ReadBoxValues(r.in);
  POINT src = r.in.ReadPoint();
  if (WORD e = r.ReadResult()) return e;
  if (!DibReady()) return kPlayBadRecord;
  // The recorded width and height count bitmap pixels, so they are converted to logical units to
  // keep one pixel per device pixel. Two points are converted and subtracted so that the origin
  // cancels out. At two logical units to a pixel, a width of 100 becomes 200.
  POINT size[2] = {{0, 0}, {static_cast<int16_t>(d.w), static_cast<int16_t>(d.h)}};
  DPtoLP(s.offDc, size, 2);
  int lw = size[1].x - size[0].x, lh = size[1].y - size[0].y;
  StretchDIBits(s.offDc, d.x, d.y, lw, lh, src.x, src.y, d.w, d.h, s.currentBits, Info(), s.dibUsage, SRCCOPY);
  if (!r.iconic) {
    if (CursorHitsBox(d.x, d.y, d.w, d.h)) r.redrawCursor = true;
    BitBlt(s.windowDc, d.x, d.y, lw, lh, s.offDc, d.x, d.y, SRCCOPY);
  }
  ReleaseLargeBuffer();
  return kPlayOk;
}

}  // namespace

// Uses the recorded colour count, since biClrUsed is zero for every one-bit bitmap.
bool DibIsPlainMono() { return S().dibColourCount == 0 && S().dibBitCount == 1; }

// The size is compared with the present capacity again, because the buffer may have been released
// or replaced since the header was read.
bool DibReady() {
  PlaybackState& s = S();
  if (!s.dibValid || !s.currentBits) return false;
  DWORD need = s.dib.header.biCompression == BI_RGB ? s.dibImageBytes : s.dib.header.biSizeImage;
  return need <= CurrentBitsCapacity();
}

// On success the bitmap stays selected in bitsDc until the caller runs DeleteBitsBitmap. A failure
// leaves neither object behind.
WORD MakeBitsBitmap() {
  PlaybackState& s = S();
  if (!DibReady()) return kPlayBadRecord;
  DeleteBitsBitmap();
  s.bitsDc = CreateCompatibleDC(s.windowDc);
  if (!s.bitsDc) return kPlayNoObject;
  // A new memory DC holds a monochrome bitmap, so one made compatible with it is monochrome too
  // and takes the target's text and background colours when drawn.
  HDC like = DibIsPlainMono() ? s.bitsDc : s.windowDc;
  s.bitsBitmap = CreateCompatibleBitmap(like, DibWidth(), DibHeight());
  if (!s.bitsBitmap) {
    DeleteBitsBitmap();
    return kPlayNoObject;
  }
  SelectObject(s.bitsDc, s.bitsBitmap);
  // Must come before SetDIBits, which looks up palette indices in the palette selected in the DC.
  if (s.moviePalette) SelectPalette(s.bitsDc, s.moviePalette, FALSE);
  int rows = SetDIBits(s.bitsDc, s.bitsBitmap, 0, static_cast<UINT>(DibHeight()), s.currentBits, Info(), s.dibUsage);
  // The bits are no longer needed whether or not the conversion worked, so the buffer goes before
  // the result is tested.
  ReleaseLargeBuffer();
  if (rows == 0) {
    DeleteBitsBitmap();
    return kPlayNoObject;
  }
  return kPlayOk;
}

void DeleteBitsBitmap() {
  PlaybackState& s = S();
  // The DC goes first, because a bitmap still selected in one cannot be deleted. Clearing both
  // handles lets a repeated call do nothing.
  if (s.bitsDc) DeleteDC(s.bitsDc);
  if (s.bitsBitmap) DeleteObject(s.bitsBitmap);
  s.bitsDc = 0;
  s.bitsBitmap = 0;
}

// Sends each record to its handler; an op outside this list is a bad record.
WORD ReplayBitmap(Replay& r, BYTE op) {
  switch (op) {
    case 0: return BlockWithRop(r);
    case 1: return BlockCopy(r);
    case 5: return StretchFromBitmap(r);
    case 7: return StretchDib(r);
    case 8: return DibFromSource(r);
    case 66: case 67: case 68: return Piece(r, op);
    case 69: case 70: return Header(r, op);
  }
  return kPlayBadRecord;
}
