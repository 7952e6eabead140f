/*
 * Draws rectangle edges that look raised, with one colour on the left and top and the other on the
 * right and bottom; swapping the colours makes them look sunken. Each method makes its own pens
 * and brushes and selects the old ones back before deleting them, since an object still selected
 * in a DC must not be deleted.
 */
#include "foundation/draw3d.h"

void CEDraw3D::DrawBevel(HDC dc, const RECT& r, int w, COLORREF light, COLORREF dark) {
  // The bevel needs more room than both sides take together, or it shrinks to a line on that axis:
  // a width of 10 allows w = 4 (10 > 8) but not w = 5.
  int bx = r.right - r.left > 2 * w ? w : 0;
  int by = r.bottom - r.top > 2 * w ? w : 0;
  auto pt = [](int x, int y) { return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}; };

  HPEN lightPen = CreatePen(PS_SOLID, 1, light);
  HBRUSH lightBrush = CreateSolidBrush(light);
  HGDIOBJ oldPen = SelectObject(dc, lightPen);
  HGDIOBJ oldBrush = SelectObject(dc, lightBrush);
  const POINT topLeft[6] = {pt(r.left, r.bottom),          pt(r.left, r.top),
                            pt(r.right, r.top),            pt(r.right - bx, r.top + by),
                            pt(r.left + bx, r.top + by),   pt(r.left + bx, r.bottom - by)};
  Polygon(dc, topLeft, 6);

  HPEN darkPen = CreatePen(PS_SOLID, 1, dark);
  HBRUSH darkBrush = CreateSolidBrush(dark);
  SelectObject(dc, darkPen);
  SelectObject(dc, darkBrush);
  // Both shapes share the slanted edges at the bottom left and top right corners. This one is
  // drawn second, so its colour wins there.
  const POINT bottomRight[6] = {pt(r.left, r.bottom),           pt(r.right, r.bottom),
                                pt(r.right, r.top),             pt(r.right - bx, r.top + by),
                                pt(r.right - bx, r.bottom - by), pt(r.left + bx, r.bottom - by)};
  Polygon(dc, bottomRight, 6);

  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(lightPen);
  DeleteObject(lightBrush);
  DeleteObject(darkPen);
  DeleteObject(darkBrush);
}

void CEDraw3D::DrawFrame(HDC dc, const RECT& r, COLORREF light, COLORREF dark) {
  HPEN lightPen = CreatePen(PS_SOLID, 1, light);
  HGDIOBJ oldPen = SelectObject(dc, lightPen);
  // The lines lie on r.right and r.bottom themselves, one pixel further out than a fill of r would
  // reach. Both paths start at the bottom left, so the dark pen takes that pixel.
  MoveTo(dc, r.left, r.bottom);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right, r.top);

  HPEN darkPen = CreatePen(PS_SOLID, 1, dark);
  SelectObject(dc, darkPen);
  MoveTo(dc, r.left, r.bottom);
  LineTo(dc, r.right, r.bottom);
  LineTo(dc, r.right, r.top);

  SelectObject(dc, oldPen);
  DeleteObject(lightPen);
  DeleteObject(darkPen);
}
