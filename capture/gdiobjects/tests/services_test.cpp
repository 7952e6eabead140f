// The small shared services: raster-operation table, row and colour-table
// sizes, text rotation, global blocks and the timer list.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "bitmap_sizes.h"
#include "global_memory.h"
#include "rop_table.h"
#include "session_fixture.h"
#include "text_rect.h"
#include "timer_list.h"
#include "win16/faults.h"

namespace {

// Runs the low word of a raster-operation code the way a display driver
// does: operands from one of the parse strings, then the operators, then
// the parity. The result must be the boolean function the index names.
BYTE EvaluateRop(DWORD rop) {
  static constexpr std::string_view kParse[8] = {"SPDDDDDD", "SPDSPDSP", "SDPSDPSD", "DDDDDDDD",
                                                 "DDDDDDDD", "S+SP-DSS", "S+SP-PDS", "S+SD-PDS"};
  WORD code = LOWORD(rop);
  std::string_view parse = kParse[(code >> 2) & 7].substr(code & 3);
  int ops[5];
  int binary = 0;
  for (int k = 0; k < 5; ++k) {
    ops[k] = (code >> (6 + 2 * k)) & 3;
    binary += ops[k] != 0;
  }
  std::vector<BYTE> stack;
  int next = 0;
  auto apply = [&](int op) {
    if (op == 0) {
      stack.back() = static_cast<BYTE>(~stack.back());
      return;
    }
    BYTE b = stack.back();
    stack.pop_back();
    BYTE& a = stack.back();
    a = op == 1 ? a ^ b : op == 2 ? a | b : a & b;
  };
  int pushed = 0;
  for (char c : parse) {
    if (pushed == binary + 1) break;
    if (c == '+') continue;
    if (c == '-') {
      apply(ops[next++]);
      continue;
    }
    stack.push_back(c == 'P' ? 0xF0 : c == 'S' ? 0xCC : 0xAA);
    ++pushed;
  }
  while (next < 5) apply(ops[next++]);
  BYTE r = stack.back();
  return (code & 0x20) ? static_cast<BYTE>(~r) : r;
}

TEST(RopTable, EveryCodeComputesItsIndex) {
  for (int i = 0; i < 256; ++i) {
    DWORD rop = RopFromIndex(static_cast<BYTE>(i));
    EXPECT_EQ(rop >> 16, static_cast<DWORD>(i));
    EXPECT_EQ(EvaluateRop(rop), i) << std::hex << rop;
  }
  // The named ones.
  EXPECT_EQ(RopFromIndex(RopIndex(0x00CC0020)), 0x00CC0020u);  // SRCCOPY
  EXPECT_EQ(RopFromIndex(0xF0), 0x00F00021u);                  // PATCOPY
  EXPECT_EQ(RopFromIndex(0x5A), 0x005A0049u);                  // PATINVERT
  EXPECT_EQ(RopFromIndex(0xB8), 0x00B8074Au);
  EXPECT_EQ(RopFromIndex(0x00), 0x00000042u);  // BLACKNESS
  EXPECT_EQ(RopFromIndex(0xFF), 0x00FF0062u);  // WHITENESS
}

TEST(RowSize, AlignedRowsAndTheHalvedTwoBitRow) {
  struct Case {
    WORD width, bits, bytes;
  } cases[] = {
      {3, 2, 2}, {3, 1, 4}, {10, 24, 32}, {10, 2, 4}, {10, 4, 8}, {32, 1, 4}, {33, 1, 8}, {0, 8, 0}, {5, 8, 8},
  };
  for (const auto& c : cases) EXPECT_EQ(RowSize(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
}

TEST(DibColours, CountAndTableSizeByHeaderKind) {
  BYTE info[40] = {};
  info[0] = 40;
  info[14] = 8;  // biBitCount
  EXPECT_EQ(DibColourCount(info), 256);
  EXPECT_EQ(DibColourTableSize(0, info), 1024u);
  EXPECT_EQ(DibColourTableSize(1, info), 512u);
  info[32] = 20;  // biClrUsed
  EXPECT_EQ(DibColourCount(info), 20);
  std::memset(info + 32, 0, 4);
  info[14] = 24;
  EXPECT_EQ(DibColourCount(info), 0);

  BYTE core[12] = {};
  core[0] = 12;
  core[10] = 4;  // bcBitCount
  EXPECT_EQ(DibColourCount(core), 16);
  EXPECT_EQ(DibColourTableSize(0, core), 48u);
}

TEST(RotateRect, QuarterTurnsAndNoTurn) {
  RECT r{10, 20, 50, 30};
  RotateRect(0, 10, 20, &r);
  EXPECT_EQ(r.left, 9);
  EXPECT_EQ(r.top, 19);
  EXPECT_EQ(r.right, 51);
  EXPECT_EQ(r.bottom, 31);
  // 90 degrees counter-clockwise on the screen (y grows downwards): the
  // text's run to the right turns upwards.
  RECT s{10, 20, 50, 30};
  RotateRect(900, 10, 20, &s);
  EXPECT_EQ(s.left, 10 - 1);
  EXPECT_EQ(s.right, 20 + 1);
  // -40 + 0.5 truncates towards zero to -39.
  EXPECT_EQ(s.top, -19 - 1);
  EXPECT_EQ(s.bottom, 20 + 1);
}

class SharedServicesTest : public win16::testing::SessionTest {};

TEST_F(SharedServicesTest, GlobalAllocLockedGivesALockedBlockAndFreesIt) {
  size_t before = win16::faults::LiveGlobalBlocks();
  void* p = GlobalAllocLocked(100);
  ASSERT_NE(p, nullptr);
  HGLOBAL h = LOWORD(GlobalHandle(SELECTOROF(p)));
  EXPECT_GE(GlobalSize(h), 101u);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DDESHARE, GMEM_DDESHARE);
  GlobalFreeLocked(p);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before);
  win16::faults::FailNthGlobalAlloc(1);
  EXPECT_EQ(GlobalAllocLocked(100), nullptr);
}

std::vector<int> fired;

void Record(TimerEntry* e) { fired.push_back(static_cast<int>(e->period)); }

void Rearm(TimerEntry* e);
TimerList* rearmList = nullptr;
void Rearm(TimerEntry* e) {
  fired.push_back(static_cast<int>(e->period));
  TimerInsert(*rearmList, e);
}

TEST_F(SharedServicesTest, TimerListKeepsRemainingTimesRelative) {
  TimerList list;
  TimerEntry a{nullptr, 50, 0, &Record, 0};
  TimerEntry b{nullptr, 20, 0, &Record, 0};
  TimerEntry c{nullptr, 70, 0, &Record, 0};
  TimerInsert(list, &a);
  TimerInsert(list, &b);
  TimerInsert(list, &c);
  TimerInsert(list, &b);  // already in: nothing
  ASSERT_EQ(list.head, &b);
  EXPECT_EQ(b.remaining, 20u);
  EXPECT_EQ(b.next, &a);
  EXPECT_EQ(a.remaining, 30u);
  EXPECT_EQ(a.next, &c);
  EXPECT_EQ(c.remaining, 20u);
  EXPECT_TRUE(a.flags & kTimerInList);

  TimerRemove(list, &a);
  EXPECT_FALSE(a.flags & kTimerInList);
  EXPECT_EQ(b.next, &c);
  EXPECT_EQ(c.remaining, 50u);
  TimerRemove(list, &a);  // not in: nothing
  EXPECT_EQ(c.remaining, 50u);

  fired.clear();
  TimerCountDown(list, 19);
  EXPECT_TRUE(fired.empty());
  TimerCountDown(list, 1);
  EXPECT_EQ(fired, (std::vector<int>{20}));
  TimerCountDown(list, 100);
  EXPECT_EQ(fired, (std::vector<int>{20, 70}));
  EXPECT_EQ(list.head, nullptr);
}

TEST_F(SharedServicesTest, TimerCountDownCarriesTheOvershoot) {
  TimerList list;
  rearmList = &list;
  TimerEntry tick{nullptr, 54, 0, &Rearm, 0};
  TimerInsert(list, &tick);
  fired.clear();
  // A 55 ms timer: after 54 periods the overshoot adds up to one more tick.
  for (int i = 0; i < 54; ++i) TimerCountDown(list, 55);
  EXPECT_EQ(fired.size(), 55u);
  TimerRemove(list, &tick);
  EXPECT_EQ(list.head, nullptr);
}

TEST_F(SharedServicesTest, TimerListRestoresTheErrorMode) {
  UINT old = SetErrorMode(0x0002);
  TimerList list;
  TimerEntry e{nullptr, 10, 0, &Record, 0};
  TimerInsert(list, &e);
  TimerRemove(list, &e);
  EXPECT_EQ(SetErrorMode(old), 0x0002);
}

}  // namespace
