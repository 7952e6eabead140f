// The raster engine: ternary and binary raster operations over surfaces,
// brush patterns, and the conversion of source pixels between formats.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "win16/display.h"

namespace win16::gdi {
namespace {

// 8 x 8 hatch masks, one byte per row, the leftmost pixel in the top bit.
constexpr BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// MakeSource sets at most one of the three flags, so the order of the tests does not matter. A
// mono 1 becomes the background colour and a 0 the text colour; the other way round, a pixel equal
// to srcBk becomes 1 and the rest become 0.
uint32_t ConvertPixel(const BlitSource& s, uint32_t v) {
  if (s.monoToColor) return (v & 1) ? s.bg : s.fg;
  if (s.colorToMono) return v == s.srcBk ? 1u : 0u;
  if (s.convert) return RgbToPhysical(s.dstFormat, nullptr, RgbOfPhysical(s.srcFormat, v) & 0xFFFFFF) ;
  return v;
}

}  // namespace

// Bit i of a rop is the result for pattern i & 4, source i & 2 and destination i & 1. The source
// matters if two bits that lie 2 apart differ: 0xCC ^ 0x33 leaves 0x33 under the mask, while 0xF0
// ^ 0x3C = 0xCC leaves 0.
bool RopUsesSource(uint8_t rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }
// The same test for the pattern, whose paired bits lie 4 apart: 0xF0 gives 0x0F, 0xCC gives 0.
bool RopUsesPattern(uint8_t rop) { return (((rop >> 4) ^ rop) & 0x0F) != 0; }

// Ors together one term for each set bit of rop, working on all 32 bits at once. For 0x88, bits 3
// and 7 give (~p & s & d) | (p & s & d), which is s & d. Complements also set bits above the
// pixel's depth, so the caller has to mask the result.
uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

uint32_t Rop2(int rop2, uint32_t p, uint32_t d, uint32_t mask) {
  // Drawing modes count from 1, so the mode less one is the truth table. R2_COPYPEN is 13: index
  // 12 selects p & ~d and p & d, which together are p.
  int idx = (rop2 - 1) & 15;
  uint32_t r = 0;
  if (idx & 1) r |= ~p & ~d;
  if (idx & 2) r |= ~p & d;
  if (idx & 4) r |= p & ~d;
  if (idx & 8) r |= p & d;
  return r & mask;
}

Pattern SolidPattern(uint32_t v) {
  Pattern p;
  p.px.fill(v);
  return p;
}

// Builds the 8 x 8 tile in the destination's own pixel values. Hatches and mono bitmaps take their
// colours from the DC as it is now, so a tile must be realized again once those colours change. A
// bad handle gives a null pattern like BS_NULL, and the painting functions then draw nothing that
// needs a pattern.
Pattern RealizeBrush(DcObj& dc, HBRUSH h) {
  BrushObj* b = Find<BrushObj>(h, ObjectType::Brush);
  Pattern pat;
  if (!b || b->lb.lbStyle == BS_NULL) {
    pat.null = true;
    return pat;
  }
  PixelFormat f = DcFormat(dc);
  switch (b->lb.lbStyle) {
    case BS_SOLID:
      return SolidPattern(PhysicalColor(dc, b->lb.lbColor));
    case BS_HATCHED: {
      uint32_t fg = PhysicalColor(dc, b->lb.lbColor), bg = PhysicalColor(dc, dc.s.bkColor);
      // Keeps the index inside the six rows of kHatch.
      int hs = b->lb.lbHatch >= 0 && b->lb.lbHatch < 6 ? b->lb.lbHatch : 0;
      pat.hatched = true;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = (kHatch[hs][y] >> (7 - x)) & 1;
          pat.px[size_t(y * 8 + x)] = on ? fg : bg;
          // Marks the gaps between hatch lines, which PaintSpans can leave unpainted when the
          // caller asks for a transparent hatch.
          pat.back[size_t(y * 8 + x)] = !on;
        }
      return pat;
    }
    case BS_PATTERN: {
      if (!b->pattern) return SolidPattern(0);
      const Surface& s = *b->pattern;
      // In a mono bitmap a 1 takes the background colour and a 0 the text colour, as in
      // ConvertPixel.
      uint32_t fg = PhysicalColor(dc, dc.s.textColor), bg = PhysicalColor(dc, dc.s.bkColor);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          // A bitmap smaller than 8 x 8 repeats within the tile; of a larger one only the top left
          // 8 x 8 pixels are used.
          uint32_t v = s.Get(x % s.width, y % s.height);
          uint32_t out;
          if (s.format == f)
            out = v;
          else if (s.format == PixelFormat::Mono)
            out = (v & 1) ? bg : fg;
          else if (f == PixelFormat::Mono)
            out = RgbToPhysical(f, nullptr, RgbOfPhysical(s.format, v));
          else
            out = RgbToPhysical(f, nullptr, RgbOfPhysical(s.format, v));
          pat.px[size_t(y * 8 + x)] = out;
        }
      return pat;
    }
    case BS_DIBPATTERN: {
      DibInfo d;
      const auto* info = reinterpret_cast<const BITMAPINFO*>(b->dib.data());
      if (b->dib.empty() || !ParseDib(info, &d)) return SolidPattern(0);
      UINT usage = UINT(b->lb.lbColor & 0xFFFF);
      std::vector<uint32_t> rows;
      // The height may be negative, and both the decoder and the modulo below need a positive row
      // count.
      int h = d.height < 0 ? -d.height : d.height;
      // The pixel bits follow the header and the colour table, whose size depends on the usage, so
      // this must be the usage the brush was made with.
      if (!DecodeDib(d, b->dib.data() + d.headerSize + d.TableBytes(usage), h, &rows))
        return SolidPattern(0);
      std::vector<uint32_t> map = DibColorMap(&dc, f, d, usage);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          uint32_t v = rows[size_t((y % h) * d.width + (x % d.width))];
          // A 24-bit pixel is itself a colour; at other depths it is an index into map, and an
          // index past its end gives 0.
          pat.px[size_t(y * 8 + x)] =
              d.bitCount == 24 ? RgbToPhysical(f, DcPalette(dc), v) : (v < map.size() ? map[v] : 0);
        }
      return pat;
    }
    default:
      return SolidPattern(0);
  }
}

