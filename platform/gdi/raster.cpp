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

uint32_t ConvertPixel(const BlitSource& s, uint32_t v) {
  if (s.monoToColor) return (v & 1) ? s.bg : s.fg;
  if (s.colorToMono) return v == s.srcBk ? 1u : 0u;
  if (s.convert) return RgbToPhysical(s.dstFormat, nullptr, RgbOfPhysical(s.srcFormat, v) & 0xFFFFFF) ;
  return v;
}

}  // namespace

bool RopUsesSource(uint8_t rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }
bool RopUsesPattern(uint8_t rop) { return (((rop >> 4) ^ rop) & 0x0F) != 0; }

uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

uint32_t Rop2(int rop2, uint32_t p, uint32_t d, uint32_t mask) {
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
      int hs = b->lb.lbHatch >= 0 && b->lb.lbHatch < 6 ? b->lb.lbHatch : 0;
      pat.hatched = true;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = (kHatch[hs][y] >> (7 - x)) & 1;
          pat.px[size_t(y * 8 + x)] = on ? fg : bg;
          pat.back[size_t(y * 8 + x)] = !on;
        }
      return pat;
    }
    case BS_PATTERN: {
      if (!b->pattern) return SolidPattern(0);
      const Surface& s = *b->pattern;
      uint32_t fg = PhysicalColor(dc, dc.s.textColor), bg = PhysicalColor(dc, dc.s.bkColor);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          uint32_t v = s.Row(y % s.height)[x % s.width];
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
      int h = d.height < 0 ? -d.height : d.height;
      if (!DecodeDib(d, b->dib.data() + d.headerSize + d.TableBytes(usage), h, &rows))
        return SolidPattern(0);
      std::vector<uint32_t> map = DibColorMap(&dc, f, d, usage);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          uint32_t v = rows[size_t((y % h) * d.width + (x % d.width))];
          pat.px[size_t(y * 8 + x)] =
              d.bitCount == 24 ? RgbToPhysical(f, DcPalette(dc), v) : (v < map.size() ? map[v] : 0);
        }
      return pat;
    }
    default:
      return SolidPattern(0);
  }
}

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
    r = Intersect(r, Box{-src.dx, -src.dy, ss.width - src.dx, ss.height - src.dy});
    if (r.Empty()) return;
    if (&ss == &dst) {
      // Overlapping copy within one surface: read from a snapshot.
      int32_t w = r.right - r.left, h = r.bottom - r.top;
      temp = Surface(w, h, ss.format);
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(temp.Row(y), ss.Row(r.top + src.dy + y) + r.left + src.dx, size_t(w) * 4);
      src.surf = &temp;
      src.dx = -r.left;
      src.dy = -r.top;
    }
  }
  if (r.Empty()) return;
  const uint32_t mask = dst.Mask();
  const int32_t w = r.right - r.left;
  bool plain = useS && !src.monoToColor && !src.colorToMono && !src.convert;
  bool solid = useP && pat->px == SolidPattern(pat->px[0]).px;
  // The common operations run as row copies and fills.
  if (rop == 0xCC && plain) {
    for (int32_t y = r.top; y < r.bottom; ++y)
      std::memcpy(dst.Row(y) + r.left, src.surf->Row(y + src.dy) + r.left + src.dx, size_t(w) * 4);
    return;
  }
  if (rop == 0x00 || rop == 0xFF || (rop == 0xF0 && solid)) {
    uint32_t v = rop == 0x00 ? 0 : rop == 0xFF ? mask : pat->px[0];
    for (int32_t y = r.top; y < r.bottom; ++y) std::fill_n(dst.Row(y) + r.left, w, v);
    return;
  }
  if (rop == 0x55) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      uint32_t* d = dst.Row(y) + r.left;
      for (int32_t x = 0; x < w; ++x) d[x] ^= mask;
    }
    return;
  }
  std::vector<uint32_t> srow(static_cast<size_t>(w));
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* d = dst.Row(y) + r.left;
    if (useS) {
      const uint32_t* s = src.surf->Row(y + src.dy) + r.left + src.dx;
      for (int32_t x = 0; x < w; ++x) srow[size_t(x)] = ConvertPixel(src, s[x]);
    }
    const uint32_t* prow = useP ? &pat->px[size_t(((y - orgY) & 7) * 8)] : nullptr;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p = prow ? prow[(r.left + x - orgX) & 7] : 0;
      uint32_t s = useS ? srow[size_t(x)] : 0;
      uint32_t v;
      switch (rop) {
        case 0xCC: v = s; break;
        case 0xF0: v = p; break;
        case 0x88: v = s & d[x]; break;
        case 0xEE: v = s | d[x]; break;
        case 0x66: v = s ^ d[x]; break;
        case 0x5A: v = p ^ d[x]; break;
        case 0x33: v = ~s; break;
        case 0xB8: v = ((p ^ d[x]) & s) ^ p; break;
        default: v = Rop3(rop, p, s, d[x]); break;
      }
      d[x] = v & mask;
    }
  }
}

