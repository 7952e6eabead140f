// The non-client area and DefWindowProc.
#include <algorithm>
#include <cstring>

#include "user_internal.h"
#include "win16/gdi.h"

namespace win16::user {

// Works out where a window's frame ends and its client area begins, names the part a point hits
// and gives the default answer to window messages. A press on the caption, its minimise and
// maximise boxes or a thick frame goes from OnNcLButtonDown to OnSysCommand as a WM_SYSCOMMAND
// sent to the window, so its own procedure can step in before anything moves. Menus go to a
// registered handler and scroll bars to their own tracker. Sent messages can destroy the window,
// so a Wnd needed after such a call is looked up again by its handle.
void TrackWindowScrollBar(HWND hwnd, bool vertical, POINT press);  // scrollbar.cpp

namespace {

// Null until SetMenuBarHandler is called, so each use tests it first.
MenuBarHandler& MenuHandler() {
  static MenuBarHandler h = nullptr;
  return h;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together; testing for any bit would take a plain border
// for a caption.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

}  // namespace

// Border thickness of a window of these styles.
void Border(DWORD style, DWORD exStyle, int* bx, int* by) {
  // The order decides when styles combine. A thick frame wins over the rest, and WS_DLGFRAME
  // counts as a dialog frame only without WS_BORDER, so a full caption alone gets the single-line
  // border.
  if (style & WS_THICKFRAME) {
    *bx = GetSystemMetrics(SM_CXFRAME);
    *by = GetSystemMetrics(SM_CYFRAME);
  } else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME) {
    *bx = GetSystemMetrics(SM_CXDLGFRAME);
    *by = GetSystemMetrics(SM_CYDLGFRAME);
  } else if (style & WS_BORDER) {
    *bx = GetSystemMetrics(SM_CXBORDER);
    *by = GetSystemMetrics(SM_CYBORDER);
  } else {
    *bx = *by = 0;
  }
}

namespace {


}  // namespace

void SetMenuBarHandler(MenuBarHandler handler) { MenuHandler() = handler; }

// Caption: SM_CYCAPTION rows counting the line under it, which replaces the
// top border line. Menu bar: SM_CYMENU rows and a line.
RECT CalcClientRect(DWORD style, DWORD exStyle, bool menu, const RECT& window) {
  // An icon has no frame; all of it is client area.
  if (style & WS_MINIMIZE) return window;
  int bx, by;
  Border(style, exStyle, &bx, &by);
  RECT r = MakeRect(window.left + bx, window.top + by, window.right - bx, window.bottom - by);
  // A window at top 0 with a one-pixel border and SM_CYCAPTION 20 has its client start at 1 + 20 -
  // 1 = 20.
  if (HasCaption(style)) r.top = static_cast<int16_t>(r.top + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER));
  if (menu && !(style & WS_CHILD))
    r.top = static_cast<int16_t>(r.top + GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER));
  // The bar shares one pixel with the border line: for a right edge of 200, a border of 1 and a
  // bar of 17, the client ends at 200 - 1 - 17 + 1 = 183.
  if (style & WS_VSCROLL) r.right = static_cast<int16_t>(r.right - GetSystemMetrics(SM_CXVSCROLL) + (bx ? 1 : 0));
  if (style & WS_HSCROLL) r.bottom = static_cast<int16_t>(r.bottom - GetSystemMetrics(SM_CYHSCROLL) + (by ? 1 : 0));
  // A window too small for its parts gets an empty client area instead of an inverted one.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

