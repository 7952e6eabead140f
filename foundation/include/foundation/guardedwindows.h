// Window-class registration and window creation that raise a frame error
// (errorframe.h) when the system call fails.
#pragma once

#include <win16.h>

// RegisterClass; atom 0 raises 276.
ATOM CheckedRegisterClass(const WNDCLASS* windowClass);
// CreateWindow; window 0 raises 274.
HWND CheckedCreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                         LPVOID param);
