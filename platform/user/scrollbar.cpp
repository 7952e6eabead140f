// SCROLLBAR controls and the scroll bars of windows.
#include <algorithm>

#include "dialogs_internal.h"

namespace win16::user {
namespace {

// minPos may be greater than maxPos, since SetScrollRange stores them as given; the setters keep
// pos between the two.
struct Bar {
  int minPos = 0;
  int maxPos = 0;
  int pos = 0;
};

// State of a SCROLLBAR control, held in w->control. Dragging changes thumbPos and not bar.pos; the
// position itself moves when someone calls SetScrollPos.
struct ControlBar {
  Bar bar;
  int trackCode = -1;  // the part being pressed, or -1
  bool thumbDrag = false;
  int dragOffset = 0;
  int thumbPos = 0;
};

// Both bars of a window start with the range 0 to 100.
struct WindowBars {
  Bar horz{0, 100, 0};
  Bar vert{0, 100, 0};
};

Bar* BarOf(HWND hwnd, int which) {
  Wnd* w = W(hwnd);
  if (!w) return nullptr;
  if (which == SB_CTL) {
    // w->control carries no type, so the class procedure is checked before the cast.
    if (w->cls->proc != WNDPROC(&ScrollBarProc) || !w->control) return nullptr;
    return &static_cast<ControlBar*>(w->control.get())->bar;
  }
  if (which != SB_HORZ && which != SB_VERT) return nullptr;
  // Made on first request. The pointer returned points into this object and is good just as long
  // as the window keeps it.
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
  // Arrows are square unless the bar is too short: 16 thick and 20 long gives arrows of 10.
  p.arrow = std::min(thick, p.length / 2);
  p.thumb = p.arrow;
  // The distance the thumb's start can travel. A bar 100 long and 16 thick has 100 - 32 - 16 = 52.
  int track = p.length - 2 * p.arrow - p.thumb;
  int range = c->bar.maxPos - c->bar.minPos;
  // During a drag the thumb is placed by the mouse and not by the position the program has set.
  int pos = c->thumbDrag ? c->thumbPos : c->bar.pos;
  // For position 50 in 0 to 100 with a travel of 52, the start is 16 + 26 = 42. An empty range or
  // no travel puts the thumb right after the first arrow and avoids dividing by zero.
  p.thumbStart = p.arrow + (range > 0 && track > 0 ? (pos - c->bar.minPos) * track / range : 0);
  return p;
}

void Tell(HWND hwnd, int code, int pos) {
  Wnd* w = W(hwnd);
  // Without WS_CHILD there is no parent to notify. The window is looked up again because callers
  // may have run other code since.
  if (!w || !(w->style & WS_CHILD)) return;
  Send(w->parent, Vertical(w) ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code),
       MAKELPARAM(static_cast<WORD>(pos), hwnd));
}

int Along(HWND hwnd, LPARAM lParam) {
  Wnd* w = W(hwnd);
  // Signed, because under capture the mouse can be left of or above the control.
  return Vertical(w) ? static_cast<int16_t>(HIWORD(lParam)) : static_cast<int16_t>(LOWORD(lParam));
}

// The inverse of Measure: at is where the thumb would start. With the numbers there, 42 gives (42
// - 16) * 100 / 52 = 50.
int PosAt(HWND hwnd, int at) {
  auto* c = ControlData<ControlBar>(hwnd);
  Parts p = Measure(hwnd);
  int track = p.length - 2 * p.arrow - p.thumb;
  int range = c->bar.maxPos - c->bar.minPos;
  if (track <= 0 || range <= 0) return c->bar.minPos;
  int v = c->bar.minPos + (at - p.arrow) * range / track;
  // The mouse may be dragged past either end, so the result is held within the range.
  return std::clamp(v, c->bar.minPos, c->bar.maxPos);
}

void Changed(HWND hwnd, int which, BOOL redraw) {
  if (!redraw) return;
  // A control is painted in its own client area, while a window's bar is part of the frame and
  // needs RDW_FRAME.
  if (which == SB_CTL) InvalidateRect(hwnd, nullptr, TRUE);
  else RedrawWindow(hwnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
}

void ShowWindowBar(HWND hwnd, int which, bool show) {
  Wnd* w = W(hwnd);
  if (!w) return;
  // A value other than SB_HORZ or SB_VERT stands for both bars.
  DWORD bits = (which == SB_HORZ ? WS_HSCROLL : which == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL);
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  // Without a change of style the frame need not be recalculated.
  if (style == w->style) return;
  w->style = style;
  // SWP_FRAMECHANGED has the client area worked out again with or without the bar; the other flags
  // keep place, size, order and activation.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A triangle pointing away from the bar's middle, centred in r.
void Arrow(HDC dc, const RECT& r, bool vertical, bool towardStart) {
  int cx = (r.left + r.right) / 2 - 1, cy = (r.top + r.bottom) / 2 - 1;
  // Four one-pixel rows of width 1, 3, 5 and 7, growing toward the middle of the bar for the start
  // arrow and in the reverse order for the end arrow.
  for (int i = 0; i < 4; ++i) {
    int d = towardStart ? i : 3 - i;  // half width of this row
    if (vertical) FillBox(dc, cx - d, cy - 2 + i, cx + d + 1, cy - 1 + i, COLOR_BTNTEXT);
    else FillBox(dc, cx - 2 + i, cy - d, cx - 1 + i, cy + d + 1, COLOR_BTNTEXT);
  }
}

void Button(HDC dc, RECT r, bool pressed) {
  FrameSys(dc, r, COLOR_WINDOWFRAME);
  InflateRect(&r, -1, -1);
  DrawRaised(dc, r, pressed);
}

}  // namespace

void DrawScrollBarParts(HDC dc, const RECT& r, bool vertical, int arrow, int thumbStart, int thumb,
                        bool showThumb, int pressed, HBRUSH track) {
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  auto span = [&](int a, int b) {
    return vertical ? MakeRect(r.left, r.top + a, r.right, r.top + b) : MakeRect(r.left + a, r.top, r.left + b, r.bottom);
  };
  // Neighbouring parts share their one-pixel frame lines.
  RECT t = span(arrow - 1, length - arrow + 1);
  if (track) FillRect(dc, &t, track);
  else FillSys(dc, t, COLOR_SCROLLBAR);
  FrameSys(dc, t, COLOR_WINDOWFRAME);
  RECT a = span(0, arrow), b = span(length - arrow, length);
  Button(dc, a, pressed == SB_LINEUP);
  Button(dc, b, pressed == SB_LINEDOWN);
  // A pressed arrow shifts its triangle by a pixel; the button under it has already been drawn in
  // place.
  if (pressed == SB_LINEUP) OffsetRect(&a, 1, 1);
  if (pressed == SB_LINEDOWN) OffsetRect(&b, 1, 1);
  Arrow(dc, a, vertical, true);
  Arrow(dc, b, vertical, false);
  // The thumb is drawn last, over the track, and a pixel longer at both ends to share frame lines
  // when it touches an arrow.
  if (showThumb && thumb > 0) Button(dc, span(thumbStart - 1, thumbStart + thumb + 1), false);
}

void DrawWindowScrollBar(HWND hwnd, HDC dc, const RECT& r, bool vertical) {
  Bar* bar = BarOf(hwnd, vertical ? SB_VERT : SB_HORZ);
  if (!bar) return;
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  int thick = vertical ? r.right - r.left : r.bottom - r.top;
  // This geometry must agree with TrackWindowScrollBar, which works it out again for the mouse;
  // otherwise presses would land on the wrong part.
  int arrow = std::min(thick, length / 2);
  int thumb = arrow;
  int trackLen = length - 2 * arrow - thumb;
  int range = bar->maxPos - bar->minPos;
  int start = arrow + (range > 0 && trackLen > 0 ? (bar->pos - bar->minPos) * trackLen / range : 0);
  Wnd* w = W(hwnd);
  // A disabled window, an empty range or a bar with no room to move shows no thumb.
  bool show = range > 0 && trackLen > 0 && w && !(w->style & WS_DISABLED);
  DrawScrollBarParts(dc, r, vertical, arrow, start, thumb, show, -1, 0);
}

namespace {

constexpr UINT kRepeatTimer = 0xFFF0;
constexpr UINT kFirstRepeat = 400;  // ms before a held arrow repeats
constexpr UINT kNextRepeat = 100;

// The part of a bar at a distance along it: an SB_ code, or SB_THUMBTRACK.
int PartAt(int at, int length, int arrow, int thumbStart, int thumb) {
  // Arrows are tested first. With length 100, arrows of 16 and the thumb from 42 to 58, 41 is page
  // up, 42 the thumb, 58 page down and 84 the end arrow.
  if (at < arrow) return SB_LINEUP;
  if (at >= length - arrow) return SB_LINEDOWN;
  if (at < thumbStart) return SB_PAGEUP;
  if (at >= thumbStart + thumb) return SB_PAGEDOWN;
  return SB_THUMBTRACK;
}

}  // namespace

// The press on a window's own scroll bar: arrows and the track repeat
// while held, the thumb follows the mouse; the window hears WM_VSCROLL or
// WM_HSCROLL as a scroll-bar control's parent would.
void TrackWindowScrollBar(HWND hwnd, bool vertical, POINT press) {
  Wnd* w = W(hwnd);
  Bar* bar = BarOf(hwnd, vertical ? SB_VERT : SB_HORZ);
  if (!w || !bar || (w->style & WS_DISABLED)) return;
  int bx, by;
  Border(w->style, w->exStyle, &bx, &by);
  // Window coordinates of the bar, as the frame draws it.
  RECT c = w->client;
  // Client and window rectangles are both screen ones; taking off the window's corner gives
  // coordinates that suit the window DC.
  OffsetRect(&c, -w->rect.left, -w->rect.top);
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  // The bar fills the strip between the client edge and the window border.
  RECT r = vertical ? MakeRect(c.right, c.top, width - bx, c.bottom) : MakeRect(c.left, c.bottom, c.right, height - by);
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  int thick = vertical ? r.right - r.left : r.bottom - r.top;
  int arrow = std::min(thick, length / 2), thumb = arrow;
  int trackLen = length - 2 * arrow - thumb;
  UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
  // Mouse points are in screen coordinates, so the window's corner and then the bar's start are
  // taken off.
  auto along = [&](POINT p) { return vertical ? p.y - w->rect.top - r.top : p.x - w->rect.left - r.left; };
  // bar is captured by reference, so these helpers follow it when the loop below fetches it again.
  auto thumbAt = [&](int pos) {
    int range = bar->maxPos - bar->minPos;
    return arrow + (range > 0 && trackLen > 0 ? (pos - bar->minPos) * trackLen / range : 0);
  };
  auto draw = [&](int pressed, int pos) {
    // A DC is taken for each drawing and given back at once, since window procedures run in
    // between.
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    Wnd* now = W(hwnd);
    bool show = now && bar->maxPos > bar->minPos && trackLen > 0;
    DrawScrollBarParts(dc, r, vertical, arrow, thumbAt(pos), thumb, show, pressed, 0);
    ReleaseDC(hwnd, dc);
  };
  int part = PartAt(along(press), length, arrow, thumbAt(bar->pos), thumb);
  bool dragging = part == SB_THUMBTRACK;
  // No thumb is shown in this state, so there is nothing to drag; it also guards the division by
  // trackLen below.
  if (dragging && (bar->maxPos <= bar->minPos || trackLen <= 0)) return;
  // Where on the thumb the mouse took hold, so the thumb does not jump to the pointer on the first
  // move.
  int grab = along(press) - thumbAt(bar->pos);
  int trackPos = bar->pos;
  // Capture brings in moves from outside the window, and losing it is one of the ways the loop
  // ends.
  SetCapture(hwnd);
  if (!dragging) {
    draw(part, bar->pos);
    // The first step happens at once; the timer adds the longer wait before repeats begin.
    Send(hwnd, message, static_cast<WPARAM>(part), 0);
    if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
  }
  POINT last = press;
  for (;;) {
    // Handlers called during the loop may destroy the window or take the capture away.
    if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      // Tested before WaitMessage, which returns at once for an ending task and would leave this
      // loop spinning.
      if (kernel::TaskIsEnding(0)) break;
      WaitMessage();
      continue;
    }
    if (m.message == WM_QUIT) {
      // The quit flag was removed by PeekMessage, so it is set again for the program's own message
      // loop.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (CallMsgFilter(&m, MSGF_SCROLLBAR)) continue;
    if (m.message == WM_LBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE) {
      last = m.pt;
      if (dragging) {
        // Read anew on each move because the program may change the range while it handles the
        // notifications.
        int range = bar->maxPos - bar->minPos;
        int pos = bar->minPos + (along(last) - grab - arrow) * range / trackLen;
        pos = std::clamp(pos, bar->minPos, bar->maxPos);
        // Several pixels can map to one position; the window hears about real changes only.
        if (pos != trackPos) {
          trackPos = pos;
          // Drawn at the dragged position, because bar->pos stays as it was until the program sets
          // it.
          draw(-1, trackPos);
          Send(hwnd, message, SB_THUMBTRACK, MAKELPARAM(static_cast<WORD>(trackPos), 0));
        }
      }
    } else if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == kRepeatTimer) {
      // Repeats while the mouse stays on the part pressed.
      if ((bar = BarOf(hwnd, vertical ? SB_VERT : SB_HORZ)) &&
          PartAt(along(last), length, arrow, thumbAt(bar->pos), thumb) == part) {
        Send(hwnd, message, static_cast<WPARAM>(part), 0);
        // The handler may have closed the window, and then bar no longer points to anything.
        if (!IsWindow(hwnd)) break;
        draw(part, bar->pos);
      }
      // Setting the same timer again replaces the first, longer delay with the repeat interval,
      // even while the mouse is off the part.
      SetTimer(hwnd, kRepeatTimer, kNextRepeat, nullptr);
    } else if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
               (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
      // Other input waits until the bar lets go.
    } else {
      // Paints, other timers and posted messages still reach their windows while the button is
      // held.
      DispatchMessage(&m);
    }
  }
  if (!IsWindow(hwnd)) return;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  // A drag ends with its final position, then SB_ENDSCROLL follows as it does for the other parts.
  if (dragging) Send(hwnd, message, SB_THUMBPOSITION, MAKELPARAM(static_cast<WORD>(trackPos), 0));
  if (!IsWindow(hwnd)) return;
  Send(hwnd, message, SB_ENDSCROLL, 0);
  // Drawn unpressed at the position the program has set, so a thumb whose drag was ignored goes
  // back.
  if ((bar = BarOf(hwnd, vertical ? SB_VERT : SB_HORZ)) && IsWindow(hwnd)) draw(-1, bar->pos);
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  // The state is made with the first message that needs it; without it, messages go to
  // DefWindowProc.
  if (msg == WM_NCCREATE) w->control = std::make_shared<ControlBar>();
  auto* c = ControlData<ControlBar>(hwnd);
  if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (w->style & WS_TABSTOP) SetFocus(hwnd);
      // SetFocus sends messages that may destroy the control, so its state is fetched again.
      if (!(c = ControlData<ControlBar>(hwnd))) return 0;
      Parts p = Measure(hwnd);
      int at = Along(hwnd, lParam);
      SetCapture(hwnd);
      // The same order of tests as in PartAt, so that the timer can compare its result with
      // trackCode.
      if (at < p.arrow) c->trackCode = SB_LINEUP;
      else if (at >= p.length - p.arrow) c->trackCode = SB_LINEDOWN;
      else if (at < p.thumbStart) c->trackCode = SB_PAGEUP;
      else if (at >= p.thumbStart + p.thumb) c->trackCode = SB_PAGEDOWN;
      else {
        c->trackCode = SB_THUMBTRACK;
        c->thumbDrag = true;
        // Kept so that the point first grabbed stays under the mouse.
        c->dragOffset = at - p.thumbStart;
        c->thumbPos = c->bar.pos;
        // Taking hold of the thumb notifies nobody and starts no timer; the parent hears from
        // WM_MOUSEMOVE.
        return 0;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      Tell(hwnd, c->trackCode, 0);
      if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
      return 0;
    }
    case WM_TIMER: {
      if (wParam != kRepeatTimer) break;
      // A timer message may still arrive after the button is released; a thumb drag does not
      // repeat.
      if (c->trackCode < 0 || c->thumbDrag) {
        KillTimer(hwnd, kRepeatTimer);
        return 0;
      }
      // Repeats while the mouse stays on the part pressed.
      POINT p;
      // WM_TIMER carries no client position, so the cursor is asked where it is now.
      GetCursorPos(&p);
      ScreenToClient(hwnd, &p);
      Parts parts = Measure(hwnd);
      int at = Vertical(w) ? p.y : p.x;
      if (PartAt(at, parts.length, parts.arrow, parts.thumbStart, parts.thumb) == c->trackCode)
        Tell(hwnd, c->trackCode, 0);
      // The parent may have destroyed the control. The timer is set again even off the part, so
      // repeating resumes when the mouse returns.
      if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, kNextRepeat, nullptr);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (c->thumbDrag) {
        int pos = PosAt(hwnd, Along(hwnd, lParam) - c->dragOffset);
        // Moves that leave the position unchanged are not reported.
        if (pos != c->thumbPos) {
          c->thumbPos = pos;
          Tell(hwnd, SB_THUMBTRACK, pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      // A release without a press that began here is ignored.
      if (c->trackCode < 0) return 0;
      KillTimer(hwnd, kRepeatTimer);
      InvalidateRect(hwnd, nullptr, FALSE);
      if (GetCapture() == hwnd) ReleaseCapture();
      // Releasing the capture can run other code, so the state is fetched again.
      if (!(c = ControlData<ControlBar>(hwnd))) return 0;
      if (c->thumbDrag) {
        // Ended before the parent is told, so that Measure goes back to the position the parent
        // sets in reply.
        c->thumbDrag = false;
        Tell(hwnd, SB_THUMBPOSITION, c->thumbPos);
      }
      if (!(c = ControlData<ControlBar>(hwnd))) return 0;
      // Reset before SB_ENDSCROLL, so a repaint made by the parent's handler shows no pressed
      // arrow.
      c->trackCode = -1;
      Tell(hwnd, SB_ENDSCROLL, 0);
      return 0;
    case WM_KEYDOWN: {
      int code = -1;
      // Both pairs of arrow keys work on either kind of bar, since the orientation is not
      // consulted.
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
      HBRUSH track = ControlColors(hwnd, dc, CTLCOLOR_SCROLLBAR);
      RECT r;
      GetClientRect(hwnd, &r);
      Parts p = Measure(hwnd);
      int track2 = p.length - 2 * p.arrow - p.thumb;
      // The same conditions as for a window's bar, so a disabled control shows no thumb.
      bool show = c->bar.maxPos > c->bar.minPos && track2 > 0 && !(w->style & WS_DISABLED);
      DrawScrollBarParts(dc, r, Vertical(w), p.arrow, p.thumbStart, p.thumb, show, c->trackCode, track);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      // The state goes before the default handling; later messages find none and take the default
      // path.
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
  // The inner min and max put the limits in order, as clamp needs when the range is reversed. In a
  // range of 0 to 100, 150 becomes 100.
  b->pos = std::clamp(pos, std::min(b->minPos, b->maxPos), std::max(b->minPos, b->maxPos));
  if (b->pos != old) Changed(hwnd, bar, redraw);
  // Returns the former position; 0 can also mean that there is no such bar.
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
  // The old position is pulled into the new range: 80 becomes 50 when the range shrinks to 0 to
  // 50.
  b->pos = std::clamp(b->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
  // A window's bar with an empty range goes away, and comes back with one.
  if (bar != SB_CTL) ShowWindowBar(hwnd, bar, minPos != maxPos);
  Changed(hwnd, bar, redraw);
}

void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  Bar* b = BarOf(hwnd, bar);
  // Either pointer may be null, and a missing bar reports 0 for both ends.
  if (minPos) *minPos = b ? b->minPos : 0;
  if (maxPos) *maxPos = b ? b->maxPos : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) {
    // A control is a window of its own, so it is shown or hidden whole; a window's bar is a style
    // bit.
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return;
  }
  ShowWindowBar(hwnd, bar, show != 0);
}
