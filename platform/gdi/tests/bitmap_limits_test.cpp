// A bitmap's bits fit one global block, as on Windows 3.1: a larger one is
// refused instead of taking the host's memory.
#include "gdi_test_util.h"

namespace {

class BitmapLimitsTest : public win16::testing::SessionTest {};

TEST_F(BitmapLimitsTest, BitsAboveOneGlobalBlockAreRefused) {
  struct Case {
    int w, h, planes, bits;
    bool made;
  } cases[] = {
      {4000, 4000, 1, 8, true},      // 16,000,000 bytes
      {4096, 4096, 1, 8, false},     // 16 MB
      {32767, 32767, 1, 1, false},   // what a tiny RLE file can claim
      {2400, 2300, 1, 24, true},     // 16,560,000 bytes
      {8000, 8000, 4, 1, false},
  };
  for (const Case& c : cases) {
    HBITMAP b = CreateBitmap(c.w, c.h, c.planes, c.bits, nullptr);
    EXPECT_EQ(b != 0, c.made) << c.w << "x" << c.h << "x" << c.bits;
    if (b) DeleteObject(b);
  }
}

}  // namespace