void BlitClipped(DcObj& dc, const Box& r, const BlitSource* src, const Pattern* pat, DWORD rop) {
  BlitThrough(dc, Composite(dc), r, src, pat, rop);
}

void BlitThrough(DcObj& dc, const Region& clip, const Box& r, const BlitSource* src,
                 const Pattern* pat, DWORD rop) {
  Surface* surf = SurfaceOf(dc);
  if (!surf) return;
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
      snapshot = Surface(sb.right - sb.left, sb.bottom - sb.top, surf->format);
      for (int32_t y = sb.top; y < sb.bottom; ++y)
        std::memcpy(snapshot.Row(y - sb.top), surf->Row(y) + sb.left, size_t(snapshot.width) * 4);
      s.surf = &snapshot;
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
  DRAWMODE mode{useS ? s.fg : 0, useS ? s.bg : 0, useS ? s.srcBk : 0};
  clip.ForEachRect(r, [&](const Box& b) {
    ::DisplayBitBlt(&dstDev, int16_t(b.left), int16_t(b.top), useS ? &srcDev : nullptr,
                    int16_t(b.left + s.dx), int16_t(b.top + s.dy), int16_t(b.right - b.left),
                    int16_t(b.bottom - b.top), rop, nullBrush ? nullptr : &brush, &mode);
  });
}

void PaintSpans(DcObj& dc, const std::vector<Span>& spans, const Pattern& pat, int rop2,
                bool transparentHatch) {
  Surface* surf = SurfaceOf(dc);
  if (!surf || pat.null || rop2 == R2_NOP) return;
  const Region& clip = Composite(dc);
  const uint32_t mask = surf->Mask();
  const bool skipBack = transparentHatch && pat.hatched;
  const bool fast = rop2 == R2_COPYPEN && !skipBack && pat.px == SolidPattern(pat.px[0]).px;
  for (const Span& sp : spans) {
    const Band* band = clip.BandAt(sp.y);
    if (!band) continue;
    uint32_t* row = surf->Row(sp.y);
    const uint32_t* prow = &pat.px[size_t(((sp.y - dc.s.brushOrgY) & 7) * 8)];
    const bool* brow = &pat.back[size_t(((sp.y - dc.s.brushOrgY) & 7) * 8)];
    for (size_t i = 0; i < band->xs.size(); i += 2) {
      int32_t l = std::max(sp.x0, band->xs[i]), r = std::min(sp.x1, band->xs[i + 1]);
      if (fast) {
        for (int32_t x = l; x < r; ++x) row[x] = pat.px[0];
        continue;
      }
      for (int32_t x = l; x < r; ++x) {
        int k = (x - dc.s.brushOrgX) & 7;
        if (skipBack && brow[k]) continue;
        row[x] = Rop2(rop2, prow[k], row[x], mask);
      }
    }
  }
}

}  // namespace win16::gdi
