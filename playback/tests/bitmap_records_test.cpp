// Bitmap pieces, headers, the records that draw them and the brushes made
// of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "playback_fixture.h"

namespace {

using playtest::Bytes;
using playtest::PlaybackTest;

// Sends bytes as pieces of at most 2048 bytes; total is what the reader
// needs (twice the bytes for 2 bits per pixel).
void Pieces(RecordWriter& w, const Bytes& bits, DWORD total) {
  // Pieces go out in order, and the position alone picks the record: 7000 bytes become pieces of
  // 2048, 2048, 2048 and 856, sent as one record 67 and three records 68. Empty bits write no
  // record at all.
  for (size_t at = 0; at < bits.size(); at += 2048) {
    size_t n = std::min<size_t>(2048, bits.size() - at);
    // The choice rests on total, not on the number of bytes sent, because 2-bit rows take twice
    // the room once expanded. Up to 5620 bytes the first piece goes without a size; above that,
    // record 67 states the size up front.
    if (at == 0 && total <= 5620) {
      w.BeginRecord(66);
    } else if (at == 0) {
      w.BeginRecord(67);
      w.PutSize(total);
    } else {
      w.BeginRecord(68);
    }
    // A fatal assertion in a helper leaves just the helper. The calling test goes on writing
    // records, though it is already marked as failed.
    ASSERT_TRUE(w.PutBlob(bits.data() + at, n));
  }
}

// Header 69 (or 70 with compression 0) with an RGB colour table.
void RgbHeader(RecordWriter& w, BYTE op, WORD bits, WORD width, const std::vector<COLORREF>& table) {
  // Neither header holds a height, so the bitmap's height has to follow from the bytes sent before
  // it. The pieces must therefore come first and be whole rows.
  w.BeginRecord(op);
  if (op == 70) w.PutSmall(0);
  // The 0x80 bit goes out with the bit count even when the table is empty: a 1-bit header is sent
  // as 0x81. Writing the plain count instead selects the other kind of table, as the header 69
  // test for monochrome does.
  w.PutSmall(static_cast<WORD>(bits | 0x80));
  w.PutSmall(static_cast<WORD>(table.size()));
  w.PutSmall(width);
  for (COLORREF c : table) {
    // Colours are stored as blue, green, red, zero, the order of an RGBQUAD, while a COLORREF has
    // red in its low byte. RGB(255, 0, 0) is written as 0, 0, 255, 0.
    BYTE q[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
    w.PutColour(q);
  }
}

class BitmapRecordsTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    Reset();
  }
};

// The colours come from the recorded palette and not from the DC. The raster operation inverts
// them, so a swapped or ignored table would show up as the opposite picture.
TEST_F(BitmapRecordsTest, MonochromeWithoutTableFromHeader69IsBlackAndWhite) {
  // Two rows of 8 pixels, bottom row first; the second is sent as its
  // difference from the first.
  Bytes bits = {0xF0, 0, 0, 0, BYTE(0x0F - 0xF0), 0, 0, 0};
  // The difference wraps within a byte: 0x0F - 0xF0 is stored as 0x1F, and 0xF0 + 0x1F gives 0x0F
  // again once the carry is dropped.
  ASSERT_EQ(PlayWritten([&](RecordWriter& w) {
              // The recorded palette: the table is palette indices 0 and 255.
              w.BeginRecord(51);
              w.PutSmall(0);
              w.PutSmall(255);
              for (int i = 0; i < 256; ++i) {
                // A grey ramp that stops at 84 for index 254 and jumps to white at 255. A 1 bit
                // mapped to an index other than 255 would thus come out dark.
                BYTE v = i == 255 ? 255 : BYTE(i / 3);
                BYTE c[4] = {v, v, v, 0};
                w.PutColour(c);
              }
              Pieces(w, bits, 8);
              w.BeginRecord(69);
              // The bit count is written without 0x80 and the table has no entries, which is what
              // makes the reader fall back to palette indices 0 and 255.
              w.PutSmall(1);
              w.PutSmall(0);
              w.PutSmall(8);
              w.BeginRecord(0);
              w.PutPoint(Cache::Point, 10, 10);
              w.PutByte(0x66);  // SRCINVERT over white
            }),
            kPlayOk);
  // The row sent second, 0x0F, is the top one. Its 0 bits are black and leave the white surface as
  // it was; its 1 bits are white and invert it to black.
  EXPECT_EQ(Picture(off, 10, 10, 8, 2), "....####\n####....\n");
  EXPECT_EQ(Play().bitsDc, 0);
  EXPECT_TRUE(SameSurface(off, windowDc));
}

