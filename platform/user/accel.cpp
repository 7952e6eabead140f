// Accelerator tables from a module's resources.
#include "user_internal.h"
#include "win16/resource.h"

using namespace win16::user;

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  HRSRC r = FindResource(instance, name, RT_ACCELERATOR);
  if (!r) return 0;
  return LoadResource(instance, r);
}

int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) {
  if (!accel || !msg || !IsWindow(hwnd)) return 0;
  UINT m = msg->message;
  bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool character = m == WM_CHAR || m == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  const BYTE* entry = static_cast<const BYTE*>(LockResource(accel));
  DWORD size = GlobalSize(accel);
  if (!entry) return 0;
  bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
  bool alt = (msg->lParam & (1L << 29)) != 0;
  int result = 0;
  for (DWORD off = 0; off + 5 <= size; off += 5) {
    BYTE flags = entry[off];
    WORD key = MAKEWORD(entry[off + 1], entry[off + 2]);
    WORD id = MAKEWORD(entry[off + 3], entry[off + 4]);
    bool matches;
    if (flags & FVIRTKEY) {
      matches = keyDown && key == msg->wParam && shift == ((flags & FSHIFT) != 0) &&
                ctrl == ((flags & FCONTROL) != 0) && alt == ((flags & FALT) != 0);
    } else {
      matches = character && key == msg->wParam && alt == ((flags & FALT) != 0);
    }
    if (matches) {
      SendMessage(hwnd, WM_COMMAND, id, MAKELPARAM(0, 1));
      result = 1;
      break;
    }
    if (flags & 0x80) break;
  }
  GlobalUnlock(accel);
  return result;
}