LRESULT HitTest(Wnd* w, POINT p) {
  const RECT& wr = w->rect;
  if (!InRect(wr, p)) return HTNOWHERE;
  // Tested before the client area, which for an icon is the whole window; as caption, a press on
  // it can start a move.
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  if (InRect(w->client, p)) return HTCLIENT;
  int bx, by;
  Border(w->style, w->exStyle, &bx, &by);
  if (w->style & WS_THICKFRAME) {
    RECT inner = MakeRect(wr.left + bx, wr.top + by, wr.right - bx, wr.bottom - by);
    if (!InRect(inner, p)) {
      // Corners reach as far along the edge as a caption box is wide.
      int cx = GetSystemMetrics(SM_CXSIZE), cy = GetSystemMetrics(SM_CYSIZE);
      // With SM_CXSIZE 18 and the left edge at 100, a press on the top edge at x 110 is HTTOPLEFT
      // and one at 130 is HTTOP.
      bool left = p.x < wr.left + cx, right = p.x >= wr.right - cx;
      bool top = p.y < wr.top + cy, bottom = p.y >= wr.bottom - cy;
      if (p.y < inner.top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
      if (p.y >= inner.bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
      if (p.x < inner.left) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
      return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
  }
  int top = wr.top + by;
  if (HasCaption(w->style)) {
    // Leaves out the line under the caption; top then steps over it to where the menu bar begins.
    int captionBottom = top + GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYBORDER);
    if (p.y >= top && p.y < captionBottom && p.x >= wr.left + bx && p.x < wr.right - bx) {
      int cx = GetSystemMetrics(SM_CXSIZE);
      if ((w->style & WS_SYSMENU) && p.x < wr.left + bx + cx) return HTSYSMENU;
      int right = wr.right - bx;
      if (w->style & WS_MAXIMIZEBOX) {
        if (p.x >= right - cx) return HTMAXBUTTON;
        // The minimise box is looked for left of the maximise box, or in the corner when there is
        // none, as DrawNonClient places them.
        right -= cx;
      }
      if ((w->style & WS_MINIMIZEBOX) && p.x >= right - cx && p.x < right) return HTMINBUTTON;
      return HTCAPTION;
    }
    top = captionBottom + GetSystemMetrics(SM_CYBORDER);
  }
  if (w->menu && !(w->style & WS_CHILD) && p.y >= top && p.y < w->client.top) return HTMENU;
  if ((w->style & WS_VSCROLL) && p.x >= w->client.right && p.y >= w->client.top &&
      p.y < w->client.bottom)
    return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && p.y >= w->client.bottom && p.x >= w->client.left &&
      p.x < w->client.right)
    return HTHSCROLL;
  // What is left over is border, including the corner where two scroll bars meet.
  return HTBORDER;
}

namespace {

HCURSOR SizeCursor(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return LoadCursor(0, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return LoadCursor(0, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return LoadCursor(0, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return LoadCursor(0, IDC_SIZENESW);
    default: return ArrowCursor();
  }
}

LRESULT OnSetCursor(Wnd* w, HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if ((w->style & WS_CHILD) && W(w->parent) && !IsDesktop(W(w->parent))) {
    if (Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    // The parent's procedure may have destroyed this window; TRUE then ends the handling.
    if (!(w = W(hwnd))) return TRUE;
  }
  int hit = static_cast<int16_t>(LOWORD(lParam));
  UINT mouseMsg = HIWORD(lParam);
  if (hit == HTERROR) {
    if (mouseMsg == WM_LBUTTONDOWN || mouseMsg == WM_RBUTTONDOWN || mouseMsg == WM_MBUTTONDOWN)
      MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    if (w->cls->cursor) {
      SetCursor(w->cls->cursor);
      return TRUE;
    }
    // A class without a cursor leaves the shape to the program.
    return FALSE;
  }
  SetCursor(SizeCursor(hit));
  return FALSE;
}

void OnNcLButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam) {
  Wnd* w = W(hwnd);
  // The halves are read as signed, since a window may reach left of or above the screen.
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  switch (static_cast<int16_t>(hit)) {
    case HTCAPTION:
      // The nonzero low digit tells OnSysCommand that the mouse started the move and lParam holds
      // the press.
      Send(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      break;
    case HTSYSMENU:
      if (MenuHandler()) MenuHandler()(hwnd, WM_NCLBUTTONDOWN, p);
      break;
    case HTMENU:
      if (MenuHandler()) MenuHandler()(hwnd, WM_NCLBUTTONDOWN, p);
      break;
    case HTMINBUTTON:
      Send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
      break;
    case HTVSCROLL:
    case HTHSCROLL:
      TrackWindowScrollBar(hwnd, static_cast<int16_t>(hit) == HTVSCROLL, p);
      break;
    case HTMAXBUTTON:
      Send(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      // Edges are numbered from 1 in the low digit: HTLEFT, 10, gives SC_SIZE + 1 and
      // HTBOTTOMRIGHT, 17, gives SC_SIZE + 8.
      if (w->style & WS_THICKFRAME)
        Send(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(SC_SIZE + hit - HTLEFT + 1), lParam);
      break;
    default: break;
  }
}

LRESULT OnSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  // The low four bits carry the edge or the mouse mark and are masked off to find the command.
  switch (wParam & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE: {
      int hit = HTCAPTION;
      // Undoes the numbering of OnNcLButtonDown: 8 + 10 - 1 is 17, HTBOTTOMRIGHT again.
      if ((wParam & 0xFFF0) == SC_SIZE) hit = static_cast<int>(wParam & 0x000F) + HTLEFT - 1;
      // A zero low digit means the command came without a press on the frame, so tracking starts
      // at the cursor and sizing takes the bottom right corner.
      if (!(wParam & 0x000F)) {
        GetCursorPos(&p);
        if ((wParam & 0xFFF0) == SC_SIZE) hit = HTBOTTOMRIGHT;
      }
      if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && (wParam & 0xFFF0) == SC_SIZE) break;
      TrackMoveSize(w, hit, p);
      break;
    }
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_CLOSE:
      // Sent as WM_CLOSE, which the program may refuse by not passing it on.
      if (!(w->cls->style & CS_NOCLOSE)) Send(hwnd, WM_CLOSE, 0, 0);
      break;
    case SC_MOUSEMENU:
    case SC_KEYMENU:
      // For SC_KEYMENU, p.x holds the mnemonic that WM_SYSCHAR put in lParam, or 0 for the bare
      // menu key.
      if (MenuHandler()) MenuHandler()(hwnd, static_cast<UINT>(wParam & 0xFFF0), p);
      break;
    default: break;
  }
  return 0;
}

}  // namespace

// The modal move or size loop of a caption or frame press. The outline is
// drawn inverted while the mouse moves; the window moves once, at the end.
void TrackMoveSize(Wnd* w, int hit, POINT start) {
  HWND hwnd = w->handle;
  bool sizing = hit != HTCAPTION;
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{static_cast<int16_t>(GetSystemMetrics(SM_CXMINTRACK)),
                             static_cast<int16_t>(GetSystemMetrics(SM_CYMINTRACK))};
  mmi.ptMaxTrackSize = POINT{static_cast<int16_t>(ScreenWidth() + 2 * GetSystemMetrics(SM_CXFRAME)),
                             static_cast<int16_t>(ScreenHeight() + 2 * GetSystemMetrics(SM_CYFRAME))};
  mmi.ptMaxSize = mmi.ptMaxTrackSize;
  if (sizing) {
    // The window may change the limits filled in above before the drag begins.
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!(w = W(hwnd))) return;
  }
  RECT orig = w->rect;
  RECT cur = orig;
  SetCapture(hwnd);
  // Drawing the same outline twice takes it away, so cur must always be the rectangle now on
  // screen, up to the last call after the loop.
  DrawTrackFrame(cur);
  bool accept = false;
  auto track = [&](POINT p) {
    // Measured from the press and applied to orig, not to cur, so a stretch beyond the limits
    // leaves no error when the mouse comes back.
    int dx = p.x - start.x, dy = p.y - start.y;
    RECT r = orig;
    if (!sizing) {
      OffsetRect(&r, dx, dy);
    } else {
      if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left = static_cast<int16_t>(r.left + dx);
      if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) r.right = static_cast<int16_t>(r.right + dx);
      if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top = static_cast<int16_t>(r.top + dy);
      if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) r.bottom = static_cast<int16_t>(r.bottom + dy);
      int width = std::clamp<int>(r.right - r.left, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
      int height = std::clamp<int>(r.bottom - r.top, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
      // The opposite edge stays put when the size is clamped: dragging the left edge of 100..300
      // to 280 with a minimum of 100 gives 200..300.
      if (r.left != orig.left) r.left = static_cast<int16_t>(r.right - width);
      else r.right = static_cast<int16_t>(r.left + width);
      if (r.top != orig.top) r.top = static_cast<int16_t>(r.bottom - height);
      else r.bottom = static_cast<int16_t>(r.top + height);
    }
    if (!EqualRect(&r, &cur)) {
      DrawTrackFrame(cur);
      cur = r;
      DrawTrackFrame(cur);
    }
  };
  for (;;) {
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      // With the queue empty, this is where a dying task or a destroyed window ends the loop
      // instead of waiting for input.
      if (win16::kernel::TaskIsEnding(0) || !W(hwnd)) break;
      WaitMessage();
      continue;
    }
    if (m.message == WM_QUIT) {
      // The quit message has been taken off the queue, so it is posted again for the program's own
      // loop.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (CallMsgFilter(&m, sizing ? MSGF_SIZE : MSGF_MOVE)) continue;
    if (m.message == WM_MOUSEMOVE) {
      track(m.pt);
    } else if (m.message == WM_LBUTTONUP) {
      track(m.pt);
      accept = true;
      break;
    } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      if (m.wParam == VK_RETURN) {
        accept = true;
        break;
      }
      if (m.wParam == VK_ESCAPE) break;
    } else if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
               (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
      // Other input is swallowed while tracking.
    } else {
      // Paint, timer and other messages still go out, so other windows stay alive during the drag.
      DispatchMessage(&m);
    }
    // Another window taking the capture cancels the drag, and accept stays false.
    if (GetCapture() != hwnd) break;
  }
  DrawTrackFrame(cur);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!accept || !(w = W(hwnd)) || EqualRect(&cur, &orig)) return;
  // Tracking runs in screen coordinates, while SetWindowPos wants them relative to the parent.
  POINT o = ParentOrigin(w);
  SetWindowPos(hwnd, 0, cur.left - o.x, cur.top - o.y, cur.right - cur.left, cur.bottom - cur.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (sizing ? 0 : SWP_NOSIZE));
}

}  // namespace win16::user

