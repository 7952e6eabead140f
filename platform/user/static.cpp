// STATIC: texts, icons, rectangles and frames.
#include "dialogs_internal.h"

namespace win16::user {
namespace {

struct StaticState {
  HFONT font = 0;
  HICON icon = 0;
};

DWORD Kind(Wnd* w) { return w->style & 0x0F; }

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) w->control = std::make_shared<StaticState>();
  auto* s = ControlData<StaticState>(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      if (Kind(w) == SS_ICON) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName && *cs->lpszName) s->icon = LoadIcon(cs->hInstance, cs->lpszName);
        if (s->icon) {
          // An icon static takes the icon's size.
          SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case STM_SETICON: {
      HICON old = s->icon;
      s->icon = static_cast<HICON>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case STM_GETICON:
      return s->icon;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      s->font = static_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return s->font;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      DWORD k = Kind(w);
      if (k <= SS_RIGHT || k == SS_SIMPLE || k == SS_LEFTNOWORDWRAP)
        Send(w->parent, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, CTLCOLOR_STATIC));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      w->control.reset();
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace win16::user
