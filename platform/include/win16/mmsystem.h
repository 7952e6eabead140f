// MMSYSTEM: wave input and output devices, the multimedia file (RIFF)
// services, and the settings that choose the devices' back end.
#pragma once

#include <string>

#include "types.h"

typedef UINT MMRESULT;
typedef UINT VERSION;
typedef WORD HWAVEIN;
typedef WORD HWAVEOUT;
typedef HWAVEIN* LPHWAVEIN;
typedef HWAVEOUT* LPHWAVEOUT;
typedef WORD HMMIO;
typedef DWORD FOURCC;

#define MAXPNAMELEN 32

// ---- Errors ---------------------------------------------------------------
#define MMSYSERR_BASE 0
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_NOTENABLED 3
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_BADERRNUM 9
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define MMSYSERR_LASTERROR 11

#define WAVERR_BASE 32
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34
#define WAVERR_SYNC 35
#define WAVERR_LASTERROR 35

// ---- Callbacks and open flags ------------------------------------------------
#define CALLBACK_TYPEMASK 0x00070000L
#define CALLBACK_NULL 0x00000000L
#define CALLBACK_WINDOW 0x00010000L
#define CALLBACK_TASK 0x00020000L
#define CALLBACK_FUNCTION 0x00030000L
#define WAVE_MAPPER ((UINT)-1)
#define WAVE_FORMAT_QUERY 0x0001
#define WAVE_ALLOWSYNC 0x0002

// Messages to a CALLBACK_WINDOW window: wParam the device handle, lParam
// the header for DONE and DATA.
#define MM_WOM_OPEN 0x3BB
#define MM_WOM_CLOSE 0x3BC
#define MM_WOM_DONE 0x3BD
#define MM_WIM_OPEN 0x3BE
#define MM_WIM_CLOSE 0x3BF
#define MM_WIM_DATA 0x3C0

// ---- Wave formats -------------------------------------------------------------
#define WAVE_INVALIDFORMAT 0x00000000L
#define WAVE_FORMAT_1M08 0x00000001L
#define WAVE_FORMAT_1S08 0x00000002L
#define WAVE_FORMAT_1M16 0x00000004L
#define WAVE_FORMAT_1S16 0x00000008L
#define WAVE_FORMAT_2M08 0x00000010L
#define WAVE_FORMAT_2S08 0x00000020L
#define WAVE_FORMAT_2M16 0x00000040L
#define WAVE_FORMAT_2S16 0x00000080L
#define WAVE_FORMAT_4M08 0x00000100L
#define WAVE_FORMAT_4S08 0x00000200L
#define WAVE_FORMAT_4M16 0x00000400L
#define WAVE_FORMAT_4S16 0x00000800L

#define WAVECAPS_PITCH 0x0001
#define WAVECAPS_PLAYBACKRATE 0x0002
#define WAVECAPS_VOLUME 0x0004
#define WAVECAPS_LRVOLUME 0x0008
#define WAVECAPS_SYNC 0x0010

#if __has_include("mmreg.h")
#include "mmreg.h"
#endif
#ifndef WAVE_FORMAT_PCM
#define WAVE_FORMAT_PCM 1
#endif

#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004
#define WHDR_ENDLOOP 0x00000008
#define WHDR_INQUEUE 0x00000010

#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002
#define TIME_BYTES 0x0004
#define TIME_SMPTE 0x0008
#define TIME_MIDI 0x0010

// Records with integer fields only keep their Win16 byte layout.
#pragma pack(push, 2)

struct WAVEFORMAT {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
};
typedef WAVEFORMAT* LPWAVEFORMAT;

struct PCMWAVEFORMAT {
  WAVEFORMAT wf;
  WORD wBitsPerSample;
};
typedef PCMWAVEFORMAT* LPPCMWAVEFORMAT;

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
typedef WAVEFORMATEX* LPWAVEFORMATEX;

