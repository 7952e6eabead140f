// The clip header, record header and play-segment layouts against bytes
// laid out by hand from their tables, and round trips.
#include <gtest/gtest.h>

#include "clip_format.h"

namespace kg::movie {
namespace {

using Bytes = std::vector<BYTE>;

// Stores the low byte first, as the clip layouts do: 640 is 0x0280, so Put16(b, 46, 640) leaves
// 0x80 at 46 and 0x02 at 47. The buffer is never grown, so it must already reach past at + 1.
void Put16(Bytes& b, size_t at, WORD v) {
  b[at] = LOBYTE(v);
  b[at + 1] = HIBYTE(v);
}
// The low word goes first: 0x00012345 at 40 becomes 45 23 01 00.
void Put32(Bytes& b, size_t at, DWORD v) {
  Put16(b, at, LOWORD(v));
  Put16(b, at + 2, HIWORD(v));
}

// A kind-0 clip recorded on a 640 x 480 display of 256 colours, holding
// 2 s on its end, played at half speed.
Bytes HandBuiltClip() {
  // The last field is four bytes at 98, so 102 bytes hold the header exactly. Bytes 4 to 39 are
  // never written below and stay zero.
  Bytes b(102, 0);
  Put16(b, 0, 1);
  Put16(b, 2, 0);
  Put32(b, 40, 0x00012345);
  Put16(b, 44, 1);
  Put16(b, 46, 640);
  Put16(b, 48, 480);
  Put16(b, 50, 72);
  Put16(b, 52, 72);
  Put32(b, 54, 256);
  Put16(b, 58, 1);
  Put16(b, 60, 8);
  Put32(b, 62, 0x00FF0000);
  Put16(b, 66, 0);
  Put32(b, 68, 0);
  Put16(b, 72, 2);
  Put32(b, 74, 2000);
  Put32(b, 78, 7);
  Put32(b, 82, 8);
  Put32(b, 86, 9);
  Put32(b, 90, 10);
  Put32(b, 94, 5000);
  Put32(b, 98, 10000);
  return b;
}

TEST(ClipFormatTest, HeaderReadsEveryFieldFromItsOffset) {
  PictureClipHeader h = ReadClipHeader(HandBuiltClip());
  EXPECT_EQ(h.replayable, 1);
  EXPECT_EQ(h.kind, CLIP_RECORDED);
  EXPECT_EQ(h.recordingStartTick, 0x00012345u);
  EXPECT_EQ(h.width, 640);
  EXPECT_EQ(h.height, 480);
  EXPECT_EQ(h.numColors, 256u);
  EXPECT_EQ(h.bitsPerPixel, 8);
  EXPECT_EQ(h.colour, 0x00FF0000u);
  EXPECT_EQ(h.endAction, CLIP_ACTION_HOLD);
  EXPECT_EQ(h.endHold, 2000u);
  EXPECT_EQ(h.initialStateId, 7u);
  EXPECT_EQ(h.streamId, 8u);
  EXPECT_EQ(h.thumbnailId, 9u);
  EXPECT_EQ(h.segmentId, 10u);
  EXPECT_EQ(h.recordedDuration, 5000u);
  EXPECT_EQ(h.playDuration, 10000u);
}

TEST(ClipFormatTest, HeaderWritesTheHandBuiltBytesAndReadsBack) {
  Bytes fixture = HandBuiltClip();
  PictureClipHeader h = ReadClipHeader(fixture);
  auto written = WriteClipHeader(h);
  // Comparing with the hand-laid bytes first matters, because a round trip alone would also pass
  // if reader and writer shared the same wrong offset.
  EXPECT_EQ(Bytes(written.begin(), written.end()), fixture);
  EXPECT_EQ(ReadClipHeader(written), h);
}

TEST(ClipFormatTest, AShortHeaderReadsItsMissingBytesAsZero) {
  Bytes b = HandBuiltClip();
  b.resize(80);  // ends inside the initial-state id
  PictureClipHeader h = ReadClipHeader(b);
  EXPECT_EQ(h.width, 640);
  // Only bytes 78 and 79 of the id are left. Its value 7 fits in that low half, so it still reads
  // as 7, while the stream id at 82 is gone entirely.
  EXPECT_EQ(h.initialStateId, 7u & 0xFFFF);
  EXPECT_EQ(h.streamId, 0u);
  EXPECT_EQ(h.playDuration, 0u);
  EXPECT_EQ(ReadClipHeader({}).replayable, 0);
}

TEST(ClipFormatTest, RecordAndSegmentHeaders) {
  // The time is 0x00002710, which is 10000, followed by the 16-bit length.
  const BYTE record[6] = {0x10, 0x27, 0x00, 0x00, 0x34, 0x12};
  PictureRecordHeader r = ReadRecordHeader(record);
  EXPECT_EQ(r.time, 10000u);
  EXPECT_EQ(r.length, 0x1234);
  auto rw = WriteRecordHeader(r);
  EXPECT_TRUE(std::equal(rw.begin(), rw.end(), record));

  // Two 32-bit values, 5 and 9, then a 16-bit 1 that must read as SEGMENT_REPEAT.
  const BYTE segment[10] = {5, 0, 0, 0, 9, 0, 0, 0, 1, 0};
  PlaySegmentItem s = ReadSegmentItem(segment);
  EXPECT_EQ(s, (PlaySegmentItem{5, 9, SEGMENT_REPEAT}));
  auto sw = WriteSegmentItem(s);
  EXPECT_TRUE(std::equal(sw.begin(), sw.end(), segment));
}

}  // namespace
}  // namespace kg::movie
