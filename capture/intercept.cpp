// The replacement routines: each runs the routine it replaces and, when the
// call changed the visible screen, writes the records that reproduce it.
#include "intercept.h"

#include <win16/gdiview.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "bitmap_capture.h"
#include "bitmap_sizes.h"
#include "capture_library.h"
#include "rop_table.h"
#include "stream_limits.h"
#include "text_rect.h"

namespace view = win16::gdi::view;

namespace {

constexpr BYTE kOpBlockCopy = 1, kOpScreenBlt = 2, kOpPatBlt = 3, kOpPatCopy = 4, kOpStretchScreen = 6,
               kOpStretchDib = 7, kOpTextOut = 9, kOpExtTextOut = 10, kOpArc = 11, kOpChord = 12, kOpEllipse = 13,
               kOpPie = 14, kOpLineOn = 15, kOpLine = 16, kOpSetPixel = 17, kOpPolygon = 18, kOpPolyline = 19,
               kOpRectangle = 20, kOpRoundRect = 21, kOpFloodFill = 22, kOpExtFloodFill = 23, kOpPolyFillMode = 28,
               kOpStretchMode = 29, kOpFrameRgn = 53, kOpInvertRgn = 54, kOpPaintRgn = 55, kOpCursorShape = 56,
               kOpCursorHidden = 57, kOpSaveScreen = 61, kOpBeep = 65, kOpPolyPolygon = 73, kOpRegion = 71;
constexpr size_t kPointsPerRecord = 256;
constexpr int16_t kWinding = WINDING;

RecordWriter& W() { return Lib().writer; }

// The handler depth and the routine's own bytes around its call.
class Intercepted {
 public:
  explicit Intercepted(int slot) : slot_(slot) {
    ++Lib().handlerDepth;
    RestoreOriginal(slot);
  }
  ~Intercepted() {
    WriteJump(slot_);
    --Lib().handlerDepth;
  }
  Intercepted(const Intercepted&) = delete;
  Intercepted& operator=(const Intercepted&) = delete;
  // The call came from outside, not from inside another intercepted call.
  static bool Outermost() { return Lib().handlerDepth == 0; }

 private:
  int slot_;
};

// Calls the patched routine of a slot with the replacement's signature.
template <auto Replacement, class... A>
auto Original(int slot, A... a) {
  using Sig = std::remove_pointer_t<decltype(Replacement)>;
  using R = decltype(Replacement(a...));
  FARPROC entry = Lib().patches[slot].entry;
  if (!entry) return R();
  return win16::Proc<Sig>(entry)(a...);
}

int16_t S16(int v) { return static_cast<int16_t>(v); }

void PutBoxLTRB(int l, int t, int r, int b) { W().PutBox(S16(l), S16(t), S16(r - l), S16(b - t)); }

void Finish() {
  EndRecord();
  CursorReport();
}

bool RecordsFor(HDC hdc) { return Intercepted::Outermost() && IsDisplayDC(hdc); }

bool VisibleLTRB(HDC hdc, int l, int t, int r, int b) { return VisibleBox(hdc, l, t, r - l, b - t); }

// Record 28 before the synchronisation when the fill mode changed.
void SyncFillMode(HDC hdc) {
  view::DcView dc;
  DrawingState& st = Lib().state;
  if (!view::GetDc(hdc, &dc) || dc.polyFillMode == st.polyFillMode) return;
  st.polyFillMode = dc.polyFillMode;
  if (BeginRecord(kOpPolyFillMode)) {
    W().PutSmall(static_cast<WORD>(st.polyFillMode));
    EndRecord();
  }
}

// Record 29 after the synchronisation when the stretch mode changed.
void SyncStretchMode(HDC hdc) {
  view::DcView dc;
  DrawingState& st = Lib().state;
  if (!view::GetDc(hdc, &dc) || dc.stretchMode == st.stretchMode) return;
  st.stretchMode = dc.stretchMode;
  if (BeginRecord(kOpStretchMode)) {
    W().PutSmall(static_cast<WORD>(st.stretchMode));
    EndRecord();
  }
}

BYTE NeedsForRop(DWORD rop) { return (RopOperands(rop) & 4) ? kNeedBrush : 0; }

RECT Bounds(const POINT* p, size_t n) {
  RECT r{p[0].x, p[0].y, p[0].x, p[0].y};
  for (size_t i = 1; i < n; ++i) {
    r.left = std::min(r.left, p[i].x);
    r.top = std::min(r.top, p[i].y);
    r.right = std::max(r.right, p[i].x);
    r.bottom = std::max(r.bottom, p[i].y);
  }
  return r;
}

// The points of a polygon record after its head, split after every 256th.
void PutPoints(BYTE op, const POINT* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && i % kPointsPerRecord == 0) {
      EndRecord();
      if (!BeginRecord(op, 1 + 5 * kPointsPerRecord)) return;
    }
    W().PutPoint(Cache::Point, p[i].x, p[i].y);
  }
}

bool IsMode2WindingFill(HDC hdc) {
  view::DcView dc;
  return Lib().mode2 && view::GetDc(hdc, &dc) && dc.polyFillMode == kWinding;
}

