#include "text_rect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Add one half and truncate, as the original rounding did.
int16_t RoundHalfUp(double v) { return static_cast<int16_t>(static_cast<long>(v + 0.5)); }

}  // namespace

void RotateRect(int escapement, int16_t x, int16_t y, RECT* rect) {
  double angle = escapement * (-std::numbers::pi / 1800.0);
  double c = std::cos(angle);
  double s = std::sin(angle);
  const int16_t px[4] = {rect->left, rect->right, rect->right, rect->left};
  const int16_t py[4] = {rect->top, rect->top, rect->bottom, rect->bottom};
  int16_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    double dx = px[i] - x;
    double dy = py[i] - y;
    auto nx = static_cast<int16_t>(x + RoundHalfUp(dx * c - dy * s));
    auto ny = static_cast<int16_t>(y + RoundHalfUp(dy * c + dx * s));
    if (i == 0 || nx < minX) minX = nx;
    if (i == 0 || nx > maxX) maxX = nx;
    if (i == 0 || ny < minY) minY = ny;
    if (i == 0 || ny > maxY) maxY = ny;
  }
  *rect = {static_cast<int16_t>(minX - 1), static_cast<int16_t>(minY - 1), static_cast<int16_t>(maxX + 1),
           static_cast<int16_t>(maxY + 1)};
}

namespace {

int Sign(int16_t a, int16_t b) { return (a < 0) != (b < 0) ? -1 : 1; }

}  // namespace

void TextRect(HDC hdc, int16_t x, int16_t y, int16_t widthOverride, RECT* rect, int count, LPCSTR text,
              int escapement) {
  DWORD we = GetWindowExt(hdc);
  DWORD ve = GetViewportExt(hdc);
  int sx = Sign(static_cast<int16_t>(LOWORD(we)), static_cast<int16_t>(LOWORD(ve)));
  int sy = Sign(static_cast<int16_t>(HIWORD(we)), static_cast<int16_t>(HIWORD(ve)));
  DWORD extent = GetTextExtent(hdc, text, count);
  int cx = static_cast<int16_t>(LOWORD(extent));
  int cy = static_cast<int16_t>(HIWORD(extent));
  int w = widthOverride != 0 ? widthOverride : cx;
  UINT align = GetTextAlign(hdc);
  int left, right, top, bottom;
  if ((align & TA_CENTER) == TA_CENTER) {
    left = x - sx * (w / 2);
    right = x + sx * (w / 2);
  } else if (align & TA_RIGHT) {
    right = x;
    left = x - sx * w;
  } else {
    left = x;
    right = x + sx * w;
  }
  if ((align & TA_BASELINE) == TA_BASELINE) {
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    bottom = y + tm.tmDescent;
    top = bottom - sy * cy;
  } else if (align & TA_BOTTOM) {
    bottom = y;
    top = y - sy * cy;
  } else {
    top = y;
    bottom = y + sy * cy;
  }
  if (count != 0) {
    right += sx;
    bottom += sy;
  }
  *rect = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
  if (escapement != 0) RotateRect(escapement, x, y, rect);
}

void ExtTextRect(HDC hdc, int16_t x, int16_t y, RECT* rect, const int* widths, int count, LPCSTR text,
                 const RECT* optionRect, UINT options, int escapement) {
  if (optionRect && (options & ETO_OPAQUE) && (options & ETO_CLIPPED)) {
    *rect = *optionRect;
    return;
  }
  int sum = 0;
  if (widths)
    for (int i = 0; i < count; ++i) sum += widths[i];
  TextRect(hdc, x, y, static_cast<int16_t>(sum), rect, count, text, escapement);
  if (!optionRect) return;
  RECT r = *rect;
  if ((options & ETO_OPAQUE) || ((options & ETO_CLIPPED) && escapement != 0))
    UnionRect(rect, &r, optionRect);
  else if (options & ETO_CLIPPED)
    IntersectRect(rect, &r, optionRect);
}
