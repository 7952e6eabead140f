// MMSYSTEM.DLL: its table of exports and the public calls, which go
// through the entries so that a patch diverts every caller.
#include "entries.h"
#include "win16/module.h"
#include "win16/kernel.h"

namespace win16::mmsystem {
namespace {

// Makes MMSYSTEM's functions reachable in two ways: through a table of ordinals and names handed
// to KERNEL, and by direct call through the public functions at the end. Both ways name the same
// functions of entries.h. The table, the module record and the registration stand in that order
// because the later ones refer to the earlier. The public functions hold no logic or state of
// their own: they pass their arguments on and return the result unchanged. A new export needs a
// declaration, a row here and a public wrapper.
const ExportDef kExports[] = {
    Export(401, "WAVEOUTGETNUMDEVS", &WaveOutGetNumDevs),
    Export(402, "WAVEOUTGETDEVCAPS", &WaveOutGetDevCaps),
    Export(403, "WAVEOUTGETERRORTEXT", &WaveOutGetErrorText),
    Export(404, "WAVEOUTOPEN", &WaveOutOpen),
    Export(405, "WAVEOUTCLOSE", &WaveOutClose),
    Export(406, "WAVEOUTPREPAREHEADER", &WaveOutPrepareHeader),
    Export(407, "WAVEOUTUNPREPAREHEADER", &WaveOutUnprepareHeader),
    Export(408, "WAVEOUTWRITE", &WaveOutWrite),
    Export(409, "WAVEOUTPAUSE", &WaveOutPause),
    Export(410, "WAVEOUTRESTART", &WaveOutRestart),
    Export(411, "WAVEOUTRESET", &WaveOutReset),
    Export(412, "WAVEOUTGETPOSITION", &WaveOutGetPosition),
    Export(415, "WAVEOUTGETVOLUME", &WaveOutGetVolume),
    Export(416, "WAVEOUTSETVOLUME", &WaveOutSetVolume),
    Export(501, "WAVEINGETNUMDEVS", &WaveInGetNumDevs),
    Export(502, "WAVEINGETDEVCAPS", &WaveInGetDevCaps),
    Export(503, "WAVEINGETERRORTEXT", &WaveInGetErrorText),
    Export(504, "WAVEINOPEN", &WaveInOpen),
    Export(505, "WAVEINCLOSE", &WaveInClose),
    Export(506, "WAVEINPREPAREHEADER", &WaveInPrepareHeader),
    Export(507, "WAVEINUNPREPAREHEADER", &WaveInUnprepareHeader),
    Export(508, "WAVEINADDBUFFER", &WaveInAddBuffer),
    Export(509, "WAVEINSTART", &WaveInStart),
    Export(510, "WAVEINSTOP", &WaveInStop),
    Export(511, "WAVEINRESET", &WaveInReset),
    Export(512, "WAVEINGETPOSITION", &WaveInGetPosition),
    Export(1210, "MMIOOPEN", &MmioOpen),
    Export(1211, "MMIOCLOSE", &MmioClose),
    Export(1212, "MMIOREAD", &MmioRead),
    Export(1213, "MMIOWRITE", &MmioWrite),
    Export(1214, "MMIOSEEK", &MmioSeek),
    Export(1220, "MMIOSTRINGTOFOURCC", &MmioStringToFOURCC),
    Export(1224, "MMIODESCEND", &MmioDescend),
    Export(1225, "MMIOASCEND", &MmioAscend),
    Export(1226, "MMIOCREATECHUNK", &MmioCreateChunk),
};

// An empty table, so that the module record has a resource table to point to although the module
// has no resources.
const ResourceTable kNoResources{nullptr, 0};
// The record keeps pointers to the two tables, which therefore have static storage. The row count
// comes from std::size, so adding an export needs no other edit here.
const ModuleDef kMmsystem{"MMSYSTEM", kExports, std::size(kExports), &kNoResources,
                          nullptr, nullptr, false};

// The initializer runs while the program's static objects are set up, and registering is its whole
// purpose. The bool exists just to give the lambda a place to run, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
  // KERNEL gets the address of the record, which has to stay in place for as long as the module is
  // known.
  kernel::AddSystemModule(&kMmsystem, "MMSYSTEM.DLL");
  return true;
}();

}  // namespace
}  // namespace win16::mmsystem

namespace mm = win16::mmsystem;
using win16::CallExport;