void RecordPoly(HDC hdc, BYTE op, const POINT* p, int count, bool fill) {
  if (count <= 0 || !p) return;
  RECT b = Bounds(p, size_t(count));
  if (!VisibleCorners(hdc, b.left, b.top, b.right, b.bottom)) return;
  if (fill) SyncFillMode(hdc);
  SyncDrawingState(hdc, fill ? kNeedBrush | kNeedPen : kNeedPen);
  if ((fill && IsMode2WindingFill(hdc)) || count > kMaxPolygonPoints) {
    GrabShape(hdc, b.left, b.top, b.bottom + 1, b.right + 1);
  } else if (BeginRecord(op, 4 + 5 * kPointsPerRecord)) {
    W().PutSmall(static_cast<WORD>(count));
    PutPoints(op, p, size_t(count));
  } else {
    return;
  }
  Finish();
}

// Records text output: the text itself when its font is recordable and
// the record fits a chunk, else the screen pixels of its area.
void RecordText(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, int count, const int* dx, bool ext) {
  view::DcView dc;
  LOGFONT lf{};
  if (!view::GetDc(hdc, &dc)) return;
  view::GetFont(dc.font, &lf);
  POINT ref{S16(x), S16(y)};
  RECT area;
  if (ext)
    ExtTextRect(hdc, ref.x, ref.y, &area, dx, count, s, rect, options, lf.lfEscapement);
  else
    TextRect(hdc, ref.x, ref.y, 0, &area, count, s, lf.lfEscapement);
  if (!VisibleLTRB(hdc, area.left, area.top, area.right, area.bottom)) return;
  SyncDrawingState(hdc, ext ? 0 : kNeedBrush);
  size_t bound = 24 + size_t(count) * (dx ? 4 : 1);
  bool asText = bound <= kMaxRecordBytes && SyncFont(hdc);
  if (!asText) {
    GrabScreen(hdc, area.left, area.top, false, area.bottom, area.right);
    Finish();
    return;
  }
  if (!ext) {
    if (!BeginRecord(kOpTextOut, bound)) return;
    W().PutSmall(static_cast<WORD>(count));
    W().PutPoint(Cache::Point, ref.x, ref.y);
    W().PutRaw(s, size_t(count));
    Finish();
    return;
  }
  if (!BeginRecord(kOpExtTextOut, bound)) return;
  W().PutPoint(Cache::Point, ref.x, ref.y);
  BYTE opt = static_cast<BYTE>(options & 7);
  bool withRect = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
  if (withRect) opt |= 0x80;
  if (dx) opt |= 0x40;
  W().PutByte(opt);
  if (withRect) PutBoxLTRB(rect->left, rect->top, rect->right, rect->bottom);
  W().PutSmall(static_cast<WORD>(count));
  if (dx)
    for (int i = 0; i < count; ++i) W().PutSignedSmall(S16(dx[i]));
  W().PutRaw(s, size_t(count));
  Finish();
}

// ExtTextOut without text that fills its rectangle: the fill is a PatBlt
// with a brush of the background colour.
void RecordOpaqueFill(HDC hdc, const RECT* rect) {
  if (!VisibleLTRB(hdc, rect->left, rect->top, rect->right, rect->bottom)) return;
  const BYTE ones[16] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, ones);
  HBRUSH brush = bm ? CreatePatternBrush(bm) : 0;
  if (!brush) {
    if (bm) DeleteObject(bm);
    Notify(kNotifyNoGdiObject);
    return;
  }
  HGDIOBJ old = SelectObject(hdc, brush);
  SyncDrawingState(hdc, kNeedBrush);
  SelectObject(hdc, old);
  if (BeginRecord(kOpPatCopy)) {
    PutBoxLTRB(rect->left, rect->top, rect->right, rect->bottom);
    Finish();
  }
  DeleteObject(brush);
  DeleteObject(bm);
}

// A point of the source DC in the destination DC's logical coordinates:
// through the screen, so that blits between two DCs replay from the place
// the pixels came from.
POINT SourceInDestination(HDC dst, HDC src, int sx, int sy) {
  RECT r{S16(sx), S16(sy), S16(sx), S16(sy)};
  view::DcView d;
  if (!src || src == dst || !view::GetDc(dst, &d)) return POINT{S16(sx), S16(sy)};
  ToScreenRect(src, &r);
  // Screen to the destination's device coordinates, then to its logical ones.
  long ox = long(d.viewportOrgScreen.x) - d.viewportOrg.x, oy = long(d.viewportOrgScreen.y) - d.viewportOrg.y;
  POINT p{S16(r.left - ox), S16(r.top - oy)};
  DPtoLP(dst, &p, 1);
  return p;
}

void ShapeRecord(BYTE op, int l, int t, int r, int b) {
  if (!BeginRecord(op)) return;
  PutBoxLTRB(l, t, r, b);
  Finish();
}

void ArcRecord(BYTE op, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  if (!BeginRecord(op)) return;
  PutBoxLTRB(l, t, r, b);
  W().PutBox(S16(x3), S16(y3), S16(x4 - x3), S16(y4 - y3));
  Finish();
}

void RegionRecord(HDC hdc, HRGN rgn, BYTE op, HBRUSH brush, BYTE needs, int w, int h) {
  RECT box{};
  GetRgnBox(rgn, &box);
  if (!VisibleLTRB(hdc, box.left, box.top, box.right, box.bottom)) return;
  if (brush) {
    HGDIOBJ old = SelectObject(hdc, brush);
    SyncDrawingState(hdc, needs);
    SelectObject(hdc, old);
  } else {
    SyncDrawingState(hdc, needs);
  }
  PutRegionRects(kOpRegion, rgn);
  if (!BeginRecord(op)) return;
  if (op == kOpFrameRgn) W().PutPoint(Cache::Extent, S16(w), S16(h));
  Finish();
}

