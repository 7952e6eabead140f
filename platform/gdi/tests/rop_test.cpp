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

}  // namespace
