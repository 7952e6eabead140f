// SCROLLBAR controls and the scroll bars of windows.
#include <algorithm>

#include "dialogs_internal.h"

namespace win16::user {
namespace {

struct Bar {
  int minPos = 0;
  int maxPos = 0;
  int pos = 0;
};

struct ControlBar {
  Bar bar;
  int trackCode = -1;  // the part being pressed, or -1
  bool thumbDrag = false;
  int dragOffset = 0;
  int thumbPos = 0;
};

struct WindowBars {
  Bar horz{0, 100, 0};
  Bar vert{0, 100, 0};
};

Bar* BarOf(HWND hwnd, int which) {
  Wnd* w = W(hwnd);
  if (!w) return nullptr;
  if (which == SB_CTL) {
    if (w->cls->proc != WNDPROC(&ScrollBarProc) || !w->control) return nullptr;
    return &static_cast<ControlBar*>(w->control.get())->bar;
  }
  if (which != SB_HORZ && which != SB_VERT) return nullptr;
  if (!w->scrollBars) w->scrollBars = std::make_shared<WindowBars>();
  auto* b = static_cast<WindowBars*>(w->scrollBars.get());
  return which == SB_HORZ ? &b->horz : &b->vert;
}

bool Vertical(Wnd* w) { return (w->style & SBS_VERT) != 0; }

// Geometry along the bar: arrow length, track start and end, thumb start.
struct Parts {
  int length, arrow, thumb, thumbStart;
};

Parts Measure(HWND hwnd) {
  Wnd* w = W(hwnd);
  auto* c = static_cast<ControlBar*>(w->control.get());
  RECT r;
  GetClientRect(hwnd, &r);
  Parts p{};
  p.length = Vertical(w) ? r.bottom : r.right;
  int thick = Vertical(w) ? r.right : r.bottom;
  p.arrow = std::min(thick, p.length / 2);
  p.thumb = p.arrow;
  int track = p.length - 2 * p.arrow - p.thumb;
  int range = c->bar.maxPos - c->bar.minPos;
  int pos = c->thumbDrag ? c->thumbPos : c->bar.pos;
  p.thumbStart = p.arrow + (range > 0 && track > 0 ? (pos - c->bar.minPos) * track / range : 0);
  return p;
}

void Tell(HWND hwnd, int code, int pos) {
  Wnd* w = W(hwnd);
  if (!w || !(w->style & WS_CHILD)) return;
  Send(w->parent, Vertical(w) ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code),
       MAKELPARAM(static_cast<WORD>(pos), hwnd));
}

int Along(HWND hwnd, LPARAM lParam) {
  Wnd* w = W(hwnd);
  return Vertical(w) ? static_cast<int16_t>(HIWORD(lParam)) : static_cast<int16_t>(LOWORD(lParam));
}

int PosAt(HWND hwnd, int at) {
  auto* c = ControlData<ControlBar>(hwnd);
  Parts p = Measure(hwnd);
  int track = p.length - 2 * p.arrow - p.thumb;
  int range = c->bar.maxPos - c->bar.minPos;
  if (track <= 0 || range <= 0) return c->bar.minPos;
  int v = c->bar.minPos + (at - p.arrow) * range / track;
  return std::clamp(v, c->bar.minPos, c->bar.maxPos);
}

void Changed(HWND hwnd, int which, BOOL redraw) {
  if (!redraw) return;
  if (which == SB_CTL) InvalidateRect(hwnd, nullptr, TRUE);
  else RedrawWindow(hwnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
}

void ShowWindowBar(HWND hwnd, int which, bool show) {
  Wnd* w = W(hwnd);
  if (!w) return;
  DWORD bits = (which == SB_HORZ ? WS_HSCROLL : which == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL);
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style) return;
  w->style = style;
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) w->control = std::make_shared<ControlBar>();
  auto* c = ControlData<ControlBar>(hwnd);
  if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (w->style & WS_TABSTOP) SetFocus(hwnd);
      if (!(c = ControlData<ControlBar>(hwnd))) return 0;
      Parts p = Measure(hwnd);
      int at = Along(hwnd, lParam);
      SetCapture(hwnd);
      if (at < p.arrow) c->trackCode = SB_LINEUP;
      else if (at >= p.length - p.arrow) c->trackCode = SB_LINEDOWN;
      else if (at < p.thumbStart) c->trackCode = SB_PAGEUP;
      else if (at >= p.thumbStart + p.thumb) c->trackCode = SB_PAGEDOWN;
      else {
        c->trackCode = SB_THUMBTRACK;
        c->thumbDrag = true;
        c->dragOffset = at - p.thumbStart;
        c->thumbPos = c->bar.pos;
        return 0;
      }
      Tell(hwnd, c->trackCode, 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (c->thumbDrag) {
        int pos = PosAt(hwnd, Along(hwnd, lParam) - c->dragOffset);
        if (pos != c->thumbPos) {
          c->thumbPos = pos;
          Tell(hwnd, SB_THUMBTRACK, pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (c->trackCode < 0) return 0;
      if (GetCapture() == hwnd) ReleaseCapture();
      if (!(c = ControlData<ControlBar>(hwnd))) return 0;
      if (c->thumbDrag) {
        c->thumbDrag = false;
        Tell(hwnd, SB_THUMBPOSITION, c->thumbPos);
      }
      if (!(c = ControlData<ControlBar>(hwnd))) return 0;
      c->trackCode = -1;
      Tell(hwnd, SB_ENDSCROLL, 0);
      return 0;
    case WM_KEYDOWN: {
      int code = -1;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      if (code >= 0) Tell(hwnd, code, 0);
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT ||
          wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
        Tell(hwnd, SB_ENDSCROLL, 0);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (w->style & WS_CHILD) Send(w->parent, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, CTLCOLOR_SCROLLBAR));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      w->control.reset();
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace win16::user

using namespace win16::user;

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  Bar* b = BarOf(hwnd, bar);
  if (!b) return 0;
  int old = b->pos;
  b->pos = std::clamp(pos, std::min(b->minPos, b->maxPos), std::max(b->minPos, b->maxPos));
  if (b->pos != old) Changed(hwnd, bar, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  Bar* b = BarOf(hwnd, bar);
  return b ? b->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  Bar* b = BarOf(hwnd, bar);
  if (!b) return;
  b->minPos = minPos;
  b->maxPos = maxPos;
  b->pos = std::clamp(b->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
  // A window's bar with an empty range goes away, and comes back with one.
  if (bar != SB_CTL) ShowWindowBar(hwnd, bar, minPos != maxPos);
  Changed(hwnd, bar, redraw);
}

void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  Bar* b = BarOf(hwnd, bar);
  if (minPos) *minPos = b ? b->minPos : 0;
  if (maxPos) *maxPos = b ? b->maxPos : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return;
  }
  ShowWindowBar(hwnd, bar, show != 0);
}
