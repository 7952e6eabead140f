// Which operands a raster operation reads: the truth-table rule and the two
// operations that count every operand.
#include <gtest/gtest.h>

#include "intercept.h"

namespace {

TEST(RopOperands, FollowTheTruthTableExceptTwoThatNeedEverything) {
  const struct {
    DWORD rop;
    BYTE operands;
  } cases[] = {
      {BLACKNESS, 0}, {WHITENESS, 0}, {DSTINVERT, 1}, {SRCCOPY, 2}, {NOTSRCCOPY, 2}, {PATCOPY, 4},
      {PATINVERT, 5}, {SRCINVERT, 3}, {SRCAND, 3},    {MERGECOPY, 6}, {PATPAINT, 7},
      // The rule gives 3 and 6 here; both are sent with the brush.
      {SRCPAINT, 7},  {0x00CF0224, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(RopOperands(c.rop), c.operands) << std::hex << c.rop;
}

}  // namespace
