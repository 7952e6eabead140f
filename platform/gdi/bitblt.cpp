// Block transfers: PatBlt, BitBlt, StretchBlt, ScrollDC, FastWindowFrame and
// USER's rectangle helpers FillRect, FrameRect and InvertRect.
#include <cstdlib>

#include "gdi_internal.h"

namespace win16::gdi {
namespace {

// Maps two opposite corners and sorts them, so a negative extent or a flipped axis still gives a
// proper box. Unscaled, x = 10 with w = -4 covers 6 up to but not including 10.
Box SurfaceBox(DcObj& dc, int32_t x, int32_t y, int32_t w, int32_t h) {
  IPoint a = ToSurface(dc, x, y), b = ToSurface(dc, x + w, y + h);
  return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Samples count source positions [0, srcLen) for count destination pixels:
// each destination pixel gets the first and last source pixel it covers.
void SpanMap(int32_t dstLen, int32_t srcLen, std::vector<int32_t>* first, std::vector<int32_t>* last) {
  first->resize(size_t(dstLen));
  last->resize(size_t(dstLen));
  for (int32_t i = 0; i < dstLen; ++i) {
    // Shrinking 5 pixels to 2 gives the spans 0..1 and 2..4, so no source pixel is skipped. The
    // product is taken in 64 bits because two large lengths would overflow 32.
    int32_t a = int32_t(int64_t(i) * srcLen / dstLen);
    int32_t b = int32_t(int64_t(i + 1) * srcLen / dstLen) - 1;
    // When stretching, a span can come out empty. From 2 pixels to 4, i = 0 gives a = 0 and b =
    // -1, and is raised to the single pixel 0.
    if (b < a) b = a;
    (*first)[size_t(i)] = a;
    (*last)[size_t(i)] = b;
  }
}

// Works on raw pixel values, bit by bit: AND lets zero bits win and OR lets one bits win. On
// palette surfaces that combines indices, not colours.
uint32_t Combine(int mode, uint32_t a, uint32_t b) {
  if (mode == BLACKONWHITE) return a & b;
  if (mode == WHITEONBLACK) return a | b;
  return a;
}

// The source rectangle (surface coordinates, sw x sh, mirrored when the
// signs say so) resampled to dw x dh in the source's own format; only the
// part win of the result (result coordinates) is made.
Surface Resample(const Surface& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dw,
                 int32_t dh, bool mirrorX, bool mirrorY, int mode, const Box& win) {
  Surface out(win.right - win.left, win.bottom - win.top, src.format);
  std::vector<int32_t> fx, lx, fy, ly;
  // The maps cover the full result, not just win, so a pixel samples the same source whichever
  // part is visible.
  SpanMap(dw, sw, &fx, &lx);
  SpanMap(dh, sh, &fy, &ly);
  // Reads outside the source repeat its edge, and combining a pixel with
  // itself changes nothing, so each span needs only its part inside.
  auto inside = [](int32_t first, int32_t last, int32_t origin, int32_t size, int32_t* a, int32_t* b) {
    *a = std::max(first, -origin);
    *b = std::min(last, size - 1 - origin);
    // The span lies wholly outside, so the nearest edge pixel stands in. With origin -3, size 10
    // and span 0..1, a = 3 exceeds b = 1; both become 3, which reads source column 0.
    if (*a > *b) *a = *b = std::clamp(first, -origin, size - 1 - origin);
  };
  for (int32_t jj = win.top; jj < win.bottom; ++jj) {
    // Mirroring walks the spans from the far end: with dh = 4, result row 0 uses span 3.
    int32_t j = mirrorY ? dh - 1 - jj : jj;
    int32_t y0, y1;
    inside(fy[size_t(j)], ly[size_t(j)], sy, src.height, &y0, &y1);
    for (int32_t ii = win.left; ii < win.right; ++ii) {
      int32_t i = mirrorX ? dw - 1 - ii : ii;
      int32_t x0, x1;
      inside(fx[size_t(i)], lx[size_t(i)], sx, src.width, &x0, &x1);
      uint32_t v = 0;
      bool firstPix = true;
      for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
          uint32_t p = src.Get(sx + x, sy + y);
          v = firstPix ? p : Combine(mode, v, p);
          firstPix = false;
          // This mode drops the extra pixels and keeps the first of each span.
          if (mode == COLORONCOLOR) break;
        }
        if (mode == COLORONCOLOR) break;
      }
      out.Set(ii - win.left, jj - win.top, v);
    }
  }
  return out;
}

}  // namespace

BOOL PatBltImpl(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  if (IsMetaDc(hdc)) {
    // A metafile DC only records the call. The words go in from the last argument to the first,
    // with the low word of the rop leading.
    MetaRecordWords(hdc, META_PATBLT,
                    {LOWORD(rop), HIWORD(rop), WORD(h), WORD(w), WORD(y), WORD(x)});
    return TRUE;
  }
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  // Bits 16 to 23 select the raster operation: PATCOPY, 0x00F00021, gives 0xF0.
  uint8_t idx = BYTE(rop >> 16);
  Pattern pat = RealizeBrush(*dc, dc->s.brush);
  BlitClipped(*dc, SurfaceBox(*dc, x, y, w, h), nullptr, &pat, DWORD(idx) << 16 | LOWORD(rop));
  return TRUE;
}

