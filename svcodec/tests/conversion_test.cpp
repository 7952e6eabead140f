// Conversion objects: which format pairs open, what one call consumes and
// produces, the readers' and writers' sample arithmetic, the ratio, reset
// and the memory an object holds.
#include <gtest/gtest.h>

#include <vector>

#include "conversion.h"
#include "helpers.h"
#include "session_fixture.h"
#include "win16/faults.h"

namespace {

using svcodec::WaveFormatRecord;
using svtest::Bytes;
using svtest::Convert;
using svtest::Ima;
using svtest::Pcm;

// Exercises conversions through the library's public entries: open an object from two format
// records, push bytes through the Convert helper, compare the bytes consumed, produced and left,
// then free it. Sample arithmetic is isolated by putting 16-bit mono PCM on the opposite side, so
// that only one reader or writer changes the data. Where results alone cannot show the state, a
// test looks into the object through ConversionOf. Leaks show as a difference in the number of
// live global blocks, which is taken before the first open and compared after the release.
class ConversionTest : public win16::testing::SessionTest {};

// Record sizes are held apart from the records because the size passed in is itself a ground for
// refusal.
struct Pair {
  const char* what;
  WaveFormatRecord from;
  UINT fromSize;
  WaveFormatRecord to;
  UINT toSize;
  bool opens;
};

// Works on its own copy of the record, so a row can alter one field of a helper's format without
// affecting other rows.
WaveFormatRecord With(WaveFormatRecord r, void (*change)(WaveFormatRecord&)) {
  change(r);
  return r;
}

TEST_F(ConversionTest, OpensExactlyTheSupportedPairs) {
  // Each refused row departs from a pair that opens in one respect only, so a wrong acceptance
  // points to the check concerned.
  const Pair pairs[] = {
      {"PCM 8 mono to IMA", Pcm(1, 8), 16, Ima(), 20, true},
      {"PCM 16 mono to IMA", Pcm(1, 16), 16, Ima(), 20, true},
      {"PCM 16 stereo to IMA", Pcm(2, 16), 16, Ima(), 20, true},
      {"IMA to PCM 8 stereo", Ima(), 20, Pcm(2, 8), 16, true},
      {"PCM 8 stereo to PCM 16 mono", Pcm(2, 8), 16, Pcm(1, 16), 16, true},
      {"13-byte source", Pcm(1, 8), 13, Ima(), 20, false},
      {"size with the top bit set", Pcm(1, 8), 0xFFFF, Ima(), 20, false},
      {"14-byte PCM record has no bits field", Pcm(1, 8), 14, Ima(), 20, false},
      {"tag 2", With(Pcm(1, 8), [](WaveFormatRecord& r) { r.formatTag = 2; }), 16, Ima(), 20,
       false},
      {"22050 Hz", With(Pcm(1, 8), [](WaveFormatRecord& r) { r.samplesPerSec = 22050; }), 16,
       Ima(), 20, false},
      {"stereo IMA destination", Pcm(1, 8), 16,
       With(Ima(), [](WaveFormatRecord& r) { r.channels = 2; }), 20, false},
      {"IMA source with block align 512",
       With(Ima(), [](WaveFormatRecord& r) { r.blockAlign = 512; }), 20, Pcm(1, 8), 16, false},
      {"IMA destination with block align 512", Pcm(1, 8), 16,
       With(Ima(), [](WaveFormatRecord& r) { r.blockAlign = 512; }), 20, false},
      {"IMA record of 18 bytes", Ima(), 18, Pcm(1, 8), 16, false},
      {"PCM of 4 bits", With(Pcm(1, 8), [](WaveFormatRecord& r) { r.bitsPerSample = 4; }), 16,
       Ima(), 20, false},
  };
  size_t live = win16::faults::LiveGlobalBlocks();
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.what);
    // The entries take non-const pointers, so the table rows are copied into locals first.
    WaveFormatRecord from = p.from, to = p.to;
    DWORD c = svInitConversion(&from, p.fromSize, &to, p.toSize);
    EXPECT_EQ(c != 0, p.opens);
    EXPECT_EQ(svIsConvertSupported(&from, p.fromSize, &to, p.toSize), p.opens ? TRUE : FALSE);
    // For a refused pair this passes 0, which svFree ignores, so both outcomes share one path.
    svFree(c);
    // Also covers svIsConvertSupported, which must leave no block behind whatever its answer.
    EXPECT_EQ(win16::faults::LiveGlobalBlocks(), live);
  }
}

