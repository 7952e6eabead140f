// Lines and filled shapes with the Win16 rasterisation rules: a line never
// draws its end point; a shape covers its bounding box without the right
// and bottom edges; the pen outlines, the brush fills the inside.
#include <cmath>
#include <cstdlib>

#include "gdi_internal.h"

namespace win16::gdi {
namespace {

// Drawing calls are recorded when the DC is a metafile; otherwise their points go to surface
// coordinates, the shape becomes horizontal spans, and PaintSpans gets them with a brush or pen
// pattern. Lines and polygon edges collect their pixels in a Stroke, while rectangles, rounded
// rectangles and ellipses pass through DrawClosedShape, which works out outline and inside as
// regions. Stroke and fill spans are merged before painting, so a pixel covered twice is combined
// with the surface once. The inside is painted before the outline.
constexpr double kPi = 3.14159265358979323846;

Box OrderedBox(IPoint a, IPoint b) {
  return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Style masks of the styled pens: on, off, on, off ... in pixels.
const std::vector<int>& StyleOf(int style) {
  static const std::vector<int> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6}, kDashDotDot{9, 3, 3, 3, 3, 3},
      kSolid{1};
  switch (style) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    default: return kSolid;
  }
}

// Collects the pixels of one or more lines before they are painted. on gets the pen's pixels and
// off the gaps of a styled pen; a wide pen only fills on. Use one Stroke for a whole figure, so
// that the style runs on across corners and overlapping pixels can be merged.
struct Stroke {
  int width = 1;
  int style = PS_SOLID;
  int counter = 0;  // position in the style, carried from segment to segment
  std::vector<Span> on, off;
  std::vector<Span> disc;  // the nib of a wide pen, around (0, 0): one span a row, top down
  // Points whose nib cannot reach this box are not kept, so that a huge
  // shape or line costs no more than the part that can be seen.
  Box reach{INT32_MIN / 4, INT32_MIN / 4, INT32_MAX / 4, INT32_MAX / 4};

  explicit Stroke(const PenInfo& p) : width(p.width), style(p.style) {
    if (width > 1) {
      // An even width has no centre pixel, so the extra one goes left and up: width 4 covers -2 to
      // 1, width 3 covers -1 to 1.
      int h = width / 2;
      disc = EllipseSpans(Box{-h, -h, -h + width, -h + width});
    }
  }

  bool StyleOn() {
    const std::vector<int>& s = StyleOf(style);
    int period = 0;
    for (int v : s) period += v;
    // With dash {18, 6} the period is 24. Counter 20 is past the 18 on pixels, leaving 2, which
    // falls in the 6 off pixels, so the result is false.
    int k = counter++ % period;
    for (size_t i = 0; i < s.size(); ++i) {
      if (k < s[i]) return i % 2 == 0;
      k -= s[i];
    }
    return true;
  }

  void Plot(int32_t x, int32_t y) {
    bool far = x + width < reach.left || x - width >= reach.right || y + width < reach.top ||
               y - width >= reach.bottom;
    if (width > 1) {
      if (far) return;
      // Only the nib's rows and columns that can be seen: a wide pen from
      // a movie can be thousands of pixels across.
      int32_t m = width + 1;
      // StrokeReach widened the clip's bounds by the same width + 1, so taking it off again gives
      // the visible box.
      int32_t top = reach.top + m, bottom = reach.bottom - m, left = reach.left + m, right = reach.right - m;
      // Row i of the nib lands on y + disc.front().y + i. For width 3 at y = 10 with top = 11,
      // first is 11 - 10 + 1 = 2, the nib's bottom row.
      int32_t first = std::max<int32_t>(0, top - y - disc.front().y);
      int32_t last = std::min<int32_t>(int32_t(disc.size()), bottom - y - disc.front().y);
      for (int32_t i = first; i < last; ++i) {
        const Span& d = disc[size_t(i)];
        int32_t x0 = std::max(x + d.x0, left), x1 = std::min(x + d.x1, right);
        if (x0 < x1) on.push_back(Span{y + d.y, x0, x1});
      }
      return;
    }
    bool styled = style >= PS_DASH && style <= PS_DASHDOTDOT;
    // StyleOn has to run for points out of reach too, since it advances counter. Skipping it would
    // shift the dashes when the clip changes.
    bool drawn = !styled || StyleOn();
    if (!far) (drawn ? on : off).push_back(Span{y, x, x + 1});
  }

