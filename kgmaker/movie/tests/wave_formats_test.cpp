// The reference WAVE formats as the bytes an export writes.
#include <gtest/gtest.h>

#include "wave_formats.h"

namespace kg::movie {
namespace {

using Bytes = std::vector<BYTE>;

// The expected arrays are little-endian, so a field's low byte comes first: 0x11, 0x2B is 0x2B11,
// or 11025.
TEST(WaveFormats, ReferenceRecordsAsWritten) {
  // tag, channels, rate, bytes per second, block align, bits, then extra.
  const Bytes pcm = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0};
  // Bytes 8-11 give 0x15E0 = 5600 bytes per second, bytes 12-13 give a block of 256, and the last
  // four give an extra size of 2 and 0x01F9 = 505.
  const Bytes ima = {17, 0, 1, 0, 0x11, 0x2B, 0, 0, 0xE0, 0x15, 0, 0, 0, 1, 4, 0, 2, 0, 0xF9, 0x01};
  Bytes truespeech = {34, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x2B, 0x04, 0, 0, 32, 0, 1, 0, 32, 0, 1, 0, 240, 0, 1};
  // The 23 bytes listed grow with zeros to 16 + 2 + 32 = 50, the size the record states.
  truespeech.resize(50);
  const Bytes lh = {36, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x58, 0x02, 0, 0, 12, 0, 16, 0};
  EXPECT_EQ(WaveFormatBytes(kReferenceWaveFormats[0]), pcm);
  EXPECT_EQ(WaveFormatBytes(kReferenceWaveFormats[1]), ima);
  EXPECT_EQ(WaveFormatBytes(kReferenceWaveFormats[2]), truespeech);
  EXPECT_EQ(WaveFormatBytes(kReferenceWaveFormats[3]), lh);
}

TEST(WaveFormats, FormatChunkFieldsInTheirOrder) {
  // The rate bytes give 0xAC44 = 44100 and the next four give 0x0002B110 = 176400.
  const Bytes chunk = {17, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 0, 2, 4, 0};
  WaveFormat f = ReadWaveFormat(std::span<const BYTE, kWaveFormatSize>(chunk.data(), kWaveFormatSize));
  EXPECT_EQ(f, (WaveFormat{17, 2, 44100, 176400, 512, 4}));
}

TEST(WaveFormats, ExportFormatOfEachType) {
  ReferenceWaveFormat pcm = ExportWaveFormat(0, 2, 22050, 16);
  // Two channels of 16 bits make 2 * 16 / 8 = 4 bytes a block, and 22050 * 4 = 88200 bytes a
  // second.
  EXPECT_EQ(pcm.blockAlign, 4);
  EXPECT_EQ(pcm.avgBytesPerSec, 88200u);
  EXPECT_EQ(pcm.sizeWritten, 16);
  for (WORD type = 1; type <= 3; ++type)
    EXPECT_EQ(WaveFormatBytes(ExportWaveFormat(type, 2, 22050, 16)), WaveFormatBytes(kReferenceWaveFormats[type]));
  EXPECT_EQ(WaveFormatBytes(ExportWaveFormat(7, 1, 8000, 8)), WaveFormatBytes(ExportWaveFormat(0, 1, 8000, 8)));
  EXPECT_EQ(WaveDataSizeOffset(kReferenceWaveFormats[2]), 74u);
}

TEST(WaveFormats, ImaCodeBytesSwapTheirNibblesBlockByBlock) {
  Bytes data(600);
  // The cast wraps past 255, so byte 260 is 0x14 again, like byte 4, and byte 599 is 0x67.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(0x10 + i);
  Bytes whole = data;
  SwapImaCodeNibbles(whole, 0);
  // Block heads (bytes 0-3 of every 256) stay; code bytes swap.
  for (size_t i : {0u, 3u, 256u, 259u, 512u, 515u}) EXPECT_EQ(whole[i], data[i]) << i;
  EXPECT_EQ(whole[4], 0x41);
  EXPECT_EQ(whole[255], 0xF0);
  EXPECT_EQ(whole[260], 0x41);
  EXPECT_EQ(whole[599], 0x76);
  // Pieces that end inside a block give the same result.
  Bytes pieces = data;
  // 70 does not divide 256, so pieces straddle block heads and the running offset must be passed
  // along; the last piece has 40 bytes.
  for (size_t at = 0; at < pieces.size(); at += 70)
    SwapImaCodeNibbles(std::span<BYTE>(pieces.data() + at, std::min<size_t>(70, pieces.size() - at)), at);
  EXPECT_EQ(pieces, whole);
}

}  // namespace
}  // namespace kg::movie
