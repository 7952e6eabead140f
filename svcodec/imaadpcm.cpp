// IMA ADPCM block encoder and decoder.
//
// Both directions are one long dependency chain from sample to sample, so
// the work per sample is kept to table loads and conditional moves: the
// decoder looks up (index, byte) -> (both signed deltas, the index after
// them) in one load, the encoder looks up (index, magnitude) -> (next
// index, its step).
#include "imaadpcm.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace svcodec {
namespace {

constexpr int kStates = kMaxStepIndex + 1;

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

// Both nibbles of a byte at once: (index, byte) -> the two deltas and the
// index after them, so that the chain from byte to byte is one load.
// The clamp to 16 bits as a branch that real sound seldom takes: a
// predicted branch keeps it off the chain from sample to sample, where
// conditional moves would lengthen it.
inline int32_t ClampRarely(int32_t v) {
  if (__builtin_expect(static_cast<uint32_t>(v + 32768) > 65535, 0)) v = v < 0 ? -32768 : 32767;
  return v;
}

struct PairEntry {
  int32_t first;   // delta of the high nibble
  int32_t second;  // delta of the low nibble
  uint32_t next;   // index after both, * 256
};

std::vector<PairEntry> MakePairTable() {
  std::vector<PairEntry> t(size_t(kStates) * 256);
  for (int i = 0; i < kStates; ++i)
    for (int b = 0; b < 256; ++b) {
      const int hi = b >> 4, lo = b & 15;
      const int mid = NextIndex(i, hi);
      t[size_t(i) * 256 + size_t(b)] = {Delta(kStepTable[i], hi), Delta(kStepTable[mid], lo),
                                        static_cast<uint32_t>(NextIndex(mid, lo) * 256)};
    }
  return t;
}

const std::vector<PairEntry>& PairTable() {
  static const std::vector<PairEntry> table = MakePairTable();
  return table;
}
constexpr auto kEncode = MakeEncodeTable();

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
  const PairEntry* pairs = PairTable().data();
  int32_t predictor = static_cast<int16_t>(block[0] | block[1] << 8);
  uint32_t state = std::min<uint32_t>(block[2], kMaxStepIndex) * 256;
  out[0] = static_cast<int16_t>(predictor);
  int16_t* o = out + 1;
  for (int i = kBlockHeaderBytes; i < kBlockBytes; ++i) {
    const PairEntry& e = pairs[state + block[i]];
    state = e.next;
    predictor = ClampRarely(predictor + e.first);
    o[0] = static_cast<int16_t>(predictor);
    predictor = ClampRarely(predictor + e.second);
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
