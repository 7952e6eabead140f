// The IMA ADPCM block codec: 256-byte mono blocks of 505 samples.
//
// Block: first sample (i16 little-endian), step index, a reserved 0, then
// 252 bytes of four-bit codes. Within a code byte the EARLIER sample sits
// in the high nibble. Stored movies are written that way, so the order
// must not change, even though other programs put the earlier sample in
// the low nibble.
#pragma once

#include <array>
#include <cstdint>

namespace svcodec {

inline constexpr int kBlockBytes = 256;
inline constexpr int kBlockSamples = 505;
inline constexpr int kBlockPcmBytes = kBlockSamples * 2;  // 1010
inline constexpr int kBlockHeaderBytes = 4;
inline constexpr int kMaxStepIndex = 88;

inline constexpr std::array<int16_t, 89> kStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Step index adjustment by code; the sign bit does not matter.
inline constexpr std::array<int8_t, 16> kIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                       -1, -1, -1, -1, 2, 4, 6, 8};

// What the encoder carries from block to block.
struct EncoderState {
  int16_t predictor = 0;
  uint16_t stepIndex = 0;
};

// Decodes one block into 505 samples; returns the samples written. A step
// index above 88 in the header is taken as 88.
int DecodeBlock(const uint8_t* block, int bytes, int16_t* out);

// Encodes 505 samples into one block, starting from the carried step index
// and leaving the final index and predictor in state; returns the bytes
// written (256).
int EncodeBlock(EncoderState& state, const int16_t* samples, int count, uint8_t* out);

}  // namespace svcodec
