// Wave-format records as callers hand them over: the little-endian
// WAVEFORMATEX layout, with the IMA ADPCM samples-per-block field after
// the extra size. A caller passes a record and its size; fields beyond the
// size are absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace svcodec {

inline constexpr uint16_t kTagPcm = 1;
inline constexpr uint16_t kTagImaAdpcm = 17;
inline constexpr uint32_t kRate = 11025;

#pragma pack(push, 1)
struct WaveFormatRecord {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;  // from offset 14: records of 16 bytes and more
  uint16_t extraSize;      // from offset 16
  uint16_t samplesPerBlock;  // from offset 18: IMA ADPCM records of 20 bytes
};
#pragma pack(pop)

static_assert(offsetof(WaveFormatRecord, samplesPerSec) == 4);
static_assert(offsetof(WaveFormatRecord, blockAlign) == 12);
static_assert(offsetof(WaveFormatRecord, bitsPerSample) == 14);
static_assert(offsetof(WaveFormatRecord, samplesPerBlock) == 18);
static_assert(sizeof(WaveFormatRecord) == 20);

// The record's fields that its size covers; the rest read as 0.
inline WaveFormatRecord ReadRecord(const void* record, int size) {
  WaveFormatRecord r{};
  if (record && size > 0)
    std::memcpy(&r, record, size < static_cast<int>(sizeof r) ? size : sizeof r);
  return r;
}

}  // namespace svcodec