  // Bresenham from a to b, without b (a wide pen also stamps b).
  void Line(IPoint a, IPoint b) {
    int32_t dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    int32_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int32_t x = a.x, y = a.y;
    if (dx >= dy) {
      int32_t err = 2 * dy - dx;
      for (int32_t i = 0; i < dx; ++i) {
        Plot(x, y);
        // A tie steps only when moving right, so both directions pick the same pixels between the
        // ends. From (0, 0) to (4, 2) gives (0, 0), (1, 1), (2, 1), (3, 2); the way back gives (4,
        // 2), (3, 2), (2, 1), (1, 1).
        if (err > 0 || (err == 0 && sx > 0)) {
          y += sy;
          err -= 2 * dx;
        }
        err += 2 * dy;
        x += sx;
      }
    } else {
      int32_t err = 2 * dx - dy;
      for (int32_t i = 0; i < dy; ++i) {
        Plot(x, y);
        if (err > 0 || (err == 0 && sy > 0)) {
          x += sx;
          err -= 2 * dy;
        }
        err += 2 * dx;
        y += sy;
      }
    }
    // The nib at b completes the end, and lets a wide pen leave one dot for a line of no length.
    if (width > 1) Plot(b.x, b.y);
  }
};

// Where a stroke can still paint: the clip's bounds widened by the nib.
Box StrokeReach(DcObj& dc, const PenInfo& pen) {
  int32_t m = pen.width + 1;
  Box b = Composite(dc).Bounds();
  return Box{b.left - m, b.top - m, b.right + m, b.bottom + m};
}

void Normalize(std::vector<Span>& spans) { spans = MergeSpans(std::move(spans)); }

void PaintStroke(DcObj& dc, const PenInfo& pen, Stroke& st) {
  // The lists can hold a pixel twice, where lines cross or nibs overlap. Under an operation such
  // as R2_XORPEN painting it twice would undo it, so they are merged first.
  Normalize(st.on);
  PaintSpans(dc, st.on, SolidPattern(pen.color), dc.s.rop2, false);
  if (!st.off.empty() && dc.s.bkMode == OPAQUE) {
    Normalize(st.off);
    PaintSpans(dc, st.off, SolidPattern(PhysicalColor(dc, dc.s.bkColor)), dc.s.rop2, false);
  }
}

void FillSpans(DcObj& dc, std::vector<Span> spans) {
  Pattern pat = RealizeBrush(dc, dc.s.brush);
  if (pat.null) return;
  Normalize(spans);
  PaintSpans(dc, spans, pat, dc.s.rop2, dc.s.bkMode == TRANSPARENT);
}

// Pixels of a region that touch its outside (4-neighbourhood).
Region Boundary(const Region& e) {
  // A pixel stays in inner only if it is still covered after moving the shape one step each way,
  // so all four neighbours belong to it. A 10 by 10 square keeps its middle 8 by 8, and the rest
  // is the boundary.
  Region inner = e;
  const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& o : d) {
    Region m = e;
    m.Offset(o[0], o[1]);
    inner = Region::Combine(inner, m, Region::Op::And);
  }
  return Region::Combine(e, inner, Region::Op::Diff);
}

Box Inflate(const Box& b, int32_t lo, int32_t hi) { return Box{b.left - lo, b.top - lo, b.right + hi, b.bottom + hi}; }

// The part of a shape's spans within keep. A shape from a movie can be
// tens of thousands of rows high; its boundary is only worked out where it
// can be seen, with one row and column around so the edge stays exact.
std::vector<Span> KeepWithin(std::vector<Span> spans, const Box& keep) {
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (s.y < keep.top || s.y >= keep.bottom) continue;
    int32_t x0 = std::max(s.x0, keep.left), x1 = std::min(s.x1, keep.right);
    if (x0 < x1) out.push_back(Span{s.y, x0, x1});
  }
  return out;
}

