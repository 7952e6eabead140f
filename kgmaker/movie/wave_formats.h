// The four reference WAVE formats, one per SoundCompressionType: they
// classify a WAVE file's format tag, give the format block a WAVE export
// writes and the formats handed to the sound conversion.
#pragma once

#include <array>
#include <cstdint>
#include <span>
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

// The first 16 bytes of a WAVE file's "fmt " chunk.
constexpr size_t kWaveFormatSize = 16;
struct WaveFormat {
  WORD formatTag = 0;
  WORD channels = 0;
  DWORD samplesPerSec = 0;
  DWORD avgBytesPerSec = 0;
  WORD blockAlign = 0;
  WORD bitsPerSample = 0;
  bool operator==(const WaveFormat&) const = default;
};
WaveFormat ReadWaveFormat(std::span<const BYTE, kWaveFormatSize> bytes);

// The format an export of a compression type writes: the reference record
// of types 1-3; for uncompressed sound (and any other type) the type-0
// record with the movie's channels, rate and bits, a block of all channels'
// samples and the bytes per second that follow.
ReferenceWaveFormat ExportWaveFormat(WORD type, WORD channels, DWORD samplesPerSec, WORD bitsPerSample);

// The head of an exported WAVE file: "RIFF", size 0, "WAVE", the "fmt "
// chunk with the format, "data" and size 0; the samples follow it.
std::vector<BYTE> WriteWaveHeader(const ReferenceWaveFormat& format);
constexpr DWORD kRiffSizeOffset = 4;
// Where the data chunk's size lies in a header written for the format.
inline DWORD WaveDataSizeOffset(const ReferenceWaveFormat& format) { return 24u + format.sizeWritten; }

// IMA ADPCM blocks of 256 bytes: a 4-byte head, then 252 bytes of codes,
// two per byte. WAVE files keep the earlier sample of a byte in its low
// nibble, the movie's blocks in its high nibble. Swaps the nibbles of the
// code bytes in data, whose first byte is byte `first` of the sound.
constexpr DWORD kImaBlockSize = 256;
constexpr DWORD kImaBlockHeadSize = 4;
constexpr WORD kImaSamplesPerBlock = 505;
void SwapImaCodeNibbles(std::span<BYTE> data, uint64_t first);

}  // namespace kg::movie
