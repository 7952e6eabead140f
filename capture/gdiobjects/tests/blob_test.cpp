// Run-length coding, the blob cache and the sub-heap behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "codec_state.h"
#include "record_reader.h"
#include "record_writer.h"
#include "rle.h"
#include "session_fixture.h"
#include "win16/faults.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Encode(const Bytes& in) {
  Bytes out(RleMaxCodedLength(in.size()));
  out.resize(RleEncode(in.data(), in.size(), out.data()));
  return out;
}

Bytes Repeat(BYTE b, size_t n) { return Bytes(n, b); }

// Steps of 7 modulo 256 keep neighbouring bytes different, so the result holds no run: 1, 8, 15
// and so on. No value returns within 256 bytes.
Bytes Counting(size_t n) {
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>(i * 7 + 1);
  return v;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Each case is checked both ways: in must code to exactly out, and out must expand to in again.
// The copy of in shows that coding leaves its input unchanged.
TEST(RleEncode, EveryPacketKind) {
  // 130 bytes without a run make three packets: a literal of 126, then one of 3 because a literal
  // leaves the last of the 4 remaining bytes, then the one-byte tail.
  const Bytes c130 = Counting(130);
  // In the long run case 200 splits into 127 and 73, so the control bytes are 0xFF and 0x80 + 73 =
  // 0xC9.
  struct Case {
    const char* what;
    Bytes in;
    Bytes out;
  } cases[] = {
      {"run then one-byte tail", {0x61, 0x61, 0x61, 0x61, 0x62}, {0x84, 0x61, 0x01, 0x62}},
      {"two different", {0x61, 0x62}, {0x02, 0x61, 0x62}},
      {"two equal", {0x61, 0x61}, {0x82, 0x61}},
      {"three equal", {0x61, 0x61, 0x61}, {0x83, 0x61}},
      {"three different", {0x61, 0x62, 0x61}, {0x03, 0x61, 0x62, 0x61}},
      {"one", {0x00}, {0x01, 0x00}},
      {"empty", {}, {}},
      // A pair stays inside the literal, which leaves its last byte to the tail.
      {"pair inside literal", {0x61, 0x62, 0x62, 0x63, 0x64}, {0x04, 0x61, 0x62, 0x62, 0x63, 0x01, 0x64}},
      // The literal ends where three equal bytes begin.
      {"literal before run", {0x01, 0x02, 0x07, 0x07, 0x07, 0x07}, {0x02, 0x01, 0x02, 0x84, 0x07}},
      {"literal then three-byte run tail", {0x01, 0x07, 0x07, 0x07}, {0x01, 0x01, 0x83, 0x07}},
      // Runs are at most 127 bytes.
      {"long run", Repeat(0x41, 200), {0xFF, 0x41, 0xC9, 0x41}},
      // Literals are at most 126 bytes.
      {"long literal", c130,
       Concat({{0x7E}, Bytes(c130.begin(), c130.begin() + 126), {0x03}, Bytes(c130.begin() + 126, c130.begin() + 129),
               {0x01, c130[129]}})},
  };
  for (const auto& c : cases) {
    Bytes in = c.in;
    EXPECT_EQ(Encode(in), c.out) << c.what;
    EXPECT_EQ(in, c.in) << c.what;
    Bytes back(c.in.size() + 1);
    EXPECT_EQ(RleDecode(c.out.data(), c.out.size(), back.data(), back.size()), static_cast<long>(c.in.size()))
        << c.what;
    back.resize(c.in.size());
    EXPECT_EQ(back, c.in) << c.what;
  }
}

// The literal ends exactly where three equal bytes begin and the run takes
// all of them, wherever they fall against eight-byte groups.
TEST(RleEncode, RunsFoundAtEveryOffsetAndLength) {
  // Five different bytes code as a literal of 4 and a one-byte tail, whatever comes before them.
  const Bytes tail = {0x11, 0x12, 0x13, 0x14, 0x15};
  for (size_t k = 1; k <= 20; ++k)
    for (size_t m = 3; m <= 20; ++m) {
      Bytes head = Counting(k);
      // Only the twentieth byte, 134, changes here: it becomes 6, which still differs from the 127
      // before it.
      for (BYTE& b : head) b = static_cast<BYTE>(b & 0x7F);  // never the run's 0xEE
      const Bytes in = Concat({head, Repeat(0xEE, m), tail});
      const Bytes want = Concat({{static_cast<BYTE>(k)}, head, {static_cast<BYTE>(0x80 + m), 0xEE},
                                 {0x04, 0x11, 0x12, 0x13, 0x14, 0x01, 0x15}});
      EXPECT_EQ(Encode(in), want) << "literal " << k << ", run " << m;
    }
}

TEST(RleEncode, RandomStringsRoundTripWithinTheBound) {
  std::mt19937 rng(11);
  for (int i = 0; i < 2000; ++i) {
    size_t n = rng() % 2049;
    Bytes in(n);
    // One of 1, 51, 101, 151, 201 or 251 values. With 1 the input is a single repeated byte and
    // codes to long runs; with 251 it is nearly all literals, which tests the bound.
    int alphabet = 1 + static_cast<int>(rng() % 6) * 50;
    for (auto& b : in) b = static_cast<BYTE>(rng() % alphabet);
    Bytes coded = Encode(in);
    ASSERT_LE(coded.size(), RleMaxCodedLength(n));
    Bytes back(n);
    ASSERT_EQ(RleDecode(coded.data(), coded.size(), back.data(), back.size()), static_cast<long>(n));
    ASSERT_EQ(back, in);
  }
}

// A repeat without its byte, a literal with 2 of its 3 bytes, and a repeat of 9 into 8 bytes are
// all refused; a repeat of 8 fills the buffer exactly and passes.
TEST(RleDecode, RefusesCutShortAndOverlongCodings) {
  BYTE out[8];
  const BYTE cutRun[] = {0x84};
  const BYTE cutLiteral[] = {0x03, 0x01, 0x02};
  const BYTE tooLong[] = {0x89, 0x00};
  EXPECT_EQ(RleDecode(cutRun, sizeof cutRun, out, sizeof out), -1);
  EXPECT_EQ(RleDecode(cutLiteral, sizeof cutLiteral, out, sizeof out), -1);
  EXPECT_EQ(RleDecode(tooLong, sizeof tooLong, out, sizeof out), -1);
  const BYTE exact[] = {0x88, 0x05};
  EXPECT_EQ(RleDecode(exact, sizeof exact, out, sizeof out), 8);
}

// Works on the allocator directly, without writer or reader. Free blocks keep their own header
// inside the heap: the size in the first two bytes and the offset of the next free block in the
// two after it, both low byte first, with 0xFFFF as the end of the list.
class SubHeapTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override { ASSERT_TRUE(CodecInit(&state)); }
  void TearDown() override { CodecRelease(&state); }

  WORD FreeSize(WORD block) const { return static_cast<WORD>(state.subHeap[block] | (state.subHeap[block + 1] << 8)); }
  WORD FreeNext(WORD block) const {
    return static_cast<WORD>(state.subHeap[block + 2] | (state.subHeap[block + 3] << 8));
  }
  // The length goes in first, since SubHeapAlloc takes the size from the descriptor. The
  // descriptor is picked by index and not through the recently used list. EXPECT is used because
  // ASSERT needs a function that returns void.
  BlobDescriptor& Alloc(int i, WORD length) {
    state.blobs[i].length = length;
    EXPECT_TRUE(SubHeapAlloc(&state, &state.blobs[i]));
    return state.blobs[i];
  }

  RecordCodecState state{};
};

