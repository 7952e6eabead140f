// The reference WAVE formats as the bytes an export writes.
#include <gtest/gtest.h>

#include "wave_formats.h"

namespace kg::movie {
namespace {

using Bytes = std::vector<BYTE>;

TEST(WaveFormats, ReferenceRecordsAsWritten) {
  // tag, channels, rate, bytes per second, block align, bits, then extra.
  const Bytes pcm = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0};
  const Bytes ima = {17, 0, 1, 0, 0x11, 0x2B, 0, 0, 0xE0, 0x15, 0, 0, 0, 1, 4, 0, 2, 0, 0xF9, 0x01};
  Bytes truespeech = {34, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x2B, 0x04, 0, 0, 32, 0, 1, 0, 32, 0, 1, 0, 240, 0, 1};
  truespeech.resize(50);
  const Bytes lh = {36, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x58, 0x02, 0, 0, 12, 0, 16, 0};
  EXPECT_EQ(WaveFormatBytes(kReferenceWaveFormats[0]), pcm);
  EXPECT_EQ(WaveFormatBytes(kReferenceWaveFormats[1]), ima);
  EXPECT_EQ(WaveFormatBytes(kReferenceWaveFormats[2]), truespeech);
  EXPECT_EQ(WaveFormatBytes(kReferenceWaveFormats[3]), lh);
}

}  // namespace
}  // namespace kg::movie