BOOL StretchBltImpl(HDC hdc, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int sw, int sh,
                    DWORD rop) {
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  uint8_t idx = BYTE(rop >> 16);
  // Without a source in the operation, hsrc is not looked at, so it need not be a valid DC.
  if (!RopUsesSource(idx)) return ::PatBlt(hdc, x, y, w, h, rop);
  DcObj* src = DrawingDc(hsrc);
  if (!src || !SurfaceOf(*src)) return FALSE;
  IPoint d0 = ToSurface(*dc, x, y), d1 = ToSurface(*dc, x + w, y + h);
  IPoint s0 = ToSurface(*src, xs, ys), s1 = ToSurface(*src, xs + sw, ys + sh);
  int32_t dw = std::abs(d1.x - d0.x), dh = std::abs(d1.y - d0.y);
  int32_t aw = std::abs(s1.x - s0.x), ah = std::abs(s1.y - s0.y);
  // An empty source or destination succeeds without drawing, and this also keeps zero lengths out
  // of the divisions in SpanMap.
  if (dw == 0 || dh == 0 || aw == 0 || ah == 0) return TRUE;
  // The image is flipped only if one side runs backwards and the other does not; two reversals
  // cancel out.
  bool mirrorX = (d1.x < d0.x) != (s1.x < s0.x);
  bool mirrorY = (d1.y < d0.y) != (s1.y < s0.y);
  Box dbox{std::min(d0.x, d1.x), std::min(d0.y, d1.y), std::max(d0.x, d1.x), std::max(d0.y, d1.y)};
  int32_t sl = std::min(s0.x, s1.x), st = std::min(s0.y, s1.y);
  Pattern pat = RealizeBrush(*dc, dc->s.brush);
  BlitSource bs = MakeSource(*dc, *src);
  if (dw == aw && dh == ah && !mirrorX && !mirrorY) {
    // A source position is the destination position plus dx. With the destination at 100 and the
    // source at 30, dx is -70.
    bs.dx = sl - dbox.left;
    bs.dy = st - dbox.top;
    BlitClipped(*dc, dbox, &bs, &pat, rop);
    return TRUE;
  }
  // Only the part of the destination that can be seen is resampled.
  Box clip = Composite(*dc).Bounds();
  Box vis{std::max(dbox.left, clip.left), std::max(dbox.top, clip.top), std::min(dbox.right, clip.right),
          std::min(dbox.bottom, clip.bottom)};
  if (vis.Empty()) return TRUE;
  // The visible part relative to the whole destination, which is how Resample counts.
  Box win{vis.left - dbox.left, vis.top - dbox.top, vis.right - dbox.left, vis.bottom - dbox.top};
  Surface tmp = Resample(*SurfaceOf(*src), sl, st, aw, ah, dw, dh, mirrorX, mirrorY, dc->s.stretch, win);
  bs.surf = &tmp;
  // Column 0 of the resampled surface is vis.left, hence the negative offset. The surface is a
  // local that bs points to, so the transfer has to finish before this function returns.
  bs.dx = -vis.left;
  bs.dy = -vis.top;
  BlitClipped(*dc, vis, &bs, &pat, rop);
  return TRUE;
}

BOOL BitBltImpl(HDC hdc, int x, int y, int w, int h, HDC hsrc, int xs, int ys, DWORD rop) {
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  uint8_t idx = BYTE(rop >> 16);
  if (!RopUsesSource(idx)) return ::PatBlt(hdc, x, y, w, h, rop);
  DcObj* src = DrawingDc(hsrc);
  if (!src || !SurfaceOf(*src)) return FALSE;
  // The source extent is the destination's in the source's logical units.
  IPoint dd0 = ToDevice(dc->s, x, y), dd1 = ToDevice(dc->s, x + w, y + h);
  IPoint sd0 = ToDevice(src->s, xs, ys);
  // The extent is carried over in device pixels, so differing mappings don't cause scaling. If w =
  // 10 covers 20 pixels here and the source is unscaled, the source width becomes 20 and
  // StretchBltImpl takes its direct path.
  IPoint e = ToLogical(src->s, sd0.x + (dd1.x - dd0.x), sd0.y + (dd1.y - dd0.y));
  return StretchBltImpl(hdc, x, y, w, h, hsrc, xs, ys, e.x - xs, e.y - ys, rop);
}