// With header 70 the two colours are those current in the DC: 0 bits take the text colour from
// record 25, 1 bits the background colour from record 24.
TEST_F(BitmapRecordsTest, MonochromeWithoutTableFromHeader70TakesTheDcColours) {
  Bytes bits = {0xF0, 0, 0, 0};
  ASSERT_EQ(PlayWritten([&](RecordWriter& w) {
              w.BeginRecord(25);
              w.PutColorRef(RGB(255, 0, 0));
              w.BeginRecord(24);
              w.PutColorRef(RGB(0, 0, 255));
              Pieces(w, bits, 4);
              RgbHeader(w, 70, 1, 8, {});
              w.BeginRecord(1);
              w.PutPoint(Cache::Point, 4, 4);
            }),
            kPlayOk);
  // Of 0xF0 the first four pixels are 1 bits, so x = 4 to 7 is blue and x = 8 to 11 red. The pixel
  // at (12, 5) lies just outside the 8 x 1 bitmap and must stay white.
  EXPECT_EQ(GetPixel(off, 4, 4), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(off, 7, 4), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(off, 8, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(off, 12, 5), RGB(255, 255, 255));
}

// The rows must be summed while still packed. 0x1B + 0x05 = 0x20 carries from one pixel into the
// next, so adding after the expansion would give other pixels.
TEST_F(BitmapRecordsTest, TwoBitRowsAreSummedThenExpandedToFourBits) {
  // 10 pixels at 2 bits: 4-byte rows, 8-byte rows once expanded.
  Bytes bits = {0x1B, 0, 0, 0, 0x05, 0, 0, 0};
  ASSERT_EQ(PlayWritten([&](RecordWriter& w) {
              // The total is 16 although 8 bytes are sent: the reader needs room for the expanded
              // rows.
              Pieces(w, bits, 16);
              RgbHeader(w, 69, 2, 10, {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 255)});
            }),
            kPlayOk);
  PlaybackState& s = Play();
  EXPECT_EQ(s.dib.header.biBitCount, 4);
  EXPECT_EQ(s.dib.header.biHeight, 2);
  EXPECT_EQ(s.dibImageBytes, 16u);
  const BYTE* b = s.currentBits;
  // 0x1B holds the pixels 0, 1, 2, 3 and becomes 0x01, 0x23. The summed second row, 0x20, holds 0,
  // 2, 0, 0 and becomes 0x02, 0x00.
  EXPECT_EQ(Bytes(b, b + 16), (Bytes{0x01, 0x23, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0}));
  // The bitmap stays in the playback state from one chunk to the next, so a draw record can come
  // in a later chunk than its pieces and header.
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(1);
              w.PutPoint(Cache::Point, 0, 0);
            }),
            kPlayOk);
  // The first row sent is the bottom one and lands at y = 1. In the top row, pixel 1 has value 2,
  // which is blue.
  EXPECT_EQ(GetPixel(off, 0, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(off, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(off, 2, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(off, 3, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(off, 1, 0), RGB(0, 0, 255));
}

// The size is over the 5620 limit, so the pieces collect in the large buffer. It has to outlive
// the first chunk, and the draw that uses it gives it back.
TEST_F(BitmapRecordsTest, LargeBitmapIsAssembledInALargeBufferFreedAfterUse) {
  const int w = 100, h = 70;  // 8 bits: 7000 bytes
  Bytes bits(size_t(w) * h, 0);
  // Width 100 at 8 bits needs no padding, so rows are exactly 100 bytes apart and the first 100
  // bytes are the bottom row.
  for (int x = 0; x < w; x += 3) bits[size_t(x)] = 1;  // bottom row only; the rest as no difference
  Bytes first = Write([&](RecordWriter& wr) {
    Pieces(wr, bits, DWORD(bits.size()));
    RgbHeader(wr, 69, 8, w, {RGB(255, 255, 255), RGB(0, 0, 0)});
  });
  ASSERT_EQ(PlayBytes(first), kPlayOk);
  PlaybackState& s = Play();
  ASSERT_NE(s.largeBits, nullptr);
  EXPECT_EQ(s.largeSize, 7000u);
  // The offset has reached the announced size, so all four pieces were stored one behind the
  // other.
  EXPECT_EQ(s.bitsOffset, 7000u);
  EXPECT_EQ(s.dib.header.biHeight, h);
  ASSERT_EQ(PlayWritten([](RecordWriter& wr) {
              wr.BeginRecord(0);
              wr.PutPoint(Cache::Point, -10, -20);
              wr.PutByte(0xCC);
            }),
            kPlayOk);
  // After the draw the buffer pointer is cleared and the current bits point back at the fixed
  // buffer, as ReleaseLargeBuffer leaves them.
  EXPECT_EQ(s.largeBits, nullptr);
  EXPECT_EQ(s.currentBits, s.fixedBits);
  // Every row is the bottom row again.
  EXPECT_EQ(GetPixel(off, 2, 0), RGB(0, 0, 0));
  // Drawn at (-10, -20), surface column x shows bitmap column x + 10. Columns 12 and 15 are
  // multiples of 3 and black, column 13 is white.
  EXPECT_EQ(GetPixel(off, 3, 40), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(off, 5, 40), RGB(0, 0, 0));
  // The bitmap is gone with the buffer: drawing it again is refused.
  EXPECT_EQ(PlayWritten([](RecordWriter& wr) {
              wr.BeginRecord(1);
              wr.PutPoint(Cache::Point, 0, 0);
            }),
            kPlayBadRecord);
}

// An 8 x 8 DIB of four colours in quarters.
void Quarters(RecordWriter& w, BYTE header) {
  // The differences are taken from the top row down, so the row below still holds its real values
  // when it is subtracted. Only row 4 ends up nonzero among rows 1 to 7: 0x22 - 0x00 and 0x33 -
  // 0x11 are both 0x22.
  Bytes bits(32, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; x += 2) {
      // y counts from the bottom, so on screen the top is blue and black and the bottom red and
      // green.
      int v = (y < 4 ? 0 : 2) + (x < 4 ? 0 : 1);
      bits[size_t(y) * 4 + size_t(x / 2)] = BYTE(v << 4 | v);
    }
  // Rows as differences from the row below.
  for (int y = 7; y > 0; --y)
    for (int i = 0; i < 4; ++i) bits[size_t(y) * 4 + i] = BYTE(bits[size_t(y) * 4 + i] - bits[size_t(y - 1) * 4 + i]);
  Pieces(w, bits, 32);
  RgbHeader(w, header, 4, 8, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0)});
}

// The same three stretches are made twice, by GDI on a reference bitmap and by records, and the
// surfaces compared whole. Scaling, source offsets and row order are thus all checked at once.
TEST_F(BitmapRecordsTest, StretchRecordsMatchTheirGdiCalls) {
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC ref = CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen and not with the new memory DC, which starts out
  // with a monochrome bitmap and would yield another one.
  HBITMAP refBm = CreateCompatibleBitmap(screen, playtest::kWidth, playtest::kHeight);
  SelectObject(ref, refBm);
  PatBlt(ref, 0, 0, playtest::kWidth, playtest::kHeight, WHITENESS);
  // BITMAPINFO declares room for a single colour, so the header and the four table entries are
  // laid out together here and cast below.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[4];
  } info{{40, 8, 8, 1, 4, 0, 0, 0, 0, 4, 0}, {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}}};
  BYTE bits[32];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; x += 2) {
      int v = (y < 4 ? 0 : 2) + (x < 4 ? 0 : 1);
      bits[y * 4 + x / 2] = BYTE(v << 4 | v);
    }
  const auto* bi = reinterpret_cast<const BITMAPINFO*>(&info);
  // 5: the DIB as a device bitmap, stretched.
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 8, 8);
  SelectObject(mem, bm);
  SetDIBits(mem, bm, 0, 8, bits, bi, DIB_RGB_COLORS);
  StretchBlt(ref, 2, 2, 24, 16, mem, 0, 0, 8, 8, SRCCOPY);
  // 7: part of it stretched straight from the DIB.
  StretchDIBits(ref, 30, 2, 30, 30, 2, 2, 5, 5, bits, bi, DIB_RGB_COLORS, SRCCOPY);
  // 8: a part at its own size.
  StretchDIBits(ref, 70, 40, 6, 5, 1, 2, 6, 5, bits, bi, DIB_RGB_COLORS, SRCCOPY);
  // A bitmap still selected in a DC cannot be deleted, so the DC goes first.
  DeleteDC(mem);
  DeleteObject(bm);
  DeleteDC(screen);

  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              Quarters(w, 69);
              w.BeginRecord(5);
              w.PutBox(2, 2, 24, 16);
              w.PutBox(0, 0, 8, 8);
              w.PutByte(0xCC);
              // The DIB is sent afresh, now under header 70, as the next two records draw straight
              // from the DIB.
              Quarters(w, 70);
              w.BeginRecord(7);
              w.PutBox(30, 2, 30, 30);
              w.PutBox(2, 2, 5, 5);
              w.PutByte(0xCC);
              Quarters(w, 70);
              // Record 8 has no source size and no raster operation byte: the source is as large
              // as the destination and is copied as it is.
              w.BeginRecord(8);
              w.PutBox(70, 40, 6, 5);
              w.PutPoint(Cache::Point, 1, 2);
            }),
            kPlayOk);
  EXPECT_TRUE(SameSurface(ref, off));
  EXPECT_TRUE(SameSurface(off, windowDc));
  DeleteDC(ref);
  DeleteObject(refBm);
}