// Decides once per blit how source pixels become destination values. Mono to colour uses the
// destination's text and background colours, while colour to mono compares with the source's
// background colour. Equal formats set no flag, which lets BlitTyped read the source directly. The
// source DC must have a surface, and the offsets dx and dy are left to the caller.
BlitSource MakeSource(DcObj& dst, DcObj& src) {
  BlitSource s;
  s.surf = SurfaceOf(src);
  s.srcFormat = s.surf->format;
  s.dstFormat = DcFormat(dst);
  if (s.srcFormat == PixelFormat::Mono && s.dstFormat != PixelFormat::Mono) {
    s.monoToColor = true;
    s.fg = PhysicalColor(dst, dst.s.textColor);
    s.bg = PhysicalColor(dst, dst.s.bkColor);
  } else if (s.srcFormat != PixelFormat::Mono && s.dstFormat == PixelFormat::Mono) {
    s.colorToMono = true;
    s.srcBk = PhysicalColor(src, src.s.bkColor);
  } else if (s.srcFormat != s.dstFormat) {
    s.convert = true;
  }
  return s;
}

namespace {

// Goes by the pixel values, not the brush style, so a hatch whose two colours are equal also
// counts as solid and can take the fast fills.
bool IsSolid(const Pattern& p) {
  return std::all_of(p.px.begin(), p.px.end(), [&](uint32_t v) { return v == p.px[0]; });
}

// Scratch rows of converted source pixels, kept between calls.
std::vector<uint32_t>& Scratch(size_t n) {
  // One buffer per thread that only grows. A later, larger request may move it, so a pointer into
  // it must not be kept across calls. Old values stay in it until they are overwritten.
  thread_local std::vector<uint32_t> row;
  if (row.size() < n) row.resize(n);
  return row;
}

// Rectangle r spans whole rows of s: its rows lie back to back.
bool WholeRows(const Surface& s, const Box& r) { return r.left == 0 && r.right == s.width; }

template <class T>
void FillBlock(Surface& dst, const Box& r, uint32_t v) {
  // The rectangle must not be empty or reversed, since a negative width would turn into a huge
  // count here. BlitRect returns early in that case.
  const size_t w = size_t(r.right - r.left);
  auto fill = [&](T* p, size_t n) {
    if constexpr (sizeof(T) == 1)
      std::memset(p, int(v & 0xFF), n);
    else
      std::fill_n(p, n, v);
  };
  // Whole rows are filled as one run: 640 pixels by 10 rows is a single fill of 6400.
  if (WholeRows(dst, r)) {
    fill(dst.RowOf<T>(r.top) + r.left, w * size_t(r.bottom - r.top));
    return;
  }
  for (int32_t y = r.top; y < r.bottom; ++y) fill(dst.RowOf<T>(y) + r.left, w);
}

// Copies pixels of the same format; destination (x, y) reads source (x + dx, y + dy). memcpy does
// not allow overlap, so the source must be another surface, which the snapshots in BlitRect and
// BlitThrough ensure. The single copy needs whole rows on both sides, as otherwise the two would
// step by different row lengths.
template <class T>
void CopyBlock(Surface& dst, const Box& r, const Surface& src, int32_t dx, int32_t dy) {
  const size_t w = size_t(r.right - r.left);
  if (WholeRows(dst, r) && WholeRows(src, Box{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy})) {
    std::memcpy(dst.RowOf<T>(r.top), src.RowOf<T>(r.top + dy), w * sizeof(T) * size_t(r.bottom - r.top));
    return;
  }
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::memcpy(dst.RowOf<T>(y) + r.left, src.RowOf<T>(y + dy) + r.left + dx, w * sizeof(T));
}

// Source pixels of row y, columns [x, x + w) of the destination, converted
// into destination values.
void ConvertRow(const BlitSource& src, int32_t x, int32_t y, int32_t w, uint32_t* out) {
  const Surface& ss = *src.surf;
  const int32_t sx = x + src.dx, sy = y + src.dy;
  // Values are widened to 32 bits whatever the source's pixel size, so one conversion serves both
  // layouts.
  if (ss.Wide()) {
    const uint32_t* s = ss.Row32(sy) + sx;
    for (int32_t i = 0; i < w; ++i) out[i] = ConvertPixel(src, s[i]);
  } else {
    const uint8_t* s = ss.Row8(sy) + sx;
    for (int32_t i = 0; i < w; ++i) out[i] = ConvertPixel(src, s[i]);
  }
}

// One row: d = op(pattern, source, d) & mask. The pattern row repeats every
// 8 pixels starting at phase.
template <class T, class S, class Op>
void RowOp(T* d, const S* s, const uint32_t* prow, int32_t phase, int32_t w, uint32_t mask, Op op) {
  // BlitRect drops the pattern only when the rop ignores it, so the 0 in its place cannot change
  // the result. A missing source also reads as 0, even for a rop that uses one. The mask removes
  // the high bits that complements set.
  if (!prow) {
    for (int32_t x = 0; x < w; ++x) d[x] = T(op(0u, s ? uint32_t(s[x]) : 0u, uint32_t(d[x])) & mask);
    return;
  }
  for (int32_t x = 0; x < w; ++x)
    d[x] = T(op(prow[(phase + x) & 7], s ? uint32_t(s[x]) : 0u, uint32_t(d[x])) & mask);
}

// Chooses the operation once per row, so that each common rop gets its own tight loop. The default
// gives the same results through Rop3, but walks eight bits for each pixel.
template <class T, class S>
void RowRop(uint8_t rop, T* d, const S* s, const uint32_t* prow, int32_t phase, int32_t w, uint32_t mask) {
  switch (rop) {
    case 0xCC: RowOp(d, s, prow, phase, w, mask, [](uint32_t, uint32_t sv, uint32_t) { return sv; }); break;
    case 0xF0: RowOp(d, s, prow, phase, w, mask, [](uint32_t p, uint32_t, uint32_t) { return p; }); break;
    case 0x88: RowOp(d, s, prow, phase, w, mask, [](uint32_t, uint32_t sv, uint32_t dv) { return sv & dv; }); break;
    case 0xEE: RowOp(d, s, prow, phase, w, mask, [](uint32_t, uint32_t sv, uint32_t dv) { return sv | dv; }); break;
    case 0x66: RowOp(d, s, prow, phase, w, mask, [](uint32_t, uint32_t sv, uint32_t dv) { return sv ^ dv; }); break;
    case 0x5A: RowOp(d, s, prow, phase, w, mask, [](uint32_t p, uint32_t, uint32_t dv) { return p ^ dv; }); break;
    case 0x55: RowOp(d, s, prow, phase, w, mask, [](uint32_t, uint32_t, uint32_t dv) { return ~dv; }); break;
    case 0x33: RowOp(d, s, prow, phase, w, mask, [](uint32_t, uint32_t sv, uint32_t) { return ~sv; }); break;
    case 0xC0: RowOp(d, s, prow, phase, w, mask, [](uint32_t p, uint32_t sv, uint32_t) { return p & sv; }); break;
    case 0xBB: RowOp(d, s, prow, phase, w, mask, [](uint32_t, uint32_t sv, uint32_t dv) { return ~sv | dv; }); break;
    case 0x22: RowOp(d, s, prow, phase, w, mask, [](uint32_t, uint32_t sv, uint32_t dv) { return ~sv & dv; }); break;
    case 0xB8:
      // Where the source is 1 the destination stays, and where it is 0 the pattern is written: (p
      // ^ d) ^ p is d, and 0 ^ p is p.
      RowOp(d, s, prow, phase, w, mask, [](uint32_t p, uint32_t sv, uint32_t dv) { return ((p ^ dv) & sv) ^ p; });
      break;
    case 0xE2:
      // The reverse choice: a source of 1 takes the pattern, a source of 0 keeps the destination.
      RowOp(d, s, prow, phase, w, mask, [](uint32_t p, uint32_t sv, uint32_t dv) { return ((p ^ dv) & sv) ^ dv; });
      break;
    default:
      RowOp(d, s, prow, phase, w, mask, [rop](uint32_t p, uint32_t sv, uint32_t dv) { return Rop3(rop, p, sv, dv); });
      break;
  }
}

template <class T>
void BlitTyped(Surface& dst, const Box& r, const BlitSource* src, const Pattern* pat, int32_t orgX, int32_t orgY,
               uint8_t rop) {
  const uint32_t mask = dst.Mask();
  const int32_t w = r.right - r.left;
  // A plain source already holds destination values, so its rows can be used without conversion.
  const bool plain = src && !src->monoToColor && !src->colorToMono && !src->convert;
  const bool solid = pat && IsSolid(*pat);
  // The common operations run as block copies and fills.
  if (rop == 0xCC && plain) return CopyBlock<T>(dst, r, *src->surf, src->dx, src->dy);
  if (rop == 0x00 || rop == 0xFF || (rop == 0xF0 && solid))
    return FillBlock<T>(dst, r, rop == 0x00 ? 0 : rop == 0xFF ? mask : pat->px[0]);
  // A solid pattern is one value for the whole row.
  uint32_t solidRow[8];
  // The array is filled only for a solid pattern, and prow points to it only in that case.
  if (solid) std::fill_n(solidRow, 8, pat->px[0]);
  // The buffer is fetched once for the whole blit; ConvertRow must refill it for each row before
  // RowRop reads it.
  uint32_t* conv = src && !plain ? Scratch(size_t(w)).data() : nullptr;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    T* d = dst.RowOf<T>(y) + r.left;
    // The tile is anchored at the brush origin, not at the rectangle, so neighbouring rectangles
    // join without a seam. With y = 3 and orgY = 5, -2 & 7 is 6, so the row starts at entry 48.
    const uint32_t* prow = !pat ? nullptr : solid ? solidRow : &pat->px[size_t(((y - orgY) & 7) * 8)];
    // With r.left = 10 and orgX = 3 the first pixel uses tile column 7 and the next one column 0.
    const int32_t phase = (r.left - orgX) & 7;
    if (!src) {
      RowRop<T, T>(rop, d, nullptr, prow, phase, w, mask);
    } else if (plain) {
      RowRop<T, T>(rop, d, src->surf->RowOf<T>(y + src->dy) + r.left + src->dx, prow, phase, w, mask);
    } else {
      ConvertRow(*src, r.left, y, w, conv);
      RowRop<T, uint32_t>(rop, d, conv, prow, phase, w, mask);
    }
  }
}

}  // namespace