struct WAVEOUTCAPS {
  WORD wMid;
  WORD wPid;
  VERSION vDriverVersion;
  char szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  DWORD dwSupport;
};
typedef WAVEOUTCAPS* LPWAVEOUTCAPS;

struct WAVEINCAPS {
  WORD wMid;
  WORD wPid;
  VERSION vDriverVersion;
  char szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
};
typedef WAVEINCAPS* LPWAVEINCAPS;

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
    struct {
      BYTE hour;
      BYTE min;
      BYTE sec;
      BYTE frame;
      BYTE fps;
      BYTE dummy;
    } smpte;
    struct {
      DWORD songptrpos;
    } midi;
  } u;
};
typedef MMTIME* LPMMTIME;

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;
  FOURCC fccType;
  DWORD dwDataOffset;
  DWORD dwFlags;
};
typedef MMCKINFO* LPMMCKINFO;

#pragma pack(pop)

static_assert(sizeof(WAVEFORMAT) == 14);
static_assert(sizeof(PCMWAVEFORMAT) == 16);
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEOUTCAPS) == 48);
static_assert(sizeof(WAVEINCAPS) == 44);
static_assert(sizeof(MMTIME) == 8);
static_assert(sizeof(MMCKINFO) == 20);

// A wave header passes between a program and the device in memory, so it
// is a native record (lpData and lpNext are native pointers) with the
// Win16 fields in their order.
struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD reserved;
};
typedef WAVEHDR* LPWAVEHDR;

// ---- Wave output ---------------------------------------------------------------
UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT deviceId, LPWAVEOUTCAPS caps, UINT size);
MMRESULT waveOutGetVolume(UINT deviceId, LPDWORD volume);
MMRESULT waveOutSetVolume(UINT deviceId, DWORD volume);
MMRESULT waveOutGetErrorText(UINT error, LPSTR text, UINT size);
MMRESULT waveOutOpen(LPHWAVEOUT waveOut, UINT deviceId, const WAVEFORMAT* format, DWORD callback,
                     DWORD instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT waveOut);
MMRESULT waveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT size);
MMRESULT waveOutPause(HWAVEOUT waveOut);
MMRESULT waveOutRestart(HWAVEOUT waveOut);
MMRESULT waveOutReset(HWAVEOUT waveOut);
MMRESULT waveOutGetPosition(HWAVEOUT waveOut, LPMMTIME time, UINT size);

// ---- Wave input ----------------------------------------------------------------
UINT waveInGetNumDevs();
MMRESULT waveInGetDevCaps(UINT deviceId, LPWAVEINCAPS caps, UINT size);
MMRESULT waveInGetErrorText(UINT error, LPSTR text, UINT size);
MMRESULT waveInOpen(LPHWAVEIN waveIn, UINT deviceId, const WAVEFORMAT* format, DWORD callback,
                    DWORD instance, DWORD flags);
MMRESULT waveInClose(HWAVEIN waveIn);
MMRESULT waveInPrepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT size);
MMRESULT waveInUnprepareHeader(HWAVEIN waveIn, LPWAVEHDR header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN waveIn, LPWAVEHDR header, UINT size);
MMRESULT waveInStart(HWAVEIN waveIn);
MMRESULT waveInStop(HWAVEIN waveIn);
MMRESULT waveInReset(HWAVEIN waveIn);
MMRESULT waveInGetPosition(HWAVEIN waveIn, LPMMTIME time, UINT size);

// ---- Multimedia files (RIFF) ---------------------------------------------------
#define MMIOERR_BASE 256
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_OUTOFMEMORY (MMIOERR_BASE + 2)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTCLOSE (MMIOERR_BASE + 4)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTWRITE (MMIOERR_BASE + 6)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CANNOTEXPAND (MMIOERR_BASE + 8)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_UNBUFFERED (MMIOERR_BASE + 10)

#define MMIO_RWMODE 0x00000003L
#define MMIO_READ 0x00000000L
#define MMIO_WRITE 0x00000001L
#define MMIO_READWRITE 0x00000002L
#define MMIO_CREATE 0x00001000L
#define MMIO_ALLOCBUF 0x00010000L

