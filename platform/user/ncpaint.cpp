// Drawing of the non-client area through GDI: frame, caption with its
// system-menu and size boxes, title, the menu bar's background.
#include <algorithm>

#include "user_internal.h"
#include "win16/gdi.h"

namespace win16::user {

// Paints a window's frame from the outside inwards, in coordinates that start at the window's own
// corner. DrawNonClient runs through border, caption, menu bar and scroll bars, and each caption
// box it draws shrinks the caption rectangle, so that the title gets what is left. The contents of
// the menu bar come from a painter registered through SetMenuBarPainter; until then the bar shows
// only its background. Thicknesses and heights must agree with CalcClientRect and HitTest, or the
// frame and the client area drift apart.
void DrawWindowScrollBar(HWND hwnd, HDC hdc, const RECT& r, bool vertical);  // scrollbar.cpp

namespace {

// Returned by reference so the setter can assign through it; null until a painter is set.
MenuBarPainter& Painter() {
  static MenuBarPainter p = nullptr;
  return p;
}

// The brush lives for this one call, so no GDI object is left behind.
void Fill(HDC hdc, const RECT& r, int color) {
  if (RectEmpty(r)) return;
  HBRUSH b = CreateSolidBrush(GetSysColor(color));
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

void Frame(HDC hdc, const RECT& r, int color) {
  if (RectEmpty(r)) return;
  HBRUSH b = CreateSolidBrush(GetSysColor(color));
  FrameRect(hdc, &r, b);
  DeleteObject(b);
}

// A triangle of rows narrowing by two pixels, pointing up or down.
void Triangle(HDC hdc, int cx, int top, int rows, bool up) {
  HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < rows; ++i) {
    // With four rows pointing up, half runs 0, 1, 2, 3 and the rows are 1, 3, 5 and 7 pixels wide;
    // pointing down, the same widths come in reverse.
    int half = up ? i : rows - 1 - i;
    RECT r = MakeRect(cx - half, top + i, cx + half + 1, top + i + 1);
    FillRect(hdc, &r, b);
  }
  DeleteObject(b);
}

void SizeBox(HDC hdc, const RECT& box, int kind) {  // 0 minimise, 1 maximise, 2 restore
  Fill(hdc, box, COLOR_BTNFACE);
  RECT shade = MakeRect(box.left, box.bottom - 2, box.right, box.bottom);
  Fill(hdc, shade, COLOR_BTNSHADOW);
  shade = MakeRect(box.right - 2, box.top, box.right, box.bottom);
  Fill(hdc, shade, COLOR_BTNSHADOW);
  // The two shadow columns on the right are left out of the centring: a box from 0 to 18 has its
  // arrow at 8.
  int cx = (box.left + box.right - 2) / 2;
  if (kind == 0) Triangle(hdc, cx, box.top + 6, 4, false);
  if (kind == 1) Triangle(hdc, cx, box.top + 5, 4, true);
  if (kind == 2) {
    Triangle(hdc, cx, box.top + 2, 4, true);
    Triangle(hdc, cx, box.top + 9, 4, false);
  }
}

}  // namespace

// Null removes the painter again, as DrawNonClient tests it before the call.
void SetMenuBarPainter(MenuBarPainter painter) { Painter() = painter; }

void DrawNonClient(Wnd* w) {
  if (!ReallyVisible(w) || IsDesktop(w)) return;
  HWND h = w->handle;
  HDC hdc = AcquireDC(w, true, nullptr);
  if (!hdc) return;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  RECT c = w->client;
  OffsetRect(&c, -w->rect.left, -w->rect.top);
  if (w->style & WS_MINIMIZE) {
    // An icon on the desktop: the class icon, or a plain framed box.
    RECT all = MakeRect(0, 0, width, height);
    Fill(hdc, all, COLOR_BACKGROUND);
    if (!w->cls->icon || !DrawIcon(hdc, 0, 0, w->cls->icon)) Frame(hdc, all, COLOR_WINDOWFRAME);
    ReleaseDC(h, hdc);
    return;
  }
  // Keeps the frame from painting over the client's contents. It comes after the icon case because
  // a minimised window's client rectangle is the whole window, and nothing would be drawn.
  ExcludeClipRect(hdc, c.left, c.top, c.right, c.bottom);
  RECT r = MakeRect(0, 0, width, height);
  // Border: the outer line, a band, and for thick frames an inner line.
  bool thick = (w->style & WS_THICKFRAME) != 0;
  int bx, by;
  Border(w->style, w->exStyle, &bx, &by);
  if (bx > 0) {
    Frame(hdc, r, COLOR_WINDOWFRAME);
    if (bx > 1) {
      int band = w->active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER;
      // Without a thick frame the band wears the caption colours instead of the border colours.
      if (!thick) band = w->active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
      RECT b = r;
      InflateRect(&b, -1, -1);
      // A thick frame 4 wide has the outer line, two band rings and the inner line; a dialog frame
      // of the same width has three band rings.
      for (int i = 1; i < bx - (thick ? 1 : 0); ++i) {
        Frame(hdc, b, band);
        InflateRect(&b, -1, -1);
      }
      if (thick) Frame(hdc, b, COLOR_WINDOWFRAME);
    }
  }
  int top = by;
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int size = GetSystemMetrics(SM_CXSIZE);
    // With SM_CYCAPTION 20 and by 4, the fill covers rows 4 to 21, the line is row 22 and top
    // becomes 23, the same as CalcClientRect's 4 + 20 - 1.
    RECT cap = MakeRect(bx, by, width - bx, by + GetSystemMetrics(SM_CYCAPTION) - 2);
    Fill(hdc, cap, w->active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    Fill(hdc, MakeRect(bx, cap.bottom, width - bx, cap.bottom + 1), COLOR_WINDOWFRAME);
    top = cap.bottom + 1;
    if (w->style & WS_SYSMENU) {
      RECT box = MakeRect(cap.left, cap.top, cap.left + size, cap.bottom);
      Fill(hdc, box, COLOR_BTNFACE);
      RECT bar = MakeRect(box.left + 3, box.top + 7, box.right - 3, box.top + 10);
      Fill(hdc, bar, COLOR_BTNHIGHLIGHT);
      Frame(hdc, bar, COLOR_BTNTEXT);
      Fill(hdc, MakeRect(box.right, cap.top, box.right + 1, cap.bottom), COLOR_WINDOWFRAME);
      cap.left = static_cast<int16_t>(box.right + 1);
    }
    // The maximise box is placed first since it sits rightmost; the minimise box then takes the
    // next place, or the corner if there is no maximise box.
    if (w->style & WS_MAXIMIZEBOX) {
      RECT box = MakeRect(cap.right - size, cap.top, cap.right, cap.bottom);
      SizeBox(hdc, box, (w->style & WS_MAXIMIZE) ? 2 : 1);
      Fill(hdc, MakeRect(box.left - 1, cap.top, box.left, cap.bottom), COLOR_WINDOWFRAME);
      cap.right = static_cast<int16_t>(box.left - 1);
    }
    if (w->style & WS_MINIMIZEBOX) {
      RECT box = MakeRect(cap.right - size, cap.top, cap.right, cap.bottom);
      SizeBox(hdc, box, 0);
      Fill(hdc, MakeRect(box.left - 1, cap.top, box.left, cap.bottom), COLOR_WINDOWFRAME);
      cap.right = static_cast<int16_t>(box.left - 1);
    }
    if (!w->text.empty() && !RectEmpty(cap)) {
      HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, GetSysColor(w->active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      int n = static_cast<int>(w->text.size());
      DWORD ext = GetTextExtent(hdc, w->text.c_str(), n);
      int tw = LOWORD(ext), th = HIWORD(ext);
      // A title wider than the space starts at the left edge, so clipping takes its end and not
      // its beginning.
      int x = std::max<int>(cap.left, (cap.left + cap.right - tw) / 2);
      int y = (cap.top + cap.bottom - th) / 2;
      ExtTextOut(hdc, x, y, ETO_CLIPPED, &cap, w->text.c_str(), static_cast<UINT>(n), nullptr);
      // The old font goes back before the DC is released.
      SelectObject(hdc, oldFont);
    }
  }
  if (w->menu && !(w->style & WS_CHILD)) {
    RECT bar = MakeRect(bx, top, width - bx, top + GetSystemMetrics(SM_CYMENU));
    Fill(hdc, bar, COLOR_MENU);
    Fill(hdc, MakeRect(bx, bar.bottom, width - bx, bar.bottom + 1), COLOR_WINDOWFRAME);
    if (Painter()) Painter()(h, hdc, bar);
  }
  if (w->style & WS_VSCROLL)
    DrawWindowScrollBar(h, hdc, MakeRect(c.right, c.top, width - bx, c.bottom), true);
  if (w->style & WS_HSCROLL)
    DrawWindowScrollBar(h, hdc, MakeRect(c.left, c.bottom, c.right, height - by), false);
  ReleaseDC(h, hdc);
}

}  // namespace win16::user