// Outline and inside of a shape made by gen(box): a one-pixel pen takes the
// shape's boundary; a wide pen is centred on it; an inside-frame pen keeps
// within the box.
// gen(box, rows) gives the shape's spans of the rows within rows only.
template <class Gen>
void DrawClosedShape(DcObj& dc, const Box& box, Gen gen) {
  PenInfo pen = PenOf(dc);
  if (box.Empty()) return;
  if (pen.null) {
    Box clip = Composite(dc).Bounds();
    // Without a pen the fill stops one pixel earlier at the right and bottom: a box from 0 to 10
    // fills pixels 0 to 8.
    FillSpans(dc, KeepWithin(gen(Box{box.left, box.top, box.right - 1, box.bottom - 1}, clip), clip));
    return;
  }
  // Outline and inside are areas, however wide the pen: only the clip and
  // a pixel around it (for the one-pixel boundary) can show.
  Box keep = Inflate(Composite(dc).Bounds(), 1, 1);
  auto visible = [&](const Box& b) { return KeepWithin(gen(b, keep), keep); };
  Region outline, inside;
  if (pen.width <= 1) {
    // keep cuts the shape too, and Boundary takes the cut for an edge. That false edge lies in the
    // extra pixel around the clip's bounds, not within them.
    Region e = Region::FromSpans(visible(box));
    outline = Boundary(e);
    inside = Region::Combine(e, outline, Region::Op::Diff);
  } else {
    // The box's last pixel column is right - 1, and the pen is centred there, hence the uneven hi.
    // For box 0-10 and width 3, outer is -1 to 11 and inner 2 to 8; an inside-frame pen starts
    // from 0-10 itself.
    Box outer = pen.style == PS_INSIDEFRAME ? box : Inflate(box, pen.width / 2, pen.width - 1 - pen.width / 2);
    Box inner = Inflate(outer, -pen.width, -pen.width);
    Region e = Region::FromSpans(visible(outer));
    inside = inner.Empty() ? Region() : Region::FromSpans(visible(inner));
    outline = Region::Combine(e, inside, Region::Op::Diff);
  }
  FillSpans(dc, SpansOf(inside));
  PaintSpans(dc, SpansOf(outline), SolidPattern(pen.color), dc.s.rop2, false);
}

double AngleOf(double dx, double dy) {
  // Surface y grows downwards, so dy is negated to make angles run counter-clockwise. Straight up,
  // (0, -1), gives pi / 2.
  double a = std::atan2(-dy, dx);
  return a < 0 ? a + 2 * kPi : a;
}

// Whether angle a lies on the counter-clockwise sweep from s to e.
bool InSweep(double a, double s, double e) {
  // Adding 4 pi keeps fmod's argument positive for angles from 0 to 2 pi. A sweep from 3 pi / 2 to
  // pi / 2 has span pi: angle 0 lies pi / 2 into it, while angle pi lies 3 pi / 2 along and is
  // out.
  double span = std::fmod(e - s + 4 * kPi, 2 * kPi);
  if (span == 0) return true;
  return std::fmod(a - s + 4 * kPi, 2 * kPi) <= span;
}

enum class ArcKind { Arc, Chord, Pie };

