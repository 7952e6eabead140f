// Operand codings of the record stream: hand-built bytes for cache misses
// and hits, and round trips through writer and reader.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codec_state.h"
#include "record_reader.h"
#include "record_writer.h"
#include "session_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

// A writer and a reader, each with its own codec state, as the capture and
// playback libraries have.
class OperandCodingTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CodecInit(&writerState));
    ASSERT_TRUE(CodecInit(&readerState));
    writer = std::make_unique<RecordWriter>(writerState);
  }
  void TearDown() override {
    CodecRelease(&writerState);
    CodecRelease(&readerState);
  }

  // The bytes written since the last call.
  Bytes Take() {
    // Skips the chunk's two length bytes and what earlier calls returned.
    Bytes out(writer->Chunk() + 2 + taken, writer->Chunk() + 2 + writer->RecordBytes());
    taken = writer->RecordBytes();
    return out;
  }

  RecordReader Reader(const Bytes& bytes) { return RecordReader(readerState, bytes.data(), bytes.size()); }

  RecordCodecState writerState{};
  RecordCodecState readerState{};
  std::unique_ptr<RecordWriter> writer;
  // Record bytes already handed out by Take; it must go back to 0 whenever the writer's chunk is
  // cleared.
  size_t taken = 0;
};

TEST_F(OperandCodingTest, SmallAndSignedSmallCodings) {
  // Values up to 254 take one byte. 0xFF announces a full word, low byte first, which is why 255
  // itself needs three bytes.
  struct Case {
    WORD value;
    Bytes bytes;
  } small[] = {
      {0, {0x00}}, {254, {0xFE}}, {255, {0xFF, 0xFF, 0x00}}, {0x1234, {0xFF, 0x34, 0x12}}, {0xFFFF, {0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : small) {
    writer->PutSmall(c.value);
    Bytes got = Take();
    EXPECT_EQ(got, c.bytes) << c.value;
    RecordReader r = Reader(got);
    EXPECT_EQ(r.ReadSmall(), c.value);
    EXPECT_TRUE(r.AtEnd() && r.Ok());
  }
  // One byte holds -128 to 127 except -1, whose byte would be the 0xFF that announces a word; so
  // -1 goes as 0xFF 0xFF 0xFF.
  struct SignedCase {
    int16_t value;
    Bytes bytes;
  } signedSmall[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {-128, {0x80}},
      {-2, {0xFE}},
      {-1, {0xFF, 0xFF, 0xFF}},
      {128, {0xFF, 0x80, 0x00}},
      {-129, {0xFF, 0x7F, 0xFF}},
      {-32768, {0xFF, 0x00, 0x80}},
  };
  for (const auto& c : signedSmall) {
    writer->PutSignedSmall(c.value);
    Bytes got = Take();
    EXPECT_EQ(got, c.bytes) << c.value;
    RecordReader r = Reader(got);
    EXPECT_EQ(r.ReadSignedSmall(), c.value);
    EXPECT_TRUE(r.AtEnd() && r.Ok());
  }
}

TEST_F(OperandCodingTest, SizeCodingHasFourLengths) {
  // The top two bits of the first byte give the number of bytes after it, 0 to 3, and the value
  // follows high byte first in the other 6, 14, 22 or 30 bits. 0x4000 needs 15 bits, so it takes
  // three bytes: 0x80 0x40 0x00.
  struct Case {
    DWORD value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {63, {0x3F}},
      {64, {0x40, 0x40}},
      {0x3FFF, {0x7F, 0xFF}},
      {0x4000, {0x80, 0x40, 0x00}},
      {0x3FFFFF, {0xBF, 0xFF, 0xFF}},
      {0x400000, {0xC0, 0x40, 0x00, 0x00}},
      {0x3FFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    writer->PutSize(c.value);
    Bytes got = Take();
    EXPECT_EQ(got, c.bytes) << c.value;
    RecordReader r = Reader(got);
    EXPECT_EQ(r.ReadSize(), c.value);
    EXPECT_TRUE(r.AtEnd() && r.Ok());
  }
}

TEST_F(OperandCodingTest, PointMissesAndHits) {
  // Each case builds on the point before it, so the order matters. In a miss the low four bits of
  // the first byte tell which of dx low, dx high, dy low and dy high follow, 0x10 is bit 8 of dx,
  // and 0x20 and 0x40 are the signs. -300 is 0x12C in magnitude: 0x20 + 0x10 + 0x01 = 0x31 and
  // then 0x2C. A hit is 0x80 plus the entry, here (dx & 7) * 8 + (dy & 7), which is 32 for -300.
  struct Case {
    int16_t x, y;
    Bytes bytes;
  } cases[] = {
      // Equal to the previous point: entry 0 holds (0, 0) after a reset.
      {0, 0, {0x80}},
      // dx = -300: index 32, negative, bit 8, low byte 0x2C.
      {-300, 0, {0x31, 0x2C}},
      // The same difference again hits entry 32.
      {-600, 0, {0xA0}},
      // All four bytes present, bit 8 of dx clear: index (3 << 3) | 5.
      {-600 + 0x0203, 0x0405, {0x0F, 0x03, 0x02, 0x05, 0x04}},
      // dy = -1: index 7, negative dy, low byte 1.
      {-600 + 0x0203, 0x0404, {0x44, 0x01}},
      {-600 + 0x0203, 0x0403, {0x87}},
  };
  for (const auto& c : cases) {
    writer->PutPoint(Cache::Point, c.x, c.y);
    Bytes got = Take();
    EXPECT_EQ(got, c.bytes) << c.x << "," << c.y;
    RecordReader r = Reader(got);
    POINT p = r.ReadPoint();
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_TRUE(r.AtEnd() && r.Ok());
  }
  EXPECT_TRUE(CodecStatesEqual(writerState, readerState));
}

// Each kind keeps its own previous value as well: the first extent is coded as 5, 5 from (0, 0)
// and not as no change from the point.
TEST_F(OperandCodingTest, ExtentsUseTheirOwnCache) {
  writer->PutPoint(Cache::Point, 5, 5);
  writer->PutPoint(Cache::Extent, 5, 5);
  writer->PutPoint(Cache::Extent, 5, 5);
  // The same difference in the other cache is a miss; the repeat hits 0.
  Bytes got = Take();
  EXPECT_EQ(got, (Bytes{0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x80}));
  RecordReader r = Reader(got);
  POINT p = r.ReadPoint();
  POINT e1 = r.ReadExtent();
  POINT e2 = r.ReadExtent();
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(e1.y, 5);
  EXPECT_EQ(e2.x, 5);
  EXPECT_TRUE(r.AtEnd() && r.Ok());
}

TEST_F(OperandCodingTest, BoxMissesAndHitsAndCorners) {
  writer->PutBox(10, 20, 300, -2);
  // index (2 << 5); flag: d3 negative 0x08, bit 8 of d2 0x01; mask of the
  // low bytes of d0, d1, d2, d3.
  EXPECT_EQ(Take(), (Bytes{0x09, 0x55, 0x0A, 0x14, 0x2C, 0x02}));
  writer->PutBox(10, 20, 300, -2);
  EXPECT_EQ(Take(), (Bytes{0x80}));
  // Again a difference of (10, 20, 300, -2), which hits the entry the first box filled: 2 << 5 is
  // 0x40, and 0x80 + 0x40 = 0xC0.
  writer->PutBox(20, 40, 600, -4);
  EXPECT_EQ(Take(), (Bytes{0xC0}));
  // Negative d0 to d2 with high bytes: -0x1234, -0x0100, -0x0301, d3 0x7FFF.
  writer->PutBox(20 - 0x1234, 40 - 0x0100, 600 - 0x0301, -4 + 0x7FFF);
  // Bit 8 of d1 and d2 goes into the flag and is taken out of the high byte. So 0x0100 sends no
  // byte, and 0x0301 sends 0x01 and 0x02. d3 sends its high byte whole.
  Bytes last = Take();
  EXPECT_EQ(last, (Bytes{0x40 | 0x20 | 0x10 | 0x02 | 0x01, 0x01 | 0x02 | 0x10 | 0x20 | 0x40 | 0x80, 0x34, 0x12,
                         0x01, 0x02, 0xFF, 0x7F}));

  Bytes all = {0x09, 0x55, 0x0A, 0x14, 0x2C, 0x02, 0x80, 0xC0};
  all.insert(all.end(), last.begin(), last.end());
  RecordReader r = Reader(all);
  // The first box once more, but as corners: right is 10 + 300 and bottom 20 - 2. The boxes after
  // it decode only if this call updates the state as ReadBox does.
  RECT c = r.ReadCorners();
  EXPECT_EQ(c.left, 10);
  EXPECT_EQ(c.top, 20);
  EXPECT_EQ(c.right, 310);
  EXPECT_EQ(c.bottom, 18);
  BoxValues b = r.ReadBox();
  EXPECT_EQ(b.c, 300);
  b = r.ReadBox();
  EXPECT_EQ(b.a, 20);
  EXPECT_EQ(b.d, -4);
  b = r.ReadBox();
  EXPECT_EQ(b.a, 20 - 0x1234);
  EXPECT_EQ(b.b, 40 - 0x0100);
  EXPECT_EQ(b.c, 600 - 0x0301);
  EXPECT_EQ(b.d, -4 + 0x7FFF);
  EXPECT_TRUE(r.AtEnd() && r.Ok());
  EXPECT_TRUE(CodecStatesEqual(writerState, readerState));
}

TEST_F(OperandCodingTest, ColourMissesAndHits) {
  writer->PutColorRef(RGB(0x10, 0x20, 0x30));
  // Blue, green, red, flag: index (1 << 4), mask of the first three.
  EXPECT_EQ(Take(), (Bytes{0x07, 0x30, 0x20, 0x10}));
  writer->PutColorRef(RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(Take(), (Bytes{0x80}));
  // The step from the last colour is once more 0x30, 0x20, 0x10, which hits the entry that the
  // first colour filled: 0x80 + (1 << 4) = 0x90.
  writer->PutColorRef(RGB(0x20, 0x40, 0x60));
  EXPECT_EQ(Take(), (Bytes{0x90}));
  // Differences are taken byte by byte modulo 256: blue goes from 0x60 to 0, which is 0xA0, and
  // red from 0x20 to 0x25. The fourth byte, 1, marks a palette index.
  writer->PutColorRef(PALETTEINDEX(0x25));
  // Differences -0x60, -0x40, 0x05, 0x01.
  EXPECT_EQ(Take(), (Bytes{0x0F, 0xA0, 0xC0, 0x05, 0x01}));
  const BYTE quad[4] = {1, 2, 3, 0};
  writer->PutColour(quad);
  Take();

  Bytes all = {0x07, 0x30, 0x20, 0x10, 0x80, 0x90, 0x0F, 0xA0, 0xC0, 0x05, 0x01};
  RecordReader r = Reader(all);
  EXPECT_EQ(r.ReadColour(), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(r.ReadColour(), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(r.ReadColour(), RGB(0x20, 0x40, 0x60));
  EXPECT_EQ(r.ReadColour(), PALETTEINDEX(0x25));
  EXPECT_TRUE(r.AtEnd() && r.Ok());
}

TEST_F(OperandCodingTest, RawColourKeepsStreamOrder) {
  // The four bytes must come back in the order they were put, without the swap of red and blue
  // that a COLORREF brings.
  const BYTE quad[4] = {0xFF, 0x80, 0x01, 0x00};
  writer->PutColour(quad);
  Bytes got = Take();
  RecordReader r = Reader(got);
  ColourBytes c = r.ReadRawColour();
  EXPECT_EQ(c.c[0], 0xFF);
  EXPECT_EQ(c.c[1], 0x80);
  EXPECT_EQ(c.c[2], 0x01);
  EXPECT_EQ(c.c[3], 0x00);
}

TEST_F(OperandCodingTest, DifferencesWrapAroundSixteenBits) {
  // From 32767 to -32768 is a difference of 1; back is -1.
  const int16_t xs[] = {32767, -32768, 32767, -32768, 0, -32768};
  for (int16_t x : xs) {
    // -x is computed as int, so for -32768 it is 32768, which the cast turns into -32768 again.
    writer->PutPoint(Cache::Point, x, static_cast<int16_t>(-x));
    writer->PutPoint(Cache::Extent, static_cast<int16_t>(-x), x);
    writer->PutBox(x, static_cast<int16_t>(-x), x, static_cast<int16_t>(x ^ 0x5555));
    writer->PutSmall(static_cast<WORD>(x));
    writer->PutSignedSmall(x);
  }
  Bytes got = Take();
  // The first point: 32767 (bit 8 sent in the flag) and -32767 from 0.
  EXPECT_EQ(got[0], 0x40 + 0x10 + 0x0F);
  RecordReader r = Reader(got);
  for (int16_t x : xs) {
    POINT p = r.ReadPoint();
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, static_cast<int16_t>(-x));
    POINT e = r.ReadExtent();
    EXPECT_EQ(e.x, static_cast<int16_t>(-x));
    EXPECT_EQ(e.y, x);
    BoxValues b = r.ReadBox();
    EXPECT_EQ(b.a, x);
    EXPECT_EQ(b.b, static_cast<int16_t>(-x));
    EXPECT_EQ(b.d, static_cast<int16_t>(x ^ 0x5555));
    EXPECT_EQ(r.ReadSmall(), static_cast<WORD>(x));
    EXPECT_EQ(r.ReadSignedSmall(), x);
  }
  EXPECT_TRUE(r.AtEnd() && r.Ok());
  EXPECT_TRUE(CodecStatesEqual(writerState, readerState));
}

TEST_F(OperandCodingTest, RandomOperandsRoundTrip) {
  std::mt19937 rng(7);
  // Mostly small steps, so hits happen, with jumps across the whole range.
  auto coord = [&] {
    return static_cast<int16_t>(rng() % 4 ? static_cast<int>(rng() % 17) - 8 : static_cast<int>(rng() % 65536));
  };
  struct Put {
    int kind;
    int16_t v[4];
    COLORREF colour;
  };
  std::vector<Put> puts;
  int16_t px = 0, py = 0;
  for (int i = 0; i < 4000; ++i) {
    Put p{static_cast<int>(rng() % 4), {}, 0};
    // A walk and not fresh values, because points are coded by their differences. It may leave the
    // 16-bit range, and the cast wraps it.
    px = static_cast<int16_t>(px + coord());
    py = static_cast<int16_t>(py + coord());
    p.v[0] = px;
    p.v[1] = py;
    p.v[2] = coord();
    p.v[3] = coord();
    // Two thirds come from 16 colours, whose differences repeat; the rest are any 32 bits, so the
    // flag byte is covered too.
    p.colour = rng() % 3 ? RGB(rng() % 4 * 64, rng() % 4 * 64, 0) : static_cast<COLORREF>(rng());
    puts.push_back(p);
  }
  // Each group of 500 is written, read and compared by itself. The codec states live on from group
  // to group: clearing the chunk does not reset the caches.
  for (size_t start = 0; start < puts.size(); start += 500) {
    for (size_t i = start; i < start + 500; ++i) {
      const Put& p = puts[i];
      switch (p.kind) {
        case 0: writer->PutPoint(Cache::Point, p.v[0], p.v[1]); break;
        case 1: writer->PutPoint(Cache::Extent, p.v[2], p.v[3]); break;
        case 2: writer->PutBox(p.v[0], p.v[1], p.v[2], p.v[3]); break;
        case 3: writer->PutColorRef(p.colour); break;
      }
    }
    Bytes got = Take();
    writer->Clear();
    taken = 0;
    RecordReader r = Reader(got);
    for (size_t i = start; i < start + 500; ++i) {
      const Put& p = puts[i];
      switch (p.kind) {
        case 0: {
          POINT q = r.ReadPoint();
          ASSERT_EQ(q.x, p.v[0]);
          ASSERT_EQ(q.y, p.v[1]);
          break;
        }
        case 1: {
          POINT q = r.ReadExtent();
          ASSERT_EQ(q.x, p.v[2]);
          ASSERT_EQ(q.y, p.v[3]);
          break;
        }
        case 2: {
          BoxValues b = r.ReadBox();
          ASSERT_EQ(b.a, p.v[0]);
          ASSERT_EQ(b.b, p.v[1]);
          ASSERT_EQ(b.c, p.v[2]);
          ASSERT_EQ(b.d, p.v[3]);
          break;
        }
        case 3: ASSERT_EQ(r.ReadColour(), p.colour); break;
      }
    }
    ASSERT_TRUE(r.AtEnd() && r.Ok());
    ASSERT_TRUE(CodecStatesEqual(writerState, readerState));
  }
}

TEST_F(OperandCodingTest, ReaderStopsAtTruncatedOperandsWithoutTouchingCaches) {
  const Bytes cut[] = {
      {0x0F, 0x03, 0x02, 0x05},  // point missing its last byte
      {0x09, 0x55, 0x0A},        // box missing bytes
      {0x07, 0x30},              // colour missing bytes
      {0xFF, 0x12},              // small missing its high byte
      {0x80, 0x40},              // size missing a byte
  };
  // All five share one readerState, so a change left by any of them shows in the comparison below,
  // against a writer that has put nothing.
  for (size_t i = 0; i < std::size(cut); ++i) {
    RecordReader r = Reader(cut[i]);
    switch (i) {
      case 0: r.ReadPoint(); break;
      case 1: r.ReadBox(); break;
      case 2: r.ReadColour(); break;
      case 3: r.ReadSmall(); break;
      case 4: r.ReadSize(); break;
    }
    EXPECT_EQ(r.Error(), ReadError::Truncated) << i;
  }
  EXPECT_TRUE(CodecStatesEqual(writerState, readerState));
  // A colour mask with high bits set is never written.
  Bytes bad = {0x17, 0x01, 0x02, 0x03};
  // All three bytes that the mask's low bits ask for are there, so the error is the extra bit 0x10
  // and not a cut.
  RecordReader r = Reader(bad);
  r.ReadColour();
  EXPECT_EQ(r.Error(), ReadError::Format);
}

}  // namespace
