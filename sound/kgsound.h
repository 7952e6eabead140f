// Inside KGSOUND1: the library-wide state and the entries' implementation.
#pragma once

#include <vector>

#include "kgsound1.h"

namespace kgsound {

// One row of the format table: the order of preference for a recording
// format and the radio buttons of the preferences dialog.
struct FormatRow {
  WORD controlId;
  DWORD waveFormat;
  WORD rate;
  WORD bits;
  WORD channels;
};
extern const FormatRow kFormatTable[13];  // ends with an all-zero row

// A buffer given to the device, in global memory.
struct BufferNode {
  HGLOBAL self;
  BufferNode* selfPointer;
  HGLOBAL dataHandle;
  BYTE* data;
  DWORD size;
  BufferNode* next;
  WAVEHDR header;
};

enum : WORD { kFinished = 0, kPlaying = 1, kRecording = 2, kPaused = 3, kStopping = 4 };
enum : WORD { kRecord = 0, kPlay = 1 };

constexpr size_t kPathSize = 128;
constexpr DWORD kSharedBufferSize = 32768;

struct SoundContext {
  WORD state;
  WORD direction;
  SoundFormat format;
  HWND notify;
  char path[kPathSize];
  DWORD offset;
  DWORD length;
  HGLOBAL sharedBuffer;
  WORD device;
  BufferNode* first;
  BufferNode* last;
  DWORD position;
  DWORD remaining;
  FARPROC converter;
  DWORD converterHandle;
  BOOL writeFailed;  // a recorded buffer could not be written: no more writes
  BOOL drained;      // the converter has given up all the sound it held
};

struct Library {
  WORD loaded = 0;
  WORD waveSystem = 0;
  HINSTANCE instance = 0;
  DWORD winFlags = 0;
  DWORD outFormats = 0;
  WORD outChannels = 0;
  DWORD inFormats = 0;
  WORD lockoutTime = 10;
  DWORD bufferSize = 32 * 1024;
  SoundFormat current{};
  // The engine's state.
  SoundContext context{};
  SoundContext* active = nullptr;  // set while the context is taken
  HGLOBAL sharedBuffer = 0;
  WORD bufferCount = 0;
  DWORD lastBufferTime = 0;
  // Each opened device's window for WM_SOUND_DONE, taken when that
  // device's close message arrives (a new start may come before it).
  struct CloseNotice {
    UINT closeMessage;
    WORD device;
    HWND window;
  };
  std::vector<CloseNotice> closeNotices;
};

Library& Lib();

bool IsUncompressed(DWORD compression);
WORD NormalizeSampleRate(WORD rate);
BOOL CanPlaySnd(SoundFormat* fmt);
BOOL RecordingFormatSupported(const SoundFormat& fmt);
void ReadSettings();
// The library's message box with the text of an error code; 0 shows none.
void ShowError(WORD code);

int LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine);
int Wep(int exitType);
BOOL LoadSndToolkit();
void UnloadSndToolkit();

WORD RecordSndFile(LPCSTR path, SoundFormat* out, HWND notify);
WORD PlaySndFile(LPCSTR path, DWORD offset, DWORD length, SoundFormat format, HWND notify,
                 FARPROC converter, DWORD converterHandle);
void StopSndFile();
void PauseSndFile();
void ContinueSndFile();
DWORD GetSndPos();
WORD ProcessFAVMessage(UINT msg, WPARAM wParam, LPARAM lParam);
// Ends what runs at once, without waiting for the device's messages.
void EndAtUnload();
// Frees the shared playback buffer (at unload).
void FreeSharedBuffer();

// Converts n bytes read from the file into device data; the result is
// the bytes of device data.
DWORD Convert(SoundContext& context, BYTE* source, DWORD n, BYTE* destination, DWORD capacity);
// At the end of the data: what a type-1 converter still holds, in
// device data; 0 when it holds nothing (or the data need no draining).
DWORD ConvertTail(SoundContext& context, BYTE* scratch, BYTE* destination, DWORD capacity);
// Signed 16-bit samples to unsigned 8-bit ones, in place.
void Narrow(BYTE* samples, int16_t count);

void DoSndPrefs(HWND owner);
BOOL SndPrefsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The radio button of a format, 101 when the table has none.
WORD ControlOfFormat(const SoundFormat& fmt);
// A row's button is enabled when an input device offers its format.
bool ControlEnabled(WORD controlId);
// The current format takes the row's rate, channels and bits.
void ChooseFormat(WORD controlId);

}  // namespace kgsound
