// CPoint, CSize and CRect over the Win16 structures (16-bit coordinates).
#pragma once

#include <win16/types.h>

// Adds constructors, operators and rectangle arithmetic to the plain Win16 SIZE, POINT and RECT,
// without adding fields, so the objects can stand in for the structures in API calls. Sums are
// worked out in int and cut to 16 bits when stored: 40000 becomes -25536. Nothing reports such a
// wrap, so callers must keep coordinates within -32768 to 32767.
class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx_, int cy_) : SIZE{static_cast<int16_t>(cx_), static_cast<int16_t>(cy_)} {}
  CSize(SIZE s) : SIZE(s) {}  // NOLINT
  bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(const SIZE& s) const { return !(*this == s); }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
};

class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x_, int y_) : POINT{static_cast<int16_t>(x_), static_cast<int16_t>(y_)} {}
  CPoint(POINT p) : POINT(p) {}  // NOLINT
  // A point packed in a DWORD (x in the low word), as messages carry it.
  explicit CPoint(DWORD packed)
      : POINT{static_cast<int16_t>(LOWORD(packed)), static_cast<int16_t>(HIWORD(packed))} {}
  void Offset(int dx, int dy) {
    x = static_cast<int16_t>(x + dx);
    y = static_cast<int16_t>(y + dy);
  }
  bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
  bool operator!=(const POINT& p) const { return !(*this == p); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  // Two points give a distance, hence a CSize; subtracting a SIZE gives a moved point.
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
  CPoint& operator+=(SIZE s) {
    Offset(s.cx, s.cy);
    return *this;
  }
  CPoint& operator-=(SIZE s) {
    Offset(-s.cx, -s.cy);
    return *this;
  }
};

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b)
      : RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
             static_cast<int16_t>(b)} {}
  CRect(const RECT& r) : RECT(r) {}  // NOLINT
  CRect(POINT topLeft, SIZE size)
      : CRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy) {}

  // The int result can exceed 16 bits: from left -20000 to right 20000 it is 40000, while Size()
  // would store -25536.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Lets a CRect be passed without & where a RECT pointer is wanted, including calls that fill it
  // in.
  operator LPRECT() { return this; }          // NOLINT
  operator LPCRECT() const { return this; }   // NOLINT

  // Empty: no area (right <= left or bottom <= top). Null: all zero.
  BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
  // Stricter than empty: (5, 5, 5, 5) is empty but not null.
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // The right and bottom edges lie outside the rectangle.
  BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

  void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void CopyRect(LPCRECT r) { *static_cast<RECT*>(this) = *r; }
  BOOL EqualRect(LPCRECT r) const {
    return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
  }
  // Moves all four edges, so the width grows by twice dx: (10, 10, 20, 20) inflated by 2 and 3
  // becomes (8, 7, 22, 23). Edges are not reordered, so deflating a width of 10 by 6 leaves left
  // 16 and right 14, which counts as empty.
  void InflateRect(int dx, int dy) { SetRect(left - dx, top - dy, right + dx, bottom + dy); }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void OffsetRect(int dx, int dy) { SetRect(left + dx, top + dy, right + dx, bottom + dy); }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  // FALSE and an empty rectangle when the two do not overlap.
  BOOL IntersectRect(LPCRECT a, LPCRECT b);
  // The smallest rectangle holding both; empty ones do not count.
  BOOL UnionRect(LPCRECT a, LPCRECT b);

  bool operator==(const RECT& r) const { return EqualRect(&r); }
  bool operator!=(const RECT& r) const { return !EqualRect(&r); }
  CRect& operator+=(POINT p) {
    OffsetRect(p.x, p.y);
    return *this;
  }
  CRect& operator-=(POINT p) {
    OffsetRect(-p.x, -p.y);
    return *this;
  }
  CRect& operator&=(const RECT& r) {
    // A copy, because this object is about to be overwritten with the result.
    CRect a(*this);
    IntersectRect(&a, &r);
    return *this;
  }
  // Since empty rectangles do not count, a bounding box can be gathered by starting from a default
  // CRect.
  CRect& operator|=(const RECT& r) {
    CRect a(*this);
    UnionRect(&a, &r);
    return *this;
  }
};
