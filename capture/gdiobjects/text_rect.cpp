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
