// Conversion objects and the sv entries.
#include "conversion.h"

#include <algorithm>
#include <cstring>

#include "pipeline.h"
#include "svcodec.h"
#include "waveformat.h"

namespace svcodec {
namespace {

// GMEM_ZEROINIT is not among the flags, so whoever allocates must fill the memory before reading
// it.
constexpr UINT kMemoryFlags = GMEM_DDESHARE | GMEM_DISCARDABLE | GMEM_MOVEABLE;

// The sizes are ints to the library: a size with the top bit set is
// negative and refused.
int SizeOf(UINT size) { return static_cast<int16_t>(size); }

// Passing here is not enough for a conversion: bit depth and block layout are left to FormatClass.
// A 12-bit PCM record at the right rate passes, then finds no reader or writer.
bool Acceptable(const void* source, int sourceSize, const void* destination,
                int destinationSize) {
  if (!source || !destination || sourceSize < 14 || destinationSize < 14) return false;
  for (const WaveFormatRecord& r :
       {ReadRecord(source, sourceSize), ReadRecord(destination, destinationSize)}) {
    if (r.formatTag != kTagPcm && r.formatTag != kTagImaAdpcm) return false;
    if (r.samplesPerSec != kRate) return false;
  }
  return true;
}

int RowOf(const void* record, int size) { return ReadRecord(record, size).channels == 2 ? 1 : 0; }

// Class 3 has no column in the table, so it gives null, which callers take as unsupported.
Reader ReaderFor(const void* record, int size) {
  int cls = FormatClass(record, size);
  return cls < 3 ? kReaders[RowOf(record, size)][cls] : nullptr;
}

Writer WriterFor(const void* record, int size) {
  int cls = FormatClass(record, size);
  return cls < 3 ? kWriters[RowOf(record, size)][cls] : nullptr;
}

WORD SamplesPerBlock(const void* record, int size) {
  WaveFormatRecord r = ReadRecord(record, size);
  switch (FormatClass(record, size)) {
    case 2:
      return r.samplesPerBlock;
    case 0:
    case 1: {
      // A PCM record without a byte rate counts as one sample per block.
      if (r.avgBytesPerSec == 0) return 1;
      // Rounds to the nearest whole sample by adding half the divisor. With blockAlign 2, rate
      // 11025 and 22050 bytes per second: (22050 + 11025) / 22050 = 1.
      uint64_t n = static_cast<uint64_t>(r.blockAlign) * r.samplesPerSec + r.avgBytesPerSec / 2;
      return static_cast<WORD>(n / r.avgBytesPerSec);
    }
    default:
      return 0;
  }
}

BYTE* CopyRecord(const void* record, int size) {
  auto* copy = static_cast<BYTE*>(AllocLocked(size));
  if (copy) std::memcpy(copy, record, size);
  return copy;
}

// Also serves half-built objects, since FreeLocked skips null members. The object goes last
// because the other pointers are read from it.
void FreeObject(Conversion* c) {
  FreeLocked(c->intermediate);
  FreeLocked(c->block);
  FreeLocked(c->sourceFormat);
  FreeLocked(c->destinationFormat);
  FreeLocked(c);
}

// Offset in the low word, selector in the high word; ConversionOf takes them apart the same way,
// so the two must change together.
DWORD HandleOf(const Conversion* c) { return MAKELONG(OFFSETOF(c), SELECTOROF(c)); }

// The bytes a step may take at p: to the end of its 64 KB segment, at
// most 0x7FFF, so the readers and writers work with 16-bit counts.
WORD PieceAt(const void* p, int32_t remaining) {
  // Offset 0xFFF0 leaves 16 bytes to the segment end; offset 0x1000 leaves 0xF000, cut to 0x7FFF.
  // Callers pass a positive remaining count.
  WORD offset = OFFSETOF(p);
  int32_t piece = offset == 0 ? 0x7FFF : 0x10000 - offset;
  return static_cast<WORD>(std::min({piece, remaining, int32_t{0x7FFF}}));
}

// The plain copy svConvert uses when there is no writer; both counts come back as the smaller of
// the two.
void Copy(const BYTE* source, WORD* sourcePiece, BYTE* destination, WORD* destinationPiece) {
  WORD n = std::min(*sourcePiece, *destinationPiece);
  std::memmove(destination, source, n);
  *sourcePiece = *destinationPiece = n;
}

}  // namespace

// Null means that either the allocation or the lock failed; a block that can't be locked is freed
// here. Release the result with FreeLocked.
void* AllocLocked(DWORD bytes) {
  HGLOBAL h = GlobalAlloc(kMemoryFlags, bytes);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) GlobalFree(h);
  return p;
}

