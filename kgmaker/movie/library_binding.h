// The entry points of the playback and capture libraries, kept for the
// run; null while unbound.
#pragma once

#include <win16.h>

using StartPlayProc = win16::Proc<HDC(HWND window, int16_t width, int16_t height, int16_t mono,
                                      DWORD* outValue, LPBYTE* outBuffer, HDC dc)>;
using StopPlayProc = win16::Proc<void()>;
using PlayYieldProc = win16::Proc<void(DWORD argument)>;
using PlayRecordProc =
    win16::Proc<WORD(DWORD chunk, WORD length, PlayYieldProc yield, DWORD yieldArgument)>;
using SetPlayWindowOrgProc = win16::Proc<void(int16_t x, int16_t y)>;
using PlayPaintProc = win16::Proc<void()>;
using FlushAlwaysProc = win16::Proc<void()>;

extern StartPlayProc pfnStartPlay;
extern StopPlayProc pfnStopPlay;
extern PlayRecordProc pfnPlayRecord;
extern SetPlayWindowOrgProc pfnSetPlayWindowOrg;
extern PlayPaintProc pfnPlayBeginPaint;
extern PlayPaintProc pfnPlayEndPaint;
extern FlushAlwaysProc pfnResetFlushAlways;
extern FlushAlwaysProc pfnSetFlushAlways;