TEST_F(ConversionTest, FailedAllocationsFreeWhatWasMade) {
  size_t live = win16::faults::LiveGlobalBlocks();
  // Object, two record copies and the block buffer.
  for (int n = 1; n <= 4; ++n) {
    // Failing the nth allocation forces the earlier n - 1 to be undone. In the order listed above,
    // n = 3 fails the second record copy, so the object and the first copy must be released.
    win16::faults::FailNthGlobalAlloc(n);
    EXPECT_EQ(svtest::PcmToIma(), 0u) << "allocation " << n;
    EXPECT_EQ(win16::faults::LiveGlobalBlocks(), live);
  }
  // With no failure requested the same open must succeed, which shows that the refusals came from
  // the allocations and not from the formats.
  win16::faults::FailNthGlobalAlloc(0);
  DWORD c = svtest::PcmToIma();
  EXPECT_NE(c, 0u);
  svFree(c);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), live);
}

TEST_F(ConversionTest, HandleIsAFarPointerToLockedSharedMemory) {
  DWORD c = svtest::PcmToIma();
  ASSERT_NE(c, 0u);
  // A zero offset means the object starts its block, so the selector in the high word is enough to
  // reach the block's handle.
  EXPECT_EQ(LOWORD(c), 0);
  HGLOBAL h = HIWORD(c);
  EXPECT_EQ(GlobalSize(h), sizeof(svcodec::Conversion));
  EXPECT_EQ(GlobalFlags(h) & (GMEM_DDESHARE | GMEM_DISCARDABLE), GMEM_DDESHARE | GMEM_DISCARDABLE);
  // The open itself holds exactly one lock, which keeps the far pointer valid between calls.
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  svFree(c);
  svFree(0);  // ignored
}

// With handle 0 the call is a plain copy of the smaller of the two lengths, and the result is the
// unused room: 10 bytes into 6 leave 0, while 4 into 6 leave 2.
TEST_F(ConversionTest, NullObjectCopiesWhatFits) {
  Bytes src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Bytes dst(6, 0);
  svtest::Step s = Convert(0, src.data(), 10, dst.data(), 6);
  EXPECT_EQ(s.consumed, 6u);
  EXPECT_EQ(s.produced, 6u);
  EXPECT_EQ(s.left, 0u);
  EXPECT_EQ(dst, Bytes(src.begin(), src.begin() + 6));
  s = Convert(0, src.data(), 4, dst.data(), 6);
  EXPECT_EQ(s.consumed, 4u);
  EXPECT_EQ(s.produced, 4u);
  EXPECT_EQ(s.left, 2u);
}

TEST_F(ConversionTest, DecodingKeepsAPartialBlockForTheNextCall) {
  Bytes ima(300, 0);
  DWORD c = svtest::ImaToPcm(8);
  Bytes out(4000);
  svtest::Step s = Convert(c, ima.data(), 300, out.data(), 4000);
  // Only the whole block is taken from the 300 bytes; the other 44 remain with the caller, who has
  // to pass them again.
  EXPECT_EQ(s.consumed, 256u);
  // One block holds 505 samples, and 8-bit mono output uses one byte for each.
  EXPECT_EQ(s.produced, 505u);
  EXPECT_EQ(s.left, 4000u - 505u);
  // An all-zero block decodes to zero samples, and zero is 0x80 in unsigned 8-bit PCM.
  EXPECT_EQ(out[0], 0x80);
  svFree(c);
}

TEST_F(ConversionTest, EncodingWholeBlocksLeavesTheRestInTheBlockBuffer) {
  std::vector<int16_t> x = svtest::Tone(600, 440, 8000);
  Bytes src = svtest::AsBytes(x);
  DWORD c = svtest::PcmToIma();
  Bytes out(4096);
  svtest::Step s = Convert(c, src.data(), 1200, out.data(), 4096);
  // Unlike the decoder, the encoder accepts the samples beyond a whole block and holds them
  // itself.
  EXPECT_EQ(s.consumed, 1200u);
  EXPECT_EQ(s.produced, 256u);
  svcodec::Conversion* obj = svcodec::ConversionOf(c);
  // blockFill counts bytes: 600 samples less the 505 encoded leave 95, which is 190 bytes.
  EXPECT_EQ(obj->blockFill, 190);
  // The writer has moved everything out of the intermediate buffer, so the held samples exist in
  // the block buffer alone.
  EXPECT_EQ(obj->fill, 0);
  // Less room than a block: nothing is written, the samples wait.
  s = Convert(c, src.data(), 1200, out.data(), 255);
  EXPECT_EQ(s.produced, 0u);
  svFree(c);
}