#define MMIO_TOUPPER 0x0010
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040
#define MMIO_CREATERIFF 0x0020
#define MMIO_CREATELIST 0x0040
#define MMIO_DIRTY 0x10000000L

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

#define mmioFOURCC(c0, c1, c2, c3)                                                    \
  ((DWORD)(BYTE)(c0) | ((DWORD)(BYTE)(c1) << 8) | ((DWORD)(BYTE)(c2) << 16) | \
   ((DWORD)(BYTE)(c3) << 24))
#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')

// Only files on the session's drives are opened; wErrorRet tells why an
// open failed.
struct MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;
  LPVOID pIOProc;
  UINT wErrorRet;
  HTASK htask;
  LONG cchBuffer;
  HPSTR pchBuffer;
  HPSTR pchNext;
  HPSTR pchEndRead;
  HPSTR pchEndWrite;
  LONG lBufOffset;
  LONG lDiskOffset;
  DWORD adwInfo[3];
  DWORD dwReserved1;
  DWORD dwReserved2;
  HMMIO hmmio;
};
typedef MMIOINFO* LPMMIOINFO;

HMMIO mmioOpen(LPSTR fileName, LPMMIOINFO info, DWORD flags);
MMRESULT mmioClose(HMMIO mmio, UINT flags);
LONG mmioRead(HMMIO mmio, HPSTR buffer, LONG count);
LONG mmioWrite(HMMIO mmio, const char* buffer, LONG count);
LONG mmioSeek(HMMIO mmio, LONG offset, int origin);
FOURCC mmioStringToFOURCC(LPCSTR text, UINT flags);
MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags);
MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT flags);
MMRESULT mmioCreateChunk(HMMIO mmio, LPMMCKINFO chunk, UINT flags);

// ---- The devices' back end, as the host and tests set it ----------------------
//
// The file back end has at most one input and one output device. Input
// comes from a generated tone or from the samples of a WAVE file (host
// path); the source is only read into queued buffers, so a device that
// waits for a buffer skips nothing. Output goes to a WAVE file (host path):
// every byte the device plays is appended to its data chunk. Buffers move
// at the open format's average bytes per second on the session clock.
// "No device" reports no devices at all. A session reset brings back the
// defaults: file back end, one device each way, a 440 Hz tone, no output
// file, every standard format, two channels, volume control.
namespace win16::mmsystem {

enum class Backend { File, None };

void SetBackend(Backend backend);
Backend CurrentBackend();
// Devices of the file back end, 0 or 1 each way.
void SetDeviceCounts(UINT inputs, UINT outputs);
// What the devices report and accept (WAVE_FORMAT_* bits, channels). A
// device that offers a 16-bit format also takes the 8-bit one of the same
// rate and channels; other rates from 8000 to 48000 are taken for channel
// and bit combinations it offers at some rate.
void SetInputCaps(DWORD formats, WORD channels);
void SetOutputCaps(DWORD formats, WORD channels, DWORD support);

// Input from a tone: a sine of the given frequency and peak amplitude
// (0..1 of full scale), the same in every channel. Sample frame n is
// 128 + lround(127 a sin(2 pi f n / rate)) in 8 bits and
// lround(32767 a sin(2 pi f n / rate)) in 16 bits; n counts from the
// device's open.
void SetInputTone(double frequency, double amplitude);
// Input from a PCM WAVE file; the input device then offers exactly that
// file's format. After the file's samples it gives silence. False when
// the file is no PCM WAVE file (the setting is unchanged).
bool SetInputFile(const std::string& hostPath);
// Output to a WAVE file, created at the next open of the output device;
// empty: the played bytes are discarded.
void SetOutputFile(const std::string& hostPath);

// Makes the n-th header preparation from now on fail with MMSYSERR_NOMEM
// (1 = the next one); 0 turns it off.
void FailNthPrepareHeader(int n);

}  // namespace win16::mmsystem
