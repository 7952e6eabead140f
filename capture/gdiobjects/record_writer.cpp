#include "record_writer.h"

#include <cstring>

#include "rle.h"

namespace {

void PutWordLE(BYTE* out, WORD v) {
  out[0] = LOBYTE(v);
  out[1] = HIBYTE(v);
}

}  // namespace

size_t EncodeSmall(WORD value, BYTE* out) {
  if (value < 0xFF) {
    out[0] = static_cast<BYTE>(value);
    return 1;
  }
  out[0] = 0xFF;
  PutWordLE(out + 1, value);
  return 3;
}

size_t EncodeSignedSmall(int16_t value, BYTE* out) {
  if (value >= -128 && value <= 127 && value != -1) {
    out[0] = static_cast<BYTE>(value);
    return 1;
  }
  out[0] = 0xFF;
  PutWordLE(out + 1, static_cast<WORD>(value));
  return 3;
}

size_t EncodeSize(DWORD value, BYTE* out) {
  value &= 0x3FFFFFFF;
  if (value < 0x40) {
    out[0] = static_cast<BYTE>(value);
    return 1;
  }
  if (value < 0x4000) {
    out[0] = static_cast<BYTE>(0x40 | (value >> 8));
    out[1] = static_cast<BYTE>(value);
    return 2;
  }
  if (value < 0x400000) {
    out[0] = static_cast<BYTE>(0x80 | (value >> 16));
    out[1] = static_cast<BYTE>(value >> 8);
    out[2] = static_cast<BYTE>(value);
    return 3;
  }
  out[0] = static_cast<BYTE>(0xC0 | (value >> 24));
  out[1] = static_cast<BYTE>(value >> 16);
  out[2] = static_cast<BYTE>(value >> 8);
  out[3] = static_cast<BYTE>(value);
  return 4;
}

size_t EncodePoint(PointCache& cache, int16_t x, int16_t y, BYTE* out) {
  WORD dx = static_cast<WORD>(x - cache.prev.x);
  WORD dy = static_cast<WORD>(y - cache.prev.y);
  cache.prev = {x, y};
  cache.delta = {static_cast<int16_t>(dx), static_cast<int16_t>(dy)};
  int index = ((dx & 15) << 3) | (dy & 7);
  PointPair& entry = cache.entries[index];
  if (entry == cache.delta) {
    out[0] = static_cast<BYTE>(0x80 | index);
    return 1;
  }
  entry = cache.delta;
  BYTE flag = 0;
  if (static_cast<int16_t>(dy) < 0) {
    flag |= 0x40;
    dy = static_cast<WORD>(-dy);
  }
  if (static_cast<int16_t>(dx) < 0) {
    flag |= 0x20;
    dx = static_cast<WORD>(-dx);
  }
  if (dx & 0x100) {
    flag |= 0x10;
    dx &= static_cast<WORD>(~0x100);
  }
  const BYTE parts[4] = {LOBYTE(dx), HIBYTE(dx), LOBYTE(dy), HIBYTE(dy)};
  size_t n = 1;
  for (int j = 0; j < 4; ++j) {
    if (parts[j] == 0) continue;
    flag |= static_cast<BYTE>(1 << j);
    out[n++] = parts[j];
  }
  out[0] = flag;
  return n;
}

size_t EncodeBox(RecordCodecState& state, const int16_t v[4], BYTE* out) {
  WORD d[4];
  for (int i = 0; i < 4; ++i) {
    d[i] = static_cast<WORD>(v[i] - state.prevBox.v[i]);
    state.prevBox.v[i] = v[i];
    state.boxDelta.v[i] = static_cast<int16_t>(d[i]);
  }
  int index = ((d[0] & 3) << 5) | ((d[1] & 3) << 3) | ((d[2] & 3) << 1) | (d[3] & 1);
  BoxQuad& entry = state.boxCache[index];
  if (entry == state.boxDelta) {
    out[0] = static_cast<BYTE>(0x80 | index);
    return 1;
  }
  entry = state.boxDelta;
  static constexpr BYTE kSign[4] = {0x40, 0x20, 0x10, 0x08};
  static constexpr BYTE kBit8[3] = {0x04, 0x02, 0x01};
  BYTE flag = 0;
  for (int i = 0; i < 4; ++i) {
    if (static_cast<int16_t>(d[i]) < 0) {
      flag |= kSign[i];
      d[i] = static_cast<WORD>(-d[i]);
    }
    if (i < 3 && (d[i] & 0x100)) {
      flag |= kBit8[i];
      d[i] &= static_cast<WORD>(~0x100);
    }
  }
  BYTE mask = 0;
  size_t n = 2;
  for (int j = 0; j < 8; ++j) {
    BYTE part = (j & 1) ? HIBYTE(d[j / 2]) : LOBYTE(d[j / 2]);
    if (part == 0) continue;
    mask |= static_cast<BYTE>(1 << j);
    out[n++] = part;
  }
  out[0] = flag;
  out[1] = mask;
  return n;
}

size_t EncodeColour(RecordCodecState& state, const BYTE c[4], BYTE* out) {
  BYTE* d = state.colourDelta.c;
  for (int i = 0; i < 4; ++i) {
    d[i] = static_cast<BYTE>(c[i] - state.prevColour.c[i]);
    state.prevColour.c[i] = c[i];
  }
  int index = ((d[1] >> 5) << 4) | ((d[2] >> 6) << 2) | (d[0] >> 6);
  ColourBytes& entry = state.colourCache[index];
  if (entry == state.colourDelta) {
    out[0] = static_cast<BYTE>(0x80 | index);
    return 1;
  }
  entry = state.colourDelta;
  BYTE mask = 0;
  size_t n = 1;
  for (int i = 0; i < 4; ++i) {
    if (d[i] == 0) continue;
    mask |= static_cast<BYTE>(1 << i);
    out[n++] = d[i];
  }
  out[0] = mask;
  return n;
}

