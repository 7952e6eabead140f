// A writer and a reader in lockstep: thousands of random operands and
// blobs go through chunks, and after every record both codec states are
// the same, sub-heap bytes included, through compaction and eviction.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string_view>
#include <vector>

#include "codec_state.h"
#include "record_reader.h"
#include "record_writer.h"
#include "rle.h"
#include "session_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

// Opcodes of this test's own little stream: one operand kind each.
enum Op : BYTE { kPoint, kExtent, kBox, kColour, kRawColour, kSmall, kSignedSmall, kSize, kBlob, kReset, kOpCount };

// One record as it was put, kept until the reader gets to it. An opcode uses just some of the
// fields: a point v[0] and v[1], an extent v[2] and v[3].
struct Put {
  Op op;
  int16_t v[4];
  DWORD value;
  Bytes blob;
  size_t stateHash;  // of the writer's state after the record
};

// When the reader reaches a record the writer is often several records ahead, so the states cannot
// be compared directly; the hash keeps what the writer's state was. The sub-heap is hashed by
// content because its address differs between the two states.
size_t HashState(const RecordCodecState& s) {
  auto part = [](const void* p, size_t n) {
    return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(p), n));
  };
  size_t h = 0;
  auto mix = [&h](size_t v) { h = h * 1000003u ^ v; };
  mix(part(s.colourCache, sizeof s.colourCache));
  mix(part(&s.prevColour, sizeof s.prevColour));
  mix(part(&s.colourDelta, sizeof s.colourDelta));
  mix(part(&s.point, sizeof s.point));
  mix(part(&s.extent, sizeof s.extent));
  mix(part(s.boxCache, sizeof s.boxCache));
  mix(part(&s.prevBox, sizeof s.prevBox));
  mix(part(&s.boxDelta, sizeof s.boxDelta));
  mix(part(s.blobs, sizeof s.blobs));
  // The cast to WORD stops a negative mruBack from spreading sign bits over mruFront.
  mix(static_cast<size_t>(s.mruFront) << 16 | static_cast<WORD>(s.mruBack));
  mix(s.freeList);
  mix(part(s.subHeap, kSubHeapSize));
  return h;
}

int StoredBlobs(const RecordCodecState& s) {
  int n = 0;
  for (const auto& d : s.blobs) n += d.length != 0;
  return n;
}

class LockstepTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CodecInit(&writerState));
    ASSERT_TRUE(CodecInit(&readerState));
    writer = std::make_unique<RecordWriter>(writerState);
    writer->SetMakeRoom([this] { Deliver(); });
  }
  void TearDown() override {
    CodecRelease(&writerState);
    CodecRelease(&readerState);
  }

  Put RandomPut() {
    Put p{};
    unsigned pick = rng() % 100;
    // 40 in 100 are blobs, 1 is a reset, and the rest are spread over the eight opcodes before
    // kBlob.
    p.op = pick < 40 ? kBlob : pick < 41 ? kReset : static_cast<Op>(rng() % kBlob);
    // Repeat the last opcode now and then, so records fold.
    if (!puts.empty() && rng() % 4 == 0 && puts.back().op != kReset) p.op = puts.back().op;
    // Two thirds of the values lie in -4 to 4, so that differences repeat and hit; the rest cover
    // all 16 bits.
    auto coord = [&] {
      return static_cast<int16_t>(rng() % 3 ? static_cast<int>(rng() % 9) - 4 : static_cast<int>(rng() % 65536));
    };
    for (auto& v : p.v) v = coord();
    // Values below 300 fall on both sides of the 255 where the small coding grows; 0x3FFFFFFF is
    // the most that the four-byte size coding holds.
    p.value = rng() % 2 ? rng() % 300 : rng() & 0x3FFFFFFF;
    if (p.op == kBlob) {
      if (!pool.empty() && rng() % 5 < 2) {
        // Mostly recent blobs (hits), sometimes old ones (often evicted).
        size_t back = rng() % 3 ? rng() % 20 : rng() % pool.size();
        // Counted from the newest and cut to the oldest: back = 5 in a pool of 3 gives pool[0].
        p.blob = pool[pool.size() - 1 - std::min(back, pool.size() - 1)];
      } else {
        size_t n = 1 + rng() % kMaxBlobInput;
        p.blob.resize(n);
        bool runs = rng() % 3 == 0;
        for (auto& b : p.blob) b = static_cast<BYTE>(runs ? rng() % 2 : rng());
        pool.push_back(p.blob);
      }
    }
    return p;
  }

  void Write(Put& p) {
    // The bound is for the worst case, a blob miss with its two length bytes. It is given before
    // the first operand is put, because a delivery in the middle of a record would compare against
    // a stateHash that is not set yet.
    size_t bound = p.op == kBlob ? 3 + RleMaxCodedLength(p.blob.size()) : kSmallRecordBound;
    ASSERT_TRUE(writer->BeginRecord(p.op, bound));
    switch (p.op) {
      case kPoint: writer->PutPoint(Cache::Point, p.v[0], p.v[1]); break;
      case kExtent: writer->PutPoint(Cache::Extent, p.v[2], p.v[3]); break;
      case kBox: writer->PutBox(p.v[0], p.v[1], p.v[2], p.v[3]); break;
      case kColour: writer->PutColorRef(p.value); break;
      case kRawColour: {
        const BYTE c[4] = {LOBYTE(p.v[0]), HIBYTE(p.v[0]), LOBYTE(p.v[1]), HIBYTE(p.v[1])};
        writer->PutColour(c);
        break;
      }
      case kSmall: writer->PutSmall(static_cast<WORD>(p.value)); break;
      case kSignedSmall: writer->PutSignedSmall(p.v[2]); break;
      case kSize: writer->PutSize(p.value); break;
      case kBlob: {
        int before = StoredBlobs(writerState);
        WORD fill = writer->RecordBytes();
        ASSERT_TRUE(writer->PutBlob(p.blob.data(), p.blob.size()));
        // A hit adds a single byte. After a miss the new blob heads the list, and offset 0 is
        // where compaction puts it; a blob that exactly uses up a free block at 0 counts too.
        if (writer->RecordBytes() - fill == 1) ++hits;
        else if (writerState.blobs[writerState.mruFront].offset == 0) ++compactions;
        // The miss itself adds a blob, so the count falls only when at least two were evicted.
        if (StoredBlobs(writerState) < before) ++evictions;
        break;
      }
      case kReset:
        CodecRelease(&writerState);
        ASSERT_TRUE(CodecInit(&writerState));
        break;
      case kOpCount: break;
    }
    // Has to be set before Deliver, which replays this record as well.
    p.stateHash = HashState(writerState);
    if (writer->RecordBytes() > 498) Deliver();
  }

  // Hands the chunk to the reader, which checks every record against what
  // was put and the state it left.
  void Deliver() {
    writer->Seal();
    WORD length = static_cast<WORD>(writer->Chunk()[0] | (writer->Chunk()[1] << 8));
    ASSERT_LE(length, kMaxRecordBytes);
    // From here the reader has its own copy, so the writer's chunk can be cleared.
    std::memcpy(readerBuffer, writer->Chunk() + 2, length);
    writer->Clear();
    ++chunks;

    RecordReader r(readerState, readerBuffer, length);
    while (!r.AtEnd()) {
      ASSERT_LT(readIndex, puts.size());
      const Put& p = puts[readIndex++];
      ASSERT_EQ(r.NextOpcode(), p.op) << readIndex;
      switch (p.op) {
        case kPoint: {
          POINT q = r.ReadPoint();
          ASSERT_EQ(q.x, p.v[0]);
          ASSERT_EQ(q.y, p.v[1]);
          break;
        }
        case kExtent: {
          POINT q = r.ReadExtent();
          ASSERT_EQ(q.x, p.v[2]);
          ASSERT_EQ(q.y, p.v[3]);
          break;
        }
        case kBox: {
          BoxValues b = r.ReadBox();
          ASSERT_TRUE(b.a == p.v[0] && b.b == p.v[1] && b.c == p.v[2] && b.d == p.v[3]);
          break;
        }
        case kColour: ASSERT_EQ(r.ReadColour(), p.value); break;
        case kRawColour: {
          ColourBytes c = r.ReadRawColour();
          ASSERT_EQ(c.c[0] | c.c[1] << 8, static_cast<WORD>(p.v[0]));
          ASSERT_EQ(c.c[2] | c.c[3] << 8, static_cast<WORD>(p.v[1]));
          break;
        }
        case kSmall: ASSERT_EQ(r.ReadSmall(), static_cast<WORD>(p.value)); break;
        case kSignedSmall: ASSERT_EQ(r.ReadSignedSmall(), p.v[2]); break;
        case kSize: ASSERT_EQ(r.ReadSize(), p.value); break;
        case kBlob: {
          long n = r.ReadBlobInto(expanded, sizeof expanded);
          ASSERT_EQ(n, static_cast<long>(p.blob.size()));
          ASSERT_EQ(std::memcmp(expanded, p.blob.data(), n), 0);
          break;
        }
        case kReset:
          // The reader resets at the same place in the stream as the writer did, or the states
          // would part here.
          CodecRelease(&readerState);
          ASSERT_TRUE(CodecInit(&readerState));
          break;
        case kOpCount: break;
      }
      ASSERT_TRUE(r.Ok());
      ASSERT_EQ(HashState(readerState), p.stateHash) << "record " << readIndex;
    }
    ASSERT_TRUE(CodecStatesEqual(writerState, readerState));
  }

  // A fixed seed, so a failure comes back on the next run.
  std::mt19937 rng{20240601};
  RecordCodecState writerState{};
  RecordCodecState readerState{};
  std::unique_ptr<RecordWriter> writer;
  std::vector<Put> puts;
  std::vector<Bytes> pool;
  // Goes on from chunk to chunk; the puts before it have been read and checked.
  size_t readIndex = 0;
  BYTE readerBuffer[kChunkBufferSize];
  BYTE expanded[kMaxBlobInput];
  int hits = 0, compactions = 0, evictions = 0, chunks = 0;
};

TEST_F(LockstepTest, ReaderMirrorsWriterThroughCompactionAndEviction) {
  for (int i = 0; i < 6000; ++i) {
    puts.push_back(RandomPut());
    Write(puts.back());
    // A failed ASSERT leaves only the helper it is in, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
  // Hands over whatever the last Write left in the chunk.
  Deliver();
  EXPECT_EQ(readIndex, puts.size());
  // The run went through what it is meant to cover.
  EXPECT_GT(hits, 100);
  EXPECT_GT(compactions, 10);
  EXPECT_GT(evictions, 10);
  EXPECT_GT(chunks, 500);
}

}  // namespace
