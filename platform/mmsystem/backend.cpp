// Settings of the wave back end, the input sources and the output file.
#include "backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include "win16/task.h"

namespace win16::mmsystem {
namespace {

// Keeps one process-wide set of wave device settings and answers device counts, capabilities and
// format checks from it. Setters change the set, and a session reset hook puts the defaults back.
// InputSource takes its tone or file samples from the settings when constructed, then serves reads
// by byte offset. OutputSink takes the output path the same way, writes a WAVE header once for
// that path, and appends data while updating the sizes in the header.
constexpr DWORD kAllFormats = 0x0FFF;

struct Settings {
  Backend backend = Backend::File;
  UINT inputs = 1;
  UINT outputs = 1;
  DWORD inFormats = kAllFormats;
  WORD inChannels = 2;
  DWORD outFormats = kAllFormats;
  WORD outChannels = 2;
  DWORD outSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
  double toneFrequency = 440.0;
  double toneAmplitude = 0.5;
  bool fileInput = false;
  PCMWAVEFORMAT fileFormat{};
  std::vector<BYTE> fileSamples;
  std::string outputFile;
  // Set once the header has been written, so later sinks append instead of truncating the file.
  bool outputCreated = false;
  // Calls left until one fails; at 0 none does.
  int failPrepare = 0;
  DWORD volume = 0xFFFFFFFF;
};

// Created on first use and never destroyed, so it can be reached from static initializers and
// during exit.
Settings& S() {
  static Settings* s = new Settings;
  return *s;
}

void ResetSettings() { S() = Settings{}; }

// The initializer runs for its side effect of registering the reset at start-up; the value itself
// carries nothing.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetSettings);
  return true;
}();

// The top byte is widened first: as an int, a value of 0x80 or more shifted by 24 would reach the
// sign bit.
DWORD Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
void Put16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

// The "fmt " and "data" chunks of a RIFF WAVE file in memory.
bool ParseWave(const std::vector<BYTE>& file, PCMWAVEFORMAT* format, std::vector<BYTE>* samples) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return false;
  // The walk ends at the declared RIFF size or at the bytes present, whichever comes first.
  size_t end = std::min<size_t>(file.size(), 8 + static_cast<size_t>(Le32(file.data() + 4)));
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= end;) {
    const BYTE* ck = file.data() + at;
    size_t size = Le32(ck + 4);
    size_t data = at + 8;
    // A chunk that claims more than is left is cut to what is there, so a truncated file still
    // gives its samples.
    size_t avail = std::min(size, end - data);
    if (std::memcmp(ck, "fmt ", 4) == 0 && avail >= 16) {
      const BYTE* f = file.data() + data;
      format->wf.wFormatTag = Le16(f);
      format->wf.nChannels = Le16(f + 2);
      format->wf.nSamplesPerSec = Le32(f + 4);
      format->wf.nAvgBytesPerSec = Le32(f + 8);
      format->wf.nBlockAlign = Le16(f + 12);
      format->wBitsPerSample = Le16(f + 14);
      // A data chunk is taken only once this is set; one that comes before the format is skipped.
      haveFormat = true;
    } else if (std::memcmp(ck, "data", 4) == 0 && haveFormat) {
      samples->assign(file.begin() + data, file.begin() + data + avail);
      return true;
    }
    // Chunks start on even offsets: 5 bytes of data at 44 put the next chunk at 50, not 49.
    at = data + size + (size & 1);
  }
  return false;
}

bool Offers(DWORD formats, WORD maxChannels, DWORD rate, WORD channels, WORD bits) {
  if (channels > maxChannels) return false;
  DWORD bit = StandardFormatBit(rate, channels, bits);
  if (bit) {
    if (formats & bit) return true;
    // A device that offers 16-bit samples also takes 8-bit ones at the same rate and channel
    // count.
    return bits == 8 && (formats & StandardFormatBit(rate, channels, 16));
  }
  if (rate < 8000 || rate > 48000) return false;
  // Other rates pass if a standard rate is offered with the same channels and bits, so 8000 Hz
  // mono 8-bit is accepted where 11025 Hz mono 8-bit is. The recursion ends at once, because a
  // standard rate with valid channels and bits has a format bit.
  for (DWORD r : {11025u, 22050u, 44100u})
    if (Offers(formats, maxChannels, r, channels, bits)) return true;
  return false;
}

// The order matters: the consistency check limits channels and bits to the values for which Offers
// can find a format bit.
bool Accepts(DWORD formats, WORD maxChannels, const PCMWAVEFORMAT& f) {
  return IsConsistentPcm(f) &&
         Offers(formats, maxChannels, f.wf.nSamplesPerSec, f.wf.nChannels, f.wBitsPerSample);
}