// A brush in a slot belongs to the cache and outlives its selection; any other created brush
// belongs to the DC and goes when the next one is selected. brushShared tells the two apart.
TEST_F(BitmapRecordsTest, PatternBrushesAndTheirSlots) {
  PlaybackState& s = Play();
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              Quarters(w, 69);
              w.BeginRecord(42);
              w.PutByte(4);
            }),
            kPlayOk);
  HBRUSH first = s.cachedBrush[4];
  ASSERT_NE(first, 0);
  EXPECT_TRUE(s.brushShared);
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              Quarters(w, 69);
              w.BeginRecord(42);
              w.PutByte(4);
              w.BeginRecord(4);
              w.PutBox(0, 0, 16, 16);
            }),
            kPlayOk);
  HBRUSH second = s.cachedBrush[4];
  EXPECT_NE(second, first);
  // Filling a slot that is in use deletes the brush it held, even though that brush was the
  // selected one until then.
  EXPECT_FALSE(IsGDIObject(first));
  // The 8 x 8 pattern starts at the surface's origin, so (1, 1) falls in the blue quarter and (6,
  // 6) in the green one.
  EXPECT_EQ(GetPixel(off, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(off, 6, 6), RGB(0, 255, 0));
  // A plain brush replaces it; selecting the slot again makes no brush.
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(46);
              w.PutByte(0x81);
              w.BeginRecord(46);
              w.PutByte(4);
              w.BeginRecord(4);
              w.PutBox(20, 0, 8, 8);
            }),
            kPlayOk);
  EXPECT_EQ(s.cachedBrush[4], second);
  EXPECT_TRUE(IsGDIObject(second));
  // 25 is 3 * 8 + 1, so this pixel is column 1 of the pattern: blue.
  EXPECT_EQ(GetPixel(off, 25, 1), RGB(0, 0, 255));
  // Record 41 makes a brush of its own, which the next brush deletes.
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              Quarters(w, 69);
              w.BeginRecord(41);
            }),
            kPlayOk);
  // Swapping a stock brush in is how the test learns the selected handle. It is put back at once,
  // so that playback finds its own brush when it selects the next.
  auto own = static_cast<HBRUSH>(SelectObject(off, GetStockObject(WHITE_BRUSH)));
  SelectObject(off, own);
  EXPECT_FALSE(s.brushShared);
  ASSERT_EQ(PlayWritten([](RecordWriter& w) { w.BeginRecord(45); }), kPlayOk);
  EXPECT_FALSE(IsGDIObject(own));
  // The brush in slot 4 must survive the deletion of an unshared one.
  EXPECT_TRUE(IsGDIObject(second));
  // A DIB pattern brush.
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              Quarters(w, 70);
              w.BeginRecord(44);
              w.BeginRecord(4);
              w.PutBox(40, 0, 16, 16);
            }),
            kPlayOk);
  EXPECT_EQ(GetPixel(off, 41, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(off, 46, 1), RGB(0, 0, 0));
}

