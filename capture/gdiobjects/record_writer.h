// The writing side of the record stream: the chunk buffer, record headers
// with folding of repeated opcodes, and the operand codings against the
// caches of a RecordCodecState.
#pragma once

#include <win16.h>

#include <cstddef>
#include <functional>

#include "codec_state.h"

// A chunk is the length word and at most this many record bytes; the
// reader's record buffer has the same size.
constexpr size_t kChunkBufferSize = 5620;
constexpr size_t kMaxRecordBytes = kChunkBufferSize - 2;
// Blobs carry at most this many bytes before their run-length coding.
constexpr size_t kMaxBlobInput = 2048;
// A plain record with operands that never come near this size may call
// BeginRecord without giving its size.
constexpr size_t kSmallRecordBound = 64;

enum class Cache { Point, Extent };

class RecordWriter {
 public:
  explicit RecordWriter(RecordCodecState& state) : state_(state) {}

  // Called by BeginRecord when the buffered records leave no room for the
  // next one; it is expected to deliver the chunk (and so Clear it).
  void SetMakeRoom(std::function<void()> makeRoom) { makeRoom_ = std::move(makeRoom); }

  // Begins a record, folding it into a repeat of the last one when the
  // opcode is the same. maxBytes bounds the record's operand bytes (with
  // the opcode); when they cannot fit what is left, the chunk is delivered
  // first. FALSE when even an empty chunk cannot take them: nothing is
  // begun and the caller must write something smaller.
  BOOL BeginRecord(BYTE opcode, size_t maxBytes = kSmallRecordBound);
  // Takes back the record begun last, with everything written since, when
  // no cached operand was coded for it (a blob that could not be stored).
  void DropRecord();

  void PutRaw(const void* bytes, size_t n);
  void PutByte(BYTE b) { PutRaw(&b, 1); }
  void PutSmall(WORD value);
  void PutSignedSmall(int16_t value);
  void PutSize(DWORD value);
  void PutPoint(Cache cache, int16_t x, int16_t y);
  void PutBox(int16_t a, int16_t b, int16_t c, int16_t d);
  // Four bytes in stream order: blue, green, red, fourth byte.
  void PutColour(const BYTE bytes[4]);
  // A COLORREF (red, green, blue, flag byte) in stream order.
  void PutColorRef(COLORREF colour);
  // A byte string of 1 to kMaxBlobInput bytes, run-length coded and cached.
  // FALSE, with nothing written and the caches untouched, when it cannot be
  // stored (no sub-heap, empty or too long).
  BOOL PutBlob(const BYTE* bytes, size_t n);

  // The chunk: length word (filled in by Seal) and the records.
  BYTE* Chunk() { return buffer_; }
  WORD RecordBytes() const { return static_cast<WORD>(fill_ - 2); }
  bool Empty() const { return fill_ == 2; }
  size_t Room() const { return kChunkBufferSize - fill_; }
  // Writes the length word of the buffered records.
  void Seal();
  // Empties the buffer after a delivery; the next record starts a chunk.
  void Clear();

  RecordCodecState& State() { return state_; }

 private:
  enum class Begun { None, Plain, CountInserted, CountRaised };

  RecordCodecState& state_;
  std::function<void()> makeRoom_;
  BYTE buffer_[kChunkBufferSize] = {};
  size_t fill_ = 2;
  size_t lastStart_ = 0;  // 0: no record begun in this chunk
  // What the last BeginRecord did, to take it back.
  Begun begun_ = Begun::None;
  size_t begunFill_ = 0;
  size_t begunLastStart_ = 0;
};

// Writes the point coding of (x, y) against one point cache into out;
// returns the byte count (1 to 5).
size_t EncodePoint(PointCache& cache, int16_t x, int16_t y, BYTE* out);
size_t EncodeBox(RecordCodecState& state, const int16_t v[4], BYTE* out);
size_t EncodeColour(RecordCodecState& state, const BYTE c[4], BYTE* out);
size_t EncodeSmall(WORD value, BYTE* out);
size_t EncodeSignedSmall(int16_t value, BYTE* out);
size_t EncodeSize(DWORD value, BYTE* out);
