// Global memory and the faults a test can inject into it.
#include <gtest/gtest.h>

#include <cstring>

#include "session_fixture.h"
#include "win16.h"
#include "win16/faults.h"

namespace {

// Allocates, resizes, locks and frees global blocks, then makes chosen allocations fail. Each test
// starts from a new session, and the live block count is compared with a baseline taken first.
class MemoryTest : public win16::testing::SessionTest {};

TEST_F(MemoryTest, BlocksAreZeroedResizedAndFreed) {
  size_t live = win16::faults::LiveGlobalBlocks();
  HGLOBAL h = GlobalAlloc(GHND, 64);
  ASSERT_NE(h, 0);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0);
  std::memset(p, 0xAB, 64);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  GlobalUnlock(h);
  // Only the added bytes are zeroed: byte 63 keeps 0xAB and byte 64 is 0. The size is above 65535,
  // so it can't be held in 16 bits.
  ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 100000u);
  // Locked again because a resize may move the block and leave the old pointer stale.
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(p[63], 0xAB);
  EXPECT_EQ(p[64], 0);
  EXPECT_EQ(p[99999], 0);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), live + 1);
  EXPECT_EQ(GlobalFree(h), 0);  // a locked block is freed too
  EXPECT_EQ(GlobalFree(h), h);  // a freed handle is refused
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), live);
}

TEST_F(MemoryTest, InjectedFailuresHitTheChosenAllocations) {
  // Counting starts here, and the failure strikes once: the third request works again.
  win16::faults::FailNthGlobalAlloc(2);
  HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 10);
  HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 10);
  HGLOBAL third = GlobalAlloc(GMEM_MOVEABLE, 10);
  EXPECT_NE(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_NE(third, 0);

  // The predicate sees the requested size and applies to resizing too, until null removes it.
  win16::faults::SetGlobalAllocFailure([](DWORD bytes) { return bytes > 1000; });
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 2000), 0);
  EXPECT_EQ(GlobalReAlloc(first, 2000, GMEM_MOVEABLE), 0);
  EXPECT_EQ(GlobalSize(first), 10u);  // a failed resize keeps the block
  EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 500), 0);
  win16::faults::SetGlobalAllocFailure(nullptr);
  EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 2000), 0);
}

TEST_F(MemoryTest, OversizedRequestFails) {
  // 0x01000000 bytes is 16 MiB.
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0x01000000), 0);
}

TEST_F(MemoryTest, FarAddressesMapBothWays) {
  int a = 0, b = 0;
  DWORD fa = win16::kernel::FarAddressOf(&a);
  EXPECT_NE(fa, 0u);
  EXPECT_EQ(win16::kernel::FarAddressOf(&a), fa);
  EXPECT_NE(win16::kernel::FarAddressOf(&b), fa);
  EXPECT_EQ(win16::kernel::PointerFromFarAddress(fa), &a);
  // Once forgotten, the number resolves to null instead of the old pointer.
  win16::kernel::ForgetFarAddress(&a);
  EXPECT_EQ(win16::kernel::PointerFromFarAddress(fa), nullptr);
}

}  // namespace
