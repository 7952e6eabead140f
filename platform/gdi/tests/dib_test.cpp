// Device-independent bitmaps and colour conversion.
#include <cstring>

#include "gdi_test_util.h"

namespace {

// Feeds hand-made DIBs and monochrome bitmaps through the GDI transfer calls and reads the result
// back as text. Header and SetTable build the DIB, a gditest::MemDc receives it, and Codes turns
// its pixels into digits that index kColors. As SetTable writes the same colours in the same
// order, a digit in an expected string is also the pixel value stored in an indexed DIB.
class DibTest : public win16::testing::SessionTest {};

// The colours must follow the header directly, because the tests pass the struct's address as a
// BITMAPINFO.
struct Dib {
  BITMAPINFOHEADER h{};
  RGBQUAD colors[256]{};
};

// With colors left at 0, biClrUsed means the full table for the bit count. biSizeImage stays 0, so
// the RLE tests set it themselves.
Dib Header(int w, int h, int bits, DWORD compression = BI_RGB, int colors = 0) {
  Dib d;
  d.h.biSize = sizeof(BITMAPINFOHEADER);
  d.h.biWidth = w;
  d.h.biHeight = h;
  d.h.biPlanes = 1;
  d.h.biBitCount = WORD(bits);
  d.h.biCompression = compression;
  d.h.biClrUsed = DWORD(colors);
  return d;
}

// Pixels of a memory DC as characters: index of the colour in a table.
std::string Codes(HDC dc, int w, int h, const std::vector<COLORREF>& table) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      // A colour outside the table stays '?', which no expected string contains, so a near miss in
      // a colour fails.
      char ch = '?';
      for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == c) ch = char('0' + i);
      s += ch;
    }
    s += '\n';
  }
  return s;
}

const std::vector<COLORREF> kColors = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                       RGB(255, 255, 255)};

void SetTable(Dib& d) {
  // RGBQUAD stores blue first, the reverse of the RGB macro's argument order.
  for (size_t i = 0; i < kColors.size(); ++i)
    d.colors[i] = RGBQUAD{GetBValue(kColors[i]), GetGValue(kColors[i]), GetRValue(kColors[i]), 0};
}

// RLE8, bottom-up, 4 x 3, written by hand: a run, an absolute run, a delta,
// and the end marks.
TEST_F(DibTest, Rle8DecodesRunsAbsoluteRunsAndDeltas) {
  const BYTE rle[] = {
      0x04, 0x01,                    // bottom row: 1 1 1 1
      0x00, 0x00,                    // end of line
      0x00, 0x03, 0x02, 0x03, 0x02, 0x00,  // absolute: 2 3 2, padded
      0x01, 0x04,                    // 4
      0x00, 0x00,                    // end of line
      0x00, 0x02, 0x02, 0x00,        // delta: x + 2
      0x02, 0x03,                    // 3 3
      0x00, 0x01,                    // end of bitmap
  };
  Dib d = Header(4, 3, 8, BI_RLE8, 5);
  d.h.biSizeImage = sizeof rle;
  SetTable(d);
  gditest::MemDc m(4, 3);
  // The delta skips pixels without writing them. On this black ground they read 0; on the white
  // that MemDc leaves they would read 4.
  PatBlt(m.dc, 0, 0, 4, 3, BLACKNESS);
  EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 4, 3, 0, 0, 0, 3, rle, reinterpret_cast<BITMAPINFO*>(&d), DIB_RGB_COLORS), 3);
  EXPECT_EQ(Codes(m.dc, 4, 3, kColors), gditest::Rows({"0033", "2324", "1111"}));
}

TEST_F(DibTest, Rle4DecodesNibblePairs) {
  const BYTE rle[] = {
      0x05, 0x12,                    // 1 2 1 2 1
      0x00, 0x00,
      0x00, 0x03, 0x34, 0x20, 0x00,  // absolute 3 4 2, padded to a word
      0x00, 0x01,
  };
  Dib d = Header(5, 2, 4, BI_RLE4, 5);
  d.h.biSizeImage = sizeof rle;
  SetTable(d);
  gditest::MemDc m(5, 2);
  // The upper row encodes just three pixels, 3 4 2, so its last two columns show this black.
  PatBlt(m.dc, 0, 0, 5, 2, BLACKNESS);
  SetDIBitsToDevice(m.dc, 0, 0, 5, 2, 0, 0, 0, 2, rle, reinterpret_cast<BITMAPINFO*>(&d), DIB_RGB_COLORS);
  EXPECT_EQ(Codes(m.dc, 5, 2, kColors), gditest::Rows({"34200", "12121"}));
}