// Picks the ellipse's boundary pixels whose centres fall in the sweep, fills the pie or chord
// first, then adds the straight lines to the same Stroke, so that arc and lines are painted as
// one.
void DrawArc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind) {
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return;
  Box box = OrderedBox(ToSurface(*dc, l, t), ToSurface(*dc, r, b));
  if (box.Empty()) return;
  IPoint ps = ToSurface(*dc, xs, ys), pe = ToSurface(*dc, xe, ye);
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  double ax = (box.right - box.left) / 2.0, ay = (box.bottom - box.top) / 2.0;
  double as = AngleOf(ps.x - cx, ps.y - cy), ae = AngleOf(pe.x - cx, pe.y - cy);
  // Pixels are walked one by one, so only where they can be seen: the arc's
  // pixels and the inside are painted as they are, whatever the pen's width
  // (only the radials take the nib), so the clip and a pixel around it do.
  Box clip = Composite(*dc).Bounds();
  Box keep = Inflate(clip, 1, 1);
  Region whole = Region::FromSpans(KeepWithin(EllipseSpans(box, &keep), keep));
  // The boundary is taken before the clip cuts the ellipse. The other way round, the clip's own
  // sides would come out as edge pixels.
  Region edge = Boundary(whole).Intersect(clip);
  Region e = whole.Intersect(clip);
  auto inSweep = [&](int32_t x, int32_t y) { return InSweep(AngleOf(x + 0.5 - cx, y + 0.5 - cy), as, ae); };
  // Where the radials meet the ellipse.
  auto onEllipse = [&](double angle) {
    int32_t x = int32_t(std::floor(cx + ax * std::cos(angle))), y = int32_t(std::floor(cy - ay * std::sin(angle)));
    // At angle 0 the cosine puts x on box.right, which is outside the shape, so the point is held
    // to the last pixel.
    return IPoint{std::clamp(x, box.left, box.right - 1), std::clamp(y, box.top, box.bottom - 1)};
  };
  IPoint qs = onEllipse(as), qe = onEllipse(ae);
  IPoint c{int32_t(std::floor(cx)), int32_t(std::floor(cy))};
  std::vector<Span> arc;
  for (const Span& s : SpansOf(edge))
    for (int32_t x = s.x0; x < s.x1; ++x)
      if (inSweep(x, s.y)) arc.push_back(Span{s.y, x, x + 1});
  if (kind != ArcKind::Arc) {
    std::vector<Span> fill;
    double mid = as + std::fmod(ae - as + 4 * kPi, 2 * kPi) / 2;
    double mx = cx + ax * std::cos(mid), my = cy - ay * std::sin(mid);
    double ex = qe.x + 0.5 - (qs.x + 0.5), ey = qe.y + 0.5 - (qs.y + 0.5);
    double sideM = ex * (my - (qs.y + 0.5)) - ey * (mx - (qs.x + 0.5));
    for (const Span& s : SpansOf(e))
      for (int32_t x = s.x0; x < s.x1; ++x) {
        bool in;
        if (kind == ArcKind::Pie) {
          in = inSweep(x, s.y);
        } else {
          // The sign of the cross product tells the side of the line from qs to qe, and sideM has
          // the sign of the side holding the sweep's middle. Points on the line count as inside;
          // with equal angles side is 0 everywhere and the whole ellipse is filled.
          double side = ex * (s.y + 0.5 - (qs.y + 0.5)) - ey * (x + 0.5 - (qs.x + 0.5));
          in = side == 0 || (side > 0) == (sideM > 0);
        }
        if (in) fill.push_back(Span{s.y, x, x + 1});
      }
    FillSpans(*dc, fill);
  }
  PenInfo pen = PenOf(*dc);
  if (pen.null) return;
  Stroke st(pen);
  st.reach = StrokeReach(*dc, pen);
  for (const Span& s : arc) st.on.push_back(s);
  if (kind == ArcKind::Chord) {
    st.Line(qs, qe);
    st.Plot(qe.x, qe.y);
  } else if (kind == ArcKind::Pie) {
    st.Line(c, qs);
    st.Line(c, qe);
  }
  PaintStroke(*dc, pen, st);
}

std::vector<IPoint> SurfacePoints(DcObj& dc, const POINT* pts, int n) {
  std::vector<IPoint> out;
  out.reserve(size_t(n));
  for (int i = 0; i < n; ++i) out.push_back(ToSurface(dc, pts[i].x, pts[i].y));
  return out;
}

std::vector<WORD> PointWords(const POINT* pts, int n) {
  std::vector<WORD> w{WORD(n)};
  for (int i = 0; i < n; ++i) {
    w.push_back(WORD(pts[i].x));
    w.push_back(WORD(pts[i].y));
  }
  return w;
}

}  // namespace

