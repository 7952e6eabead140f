// waveIn and waveOut calls over the open devices.
#include "entries.h"

#include <cstring>
#include <map>
#include <memory>

#include "backend.h"
#include "wavedevice.h"
#include "win16/charset.h"

namespace win16::mmsystem {
namespace {

// Input and output devices share one map and one handle sequence, so a handle value names at most
// one open device of either kind. The map owns the devices.
struct Devices {
  std::map<WORD, std::unique_ptr<WaveDevice>> open;
  WORD nextHandle = 0x0100;
};

// The heap object is never deleted, so no device destructor runs during static teardown at process
// exit.
Devices& D() {
  static Devices* d = new Devices;
  return *d;
}

// Clearing the map destroys each device, and its destructor cancels a pending alarm. No close
// message is sent, and handles count from 0x0100 again.
void ResetDevices() {
  D().open.clear();
  D().nextHandle = 0x0100;
}

// The constant exists for its initializer, which registers the reset hook during static
// initialization.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetDevices);
  return true;
}();

// A handle of the other kind counts as unknown: an open input handle passed to WaveOutReset gives
// MMSYSERR_INVALHANDLE.
WaveDevice* Find(WORD handle, WaveDevice::Kind kind) {
  auto it = D().open.find(handle);
  if (it == D().open.end() || it->second->kind() != kind) return nullptr;
  return it->second.get();
}

bool DeviceInUse(WaveDevice::Kind kind) {
  for (auto& [h, dev] : D().open)
    if (dev->kind() == kind) return true;
  return false;
}

// Handles aren't reused at once: after 0x0100 comes 0x0101 even if the first device is closed.
// After 0xFFFF the WORD wraps to 0, which the loop skips, and so it does values still open. Open
// allows one device of each kind, so a free value is soon found.
WORD NewHandle() {
  Devices& d = D();
  while (d.nextHandle == 0 || d.open.count(d.nextHandle)) ++d.nextHandle;
  return d.nextHandle++;
}

// The bits field stays 0 for other formats, because the memory behind their common fields need not
// hold it.
PCMWAVEFORMAT ReadFormat(const WAVEFORMAT* format) {
  PCMWAVEFORMAT f{};
  f.wf = *format;
  // A PCM format carries its bits right behind the common fields.
  if (format->wFormatTag == WAVE_FORMAT_PCM)
    f.wBitsPerSample = reinterpret_cast<const PCMWAVEFORMAT*>(format)->wBitsPerSample;
  return f;
}

// The order of the checks decides which error a caller sees when several things are wrong. Nothing
// is created until all of them have passed.
MMRESULT Open(WaveDevice::Kind kind, WORD* handle, UINT deviceId, const WAVEFORMAT* format,
              DWORD callback, DWORD flags) {
  bool in = kind == WaveDevice::Kind::In;
  UINT count = in ? InputDeviceCount() : OutputDeviceCount();
  if (count == 0) return MMSYSERR_NODRIVER;
  // The id 0xFFFF passes whatever the count is. Past this check the id is not used again.
  if (deviceId != 0xFFFF && deviceId >= count) return MMSYSERR_BADDEVICEID;
  if (!format) return MMSYSERR_INVALPARAM;
  DWORD type = flags & CALLBACK_TYPEMASK;
  // Only window messages or no callback at all are supported; function and task callbacks are
  // refused here.
  if (type != CALLBACK_NULL && type != CALLBACK_WINDOW) return MMSYSERR_INVALFLAG;
  PCMWAVEFORMAT f = ReadFormat(format);
  if (!(in ? InputAccepts(f) : OutputAccepts(f))) return WAVERR_BADFORMAT;
  // A query ends before the handle and in-use checks, so it works with a null handle pointer and
  // while the device is open.
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!handle) return MMSYSERR_INVALPARAM;
  if (DeviceInUse(kind)) return MMSYSERR_ALLOCATED;
  // The window handle travels in the low word of the callback value.
  HWND window = type == CALLBACK_WINDOW ? LOWORD(callback) : 0;
  WORD h = NewHandle();
  auto dev = std::make_unique<WaveDevice>(kind, h, f, window);
  WaveDevice* d = dev.get();
  // The device is in the map and the caller's handle is written before the open message goes out,
  // so whoever receives it can use the handle.
  D().open.emplace(h, std::move(dev));
  *handle = h;
  d->NotifyOpen();
  return MMSYSERR_NOERROR;
}

