// The conversion object and its pipeline: a reader turns source data into
// 16-bit mono samples in the intermediate buffer, a writer turns those
// into destination data. The caller holds the object as a far pointer.
#pragma once

#include <win16.h>

#include "imaadpcm.h"

namespace svcodec {

struct Conversion;

// Reads source data into the intermediate buffer. On entry *piece is the
// bytes available, on return the bytes consumed; wanted is the destination
// room the caller is about to fill (negative: no limit). Returns the bytes
// the intermediate buffer holds afterwards.
using Reader = WORD (*)(Conversion* c, const BYTE* source, WORD* piece, int16_t wanted);
// One step of svConvert: reads through the object's reader and writes
// destination data; on return the pieces are the bytes consumed and
// written.
using Writer = void (*)(Conversion* c, const BYTE* source, WORD* sourcePiece, BYTE* destination,
                        WORD* destinationPiece);

// Global memory, zero-filled at creation, locked while it exists.
struct Conversion {
  BYTE* sourceFormat;
  WORD sourceSize;
  BYTE* destinationFormat;
  WORD destinationSize;
  WORD destinationUnit;  // intermediate bytes per destination block
  WORD destinationBlockAlign;
  BYTE* intermediate;  // 16-bit mono samples not yet written
  WORD fill;
  WORD capacity;  // a multiple of 16, at most kMaxIntermediate
  EncoderState encoder;
  WORD blockFill;  // bytes of a partly gathered block
  WORD blockSize;
  BYTE* block;  // kBlockPcmBytes, only with an IMA ADPCM destination
  Writer writer;
  Reader reader;
};

inline constexpr int kMaxIntermediate = 16384;

// The object behind a conversion handle, or null.
Conversion* ConversionOf(DWORD handle);

// Format class of a record: 0 PCM 8-bit, 1 PCM 16-bit, 2 IMA ADPCM, 3 none.
int FormatClass(const void* record, int size);

}  // namespace svcodec