TEST_F(SubHeapTest, InitialisedStateHasOneFreeBlockAndListInArrayOrder) {
  EXPECT_EQ(state.freeList, 0);
  EXPECT_EQ(FreeSize(0), 0xC000);
  EXPECT_EQ(FreeNext(0), 0xFFFF);
  EXPECT_EQ(state.mruFront, 0);
  EXPECT_EQ(state.mruBack, 127);
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(state.blobs[i].length, 0);
    EXPECT_EQ(state.blobs[i].prev, i == 0 ? -1 : i - 1);
    EXPECT_EQ(state.blobs[i].next, i == 127 ? -1 : i + 1);
  }
}

TEST_F(SubHeapTest, FirstFitTakesSpaceFromTheEndOfTheBlock) {
  EXPECT_EQ(Alloc(0, 100).offset, 0xC000 - 100);
  // Taking space from the end leaves the header at offset 0 in place, so only its size changes.
  EXPECT_EQ(FreeSize(0), 0xC000 - 100);
  // Lengths are rounded up to 4.
  EXPECT_EQ(Alloc(1, 5).offset, 0xC000 - 108);
  EXPECT_EQ(FreeSize(0), 0xC000 - 108);
}

TEST_F(SubHeapTest, FreeingNeighboursMergesThemIntoOneBlock) {
  BlobDescriptor& a = Alloc(0, 0xC000 - 200);  // at 200
  BlobDescriptor& b = Alloc(1, 100);           // at 100
  BlobDescriptor& c = Alloc(2, 100);           // at 0: the free block is used up
  EXPECT_EQ(a.offset, 200);
  EXPECT_EQ(b.offset, 100);
  EXPECT_EQ(c.offset, 0);
  EXPECT_EQ(state.freeList, 0xFFFF);

  SubHeapFree(&state, &c);
  SubHeapFree(&state, &a);
  // The list now has two separate blocks, 0 and 200, because b still fills the 100 bytes between
  // them.
  EXPECT_EQ(state.freeList, 0);
  EXPECT_EQ(FreeNext(0), 200);
  // b lies between two free blocks and joins them both.
  SubHeapFree(&state, &b);
  EXPECT_EQ(state.freeList, 0);
  EXPECT_EQ(FreeSize(0), 0xC000);
  EXPECT_EQ(FreeNext(0), 0xFFFF);
  // A length of 0 marks the descriptor as empty again.
  EXPECT_EQ(b.length, 0);
}

