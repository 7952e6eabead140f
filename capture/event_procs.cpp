// The keyboard and mouse event procedures of the drivers, and the
// library's entry and exit.
#include "capture_library.h"
#include "exports.h"

void GetEventProcs() {
  HINSTANCE user = LoadLibrary("USER.EXE");
  if (user < 32) return;
  FARPROC mouse = GetProcAddress(user, "MOUSE_EVENT");
  FARPROC keyboard = GetProcAddress(user, "KEYBD_EVENT");
  FreeLibrary(user);
  if (mouse && keyboard) {
    Lib().mouseEventProc = mouse;
    Lib().keyboardEventProc = keyboard;
    return;
  }
  // An older USER: let it enable the drivers again and catch what it hands them.
  CatchEventProcs();
}

void ReleaseEventProcs() {}

void ControlInit() { GetEventProcs(); }

void ControlUninit() { ReleaseEventProcs(); }

int CaptureLibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }

int CaptureWep(int) {
  while (Lib().count > 0) StopRecord(-1);
  return 1;
}
