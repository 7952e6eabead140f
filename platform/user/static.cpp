// STATIC: texts, icons, rectangles and frames.
#include "dialogs_internal.h"

namespace win16::user {
namespace {

// Lives in the window's control slot from WM_NCCREATE to WM_NCDESTROY. It only holds the handles:
// dropping it frees neither font nor icon.
struct StaticState {
  HFONT font = 0;
  HICON icon = 0;
};

// The low four bits pick one kind and the higher ones are independent flags, so 0x82 is SS_RIGHT
// (2) with SS_NOPREFIX (0x80).
DWORD Kind(Wnd* w) { return w->style & 0x0F; }

// The colour of the rectangles and frames: black is the frame colour,
// grey the desktop's, white the window's.
int ShapeColor(DWORD kind) {
  switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME: return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME: return COLOR_BACKGROUND;
    default: return COLOR_WINDOW;
  }
}

void Paint(HWND hwnd, HDC dc, StaticState* s) {
  Wnd* w = W(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  DWORD k = Kind(w);
  switch (k) {
    case SS_ICON:
      if (s->icon) DrawIcon(dc, 0, 0, s->icon);
      return;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
      FillSys(dc, r, ShapeColor(k));
      return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
      FrameSys(dc, r, ShapeColor(k));
      return;
    default:
      break;
  }
  // Only SS_LEFT, SS_CENTER, SS_RIGHT, SS_SIMPLE and SS_LEFTNOWORDWRAP go on to draw text; kinds
  // unknown here draw nothing.
  if (k > SS_RIGHT && k != SS_SIMPLE && k != SS_LEFTNOWORDWRAP) return;
  HBRUSH brush = ControlColors(hwnd, dc, CTLCOLOR_STATIC);
  HGDIOBJ oldFont = SelectControlFont(hwnd, dc);
  // SS_SIMPLE skips the fill and draws its text opaque below, so the text brings its own
  // background.
  if (k != SS_SIMPLE) FillRect(dc, &r, brush);
  UINT fmt = DT_EXPANDTABS;
  if (k == SS_LEFT) fmt |= DT_WORDBREAK;
  if (k == SS_CENTER) fmt |= DT_WORDBREAK | DT_CENTER;
  if (k == SS_RIGHT) fmt |= DT_WORDBREAK | DT_RIGHT;
  // Assigns instead of adding, which drops tab expansion for SS_SIMPLE. SS_NOPREFIX is tested
  // afterwards and so still counts.
  if (k == SS_SIMPLE) fmt = DT_SINGLELINE;
  if (w->style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  SetBkMode(dc, k == SS_SIMPLE ? OPAQUE : TRANSPARENT);
  // Must follow ControlColors, so that grey replaces whatever text colour was chosen there.
  if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  if (!w->text.empty()) DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &r, fmt);
  SelectObject(dc, oldFont);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) w->control = std::make_shared<StaticState>();
  auto* s = ControlData<StaticState>(hwnd);
  // Messages that come before WM_NCCREATE or after the state is dropped get default handling, so
  // the cases below can use s unchecked.
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      if (Kind(w) == SS_ICON) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // For an icon static the window text is the name of the icon resource, loaded from the
        // creator's instance.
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
      // Lets mouse hits fall through to the window beneath, so a label doesn't swallow clicks.
      return HTTRANSPARENT;
    case STM_SETICON: {
      HICON old = s->icon;
      s->icon = static_cast<HICON>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The previous icon goes back to the caller and isn't destroyed here. Setting 0 clears the
      // icon, and Paint then draws none.
      return old;
    }
    case STM_GETICON:
      return s->icon;
    case WM_SETTEXT: {
      // The default procedure has to run first to store the new text; only then is a repaint worth
      // asking for.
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
      Paint(hwnd, dc, s);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erasing is done, which keeps the default procedure from filling first. Paint
      // fills the client area itself for rectangles and for text other than SS_SIMPLE.
      return 1;
    case WM_NCDESTROY:
      // This may free what s points to, so nothing after it may use s.
      w->control.reset();
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace win16::user
