#include "record_reader.h"

#include <bit>
#include <cstring>

#include "rle.h"
#include "rop_table.h"

bool RecordReader::Need(size_t n) {
  if (!Ok()) return false;
  if (n > length_ - pos_ || pos_ > length_) {
    Fail(ReadError::Truncated);
    return false;
  }
  return true;
}

BYTE RecordReader::NextOpcode() {
  if (repeat_ > 0) {
    --repeat_;
    return opcode_;
  }
  BYTE op = ReadByte();
  if (op & 0x80) {
    BYTE count = ReadByte();
    if (Ok() && count == 0) Fail(ReadError::Format);
    if (!Ok()) return 0;
    opcode_ = op & 0x7F;
    repeat_ = count - 1;
    return opcode_;
  }
  opcode_ = op;
  repeat_ = 0;
  return op;
}

BYTE RecordReader::ReadByte() {
  if (!Need(1)) return 0;
  return data_[pos_++];
}

bool RecordReader::ReadRaw(void* out, size_t n) {
  if (!Need(n)) return false;
  if (n) std::memcpy(out, data_ + pos_, n);  // an empty read may have no buffer
  pos_ += n;
  return true;
}

WORD RecordReader::ReadSmall() {
  if (!Need(1)) return 0;
  if (data_[pos_] != 0xFF) return data_[pos_++];
  if (!Need(3)) return 0;
  WORD v = static_cast<WORD>(data_[pos_ + 1] | (data_[pos_ + 2] << 8));
  pos_ += 3;
  return v;
}

int16_t RecordReader::ReadSignedSmall() {
  if (!Need(1)) return 0;
  if (data_[pos_] != 0xFF) return static_cast<int8_t>(data_[pos_++]);
  if (!Need(3)) return 0;
  auto v = static_cast<int16_t>(data_[pos_ + 1] | (data_[pos_ + 2] << 8));
  pos_ += 3;
  return v;
}

DWORD RecordReader::ReadSize() {
  if (!Need(1)) return 0;
  size_t n = (data_[pos_] >> 6) + 1u;
  if (!Need(n)) return 0;
  DWORD v = data_[pos_] & 0x3Fu;
  for (size_t i = 1; i < n; ++i) v = (v << 8) | data_[pos_ + i];
  pos_ += n;
  return v;
}

POINT RecordReader::ReadPair(PointCache& cache) {
  if (!Need(1)) return {0, 0};
  BYTE flag = data_[pos_];
  PointPair delta;
  if (flag & 0x80) {
    delta = cache.entries[flag & 0x7F];
    ++pos_;
  } else {
    size_t n = std::popcount(static_cast<unsigned>(flag & 0x0F));
    if (!Need(1 + n)) return {0, 0};
    const BYTE* p = data_ + pos_ + 1;
    BYTE parts[4] = {};
    for (int j = 0; j < 4; ++j)
      if (flag & (1 << j)) parts[j] = *p++;
    pos_ += 1 + n;
    WORD dx = static_cast<WORD>(parts[0] | (parts[1] << 8));
    WORD dy = static_cast<WORD>(parts[2] | (parts[3] << 8));
    if (flag & 0x10) dx |= 0x100;
    if (flag & 0x20) dx = static_cast<WORD>(-dx);
    if (flag & 0x40) dy = static_cast<WORD>(-dy);
    delta = {static_cast<int16_t>(dx), static_cast<int16_t>(dy)};
    cache.entries[((dx & 15) << 3) | (dy & 7)] = delta;
  }
  cache.delta = delta;
  cache.prev.x = static_cast<int16_t>(cache.prev.x + delta.x);
  cache.prev.y = static_cast<int16_t>(cache.prev.y + delta.y);
  return {cache.prev.x, cache.prev.y};
}