// Clips the rectangle to both surfaces, after which the typed loops run without bounds checks. A
// source or pattern that the rop ignores is dropped, so it neither limits the rectangle nor stops
// the drawing.
void BlitRect(Surface& dst, const Box& r0, const BlitSource* src0, const Pattern* pat,
              int32_t orgX, int32_t orgY, uint8_t rop) {
  Box r = Intersect(r0, Box{0, 0, dst.width, dst.height});
  bool useS = RopUsesSource(rop) && src0 && src0->surf;
  bool useP = RopUsesPattern(rop);
  if (useP && (!pat || pat->null)) return;
  BlitSource src;
  Surface temp;
  if (useS) {
    src = *src0;
    const Surface& ss = *src.surf;
    // Keeps source reads in bounds: with a source 100 wide and dx = 20, only destination columns
    // -20 to 79 have a source pixel.
    r = Intersect(r, Box{-src.dx, -src.dy, ss.width - src.dx, ss.height - src.dy});
    if (r.Empty()) return;
    if (&ss == &dst) {
      // Overlapping copy within one surface: read from a snapshot.
      int32_t w = r.right - r.left, h = r.bottom - r.top;
      // temp is declared outside this block because src points to it until the blit is done.
      temp = Surface(w, h, ss.format);
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(temp.Row8(y), ss.Row8(r.top + src.dy + y) + size_t(r.left + src.dx) * ss.PixelBytes(),
                    temp.Stride());
      src.surf = &temp;
      // The snapshot starts at the clipped rectangle, so destination column r.left now reads
      // column 0.
      src.dx = -r.left;
      src.dy = -r.top;
    }
  }
  if (r.Empty()) return;
  const BlitSource* ps = useS ? &src : nullptr;
  const Pattern* pp = useP ? pat : nullptr;
  if (dst.Wide())
    BlitTyped<uint32_t>(dst, r, ps, pp, orgX, orgY, rop);
  else
    BlitTyped<uint8_t>(dst, r, ps, pp, orgX, orgY, rop);
}

