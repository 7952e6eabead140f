// MMSYSTEM's wave exports; the public calls in mmsystem.h reach these
// through their entries.
#pragma once

#include "win16/mmsystem.h"

namespace win16::mmsystem {

UINT WaveOutGetNumDevs();
MMRESULT WaveOutGetDevCaps(UINT deviceId, LPWAVEOUTCAPS caps, UINT size);
MMRESULT WaveOutGetVolume(UINT deviceId, LPDWORD volume);
MMRESULT WaveOutSetVolume(UINT deviceId, DWORD volume);
MMRESULT WaveOutGetErrorText(UINT error, LPSTR text, UINT size);
// With WAVE_FORMAT_QUERY in the flags the call tests the format without opening the device, and
// waveOut may then be null.
MMRESULT WaveOutOpen(LPHWAVEOUT waveOut, UINT deviceId, const WAVEFORMAT* format, DWORD callback,
                     DWORD instance, DWORD flags);
MMRESULT WaveOutClose(HWAVEOUT waveOut);
MMRESULT WaveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size);
MMRESULT WaveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size);
MMRESULT WaveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT size);
MMRESULT WaveOutPause(HWAVEOUT waveOut);
MMRESULT WaveOutRestart(HWAVEOUT waveOut);
MMRESULT WaveOutReset(HWAVEOUT waveOut);
MMRESULT WaveOutGetPosition(HWAVEOUT waveOut, LPMMTIME time, UINT size);

UINT WaveInGetNumDevs();
MMRESULT WaveInGetDevCaps(UINT deviceId, LPWAVEINCAPS caps, UINT size);
MMRESULT WaveInGetErrorText(UINT error, LPSTR text, UINT size);
MMRESULT WaveInOpen(LPHWAVEIN waveIn, UINT deviceId, const WAVEFORMAT* format, DWORD callback,
                    DWORD instance, DWORD flags);
MMRESULT WaveInClose(HWAVEIN waveIn);
MMRESULT WaveInPrepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT size);
MMRESULT WaveInUnprepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT size);
MMRESULT WaveInAddBuffer(HWAVEIN waveIn, LPWAVEHDR header, UINT size);
MMRESULT WaveInStart(HWAVEIN waveIn);
MMRESULT WaveInStop(HWAVEIN waveIn);
MMRESULT WaveInReset(HWAVEIN waveIn);
MMRESULT WaveInGetPosition(HWAVEIN waveIn, LPMMTIME time, UINT size);

HMMIO MmioOpen(LPSTR fileName, LPMMIOINFO info, DWORD flags);
MMRESULT MmioClose(HMMIO mmio, UINT flags);
LONG MmioRead(HMMIO mmio, HPSTR buffer, LONG count);
LONG MmioWrite(HMMIO mmio, const char* buffer, LONG count);
LONG MmioSeek(HMMIO mmio, LONG offset, int origin);
FOURCC MmioStringToFOURCC(LPCSTR text, UINT flags);
// chunk is both the search key and the result. A null parent leaves the end of the file as the
// only bound.
MMRESULT MmioDescend(HMMIO mmio, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags);
MMRESULT MmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT flags);
MMRESULT MmioCreateChunk(HMMIO mmio, LPMMCKINFO chunk, UINT flags);

}  // namespace win16::mmsystem
