// Accelerator tables from a module's resources.
#include "user_internal.h"
#include "win16/resource.h"

using namespace win16::user;

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  HRSRC r = FindResource(instance, name, RT_ACCELERATOR);
  if (!r) return 0;
  return LoadResource(instance, r);
}

namespace {

// The popup of the menu tree that holds the command, with its position in
// the menu above it.
bool FindCommandPopup(HMENU menu, UINT id, HMENU* popup, int* index) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) continue;
    if (FindCommandPopup(sub, id, popup, index)) return true;
    if (GetMenuState(sub, id, MF_BYCOMMAND) != 0xFFFF) {
      *popup = sub;
      *index = i;
      return true;
    }
  }
  return false;
}

// A command that is an item of the window's menu: the menu is prepared as
// if it were opening, and a greyed or disabled item sends nothing.
bool CommandAllowed(HWND hwnd, UINT id) {
  if (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) return true;
  HMENU bar = GetMenu(hwnd);
  HMENU popup = 0;
  int index = 0;
  if (!bar || !FindCommandPopup(bar, id, &popup, &index)) return true;
  if (!IsWindowEnabled(hwnd)) return false;
  SendMessage(hwnd, WM_INITMENU, bar, 0);
  SendMessage(hwnd, WM_INITMENUPOPUP, popup, MAKELPARAM(index, 0));
  return (GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
}

}  // namespace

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
  WORD command = 0;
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
      command = id;
      result = 1;
      break;
    }
    if (flags & 0x80) break;
  }
  GlobalUnlock(accel);
  if (result && CommandAllowed(hwnd, command)) SendMessage(hwnd, WM_COMMAND, command, MAKELPARAM(0, 1));
  return result;
}
