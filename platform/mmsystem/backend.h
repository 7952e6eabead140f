// The wave devices' back end: what the devices offer, where input comes
// from and where output goes.
#pragma once

#include <string>
#include <vector>

#include "win16/mmsystem.h"

namespace win16::mmsystem {

// The WAVE_FORMAT_* bit of a standard format, 0 for any other.
DWORD StandardFormatBit(DWORD rate, WORD channels, WORD bits);

// A PCM format whose block align and byte rate follow from its rate,
// channels and bits.
bool IsConsistentPcm(const PCMWAVEFORMAT& f);

UINT InputDeviceCount();
UINT OutputDeviceCount();
void InputCaps(WAVEINCAPS* caps);
void OutputCaps(WAVEOUTCAPS* caps);
bool InputAccepts(const PCMWAVEFORMAT& f);
bool OutputAccepts(const PCMWAVEFORMAT& f);
bool PrepareShouldFail();

DWORD OutputVolume();
void SetOutputVolume(DWORD volume);

// Bytes of input, in the open format, from the start of the source.
class InputSource {
 public:
  explicit InputSource(const PCMWAVEFORMAT& format);
  // Fills n bytes with the source's bytes from index `at` on.
  void Read(DWORD at, BYTE* out, DWORD n) const;

 private:
  PCMWAVEFORMAT format_;
  bool tone_;
  double frequency_;
  double amplitude_;
  std::vector<BYTE> samples_;  // from the input file
};

// Where played bytes go: appended to the data chunk of the output file.
class OutputSink {
 public:
  explicit OutputSink(const PCMWAVEFORMAT& format);
  void Write(const BYTE* data, DWORD n);

 private:
  std::string path_;
};

}  // namespace win16::mmsystem
