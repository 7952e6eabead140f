// The reading side of the record stream: record headers with repeat counts
// and the operand decoders, mirroring the writer's caches in a
// RecordCodecState.
#pragma once

#include <win16.h>

#include <cstddef>

#include "codec_state.h"
#include "record_writer.h"

enum class ReadError {
  None,
  Truncated,    // an operand runs past the end of the records
  Format,       // bytes the writer never produces
  OutOfMemory,  // the blob cache has no sub-heap
};

struct BoxValues {
  int16_t a, b, c, d;
};

class RecordReader {
 public:
  RecordReader(RecordCodecState& state, const BYTE* records, size_t length)
      : state_(state), data_(records), length_(length) {}

  bool AtEnd() const { return pos_ >= length_; }
  size_t Position() const { return pos_; }
  bool Ok() const { return error_ == ReadError::None; }
  ReadError Error() const { return error_; }

  // The opcode of the next operand set: a fresh record header, or the
  // running repeat of the last one.
  BYTE NextOpcode();
  // Operand sets still to come for the current repeated record.
  int RepeatsLeft() const { return repeat_; }
  // Forgets a running repeat (the reader's reset between clips).
  void ResetRepeat() { repeat_ = 0; }

  BYTE ReadByte();
  bool ReadRaw(void* out, size_t n);
  WORD ReadSmall();
  int16_t ReadSignedSmall();
  DWORD ReadSize();
  POINT ReadPoint() { return ReadPair(state_.point); }
  POINT ReadExtent() { return ReadPair(state_.extent); }
  // The four values as written (left, top, width, height for most records).
  BoxValues ReadBox();
  // The box coding read as left, top, left + width, top + height.
  RECT ReadCorners();
  COLORREF ReadColour();
  // Blue, green, red and the fourth byte, as written.
  ColourBytes ReadRawColour();
  // The full ternary raster operation for its index byte.
  DWORD ReadRop();
  // The run-length coded bytes of a blob as the cache keeps them; valid
  // until the next blob is read.
  bool ReadBlob(const BYTE** coded, WORD* length);
  // Reads a blob and expands it into out; the expanded length, or -1 with
  // the error set (Format when it does not fit capacity).
  long ReadBlobInto(BYTE* out, size_t capacity);

 private:
  bool Need(size_t n);
  void Fail(ReadError e) {
    if (error_ == ReadError::None) error_ = e;
  }
  POINT ReadPair(PointCache& cache);

  RecordCodecState& state_;
  const BYTE* data_;
  size_t length_;
  size_t pos_ = 0;
  ReadError error_ = ReadError::None;
  BYTE opcode_ = 0;
  int repeat_ = 0;
};