TEST_F(SubHeapTest, FreeListStaysInOffsetOrder) {
  BlobDescriptor* d[6];
  for (int i = 0; i < 6; ++i) d[i] = &Alloc(i, 0x1000);  // offsets 0xB000, 0xA000, ...
  SubHeapFree(&state, d[1]);                              // 0xA000
  SubHeapFree(&state, d[4]);                              // 0x7000
  SubHeapFree(&state, d[2]);                              // 0x9000, which joins 0xA000
  // d[3] at 0x8000 keeps 0x7000 and 0x9000 apart, and d[5] at 0x6000 keeps 0x7000 from the block
  // at 0.
  std::vector<WORD> blocks;
  for (WORD b = state.freeList; b != 0xFFFF; b = FreeNext(b)) blocks.push_back(b);
  // 0x9000 and 0xA000 merged; the block at 0 is what the six left over.
  EXPECT_EQ(blocks, (std::vector<WORD>{0x0000, 0x7000, 0x9000}));
  EXPECT_EQ(FreeSize(0x9000), 0x2000);
  EXPECT_EQ(FreeSize(0x7000), 0x1000);
  EXPECT_EQ(FreeSize(0), 0x6000);
}

TEST_F(SubHeapTest, CompactionKeepsRecentBlobsInListOrderAndEvictsTheRest) {
  // Twelve blobs, 0xAB00 bytes in all, each filled with its own mark.
  WORD lengths[12];
  for (int i = 0; i < 12; ++i) {
    lengths[i] = i == 1 ? 0x1400 : i == 0 ? 0x100 : 0xF00;
    BlobDescriptor& d = Alloc(i, lengths[i]);
    // The mark lets the test see that the bytes moved together with their descriptor.
    std::memset(state.subHeap + d.offset, 0x10 + i, lengths[i]);
  }
  // Recently used, front first: 3, 7, 11, 10, 9, 8, 6, 5, 4, 2, 1, 0.
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 7, 3}) BlobMoveToFront(&state, i);
  // No free block holds 0x1800 bytes (0x1500 are left).
  BlobDescriptor& r = state.blobs[12];
  r.length = 0x1800;
  ASSERT_TRUE(SubHeapAlloc(&state, &r));
  EXPECT_EQ(r.offset, 0);
  // From 0x1800 upwards in list order; blob 1 would pass 0xC000 - 4, so it
  // and blob 0 behind it are evicted, although blob 0 alone would fit.
  const int kept[] = {3, 7, 11, 10, 9, 8, 6, 5, 4, 2};
  // The ten kept blobs of 0xF00 bytes take 0x9600, so they end at 0x1800 + 0x9600 = 0xAE00. Blob 1
  // would reach 0xC200 from there.
  WORD at = 0x1800;
  for (int i : kept) {
    EXPECT_EQ(state.blobs[i].offset, at) << i;
    EXPECT_EQ(state.blobs[i].length, lengths[i]) << i;
    EXPECT_EQ(state.subHeap[at], 0x10 + i);
    EXPECT_EQ(state.subHeap[at + lengths[i] - 1], 0x10 + i);
    at = static_cast<WORD>(at + lengths[i]);
  }
  EXPECT_EQ(at, 0xAE00);
  EXPECT_EQ(state.blobs[1].length, 0);
  EXPECT_EQ(state.blobs[0].length, 0);
  EXPECT_EQ(state.blobs[12].length, 0x1800);
  EXPECT_EQ(state.freeList, at);
  EXPECT_EQ(FreeSize(at), 0xC000 - at);
  EXPECT_EQ(FreeNext(at), 0xFFFF);
}