TEST_F(ConversionTest, EncoderRefusesNoDestinationRoomBelowABlock) {
  Bytes src = svtest::AsBytes(svtest::Tone(2000, 300, 5000));
  DWORD c = svtest::PcmToIma();
  Bytes out(600);
  svtest::Step s = Convert(c, src.data(), 4000, out.data(), 600);
  EXPECT_EQ(s.produced, 512u);  // two whole blocks fit, the rest of the room stays
  EXPECT_EQ(s.left, 88u);
  // The source would fill three blocks, but the room holds two, so the call stops early and
  // reports less than it was offered.
  EXPECT_LT(s.consumed, 4000u);
  svFree(c);
}

struct SampleCase {
  const char* what;
  WaveFormatRecord from;
  Bytes source;
  std::vector<int16_t> expected;  // as 16-bit mono
};

TEST_F(ConversionTest, ReadersTurnSourceFramesIntoMonoSamples) {
  // Writes each value low byte first, as PCM stores it: -3 becomes 0xFD, 0xFF.
  auto le = [](std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) {
      b.push_back(static_cast<uint8_t>(x & 0xFF));
      b.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
    }
    return b;
  };
  // The last stereo pair tells the rounding apart: halving -1 twice and adding gives 0, whereas
  // halving the sum -2 would give -1.
  const SampleCase cases[] = {
      {"8-bit mono", Pcm(1, 8), {0, 0x80, 0xFF, 0x81}, {-32768, 0, 32512, 256}},
      {"8-bit stereo", Pcm(2, 8), {255, 255, 0, 0, 0x80, 0x81}, {32512, -32768, 128}},
      {"16-bit mono", Pcm(1, 16), le({-3, 12345, 32767}), {-3, 12345, 32767}},
      {"16-bit stereo rounds each half toward zero", Pcm(2, 16),
       le({-3, 0, 3, 0, -32768, -32768, 32767, 32767, -1, -1}), {-1, 1, -32768, 32766, 0}},
  };
  for (const SampleCase& k : cases) {
    SCOPED_TRACE(k.what);
    DWORD c = svtest::Open(k.from, 16, Pcm(1, 16), 16);
    ASSERT_NE(c, 0u);
    Bytes out(100);
    svtest::Step s = Convert(c, k.source.data(), static_cast<DWORD>(k.source.size()), out.data(), 100);
    EXPECT_EQ(s.consumed, k.source.size());
    // Cutting the buffer to the produced length makes the comparison check the number of samples
    // as well as their values.
    out.resize(s.produced);
    EXPECT_EQ(svtest::AsSamples(out), k.expected);
    svFree(c);
  }
}

TEST_F(ConversionTest, APieceShorterThanOneFrameIsNotConsumed) {
  // Each length is one byte short of a frame: 2 bytes for 16-bit mono, 4 for 16-bit stereo and 2
  // for 8-bit stereo.
  for (auto [channels, bits, n] : {std::tuple{1, 16, 1}, {2, 16, 3}, {2, 8, 1}}) {
    DWORD c = svtest::Open(Pcm(channels, bits), 16, Pcm(1, 16), 16);
    Bytes src(4, 0x11), out(16);
    svtest::Step s = Convert(c, src.data(), n, out.data(), 16);
    EXPECT_EQ(s.consumed, 0u) << channels << "x" << bits;
    EXPECT_EQ(s.produced, 0u);
    svFree(c);
  }
  // An odd 16-bit length leaves its last byte for the next call.
  DWORD c = svtest::Open(Pcm(1, 16), 16, Pcm(1, 16), 16);
  // The reader clears the lowest bit of the length, so 5 becomes 4: two whole samples.
  Bytes src(5, 0x22), out(16);
  svtest::Step s = Convert(c, src.data(), 5, out.data(), 16);
  EXPECT_EQ(s.consumed, 4u);
  EXPECT_EQ(s.produced, 4u);
  svFree(c);
}

struct WriteCase {
  const char* what;
  WaveFormatRecord to;
  Bytes expected;
};

TEST_F(ConversionTest, WritersSpreadMonoSamplesOverTheDestinationFrame) {
  // The values sit at both ends of the range and around zero. In 8 bits, -1 falls to 0x7F while 0
  // and 1 share 0x80, because the low byte is dropped without rounding.
  std::vector<int16_t> x = {-32768, -1, 0, 1, 32767};
  Bytes src = svtest::AsBytes(x);
  const WriteCase cases[] = {
      {"8-bit mono", Pcm(1, 8), {0x00, 0x7F, 0x80, 0x80, 0xFF}},
      {"8-bit stereo", Pcm(2, 8), {0x00, 0x00, 0x7F, 0x7F, 0x80, 0x80, 0x80, 0x80, 0xFF, 0xFF}},
      {"16-bit mono", Pcm(1, 16), src},
      {"16-bit stereo", Pcm(2, 16),
       {0x00, 0x80, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 1, 0, 0xFF, 0x7F, 0xFF,
        0x7F}},
  };
  for (const WriteCase& k : cases) {
    SCOPED_TRACE(k.what);
    DWORD c = svtest::Open(Pcm(1, 16), 16, k.to, 16);
    Bytes out(64);
    svtest::Step s = Convert(c, src.data(), static_cast<DWORD>(src.size()), out.data(), 64);
    out.resize(s.produced);
    EXPECT_EQ(out, k.expected);
    // The return value is the room still unused, so it must agree with the bytes written.
    EXPECT_EQ(s.left, 64u - k.expected.size());
    svFree(c);
  }
}

