// Rectangle sets and the rectangle functions of the API.
#include <algorithm>

#include "user_internal.h"
#include "win16/gdiview.h"

namespace win16::user {

// Right and bottom lie outside the rectangle, so equal edges are empty, and so are reversed ones.
bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT MakeRect(int l, int t, int r, int b) {
  // Coordinates are cut to 16 bits and wrap rather than saturate: 40000 becomes -25536.
  return RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
              static_cast<int16_t>(b)};
}

RECT Intersection(const RECT& a, const RECT& b) {
  RECT r = MakeRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom));
  // An empty result is normalised to zeros. Rectangles that merely touch, 0 to 10 and 10 to 20,
  // meet in nothing.
  if (RectEmpty(r)) r = RECT{};
  return r;
}

bool InRect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

Region::Region(const RECT& r) {
  // Empty rectangles are kept out of rects_, so an empty list is what an empty region looks like.
  if (!RectEmpty(r)) rects_.push_back(r);
}

RECT Region::Box() const {
  if (rects_.empty()) return RECT{};
  // Starts from the first rectangle; starting from zeros would stretch the box to the origin.
  RECT b = rects_[0];
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::Contains(POINT p) const {
  return std::any_of(rects_.begin(), rects_.end(), [&](const RECT& r) { return InRect(r, p); });
}

bool Region::Intersects(const RECT& r) const {
  return std::any_of(rects_.begin(), rects_.end(),
                     [&](const RECT& a) { return !RectEmpty(Intersection(a, r)); });
}

namespace {

// The parts of a that lie outside b (at most four rectangles).
void Cut(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  // The remainder of a is appended to out; when the two do not meet, a goes in whole.
  RECT i = Intersection(a, b);
  if (RectEmpty(i)) {
    out->push_back(a);
    return;
  }
  // Top and bottom strips take the full width and the side pieces just the height of the overlap,
  // so the pieces do not overlap. Cutting (3,3,6,6) from (0,0,10,10) gives (0,0,10,3),
  // (0,6,10,10), (0,3,3,6) and (6,3,10,6).
  if (a.top < i.top) out->push_back(MakeRect(a.left, a.top, a.right, i.top));
  if (i.bottom < a.bottom) out->push_back(MakeRect(a.left, i.bottom, a.right, a.bottom));
  if (a.left < i.left) out->push_back(MakeRect(a.left, i.top, i.left, i.bottom));
  if (i.right < a.right) out->push_back(MakeRect(i.right, i.top, a.right, i.bottom));
}

}  // namespace

void Region::Subtract(const RECT& r) {
  if (RectEmpty(r)) return;
  // One rectangle can turn into several, so the result is built in a new list and then swapped in.
  std::vector<RECT> out;
  for (const RECT& a : rects_) Cut(a, r, &out);
  rects_ = std::move(out);
}

void Region::Subtract(const Region& other) {
  for (const RECT& r : other.rects_) Subtract(r);
}

void Region::Union(const RECT& r) {
  if (RectEmpty(r)) return;
  // The new rectangle is whittled down by those already present and what remains is appended,
  // which keeps the list free of overlaps. Adding (5,0,15,10) to (0,0,10,10) appends (10,0,15,10).
  // Neighbours are not merged.
  std::vector<RECT> pieces{r};
  for (const RECT& a : rects_) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) Cut(p, a, &next);
    pieces = std::move(next);
    // The region already covers the new rectangle, so it stays as it is.
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Union(const Region& other) {
  for (const RECT& r : other.rects_) Union(r);
}

void Region::Intersect(const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& a : rects_) {
    RECT i = Intersection(a, r);
    if (!RectEmpty(i)) out.push_back(i);
  }
  rects_ = std::move(out);
}

void Region::Intersect(const Region& other) {
  // Pairs are intersected one by one. If neither list has overlaps the result has none either, so
  // no Union is needed.
  std::vector<RECT> out;
  for (const RECT& a : rects_)
    for (const RECT& b : other.rects_) {
      RECT i = Intersection(a, b);
      if (!RectEmpty(i)) out.push_back(i);
    }
  rects_ = std::move(out);
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) {
    // The sum is computed as int and cut back to 16 bits, so a large offset wraps.
    r.left = static_cast<int16_t>(r.left + dx);
    r.right = static_cast<int16_t>(r.right + dx);
    r.top = static_cast<int16_t>(r.top + dy);
    r.bottom = static_cast<int16_t>(r.bottom + dy);
  }
}


