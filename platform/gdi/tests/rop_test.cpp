// Raster operations against their truth tables.
#include "gdi_test_util.h"

namespace {

class RopTest : public win16::testing::SessionTest {};

// Column i of an 8 x 1 monochrome picture holds D = bit 0, S = bit 1 and
// P = bit 2 of i, so the result in column i is bit i of the operation.
TEST_F(RopTest, EveryTernaryOperationFollowsItsTruthTable) {
  const BYTE dBits[2] = {0x55, 0};  // 0 1 0 1 0 1 0 1 (leftmost first)
  const BYTE sBits[2] = {0x33, 0};  // 0 0 1 1 0 0 1 1
  BYTE pBits[16];
  for (int i = 0; i < 8; ++i) {
    pBits[2 * i] = 0x0F;  // 0 0 0 0 1 1 1 1
    pBits[2 * i + 1] = 0;
  }
  HBITMAP src = CreateBitmap(8, 1, 1, 1, sBits);
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, pBits);
  HBRUSH brush = CreatePatternBrush(pat);
  HDC sdc = CreateCompatibleDC(0);
  SelectObject(sdc, src);
  for (int rop = 0; rop < 256; ++rop) {
    HBITMAP dst = CreateBitmap(8, 1, 1, 1, dBits);
    HDC ddc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(ddc, dst);
    SelectObject(ddc, brush);
    ASSERT_TRUE(BitBlt(ddc, 0, 0, 8, 1, sdc, 0, 0, DWORD(rop) << 16));
    BYTE out[2] = {};
    SelectObject(ddc, old);
    GetBitmapBits(dst, 2, out);
    // Column i is bit 7 - i of the byte.
    BYTE want = 0;
    for (int i = 0; i < 8; ++i)
      if ((rop >> i) & 1) want |= BYTE(0x80 >> i);
    EXPECT_EQ(out[0], want) << "rop " << rop;
    SelectObject(ddc, GetStockObject(WHITE_BRUSH));
    DeleteDC(ddc);
    DeleteObject(dst);
  }
  DeleteDC(sdc);
  DeleteObject(brush);
  DeleteObject(pat);
  DeleteObject(src);
}

TEST_F(RopTest, EveryBinaryOperationFollowsItsTruthTable) {
  // Pen white (1) over columns D = 0 and D = 1; then pen black.
  for (int r2 = R2_BLACK; r2 <= R2_WHITE; ++r2) {
    for (int pen = 0; pen < 2; ++pen) {
      gditest::MemDc m(2, 1, true);
      SetPixel(m.dc, 0, 0, RGB(0, 0, 0));
      SelectObject(m.dc, GetStockObject(pen ? WHITE_PEN : BLACK_PEN));
      SetROP2(m.dc, r2);
      MoveTo(m.dc, 0, 0);
      LineTo(m.dc, 2, 0);
      for (int d = 0; d < 2; ++d) {
        int bit = (pen << 1) | d;
        bool want = ((r2 - 1) >> bit) & 1;
        EXPECT_EQ(GetPixel(m.dc, d, 0), want ? RGB(255, 255, 255) : RGB(0, 0, 0)) << "r2 " << r2 << " pen " << pen;
      }
    }
  }
}

// Every ternary operation on colour pixels (one byte and one word a pixel),
// on the screen and on a memory DC, over whole rows and part of rows, with
// a solid and a pattern brush: each bit of the result follows the truth
// table applied to that bit of P, S and D.
class ColourRopTest : public win16::testing::SessionTest,
                      public ::testing::WithParamInterface<win16::display::Mode> {};

constexpr int kW = 24, kH = 4;

