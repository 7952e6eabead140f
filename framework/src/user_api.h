// The USER (and later KERNEL) calls the window classes make.
//
// Until USER is part of the platform, the few declarations the framework
// needs stand here as inert stand-ins, so that the classes build and their
// USER-free logic (message maps, documents and views) can be used.
#pragma once

#include <win16.h>

#if !__has_include(<win16/user.h>)
#define FW_NO_USER 1

typedef win16::Proc<LRESULT(HWND, UINT, WPARAM, LPARAM)> WNDPROC;
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int16_t cy, cx, y, x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};

#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_BORDER 0x00800000L
#define GWL_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GW_HWNDNEXT 2
#define GW_CHILD 5
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define PM_NOREMOVE 0x0000
#define CW_USEDEFAULT ((int16_t)0x8000)
#define WM_CREATE 0x0001
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_MOUSEMOVE 0x0200
#define WM_NCMOUSEMOVE 0x00A0
#define WM_COMMAND 0x0111
#define WM_SYSTIMER 0x0118
#define WM_SIZE 0x0005
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define MB_OK 0x0000
#define MB_ICONEXCLAMATION 0x0030

inline LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
inline LRESULT CallWindowProc(LONG, HWND, UINT, WPARAM, LPARAM) { return 0; }
inline LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
inline BOOL PostMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
inline BOOL IsWindow(HWND) { return FALSE; }
inline BOOL IsWindowVisible(HWND) { return FALSE; }
inline BOOL IsWindowEnabled(HWND) { return FALSE; }
inline BOOL IsIconic(HWND) { return FALSE; }
inline BOOL EnableWindow(HWND, BOOL) { return FALSE; }
inline BOOL ShowWindow(HWND, int) { return FALSE; }
inline void UpdateWindow(HWND) {}
inline void InvalidateRect(HWND, LPCRECT, BOOL) {}
inline void ValidateRect(HWND, LPCRECT) {}
inline void GetWindowRect(HWND, LPRECT r) { *r = RECT{0, 0, 0, 0}; }
inline void GetClientRect(HWND, LPRECT r) { *r = RECT{0, 0, 0, 0}; }
inline void ClientToScreen(HWND, LPPOINT) {}
inline void ScreenToClient(HWND, LPPOINT) {}
inline BOOL MoveWindow(HWND, int, int, int, int, BOOL) { return FALSE; }
inline BOOL SetWindowPos(HWND, HWND, int, int, int, int, UINT) { return FALSE; }
inline void SetWindowText(HWND, LPCSTR) {}
inline int GetWindowText(HWND, LPSTR b, int n) {
  if (n > 0) b[0] = '\0';
  return 0;
}
inline int GetWindowTextLength(HWND) { return 0; }
inline HWND GetParent(HWND) { return 0; }
inline HWND GetWindow(HWND, UINT) { return 0; }
inline HWND GetDlgItem(HWND, int) { return 0; }
inline int GetDlgCtrlID(HWND) { return 0; }
inline HWND SetFocus(HWND) { return 0; }
inline HWND GetFocus() { return 0; }
inline HWND GetActiveWindow() { return 0; }
inline HWND SetActiveWindow(HWND) { return 0; }
inline LONG GetWindowLong(HWND, int) { return 0; }
inline LONG SetWindowLong(HWND, int, LONG) { return 0; }
inline LONG SetWindowLong(HWND, int, FARPROC) { return 0; }
inline UINT SetTimer(HWND, UINT, UINT, win16::Proc<void(HWND, UINT, UINT, DWORD)>) { return 0; }
inline BOOL KillTimer(HWND, UINT) { return FALSE; }
inline HMENU GetMenu(HWND) { return 0; }
inline BOOL SetMenu(HWND, HMENU) { return FALSE; }
inline HWND CreateWindowEx(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE,
                           LPVOID) {
  return 0;
}
inline BOOL DestroyWindow(HWND) { return FALSE; }
inline ATOM RegisterClass(const WNDCLASS*) { return 0; }
inline BOOL GetClassInfo(HINSTANCE, LPCSTR, WNDCLASS*) { return FALSE; }
inline BOOL PeekMessage(MSG*, HWND, UINT, UINT, UINT) { return FALSE; }
inline BOOL GetMessage(MSG* m, HWND, UINT, UINT) {
  *m = MSG{0, WM_QUIT, 0, 0, 0, {0, 0}};
  return FALSE;
}
inline BOOL TranslateMessage(const MSG*) { return FALSE; }
inline LONG DispatchMessage(const MSG*) { return 0; }
inline void PostQuitMessage(int) {}
inline HCURSOR SetCursor(HCURSOR) { return 0; }
inline HCURSOR LoadCursor(HINSTANCE, LPCSTR) { return 0; }
inline HICON LoadIcon(HINSTANCE, LPCSTR) { return 0; }
inline HDC BeginPaint(HWND, PAINTSTRUCT* ps) {
  *ps = PAINTSTRUCT{};
  return 0;
}
inline void EndPaint(HWND, const PAINTSTRUCT*) {}
#endif

namespace fw::detail {

// Calls that later platform modules bring (message boxes, menus,
// accelerators, string resources, profiles): each runs when the platform
// declares it, and otherwise gives the value a failed call would.
template <class H = HWND>
int MessageBoxCall(H owner, LPCSTR text, LPCSTR caption, UINT type) {
  if constexpr (requires { MessageBox(owner, text, caption, type); })
    return MessageBox(owner, text, caption, type);
  else
    return 0;
}

}  // namespace fw::detail