// The wrapper picks its export by the function's address, given as a template argument, so a
// mistyped name fails to build. Calling mm::WaveOutGetNumDevs directly would give the same count
// but would bypass a patched entry.
UINT waveOutGetNumDevs() { return CallExport<&mm::WaveOutGetNumDevs>(); }
MMRESULT waveOutGetDevCaps(UINT id, LPWAVEOUTCAPS caps, UINT size) {
  return CallExport<&mm::WaveOutGetDevCaps>(id, caps, size);
}
MMRESULT waveOutGetVolume(UINT id, LPDWORD volume) {
  return CallExport<&mm::WaveOutGetVolume>(id, volume);
}
MMRESULT waveOutSetVolume(UINT id, DWORD volume) {
  return CallExport<&mm::WaveOutSetVolume>(id, volume);
}
MMRESULT waveOutGetErrorText(UINT error, LPSTR text, UINT size) {
  return CallExport<&mm::WaveOutGetErrorText>(error, text, size);
}
MMRESULT waveOutOpen(LPHWAVEOUT waveOut, UINT id, const WAVEFORMAT* format, DWORD callback,
                     DWORD instance, DWORD flags) {
  return CallExport<&mm::WaveOutOpen>(waveOut, id, format, callback, instance, flags);
}
MMRESULT waveOutClose(HWAVEOUT waveOut) { return CallExport<&mm::WaveOutClose>(waveOut); }
// size is the caller's sizeof(WAVEHDR). It is passed on as it came, and the check is left to the
// entry: a size of 16 gives MMSYSERR_INVALPARAM.
MMRESULT waveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size) {
  return CallExport<&mm::WaveOutPrepareHeader>(waveOut, header, size);
}
MMRESULT waveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size) {
  return CallExport<&mm::WaveOutUnprepareHeader>(waveOut, header, size);
}
MMRESULT waveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT size) {
  return CallExport<&mm::WaveOutWrite>(waveOut, header, size);
}
MMRESULT waveOutPause(HWAVEOUT waveOut) { return CallExport<&mm::WaveOutPause>(waveOut); }
MMRESULT waveOutRestart(HWAVEOUT waveOut) { return CallExport<&mm::WaveOutRestart>(waveOut); }
MMRESULT waveOutReset(HWAVEOUT waveOut) { return CallExport<&mm::WaveOutReset>(waveOut); }
// time carries the question and the answer. The caller sets wType, for instance to TIME_BYTES, and
// afterwards reads the matching member of the union.
MMRESULT waveOutGetPosition(HWAVEOUT waveOut, LPMMTIME time, UINT size) {
  return CallExport<&mm::WaveOutGetPosition>(waveOut, time, size);
}

UINT waveInGetNumDevs() { return CallExport<&mm::WaveInGetNumDevs>(); }
MMRESULT waveInGetDevCaps(UINT id, LPWAVEINCAPS caps, UINT size) {
  return CallExport<&mm::WaveInGetDevCaps>(id, caps, size);
}
MMRESULT waveInGetErrorText(UINT error, LPSTR text, UINT size) {
  return CallExport<&mm::WaveInGetErrorText>(error, text, size);
}
MMRESULT waveInOpen(LPHWAVEIN waveIn, UINT id, const WAVEFORMAT* format, DWORD callback,
                    DWORD instance, DWORD flags) {
  return CallExport<&mm::WaveInOpen>(waveIn, id, format, callback, instance, flags);
}
MMRESULT waveInClose(HWAVEIN waveIn) { return CallExport<&mm::WaveInClose>(waveIn); }
MMRESULT waveInPrepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT size) {
  return CallExport<&mm::WaveInPrepareHeader>(waveIn, header, size);
}
MMRESULT waveInUnprepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT size) {
  return CallExport<&mm::WaveInUnprepareHeader>(waveIn, header, size);
}
MMRESULT waveInAddBuffer(HWAVEIN waveIn, LPWAVEHDR header, UINT size) {
  return CallExport<&mm::WaveInAddBuffer>(waveIn, header, size);
}
MMRESULT waveInStart(HWAVEIN waveIn) { return CallExport<&mm::WaveInStart>(waveIn); }
MMRESULT waveInStop(HWAVEIN waveIn) { return CallExport<&mm::WaveInStop>(waveIn); }
MMRESULT waveInReset(HWAVEIN waveIn) { return CallExport<&mm::WaveInReset>(waveIn); }
MMRESULT waveInGetPosition(HWAVEIN waveIn, LPMMTIME time, UINT size) {
  return CallExport<&mm::WaveInGetPosition>(waveIn, time, size);
}

HMMIO mmioOpen(LPSTR fileName, LPMMIOINFO info, DWORD flags) {
  return CallExport<&mm::MmioOpen>(fileName, info, flags);
}
MMRESULT mmioClose(HMMIO mmio, UINT flags) { return CallExport<&mm::MmioClose>(mmio, flags); }
// A short count is not an error: near the end of the file the call returns the bytes that were
// left, and then 0. A failure gives -1.
LONG mmioRead(HMMIO mmio, HPSTR buffer, LONG count) {
  return CallExport<&mm::MmioRead>(mmio, buffer, count);
}
LONG mmioWrite(HMMIO mmio, const char* buffer, LONG count) {
  return CallExport<&mm::MmioWrite>(mmio, buffer, count);
}
// Returns the new position counted from the start of the file, so an offset of 0 with SEEK_CUR
// asks where the file stands.
LONG mmioSeek(HMMIO mmio, LONG offset, int origin) {
  return CallExport<&mm::MmioSeek>(mmio, offset, origin);
}
FOURCC mmioStringToFOURCC(LPCSTR text, UINT flags) {
  return CallExport<&mm::MmioStringToFOURCC>(text, flags);
}
MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags) {
  return CallExport<&mm::MmioDescend>(mmio, chunk, parent, flags);
}
// For chunks being written, ascend from the inner chunk before the outer one, because the outer
// size is measured up to the position reached by then.
MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT flags) {
  return CallExport<&mm::MmioAscend>(mmio, chunk, flags);
}
MMRESULT mmioCreateChunk(HMMIO mmio, LPMMCKINFO chunk, UINT flags) {
  return CallExport<&mm::MmioCreateChunk>(mmio, chunk, flags);
}