TEST_F(SubHeapTest, CompactionNeedsNoMemoryOfItsOwn) {
  // These take 0xB400 bytes and leave 0xC00, too little for the 0x1800 below, so the request can
  // only be met by compaction.
  for (int i = 0; i < 12; ++i) Alloc(i, 0xF00);
  win16::faults::SetGlobalAllocFailure([](DWORD) { return true; });
  BlobDescriptor& r = state.blobs[12];
  r.length = 0x1800;
  // EXPECT and not ASSERT, so that the failure hook is removed below in either case.
  EXPECT_TRUE(SubHeapAlloc(&state, &r));
  win16::faults::SetGlobalAllocFailure(nullptr);
}

TEST_F(SubHeapTest, CodecInitFailsCleanlyWithoutMemory) {
  RecordCodecState other{};
  size_t before = win16::faults::LiveGlobalBlocks();
  // Init has to give back whatever it got before the failure: the count of live blocks returns to
  // its old value and no sub-heap pointer stays behind.
  win16::faults::FailNthGlobalAlloc(2);
  EXPECT_FALSE(CodecInit(&other));
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before);
  EXPECT_EQ(other.subHeap, nullptr);
}

// Writer and reader have a codec state each, and the coded bytes are all that passes between them.
// After the same blobs both states must be equal, or later hits would name different data.
class BlobCacheTest : public win16::testing::SessionTest {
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
  // The chunk begins with two bytes of length, which are not part of the records.
  Bytes Written() const { return Bytes(writer->Chunk() + 2, writer->Chunk() + 2 + writer->RecordBytes()); }

  RecordCodecState writerState{};
  RecordCodecState readerState{};
  std::unique_ptr<RecordWriter> writer;
};

