// The four reference WAVE formats, one per SoundCompressionType: they
// classify a WAVE file's format tag, give the format block a WAVE export
// writes and the formats handed to the sound conversion.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <win16.h>

namespace kg::movie {

struct ReferenceWaveFormat {
  WORD formatTag;
  WORD channels;
  DWORD samplesPerSec;
  DWORD avgBytesPerSec;
  WORD blockAlign;
  WORD bitsPerSample;
  WORD extraSize;            // counted in sizeWritten only when it is stored
  std::array<BYTE, 32> extra;
  WORD sizeWritten;          // the "fmt " chunk size of an export
};

// Indexed by compression type 0-3.
extern const std::array<ReferenceWaveFormat, 4> kReferenceWaveFormats;

// The sizeWritten bytes of a format: the 16-byte PCM part, then the extra
// size and extra bytes when the format has them.
std::vector<BYTE> WaveFormatBytes(const ReferenceWaveFormat& format);

}  // namespace kg::movie