PenInfo PenOf(DcObj& dc) {
  PenInfo p;
  PenObj* pen = Find<PenObj>(dc.s.pen, ObjectType::Pen);
  // A missing or PS_NULL pen returns p before null is cleared, and callers test that flag to skip
  // the outline.
  if (!pen || pen->lp.lopnStyle == PS_NULL) return p;
  p.null = false;
  p.style = int(pen->lp.lopnStyle);
  p.width = std::max(1, std::abs(ScaleX(dc.s, pen->lp.lopnWidth.x)));
  if (p.width > 1 && p.style != PS_INSIDEFRAME) p.style = PS_SOLID;  // wide pens are solid
  p.color = PhysicalColor(dc, pen->lp.lopnColor);
  return p;
}

std::vector<Span> EllipseSpans(const Box& box, const Box* rows) {
  std::vector<Span> out;
  if (box.Empty()) return out;
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
  // Only the range of rows is cut; the curve still comes from the whole box, so a row is the same
  // with or without rows.
  int32_t top = rows ? std::max(box.top, rows->top) : box.top;
  int32_t bottom = rows ? std::min(box.bottom, rows->bottom) : box.bottom;
  for (int32_t y = top; y < bottom; ++y) {
    // Row centres are tested, half being half the width of the ellipse there. In a 4 by 4 box row
    // 0 has half about 1.32 and gives pixels 1 and 2; row 1 has about 1.94 and gives 0 to 3.
    double dy = (y + 0.5 - cy) / b;
    double q = 1 - dy * dy;
    double half = q > 0 ? a * std::sqrt(q) : 0;
    int32_t x0 = int32_t(std::ceil(cx - half - 0.5)), x1 = int32_t(std::floor(cx + half - 0.5));
    if (x0 > x1) {  // a thin row still keeps its middle pixel(s)
      x0 = int32_t(std::floor(cx - 0.5));
      x1 = int32_t(std::ceil(cx - 0.5));
    }
    x0 = std::max(x0, box.left);
    x1 = std::min(x1, box.right - 1);
    out.push_back(Span{y, x0, x1 + 1});
  }
  return out;
}

std::vector<Span> RoundRectSpans(const Box& box, int32_t w, int32_t h, const Box* rows) {
  std::vector<Span> out;
  if (box.Empty()) return out;
  int32_t W = box.right - box.left, H = box.bottom - box.top;
  w = std::clamp(std::abs(w), 0, W);
  h = std::clamp(std::abs(h), 0, H);
  int32_t top = rows ? std::max(box.top, rows->top) : box.top;
  int32_t bottom = rows ? std::min(box.bottom, rows->bottom) : box.bottom;
  if (w < 2 || h < 2) {
    for (int32_t y = top; y < bottom; ++y) out.push_back(Span{y, box.left, box.right});
    return out;
  }
  // One ellipse of the corner size serves all corners: its upper half gives the top rows, its
  // lower half the bottom ones. With h = 6 the first three rows use corner[0] to corner[2] and the
  // last three corner[3] to corner[5].
  std::vector<Span> corner = EllipseSpans(Box{0, 0, w, h});
  for (int32_t y = top; y < bottom; ++y) {
    int32_t fromTop = y - box.top, fromBottom = box.bottom - 1 - y;
    int32_t inset = 0;
    if (fromTop < h / 2)
      inset = corner[size_t(fromTop)].x0;
    else if (fromBottom < h / 2)
      inset = corner[size_t(h - 1 - fromBottom)].x0;
    out.push_back(Span{y, box.left + inset, box.right - inset});
  }
  return out;
}

