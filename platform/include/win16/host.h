// The host: boots a session, shows its screen, feeds it input, and the
// calls tests drive a session with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types.h"

namespace win16::drivers {

// KEYBOARD.DRV and MOUSE.DRV. USER enables each driver through its ENABLE
// export with the event procedure the driver calls for every key or mouse
// event (USER's keybd_event and mouse_event entries).
int KeyboardEnable(FARPROC eventProc, BYTE* keyState);
void KeyboardDisable();
int MouseEnable(FARPROC eventProc);
void MouseDisable();
// Input from the host's devices, handed on to the event procedures.
void KeyboardInput(BYTE vkey, BYTE scan, bool up);
// buttons: MOUSEEVENTF_* flags for presses and releases at (x, y).
void MouseInput(int x, int y, DWORD buttons);

}  // namespace win16::drivers
