// Drawing shared by the controls and the menus, all through GDI's exports.
#include <algorithm>

#include "dialogs_internal.h"
#include "win16/gdi.h"

namespace win16::user {

// Empty and inverted rectangles draw nothing, which lets callers pass the result of their
// arithmetic unchecked. The brush lives only for this call.
void FillSys(HDC hdc, const RECT& r, int color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(GetSysColor(color));
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

void FrameSys(HDC hdc, const RECT& r, int color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(GetSysColor(color));
  FrameRect(hdc, &r, b);
  DeleteObject(b);
}

void FillBox(HDC hdc, int left, int top, int right, int bottom, int color) {
  FillSys(hdc, MakeRect(left, top, right, bottom), color);
}

// Asks the window given in to, or else a child's parent, through WM_CTLCOLOR. That window may set
// the text and background colours in hdc and return a brush; if it returns 0, the system colours
// are set here instead. Callers paint with the brush but don't delete it.
HBRUSH ControlColors(HWND control, HDC hdc, int kind, HWND to) {
  Wnd* w = W(control);
  HBRUSH brush = 0;
  if (!to && w && (w->style & WS_CHILD)) to = w->parent;
  if (to && IsWindow(to)) brush = static_cast<HBRUSH>(Send(to, WM_CTLCOLOR, hdc, MAKELPARAM(control, kind)));
  if (!brush) {
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    brush = SysColorBrush(kind == CTLCOLOR_SCROLLBAR ? COLOR_SCROLLBAR : COLOR_WINDOW);
  }
  return brush;
}

// Returns the object that was selected before; the caller selects it back when it has finished
// drawing.
HGDIOBJ SelectControlFont(HWND control, HDC hdc) {
  HFONT f = static_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
  return SelectObject(hdc, f ? f : GetStockObject(SYSTEM_FONT));
}

void DrawRaised(HDC hdc, const RECT& r, bool pressed) {
  FillSys(hdc, r, COLOR_BTNFACE);
  if (pressed) {
    // Pushed in: the shadow moves to the top and left edges.
    FillBox(hdc, r.left, r.top, r.right, r.top + 1, COLOR_BTNSHADOW);
    FillBox(hdc, r.left, r.top, r.left + 1, r.bottom, COLOR_BTNSHADOW);
    return;
  }
  FillBox(hdc, r.left, r.top, r.right - 1, r.top + 1, COLOR_BTNHIGHLIGHT);
  FillBox(hdc, r.left, r.top, r.left + 1, r.bottom - 1, COLOR_BTNHIGHLIGHT);
  // The shadow is two pixels wide against one for the highlight, and each starts one pixel in. On
  // a 20 by 20 button the top right and bottom left corner pixels therefore keep the face colour,
  // where light and shadow meet.
  FillBox(hdc, r.left + 1, r.bottom - 2, r.right, r.bottom, COLOR_BTNSHADOW);
  FillBox(hdc, r.right - 2, r.top + 1, r.right, r.bottom, COLOR_BTNSHADOW);
}

// Draws one ring per step, going inwards. On a 10 by 10 rectangle the outer ring's lines run from
// 1 to 8, leaving the four corner pixels untouched; the second ring is complete.
void DrawRoundedFrame(HDC hdc, const RECT& r, int thickness) {
  for (int i = 0; i < thickness; ++i) {
    int cut = i == 0 ? 1 : 0;  // the outer line leaves the corners out
    FillBox(hdc, r.left + i + cut, r.top + i, r.right - i - cut, r.top + i + 1, COLOR_WINDOWFRAME);
    FillBox(hdc, r.left + i + cut, r.bottom - i - 1, r.right - i - cut, r.bottom - i, COLOR_WINDOWFRAME);
    FillBox(hdc, r.left + i, r.top + i + cut, r.left + i + 1, r.bottom - i - cut, COLOR_WINDOWFRAME);
    FillBox(hdc, r.right - i - 1, r.top + i + cut, r.right - i, r.bottom - i - cut, COLOR_WINDOWFRAME);
  }
}

// Draws the text and returns the box it occupies, which can be smaller than r. Text 40 by 16
// centred both ways in 100 by 20 gives left 30, top 2, right 70, bottom 18.
RECT DrawLabel(HDC hdc, const std::string& text, RECT r, UINT format, bool enabled, int color) {
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(enabled ? color : COLOR_GRAYTEXT));
  RECT calc = r;
  // Measures only. The vertical flags are removed so that the size is taken from the top of r, and
  // the position is worked out below.
  DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &calc, (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
  int w = calc.right - calc.left, h = calc.bottom - calc.top;
  RECT at = r;
  if (format & DT_CENTER) at.left = static_cast<int16_t>(r.left + (r.right - r.left - w) / 2);
  else if (format & DT_RIGHT) at.left = static_cast<int16_t>(r.right - w);
  if (format & DT_VCENTER) at.top = static_cast<int16_t>(r.top + (r.bottom - r.top - h) / 2);
  at.right = static_cast<int16_t>(at.left + w);
  at.bottom = static_cast<int16_t>(at.top + h);
  if (!text.empty()) {
    RECT draw = r;
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &draw, format);
  }
  return at;
}

}  // namespace win16::user
