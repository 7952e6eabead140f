// What a recording needs from USER and GDI: the hooks and the timer that
// keep delivery going, the screen and work DCs, and the cursor.
#pragma once

#include <win16.h>

#include "capture_library.h"

// Installs the three hooks and the 55 ms timer; FALSE on failure.
BOOL InstallHooksAndTimer(CaptureLibrary& lib);
void RemoveHooksAndTimer(CaptureLibrary& lib);
// The screen DC, the work DC with its 8 x 8 colour bitmap, and the 8 x 8
// monochrome bitmap; FALSE when one cannot be made.
BOOL CreateScreenObjects(CaptureLibrary& lib);
void DeleteScreenObjects(CaptureLibrary& lib);
// The cursor position on the screen.
POINT CurrentCursorPos();
// Hides the cursor and shows it again, so that the display driver is told
// the current shape.
void RefreshCursorShape();
// Passes a hook call on to the hook procedure installed before ours.
LRESULT CallPreviousHook(int which, int code, WPARAM wParam, LPARAM lParam);