TEST_F(DibTest, GetAndSetDIBitsRoundTripAtEveryBitCount) {
  win16::display::Boot({64, 64, win16::display::Mode::Rgb24});
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  for (int bits : {1, 4, 8, 24}) {
    // A width of 13 ends inside a byte at 1 and 4 bits and needs row padding at each of the four
    // bit counts.
    gditest::MemDc m(13, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) SetPixel(m.dc, x, y, kColors[size_t(bits == 1 ? (x + y) % 2 * 4 : (x * 3 + y) % 5)]);
    // GetDIBits and SetDIBits require a bitmap that is not selected into a DC, so both are taken
    // out here and put back before Codes reads them.
    SelectObject(m.dc, m.old);
    std::vector<BYTE> buf(4096);
    Dib d = Header(13, 5, bits);
    ASSERT_EQ(GetDIBits(screen, m.bm, 0, 5, buf.data(), reinterpret_cast<BITMAPINFO*>(&d), DIB_RGB_COLORS), 5);
    // Rows round up to 4 bytes: at 4 bits, 52 bits take 8 bytes, and five rows take 40.
    EXPECT_EQ(d.h.biSizeImage, DWORD(((13 * bits + 31) / 32) * 4 * 5));
    gditest::MemDc back(13, 5);
    SelectObject(back.dc, back.old);
    EXPECT_EQ(SetDIBits(screen, back.bm, 0, 5, buf.data(), reinterpret_cast<BITMAPINFO*>(&d), DIB_RGB_COLORS), 5);
    SelectObject(m.dc, m.bm);
    SelectObject(back.dc, back.bm);
    EXPECT_EQ(Codes(back.dc, 13, 5, kColors), Codes(m.dc, 13, 5, kColors)) << bits << " bits";
  }
  DeleteDC(screen);
}

TEST_F(DibTest, BottomUpRowsAndCoreHeaders) {
  // A 2 x 2 core-header DIB, 24 bits: bottom row blue green, top row red white.
  struct {
    BITMAPCOREHEADER h;
  } core{{sizeof(BITMAPCOREHEADER), 2, 2, 1, 24}};
  // Each row is 6 bytes of blue, green, red triples plus 2 of padding.
  const BYTE bits[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
  gditest::MemDc m(2, 2);
  StretchDIBits(m.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, reinterpret_cast<BITMAPINFO*>(&core), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(Codes(m.dc, 2, 2, kColors), gditest::Rows({"14", "32"}));
  // Stretched twice as wide, mirrored.
  gditest::MemDc w(4, 2);
  // A width of -4 from x = 4 covers columns 0 to 3 from right to left, so the top row 1 4 becomes
  // 4 4 1 1.
  StretchDIBits(w.dc, 4, 0, -4, 2, 0, 0, 2, 2, bits, reinterpret_cast<BITMAPINFO*>(&core), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(Codes(w.dc, 4, 2, kColors), gditest::Rows({"4411", "2233"}));
}

TEST_F(DibTest, MonochromeAndColourConvertThroughTextAndBackground) {
  const BYTE bits[2] = {0xA0, 0};  // 1 0 1 0
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HDC mdc = CreateCompatibleDC(0);
  SelectObject(mdc, mono);
  gditest::MemDc colour(4, 1);
  SetTextColor(colour.dc, RGB(255, 0, 0));  // 0 bits
  SetBkColor(colour.dc, RGB(0, 0, 255));    // 1 bits
  BitBlt(colour.dc, 0, 0, 4, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(Codes(colour.dc, 4, 1, kColors), "3131\n");
  // Back: pixels of the source's background colour become white, others black.
  SetBkColor(colour.dc, RGB(255, 0, 0));
  BitBlt(mdc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(Codes(mdc, 4, 1, kColors), "0404\n");
  DeleteDC(mdc);
  DeleteObject(mono);
}

TEST_F(DibTest, PaletteColoursIndexTheDcPalette) {
  // LOGPALETTE already holds one entry, so three more make room for four.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  lp->palPalEntry[0] = {0, 0, 0, 0};
  lp->palPalEntry[1] = {0, 255, 0, 0};
  lp->palPalEntry[2] = {255, 0, 0, 0};
  lp->palPalEntry[3] = {0, 0, 255, 0};
  HPALETTE pal = CreatePalette(lp);
  gditest::MemDc m(4, 1);
  SelectPalette(m.dc, pal, FALSE);
  RealizePalette(m.dc);
  // With DIB_PAL_COLORS the header is followed by 16-bit palette indexes instead of RGBQUADs.
  // Pixel 0 takes idx[0] = 3, which is blue in the palette, so the first digit is 3.
  struct {
    BITMAPINFOHEADER h;
    WORD idx[4];
  } d{Header(4, 1, 8, BI_RGB, 4).h, {3, 2, 1, 0}};
  const BYTE pixels[4] = {0, 1, 2, 3};
  SetDIBitsToDevice(m.dc, 0, 0, 4, 1, 0, 0, 0, 1, pixels, reinterpret_cast<BITMAPINFO*>(&d), DIB_PAL_COLORS);
  EXPECT_EQ(Codes(m.dc, 4, 1, kColors), "3120\n");
  // The palette must not be selected in a DC when it is deleted.
  SelectPalette(m.dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
}

}  // namespace
