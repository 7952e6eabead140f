// Writers: 16-bit mono samples in the intermediate buffer -> destination
// data. One per destination format class and channel count; each calls
// the object's reader first, with its destination room as the wanted size.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "conversion.h"
#include "pipeline.h"

namespace svcodec {
namespace {

// Flipping the top bit turns signed samples into unsigned ones centred on 0x80, and the shift
// keeps the high byte: -32768 gives 0, 0 gives 0x80, 32767 gives 255. The low byte is dropped
// without rounding, so -1 gives 0x7F.
inline uint8_t Narrow(int16_t s) { return static_cast<uint8_t>((static_cast<uint16_t>(s) ^ 0x8000) >> 8); }

// The Write functions share one contract: d is the bytes of samples at s, c the room at out in
// bytes, and the result counts samples, not bytes. The scarcer side sets the limit.
struct Pcm8Mono {
  static int32_t Write(const int16_t* s, int32_t d, int32_t c, BYTE* out) {
    int32_t k = std::min(d / 2, c);
    for (int32_t i = 0; i < k; ++i) out[i] = Narrow(s[i]);
    return k;
  }
};

struct Pcm8Stereo {
  static int32_t Write(const int16_t* s, int32_t d, int32_t c, BYTE* out) {
    // Each sample takes two bytes of room, so an odd byte stays unused: c = 7 takes 3 samples.
    int32_t k = std::min(d / 2, c / 2);
    for (int32_t i = 0; i < k; ++i) out[2 * i] = out[2 * i + 1] = Narrow(s[i]);
    return k;
  }
};

struct Pcm16Mono {
  static int32_t Write(const int16_t* s, int32_t d, int32_t c, BYTE* out) {
    int32_t k = std::min(d / 2, c / 2);
    std::memcpy(out, s, 2 * k);
    return k;
  }
};

struct Pcm16Stereo {
  static int32_t Write(const int16_t* s, int32_t d, int32_t c, BYTE* out) {
    int32_t k = std::min(d / 2, c / 4);
    for (int32_t i = 0; i < k; ++i) {
      std::memcpy(out + 4 * i, s + i, 2);
      std::memcpy(out + 4 * i + 2, s + i, 2);
    }
    return k;
  }
};

// The bytes a PCM writer produces for k samples.
template <class K>
constexpr int32_t kBytesPerSample = 1;
// The general value of 1 is right for Pcm8Mono alone; a new K with wider output needs its own
// specialization, or WritePcm reports too few bytes.
template <>
constexpr int32_t kBytesPerSample<Pcm8Stereo> = 2;
template <>
constexpr int32_t kBytesPerSample<Pcm16Mono> = 2;
template <>
constexpr int32_t kBytesPerSample<Pcm16Stereo> = 4;

// Keeps the unwritten samples at the start of the intermediate buffer.
void Keep(Conversion* c, int32_t from, int32_t bytes) {
  // The two ranges can overlap, hence memmove. fill is set even when nothing remains, because
  // FlushBlock tests it for zero.
  if (bytes > 0 && from > 0) std::memmove(c->intermediate, c->intermediate + from, bytes);
  c->fill = static_cast<WORD>(bytes);
}

template <class K>
void WritePcm(Conversion* c, const BYTE* source, WORD* sourcePiece, BYTE* destination,
              WORD* destinationPiece) {
  int32_t d = c->reader(c, source, sourcePiece, static_cast<int16_t>(*destinationPiece));
  if (!c->intermediate) {
    *destinationPiece = 0;
    return;
  }
  // destinationPiece still holds the room here and becomes the bytes written only afterwards.
  int32_t k = K::Write(reinterpret_cast<const int16_t*>(c->intermediate), d, *destinationPiece,
                       destination);
  *destinationPiece = static_cast<WORD>(k * kBytesPerSample<K>);
  // Intermediate samples are two bytes wide whatever the destination. For 16-bit stereo with d =
  // 1000 and room 1200, k is 300: 1200 bytes go out and 400 are kept.
  Keep(c, 2 * k, d - 2 * k);
}

void WriteIma(Conversion* c, const BYTE* source, WORD* sourcePiece, BYTE* destination,
              WORD* destinationPiece) {
  int32_t f = c->reader(c, source, sourcePiece, static_cast<int16_t>(*destinationPiece));
  int32_t room = *destinationPiece;
  int32_t p = 0;
  BYTE* out = destination;
  const BYTE* data = c->intermediate;
  while (room >= kBlockBytes) {
    // A block already begun is topped up before anything else, which keeps the samples in order.
    // The same branch stores a tail too short for a block: 2400 bytes give two direct blocks of
    // 1010 and leave 380 in c->block.
    if (c->blockFill > 0 || f < kBlockPcmBytes) {
      if (f == 0) break;
      int32_t m = std::min<int32_t>(kBlockPcmBytes - c->blockFill, f);
      std::memcpy(c->block + c->blockFill, data + p, m);
      c->blockFill = static_cast<WORD>(c->blockFill + m);
      f -= m;
      p += m;
    }
    if (c->blockFill == kBlockPcmBytes) {
      EncodeBlock(c->encoder, reinterpret_cast<const int16_t*>(c->block), kBlockSamples, out);
      c->blockFill = 0;
      out += kBlockBytes;
      room -= kBlockBytes;
    } else if (c->blockFill == 0 && f >= kBlockPcmBytes) {
      // With no block begun, a whole one is encoded straight from the intermediate buffer, without
      // the copy.
      EncodeBlock(c->encoder, reinterpret_cast<const int16_t*>(data + p), kBlockSamples, out);
      out += kBlockBytes;
      room -= kBlockBytes;
      f -= kBlockPcmBytes;
      p += kBlockPcmBytes;
    }
  }
  *destinationPiece = static_cast<WORD>(*destinationPiece - room);
  if (c->intermediate) Keep(c, p, f);
}

}  // namespace

WORD FlushBlock(Conversion* c, BYTE* destination, WORD room) {
  // Samples left in the intermediate buffer come after those in the block, so padding now would
  // put filler in mid-stream. The test for an empty block also keeps samples[held - 1] below in
  // range.
  if (!c->block || c->blockFill == 0 || c->fill != 0 || room < kBlockBytes) return 0;
  auto* samples = reinterpret_cast<int16_t*>(c->block);
  int held = c->blockFill / 2;
  // Repeating the last sample avoids a jump at the end: with 77 held, samples 77 to 504 take the
  // value of sample 76.
  std::fill(samples + held, samples + kBlockSamples, samples[held - 1]);
  EncodeBlock(c->encoder, samples, kBlockSamples, destination);
  c->blockFill = 0;
  return kBlockBytes;
}

// The first index is the channel count less one, the second the format class: 8-bit, 16-bit, IMA.
// IMA has no stereo writer.
const Writer kWriters[2][3] = {
    {&WritePcm<Pcm8Mono>, &WritePcm<Pcm16Mono>, &WriteIma},
    {&WritePcm<Pcm8Stereo>, &WritePcm<Pcm16Stereo>, nullptr},
};

}  // namespace svcodec