TEST_F(BlobCacheTest, MissThenHitBytes) {
  const Bytes first = {0x61, 0x61, 0x61, 0x61, 0x62};
  const Bytes second = {0x61, 0x62};
  ASSERT_TRUE(writer->PutBlob(first.data(), first.size()));
  ASSERT_TRUE(writer->PutBlob(first.data(), first.size()));
  ASSERT_TRUE(writer->PutBlob(second.data(), second.size()));
  ASSERT_TRUE(writer->PutBlob(first.data(), first.size()));
  ASSERT_TRUE(writer->PutBlob(second.data(), second.size()));
  const Bytes expected = {
      0x00, 0x04, 0x84, 0x61, 0x01, 0x62,  // miss: length 4 high byte first, the coding
      0x80,                                // hit of descriptor 0
      0x00, 0x03, 0x02, 0x61, 0x62,        // miss into descriptor 1, the front-most empty one
      0x80,                                // descriptor 0 again
      0x81,
  };
  EXPECT_EQ(Written(), expected);
  // The cache holds coded bytes: the first blob takes 4 although it is 5 long, and the 3 coded
  // bytes of the second are rounded up to 4.
  EXPECT_EQ(writerState.blobs[0].offset, 0xC000 - 4);
  EXPECT_EQ(writerState.blobs[1].offset, 0xC000 - 8);

  RecordReader r(readerState, expected.data(), expected.size());
  BYTE out[16];
  for (const Bytes* want : {&first, &first, &second, &first, &second}) {
    long n = r.ReadBlobInto(out, sizeof out);
    ASSERT_EQ(n, static_cast<long>(want->size()));
    EXPECT_EQ(Bytes(out, out + n), *want);
  }
  EXPECT_TRUE(r.AtEnd() && r.Ok());
  EXPECT_TRUE(CodecStatesEqual(writerState, readerState));
}

TEST_F(BlobCacheTest, BlobsThatCannotBeStoredAreNotWritten) {
  Bytes big(kMaxBlobInput + 1, 1);
  EXPECT_FALSE(writer->PutBlob(big.data(), 0));
  EXPECT_FALSE(writer->PutBlob(big.data(), big.size()));
  EXPECT_TRUE(writer->Empty());
  // Once the codec state is released even a short blob is refused. TearDown will release this
  // state a second time.
  CodecRelease(&writerState);
  EXPECT_FALSE(writer->PutBlob(big.data(), 10));
  EXPECT_TRUE(writer->Empty());
}

TEST_F(BlobCacheTest, ReaderRefusesBlobsTheWriterNeverSends) {
  BYTE out[16];
  const Bytes hitOfEmpty = {0x85};
  RecordReader a(readerState, hitOfEmpty.data(), hitOfEmpty.size());
  EXPECT_EQ(a.ReadBlobInto(out, sizeof out), -1);
  EXPECT_EQ(a.Error(), ReadError::Format);
  const Bytes emptyMiss = {0x00, 0x00};
  RecordReader b(readerState, emptyMiss.data(), emptyMiss.size());
  EXPECT_EQ(b.ReadBlobInto(out, sizeof out), -1);
  const Bytes cut = {0x00, 0x05, 0x84, 0x61};
  RecordReader c(readerState, cut.data(), cut.size());
  EXPECT_EQ(c.ReadBlobInto(out, sizeof out), -1);
  EXPECT_EQ(c.Error(), ReadError::Truncated);
  // Nothing of the above reached the cache.
  EXPECT_TRUE(CodecStatesEqual(writerState, readerState));
  // A coding that expands past the caller's buffer.
  const Bytes large = {0x00, 0x02, 0xFF, 0x00};
  // This coding of 2 bytes expands to 127 zero bytes. The states are compared before this case
  // because here the blob is complete in the stream and only its expansion fails.
  RecordReader d(readerState, large.data(), large.size());
  EXPECT_EQ(d.ReadBlobInto(out, sizeof out), -1);
  EXPECT_EQ(d.Error(), ReadError::Format);
}

}  // namespace