TEST_F(ConversionTest, RatioOfSourceToDestinationBytes) {
  int s = 0, d = 0;
  // Without an object the ratio is 1 to 1, matching the plain copy that svConvert does for handle
  // 0.
  EXPECT_EQ(svGetRatio(0, &s, &d), 1);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(d, 1);
  DWORD c = svtest::ImaToPcm(8);
  // The result is the destination side of the ratio; a 256-byte block becomes 505 bytes of 8-bit
  // sound.
  EXPECT_EQ(svGetRatio(c, &s, &d), 505);
  EXPECT_EQ(s, 256);
  svFree(c);
  WaveFormatRecord pcm16 = Pcm(1, 16);
  // Pcm() leaves block align and byte rate at their 8-bit mono values, so this case sets those of
  // real 16-bit mono. 256 bytes to 1010 then reduces to 128 to 505.
  pcm16.blockAlign = 2;
  pcm16.avgBytesPerSec = 22050;
  c = svtest::Open(Ima(), 20, pcm16, 16);
  EXPECT_EQ(svGetRatio(c, &s, &d), 505);
  EXPECT_EQ(s, 128);
  svFree(c);
  c = svtest::PcmToIma(8);
  EXPECT_EQ(svGetRatio(c, &s, &d), 256);
  EXPECT_EQ(s, 505);
  svFree(c);
}

TEST_F(ConversionTest, ResetForgetsHeldSamplesAndTheEncoderState) {
  Bytes src = svtest::AsBytes(svtest::Noise(800, 20000));
  DWORD c = svtest::PcmToIma();
  Bytes out(1024), again(1024);
  svtest::Step s = Convert(c, src.data(), 1600, out.data(), 1024);
  // 800 samples make one block and leave 295 held, so the reset has both samples and encoder state
  // to discard.
  ASSERT_EQ(s.produced, 256u);
  EXPECT_EQ(svReset(c), 0);
  svcodec::Conversion* obj = svcodec::ConversionOf(c);
  EXPECT_EQ(obj->blockFill, 0);
  EXPECT_EQ(obj->fill, 0);
  EXPECT_EQ(obj->encoder.stepIndex, 0);
  // After a reset the object encodes as if new.
  s = Convert(c, src.data(), 1600, again.data(), 1024);
  // The block header stores the starting step index, so an index surviving the reset would already
  // change the third byte.
  EXPECT_EQ(Bytes(again.begin(), again.begin() + 256), Bytes(out.begin(), out.begin() + 256));
  svFree(c);
  EXPECT_EQ(svReset(0), 0);
}

TEST_F(ConversionTest, StepsStopAtTheEndOfA64KSegment) {
  // A source in one global block of 100000 bytes is taken in pieces that
  // end at its 64 KB boundary; the result is the same as from anywhere else.
  std::vector<int16_t> x = svtest::Tone(50000, 523, 9000);
  Bytes plain = svtest::AsBytes(x);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, plain.size());
  auto* huge = static_cast<BYTE*>(GlobalLock(h));
  std::copy(plain.begin(), plain.end(), huge);
  DWORD a = svtest::PcmToIma(), b = svtest::PcmToIma();
  Bytes outA(60000), outB(60000);
  // Starting 10 bytes in skips five samples and makes the first stretch up to the boundary 65526
  // bytes, not a full 64 KB.
  svtest::Step sa = Convert(a, huge + 10, static_cast<DWORD>(plain.size() - 10), outA.data(), 60000);
  svtest::Step sb = Convert(b, plain.data() + 10, static_cast<DWORD>(plain.size() - 10), outB.data(), 60000);
  EXPECT_EQ(sa.consumed, sb.consumed);
  EXPECT_EQ(sa.produced, sb.produced);
  // The 49995 samples left are exactly 99 blocks, so 25344 bytes come out and no partial block
  // remains.
  EXPECT_EQ(sa.produced, (50000u - 5) / 505 * 256);
  // Both buffers start zeroed, so comparing them whole also shows that neither call wrote
  // differently past the produced bytes.
  EXPECT_EQ(outA, outB);
  svFree(a);
  svFree(b);
  GlobalUnlock(h);
  GlobalFree(h);
}

}  // namespace