void BlitClipped(DcObj& dc, const Box& r, const BlitSource* src, const Pattern* pat, DWORD rop) {
  BlitThrough(dc, Composite(dc), r, src, pat, rop);
}

// Draws r through a given clip region. Memory surfaces go to BlitRect one rectangle at a time, and
// the screen goes to the display driver. A rop that needs a pattern draws nothing when there is
// none.
void BlitThrough(DcObj& dc, const Region& clip, const Box& r, const BlitSource* src,
                 const Pattern* pat, DWORD rop) {
  Surface* surf = SurfaceOf(dc);
  if (!surf) return;
  // The truth table is the low byte of the high word: SRCCOPY, 0x00CC0020, gives 0xCC.
  uint8_t idx = BYTE(rop >> 16);
  bool nullBrush = !pat || pat->null;
  if (nullBrush && RopUsesPattern(idx)) return;
  // A copy within one surface reads from a snapshot, so that no rectangle
  // reads pixels another one already wrote.
  BlitSource s;
  Surface snapshot;
  bool useS = src && src->surf && RopUsesSource(idx);
  if (useS) {
    s = *src;
    if (s.surf == surf) {
      Box sb = Intersect(Box{r.left + s.dx, r.top + s.dy, r.right + s.dx, r.bottom + s.dy},
                         Box{0, 0, surf->width, surf->height});
      if (sb.Empty()) return;
      // Taken once for all clip rectangles. BlitRect's own snapshot would come too late, as it is
      // made for each rectangle after earlier ones have been drawn; with s.surf redirected here,
      // that one is not made.
      snapshot = Surface(sb.right - sb.left, sb.bottom - sb.top, surf->format);
      for (int32_t y = sb.top; y < sb.bottom; ++y)
        std::memcpy(snapshot.Row8(y - sb.top), surf->Row8(y) + size_t(sb.left) * surf->PixelBytes(),
                    snapshot.Stride());
      s.surf = &snapshot;
      // Rebases the offsets to the snapshot: with dx = 10 and sb.left = 30, destination column 20
      // read column 30 and now reads column 0.
      s.dx -= sb.left;
      s.dy -= sb.top;
    }
  }
  if (surf != &ScreenSurface()) {
    clip.ForEachRect(r, [&](const Box& b) {
      BlitRect(*surf, b, useS ? &s : nullptr, pat, dc.s.brushOrgX, dc.s.brushOrgY, idx);
    });
    return;
  }
  // The screen is reached through the driver, one call per rectangle.
  PDEVICE dstDev{1, WORD(surf->width), WORD(surf->height), surf};
  PDEVICE srcDev{};
  if (useS) srcDev = PDEVICE{0, WORD(s.surf->width), WORD(s.surf->height), const_cast<Surface*>(s.surf)};
  PBRUSH brush{};
  if (!nullBrush)
    for (size_t i = 0; i < 64; ++i) brush.px[i] = pat->px[i];
  brush.orgX = dc.s.brushOrgX;
  brush.orgY = dc.s.brushOrgY;
  // The colours that ConvertPixel would use travel to the driver in the draw mode, and are 0
  // without a source.
  DRAWMODE mode{useS ? s.fg : 0, useS ? s.bg : 0, useS ? s.srcBk : 0};
  clip.ForEachRect(r, [&](const Box& b) {
    ::DisplayBitBlt(&dstDev, int16_t(b.left), int16_t(b.top), useS ? &srcDev : nullptr,
                    int16_t(b.left + s.dx), int16_t(b.top + s.dy), int16_t(b.right - b.left),
                    int16_t(b.bottom - b.top), rop, nullBrush ? nullptr : &brush, &mode);
  });
}

