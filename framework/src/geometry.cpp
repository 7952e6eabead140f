/*
 * Computes the intersection or union of two rectangles into the object, returning FALSE with an
 * empty rectangle when no area results.
 */
#include <algorithm>

#include <framework/geometry.h>

BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b) {
  // Edges that merely touch, 0..10 and 10..20, give left 10 and right 10, which is empty.
  CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
          std::min(a->bottom, b->bottom));
  if (r.IsRectEmpty()) {
    SetRectEmpty();
    return FALSE;
  }
  *this = r;
  return TRUE;
}

BOOL CRect::UnionRect(LPCRECT a, LPCRECT b) {
  bool aEmpty = CRect(*a).IsRectEmpty(), bEmpty = CRect(*b).IsRectEmpty();
  if (aEmpty && bEmpty) {
    SetRectEmpty();
    return FALSE;
  }
  if (aEmpty) {
    CopyRect(b);
  } else if (bEmpty) {
    CopyRect(a);
  } else {
    SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom));
  }
  return TRUE;
}