// A GDI region in this file's form, from the Windows 3.1 bytes of the
// object: scans of (count, top, bottom, count x values, count).
Region RegionFromGdi(HRGN rgn) {
  Region out;
  std::vector<BYTE> b = gdi::view::RegionBytes(rgn);
  // Reads a signed little-endian word without a bounds check; the callers below test the size
  // first.
  auto word = [&](size_t off) { return static_cast<int16_t>(b[off] | (b[off + 1] << 8)); };
  if (b.size() < 0x18) return out;
  int scans = word(0x0C);
  size_t off = 0x18;
  // The three words at the head of a scan take 6 bytes and must fit before they are read.
  for (int s = 0; s < scans && off + 6 <= b.size(); ++s) {
    int count = word(off);
    int top = word(off + 2), bottom = word(off + 4);
    // A scan takes 6 bytes of head, 2 per x value and 2 for the closing count, so one with two x
    // values is 12 bytes long. If the data ends early, the scans read so far are kept.
    if (off + 6 + 2 * static_cast<size_t>(count) + 2 > b.size()) break;
    // The x values come in left and right pairs, so a count of 4 gives two rectangles.
    for (int i = 0; i + 1 < count; i += 2)
      out.Union(MakeRect(word(off + 6 + 2 * i), top, word(off + 8 + 2 * i), bottom));
    off += 6 + 2 * static_cast<size_t>(count) + 2;
  }
  return out;
}

}  // namespace win16::user

using namespace win16::user;

void SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect) *rect = MakeRect(left, top, right, bottom);
}

void SetRectEmpty(LPRECT rect) {
  if (rect) *rect = RECT{};
}

void CopyRect(LPRECT to, LPCRECT from) {
  if (to && from) *to = *from;
}

// A null rectangle counts as empty.
BOOL IsRectEmpty(LPCRECT rect) { return !rect || RectEmpty(*rect); }

BOOL PtInRect(LPCRECT rect, POINT point) { return rect && InRect(*rect, point); }

void OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect) *rect = MakeRect(rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}

void InflateRect(LPRECT rect, int dx, int dy) {
  // Negative amounts shrink the rectangle, possibly past empty, since the edges are not checked.
  if (rect) *rect = MakeRect(rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}

BOOL IntersectRect(LPRECT dest, LPCRECT a, LPCRECT b) {
  // Worked out before dest is written, so dest may be the same rectangle as a or b. None of the
  // pointers may be null.
  RECT r = Intersection(*a, *b);
  *dest = r;
  return !RectEmpty(r);
}

BOOL UnionRect(LPRECT dest, LPCRECT a, LPCRECT b) {
  // An empty rectangle is ignored; taking its coordinates would stretch the result, often to the
  // origin.
  if (RectEmpty(*a)) {
    *dest = RectEmpty(*b) ? RECT{} : *b;
  } else if (RectEmpty(*b)) {
    *dest = *a;
  } else {
    *dest = MakeRect(std::min(a->left, b->left), std::min(a->top, b->top),
                     std::max(a->right, b->right), std::max(a->bottom, b->bottom));
  }
  return !RectEmpty(*dest);
}

BOOL SubtractRect(LPRECT dest, LPCRECT a, LPCRECT b) {
  // Only a whole side cut off leaves a rectangle; otherwise a is kept.
  RECT r = *a;
  RECT i = Intersection(*a, *b);
  if (!RectEmpty(i)) {
    // The overlap spans the full height, so a left or right slice comes off: (0,0,10,10) less
    // (6,-5,20,20) has the overlap (6,0,10,10) and leaves (0,0,6,10). If b covers a, left meets
    // right and the result is zeroed.
    if (i.top <= a->top && i.bottom >= a->bottom) {
      if (i.left <= a->left) r.left = i.right;
      else if (i.right >= a->right) r.right = i.left;
    } else if (i.left <= a->left && i.right >= a->right) {
      if (i.top <= a->top) r.top = i.bottom;
      else if (i.bottom >= a->bottom) r.bottom = i.top;
    }
  }
  *dest = RectEmpty(r) ? RECT{} : r;
  return !RectEmpty(*dest);
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
  // Edges are compared as they are, so two empty rectangles with different coordinates are not
  // equal.
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