// A blit from a memory bitmap: blocks of its pixels when the sizes agree,
// else a stretch of the whole bitmap.
void RecordBlitFromBitmap(HDC hdc, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  if (Lib().mode2) {
    GrabScreen(hdc, x, y, false, y + h, x + w);
    Finish();
    return;
  }
  RECT d{S16(x), S16(y), S16(x + w), S16(y + h)};
  ToScreenRect(hdc, &d);
  POINT p[2] = {{S16(sx), S16(sy)}, {S16(sx + sw), S16(sy + sh)}};
  LPtoDP(src, p, 2);
  int dw = d.right - d.left, dh = d.bottom - d.top;
  int pw = std::abs(p[1].x - p[0].x), ph = std::abs(p[1].y - p[0].y);
  if (dw == pw && dh == ph) {
    PutBlocks(hdc, d.left, d.top, rop, src, std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), dw, dh);
  } else {
    PutStretchFromBitmap(hdc, x, y, w, h, rop, src, sx, sy, sw, sh);
  }
  CursorReport();
}

HBITMAP BitmapOf(HDC hdc) {
  view::DcView dc;
  return view::GetDc(hdc, &dc) ? dc.bitmap : 0;
}

}  // namespace

// ---- Shared tests -----------------------------------------------------------

bool IsDisplayDC(HDC hdc) {
  view::DcView dc;
  return hdc && Lib().screenDC && view::GetDc(hdc, &dc) && dc.device == Lib().screenDevice;
}

bool ClipIntersects(HDC hdc, const RECT& r) {
  view::DcView dc;
  if (!view::GetDc(hdc, &dc)) return false;
  std::vector<BYTE> v = view::RegionBytes(dc.clip);
  if (v.size() < 0x18) return false;
  auto w16 = [&](size_t at) { return static_cast<int16_t>(v[at] | v[at + 1] << 8); };
  if (w16(0x0A) == 36)
    return w16(0x1A) <= r.bottom && w16(0x1C) > r.top && w16(0x1E) <= r.right && w16(0x20) > r.left;
  size_t scans = static_cast<WORD>(w16(0x0C));
  size_t at = 0x18;
  for (size_t i = 0; i < scans && at + 6 <= v.size(); ++i) {
    size_t xs = static_cast<WORD>(w16(at));
    if (w16(at + 4) > r.top && w16(at + 2) <= r.bottom)
      for (size_t k = 0; k + 1 < xs; k += 2)
        if (w16(at + 8 + 2 * k) > r.left && w16(at + 6 + 2 * k) <= r.right) return true;
    at += 8 + 2 * xs;
  }
  return false;
}

bool VisibleBox(HDC hdc, int x, int y, int w, int h) {
  RECT r{S16(x), S16(y), S16(x + w), S16(y + h)};
  ToScreenRect(hdc, &r);
  --r.right;
  --r.bottom;
  return ClipIntersects(hdc, r);
}

bool VisibleCorners(HDC hdc, int x1, int y1, int x2, int y2) {
  RECT r{S16(x1), S16(y1), S16(x2), S16(y2)};
  ToScreenRect(hdc, &r);
  return ClipIntersects(hdc, r);
}

BYTE RopOperands(DWORD rop) {
  BYTE index = RopIndex(rop);
  if (index == 0xEE || index == 0xCF) return 7;
  BYTE operands = 0;
  for (int bit = 0; bit < 3; ++bit)
    for (int k = 0; k < 8; ++k)
      if (((index >> k) & 1) != ((index >> (k ^ (1 << bit))) & 1)) operands |= static_cast<BYTE>(1 << bit);
  return operands;
}

// ---- Text ---------------------------------------------------------------------

namespace {

template <auto Replacement>
BOOL TextOutVia(int slot, HDC hdc, int x, int y, LPCSTR s, int count) {
  Intercepted call(slot);
  DWORD cp = GetCurrentPosition(hdc);
  bool updateCp = GetTextAlign(hdc) & TA_UPDATECP;
  BOOL r = Original<Replacement>(slot, hdc, x, y, s, count);
  if (r && RecordsFor(hdc)) {
    if (updateCp) {
      x = static_cast<int16_t>(LOWORD(cp));
      y = static_cast<int16_t>(HIWORD(cp));
    }
    RecordText(hdc, x, y, 0, nullptr, s, count, nullptr, false);
  }
  return r;
}

template <auto Replacement>
BOOL ExtTextOutVia(int slot, HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT count, const int* dx) {
  Intercepted call(slot);
  DWORD cp = GetCurrentPosition(hdc);
  bool updateCp = GetTextAlign(hdc) & TA_UPDATECP;
  BOOL r = Original<Replacement>(slot, hdc, x, y, options, rect, s, count, dx);
  if (r && RecordsFor(hdc)) {
    if (updateCp) {
      x = static_cast<int16_t>(LOWORD(cp));
      y = static_cast<int16_t>(HIWORD(cp));
    }
    if (count > 0)
      RecordText(hdc, x, y, options, rect, s, int(count), dx, true);
    else if ((options & ETO_OPAQUE) && rect)
      RecordOpaqueFill(hdc, rect);
  }
  return r;
}

}  // namespace

BOOL DoTextOut(HDC hdc, int x, int y, LPCSTR s, int count) {
  return TextOutVia<&DoTextOut>(kSlotTextOut, hdc, x, y, s, count);
}

BOOL DoRawTextOut(HDC hdc, int x, int y, LPCSTR s, int count) {
  return TextOutVia<&DoRawTextOut>(kSlotRawTextOut, hdc, x, y, s, count);
}