// The handle is recovered from the pointer, so objects need to keep only the pointer. It must be
// one that AllocLocked returned.
void FreeLocked(void* p) {
  if (!p) return;
  HGLOBAL h = GlobalPtrHandle(p);
  GlobalUnlock(h);
  GlobalFree(h);
}

// Only zero is turned into null. Any other value is used as a pointer, so it must come from
// svInitConversion and not have been freed yet.
Conversion* ConversionOf(DWORD handle) {
  if (!handle) return nullptr;
  return static_cast<Conversion*>(MAKELP(HIWORD(handle), LOWORD(handle)));
}

// The size counts as well as the fields: a 14-byte PCM record gets class 3 because its bit depth
// lies beyond its end.
int FormatClass(const void* record, int size) {
  WaveFormatRecord r = ReadRecord(record, size);
  if (r.formatTag == kTagPcm && size >= 16) {
    if (r.bitsPerSample == 8) return 0;
    if (r.bitsPerSample == 16) return 1;
  }
  if (r.formatTag == kTagImaAdpcm && size >= 20 && r.blockAlign == kBlockBytes &&
      r.samplesPerBlock == kBlockSamples)
    return 2;
  return 3;
}

}  // namespace svcodec

using namespace svcodec;

// Returns a handle to be released with svFree, or 0 on refusal or lack of memory. Both records are
// copied, so the caller's may go away afterwards.
DWORD svInitConversion(LPVOID source, UINT sourceSizeArg, LPVOID destination,
                       UINT destinationSizeArg) {
  int sourceSize = SizeOf(sourceSizeArg), destinationSize = SizeOf(destinationSizeArg);
  if (!Acceptable(source, sourceSize, destination, destinationSize)) return 0;
  auto* c = static_cast<Conversion*>(AllocLocked(sizeof(Conversion)));
  if (!c) return 0;
  *c = Conversion{};
  c->sourceFormat = CopyRecord(source, sourceSize);
  c->sourceSize = static_cast<WORD>(sourceSize);
  c->destinationFormat = CopyRecord(destination, destinationSize);
  c->destinationSize = static_cast<WORD>(destinationSize);
  if (!c->sourceFormat || !c->destinationFormat) {
    FreeObject(c);
    return 0;
  }
  WaveFormatRecord to = ReadRecord(destination, destinationSize);
  // Two bytes per intermediate sample: an IMA ADPCM block of 505 samples needs 1010, a PCM block
  // of one sample needs 2.
  c->destinationUnit = static_cast<WORD>(2 * SamplesPerBlock(destination, destinationSize));
  c->destinationBlockAlign = to.blockAlign;
  c->writer = WriterFor(destination, destinationSize);
  c->reader = ReaderFor(source, sourceSize);
  if (!c->writer || !c->reader) {
    FreeObject(c);
    return 0;
  }
  bool imaSource = FormatClass(source, sourceSize) == 2;
  bool imaDestination = FormatClass(destination, destinationSize) == 2;
  if (imaSource || imaDestination) {
    c->encoder = EncoderState{};
    c->blockFill = 0;
    // Only encoding gathers samples into whole blocks, so a decoding object keeps a null block
    // pointer.
    if (imaDestination) {
      c->blockSize = kBlockPcmBytes;
      c->block = static_cast<BYTE*>(AllocLocked(kBlockPcmBytes));
      if (!c->block) {
        FreeObject(c);
        return 0;
      }
    }
  }
  return HandleOf(c);
}

// Applies the same format checks as svInitConversion without allocating, so that call can still
// fail for memory after a TRUE here.
BOOL svIsConvertSupported(LPVOID source, UINT sourceSizeArg, LPVOID destination,
                          UINT destinationSizeArg) {
  int sourceSize = SizeOf(sourceSizeArg), destinationSize = SizeOf(destinationSizeArg);
  if (!Acceptable(source, sourceSize, destination, destinationSize)) return FALSE;
  return WriterFor(destination, destinationSize) && ReaderFor(source, sourceSize);
}