std::vector<Span> PolygonSpans(const std::vector<std::vector<IPoint>>& polys, int fillMode) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  int32_t ymin = INT32_MAX, ymax = INT32_MIN;
  for (const auto& p : polys) {
    for (size_t i = 0; i < p.size(); ++i) {
      IPoint a = p[i], b = p[(i + 1) % p.size()];
      ymin = std::min(ymin, a.y);
      ymax = std::max(ymax, a.y);
      // A horizontal edge never crosses a row centre; leaving it out also avoids a division by
      // zero below.
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back(Edge{double(a.x), double(a.y), double(b.x), double(b.y), 1});
      else
        edges.push_back(Edge{double(b.x), double(b.y), double(a.x), double(a.y), -1});
    }
  }
  std::vector<Span> out;
  std::vector<std::pair<double, int>> xs;
  for (int32_t y = ymin; y < ymax; ++y) {
    // Corners lie on whole numbers and rows are tested at .5, so no crossing falls on a corner and
    // none is counted twice.
    double yc = y + 0.5;
    xs.clear();
    for (const Edge& e : edges)
      if (yc >= e.y0 && yc < e.y1) xs.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // Two nested squares drawn the same way round count 1, 2, 1, 0 in WINDING mode and are
      // filled throughout; in the other mode the middle has an even count and stays open.
      wind += fillMode == WINDING ? xs[i].second : 1;
      bool in = fillMode == WINDING ? wind != 0 : (wind & 1) != 0;
      if (!in) continue;
      // A pixel belongs to the polygon when its centre is at or right of the left crossing and
      // left of the right one: 2.5 to 5.5 gives pixels 2 to 4. Polygons sharing an edge thus
      // neither overlap nor leave a gap along it.
      int32_t x0 = int32_t(std::ceil(xs[i].first - 0.5)), x1 = int32_t(std::ceil(xs[i + 1].first - 0.5));
      if (x1 > x0) out.push_back(Span{y, x0, x1});
    }
  }
  return out;
}

// ---- Exported implementations ----------------------------------------------

BOOL LineToImpl(HDC hdc, int x, int y) {
  if (MetaRecord(hdc, META_LINETO, {x, y})) return TRUE;
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  IPoint a = ToSurface(*dc, dc->s.curX, dc->s.curY), b = ToSurface(*dc, x, y);
  // The position is kept in logical units and moves even when a null pen draws nothing.
  dc->s.curX = x;
  dc->s.curY = y;
  PenInfo pen = PenOf(*dc);
  if (pen.null) return TRUE;
  Stroke st(pen);
  st.reach = StrokeReach(*dc, pen);
  st.Line(a, b);
  PaintStroke(*dc, pen, st);
  return TRUE;
}

BOOL PolylineImpl(HDC hdc, const POINT* pts, int n) {
  if (!pts || n < 2) return FALSE;
  if (IsMetaDc(hdc)) {
    MetaRecordWords(hdc, META_POLYLINE, PointWords(pts, n));
    return TRUE;
  }
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  PenInfo pen = PenOf(*dc);
  if (pen.null) return TRUE;
  std::vector<IPoint> p = SurfacePoints(*dc, pts, n);
  Stroke st(pen);
  st.reach = StrokeReach(*dc, pen);
  for (size_t i = 0; i + 1 < p.size(); ++i) st.Line(p[i], p[i + 1]);
  PaintStroke(*dc, pen, st);
  return TRUE;
}

BOOL PolyPolygonImpl(HDC hdc, const POINT* pts, const int* counts, int polygons) {
  if (!pts || !counts || polygons <= 0) return FALSE;
  if (IsMetaDc(hdc)) {
    std::vector<WORD> w{WORD(polygons)};
    int total = 0;
    for (int i = 0; i < polygons; ++i) {
      w.push_back(WORD(counts[i]));
      total += counts[i];
    }
    for (int i = 0; i < total; ++i) {
      w.push_back(WORD(pts[i].x));
      w.push_back(WORD(pts[i].y));
    }
    MetaRecordWords(hdc, META_POLYPOLYGON, w);
    return TRUE;
  }
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  std::vector<std::vector<IPoint>> polys;
  int k = 0;
  for (int i = 0; i < polygons; ++i) {
    // Checked before anything is painted, so a bad count leaves the surface untouched.
    if (counts[i] < 2) return FALSE;
    polys.push_back(SurfacePoints(*dc, pts + k, counts[i]));
    k += counts[i];
  }
  FillSpans(*dc, PolygonSpans(polys, dc->s.polyFill));
  PenInfo pen = PenOf(*dc);
  if (pen.null) return TRUE;
  // Each polygon is closed by a line back to its first point. With a thin pen a line leaves its
  // last pixel to the next one, so corners are not plotted twice.
  Stroke st(pen);
  st.reach = StrokeReach(*dc, pen);
  for (const auto& p : polys)
    for (size_t i = 0; i < p.size(); ++i) st.Line(p[i], p[(i + 1) % p.size()]);
  PaintStroke(*dc, pen, st);
  return TRUE;
}

