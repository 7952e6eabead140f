/*
 * Codes a buffer as repeat and literal packets and expands it again. RleEncode goes through the
 * input once: where three equal bytes begin it writes a repeat, elsewhere a literal that runs up
 * to the next such place, which NextThreeEqual finds. What is left after the loop, at most three
 * bytes, gets one last packet. RleDecode follows the control bytes and tests both buffers before
 * each copy.
 */
#include "rle.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool ThreeEqualAt(const BYTE* in, size_t n, size_t p) {
  return p + 2 < n && in[p] == in[p + 1] && in[p] == in[p + 2];
}

uint64_t Load8(const BYTE* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// The first p in [from, to) where three equal bytes begin, or to. Eight
// places are tested at once while the loads stay inside the input.
size_t NextThreeEqual(const BYTE* in, size_t n, size_t from, size_t to) {
  size_t p = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; p + 10 <= n && p < to; p += 8) {
      const uint64_t a = Load8(in + p), b = Load8(in + p + 1), c = Load8(in + p + 2);
      // A zero byte k: in[p + k] == in[p + k + 1] == in[p + k + 2].
      const uint64_t w = (a ^ b) | (b ^ c);
      // A borrow can flag bytes above a true zero byte but none below it, so the lowest flag is
      // right, and in little-endian order that is the earliest place.
      const uint64_t zero = (w - kOnes) & ~w & kHighs;
      if (zero) return std::min(to, p + size_t(std::countr_zero(zero) / 8));
    }
  }
  for (; p < to && !ThreeEqualAt(in, n, p); ++p) {
  }
  return std::min(p, to);
}

}  // namespace

size_t RleEncode(const BYTE* in, size_t n, BYTE* out) {
  size_t i = 0;
  size_t o = 0;
  while (n - i > 3) {
    size_t remaining = n - i;
    // The cap keeps 0x80 + run within a byte: 127 gives 0xFF.
    size_t limit = std::min<size_t>(remaining, 127);
    if (ThreeEqualAt(in, n, i)) {
      size_t run = 3;
      const uint64_t same = in[i] * kOnes;
      while (run + 8 <= limit && Load8(in + i + run) == same) run += 8;
      while (run < limit && in[i + run] == in[i]) ++run;
      out[o++] = static_cast<BYTE>(0x80 + run);
      out[o++] = in[i];
      i += run;
    } else {
      // Two equal bytes stay inside a literal; three begin a run.
      size_t len = limit - 1 > 1 ? NextThreeEqual(in, n, i + 1, i + limit - 1) - i : 1;
      out[o++] = static_cast<BYTE>(len);
      std::memcpy(out + o, in + i, len);
      o += len;
      i += len;
    }
  }
  size_t tail = n - i;
  const BYTE* t = in + i;
  if (tail == 1) {
    out[o++] = 0x01;
    out[o++] = t[0];
  } else if (tail == 2 && t[0] == t[1]) {
    out[o++] = 0x82;
    out[o++] = t[0];
  } else if (tail == 3 && t[0] == t[1] && t[1] == t[2]) {
    out[o++] = 0x83;
    out[o++] = t[0];
  } else if (tail > 0) {
    out[o++] = static_cast<BYTE>(tail);
    std::memcpy(out + o, t, tail);
    o += tail;
  }
  return o;
}

long RleDecode(const BYTE* in, size_t n, BYTE* out, size_t capacity) {
  size_t i = 0;
  size_t o = 0;
  while (i < n) {
    BYTE c = in[i++];
    if (c >= 0x80) {
      size_t count = c - 0x80u;
      // o never passes capacity, so the subtraction cannot wrap. On -1 the packets before this one
      // are already in out.
      if (i >= n || count > capacity - o) return -1;
      std::memset(out + o, in[i++], count);
      o += count;
    } else {
      size_t count = c;
      if (count > n - i || count > capacity - o) return -1;
      std::memcpy(out + o, in + i, count);
      i += count;
      o += count;
    }
  }
  return static_cast<long>(o);
}