BOOL DoExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT count, const int* dx) {
  return ExtTextOutVia<&DoExtTextOut>(kSlotExtTextOut, hdc, x, y, options, rect, s, count, dx);
}

BOOL DoRawExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT count, const int* dx) {
  return ExtTextOutVia<&DoRawExtTextOut>(kSlotRawExtTextOut, hdc, x, y, options, rect, s, count, dx);
}

// ---- Blits ----------------------------------------------------------------------

BOOL DoPatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  Intercepted call(kSlotPatBlt);
  BOOL r = Original<&DoPatBlt>(kSlotPatBlt, hdc, x, y, w, h, rop);
  if (!r || !RecordsFor(hdc) || !VisibleBox(hdc, x, y, w, h)) return r;
  SyncDrawingState(hdc, NeedsForRop(rop));
  bool patCopy = rop == PATCOPY;
  if (BeginRecord(patCopy ? kOpPatCopy : kOpPatBlt)) {
    W().PutBox(S16(x), S16(y), S16(w), S16(h));
    if (!patCopy) W().PutByte(RopIndex(rop));
    Finish();
  }
  return r;
}

BOOL DoBitBlt(HDC hdc, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  Intercepted call(kSlotBitBlt);
  BOOL r = Original<&DoBitBlt>(kSlotBitBlt, hdc, x, y, w, h, src, sx, sy, rop);
  if (!r || !RecordsFor(hdc) || !VisibleBox(hdc, x, y, w, h)) return r;
  SyncDrawingState(hdc, NeedsForRop(rop));
  if (!(RopOperands(rop) & 2) || IsDisplayDC(src)) {
    POINT p = (RopOperands(rop) & 2) ? SourceInDestination(hdc, src, sx, sy) : POINT{S16(sx), S16(sy)};
    if (BeginRecord(kOpScreenBlt)) {
      W().PutBox(S16(x), S16(y), S16(w), S16(h));
      W().PutPoint(Cache::Point, p.x, p.y);
      W().PutByte(RopIndex(rop));
      Finish();
    }
  } else if (BitmapOf(src)) {
    RecordBlitFromBitmap(hdc, x, y, w, h, src, sx, sy, w, h, rop);
  }
  return r;
}

BOOL DoStretchBlt(HDC hdc, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  Intercepted call(kSlotStretchBlt);
  BOOL r = Original<&DoStretchBlt>(kSlotStretchBlt, hdc, x, y, w, h, src, sx, sy, sw, sh, rop);
  if (!r || !RecordsFor(hdc) || !VisibleBox(hdc, x, y, w, h)) return r;
  SyncDrawingState(hdc, NeedsForRop(rop));
  if (!(RopOperands(rop) & 2) || IsDisplayDC(src)) {
    SyncStretchMode(hdc);
    POINT p0{S16(sx), S16(sy)}, p1{S16(sx + sw), S16(sy + sh)};
    if (RopOperands(rop) & 2) {
      p0 = SourceInDestination(hdc, src, sx, sy);
      p1 = SourceInDestination(hdc, src, sx + sw, sy + sh);
    }
    if (BeginRecord(kOpStretchScreen)) {
      W().PutBox(S16(x), S16(y), S16(w), S16(h));
      W().PutBox(p0.x, p0.y, S16(p1.x - p0.x), S16(p1.y - p0.y));
      W().PutByte(RopIndex(rop));
      Finish();
    }
  } else if (BitmapOf(src)) {
    if (Lib().mode2) {
      GrabScreen(hdc, x, y, false, y + h, x + w);
      Finish();
    } else {
      PutStretchFromBitmap(hdc, x, y, w, h, rop, src, sx, sy, sw, sh);
      CursorReport();
    }
  }
  return r;
}

int DoSetDIBitsToDevice(HDC hdc, int x, int y, int w, int h, int sx, int sy, UINT start, UINT lines,
                        const void* bits, const BITMAPINFO* info, UINT usage) {
  Intercepted call(kSlotSetDIBitsToDevice);
  int r = Original<&DoSetDIBitsToDevice>(kSlotSetDIBitsToDevice, hdc, x, y, w, h, sx, sy, start, lines, bits, info, usage);
  if (!r || !RecordsFor(hdc) || !info || !bits) return r;
  SyncDrawingState(hdc, 0);
  DWORD headerSize = info->bmiHeader.biSize;
  int dibWidth = headerSize == sizeof(BITMAPCOREHEADER)
                     ? reinterpret_cast<const BITMAPCOREHEADER*>(info)->bcWidth
                     : int(info->bmiHeader.biWidth);
  WORD bpp = headerSize == sizeof(BITMAPCOREHEADER) ? reinterpret_cast<const BITMAPCOREHEADER*>(info)->bcBitCount
                                                    : info->bmiHeader.biBitCount;
  const BYTE* p = static_cast<const BYTE*>(bits);
  long height = h;
  if (sy != 0) {
    height += sy;
    if (height <= 0) return r;
    if (long(start) < sy) {
      if (long(start + lines) <= sy) return r;
      p += size_t(sy - long(start)) * RowSize(static_cast<WORD>(dibWidth), bpp);
      lines -= UINT(sy - long(start));
      start = UINT(sy);
    }
  }
  RECT pt{S16(x), S16(y), S16(x), S16(y)};
  ToScreenRect(hdc, &pt);
  int px = pt.left, py = pt.top;
  height -= long(start);
  if (height > long(lines)) {
    py += int(height - long(lines));
    height = long(lines);
  }
  if (height <= 0) return r;
  bool fits = uint64_t(std::abs(dibWidth)) * uint64_t(height) <= kMaxBitmapPixels;
  if (sx == 0 && w == dibWidth && fits) {
    HoldBack();
    BOOL ok = PutDib(hdc, int(height), 70, usage, false, p, info);
    ReleaseHoldBack();
    if (ok && BeginRecord(kOpBlockCopy)) {
      W().PutPoint(Cache::Point, S16(px), S16(py));
      Finish();
    }
  } else {
    GrabScreen(hdc, px, py, true, py + int(height), px + w);
    Finish();
  }
  return r;
}

int DoStretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                    const BITMAPINFO* info, UINT usage, DWORD rop) {
  Intercepted call(kSlotStretchDIBits);
  int r = Original<&DoStretchDIBits>(kSlotStretchDIBits, hdc, x, y, w, h, sx, sy, sw, sh, bits, info, usage, rop);
  if (!r || !RecordsFor(hdc) || !info || !bits || !VisibleBox(hdc, x, y, w, h)) return r;
  SyncDrawingState(hdc, NeedsForRop(rop));
  int rows = info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER)
                 ? reinterpret_cast<const BITMAPCOREHEADER*>(info)->bcHeight
                 : std::abs(int(info->bmiHeader.biHeight));
  int columns = info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER)
                    ? reinterpret_cast<const BITMAPCOREHEADER*>(info)->bcWidth
                    : std::abs(int(info->bmiHeader.biWidth));
  if (Lib().mode2 || uint64_t(columns) * uint64_t(rows) > kMaxBitmapPixels) {
    GrabScreen(hdc, x, y, false, y + h, x + w);
    Finish();
    return r;
  }
  SyncStretchMode(hdc);
  HoldBack();
  BOOL ok = PutDib(hdc, rows, 70, usage, false, static_cast<const BYTE*>(bits), info);
  ReleaseHoldBack();
  if (ok && BeginRecord(kOpStretchDib)) {
    W().PutBox(S16(x), S16(y), S16(w), S16(h));
    W().PutBox(S16(sx), S16(sy), S16(sw), S16(sh));
    W().PutByte(RopIndex(rop));
    Finish();
  }
  return r;
}

// ---- Lines, shapes, pixels ----------------------------------------------------

BOOL DoLineTo(HDC hdc, int x, int y) {
  Intercepted call(kSlotLineTo);
  DWORD cp = GetCurrentPosition(hdc);
  BOOL r = Original<&DoLineTo>(kSlotLineTo, hdc, x, y);
  POINT from{static_cast<int16_t>(LOWORD(cp)), static_cast<int16_t>(HIWORD(cp))};
  if (!r || !RecordsFor(hdc) || !VisibleCorners(hdc, from.x, from.y, x, y)) return r;
  SyncDrawingState(hdc, kNeedPen);
  POINT& last = Lib().lastLineEnd;
  bool continues = from.x == last.x && from.y == last.y;
  if (BeginRecord(continues ? kOpLineOn : kOpLine)) {
    if (!continues) W().PutPoint(Cache::Point, from.x, from.y);
    W().PutPoint(Cache::Point, S16(x), S16(y));
    last = POINT{S16(x), S16(y)};
    Finish();
  }
  return r;
}

COLORREF DoSetPixel(HDC hdc, int x, int y, COLORREF colour) {
  Intercepted call(kSlotSetPixel);
  COLORREF r = Original<&DoSetPixel>(kSlotSetPixel, hdc, x, y, colour);
  if (r == CLR_INVALID || !RecordsFor(hdc) || !VisibleBox(hdc, x, y, 1, 1)) return r;
  SyncDrawingState(hdc, 0);
  if (BeginRecord(kOpSetPixel)) {
    W().PutPoint(Cache::Point, S16(x), S16(y));
    PutPreparedColour(hdc, r);
    Finish();
  }
  return r;
}

BOOL DoPolygon(HDC hdc, const POINT* points, int count) {
  Intercepted call(kSlotPolygon);
  if (points && count > 2 && points[count - 1].x == points[0].x && points[count - 1].y == points[0].y) --count;
  BOOL r = Original<&DoPolygon>(kSlotPolygon, hdc, points, count);
  if (r && RecordsFor(hdc)) RecordPoly(hdc, kOpPolygon, points, count, true);
  return r;
}

BOOL DoPolyline(HDC hdc, const POINT* points, int count) {
  Intercepted call(kSlotPolyline);
  BOOL r = Original<&DoPolyline>(kSlotPolyline, hdc, points, count);
  if (r && RecordsFor(hdc)) RecordPoly(hdc, kOpPolyline, points, count, false);
  return r;
}

BOOL DoPolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons) {
  Intercepted call(kSlotPolyPolygon);
  BOOL r = Original<&DoPolyPolygon>(kSlotPolyPolygon, hdc, points, counts, polygons);
  if (!r || !RecordsFor(hdc) || !points || !counts || polygons <= 0) return r;
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) total += size_t(std::max(counts[i], 0));
  if (total == 0) return r;
  RECT b = Bounds(points, total);
  if (!VisibleCorners(hdc, b.left, b.top, b.right, b.bottom)) return r;
  SyncFillMode(hdc);
  SyncDrawingState(hdc, kNeedBrush | kNeedPen);
  size_t head = 4 + 3 * size_t(polygons);
  if (IsMode2WindingFill(hdc) || head + 5 * kPointsPerRecord > kMaxRecordBytes || total > kMaxPolygonPoints) {
    GrabShape(hdc, b.left, b.top, b.bottom + 1, b.right + 1);
    Finish();
    return r;
  }
  if (BeginRecord(kOpPolyPolygon, head + 5 * kPointsPerRecord)) {
    W().PutSmall(static_cast<WORD>(polygons));
    for (int i = 0; i < polygons; ++i) W().PutSmall(static_cast<WORD>(counts[i]));
    PutPoints(kOpPolyPolygon, points, total);
    Finish();
  }
  return r;
}