// Selecting the stock pen deletes the created pen and marks the selection as shared. The second
// selection finds that mark and must leave the stock pen alone.
TEST_F(BitmapRecordsTest, StockPenSelectedTwiceDeletesTheCreatedPenOnce) {
  PlaybackState& s = Play();
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(37);
              w.PutPoint(Cache::Extent, 2, 0);
              w.PutColorRef(RGB(255, 0, 0));
            }),
            kPlayOk);
  auto created = static_cast<HPEN>(SelectObject(off, GetStockObject(BLACK_PEN)));
  SelectObject(off, created);
  EXPECT_FALSE(s.penShared);
  ASSERT_EQ(PlayBytes({39, 0x81, 39, 0x81}), kPlayOk);
  EXPECT_FALSE(IsGDIObject(created));
  EXPECT_TRUE(s.penShared);
  // SelectObject returns the pen it replaces, so this shows that the white pen was the one
  // selected.
  EXPECT_EQ(SelectObject(off, s.whitePen), s.whitePen);
}

// The first and last ten entries stay with the system's static colours: a recorded colour there is
// replaced by the nearest system entry. Entries between them take the recorded colour.
TEST_F(BitmapRecordsTest, PaletteRecordKeepsTheStaticColours) {
  PlaybackState& s = Play();
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(51);
              w.PutSmall(0);
              w.PutSmall(255);
              for (int i = 0; i < 256; ++i) {
                BYTE c[4] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
                w.PutColour(c);
              }
            }),
            kPlayOk);
  ASSERT_NE(s.moviePalCopy, nullptr);
  EXPECT_EQ(s.moviePalCopy->palNumEntries, 256);
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(51);
              w.PutSmall(5);
              w.PutSmall(20);
              for (int i = 5; i <= 20; ++i) {
                // The bytes are blue, green, red, so entry i is red 250 with blue i * 3. The range
                // 5 to 20 is chosen to cross the end of the static part at 10.
                BYTE c[4] = {BYTE(i * 3), 0, 250, 0};  // a red only slightly off the static red
                w.PutColour(c);
              }
            }),
            kPlayOk);
  const PALETTEENTRY* e = s.moviePalCopy->palPalEntry;
  const PALETTEENTRY* sys = s.sysPalCopy->palPalEntry;
  for (int i = 5; i < 10; ++i) {
    UINT k = GetNearestPaletteIndex(s.sysPalette, RGB(250, 0, i * 3));
    // All four bytes are compared, so the flags must match the system entry as well as the colour.
    EXPECT_EQ(std::memcmp(&e[i], &sys[k], 4), 0) << i;
  }
  for (int i = 10; i <= 20; ++i) {
    EXPECT_EQ(e[i].peRed, 250) << i;
    EXPECT_EQ(e[i].peBlue, i * 3) << i;
    EXPECT_EQ(e[i].peFlags, PC_RESERVED) << i;
  }
  // Entries 246-255 lie in the static range too.
  UINT k = GetNearestPaletteIndex(s.sysPalette, RGB(127, 0, 255));
  // Entry 255 was set by the first record to red 127, green 0, blue 255; the second record, which
  // covers 5 to 20, must not have disturbed it.
  EXPECT_EQ(std::memcmp(&e[255], &sys[k], 4), 0);
}

}  // namespace