BoxValues RecordReader::ReadBox() {
  if (!Need(1)) return {};
  BYTE flag = data_[pos_];
  BoxQuad delta;
  if (flag & 0x80) {
    delta = state_.boxCache[flag & 0x7F];
    ++pos_;
  } else {
    if (!Need(2)) return {};
    BYTE mask = data_[pos_ + 1];
    size_t n = std::popcount(static_cast<unsigned>(mask));
    if (!Need(2 + n)) return {};
    const BYTE* p = data_ + pos_ + 2;
    pos_ += 2 + n;
    static constexpr BYTE kSign[4] = {0x40, 0x20, 0x10, 0x08};
    static constexpr BYTE kBit8[3] = {0x04, 0x02, 0x01};
    WORD d[4];
    for (int i = 0; i < 4; ++i) {
      BYTE lo = (mask & (1 << (2 * i))) ? *p++ : 0;
      BYTE hi = (mask & (1 << (2 * i + 1))) ? *p++ : 0;
      d[i] = static_cast<WORD>(lo | (hi << 8));
      if (i < 3 && (flag & kBit8[i])) d[i] |= 0x100;
      if (flag & kSign[i]) d[i] = static_cast<WORD>(-d[i]);
      delta.v[i] = static_cast<int16_t>(d[i]);
    }
    state_.boxCache[((d[0] & 3) << 5) | ((d[1] & 3) << 3) | ((d[2] & 3) << 1) | (d[3] & 1)] = delta;
  }
  state_.boxDelta = delta;
  for (int i = 0; i < 4; ++i) state_.prevBox.v[i] = static_cast<int16_t>(state_.prevBox.v[i] + delta.v[i]);
  const int16_t* v = state_.prevBox.v;
  return {v[0], v[1], v[2], v[3]};
}

RECT RecordReader::ReadCorners() {
  BoxValues b = ReadBox();
  return {b.a, b.b, static_cast<int16_t>(b.a + b.c), static_cast<int16_t>(b.b + b.d)};
}

ColourBytes RecordReader::ReadRawColour() {
  if (!Need(1)) return {};
  BYTE first = data_[pos_];
  ColourBytes delta{};
  if (first & 0x80) {
    delta = state_.colourCache[first & 0x7F];
    ++pos_;
  } else {
    if (first & 0xF0) {
      Fail(ReadError::Format);
      return {};
    }
    size_t n = std::popcount(static_cast<unsigned>(first));
    if (!Need(1 + n)) return {};
    const BYTE* p = data_ + pos_ + 1;
    for (int i = 0; i < 4; ++i)
      if (first & (1 << i)) delta.c[i] = *p++;
    pos_ += 1 + n;
    const BYTE* d = delta.c;
    state_.colourCache[((d[1] >> 5) << 4) | ((d[2] >> 6) << 2) | (d[0] >> 6)] = delta;
  }
  state_.colourDelta = delta;
  for (int i = 0; i < 4; ++i) state_.prevColour.c[i] = static_cast<BYTE>(state_.prevColour.c[i] + delta.c[i]);
  return state_.prevColour;
}

COLORREF RecordReader::ReadColour() {
  ColourBytes c = ReadRawColour();
  return static_cast<COLORREF>(c.c[2] | (c.c[1] << 8) | (c.c[0] << 16) | (static_cast<DWORD>(c.c[3]) << 24));
}

DWORD RecordReader::ReadRop() {
  if (!Need(1)) return 0;
  return RopFromIndex(data_[pos_++]);
}

bool RecordReader::ReadBlob(const BYTE** coded, WORD* length) {
  if (!Need(1)) return false;
  BYTE first = data_[pos_];
  if (!state_.subHeap) {
    Fail(ReadError::OutOfMemory);
    return false;
  }
  if (first & 0x80) {
    int index = first & 0x7F;
    BlobDescriptor& d = state_.blobs[index];
    if (d.length == 0) {
      Fail(ReadError::Format);
      return false;
    }
    ++pos_;
    BlobMoveToFront(&state_, index);
    *coded = state_.subHeap + d.offset;
    *length = d.length;
    return true;
  }
  if (!Need(2)) return false;
  WORD l = static_cast<WORD>((first << 8) | data_[pos_ + 1]);
  if (l == 0) {
    Fail(ReadError::Format);
    return false;
  }
  if (!Need(2u + l)) return false;
  int victim = BlobVictim(&state_);
  BlobDescriptor& d = state_.blobs[victim];
  SubHeapFree(&state_, &d);
  d.length = l;
  SubHeapAlloc(&state_, &d);  // cannot fail below 0x8000 bytes
  std::memcpy(state_.subHeap + d.offset, data_ + pos_ + 2, l);
  pos_ += 2u + l;
  BlobMoveToFront(&state_, victim);
  *coded = state_.subHeap + d.offset;
  *length = l;
  return true;
}

long RecordReader::ReadBlobInto(BYTE* out, size_t capacity) {
  const BYTE* coded = nullptr;
  WORD length = 0;
  if (!ReadBlob(&coded, &length)) return -1;
  long n = RleDecode(coded, length, out, capacity);
  if (n < 0) Fail(ReadError::Format);
  return n;
}
