/*
 * Wraps class registration and window creation so that a zero result raises a frame error.
 * RaiseFrameError throws, so a caller that gets a value back need not test it.
 */
#include "foundation/guardedwindows.h"

#include "foundation/errorframe.h"

ATOM CheckedRegisterClass(const WNDCLASS* windowClass) {
  ATOM atom = RegisterClass(windowClass);
  if (!atom) RaiseFrameError(IDS_FATAL_REGISTERCLASS);
  return atom;
}

HWND CheckedCreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                         LPVOID param) {
  HWND hwnd = CreateWindow(className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
  if (!hwnd) RaiseFrameError(IDS_FATAL_CREATEWINDOW);
  return hwnd;
}