// A device with queued headers stays open; the caller lets them finish or resets it first. The
// close message must precede the erase, which destroys the object behind d.
MMRESULT Close(WaveDevice::Kind kind, WORD handle) {
  WaveDevice* d = Find(handle, kind);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (d->HasQueued()) return WAVERR_STILLPLAYING;
  d->NotifyClose();
  D().open.erase(handle);
  return MMSYSERR_NOERROR;
}

// Preparing only sets a flag; no memory is locked or copied. A header already prepared succeeds
// again without asking PrepareShouldFail.
MMRESULT Prepare(WaveDevice::Kind kind, WORD handle, WAVEHDR* header, UINT size) {
  if (!Find(handle, kind)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
  if (header->dwFlags & WHDR_PREPARED) return MMSYSERR_NOERROR;
  if (PrepareShouldFail()) return MMSYSERR_NOMEM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

// Clearing the flag of a header that was never prepared succeeds too. One still in the queue is
// refused, because the device holds a pointer to it.
MMRESULT Unprepare(WaveDevice::Kind kind, WORD handle, WAVEHDR* header, UINT size) {
  if (!Find(handle, kind)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

// The device keeps the bare pointer, so the caller must leave the header and its data in place
// until WHDR_INQUEUE is cleared. The in-queue check keeps one header from being queued twice.
MMRESULT Queue(WaveDevice::Kind kind, WORD handle, WAVEHDR* header, UINT size) {
  WaveDevice* d = Find(handle, kind);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  d->Queue(header);
  return MMSYSERR_NOERROR;
}

// Shared lookup for operations that cannot fail themselves: a handle of the right kind is enough
// for MMSYSERR_NOERROR.
template <class Op>
MMRESULT WithDevice(WaveDevice::Kind kind, WORD handle, Op op) {
  WaveDevice* d = Find(handle, kind);
  if (!d) return MMSYSERR_INVALHANDLE;
  op(*d);
  return MMSYSERR_NOERROR;
}

MMRESULT Position(WaveDevice::Kind kind, WORD handle, MMTIME* time, UINT size) {
  WaveDevice* d = Find(handle, kind);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  DWORD bytes = d->Position();
  const WAVEFORMAT& f = d->format().wf;
  switch (time->wType) {
    case TIME_MS:
      // The product needs 64 bits: 5,000,000 bytes times 1000 exceeds a DWORD. At 22050 bytes per
      // second that position gives 226757 ms.
      time->u.ms = static_cast<DWORD>(static_cast<uint64_t>(bytes) * 1000 / f.nAvgBytesPerSec);
      break;
    case TIME_SAMPLES:
      // With a block of 4 bytes, position 1000 is sample 250.
      time->u.sample = bytes / f.nBlockAlign;
      break;
    default:
      // Any other requested unit is answered in bytes, and wType is overwritten so that the caller
      // can tell which union member to read.
      time->wType = TIME_BYTES;
      time->u.cb = bytes;
      break;
  }
  return MMSYSERR_NOERROR;
}

// The texts of the device errors, in the session's language.
const char* ErrorTextUtf8(UINT error) {
  switch (error) {
    case MMSYSERR_NOERROR: return "Inget fel.";
    case MMSYSERR_ERROR: return "Ett okänt fel har inträffat.";
    case MMSYSERR_BADDEVICEID: return "Det finns ingen enhet med det numret.";
    case MMSYSERR_NOTENABLED: return "Drivrutinen är inte aktiverad.";
    case MMSYSERR_ALLOCATED: return "Enheten används redan.";
    case MMSYSERR_INVALHANDLE: return "Enhetens referens är ogiltig.";
    case MMSYSERR_NODRIVER: return "Det finns ingen drivrutin installerad.";
    case MMSYSERR_NOMEM: return "Det finns inte tillräckligt med minne.";
    case MMSYSERR_NOTSUPPORTED: return "Funktionen stöds inte.";
    case MMSYSERR_BADERRNUM: return "Felnumret finns inte.";
    case MMSYSERR_INVALFLAG: return "En ogiltig flagga angavs.";
    case MMSYSERR_INVALPARAM: return "En ogiltig parameter angavs.";
    case WAVERR_BADFORMAT: return "Enheten kan inte hantera ljudformatet.";
    case WAVERR_STILLPLAYING: return "Enheten har fortfarande buffertar i kö.";
    case WAVERR_UNPREPARED: return "Bufferten är inte förberedd.";
    case WAVERR_SYNC: return "Enheten är synkron.";
    // ErrorText turns the null into MMSYSERR_BADERRNUM.
    default: return nullptr;
  }
}

MMRESULT ErrorText(UINT error, LPSTR text, UINT size) {
  const char* utf8 = ErrorTextUtf8(error);
  // The buffer is emptied first, so an unknown number leaves an empty string rather than old
  // contents.
  if (text && size > 0) text[0] = 0;
  if (!utf8) return MMSYSERR_BADERRNUM;
  if (!text || size == 0) return MMSYSERR_NOERROR;
  std::string ansi = charset::Utf8ToAnsi(utf8);
  // The size counts the terminator, and a longer text is cut. With size 8, "Enheten används
  // redan." becomes "Enheten". The cut comes after the conversion because UTF-8 uses two bytes for
  // letters such as "ä".
  size_t n = std::min<size_t>(ansi.size(), size - 1);
  std::memcpy(text, ansi.data(), n);
  text[n] = 0;
  return MMSYSERR_NOERROR;
}

constexpr auto kIn = WaveDevice::Kind::In;
constexpr auto kOut = WaveDevice::Kind::Out;

}  // namespace

UINT WaveOutGetNumDevs() { return OutputDeviceCount(); }

MMRESULT WaveOutGetDevCaps(UINT deviceId, LPWAVEOUTCAPS caps, UINT size) {
  if (deviceId >= OutputDeviceCount()) return MMSYSERR_BADDEVICEID;
  if (!caps) return MMSYSERR_INVALPARAM;
  WAVEOUTCAPS c;
  OutputCaps(&c);
  // A caller with a shorter structure gets just the leading fields, and a larger size copies no
  // more than the structure holds.
  std::memcpy(caps, &c, std::min<size_t>(size, sizeof c));
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutGetVolume(UINT deviceId, LPDWORD volume) {
  if (deviceId >= OutputDeviceCount()) return MMSYSERR_BADDEVICEID;
  WAVEOUTCAPS c;
  OutputCaps(&c);
  // Support is tested before the pointer, so a device without volume control reports that even
  // when volume is null.
  if (!(c.dwSupport & WAVECAPS_VOLUME)) return MMSYSERR_NOTSUPPORTED;
  if (!volume) return MMSYSERR_INVALPARAM;
  *volume = OutputVolume();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutSetVolume(UINT deviceId, DWORD volume) {
  if (deviceId >= OutputDeviceCount()) return MMSYSERR_BADDEVICEID;
  WAVEOUTCAPS c;
  OutputCaps(&c);
  if (!(c.dwSupport & WAVECAPS_VOLUME)) return MMSYSERR_NOTSUPPORTED;
  // Without separate channels the low word sets both.
  if (!(c.dwSupport & WAVECAPS_LRVOLUME)) volume = MAKELONG(LOWORD(volume), LOWORD(volume));
  SetOutputVolume(volume);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutGetErrorText(UINT error, LPSTR text, UINT size) { return ErrorText(error, text, size); }

// The instance value is not passed on: it serves callback functions, and Open accepts none.
MMRESULT WaveOutOpen(LPHWAVEOUT waveOut, UINT deviceId, const WAVEFORMAT* format, DWORD callback,
                     DWORD instance, DWORD flags) {
  return Open(kOut, waveOut, deviceId, format, callback, flags);
}

MMRESULT WaveOutClose(HWAVEOUT waveOut) { return Close(kOut, waveOut); }
MMRESULT WaveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size) {
  return Prepare(kOut, waveOut, header, size);
}
MMRESULT WaveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size) {
  return Unprepare(kOut, waveOut, header, size);
}
MMRESULT WaveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT size) {
  return Queue(kOut, waveOut, header, size);
}
// Pausing keeps the headers queued and the position where it is; a restart goes on from there.
MMRESULT WaveOutPause(HWAVEOUT waveOut) {
  return WithDevice(kOut, waveOut, [](WaveDevice& d) { d.Halt(); });
}
MMRESULT WaveOutRestart(HWAVEOUT waveOut) {
  return WithDevice(kOut, waveOut, [](WaveDevice& d) { d.Run(); });
}
MMRESULT WaveOutReset(HWAVEOUT waveOut) {
  return WithDevice(kOut, waveOut, [](WaveDevice& d) { d.Reset(); });
}
MMRESULT WaveOutGetPosition(HWAVEOUT waveOut, LPMMTIME time, UINT size) {
  return Position(kOut, waveOut, time, size);
}

UINT WaveInGetNumDevs() { return InputDeviceCount(); }

MMRESULT WaveInGetDevCaps(UINT deviceId, LPWAVEINCAPS caps, UINT size) {
  if (deviceId >= InputDeviceCount()) return MMSYSERR_BADDEVICEID;
  if (!caps) return MMSYSERR_INVALPARAM;
  WAVEINCAPS c;
  InputCaps(&c);
  std::memcpy(caps, &c, std::min<size_t>(size, sizeof c));
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInGetErrorText(UINT error, LPSTR text, UINT size) { return ErrorText(error, text, size); }

MMRESULT WaveInOpen(LPHWAVEIN waveIn, UINT deviceId, const WAVEFORMAT* format, DWORD callback,
                    DWORD instance, DWORD flags) {
  return Open(kIn, waveIn, deviceId, format, callback, flags);
}

MMRESULT WaveInClose(HWAVEIN waveIn) { return Close(kIn, waveIn); }
MMRESULT WaveInPrepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT size) {
  return Prepare(kIn, waveIn, header, size);
}
MMRESULT WaveInUnprepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT size) {
  return Unprepare(kIn, waveIn, header, size);
}
// Buffers may be added before WaveInStart; they wait in the queue until recording runs.
MMRESULT WaveInAddBuffer(HWAVEIN waveIn, LPWAVEHDR header, UINT size) {
  return Queue(kIn, waveIn, header, size);
}
MMRESULT WaveInStart(HWAVEIN waveIn) {
  return WithDevice(kIn, waveIn, [](WaveDevice& d) { d.Run(); });
}
// A partly filled buffer comes back with its byte count, while the untouched ones behind it stay
// queued for the next start.
MMRESULT WaveInStop(HWAVEIN waveIn) {
  return WithDevice(kIn, waveIn, [](WaveDevice& d) { d.Halt(); });
}
MMRESULT WaveInReset(HWAVEIN waveIn) {
  return WithDevice(kIn, waveIn, [](WaveDevice& d) { d.Reset(); });
}
MMRESULT WaveInGetPosition(HWAVEIN waveIn, LPMMTIME time, UINT size) {
  return Position(kIn, waveIn, time, size);
}

}  // namespace win16::mmsystem
