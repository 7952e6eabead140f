// The step between the file and the device: bytes read from the file
// become 8-bit unsigned samples, copied, narrowed or decoded by the
// caller's converter.
#include <algorithm>
#include <cstring>

#include "kgsound.h"

namespace kgsound {
namespace {

constexpr DWORD kFrameSamples2 = 240;
constexpr DWORD kFrameSamples3 = 220;

DWORD Copy(const SoundContext& c, const BYTE* source, DWORD n, BYTE* destination, DWORD capacity) {
  n = std::min<DWORD>({n, capacity, 0xFFFF});
  std::memcpy(destination, source, n);
  if (c.format.bits != 16) return n;
  DWORD samples = n / 2;
  Narrow(destination, static_cast<int16_t>(std::min<DWORD>(samples, 32767)));
  return samples;
}

// A frame codec writes 16-bit samples; what it leaves unwritten must not
// play as stale bytes, so the frame starts as silence.
DWORD DecodeFrame(BYTE* destination, DWORD capacity, DWORD samples, auto call) {
  samples = std::min(samples, capacity / 2);
  std::memset(destination, 0, samples * 2);
  call();
  Narrow(destination, static_cast<int16_t>(samples));
  return samples;
}

// Shape 1; the converter's output in device data.
DWORD CallShape1(SoundContext& c, BYTE* source, DWORD n, BYTE* destination, DWORD capacity) {
  DWORD sourceLength = n;
  DWORD destinationLength = capacity;
  win16::Proc<SoundConvertProc1>(c.converter)(c.converterHandle, source, &sourceLength, destination,
                                              &destinationLength);
  DWORD result = std::min(destinationLength, capacity);
  // The device plays 8 bits; a converter that gives 16-bit samples of the
  // format is narrowed like stored 16-bit data.
  if (c.format.bits == 16) {
    result /= 2;
    Narrow(destination, static_cast<int16_t>(std::min<DWORD>(result, 32767)));
  }
  return result;
}

}  // namespace

void Narrow(BYTE* samples, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    uint16_t s = static_cast<uint16_t>(samples[2 * i] | samples[2 * i + 1] << 8);
    samples[i] = static_cast<BYTE>((s ^ 0x8000) >> 8);
  }
}

DWORD Convert(SoundContext& c, BYTE* source, DWORD n, BYTE* destination, DWORD capacity) {
  DWORD type = c.format.compression;
  if (type != 0 && !destination) return 0;
  // Samples stored as they are ("NONE" or 0) need no converter.
  if (!c.converter || IsUncompressed(type)) return Copy(c, source, n, destination, capacity);
  DWORD result = 0;
  switch (type) {
    case 1:
      result = CallShape1(c, source, n, destination, capacity);
      break;
    case 2:
      result = DecodeFrame(destination, capacity, kFrameSamples2, [&] {
        win16::Proc<SoundConvertProc2>(c.converter)(c.converterHandle, source, destination);
      });
      break;
    case 3: {
      DWORD sourceLength = n;
      DWORD destinationLength = capacity;
      result = DecodeFrame(destination, capacity, kFrameSamples3, [&] {
        win16::Proc<SoundConvertProc3>(c.converter)(source, &sourceLength, destination,
                                                    &destinationLength);
      });
      break;
    }
    default:
      result = 0;  // no decoder for this type: nothing to play
      break;
  }
  c.format.rate = 11025;
  return result;
}

DWORD ConvertTail(SoundContext& c, BYTE* scratch, BYTE* destination, DWORD capacity) {
  // A converter that works in blocks may keep samples back between calls;
  // an empty source asks it for them.
  if (!c.converter || c.format.compression != 1 || !destination) return 0;
  return CallShape1(c, scratch, 0, destination, capacity);
}

}  // namespace kgsound
