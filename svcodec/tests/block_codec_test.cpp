// The IMA ADPCM block codec against blocks built by hand from the step
// and index tables, and against a literal reading of the block format.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "helpers.h"
#include "imaadpcm.h"

namespace {

using svcodec::DecodeBlock;
using svcodec::EncodeBlock;
using svcodec::EncoderState;
using svtest::Bytes;

Bytes Block(std::initializer_list<uint8_t> head) {
  Bytes b(256, 0);
  std::copy(head.begin(), head.end(), b.begin());
  return b;
}

std::vector<int16_t> DecodeAll(const Bytes& block) {
  std::vector<int16_t> out(505);
  EXPECT_EQ(DecodeBlock(block.data(), 256, out.data()), 505);
  return out;
}

struct HandCase {
  const char* what;
  Bytes block;
  std::vector<int16_t> first;  // expected leading samples
};

TEST(BlockCodec, DecodesHandBuiltBlocks) {
  const HandCase cases[] = {
      // 1000, index 0. 0x70: code 7 (high nibble, sample 2) at step 7 adds
      // 7+3+1 = 11, index 8 (step 16); code 0 adds 16>>3 = 2, index 7 (14).
      // 0x9F: code 9 subtracts 1+3 at step 14, index 6 (13); code F
      // subtracts 1+13+6+3, index 14 (28). 0x4C: code 4 adds 3+28, index 16
      // (34); code C subtracts 4+34, index 18 (41). Then codes 0 add step>>3
      // at 41, 37, 34.
      {"codes and signs, high nibble first",
       Block({0xE8, 0x03, 0, 0, 0x70, 0x9F, 0x4C}),
       {1000, 1011, 1013, 1009, 986, 1017, 979, 984, 988, 992}},
      // Index byte 200 reads as 88 (step 32767): code 7 adds 61436 and
      // clamps; code F subtracts it; again, clamping low; code 0 adds 4095
      // and the index drops to 87.
      {"clamping and the index ceiling",
       Block({0x00, 0x7D, 200, 0, 0x7F, 0xF0}),
       {32000, 32767, -28669, -32768, -28673}},
      // Code 0 at index 0 adds nothing and the index stays 0; the low
      // nibble 7 then adds 11 (index 8); codes 0 add 16>>3 and 14>>3.
      {"index floor and the low nibble", Block({0, 0, 0, 0, 0x07, 0x00}), {0, 0, 11, 13, 14}},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int16_t> out = DecodeAll(c.block);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(out[i], c.first[i]) << "sample " << i + 1;
  }
}

TEST(BlockCodec, EncodesHandBuiltBlocks) {
  // Silence at index 0: header 00 00 00 00 and 252 zero bytes.
  {
    std::vector<int16_t> zero(505, 0);
    Bytes out(256, 0xAA);
    EncoderState s;
    EXPECT_EQ(EncodeBlock(s, zero.data(), 505, out.data()), 256);
    EXPECT_EQ(out, Bytes(256, 0));
    EXPECT_EQ(s.stepIndex, 0);
    EXPECT_EQ(s.predictor, 0);
  }
  // 0, 100, -100, then silence. 100 at step 7: 7, 3, 1 all pass -> 7,
  // reconstructed 11, index 8. -100: diff -111 at step 16 passes 16, 8, 4
  // -> F, reconstructed 11-30 = -19, index 16. 0: diff 19 at step 34 passes
  // only 17 -> 2, reconstructed 2, index 15. 0: diff -2 -> 8, -1. The
  // predictor then hovers around 0 with codes 0 and 8 while the index falls
  // to 0 (after sample 19), from where every code is 0.
  {
    std::vector<int16_t> x(505, 0);
    x[1] = 100;
    x[2] = -100;
    Bytes expected =
        Block({0, 0, 0, 0, 0x7F, 0x28, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08});
    Bytes out(256);
    EncoderState s;
    EncodeBlock(s, x.data(), 505, out.data());
    EXPECT_EQ(out, expected);
    EXPECT_EQ(s.stepIndex, 0);
    EXPECT_EQ(s.predictor, 0);
  }
}

TEST(BlockCodec, EncodingTheDecodedHandBuiltBlockGivesItBack) {
  Bytes block = Block({0xE8, 0x03, 0, 0, 0x70, 0x9F, 0x4C});
  std::vector<int16_t> x = DecodeAll(block);
  Bytes out(256);
  EncoderState s;
  EncodeBlock(s, x.data(), 505, out.data());
  EXPECT_EQ(out, block);
}

TEST(BlockCodec, CarriedIndexStartsTheNextBlock) {
  std::vector<int16_t> x = svtest::Noise(1010, 20000, 7);
  EncoderState s;
  s.stepIndex = 40;
  Bytes first(256), second(256);
  EncodeBlock(s, x.data(), 505, first.data());
  EXPECT_EQ(first[2], 40);
  uint16_t carried = s.stepIndex;
  EncodeBlock(s, x.data() + 505, 505, second.data());
  EXPECT_EQ(second[2], carried);
  EXPECT_EQ(second[0] | second[1] << 8, static_cast<uint16_t>(x[505]));
}

TEST(BlockCodec, DecoderMatchesTheLiteralReadingOnRandomBlocks) {
  std::mt19937 rng(3);
  for (int n = 0; n < 400; ++n) {
    Bytes block(256);
    for (auto& b : block) b = static_cast<uint8_t>(rng());
    if (n % 2) block[2] %= 89;
    std::vector<int16_t> out = DecodeAll(block);
    auto ref = svtest::ReferenceDecode(block.data());
    for (int i = 0; i < 505; ++i) ASSERT_EQ(out[i], ref[i].value) << "block " << n << " sample " << i;
  }
}

TEST(BlockCodec, EncoderMatchesTheLiteralReadingOnTonesNoiseAndSquares) {
  std::vector<std::vector<int16_t>> signals = {
      svtest::Tone(505 * 8, 440, 12000), svtest::Tone(505 * 8, 3000, 32767),
      svtest::Noise(505 * 8, 32768), svtest::Noise(505 * 8, 300, 9)};
  std::vector<int16_t> square(505 * 8);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 7) % 2 ? 32767 : -32768;
  signals.push_back(square);
  for (size_t k = 0; k < signals.size(); ++k) {
    EncoderState fast, ref;
    for (size_t b = 0; b < signals[k].size() / 505; ++b) {
      Bytes out(256);
      EncodeBlock(fast, signals[k].data() + b * 505, 505, out.data());
      ASSERT_EQ(out, svtest::ReferenceEncode(ref, signals[k].data() + b * 505))
          << "signal " << k << " block " << b;
      ASSERT_EQ(fast.stepIndex, ref.stepIndex);
      ASSERT_EQ(fast.predictor, ref.predictor);
    }
  }
}

TEST(BlockCodec, ReencodingDecodedCodesGivesTheCodesBack) {
  // A reconstructed sample quantises back to its own code, except where
  // clamping interfered or a negative zero code (8) at the smallest steps
  // reconstructs to the same value as code 0.
  std::mt19937 rng(11);
  int checked = 0;
  for (int n = 0; n < 200; ++n) {
    Bytes block(256);
    for (auto& b : block) b = static_cast<uint8_t>(rng() & 0x33);  // small codes, no clamping
    block[0] = 0;
    block[1] = 0;
    block[2] = static_cast<uint8_t>(20 + n % 40);
    block[3] = 0;
    auto ref = svtest::ReferenceDecode(block.data());
    bool clean = true;
    for (auto& r : ref)
      if (r.code == 8 && r.step < 8) clean = false;
    if (!clean) continue;
    std::vector<int16_t> x(505);
    for (int i = 0; i < 505; ++i) x[i] = ref[i].value;
    Bytes out(256);
    EncoderState s;
    s.stepIndex = block[2];
    EncodeBlock(s, x.data(), 505, out.data());
    ASSERT_EQ(out, block) << "block " << n;
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