BOOL DoRectangle(HDC hdc, int l, int t, int rr, int b) {
  Intercepted call(kSlotRectangle);
  BOOL r = Original<&DoRectangle>(kSlotRectangle, hdc, l, t, rr, b);
  if (!r || !RecordsFor(hdc) || !VisibleLTRB(hdc, l, t, rr, b)) return r;
  SyncDrawingState(hdc, kNeedBrush | kNeedPen);
  ShapeRecord(kOpRectangle, l, t, rr, b);
  return r;
}

BOOL DoEllipse(HDC hdc, int l, int t, int rr, int b) {
  Intercepted call(kSlotEllipse);
  BOOL r = Original<&DoEllipse>(kSlotEllipse, hdc, l, t, rr, b);
  if (!r || !RecordsFor(hdc) || !VisibleLTRB(hdc, l, t, rr, b)) return r;
  SyncDrawingState(hdc, kNeedBrush | kNeedPen);
  ShapeRecord(kOpEllipse, l, t, rr, b);
  return r;
}

BOOL DoRoundRect(HDC hdc, int l, int t, int rr, int b, int ew, int eh) {
  Intercepted call(kSlotRoundRect);
  BOOL r = Original<&DoRoundRect>(kSlotRoundRect, hdc, l, t, rr, b, ew, eh);
  if (!r || !RecordsFor(hdc)) return r;
  SyncDrawingState(hdc, kNeedBrush | kNeedPen);
  if (BeginRecord(kOpRoundRect)) {
    PutBoxLTRB(l, t, rr, b);
    W().PutPoint(Cache::Extent, S16(ew), S16(eh));
    Finish();
  }
  return r;
}

BOOL DoArc(HDC hdc, int l, int t, int rr, int b, int x3, int y3, int x4, int y4) {
  Intercepted call(kSlotArc);
  BOOL r = Original<&DoArc>(kSlotArc, hdc, l, t, rr, b, x3, y3, x4, y4);
  if (!r || !RecordsFor(hdc) || !VisibleLTRB(hdc, l, t, rr, b)) return r;
  SyncDrawingState(hdc, kNeedPen);
  ArcRecord(kOpArc, l, t, rr, b, x3, y3, x4, y4);
  return r;
}

BOOL DoChord(HDC hdc, int l, int t, int rr, int b, int x3, int y3, int x4, int y4) {
  Intercepted call(kSlotChord);
  BOOL r = Original<&DoChord>(kSlotChord, hdc, l, t, rr, b, x3, y3, x4, y4);
  if (!r || !RecordsFor(hdc) || !VisibleLTRB(hdc, l, t, rr, b)) return r;
  SyncDrawingState(hdc, kNeedBrush | kNeedPen);
  if (Lib().mode2) {
    GrabShape(hdc, l, t, b, rr);
    Finish();
  } else {
    ArcRecord(kOpChord, l, t, rr, b, x3, y3, x4, y4);
  }
  return r;
}

BOOL DoPie(HDC hdc, int l, int t, int rr, int b, int x3, int y3, int x4, int y4) {
  Intercepted call(kSlotPie);
  BOOL r = Original<&DoPie>(kSlotPie, hdc, l, t, rr, b, x3, y3, x4, y4);
  if (!r || !RecordsFor(hdc) || !VisibleLTRB(hdc, l, t, rr, b)) return r;
  SyncDrawingState(hdc, kNeedBrush | kNeedPen);
  ArcRecord(kOpPie, l, t, rr, b, x3, y3, x4, y4);
  return r;
}

BOOL DoFloodFill(HDC hdc, int x, int y, COLORREF colour) {
  Intercepted call(kSlotFloodFill);
  BOOL r = Original<&DoFloodFill>(kSlotFloodFill, hdc, x, y, colour);
  if (!r || !RecordsFor(hdc) || !VisibleBox(hdc, x, y, 1, 1)) return r;
  SyncDrawingState(hdc, kNeedBrush);
  if (BeginRecord(kOpFloodFill)) {
    W().PutPoint(Cache::Point, S16(x), S16(y));
    PutPreparedColour(hdc, colour);
    Finish();
  }
  return r;
}

BOOL DoExtFloodFill(HDC hdc, int x, int y, COLORREF colour, UINT type) {
  Intercepted call(kSlotExtFloodFill);
  BOOL r = Original<&DoExtFloodFill>(kSlotExtFloodFill, hdc, x, y, colour, type);
  if (!r || !RecordsFor(hdc) || !VisibleBox(hdc, x, y, 1, 1)) return r;
  SyncDrawingState(hdc, kNeedBrush);
  if (BeginRecord(kOpExtFloodFill)) {
    W().PutPoint(Cache::Point, S16(x), S16(y));
    PutPreparedColour(hdc, colour);
    W().PutSmall(static_cast<WORD>(type));
    Finish();
  }
  return r;
}

BOOL DoFastWindowFrame(HDC, const RECT*, UINT, UINT, DWORD) {
  // Refused, so that USER draws tracking frames with routines we record.
  return FALSE;
}

// ---- Regions --------------------------------------------------------------------

