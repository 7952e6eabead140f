/*
 * Holds the reference format table and converts formats to and from their little-endian bytes.
 * ExportWaveFormat picks or derives a record, WaveFormatBytes turns it into sizeWritten bytes, and
 * WriteWaveHeader wraps those in the RIFF head. SwapImaCodeNibbles works apart from these, on
 * sound data in place.
 */
#include "wave_formats.h"

#include "win16/bytes.h"

namespace kg::movie {

// TrueSpeech is stored with the rate the codec reports: 1,067 bytes per
// second in blocks of 32 bytes, 1 bit per sample.
const std::array<ReferenceWaveFormat, 4> kReferenceWaveFormats = {{
    {1, 1, 11025, 11025, 1, 8, 0, {}, 16},
    {17, 1, 11025, 5600, 256, 4, 2, {0xF9, 0x01}, 20},  // 505 samples per block
    {34, 1, 8000, 1067, 32, 1, 32, {0x01, 0x00, 0xF0, 0x00, 0x01}, 50},  // revision 1, 240 per block
    {36, 1, 11025, 600, 12, 16, 0, {}, 16},
}};

std::vector<BYTE> WaveFormatBytes(const ReferenceWaveFormat& f) {
  // The vector starts zeroed and needs at least 16 bytes for the fixed part; extra bytes a record
  // does not list go out as 0.
  std::vector<BYTE> out(f.sizeWritten);
  using win16::bytes::PutU16;
  using win16::bytes::PutU32;
  PutU16(&out[0], f.formatTag);
  PutU16(&out[2], f.channels);
  PutU32(&out[4], f.samplesPerSec);
  PutU32(&out[8], f.avgBytesPerSec);
  PutU16(&out[12], f.blockAlign);
  PutU16(&out[14], f.bitsPerSample);
  if (f.sizeWritten > 16) {
    PutU16(&out[16], f.extraSize);
    // For TrueSpeech i runs to 31, filling bytes 18 to 49 of 50.
    for (WORD i = 0; i < f.extraSize && 18u + i < out.size(); ++i) out[18 + i] = f.extra[i];
  }
  return out;
}

WaveFormat ReadWaveFormat(std::span<const BYTE, kWaveFormatSize> b) {
  using win16::bytes::GetU16;
  using win16::bytes::GetU32;
  return {GetU16(&b[0]), GetU16(&b[2]), GetU32(&b[4]), GetU32(&b[8]), GetU16(&b[12]), GetU16(&b[14])};
}

ReferenceWaveFormat ExportWaveFormat(WORD type, WORD channels, DWORD samplesPerSec, WORD bitsPerSample) {
  if (type >= 1 && type <= 3) return kReferenceWaveFormats[type];
  ReferenceWaveFormat f = kReferenceWaveFormats[0];
  f.channels = channels;
  f.samplesPerSec = samplesPerSec;
  f.bitsPerSample = bitsPerSample;
  // Whole bytes for one sample of all channels: 1 * 8 / 8 = 1, 2 * 16 / 8 = 4.
  f.blockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
  f.avgBytesPerSec = samplesPerSec * f.blockAlign;
  return f;
}

std::vector<BYTE> WriteWaveHeader(const ReferenceWaveFormat& format) {
  using win16::bytes::PutU32;
  std::vector<BYTE> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 0, 0, 0, 0};
  // Offset 16 is the "fmt " chunk's size, the last four bytes of the 20-byte start.
  PutU32(&out[16], format.sizeWritten);
  std::vector<BYTE> block = WaveFormatBytes(format);
  out.insert(out.end(), block.begin(), block.end());
  const BYTE data[8] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
  out.insert(out.end(), data, data + 8);
  return out;
}

// Positions count from the start of the sound, not of the span: with first = 254, data[0] and
// data[1] are swapped, data[2] to data[5] are the next block's head and stay, and data[6] is
// swapped. Running it twice over the same bytes restores them.
void SwapImaCodeNibbles(std::span<BYTE> data, uint64_t first) {
  for (size_t i = 0; i < data.size(); ++i)
    if ((first + i) % kImaBlockSize >= kImaBlockHeadSize)
      data[i] = static_cast<BYTE>(data[i] << 4 | data[i] >> 4);
}

}  // namespace kg::movie