uint32_t Value(const std::vector<BYTE>& bits, int bpp, int x, int y) {
  const BYTE* p = bits.data() + size_t(y) * size_t(kW * bpp) + size_t(x * bpp);
  return bpp == 1 ? p[0] : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

std::vector<BYTE> Bits(HBITMAP bm) {
  std::vector<BYTE> out(size_t(kW) * kH * 3);
  out.resize(size_t(GetBitmapBits(bm, LONG(out.size()), out.data())));
  return out;
}

TEST_P(ColourRopTest, EveryTernaryOperationFollowsItsTruthTableBitByBit) {
  win16::display::Boot({kW, kH, GetParam()});
  const int bpp = GetParam() == win16::display::Mode::Rgb24 ? 3 : 1;
  const uint32_t mask = bpp == 1 ? 0xFF : 0xFFFFFF;
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<BYTE> dBits(size_t(kW) * kH * bpp), sBits(dBits.size());
  for (size_t i = 0; i < dBits.size(); ++i) {
    dBits[i] = BYTE(i * 37 + 11);
    sBits[i] = BYTE((i * 53) ^ (i >> 2) * 29);
  }
  HBITMAP src = CreateCompatibleBitmap(screen, kW, kH);
  SetBitmapBits(src, LONG(sBits.size()), sBits.data());
  HDC sdc = CreateCompatibleDC(screen);
  HGDIOBJ oldSrc = SelectObject(sdc, src);
  HDC mdc = CreateCompatibleDC(screen);
  HBITMAP dst = CreateCompatibleBitmap(screen, kW, kH);
  HGDIOBJ oldDst = SelectObject(mdc, dst);
  const BYTE patRows[16] = {0xA5, 0, 0x3C, 0, 0xF0, 0, 0x0F, 0, 0x81, 0, 0x66, 0, 0x18, 0, 0xDB, 0};
  HBITMAP patBm = CreateBitmap(8, 8, 1, 1, patRows);
  HBRUSH brushes[2] = {CreateSolidBrush(RGB(200, 30, 90)), CreatePatternBrush(patBm)};
  const RECT rects[2] = {{0, 0, kW, kH}, {3, 1, kW - 2, kH}};
  for (HBRUSH brush : brushes) {
    for (HDC dc : {screen, mdc}) {
      SelectObject(dc, brush);
      SetTextColor(dc, RGB(255, 255, 0));
      SetBkColor(dc, RGB(0, 0, 255));
    }
    // The brush's own pixels, from a PATCOPY.
    SetBitmapBits(dst, LONG(dBits.size()), dBits.data());
    PatBlt(mdc, 0, 0, kW, kH, PATCOPY);
    const std::vector<BYTE> pBits = Bits(dst);
    for (const RECT& r : rects)
      for (int rop = 0; rop < 256; ++rop)
        for (HDC dc : {screen, mdc}) {
          SetBitmapBits(dst, LONG(dBits.size()), dBits.data());
          if (dc == screen) BitBlt(screen, 0, 0, kW, kH, mdc, 0, 0, SRCCOPY);
          BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, sdc, r.left ? 1 : 0, r.top, DWORD(rop) << 16);
          if (dc == screen) BitBlt(mdc, 0, 0, kW, kH, screen, 0, 0, SRCCOPY);
          const std::vector<BYTE> out = Bits(dst);
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
              uint32_t d = Value(dBits, bpp, x, y), want = d;
              if (x >= r.left && x < r.right && y >= r.top) {
                uint32_t p = Value(pBits, bpp, x, y), sv = Value(sBits, bpp, x - r.left + (r.left ? 1 : 0), y);
                want = 0;
                for (int b = 0; b < 24; ++b) {
                  int i = int((p >> b) & 1) << 2 | int((sv >> b) & 1) << 1 | int((d >> b) & 1);
                  want |= uint32_t((rop >> i) & 1) << b;
                }
                want &= mask;
              }
              ASSERT_EQ(Value(out, bpp, x, y), want)
                  << "rop " << rop << (dc == screen ? " screen" : " memory") << " at " << x << "," << y
                  << (brush == brushes[0] ? " solid" : " pattern") << " rect left " << r.left;
            }
        }
  }
  for (HDC dc : {screen, mdc}) SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(mdc, oldDst);
  SelectObject(sdc, oldSrc);
  DeleteDC(mdc);
  DeleteDC(sdc);
  DeleteDC(screen);
  for (HGDIOBJ o : {HGDIOBJ(brushes[0]), HGDIOBJ(brushes[1]), HGDIOBJ(patBm), HGDIOBJ(src), HGDIOBJ(dst)})
    DeleteObject(o);
}

INSTANTIATE_TEST_SUITE_P(ByteAndWordPixels, ColourRopTest,
                         ::testing::Values(win16::display::Mode::Palette8, win16::display::Mode::Rgb24));

}  // namespace
