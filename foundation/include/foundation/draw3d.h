// Raised bevels and one-pixel 3-D frames.
#pragma once

#include <win16.h>

class CEDraw3D {
 public:
  CEDraw3D() = default;

  // A bevel of width w: the light colour on the top and left, the dark
  // colour on the bottom and right. A rectangle no wider (taller) than 2w
  // gets no horizontal (vertical) inset.
  static void DrawBevel(HDC dc, const RECT& rect, int w, COLORREF light, COLORREF dark);
  // Light on the left and top edges, dark on the bottom and right; a
  // sunken frame passes the colours swapped.
  static void DrawFrame(HDC dc, const RECT& rect, COLORREF light, COLORREF dark);
  static void DrawFrameRect(HDC dc, const RECT& rect, COLORREF light, COLORREF dark) {
    DrawFrame(dc, rect, light, dark);
  }
  static void DrawGroupFrame(HDC dc, const RECT& rect, COLORREF light, COLORREF dark) {
    DrawFrame(dc, rect, light, dark);
  }
};
