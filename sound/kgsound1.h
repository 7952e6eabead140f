// KGSOUND1.DLL as its callers see it: the sound format record, the
// converter shapes, the end-of-sound message and the error codes.
#pragma once

#include <win16.h>

#pragma pack(push, 2)
// Ten bytes, little-endian. The compression is either the characters
// "NONE" or a number 0 to 3; both "NONE" and 0 mean uncompressed samples.
struct SoundFormat {
  WORD rate;
  WORD bits;
  WORD channels;
  DWORD compression;
};
#pragma pack(pop)
static_assert(sizeof(SoundFormat) == 10);

#define SOUND_COMPRESSION_NONE mmioFOURCC('N', 'O', 'N', 'E')

// Posted to the notify window once the device of a recording or playback
// has closed; wParam and lParam are 0.
#ifndef WM_USER
#define WM_USER 0x0400
#endif
#define WM_SOUND_DONE (WM_USER + 1)

// The converter handed to PLAYSNDFILE; its shape follows the format's
// compression type. Results are not used.
using SoundConvertProc1 = DWORD(DWORD handle, LPVOID source, LPDWORD sourceLength,
                                LPVOID destination, LPDWORD destinationLength);
using SoundConvertProc2 = DWORD(DWORD handle, LPVOID source, LPVOID destination);
using SoundConvertProc3 = DWORD(LPVOID source, LPDWORD sourceLength, LPVOID destination,
                                LPDWORD destinationLength);

// Error codes; each is also the id of its text in the library's strings.
enum : WORD {
  SNDERR_NOWINDOW = 65515,
  SNDERR_NOTLOADED = 65516,
  SNDERR_NODRIVER = 65517,
  SNDERR_NOINPUT = 65518,
  SNDERR_NOOUTPUT = 65519,
  SNDERR_NOGLOBALMEM = 65520,
  SNDERR_DEVICE = 65521,
  SNDERR_BUSY = 65522,
  SNDERR_NOWRITEACCESS = 65523,
  SNDERR_CREATE = 65524,
  SNDERR_LENGTH = 65525,
  SNDERR_OFFSET = 65526,
  SNDERR_SEEK = 65527,
  SNDERR_OPEN = 65528,
  SNDERR_NOPATH = 65529,
  SNDERR_BADSERVER = 65530,
  SNDERR_NOSERVER = 65531,
  SNDERR_BADTYPE = 65532,
  SNDERR_NOLOCALMEM = 65533,
  SNDERR_CPU = 65534,
  SNDERR_REALMODE = 65535,
};
