// The entry points of the playback, capture and sound libraries, looked up
// by name at start-up and kept for the run. All are null while unbound.
#pragma once

#include <win16.h>

#include "capture/capture_client.h"
#include "sound/kgsound1.h"

// Playback library (KGRENDR1).
using StartPlayProc = win16::Proc<HDC(HWND window, int16_t width, int16_t height, int16_t mono,
                                      DWORD* outValue, LPBYTE* outBuffer, HDC dc)>;
using StopPlayProc = win16::Proc<void()>;
using PlayYieldProc = win16::Proc<void(DWORD argument)>;
using PlayRecordProc =
    win16::Proc<WORD(DWORD chunk, WORD length, PlayYieldProc yield, DWORD yieldArgument)>;
using SetPlayWindowOrgProc = win16::Proc<void(int16_t x, int16_t y)>;
using PlayPaintProc = win16::Proc<void()>;

// Capture library (KGCAPTR1): StartRecordProc, StopRecordProc and
// FlushAlwaysProc come with the library's client header.
using ScreenShotProc = win16::Proc<void()>;

// Sound library (KGSOUND1).
using LoadSndToolkitProc = win16::Proc<BOOL()>;
using UnloadSndToolkitProc = win16::Proc<void()>;
using RecordSndFileProc = win16::Proc<WORD(LPCSTR path, SoundFormat* format, HWND notify)>;
using PlaySndFileProc = win16::Proc<WORD(LPCSTR path, DWORD offset, DWORD length, SoundFormat format,
                                         HWND notify, FARPROC converter, DWORD converterHandle)>;
using SoundCommandProc = win16::Proc<void()>;
using ProcessFAVMessageProc = win16::Proc<WORD(UINT message, WPARAM wParam, LPARAM lParam)>;
using DoSndPrefsProc = win16::Proc<void(HWND owner)>;
using CanPlaySndProc = win16::Proc<BOOL(SoundFormat* format)>;

extern StartPlayProc pfnStartPlay;
extern StopPlayProc pfnStopPlay;
extern PlayRecordProc pfnPlayRecord;
extern SetPlayWindowOrgProc pfnSetPlayWindowOrg;
extern PlayPaintProc pfnPlayBeginPaint;
extern PlayPaintProc pfnPlayEndPaint;

extern StartRecordProc pfnStartRecord;
extern StopRecordProc pfnStopRecord;
extern ScreenShotProc pfnScreenShot;
extern FlushAlwaysProc pfnResetFlushAlways;
extern FlushAlwaysProc pfnSetFlushAlways;

extern LoadSndToolkitProc pfnLoadSndToolkit;
extern UnloadSndToolkitProc pfnUnloadSndToolkit;
extern RecordSndFileProc pfnRecordSndFile;
extern PlaySndFileProc pfnPlaySndFile;
extern SoundCommandProc pfnPauseSndFile;
extern SoundCommandProc pfnContinueSndFile;
extern SoundCommandProc pfnStopSndFile;
extern ProcessFAVMessageProc pfnProcessFAVMessage;
extern DoSndPrefsProc pfnDoSndPrefs;
extern CanPlaySndProc pfnCanPlaySnd;

// TRUE once the sound library is bound and its toolkit loaded.
extern WORD soundBound;
// TRUE from a recording or playback that started until the sound library
// reports its end (WM_SOUND_DONE).
extern WORD soundBusy;

// Each binder shows its own failure box and unbinds what it bound.
BOOL BindPlaybackAndCaptureLibraries();
// TRUE without binding anything when there is no wave device at all.
BOOL BindSoundLibrary();
void UnbindSoundLibrary();
void UnbindPlaybackAndCaptureLibraries();