BOOL DoFillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  Intercepted call(kSlotFillRgn);
  BOOL r = Original<&DoFillRgn>(kSlotFillRgn, hdc, rgn, brush);
  if (r && RecordsFor(hdc)) RegionRecord(hdc, rgn, kOpPaintRgn, brush, kNeedBrush, 0, 0);
  return r;
}

BOOL DoFrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  Intercepted call(kSlotFrameRgn);
  BOOL r = Original<&DoFrameRgn>(kSlotFrameRgn, hdc, rgn, brush, w, h);
  if (r && RecordsFor(hdc)) RegionRecord(hdc, rgn, kOpFrameRgn, brush, kNeedBrush, w, h);
  return r;
}

BOOL DoInvertRgn(HDC hdc, HRGN rgn) {
  Intercepted call(kSlotInvertRgn);
  BOOL r = Original<&DoInvertRgn>(kSlotInvertRgn, hdc, rgn);
  if (r && RecordsFor(hdc)) RegionRecord(hdc, rgn, kOpInvertRgn, 0, 0, 0, 0);
  return r;
}

BOOL DoPaintRgn(HDC hdc, HRGN rgn) {
  Intercepted call(kSlotPaintRgn);
  BOOL r = Original<&DoPaintRgn>(kSlotPaintRgn, hdc, rgn);
  if (r && RecordsFor(hdc)) RegionRecord(hdc, rgn, kOpPaintRgn, 0, kNeedBrush, 0, 0);
  return r;
}

// ---- DC state -------------------------------------------------------------------

HGDIOBJ DoSelectObject(HDC hdc, HGDIOBJ object) {
  switch (view::TypeOf(object)) {
    case view::ObjectType::Pen: MarkDirty(hdc, kDirtyPen); break;
    case view::ObjectType::Brush: MarkDirty(hdc, kDirtyBrush); break;
    case view::ObjectType::Font: break;
    case view::ObjectType::Region: MarkDirty(hdc, kDirtyClip); break;
    default: MarkDirty(hdc, kDirtyAll); break;
  }
  Intercepted call(kSlotSelectObject);
  return Original<&DoSelectObject>(kSlotSelectObject, hdc, object);
}

int DoSelectClipRgn(HDC hdc, HRGN rgn) {
  Intercepted call(kSlotSelectClipRgn);
  MarkDirty(hdc, kDirtyClip);
  return Original<&DoSelectClipRgn>(kSlotSelectClipRgn, hdc, rgn);
}

int DoExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  Intercepted call(kSlotExcludeClipRect);
  MarkDirty(hdc, kDirtyClip);
  return Original<&DoExcludeClipRect>(kSlotExcludeClipRect, hdc, l, t, r, b);
}

int DoIntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  Intercepted call(kSlotIntersectClipRect);
  MarkDirty(hdc, kDirtyClip);
  return Original<&DoIntersectClipRect>(kSlotIntersectClipRect, hdc, l, t, r, b);
}

int DoOffsetClipRgn(HDC hdc, int x, int y) {
  Intercepted call(kSlotOffsetClipRgn);
  MarkDirty(hdc, kDirtyClip);
  return Original<&DoOffsetClipRgn>(kSlotOffsetClipRgn, hdc, x, y);
}

int DoSelectVisRgn(HDC hdc, HRGN rgn) {
  Intercepted call(kSlotSelectVisRgn);
  MarkDirty(hdc, kDirtyClip);
  return Original<&DoSelectVisRgn>(kSlotSelectVisRgn, hdc, rgn);
}

int DoOffsetVisRgn(HDC hdc, int x, int y) {
  Intercepted call(kSlotOffsetVisRgn);
  MarkDirty(hdc, kDirtyClip);
  return Original<&DoOffsetVisRgn>(kSlotOffsetVisRgn, hdc, x, y);
}

int DoRestoreVisRgn(HDC hdc) {
  Intercepted call(kSlotRestoreVisRgn);
  MarkDirty(hdc, kDirtyClip);
  return Original<&DoRestoreVisRgn>(kSlotRestoreVisRgn, hdc);
}

int DoExcludeUpdateRgn(HDC hdc, HWND hwnd) {
  Intercepted call(kSlotExcludeUpdateRgn);
  MarkDirty(hdc, kDirtyClip);
  return Original<&DoExcludeUpdateRgn>(kSlotExcludeUpdateRgn, hdc, hwnd);
}

BOOL DoRestoreDC(HDC hdc, int level) {
  Intercepted call(kSlotRestoreDC);
  ForgetDC(hdc);
  return Original<&DoRestoreDC>(kSlotRestoreDC, hdc, level);
}

BOOL DoDeleteDC(HDC hdc) {
  Intercepted call(kSlotDeleteDC);
  ForgetDC(hdc);
  return Original<&DoDeleteDC>(kSlotDeleteDC, hdc);
}

int DoReleaseDC(HWND hwnd, HDC hdc) {
  Intercepted call(kSlotReleaseDC);
  ForgetDC(hdc);
  return Original<&DoReleaseDC>(kSlotReleaseDC, hwnd, hdc);
}

void DoEndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  Intercepted call(kSlotEndPaint);
  Lib().state.lastDC = 0;
  Original<&DoEndPaint>(kSlotEndPaint, hwnd, ps);
  FlushChunk(1);
}

// ---- Metafiles --------------------------------------------------------------------

BOOL DoPlayMetaFile(HDC hdc, HMETAFILE mf) {
  // Played record by record, so that its drawing reaches the patched routines.
  return EnumMetaFile(hdc, mf, MFENUMPROC(&EnumFunc), 0);
}

