#include "rle.h"

#include <algorithm>
#include <cstring>

namespace {

bool ThreeEqualAt(const BYTE* in, size_t n, size_t p) {
  return p + 2 < n && in[p] == in[p + 1] && in[p] == in[p + 2];
}

}  // namespace

size_t RleEncode(const BYTE* in, size_t n, BYTE* out) {
  size_t i = 0;
  size_t o = 0;
  while (n - i > 3) {
    size_t remaining = n - i;
    size_t limit = std::min<size_t>(remaining, 127);
    if (ThreeEqualAt(in, n, i)) {
      size_t run = 3;
      while (run < limit && in[i + run] == in[i]) ++run;
      out[o++] = static_cast<BYTE>(0x80 + run);
      out[o++] = in[i];
      i += run;
    } else {
      // Two equal bytes stay inside a literal; three begin a run.
      size_t len = 1;
      while (len < limit - 1 && !ThreeEqualAt(in, n, i + len)) ++len;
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
