// Region objects: creation, combination, tests, and painting regions.
#include "gdi_internal.h"

#include <climits>

namespace win16::gdi {
namespace {

RgnObj* R(HRGN h) { return Find<RgnObj>(h, ObjectType::Region); }

HRGN NewRegion(Region r) {
  auto o = std::make_unique<RgnObj>();
  o->type = ObjectType::Region;
  o->rgn = std::move(r);
  return AddObject(std::move(o));
}

Box Ordered(int l, int t, int r, int b) {
  return Box{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// A region's rectangles in logical coordinates of a DC, on its surface.
Region ToSurfaceRegion(DcObj& dc, const Region& r) {
  if (dc.s.mapMode == MM_TEXT) {
    Region out = r;
    IPoint o = ToSurface(dc, 0, 0);
    out.Offset(o.x, o.y);
    return out;
  }
  std::vector<Span> spans;
  Region out;
  r.ForEachRect(Box{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2}, [&](const Box& b) {
    IPoint a = ToSurface(dc, b.left, b.top), z = ToSurface(dc, b.right, b.bottom);
    out = Region::Combine(out, Region(Ordered(a.x, a.y, z.x, z.y)), Region::Op::Or);
  });
  return out;
}

}  // namespace

std::vector<Span> SpansOf(const Region& r) {
  std::vector<Span> spans;
  for (const Band& b : r.Bands())
    for (int32_t y = b.top; y < b.bottom; ++y)
      for (size_t i = 0; i < b.xs.size(); i += 2) spans.push_back(Span{y, b.xs[i], b.xs[i + 1]});
  return spans;
}

// Only the part that can show becomes spans: a region from a movie can be
// tens of thousands of rows high.
void PaintRegion(DcObj& dc, const Region& r, const Pattern& pat, int rop2) {
  PaintSpans(dc, SpansOf(r.Intersect(Composite(dc).Bounds())), pat, rop2, false);
}

HRGN CreateRectRgnImpl(int l, int t, int r, int b) { return NewRegion(Region(Ordered(l, t, r, b))); }

HRGN CreateRectRgnIndirectImpl(const RECT* r) {
  return r ? CreateRectRgnImpl(r->left, r->top, r->right, r->bottom) : 0;
}

HRGN CreateEllipticRgnImpl(int l, int t, int r, int b) {
  return NewRegion(Region::FromSpans(EllipseSpans(Ordered(l, t, r, b))));
}

HRGN CreateEllipticRgnIndirectImpl(const RECT* r) {
  return r ? CreateEllipticRgnImpl(r->left, r->top, r->right, r->bottom) : 0;
}

HRGN CreateRoundRectRgnImpl(int l, int t, int r, int b, int w, int h) {
  return NewRegion(Region::FromSpans(RoundRectSpans(Ordered(l, t, r, b), w, h)));
}

HRGN CreatePolyPolygonRgnImpl(const POINT* pts, const int* counts, int polygons, int mode) {
  if (!pts || !counts || polygons <= 0) return 0;
  std::vector<std::vector<IPoint>> polys;
  size_t k = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0) return 0;
    std::vector<IPoint> poly;
    for (int j = 0; j < counts[i]; ++j, ++k) poly.push_back(IPoint{pts[k].x, pts[k].y});
    polys.push_back(std::move(poly));
  }
  return NewRegion(Region::FromSpans(PolygonSpans(polys, mode)));
}

HRGN CreatePolygonRgnImpl(const POINT* pts, int count, int mode) {
  int counts[1] = {count};
  return CreatePolyPolygonRgnImpl(pts, counts, 1, mode);
}

void SetRectRgnImpl(HRGN h, int l, int t, int r, int b) {
  if (RgnObj* o = R(h); o && !o->internal) o->rgn = Region(Ordered(l, t, r, b));
}

int CombineRgnImpl(HRGN dest, HRGN a, HRGN b, int mode) {
  RgnObj* d = R(dest);
  RgnObj* ra = R(a);
  if (!d || !ra || d->internal) return ERROR;
  if (mode == RGN_COPY) {
    d->rgn = ra->rgn;
    return d->rgn.Complexity();
  }
  RgnObj* rb = R(b);
  if (!rb || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
  d->rgn = Region::Combine(ra->rgn, rb->rgn, Region::Op(mode));
  return d->rgn.Complexity();
}

int OffsetRgnImpl(HRGN h, int x, int y) {
  RgnObj* o = R(h);
  if (!o || o->internal) return ERROR;
  o->rgn.Offset(x, y);
  return o->rgn.Complexity();
}

int GetRgnBoxImpl(HRGN h, RECT* rect) {
  RgnObj* o = R(h);
  if (!o || !rect) return ERROR;
  Box b = o->rgn.Bounds();
  *rect = RECT{int16_t(b.left), int16_t(b.top), int16_t(b.right), int16_t(b.bottom)};
  return o->rgn.Complexity();
}

BOOL EqualRgnImpl(HRGN a, HRGN b) {
  RgnObj* ra = R(a);
  RgnObj* rb = R(b);
  if (!ra || !rb) return ERROR;
  return ra->rgn == rb->rgn ? TRUE : FALSE;
}

BOOL PtInRegionImpl(HRGN h, int x, int y) {
  RgnObj* o = R(h);
  return o && o->rgn.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegionImpl(HRGN h, const RECT* r) {
  RgnObj* o = R(h);
  if (!o || !r) return FALSE;
  return o->rgn.Intersects(Ordered(r->left, r->top, r->right, r->bottom)) ? TRUE : FALSE;
}

BOOL FillRgnImpl(HDC hdc, HRGN h, HBRUSH brush) {
  RgnObj* o = R(h);
  DcObj* dc = DrawingDc(hdc);
  if (!dc || !o || !Find<BrushObj>(brush, ObjectType::Brush)) return FALSE;
  PaintRegion(*dc, ToSurfaceRegion(*dc, o->rgn), RealizeBrush(*dc, brush), dc->s.rop2);
  return TRUE;
}

BOOL PaintRgnImpl(HDC hdc, HRGN h) {
  DcObj* dc = DrawingDc(hdc);
  RgnObj* o = R(h);
  if (!dc || !o) return FALSE;
  PaintRegion(*dc, ToSurfaceRegion(*dc, o->rgn), RealizeBrush(*dc, dc->s.brush), dc->s.rop2);
  return TRUE;
}

BOOL InvertRgnImpl(HDC hdc, HRGN h) {
  DcObj* dc = DrawingDc(hdc);
  RgnObj* o = R(h);
  if (!dc || !o) return FALSE;
  PaintRegion(*dc, ToSurfaceRegion(*dc, o->rgn), SolidPattern(0), R2_NOT);
  return TRUE;
}

// The frame is what the region loses when it is eroded by the frame's
// width and height.
namespace {

// The points whose whole neighbourhood of radius k along one axis lies in
// the region: the intersection of its copies moved by -k..k. Erosions add
// up, and one by 2p is the erosion by p moved both ways and intersected.
Region Erode(const Region& region, int32_t k, bool horizontal) {
  auto moved = [horizontal](const Region& from, int32_t d) {
    Region m = from;
    if (horizontal)
      m.Offset(d, 0);
    else
      m.Offset(0, d);
    return m;
  };
  auto both = [](const Region& a, const Region& b) { return Region::Combine(a, b, Region::Op::And); };
  Region result = region;
  int32_t left = k;
  while (left > 0 && !result.Empty()) {
    Region e = both(both(result, moved(result, 1)), moved(result, -1));
    int32_t p = 1;
    while (p <= left / 2 && !e.Empty()) {
      e = both(moved(e, p), moved(e, -p));
      p *= 2;
    }
    result = e;
    left -= p;
  }
  return result;
}

}  // namespace

BOOL FrameRgnImpl(HDC hdc, HRGN h, HBRUSH brush, int w, int hh) {
  DcObj* dc = DrawingDc(hdc);
  RgnObj* o = R(h);
  if (!dc || !o || !Find<BrushObj>(brush, ObjectType::Brush) || w < 0 || hh < 0) return FALSE;
  Region r = ToSurfaceRegion(*dc, o->rgn);
  int32_t dw = std::max(1, std::abs(ScaleX(dc->s, w))), dh = std::max(1, std::abs(ScaleY(dc->s, hh)));
  // Whether a visible pixel is frame depends on the region no further than
  // the frame's width and height from it, so the rest is left out.
  Box seen = dc->vis.Bounds();
  if (seen.Empty()) return TRUE;
  const int64_t margin = 2;
  seen = Box{int32_t(std::max<int64_t>(INT32_MIN, int64_t(seen.left) - dw - margin)),
             int32_t(std::max<int64_t>(INT32_MIN, int64_t(seen.top) - dh - margin)),
             int32_t(std::min<int64_t>(INT32_MAX, int64_t(seen.right) + dw + margin)),
             int32_t(std::min<int64_t>(INT32_MAX, int64_t(seen.bottom) + dh + margin))};
  r = r.Intersect(seen);
  // What stays inside is the region eroded by the frame's width and
  // height; erosions compose, so wide frames take a few steps, not one per
  // pixel.
  Region inner2 = Erode(Erode(r, dw, true), dh, false);
  Region frame = Region::Combine(r, inner2, Region::Op::Diff);
  PaintRegion(*dc, frame, RealizeBrush(*dc, brush), dc->s.rop2);
  return TRUE;
}

}  // namespace win16::gdi