namespace {

// Paints the parts of the spans that lie inside the clip. Nothing here checks against the
// surface's size, so the clip must lie within it. Spans should not overlap when the mode reads the
// destination: with R2_XORPEN a pixel covered twice returns to its old value.
template <class T>
void PaintSpansTyped(Surface& surf, const Region& clip, const std::vector<Span>& spans, const Pattern& pat,
                     int rop2, bool skipBack, int32_t orgX, int32_t orgY) {
  const uint32_t mask = surf.Mask();
  // Only a uniform colour that replaces every pixel can skip reading the destination.
  const bool fast = rop2 == R2_COPYPEN && !skipBack && IsSolid(pat);
  for (const Span& sp : spans) {
    const Band* band = clip.BandAt(sp.y);
    // Rows outside the clip are dropped before a row pointer is formed.
    if (!band) continue;
    T* row = surf.RowOf<T>(sp.y);
    const uint32_t* prow = &pat.px[size_t(((sp.y - orgY) & 7) * 8)];
    const bool* brow = &pat.back[size_t(((sp.y - orgY) & 7) * 8)];
    for (size_t i = 0; i < band->xs.size(); i += 2) {
      // The band's edges come in left and right pairs: span [5, 20) against the pair 10, 15 leaves
      // [10, 15).
      int32_t l = std::max(sp.x0, band->xs[i]), r = std::min(sp.x1, band->xs[i + 1]);
      if (l >= r) continue;
      if (fast) {
        std::fill(row + l, row + r, T(pat.px[0]));
        continue;
      }
      for (int32_t x = l; x < r; ++x) {
        int k = (x - orgX) & 7;
        if (skipBack && brow[k]) continue;
        row[x] = T(Rop2(rop2, prow[k], row[x], mask));
      }
    }
  }
}

}  // namespace

// Writes straight into the DC's surface, even when that is the screen, whereas BlitThrough calls
// the driver there.
void PaintSpans(DcObj& dc, const std::vector<Span>& spans, const Pattern& pat, int rop2,
                bool transparentHatch) {
  Surface* surf = SurfaceOf(dc);
  if (!surf || pat.null || rop2 == R2_NOP) return;
  const Region& clip = Composite(dc);
  // The back marks are filled in only for hatches, so other patterns are painted in full even if
  // transparency is asked for.
  const bool skipBack = transparentHatch && pat.hatched;
  if (surf->Wide())
    PaintSpansTyped<uint32_t>(*surf, clip, spans, pat, rop2, skipBack, dc.s.brushOrgX, dc.s.brushOrgY);
  else
    PaintSpansTyped<uint8_t>(*surf, clip, spans, pat, rop2, skipBack, dc.s.brushOrgX, dc.s.brushOrgY);
}

}  // namespace win16::gdi
