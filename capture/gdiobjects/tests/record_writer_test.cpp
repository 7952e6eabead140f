// Record headers: folding of repeated opcodes, chunk starts, taking a
// record back, and room for records that would not fit.
#include <gtest/gtest.h>

#include <vector>

#include "codec_state.h"
#include "record_reader.h"
#include "record_writer.h"
#include "session_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr BYTE kLineTo = 15;
constexpr BYTE kPolygon = 18;
constexpr BYTE kSetBkMode = 26;

class RecordWriterTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CodecInit(&state));
    writer = std::make_unique<RecordWriter>(state);
  }
  void TearDown() override { CodecRelease(&state); }
  Bytes Written() const { return Bytes(writer->Chunk() + 2, writer->Chunk() + 2 + writer->RecordBytes()); }

  RecordCodecState state{};
  std::unique_ptr<RecordWriter> writer;
};

TEST_F(RecordWriterTest, RepeatedOpcodeFoldsIntoOneRecordWithCount) {
  writer->BeginRecord(kLineTo);
  writer->PutPoint(Cache::Point, 1, 0);
  writer->BeginRecord(kLineTo);
  writer->PutPoint(Cache::Point, 2, 0);
  EXPECT_EQ(Written(), (Bytes{0x8F, 0x02, 0x01, 0x01, 0x88}));
  writer->BeginRecord(kSetBkMode);
  writer->PutSmall(1);
  writer->BeginRecord(kLineTo);
  writer->PutPoint(Cache::Point, 3, 0);
  EXPECT_EQ(Written(), (Bytes{0x8F, 0x02, 0x01, 0x01, 0x88, 0x1A, 0x01, 0x0F, 0x88}));
}

TEST_F(RecordWriterTest, RepeatCountStopsAt255) {
  for (int i = 0; i < 256; ++i) {
    writer->BeginRecord(kLineTo);
    writer->PutPoint(Cache::Point, static_cast<int16_t>(i + 1), 0);
  }
  Bytes w = Written();
  ASSERT_EQ(w.size(), 2u + 2 + 254 + 2);  // header, a miss of 2 bytes, hits, a plain record
  EXPECT_EQ(w[0], 0x8F);
  EXPECT_EQ(w[1], 255);
  EXPECT_EQ(w[w.size() - 2], 0x0F);
  EXPECT_EQ(w[w.size() - 1], 0x88);

  RecordCodecState readerState{};
  ASSERT_TRUE(CodecInit(&readerState));
  RecordReader r(readerState, w.data(), w.size());
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(r.NextOpcode(), kLineTo);
    ASSERT_EQ(r.ReadPoint().x, i + 1);
  }
  EXPECT_TRUE(r.AtEnd() && r.Ok());
  CodecRelease(&readerState);
}

TEST_F(RecordWriterTest, NoFoldingAcrossChunks) {
  writer->BeginRecord(kLineTo);
  writer->PutPoint(Cache::Point, 1, 0);
  writer->Seal();
  EXPECT_EQ(writer->Chunk()[0], 3);
  EXPECT_EQ(writer->Chunk()[1], 0);
  writer->Clear();
  EXPECT_TRUE(writer->Empty());
  writer->BeginRecord(kLineTo);
  writer->PutPoint(Cache::Point, 2, 0);
  EXPECT_EQ(Written(), (Bytes{0x0F, 0x88}));
}

TEST_F(RecordWriterTest, PolygonFollowOnFoldsIntoARepeat) {
  auto polygon = [&](bool deliverAfterFirst, Bytes* first, Bytes* second) {
    writer->Clear();
    CodecRelease(&state);
    ASSERT_TRUE(CodecInit(&state));
    writer->BeginRecord(kPolygon, 3 + 256 * 5 + 1);
    writer->PutSmall(300);
    for (int i = 0; i < 300; ++i) {
      if (i == 256) {
        if (deliverAfterFirst) {
          *first = Written();
          writer->Clear();
        }
        writer->BeginRecord(kPolygon, 44 * 5 + 1);
      }
      writer->PutPoint(Cache::Point, static_cast<int16_t>(i), static_cast<int16_t>(i));
    }
    *second = Written();
  };
  Bytes first, all;
  polygon(false, &first, &all);
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 5), (Bytes{0x92, 0x02, 0xFF, 0x2C, 0x01}));
  Bytes a, b;
  polygon(true, &a, &b);
  EXPECT_EQ(Bytes(a.begin(), a.begin() + 4), (Bytes{0x12, 0xFF, 0x2C, 0x01}));
  EXPECT_EQ(b[0], 0x12);
  // Same operand bytes either way, only the headers differ.
  EXPECT_EQ(a.size() + b.size(), all.size());
}

TEST_F(RecordWriterTest, DropRecordTakesBackEachKindOfHeader) {
  writer->BeginRecord(kSetBkMode);
  writer->PutSmall(1);
  const Bytes one = Written();

  writer->BeginRecord(kSetBkMode);  // inserts a count
  writer->PutSmall(2);
  writer->DropRecord();
  EXPECT_EQ(Written(), one);

  writer->BeginRecord(kSetBkMode);
  writer->PutSmall(2);
  const Bytes two = Written();
  writer->BeginRecord(kSetBkMode);  // raises the count
  writer->PutSmall(3);
  writer->DropRecord();
  EXPECT_EQ(Written(), two);

  writer->BeginRecord(kLineTo);  // a plain record
  writer->PutByte(0x80);
  writer->DropRecord();
  EXPECT_EQ(Written(), two);
  // The record before is still the one a new record folds into.
  writer->BeginRecord(kSetBkMode);
  writer->PutSmall(4);
  EXPECT_EQ(Written(), (Bytes{0x9A, 0x03, 0x01, 0x02, 0x04}));
}

TEST_F(RecordWriterTest, RecordThatDoesNotFitDeliversFirst) {
  int deliveries = 0;
  writer->SetMakeRoom([&] {
    ++deliveries;
    writer->Clear();
  });
  Bytes filler(kMaxRecordBytes - 101, 0x11);
  ASSERT_TRUE(writer->BeginRecord(9, 1 + filler.size()));
  writer->PutRaw(filler.data(), filler.size());
  EXPECT_EQ(writer->Room(), 100u);
  // 99 bytes and a possible count byte fit.
  ASSERT_TRUE(writer->BeginRecord(10, 99));
  EXPECT_EQ(deliveries, 0);
  writer->PutRaw(filler.data(), 98);
  ASSERT_TRUE(writer->BeginRecord(10, 1));
  EXPECT_EQ(deliveries, 1);
  EXPECT_EQ(writer->RecordBytes(), 1);
  // A record larger than an empty chunk is refused and nothing is begun.
  EXPECT_FALSE(writer->BeginRecord(11, kMaxRecordBytes + 1));
  EXPECT_TRUE(writer->Empty());
  EXPECT_TRUE(writer->BeginRecord(11, kMaxRecordBytes));
}

}  // namespace