// On return the two lengths hold the bytes consumed and written, and the result is the room left:
// 2048 bytes written into 8192 return 6144. A zero handle makes this a plain copy.
DWORD svConvert(DWORD conversion, LPVOID sourceArg, LPDWORD sourceLength, LPVOID destinationArg,
                LPDWORD destinationLength) {
  Conversion* c = ConversionOf(conversion);
  auto* source = static_cast<const BYTE*>(sourceArg);
  auto* destination = static_cast<BYTE*>(destinationArg);
  auto sourceRemaining = static_cast<int32_t>(*sourceLength);
  auto destinationRemaining = static_cast<int32_t>(*destinationLength);
  bool haveWriter = c && c->writer;

  // Callers repeat the empty call until it writes nothing, since one buffer may not hold all that
  // is left.
  if (haveWriter && *sourceLength == 0) {
    // End of stream: write out what the object holds, the partial block last.
    while (destinationRemaining > 0) {
      WORD sourcePiece = 0;
      WORD destinationPiece = PieceAt(destination, destinationRemaining);
      // The writer overwrites destinationPiece with what it wrote, so the room is kept for
      // FlushBlock.
      WORD room = destinationPiece;
      c->writer(c, source, &sourcePiece, destination, &destinationPiece);
      if (destinationPiece == 0) destinationPiece = FlushBlock(c, destination, room);
      if (destinationPiece == 0) break;
      destinationRemaining -= destinationPiece;
      destination += destinationPiece;
    }
  }

  while (sourceRemaining > 0 && destinationRemaining > 0) {
    WORD sourcePiece = PieceAt(source, sourceRemaining);
    WORD destinationPiece = PieceAt(destination, destinationRemaining);
    if (haveWriter)
      c->writer(c, source, &sourcePiece, destination, &destinationPiece);
    else
      Copy(source, &sourcePiece, destination, &destinationPiece);
    sourceRemaining -= sourcePiece;
    destinationRemaining -= destinationPiece;
    source += sourcePiece;
    destination += destinationPiece;
    // With neither side moving, another pass would loop forever. One zero alone is fine, as when
    // input is only being buffered.
    if (sourcePiece == 0 && destinationPiece == 0) break;
  }
  *sourceLength -= static_cast<DWORD>(sourceRemaining);
  *destinationLength -= static_cast<DWORD>(destinationRemaining);
  return static_cast<DWORD>(destinationRemaining);
}

void svFree(DWORD conversion) {
  if (Conversion* c = ConversionOf(conversion)) FreeObject(c);
}

// Drops buffered samples, the partial block and the encoder state but keeps formats and buffers,
// so the handle can start a new stream.
int svReset(DWORD conversion) {
  if (Conversion* c = ConversionOf(conversion)) {
    c->fill = 0;
    c->encoder = EncoderState{};
    c->blockFill = 0;
  }
  return 0;
}

// Gives source and destination bytes for the same stretch of sound in lowest terms, and returns
// the destination part. For 16-bit PCM (blockAlign 2, one sample per block) to IMA ADPCM, 1010 :
// 256 becomes 505 : 128.
int svGetRatio(DWORD conversion, LPINT sourceBytes, LPINT destinationBytes) {
  Conversion* c = ConversionOf(conversion);
  if (!c) {
    *sourceBytes = *destinationBytes = 1;
    return 1;
  }
  WaveFormatRecord from = ReadRecord(c->sourceFormat, c->sourceSize);
  WaveFormatRecord to = ReadRecord(c->destinationFormat, c->destinationSize);
  // 16-bit arithmetic, as the ratio has always been figured.
  auto s = static_cast<int16_t>(from.blockAlign * SamplesPerBlock(c->destinationFormat, c->destinationSize));
  auto d = static_cast<int16_t>(to.blockAlign * SamplesPerBlock(c->sourceFormat, c->sourceSize));
  int16_t x = s, y = d;
  while (x > 0 && y > 0) {
    if (x > y)
      x = static_cast<int16_t>(x % y);
    else
      y = static_cast<int16_t>(y % x);
  }
  // Euclid's loop ends with one side at zero, so the sum is the common divisor; it is zero only if
  // both products cancel out, and then nothing is divided.
  auto divisor = static_cast<int16_t>(x + y);
  if (divisor != 0) {
    s = static_cast<int16_t>(s / divisor);
    d = static_cast<int16_t>(d / divisor);
  }
  *sourceBytes = s;
  *destinationBytes = d;
  return d;
}