BOOL PolygonImpl(HDC hdc, const POINT* pts, int n) {
  if (!pts || n < 2) return FALSE;
  if (IsMetaDc(hdc)) {
    MetaRecordWords(hdc, META_POLYGON, PointWords(pts, n));
    return TRUE;
  }
  int counts[1] = {n};
  return PolyPolygonImpl(hdc, pts, counts, 1);
}

BOOL RectangleImpl(HDC hdc, int l, int t, int r, int b) {
  if (MetaRecord(hdc, META_RECTANGLE, {l, t, r, b})) return TRUE;
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  Box box = OrderedBox(ToSurface(*dc, l, t), ToSurface(*dc, r, b));
  DrawClosedShape(*dc, box, [](const Box& bx, const Box& rows) {
    std::vector<Span> s;
    for (int32_t y = std::max(bx.top, rows.top); y < std::min(bx.bottom, rows.bottom); ++y)
      if (bx.right > bx.left) s.push_back(Span{y, bx.left, bx.right});
    return s;
  });
  return TRUE;
}

BOOL RoundRectImpl(HDC hdc, int l, int t, int r, int b, int w, int h) {
  if (MetaRecord(hdc, META_ROUNDRECT, {l, t, r, b, w, h})) return TRUE;
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  Box box = OrderedBox(ToSurface(*dc, l, t), ToSurface(*dc, r, b));
  int32_t dw = std::abs(ScaleX(dc->s, w)), dh = std::abs(ScaleY(dc->s, h));
  DrawClosedShape(*dc, box, [&](const Box& bx, const Box& rows) { return RoundRectSpans(bx, dw, dh, &rows); });
  return TRUE;
}

BOOL EllipseImpl(HDC hdc, int l, int t, int r, int b) {
  if (MetaRecord(hdc, META_ELLIPSE, {l, t, r, b})) return TRUE;
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  Box box = OrderedBox(ToSurface(*dc, l, t), ToSurface(*dc, r, b));
  DrawClosedShape(*dc, box, [](const Box& bx, const Box& rows) { return EllipseSpans(bx, &rows); });
  return TRUE;
}

