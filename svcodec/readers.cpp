// Readers: source data -> 16-bit mono samples in the intermediate buffer.
// One per source format class and channel count.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "conversion.h"
#include "pipeline.h"

// Turns a piece of 8-bit, 16-bit or IMA ADPCM source data into 16-bit mono samples appended to a
// conversion's intermediate buffer. Read sizes the piece, grows the buffer if needed and passes
// the remaining room to one source kind, which reports bytes used and made. The caller gets the
// used count back through piece and the new fill as the result, so untaken bytes must be offered
// again. The 16-bit kinds copy source bytes straight into integers, which is why the host must be
// little-endian.
static_assert(std::endian::native == std::endian::little);

namespace svcodec {
namespace {

// Each source kind: the bytes of one step (Unit), the intermediate bytes a
// piece of n source bytes gives (Yield), and the conversion of whole units.
struct Pcm8Mono {
  static constexpr int kUnit = 1;
  static int32_t Yield(int32_t n) { return 2 * n; }
  static void Convert(const BYTE* src, int32_t n, int32_t room, int16_t* out, int32_t& used,
                      int32_t& made) {
    int32_t k = std::min(room / 2, n);
    // Unsigned bytes centre on 128: 0 gives -32768, 0x80 gives 0 and 0xFF gives 32512.
    for (int32_t i = 0; i < k; ++i) out[i] = static_cast<int16_t>((src[i] - 128) * 256);
    used = k;
    made = 2 * k;
  }
};

struct Pcm8Stereo {
  static constexpr int kUnit = 2;
  static int32_t Yield(int32_t n) { return n; }
  static void Convert(const BYTE* src, int32_t n, int32_t room, int16_t* out, int32_t& used,
                      int32_t& made) {
    int32_t k = std::min(room / 2, n / 2);
    for (int32_t i = 0; i < k; ++i)
      out[i] = static_cast<int16_t>((src[2 * i] + src[2 * i + 1] - 256) * 128);
    used = 2 * k;
    made = 2 * k;
  }
};

struct Pcm16Mono {
  static constexpr int kUnit = 2;
  static int32_t Yield(int32_t n) { return n; }
  static void Convert(const BYTE* src, int32_t n, int32_t room, int16_t* out, int32_t& used,
                      int32_t& made) {
    int32_t bytes = std::min(room, n) & ~1;  // whole samples only
    std::memcpy(out, src, bytes);
    used = bytes;
    made = bytes;
  }
};

struct Pcm16Stereo {
  static constexpr int kUnit = 4;
  // Rounds up, so 10 bytes yield 5; Convert still takes whole frames only.
  static int32_t Yield(int32_t n) { return (2 * n + 3) / 4; }
  static void Convert(const BYTE* src, int32_t n, int32_t room, int16_t* out, int32_t& used,
                      int32_t& made) {
    int32_t k = std::min(room / 2, n / 4);
    for (int32_t i = 0; i < k; ++i) {
      int16_t l, r;
      std::memcpy(&l, src + 4 * i, 2);
      std::memcpy(&r, src + 4 * i + 2, 2);
      // Halving before adding keeps the sum within 16 bits, at the price of rounding each side
      // toward zero: -1 and -1 give 0.
      out[i] = static_cast<int16_t>(l / 2 + r / 2);
    }
    used = 4 * k;
    made = 2 * k;
  }
};

struct Ima {
  static constexpr int kUnit = kBlockBytes;
  static int32_t Yield(int32_t n) { return (n * kBlockPcmBytes + 255) / kBlockBytes; }
  static void Convert(const BYTE* src, int32_t n, int32_t room, int16_t* out, int32_t& used,
                      int32_t& made) {
    // Both limits count whole blocks, so a trailing partial block stays with the caller.
    int32_t t = std::min(n / kBlockBytes, room / kBlockPcmBytes);
    for (int32_t i = 0; i < t; ++i)
      DecodeBlock(src + i * kBlockBytes, kBlockBytes, out + i * kBlockSamples);
    used = t * kBlockBytes;
    made = t * kBlockPcmBytes;
  }
};

// Intermediate bytes needed for wanted destination bytes.
int32_t Need(const Conversion* c, int16_t wanted, bool imaSource) {
  // A zero block align counts as 1 to avoid dividing by zero; the 64-bit product cannot overflow.
  int64_t a = c->destinationBlockAlign ? c->destinationBlockAlign : 1;
  int64_t samples = (static_cast<int64_t>(wanted) * c->destinationUnit + a - 1) / a;
  int64_t need = imaSource
                     ? (samples + kBlockPcmBytes - 1) / kBlockPcmBytes * kBlockPcmBytes +
                           4 * kBlockPcmBytes
                     : (samples + 1) / 2 * 2 + 8;
  return static_cast<int32_t>(std::min<int64_t>(need, INT32_MAX));
}

// Replaces the intermediate buffer by one of at least target bytes; on
// failure the old one stays.
void Grow(Conversion* c, int32_t target) {
  // Rounds up to 16 bytes, so 1010 becomes 1024; Read's limit of 32767 gives at most 32768, which
  // fits a WORD.
  WORD size = static_cast<WORD>((target + 15) & ~15);
  auto* bigger = static_cast<BYTE*>(AllocLocked(size));
  if (!bigger) return;
  if (c->intermediate) {
    std::memcpy(bigger, c->intermediate, c->fill);
    FreeLocked(c->intermediate);
  }
  c->intermediate = bigger;
  c->capacity = size;
}

template <class K>
WORD Read(Conversion* c, const BYTE* source, WORD* piece, int16_t wanted) {
  int32_t n = *piece;
  // Less than one unit can never convert, so nothing is taken and the buffer is not grown for it.
  if (n > 0 && n < K::kUnit) {
    *piece = 0;
    return c->fill;
  }
  int32_t target = c->fill + K::Yield(n);
  // Halving the piece keeps the target within a signed 16-bit size; the caller sees the shorter
  // count.
  while (target > 32767) {
    n >>= 1;
    target = c->fill + K::Yield(n);
  }
  // A negative wanted means no limit from the destination side.
  if (wanted >= 0) target = std::min(target, Need(c, wanted, K::kUnit == kBlockBytes));
  target = std::min(target, kMaxIntermediate);
  if (c->capacity < target) Grow(c, target);
  // If Grow failed, the old capacity bounds the room, and less or nothing is converted.
  target = std::min<int32_t>(target, c->capacity);
  int32_t room = target - c->fill;
  int32_t used = 0, made = 0;
  if (room >= 1 && n > 0)
    K::Convert(source, n, room, reinterpret_cast<int16_t*>(c->intermediate + c->fill), used,
               made);
  *piece = static_cast<WORD>(used);
  c->fill = static_cast<WORD>(c->fill + made);
  return c->fill;
}

}  // namespace

// [stereo][class]; no stereo IMA ADPCM.
const Reader kReaders[2][3] = {
    {&Read<Pcm8Mono>, &Read<Pcm16Mono>, &Read<Ima>},
    {&Read<Pcm8Stereo>, &Read<Pcm16Stereo>, nullptr},
};

}  // namespace svcodec
