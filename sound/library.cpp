// The library entry, loading and unloading, the WIN.INI settings and the
// device-capability tests.
#include <cstring>

#include "kgsound.h"
#include "ui.h"

namespace kgsound {

// Keeps the one Library record and fills it with what the devices offer and what WIN.INI asks for.
// LibMain stores the instance and the lockout time; LoadSndToolkit then merges the output devices'
// formats and calls ReadSettings, which has RecordingFormatSupported collect the input formats
// before it settles the current recording format. CanPlaySnd answers from the output side of that
// state. Row order in this table matters, since ReadSettings falls back to the first row that an
// input device offers.
const FormatRow kFormatTable[13] = {
    {101, WAVE_FORMAT_1M08, 11025, 8, 1},  {102, WAVE_FORMAT_1S08, 11025, 8, 2},
    {103, WAVE_FORMAT_1M16, 11025, 16, 1}, {104, WAVE_FORMAT_1S16, 11025, 16, 2},
    {105, WAVE_FORMAT_2M08, 22050, 8, 1},  {106, WAVE_FORMAT_2S08, 22050, 8, 2},
    {107, WAVE_FORMAT_2M16, 22050, 16, 1}, {108, WAVE_FORMAT_2S16, 22050, 16, 2},
    {109, WAVE_FORMAT_4M08, 44100, 8, 1},  {111, WAVE_FORMAT_4S08, 44100, 8, 2},
    {110, WAVE_FORMAT_4M16, 44100, 16, 1}, {112, WAVE_FORMAT_4S16, 44100, 16, 2},
    {0, 0, 0, 0, 0},
};

namespace {

constexpr char kSection[] = "QWIX";

// WIN.INI is outside input: a value that is 0 or out of range gets the
// default, so nothing below divides by it or allocates on it.
WORD ProfileValue(const char* key, WORD fallback, UINT low, UINT high) {
  // An out-of-range value is replaced, not clamped: SndBufSize=2000 exceeds 1024 and gives 32.
  UINT v = GetProfileInt(kSection, key, fallback);
  return v < low || v > high ? fallback : static_cast<WORD>(v);
}

// The WAVE_FORMAT bit of a format of the table's rates, or 0.
const FormatRow* RowOf(WORD rate, WORD bits, WORD channels) {
  for (const FormatRow* r = kFormatTable; r->controlId; ++r)
    if (r->rate == rate && r->bits == bits && r->channels == channels) return r;
  return nullptr;
}

// The format's own bit, or for 8 bits the 16-bit bit of the same rate
// and channels.
bool OfferedBy(DWORD formats, const SoundFormat& f) {
  const FormatRow* row = RowOf(f.rate, f.bits, f.channels);
  if (!row) return false;
  if (formats & row->waveFormat) return true;
  // The fallback goes one way only: 8-bit mono at 22050 passes on a device offering just
  // WAVE_FORMAT_2M16, but a 16-bit format needs its own bit.
  const FormatRow* wide = f.bits == 8 ? RowOf(f.rate, 16, f.channels) : nullptr;
  return wide && (formats & wide->waveFormat);
}

bool IsStandardRate(WORD rate) { return rate == 11025 || rate == 22050 || rate == 44100; }

}  // namespace

Library& Lib() {
  static Library library;
  return library;
}

bool IsUncompressed(DWORD compression) {
  return compression == 0 || compression == SOUND_COMPRESSION_NONE;
}

WORD NormalizeSampleRate(WORD rate) {
  // The bounds are exclusive: 11127 becomes 11025, while 11000 and 11500 come back unchanged. A
  // rate of 0 also passes through, and callers take it as invalid.
  if (rate > 11000 && rate < 11500) return 11025;
  if (rate > 22000 && rate < 22500) return 22050;
  if (rate > 44000 && rate < 44500) return 44100;
  return rate;
}

BOOL CanPlaySnd(SoundFormat* fmt) {
  Library& lib = Lib();
  if (!fmt || fmt->channels > lib.outChannels) return FALSE;
  if (fmt->compression != SOUND_COMPRESSION_NONE && fmt->compression > 3) return FALSE;
  WORD r = NormalizeSampleRate(fmt->rate);
  if (r == 0) return FALSE;
  // The caller's record is changed here, before the remaining tests, so 22254 becomes 22050 even
  // when the answer is FALSE.
  fmt->rate = r;
  if (IsStandardRate(r)) {
    if ((fmt->channels != 1 && fmt->channels != 2) || (fmt->bits != 8 && fmt->bits != 16))
      return FALSE;
    return OfferedBy(lib.outFormats, *fmt);
  }
  // Other rates, such as 8000, have no table row, so the devices' format bits are not consulted
  // and only the sample size decides.
  return fmt->bits == 8 || fmt->bits == 16;
}

BOOL RecordingFormatSupported(const SoundFormat& fmt) {
  Library& lib = Lib();
  if (!lib.loaded) {
    ErrorBox(SNDERR_NOTLOADED);
    return FALSE;
  }
  UINT count = waveInGetNumDevs();
  if (count == 0) return FALSE;
  WORD channels = 0;
  for (UINT i = count; i-- > 0;) {
    WAVEINCAPS caps{};
    if (waveInGetDevCaps(i, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
    // Besides answering, this gathers the input formats that ReadSettings and the preferences
    // dialog read later. A device whose query fails is skipped.
    lib.inFormats |= caps.dwFormats;
    channels |= caps.wChannels;
  }
  if (channels < fmt.channels) return FALSE;
  if (!IsUncompressed(fmt.compression)) return FALSE;
  if (NormalizeSampleRate(fmt.rate) == 0) return FALSE;
  // The group comes from the rate as given, not the normalised one.
  if (!IsStandardRate(fmt.rate)) return FALSE;
  if ((fmt.channels != 1 && fmt.channels != 2) || (fmt.bits != 8 && fmt.bits != 16)) return FALSE;
  return OfferedBy(lib.inFormats, fmt);
}

void ReadSettings() {
  Library& lib = Lib();
  // The setting is in kilobytes, so the default 32 gives 32768 bytes.
  lib.bufferSize = static_cast<DWORD>(ProfileValue("SndBufSize", 32, 1, 1024)) * 1024;
  lib.current.channels = ProfileValue("SndChannels", 1, 1, 2);
  lib.current.bits = GetProfileInt(kSection, "SampleBits", 8) == 16 ? 16 : 8;
  lib.current.rate = ProfileValue("SampleRate", 11025, 1, 65535);
  char compression[7];
  GetProfileString(kSection, "SndCompression", "NONE", compression, sizeof compression);
  lib.current.compression = SOUND_COMPRESSION_NONE;
  // This call must precede the loop, because it fills inFormats. A configured rate of 8000 is
  // refused here, and the loop then picks the first offered row.
  if (RecordingFormatSupported(lib.current)) return;
  for (const FormatRow* r = kFormatTable; r->controlId; ++r) {
    if (lib.inFormats & r->waveFormat) {
      lib.current = SoundFormat{r->rate, r->bits, r->channels, 0};
      return;
    }
  }
  // With no usable input format the current format is all zeros.
  lib.current = SoundFormat{};
}

void ShowError(WORD code) {
  if (code) ErrorBox(code);
}

int LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine) {
  EntryScope scope;
  Library& lib = Lib();
  lib.instance = instance;
  if (heapSize != 0) UnlockSegment(0xFFFF);
  lib.winFlags = GetWinFlags();
  if (!(lib.winFlags & WF_PMODE)) {
    ShowError(SNDERR_REALMODE);
    return 0;
  }
  // Read here and not in LoadSndToolkit, so a changed setting takes effect only when LibMain runs
  // again.
  lib.lockoutTime = ProfileValue("SoundLockoutTime", 10, 1, 60);
  return 1;
}

int Wep(int exitType) { return 1; }

BOOL LoadSndToolkit() {
  EntryScope scope;
  Library& lib = Lib();
  // Loads are not counted: a second load does nothing, and a single unload undoes both.
  if (lib.loaded) return TRUE;
  if (!GetModuleHandle("mmsystem.dll")) return FALSE;
  lib.waveSystem = 1;
  lib.active = nullptr;
  lib.sharedBuffer = 0;
  // Must be set before ReadSettings, since RecordingFormatSupported shows an error box and refuses
  // every format while this is 0.
  lib.loaded = 1;
  lib.outChannels = 0;
  for (UINT i = waveOutGetNumDevs(); i-- > 0;) {
    WAVEOUTCAPS caps{};
    if (waveOutGetDevCaps(i, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
    lib.outFormats |= caps.dwFormats;
    lib.outChannels |= caps.wChannels;
  }
  ReadSettings();
  return TRUE;
}

void UnloadSndToolkit() {
  EntryScope scope;
  Library& lib = Lib();
  if (!lib.loaded) return;
  // The running sound is ended before the shared buffer is freed, so that playback no longer needs
  // that memory.
  StopSndFile();
  EndAtUnload();
  FreeSharedBuffer();
  lib.closeNotices.clear();  // their close messages find the library gone
  lib.loaded = 0;
}

}  // namespace kgsound