BOOL ArcImpl(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (MetaRecord(hdc, META_ARC, {l, t, r, b, xs, ys, xe, ye})) return TRUE;
  if (!DrawingDc(hdc)) return FALSE;
  DrawArc(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
  return TRUE;
}

BOOL ChordImpl(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (MetaRecord(hdc, META_CHORD, {l, t, r, b, xs, ys, xe, ye})) return TRUE;
  if (!DrawingDc(hdc)) return FALSE;
  DrawArc(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
  return TRUE;
}

BOOL PieImpl(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (MetaRecord(hdc, META_PIE, {l, t, r, b, xs, ys, xe, ye})) return TRUE;
  if (!DrawingDc(hdc)) return FALSE;
  DrawArc(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
  return TRUE;
}

COLORREF SetPixelImpl(HDC hdc, int x, int y, COLORREF c) {
  if (IsMetaDc(hdc)) {
    MetaRecordWords(hdc, META_SETPIXEL, {LOWORD(c), HIWORD(c), WORD(y), WORD(x)});
    return c;
  }
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return CLR_INVALID;
  IPoint p = ToSurface(*dc, x, y);
  if (!Composite(*dc).Contains(p.x, p.y)) return CLR_INVALID;
  Surface* s = SurfaceOf(*dc);
  uint32_t v = PhysicalColor(*dc, c);
  s->Set(p.x, p.y, v);
  return RgbOfPhysical(s->format, v);
}

COLORREF GetPixelImpl(HDC hdc, int x, int y) {
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return CLR_INVALID;
  IPoint p = ToSurface(*dc, x, y);
  if (!Composite(*dc).Contains(p.x, p.y)) return CLR_INVALID;
  Surface* s = SurfaceOf(*dc);
  return RgbOfPhysical(s->format, s->Get(p.x, p.y));
}

BOOL ExtFloodFillImpl(HDC hdc, int x, int y, COLORREF c, UINT type) {
  if (IsMetaDc(hdc)) {
    MetaRecordWords(hdc, META_EXTFLOODFILL, {WORD(type), LOWORD(c), HIWORD(c), WORD(y), WORD(x)});
    return TRUE;
  }
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  Surface* s = SurfaceOf(*dc);
  const Region& clip = Composite(*dc);
  IPoint p = ToSurface(*dc, x, y);
  uint32_t target = PhysicalColor(*dc, c);
  auto fillable = [&](int32_t px, int32_t py) {
    uint32_t v = s->Get(px, py);
    return type == FLOODFILLSURFACE ? v == target : v != target;
  };
  // Contains comes first, so that fillable reads no pixel outside the clip.
  if (!clip.Contains(p.x, p.y) || !fillable(p.x, p.y)) return FALSE;
  // Scanline fill over a mark map, then one paint of the marked spans.
  std::vector<bool> mark(size_t(s->width) * size_t(s->height), false);
  std::vector<Span> spans;
  std::vector<IPoint> stack{p};
  // The bounds are tested before mark is indexed. The surface does not change during the search,
  // so mark is what keeps a filled pixel from being taken again.
  auto ok = [&](int32_t px, int32_t py) {
    return px >= 0 && py >= 0 && px < s->width && py < s->height && !mark[size_t(py) * size_t(s->width) + size_t(px)] &&
           clip.Contains(px, py) && fillable(px, py);
  };
  while (!stack.empty()) {
    IPoint q = stack.back();
    stack.pop_back();
    // A pixel may be pushed more than once before its row is filled; later copies fail here.
    if (!ok(q.x, q.y)) continue;
    int32_t l = q.x, r = q.x;
    while (ok(l - 1, q.y)) --l;
    while (ok(r + 1, q.y)) ++r;
    for (int32_t i = l; i <= r; ++i) mark[size_t(q.y) * size_t(s->width) + size_t(i)] = true;
    spans.push_back(Span{q.y, l, r + 1});
    for (int dyy : {-1, 1})
      for (int32_t i = l; i <= r; ++i)
        if (ok(i, q.y + dyy)) stack.push_back(IPoint{i, q.y + dyy});
  }
  Pattern pat = RealizeBrush(*dc, dc->s.brush);
  Normalize(spans);
  PaintSpans(*dc, spans, pat, R2_COPYPEN, false);
  return TRUE;
}

BOOL FloodFillImpl(HDC hdc, int x, int y, COLORREF c) {
  if (IsMetaDc(hdc)) {
    MetaRecordWords(hdc, META_FLOODFILL, {LOWORD(c), HIWORD(c), WORD(y), WORD(x)});
    return TRUE;
  }
  return ExtFloodFillImpl(hdc, x, y, c, FLOODFILLBORDER);
}

void LineDDAImpl(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
  if (!proc) return;
  PenInfo solid;
  solid.null = false;
  Stroke st(solid);
  st.Line(IPoint{x1, y1}, IPoint{x2, y2});
  // on is read unmerged and in the order plotted, so proc sees the points from start to end. The
  // whole line is worked out first, so proc has no effect on its course.
  for (const Span& s : st.on) proc(int16_t(s.x0), int16_t(s.y), data);
}

}  // namespace win16::gdi
