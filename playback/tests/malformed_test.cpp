// Movie files are outside input: records with counts, sizes, slots or
// indices that do not fit are refused with 203, and nothing breaks.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "playback_fixture.h"
#include "win16/faults.h"

namespace {

using playtest::Bytes;
using playtest::PlaybackTest;

void Header69(RecordWriter& w, WORD bits, WORD count, WORD width) {
  w.BeginRecord(69);
  w.PutSmall(bits);
  w.PutSmall(count);
  w.PutSmall(width);
}

// An 8 x 8 1-bit image without table, ready for a brush or a block.
void Image(RecordWriter& w) {
  BYTE bits[32] = {};
  w.BeginRecord(66);
  w.PutBlob(bits, 32);
  Header69(w, 0x81, 0, 8);
}

struct Case {
  const char* what;
  std::function<void(RecordWriter&)> setup;  // played first, must succeed
  std::function<void(RecordWriter&)> bad;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"brush slot 12", Image, [](RecordWriter& w) { w.BeginRecord(42); w.PutByte(12); }},
      {"selecting slot 12", nullptr, [](RecordWriter& w) { w.BeginRecord(46); w.PutByte(12); }},
      {"selecting an empty slot", nullptr, [](RecordWriter& w) { w.BeginRecord(46); w.PutByte(3); }},
      {"pattern brush style given as a handle", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(40);
         w.PutSmall(BS_PATTERN);
         w.PutColorRef(0);
         w.PutSignedSmall(1);
       }},
      {"DIB pattern style given as a handle", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(40);
         w.PutSmall(BS_DIBPATTERN);
         w.PutColorRef(0);
         w.PutSignedSmall(1);
       }},
      {"face name of 32 bytes", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(47);
         for (int i = 0; i < 5; ++i) w.PutSignedSmall(10);
         w.PutSmall(32);
         BYTE flags[8] = {};
         w.PutRaw(flags, 8);
         w.PutRaw("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF", 32);
       }},
      {"palette first above last", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(51);
         w.PutSmall(5);
         w.PutSmall(4);
       }},
      {"palette beyond 256 entries", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(51);
         w.PutSmall(256);
         w.PutSmall(256);
         BYTE c[4] = {1, 2, 3, 0};
         w.PutColour(c);
       }},
      {"palette beyond its first size",
       [](RecordWriter& w) {
         w.BeginRecord(51);
         w.PutSmall(0);
         w.PutSmall(1);
         BYTE c[4] = {1, 2, 3, 0};
         w.PutColour(c);
         w.PutColour(c);
       },
       [](RecordWriter& w) {
         w.BeginRecord(51);
         w.PutSmall(2);
         w.PutSmall(2);
         BYTE c[4] = {1, 2, 3, 0};
         w.PutColour(c);
       }},
      {"polygon of 16384 points", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(18);
         w.PutSmall(0x4000);
       }},
      {"polygon counts above the limit", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(73);
         w.PutSmall(2);
         w.PutSmall(0x3000);
         w.PutSmall(0x1000);
       }},
      {"polyline continuing a polygon",
       [](RecordWriter& w) {
         w.BeginRecord(18);
         w.PutSmall(300);
         for (int i = 0; i < 256; ++i) w.PutPoint(Cache::Point, int16_t(i % 50), int16_t(i % 30));
       },
       [](RecordWriter& w) {
         w.BeginRecord(19);
         w.PutPoint(Cache::Point, 1, 1);
       }},
      {"clip list continuing a paint region list",
       [](RecordWriter& w) {
         w.BeginRecord(71);
         w.PutSmall(200);
         for (int i = 0; i < 128; ++i) w.PutBox(int16_t(i), 0, 1, 1);
       },
       [](RecordWriter& w) {
         w.BeginRecord(72);
         w.PutBox(0, 0, 1, 1);
       }},
      {"piece expanding past the fixed buffer", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(66);
         // 50 runs of 127 bytes: 6350 bytes from a 100-byte blob.
         w.PutRaw("\x00\x64", 2);
         for (int i = 0; i < 50; ++i) w.PutRaw("\xFF\x07", 2);
       }},
      {"further piece past the large buffer",
       [](RecordWriter& w) {
         BYTE bits[2048] = {};
         w.BeginRecord(67);
         w.PutSize(3000);
         w.PutBlob(bits, 2048);
       },
       [](RecordWriter& w) {
         BYTE bits[2048] = {1};
         w.BeginRecord(68);
         w.PutBlob(bits, 2048);
       }},
      {"header of 3 bits per pixel", Image, [](RecordWriter& w) { Header69(w, 3, 0, 8); }},
      {"header with 257 colours", Image, [](RecordWriter& w) { Header69(w, 0x88, 257, 8); }},
      {"compressed header without bytes", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(70);
         w.PutSmall(BI_RLE8);
         w.PutSmall(8);
         w.PutSmall(0);
         w.PutSmall(8);
         w.PutSmall(8);
       }},
      {"compressed header of too many pixels", Image,
       [](RecordWriter& w) {
         w.BeginRecord(70);
         w.PutSmall(BI_RLE8);
         w.PutSmall(8);
         w.PutSmall(0);
         w.PutSmall(4096);
         w.PutSmall(4096);
       }},
      {"two bits per pixel that would not fit expanded",
       [](RecordWriter& w) {
         BYTE bits[2048] = {};
         w.BeginRecord(66);
         w.PutBlob(bits, 2048);
         w.BeginRecord(68);
         w.PutBlob(bits, 2048);
       },
       [](RecordWriter& w) { Header69(w, 2, 0, 64); }},
      {"bitmap drawn without a header", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(1);
         w.PutPoint(Cache::Point, 0, 0);
       }},
      {"cursor taller than its cell", Image,
       [](RecordWriter& w) {
         w.BeginRecord(56);
         w.PutBox(0, 0, 32, 33);
         w.PutSmall(4);
       }},
      {"cursor masks larger than the bytes sent", Image,
       [](RecordWriter& w) {
         w.BeginRecord(56);
         w.PutBox(0, 0, 32, 32);
         w.PutSmall(4);
       }},
      {"saved area of too many pixels", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(61);
         w.PutSmall(0);
         w.PutBox(0, 0, 30000, 30000);
       }},
      {"blob naming an empty cache entry", nullptr, [](RecordWriter& w) { w.PutRaw("\x42\x85", 2); }},
      {"text longer than the chunk", nullptr,
       [](RecordWriter& w) {
         w.BeginRecord(9);
         w.PutSmall(4000);
         w.PutPoint(Cache::Point, 0, 0);
         w.PutRaw("abc", 3);
       }},
  };
  return cases;
}