int EnumFunc(HDC hdc, LPHANDLETABLE table, LPMETARECORD record, int objects, LPARAM) {
  DoPlayMetaFileRecord(hdc, table, record, static_cast<UINT>(objects));
  return 1;
}

void DoPlayMetaFileRecord(HDC hdc, LPHANDLETABLE table, LPMETARECORD record, UINT objects) {
  CaptureLibrary& lib = Lib();
  int entered = lib.handlerDepth;
  ++lib.handlerDepth;
  RestoreOriginal(kSlotPlayMetaFileRecord);
  --lib.handlerDepth;
  const WORD* words = record ? reinterpret_cast<const WORD*>(record) : nullptr;
  bool ours = entered == -1 && IsDisplayDC(hdc) && words;
  if (ours && record->rdFunction == META_POLYGON) {
    Polygon(hdc, reinterpret_cast<const POINT*>(words + 4), static_cast<int16_t>(words[3]));
  } else if (ours && record->rdFunction == META_POLYLINE) {
    Polyline(hdc, reinterpret_cast<const POINT*>(words + 4), static_cast<int16_t>(words[3]));
  } else if (ours && record->rdFunction == META_POLYPOLYGON) {
    int polygons = static_cast<int16_t>(words[3]);
    std::vector<int> counts(size_t(std::max(polygons, 0)));
    for (int i = 0; i < polygons; ++i) counts[size_t(i)] = static_cast<int16_t>(words[4 + i]);
    PolyPolygon(hdc, reinterpret_cast<const POINT*>(words + 4 + polygons), counts.data(), polygons);
  } else {
    Original<&DoPlayMetaFileRecord>(kSlotPlayMetaFileRecord, hdc, table, record, objects);
  }
  WriteJump(kSlotPlayMetaFileRecord);
}

// ---- USER -------------------------------------------------------------------------

void DoMessageBeep(UINT type) {
  Intercepted call(kSlotMessageBeep);
  if (BeginRecord(kOpBeep)) {
    W().PutSmall(static_cast<WORD>(type));
    EndRecord();
  }
  FlushChunk(1);
  Original<&DoMessageBeep>(kSlotMessageBeep, type);
}

// ---- The display driver -------------------------------------------------------------

DWORD DoSetCursor(const CURSORSHAPE* shape) {
  Intercepted call(kSlotSetCursor);
  CaptureLibrary& lib = Lib();
  if (Intercepted::Outermost() && lib.cursorShapeRecording) {
    bool ok = true;
    if (shape) {
      DWORD n = 2 * DWORD(std::max<int16_t>(shape->csHeight, 0)) * DWORD(std::max<int16_t>(shape->csWidthBytes, 0));
      HoldBack();
      ok = PutPieces(reinterpret_cast<const BYTE*>(shape + 1), n, n);
      ReleaseHoldBack();
      if (ok && BeginRecord(kOpCursorShape)) {
        W().PutBox(shape->csHotX, shape->csHotY, shape->csWidth, shape->csHeight);
        W().PutSmall(static_cast<WORD>(shape->csWidthBytes));
        EndRecord();
      }
    } else if (BeginRecord(kOpCursorHidden)) {
      EndRecord();
    }
    FlushChunk(1);
    CursorReport();
  }
  return Original<&DoSetCursor>(kSlotSetCursor, shape);
}

WORD DoDisplayBitBlt(PDEVICE* dst, int16_t dx, int16_t dy, const PDEVICE* src, int16_t sx, int16_t sy, int16_t w,
                     int16_t h, DWORD rop, const PBRUSH* brush, const DRAWMODE* mode) {
  Intercepted call(kSlotDisplayBitBlt);
  WORD r = Original<&DoDisplayBitBlt>(kSlotDisplayBitBlt, dst, dx, dy, src, sx, sy, w, h, rop, brush, mode);
  CaptureLibrary& lib = Lib();
  if (Intercepted::Outermost() && dst && dst->deType != 0 && lib.screenDC) {
    // The grab replays on the whole screen, so the screen DC's state goes first.
    SyncDrawingState(lib.screenDC, 0);
    GrabScreen(lib.screenDC, dx, dy, true, dy + h, dx + w);
    Finish();
  }
  return r;
}

WORD DoSaveScreenBitmap(const RECT* rect, WORD command) {
  Intercepted call(kSlotSaveScreenBitmap);
  WORD r = Original<&DoSaveScreenBitmap>(kSlotSaveScreenBitmap, rect, command);
  if (r && BeginRecord(kOpSaveScreen)) {
    W().PutSmall(command);
    if (command == SSB_SAVE || command == SSB_RESTORE) {
      RECT box = rect ? *rect : RECT{0, 0, 0, 0};
      PutBoxLTRB(box.left, box.top, box.right, box.bottom);
    }
    EndRecord();
  }
  return r;
}

WORD DoSetPalette(WORD start, WORD count, const PALETTEENTRY* entries) {
  Intercepted call(kSlotSetPalette);
  WORD r = Original<&DoSetPalette>(kSlotSetPalette, start, count, entries);
  PaletteChanged(start, count, entries);
  return r;
}

// ---- The temporary patches of the event procedures -------------------------------------

void DoInvalidateRect(HWND, LPCRECT, BOOL) {}

void DoResurrection(HDC, WORD, WORD, WORD, WORD, WORD, WORD) {}

int DoKeyboardEnable(FARPROC eventProc, BYTE*) {
  Lib().keyboardEventProc = eventProc;
  return 1;
}

int DoMouseEnable(FARPROC eventProc) {
  Lib().mouseEventProc = eventProc;
  return 1;
}