void FillName(char* name, const char* text) {
  std::memset(name, 0, MAXPNAMELEN);
  std::strncpy(name, text, MAXPNAMELEN - 1);
}

}  // namespace

// Four bits per rate, ordered mono 8, stereo 8, mono 16, stereo 16. For 22050 Hz stereo 16-bit the
// shift is 4 + 2 + 1 = 7, giving 0x80. Anything else returns 0.
DWORD StandardFormatBit(DWORD rate, WORD channels, WORD bits) {
  int group = rate == 11025 ? 0 : rate == 22050 ? 1 : rate == 44100 ? 2 : -1;
  if (group < 0 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return 0;
  return 1u << (group * 4 + (bits == 16 ? 2 : 0) + (channels == 2 ? 1 : 0));
}

// The derived fields must match the basic ones: 22050 Hz stereo 16-bit needs a block align of 4
// and 88200 bytes per second.
bool IsConsistentPcm(const PCMWAVEFORMAT& f) {
  if (f.wf.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.wf.nChannels < 1 || f.wf.nChannels > 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.wf.nSamplesPerSec == 0) return false;
  WORD align = static_cast<WORD>(f.wf.nChannels * f.wBitsPerSample / 8);
  return f.wf.nBlockAlign == align && f.wf.nAvgBytesPerSec == f.wf.nSamplesPerSec * align;
}

void SetBackend(Backend backend) { S().backend = backend; }
Backend CurrentBackend() { return S().backend; }

// At most one device each way: any count above zero becomes 1.
void SetDeviceCounts(UINT inputs, UINT outputs) {
  S().inputs = inputs ? 1 : 0;
  S().outputs = outputs ? 1 : 0;
}

void SetInputCaps(DWORD formats, WORD channels) {
  S().inFormats = formats & kAllFormats;
  S().inChannels = channels;
}

void SetOutputCaps(DWORD formats, WORD channels, DWORD support) {
  S().outFormats = formats & kAllFormats;
  S().outChannels = channels;
  S().outSupport = support;
}

void SetInputTone(double frequency, double amplitude) {
  Settings& s = S();
  s.fileInput = false;
  s.fileSamples.clear();
  s.toneFrequency = frequency;
  s.toneAmplitude = std::clamp(amplitude, 0.0, 1.0);
}

// Settings change only after the file has been read and checked, so on failure the previous input
// stays in use.
bool SetInputFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PCMWAVEFORMAT format{};
  std::vector<BYTE> samples;
  if (!ParseWave(file, &format, &samples) || !IsConsistentPcm(format)) return false;
  Settings& s = S();
  s.fileInput = true;
  s.fileFormat = format;
  s.fileSamples = std::move(samples);
  return true;
}

void SetOutputFile(const std::string& hostPath) {
  S().outputFile = hostPath;
  // Cleared even if the path is the same, so the next sink starts the file afresh.
  S().outputCreated = false;
}

void FailNthPrepareHeader(int n) { S().failPrepare = n; }

// Each call counts down. After FailNthPrepareHeader(2) the first call returns false, the second
// true, and later ones false again, as the counter rests at 0.
bool PrepareShouldFail() {
  Settings& s = S();
  if (s.failPrepare <= 0) return false;
  return --s.failPrepare == 0;
}

UINT InputDeviceCount() { return S().backend == Backend::None ? 0 : S().inputs; }
UINT OutputDeviceCount() { return S().backend == Backend::None ? 0 : S().outputs; }

void InputCaps(WAVEINCAPS* caps) {
  Settings& s = S();
  *caps = WAVEINCAPS{};
  caps->wMid = 1;
  caps->wPid = 1;
  caps->vDriverVersion = 0x0100;
  FillName(caps->szPname, s.fileInput ? "Wave file input" : "Tone input");
  if (s.fileInput) {
    // A file with a non-standard rate reports no format bit here, though InputAccepts still takes
    // its exact format.
    caps->dwFormats = StandardFormatBit(s.fileFormat.wf.nSamplesPerSec, s.fileFormat.wf.nChannels,
                                        s.fileFormat.wBitsPerSample);
    caps->wChannels = s.fileFormat.wf.nChannels;
  } else {
    caps->dwFormats = s.inFormats;
    caps->wChannels = s.inChannels;
  }
}

void OutputCaps(WAVEOUTCAPS* caps) {
  Settings& s = S();
  *caps = WAVEOUTCAPS{};
  caps->wMid = 1;
  caps->wPid = 2;
  caps->vDriverVersion = 0x0100;
  FillName(caps->szPname, "Wave file output");
  caps->dwFormats = s.outFormats;
  caps->wChannels = s.outChannels;
  caps->dwSupport = s.outSupport;
}