BOOL ScrollDCImpl(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clipRect, HRGN update,
                  RECT* updateRect) {
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  Surface* surf = SurfaceOf(*dc);
  // Everything in device coordinates of the DC, then on the surface.
  Box area = scroll ? SurfaceBox(*dc, scroll->left, scroll->top, scroll->right - scroll->left,
                                 scroll->bottom - scroll->top)
                    : Box{dc->orgX, dc->orgY, dc->orgX + surf->width, dc->orgY + surf->height};
  if (clipRect)
    area = Intersect(area, SurfaceBox(*dc, clipRect->left, clipRect->top, clipRect->right - clipRect->left,
                                      clipRect->bottom - clipRect->top));
  int32_t ddx = ScaleX(dc->s, dx), ddy = ScaleY(dc->s, dy);
  Region visible = Composite(*dc).Intersect(area);
  Region moved = visible;
  moved.Offset(ddx, ddy);
  // Only pixels that are visible now and whose source pixel was visible too can be copied; the
  // rest has to be redrawn.
  Region target = Region::Combine(moved, visible, Region::Op::And);
  BlitSource bs;
  bs.surf = surf;
  bs.srcFormat = bs.dstFormat = surf->format;
  // Scrolling right by 5 makes destination column 15 read column 10.
  bs.dx = -ddx;
  bs.dy = -ddy;
  Box all = target.Bounds();
  if (!target.Empty()) BlitThrough(*dc, target, all, &bs, nullptr, SRCCOPY);
  // What was visible but got no copy. Scrolling columns 0 to 100 right by 10 fills 10 to 100 and
  // leaves 0 to 10 to be redrawn.
  Region inval = Region::Combine(visible, target, Region::Op::Diff);
  // Callers get the region relative to the DC's origin, not in surface coordinates.
  inval.Offset(-dc->orgX, -dc->orgY);
  if (update) {
    // The caller's region object is overwritten in place, so its handle stays the same; a handle
    // that isn't a region is ignored.
    if (RgnObj* r = Find<RgnObj>(update, ObjectType::Region)) r->rgn = inval;
  }
  if (updateRect) {
    // Just the bounding box, in logical units, with the corners sorted in case an axis is flipped.
    Box b = inval.Bounds();
    IPoint a = ToLogical(dc->s, b.left, b.top), z = ToLogical(dc->s, b.right, b.bottom);
    *updateRect = RECT{int16_t(std::min(a.x, z.x)), int16_t(std::min(a.y, z.y)), int16_t(std::max(a.x, z.x)),
                       int16_t(std::max(a.y, z.y))};
  }
  return TRUE;
}

BOOL FastWindowFrameImpl(HDC hdc, const RECT* r, UINT w, UINT h, DWORD rop) {
  DcObj* dc = DrawingDc(hdc);
  if (!dc || !r) return FALSE;
  Pattern pat = RealizeBrush(*dc, dc->s.brush);
  int32_t l = r->left, t = r->top, rr = r->right, b = r->bottom;
  int32_t W = int32_t(w), H = int32_t(h);
  // The side bands stop short of the top and bottom ones, so no corner is painted twice. With an
  // inverting rop a second pass would undo the first there.
  const Box bands[4] = {{l, t, rr, t + H}, {l, b - H, rr, b}, {l, t + H, l + W, b - H}, {rr - W, t + H, rr, b - H}};
  for (const Box& band : bands) {
    Box sb = SurfaceBox(*dc, band.left, band.top, band.right - band.left, band.bottom - band.top);
    BlitClipped(*dc, sb, nullptr, &pat, rop);
  }
  return TRUE;
}

int FillRectImpl(HDC hdc, const RECT* r, HBRUSH brush) {
  if (!r) return 0;
  HGDIOBJ old = ::SelectObject(hdc, brush);
  // If the brush can't be selected nothing is drawn; otherwise the old brush goes back in after
  // the fill.
  if (!old) return 0;
  ::PatBlt(hdc, r->left, r->top, r->right - r->left, r->bottom - r->top, PATCOPY);
  ::SelectObject(hdc, old);
  return 1;
}

int FrameRectImpl(HDC hdc, const RECT* r, HBRUSH brush) {
  // Empty or inverted rectangles draw nothing and return 0.
  if (!r || r->right <= r->left || r->bottom <= r->top) return 0;
  HGDIOBJ old = ::SelectObject(hdc, brush);
  if (!old) return 0;
  // Each side is one logical unit thick and lies inside the rectangle. The corners are painted
  // twice, which PATCOPY doesn't show.
  int w = r->right - r->left, h = r->bottom - r->top;
  ::PatBlt(hdc, r->left, r->top, w, 1, PATCOPY);
  ::PatBlt(hdc, r->left, r->bottom - 1, w, 1, PATCOPY);
  ::PatBlt(hdc, r->left, r->top, 1, h, PATCOPY);
  ::PatBlt(hdc, r->right - 1, r->top, 1, h, PATCOPY);
  ::SelectObject(hdc, old);
  return 1;
}

void InvertRectImpl(HDC hdc, const RECT* r) {
  // Inverting the same rectangle a second time brings the old pixels back.
  if (r) ::PatBlt(hdc, r->left, r->top, r->right - r->left, r->bottom - r->top, DSTINVERT);
}

}  // namespace win16::gdi