class MalformedTest : public PlaybackTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(MalformedTest, RecordIsRefusedAndTheStateStays) {
  const Case& c = Cases()[GetParam()];
  Reset();
  if (c.setup) {
    ASSERT_EQ(PlayWritten(c.setup), kPlayOk) << c.what;
  }
  PlaybackState& s = Play();
  HGDIOBJ pen = SelectObject(off, GetStockObject(BLACK_PEN));
  SelectObject(off, pen);
  HGDIOBJ brush = SelectObject(off, GetStockObject(BLACK_BRUSH));
  SelectObject(off, brush);
  HFONT font = s.font;
  HBRUSH slot3 = s.cachedBrush[3];
  size_t blocks = win16::faults::LiveGlobalBlocks();
  EXPECT_EQ(PlayWritten(c.bad), kPlayBadRecord) << c.what;
  EXPECT_EQ(SelectObject(off, pen), pen) << c.what;
  EXPECT_EQ(SelectObject(off, brush), brush) << c.what;
  EXPECT_EQ(s.font, font) << c.what;
  EXPECT_EQ(s.cachedBrush[3], slot3) << c.what;
  EXPECT_LE(win16::faults::LiveGlobalBlocks(), blocks) << c.what;
  // The playback goes on with the next chunk.
  EXPECT_EQ(PlayBytes({39, 0x81}), kPlayOk) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedTest, ::testing::Range(size_t(0), Cases().size()));

TEST_F(PlaybackTest, FailedAllocationsReport201) {
  Reset();
  BYTE bits[16] = {};
  win16::faults::FailNthGlobalAlloc(1);
  EXPECT_EQ(PlayWritten([&](RecordWriter& w) {
              w.BeginRecord(67);
              w.PutSize(9000);
              w.PutBlob(bits, 16);
            }),
            kPlayOutOfMemory);
  win16::faults::FailNthGlobalAlloc(1);
  EXPECT_EQ(PlayBytes({59}), kPlayOutOfMemory);
  // Without its sub-heap the decoder cannot take a blob either.
  EXPECT_EQ(PlayBytes({66, 0x00, 0x02, 0x01, 0x41}), kPlayOutOfMemory);
  EXPECT_EQ(PlayBytes({59}), kPlayOk);
}

}  // namespace