bool InputAccepts(const PCMWAVEFORMAT& f) {
  Settings& s = S();
  // File samples are handed out without conversion, so the requested format has to equal the
  // file's.
  if (s.fileInput)
    return IsConsistentPcm(f) && f.wf.nChannels == s.fileFormat.wf.nChannels &&
           f.wf.nSamplesPerSec == s.fileFormat.wf.nSamplesPerSec &&
           f.wBitsPerSample == s.fileFormat.wBitsPerSample;
  return Accepts(s.inFormats, s.inChannels, f);
}

bool OutputAccepts(const PCMWAVEFORMAT& f) { return Accepts(S().outFormats, S().outChannels, f); }

DWORD OutputVolume() { return S().volume; }
void SetOutputVolume(DWORD volume) { S().volume = volume; }

// The settings are read here once; changing the tone or file later does not alter a source that
// already exists.
InputSource::InputSource(const PCMWAVEFORMAT& format)
    : format_(format),
      tone_(!S().fileInput),
      frequency_(S().toneFrequency),
      amplitude_(S().toneAmplitude),
      samples_(S().fileInput ? S().fileSamples : std::vector<BYTE>{}) {}

// The result depends only on the byte offset, so reads of different lengths join without a break.
// A tone needs a nonzero block align, which a format passed by IsConsistentPcm has.
void InputSource::Read(DWORD at, BYTE* out, DWORD n) const {
  const WORD align = format_.wf.nBlockAlign;
  const WORD sampleBytes = format_.wBitsPerSample / 8;
  const BYTE silence = sampleBytes == 1 ? 0x80 : 0x00;
  if (!tone_) {
    for (DWORD i = 0; i < n; ++i) {
      DWORD index = at + i;
      // Past the end of the file the input goes on as silence, which is 0x80 for 8-bit samples and
      // 0 for 16-bit.
      out[i] = index < samples_.size() ? samples_[index] : silence;
    }
    return;
  }
  for (DWORD i = 0; i < n; ++i) {
    DWORD index = at + i;
    // Both channels of a frame get the same sample. In 16-bit stereo, byte 6 is in frame 1 at
    // offset 2, the low byte of the second channel.
    DWORD frame = index / align;
    DWORD byte = index % align % sampleBytes;
    double s = amplitude_ * std::sin(2.0 * std::numbers::pi * frequency_ * frame /
                                     format_.wf.nSamplesPerSec);
    if (sampleBytes == 1) {
      // 8-bit samples are unsigned around 128, so full amplitude spans 1 to 255.
      out[i] = static_cast<BYTE>(128 + std::lround(127.0 * s));
    } else {
      auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767.0 * s)));
      out[i] = static_cast<BYTE>(byte == 0 ? v & 0xFF : v >> 8);
    }
  }
}

OutputSink::OutputSink(const PCMWAVEFORMAT& format) {
  Settings& s = S();
  if (s.outputFile.empty()) return;
  path_ = s.outputFile;
  if (s.outputCreated) return;
  BYTE header[44] = {};
  std::memcpy(header, "RIFF", 4);
  // The RIFF size with no samples yet: 4 for "WAVE", 24 for the format chunk and 8 for the data
  // chunk's header.
  Put32(header + 4, 36);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, format.wf.wFormatTag);
  Put16(header + 22, format.wf.nChannels);
  Put32(header + 24, format.wf.nSamplesPerSec);
  Put32(header + 28, format.wf.nAvgBytesPerSec);
  Put16(header + 32, format.wf.nBlockAlign);
  Put16(header + 34, format.wBitsPerSample);
  std::memcpy(header + 36, "data", 4);
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  s.outputCreated = static_cast<bool>(out);
  // With an empty path, Write does nothing. outputCreated is still false, so the next sink tries
  // again.
  if (!out) path_.clear();
}

// The file is opened for each call and its stored data size tells where to append. With 1000 bytes
// present, 500 more go in at 1044, and the sizes become 1500 and 1536.
void OutputSink::Write(const BYTE* data, DWORD n) {
  if (path_.empty() || n == 0) return;
  std::FILE* f = std::fopen(path_.c_str(), "r+b");
  if (!f) return;
  std::fseek(f, 40, SEEK_SET);
  BYTE size[4];
  DWORD dataSize = std::fread(size, 1, 4, f) == 4 ? Le32(size) : 0;
  // This seek is also what allows the stream to switch from reading to writing.
  std::fseek(f, 44 + static_cast<long>(dataSize), SEEK_SET);
  std::fwrite(data, 1, n, f);
  dataSize += n;
  Put32(size, dataSize);
  std::fseek(f, 40, SEEK_SET);
  std::fwrite(size, 1, 4, f);
  Put32(size, 36 + dataSize);
  std::fseek(f, 4, SEEK_SET);
  std::fwrite(size, 1, 4, f);
  std::fclose(f);
}

}  // namespace win16::mmsystem
