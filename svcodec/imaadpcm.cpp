// IMA ADPCM block encoder and decoder.
//
// Both directions are one long dependency chain from sample to sample, so
// the work per sample is kept to table loads and conditional moves: the
// decoder looks up (index, code) -> (signed delta, next index) in one
// load, the encoder looks up (index, magnitude) -> (next index, its step).
#include "imaadpcm.h"

#include <algorithm>
#include <cstring>

namespace svcodec {
namespace {

constexpr int kStates = kMaxStepIndex + 1;

constexpr int Clamp16(int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

constexpr int NextIndex(int index, int code) {
  int next = index + kIndexTable[code];
  return next < 0 ? 0 : (next > kMaxStepIndex ? kMaxStepIndex : next);
}

// The reconstruction step shared by both directions.
constexpr int32_t Delta(int step, int code) {
  int32_t delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  return (code & 8) ? -delta : delta;
}

struct DecodeEntry {
  int32_t delta;
  uint32_t next;  // next index * 16, ready to add the next code to
};

constexpr std::array<DecodeEntry, kStates * 16> MakeDecodeTable() {
  std::array<DecodeEntry, kStates * 16> t{};
  for (int i = 0; i < kStates; ++i)
    for (int c = 0; c < 16; ++c)
      t[i * 16 + c] = {Delta(kStepTable[i], c), static_cast<uint32_t>(NextIndex(i, c) * 16)};
  return t;
}

struct EncodeEntry {
  int32_t step;   // step of the next index
  uint32_t next;  // next index * 8, ready to add the next magnitude to
};

constexpr std::array<EncodeEntry, kStates * 8> MakeEncodeTable() {
  std::array<EncodeEntry, kStates * 8> t{};
  for (int i = 0; i < kStates; ++i)
    for (int m = 0; m < 8; ++m) {
      int n = NextIndex(i, m);
      t[i * 8 + m] = {kStepTable[n], static_cast<uint32_t>(n * 8)};
    }
  return t;
}

constexpr auto kDecode = MakeDecodeTable();
constexpr auto kEncode = MakeEncodeTable();

inline int32_t DecodeNibble(int32_t predictor, uint32_t& state, uint32_t code) {
  const DecodeEntry& e = kDecode[state + code];
  state = e.next;
  return Clamp16(predictor + e.delta);
}

// One sample of the encoder. The quantiser subtracts step, step/2 and
// step/4 in turn; what it subtracted plus step/8 is the decoder's delta, so
// the reconstruction is the input less the remainder (plus step/8).
// The sign and the three tests are kept free of branches (conditional
// moves), since the codes of real sound are unpredictable; only the rare
// clamp branches.
inline uint32_t EncodeSample(int32_t x, int32_t& predictor, uint32_t& state, int32_t& step) {
  int32_t diff = x - predictor;
  int32_t sign = diff >> 31;  // 0 or -1
  auto a = static_cast<uint32_t>((diff ^ sign) - sign);
  auto s = static_cast<uint32_t>(step);
  uint32_t m4 = __builtin_expect_with_probability(a >= s, 1, 0.5);
  uint32_t a1 = m4 ? a - s : a;
  uint32_t m2 = __builtin_expect_with_probability(a1 >= (s >> 1), 1, 0.5);
  uint32_t a2 = m2 ? a1 - (s >> 1) : a1;
  uint32_t m1 = __builtin_expect_with_probability(a2 >= (s >> 2), 1, 0.5);
  uint32_t a3 = m1 ? a2 - (s >> 2) : a2;
  uint32_t m = m4 << 2 | m2 << 1 | m1;
  int32_t v = static_cast<int32_t>(a3) - (step >> 3);
  int32_t r = x - ((v ^ sign) - sign);
  // Leaving the 16-bit range is rare in real sound.
  if (__builtin_expect(static_cast<uint32_t>(r + 32768) > 65535, 0)) r = r < 0 ? -32768 : 32767;
  predictor = r;
  const EncodeEntry& e = kEncode[state + m];
  state = e.next;
  step = e.step;
  return m | (static_cast<uint32_t>(sign) & 8u);
}

}  // namespace

int DecodeBlock(const uint8_t* block, int bytes, int16_t* out) {
  if (bytes < kBlockBytes) return 0;
  int32_t predictor = static_cast<int16_t>(block[0] | block[1] << 8);
  uint32_t state = std::min<uint32_t>(block[2], kMaxStepIndex) * 16;
  out[0] = static_cast<int16_t>(predictor);
  int16_t* o = out + 1;
  for (int i = kBlockHeaderBytes; i < kBlockBytes; ++i) {
    uint32_t b = block[i];
    predictor = DecodeNibble(predictor, state, b >> 4);
    o[0] = static_cast<int16_t>(predictor);
    predictor = DecodeNibble(predictor, state, b & 15);
    o[1] = static_cast<int16_t>(predictor);
    o += 2;
  }
  return kBlockSamples;
}

int EncodeBlock(EncoderState& s, const int16_t* samples, int count, uint8_t* out) {
  if (count < kBlockSamples) return 0;
  uint32_t index = std::min<uint32_t>(s.stepIndex, kMaxStepIndex);
  int32_t step = kStepTable[index];
  uint32_t state = index * 8;
  int32_t predictor = samples[0];
  out[0] = static_cast<uint8_t>(predictor & 0xFF);
  out[1] = static_cast<uint8_t>((predictor >> 8) & 0xFF);
  out[2] = static_cast<uint8_t>(index);
  out[3] = 0;
  const int16_t* x = samples + 1;
  for (int i = kBlockHeaderBytes; i < kBlockBytes; ++i) {
    uint32_t hi = EncodeSample(x[0], predictor, state, step);
    uint32_t lo = EncodeSample(x[1], predictor, state, step);
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
    x += 2;
  }
  s.stepIndex = static_cast<uint16_t>(state / 8);
  s.predictor = static_cast<int16_t>(predictor);
  return kBlockBytes;
}

}  // namespace svcodec