BOOL RecordWriter::BeginRecord(BYTE opcode, size_t maxBytes) {
  // A fold may insert a count byte; no fold happens at the start of a chunk.
  auto need = [&] { return maxBytes + (Empty() ? 0 : 1); };
  if (Room() < need() && makeRoom_) makeRoom_();
  if (Room() < need()) return FALSE;
  begunFill_ = fill_;
  begunLastStart_ = lastStart_;
  if (lastStart_ != 0 && (buffer_[lastStart_] & 0x7F) == opcode) {
    if (buffer_[lastStart_] & 0x80) {
      if (buffer_[lastStart_ + 1] < 255) {
        ++buffer_[lastStart_ + 1];
        begun_ = Begun::CountRaised;
        return TRUE;
      }
    } else {
      std::memmove(buffer_ + lastStart_ + 2, buffer_ + lastStart_ + 1, fill_ - lastStart_ - 1);
      buffer_[lastStart_] |= 0x80;
      buffer_[lastStart_ + 1] = 2;
      ++fill_;
      begun_ = Begun::CountInserted;
      return TRUE;
    }
  }
  lastStart_ = fill_;
  buffer_[fill_++] = opcode;
  begun_ = Begun::Plain;
  return TRUE;
}

void RecordWriter::DropRecord() {
  switch (begun_) {
    case Begun::None:
      return;
    case Begun::Plain:
      fill_ = begunFill_;
      lastStart_ = begunLastStart_;
      break;
    case Begun::CountRaised:
      --buffer_[lastStart_ + 1];
      fill_ = begunFill_;
      break;
    case Begun::CountInserted:
      std::memmove(buffer_ + lastStart_ + 1, buffer_ + lastStart_ + 2, begunFill_ - lastStart_ - 1);
      buffer_[lastStart_] &= 0x7F;
      fill_ = begunFill_;
      break;
  }
  begun_ = Begun::None;
}

void RecordWriter::PutRaw(const void* bytes, size_t n) {
  // The bound given to BeginRecord keeps records inside the buffer; a
  // record past its end would corrupt everything after it.
  if (n > Room()) FatalAppExit(0, "record overflows the chunk buffer");
  std::memcpy(buffer_ + fill_, bytes, n);
  fill_ += n;
}

void RecordWriter::PutSmall(WORD value) {
  BYTE out[3];
  PutRaw(out, EncodeSmall(value, out));
}

void RecordWriter::PutSignedSmall(int16_t value) {
  BYTE out[3];
  PutRaw(out, EncodeSignedSmall(value, out));
}

void RecordWriter::PutSize(DWORD value) {
  BYTE out[4];
  PutRaw(out, EncodeSize(value, out));
}

void RecordWriter::PutPoint(Cache cache, int16_t x, int16_t y) {
  BYTE out[5];
  PutRaw(out, EncodePoint(cache == Cache::Point ? state_.point : state_.extent, x, y, out));
}

void RecordWriter::PutBox(int16_t a, int16_t b, int16_t c, int16_t d) {
  const int16_t v[4] = {a, b, c, d};
  BYTE out[10];
  PutRaw(out, EncodeBox(state_, v, out));
}

void RecordWriter::PutColour(const BYTE bytes[4]) {
  BYTE out[5];
  PutRaw(out, EncodeColour(state_, bytes, out));
}

void RecordWriter::PutColorRef(COLORREF colour) {
  const BYTE bytes[4] = {GetBValue(colour), GetGValue(colour), GetRValue(colour),
                         static_cast<BYTE>(colour >> 24)};
  PutColour(bytes);
}

BOOL RecordWriter::PutBlob(const BYTE* bytes, size_t n) {
  if (!state_.subHeap || n == 0 || n > kMaxBlobInput) return FALSE;
  BYTE coded[RleMaxCodedLength(kMaxBlobInput)];
  WORD length = static_cast<WORD>(RleEncode(bytes, n, coded));
  if (Room() < 2u + length) FatalAppExit(0, "record overflows the chunk buffer");

  for (int i = state_.mruFront; i != kNoLink; i = state_.blobs[i].next) {
    BlobDescriptor& d = state_.blobs[i];
    if (d.length == length && std::memcmp(state_.subHeap + d.offset, coded, length) == 0) {
      PutByte(static_cast<BYTE>(0x80 | i));
      BlobMoveToFront(&state_, i);
      return TRUE;
    }
    if (d.length == 0) break;
  }
  int victim = BlobVictim(&state_);
  BlobDescriptor& d = state_.blobs[victim];
  SubHeapFree(&state_, &d);
  d.length = length;
  // Cannot fail: the sub-heap exists and the coded length is far below its size.
  SubHeapAlloc(&state_, &d);
  std::memcpy(state_.subHeap + d.offset, coded, length);
  const BYTE header[2] = {HIBYTE(length), LOBYTE(length)};
  PutRaw(header, 2);
  PutRaw(coded, length);
  BlobMoveToFront(&state_, victim);
  return TRUE;
}

void RecordWriter::Seal() { PutWordLE(buffer_, RecordBytes()); }

void RecordWriter::Clear() {
  fill_ = 2;
  lastStart_ = 0;
  begun_ = Begun::None;
}
