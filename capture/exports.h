// KGCAPTR1's exported routines that are not part of the recording state.
#pragma once

#include <win16.h>

LRESULT FilterFunc1(int code, WPARAM wParam, LPARAM lParam);
LRESULT FilterFunc2(int code, WPARAM wParam, LPARAM lParam);
LRESULT FilterFunc3(int code, WPARAM wParam, LPARAM lParam);
void CaptureTimerProc(HWND hwnd, UINT message, UINT id, DWORD time);
void GetEventProcs();
void ReleaseEventProcs();
void ControlInit();
void ControlUninit();
int CaptureLibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine);
int CaptureWep(int exitType);
