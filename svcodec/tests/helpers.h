// Shared pieces of the SVCODEC tests: format records, signals, a plain
// reference codec written straight from the block format, and a pump that
// feeds a conversion the way a caller with limited buffers does.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "imaadpcm.h"
#include "svcodec.h"
#include "waveformat.h"

namespace svtest {

using Bytes = std::vector<uint8_t>;

inline svcodec::WaveFormatRecord Pcm(uint16_t channels, uint16_t bits) {
  // As the movie engine builds it: the 8-bit mono reference record with
  // channels and bits replaced.
  return {1, channels, 11025, 11025, 1, bits, 0, 0};
}

inline svcodec::WaveFormatRecord Ima() { return {17, 1, 11025, 5600, 256, 4, 2, 505}; }

inline DWORD Open(svcodec::WaveFormatRecord from, UINT fromSize, svcodec::WaveFormatRecord to,
                  UINT toSize) {
  return svInitConversion(&from, fromSize, &to, toSize);
}

inline DWORD PcmToIma(uint16_t bits = 16) { return Open(Pcm(1, bits), 16, Ima(), 20); }
inline DWORD ImaToPcm(uint16_t bits = 16) { return Open(Ima(), 20, Pcm(1, bits), 16); }

inline Bytes AsBytes(const std::vector<int16_t>& s) {
  Bytes b(s.size() * 2);
  std::memcpy(b.data(), s.data(), b.size());
  return b;
}

inline std::vector<int16_t> AsSamples(const Bytes& b) {
  std::vector<int16_t> s(b.size() / 2);
  std::memcpy(s.data(), b.data(), s.size() * 2);
  return s;
}

inline std::vector<int16_t> Tone(size_t n, double hz, double amplitude) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / 11025.0)));
  return s;
}

inline std::vector<int16_t> Noise(size_t n, int amplitude, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-amplitude, amplitude);
  std::vector<int16_t> s(n);
  for (auto& v : s) v = static_cast<int16_t>(d(rng));
  return s;
}

// One call of svConvert.
struct Step {
  DWORD consumed = 0;
  DWORD produced = 0;
  DWORD left = 0;
};

inline Step Convert(DWORD c, const uint8_t* src, DWORD n, uint8_t* dst, DWORD room) {
  Step s{n, room, 0};
  s.left = svConvert(c, const_cast<uint8_t*>(src), &s.consumed, dst, &s.produced);
  return s;
}

// Feeds input cut at the given positions, each stretch pushed until the
// conversion takes no more, with destination buffers of room bytes; then
// ends the stream. Unconsumed bytes are handed over again with the next
// stretch, as a caller does.
inline Bytes Pump(DWORD c, const Bytes& input, std::vector<size_t> cuts, DWORD room,
                  bool end = true) {
  cuts.push_back(input.size());
  Bytes out, buffer(room);
  size_t pos = 0;
  for (size_t cut : cuts) {
    while (pos < cut) {
      Step s = Convert(c, input.data() + pos, static_cast<DWORD>(cut - pos), buffer.data(), room);
      pos += s.consumed;
      out.insert(out.end(), buffer.begin(), buffer.begin() + s.produced);
      if (s.consumed == 0 && s.produced == 0) break;
    }
  }
  while (end) {
    Step s = Convert(c, nullptr, 0, buffer.data(), room);
    out.insert(out.end(), buffer.begin(), buffer.begin() + s.produced);
    if (s.produced == 0) break;
  }
  return out;
}

inline Bytes Encode(const std::vector<int16_t>& pcm, DWORD room = 8192) {
  DWORD c = PcmToIma();
  Bytes out = Pump(c, AsBytes(pcm), {}, room);
  svFree(c);
  return out;
}

inline std::vector<int16_t> Decode(const Bytes& ima, DWORD room = 8192) {
  DWORD c = ImaToPcm();
  Bytes out = Pump(c, ima, {}, room);
  svFree(c);
  return AsSamples(out);
}

// The block format read literally: per sample the code and the step it
// was decoded with, as well as the sample.
struct ReferenceSample {
  int16_t value;
  int code;  // -1 for the first sample of a block
  int step;
};

inline int RefDelta(int step, int code) {
  int delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  return delta;
}

inline std::vector<ReferenceSample> ReferenceDecode(const uint8_t* block) {
  std::vector<ReferenceSample> out;
  int predictor = static_cast<int16_t>(block[0] | block[1] << 8);
  int index = block[2] > 88 ? 88 : block[2];
  out.push_back({static_cast<int16_t>(predictor), -1, 0});
  for (int i = 4; i < 256; ++i) {
    for (int code : {block[i] >> 4, block[i] & 15}) {
      int step = svcodec::kStepTable[index];
      int delta = RefDelta(step, code);
      predictor = (code & 8) ? predictor - delta : predictor + delta;
      if (predictor > 32767) predictor = 32767;
      if (predictor < -32768) predictor = -32768;
      index += svcodec::kIndexTable[code];
      if (index < 0) index = 0;
      if (index > 88) index = 88;
      out.push_back({static_cast<int16_t>(predictor), code, step});
    }
  }
  return out;
}

// Encoder read literally; state carries the index and predictor.
inline Bytes ReferenceEncode(svcodec::EncoderState& state, const int16_t* x) {
  Bytes out(256, 0);
  int index = state.stepIndex;
  int step = svcodec::kStepTable[index];
  int predictor = x[0];
  out[0] = static_cast<uint8_t>(x[0] & 0xFF);
  out[1] = static_cast<uint8_t>((x[0] >> 8) & 0xFF);
  out[2] = static_cast<uint8_t>(index);
  for (int n = 1; n < 505; ++n) {
    int diff = x[n] - predictor;
    int code = 0;
    if (diff < 0) {
      code = 8;
      diff = -diff;
    }
    int thresholds[3][2] = {{4, step}, {2, step >> 1}, {1, step >> 2}};
    for (auto& [bit, threshold] : thresholds)
      if (diff >= threshold) {
        code |= bit;
        diff -= threshold;
      }
    int delta = RefDelta(step, code);
    predictor = (code & 8) ? predictor - delta : predictor + delta;
    if (predictor > 32767) predictor = 32767;
    if (predictor < -32768) predictor = -32768;
    index += svcodec::kIndexTable[code];
    if (index < 0) index = 0;
    if (index > 88) index = 88;
    step = svcodec::kStepTable[index];
    int byte = 4 + (n - 1) / 2;
    out[byte] |= static_cast<uint8_t>((n % 2 == 1) ? code << 4 : code);
  }
  state.stepIndex = static_cast<uint16_t>(index);
  state.predictor = static_cast<int16_t>(predictor);
  return out;
}

}  // namespace svtest