using namespace win16::user;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* r = reinterpret_cast<RECT*>(lParam);
      if (r) *r = CalcClientRect(w->style, w->exStyle, w->menu != 0, *r);
      return 0;
    }
    case WM_NCHITTEST:
      return HitTest(w, POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
    case WM_NCPAINT:
      DrawNonClient(w);
      return 0;
    case WM_NCACTIVATE:
      // Stored first because DrawNonClient picks the colours from it.
      w->active = wParam != 0;
      if (ReallyVisible(w)) DrawNonClient(w);
      return TRUE;
    case WM_ERASEBKGND:
      return EraseBackground(w, static_cast<HDC>(wParam));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair marks the window as painted; without it WM_PAINT would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      if (ReallyVisible(w) && (w->style & WS_CAPTION) == WS_CAPTION) DrawNonClient(w);
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // Room is kept for the final zero: a buffer of 5 gets four characters and the result is 4.
      // The test for 0 above keeps the subtraction from wrapping.
      size_t n = std::min<size_t>(w->text.size(), wParam - 1u);
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETCURSOR:
      return OnSetCursor(w, hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && W(w->parent) && !IsDesktop(W(w->parent))) {
        // The parent is asked first, and a nonzero answer from it stands.
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // The high word of lParam is nonzero for a minimised window, which takes no focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam) && !(w->style & WS_MINIMIZE)) {
        HWND f = GetFocus();
        // Focus already on the window or one of its children is left where it is.
        if (f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      OnNcLButtonDown(hwnd, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (static_cast<int16_t>(wParam) == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        Send(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (static_cast<int16_t>(wParam) == HTSYSMENU)
        Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_SYSCOMMAND:
      return OnSysCommand(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN: {
      // Alt pressed and let go with no key between, or F10, enters the
      // menu bar when the key goes up.
      State& s = S();
      // Bit 30 is set when the key was already down, so Alt repeating after another key does not
      // arm the menu again.
      bool repeat = (lParam & (1L << 30)) != 0;
      if (wParam == VK_MENU) {
        if (!repeat) s.menuKeyAlone = true;
      } else {
        s.menuKeyAlone = false;
      }
      s.f10Down = wParam == VK_F10;
      // Bit 29 says that Alt is held.
      if (wParam == VK_F4 && (lParam & (1L << 29))) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    }
    case WM_KEYDOWN:
      S().menuKeyAlone = S().f10Down = false;
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      State& s = S();
      // Read before the flags are cleared, so one press enters the menu at most once.
      bool enter = (wParam == VK_MENU && s.menuKeyAlone) || (wParam == VK_F10 && s.f10Down);
      s.menuKeyAlone = s.f10Down = false;
      // The menu bar belongs to the top-level window, even when a child has the focus.
      if (Wnd* top = TopLevelOf(w); enter && top && !IsDesktop(top))
        Send(top->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_SYSCHAR:
      // Alt and a letter opens the menu with that mnemonic.
      if (Wnd* top = TopLevelOf(w); top && !IsDesktop(top) && wParam != VK_RETURN && wParam != VK_ESCAPE)
        Send(top->handle, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      POINT o = ParentOrigin(w);
      if (!(wp->flags & SWP_NOMOVE))
        Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left - o.x, w->client.top - o.y));
      // The WM_MOVE handler may have destroyed the window.
      if (!(w = W(hwnd))) return 0;
      if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
        WPARAM type = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                      : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                 : SIZE_RESTORED;
        // A frame change without a new size sends WM_SIZE only to a minimised window.
        if (!(wp->flags & SWP_NOSIZE) || (w->style & WS_MINIMIZE))
          Send(hwnd, WM_SIZE, type,
               MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      return 0;
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_CTLCOLOR: {
      // Controls draw in the window colours; scroll bars in their own.
      HDC hdc = static_cast<HDC>(wParam);
      if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR) {
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        return SysColorBrush(COLOR_SCROLLBAR);
      }
      SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
      SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      return SysColorBrush(COLOR_WINDOW);
    }
    default:
      return 0;
  }
}
