// The recorded drawing state: state records before drawing records, the
// pen, brush, font, palette and clip logic, and colour preparation.
#include "drawing_state.h"

#include <win16/charset.h>
#include <win16/gdiview.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bitmap_capture.h"
#include "bitmap_sizes.h"
#include "capture_library.h"

namespace view = win16::gdi::view;

namespace {

constexpr BYTE kOpBkColor = 24, kOpTextColor = 25, kOpBkMode = 26, kOpRop2 = 27, kOpMapMode = 30;
constexpr BYTE kOpBrushOrg = 31, kOpViewportOrg = 32, kOpViewportExt = 33, kOpWindowOrg = 34,
               kOpWindowExt = 35;
constexpr BYTE kOpStyledPen = 36, kOpSolidPen = 37, kOpNullPen = 38, kOpStockPen = 39;
constexpr BYTE kOpOtherBrush = 40, kOpPatternBrush = 41, kOpNewSolidBrush = 42, kOpHatchBrush = 43,
               kOpDibBrush = 44, kOpNullBrush = 45, kOpSolidBrush = 46;
constexpr BYTE kOpFont = 47, kOpCharExtra = 48, kOpJustification = 49, kOpTextAlign = 50, kOpPalette = 51;
constexpr BYTE kOpClipRect = 52, kOpClipRegion = 72;
constexpr BYTE kStockBlack = 0x80, kStockWhite = 0x81;
constexpr size_t kBoxesPerRecord = 128;
constexpr size_t kRegionHeader = 0x0A;  // bytes before the region's data

const char* const kFaces30[] = {"COURIER", "HELV", "MODERN", "ROMAN", "SCRIPT", "SYMBOL", "SYSTEM", "TERMINAL",
                                "TMS RMN"};
const char* const kFaces31[] = {"ARIAL",         "COURIER",     "COURIER NEW", "FENCES",    "HELV",
                                "MS LINEDRAW",   "MS SANS SERIF", "MS SERIF",  "MT EXTRA",  "ROMAN",
                                "SCRIPT",        "SMALL FONTS", "SYMBOL",      "SYSTEM",    "TMS RMN",
                                "TIMES NEW ROMAN", "WINGDINGS"};

RecordWriter& W() { return Lib().writer; }

void SmallRecord(BYTE op, WORD value) {
  if (!BeginRecord(op)) return;
  W().PutSmall(value);
  EndRecord();
}

void PointRecord(BYTE op, Cache cache, POINT p) {
  if (!BeginRecord(op)) return;
  W().PutPoint(cache, p.x, p.y);
  EndRecord();
}

void ColourRecord(HDC hdc, BYTE op, COLORREF c) {
  if (!BeginRecord(op)) return;
  PutPreparedColour(hdc, c);
  EndRecord();
}

void ByteRecord(BYTE op, BYTE value) {
  if (!BeginRecord(op)) return;
  W().PutByte(value);
  EndRecord();
}

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

int16_t Word16(const std::vector<BYTE>& v, size_t at) {
  return static_cast<int16_t>(v[at] | v[at + 1] << 8);
}

// ---- Solid-brush slots --------------------------------------------------

void SlotUnlink(SolidSlots& s, int i) {
  SolidSlot& e = s.slots[i];
  if (e.prev >= 0) s.slots[e.prev].next = e.next;
  else s.front = e.next;
  if (e.next >= 0) s.slots[e.next].prev = e.prev;
  else s.back = e.prev;
}

void SlotToFront(SolidSlots& s, int i) {
  if (s.front == i) return;
  SlotUnlink(s, i);
  SolidSlot& e = s.slots[i];
  e.prev = -1;
  e.next = s.front;
  if (s.front >= 0) s.slots[s.front].prev = static_cast<int8_t>(i);
  s.front = static_cast<int8_t>(i);
  if (s.back < 0) s.back = static_cast<int8_t>(i);
}

// Paints an 8 x 8 image of the brush into the work DC's colour bitmap with
// the drawing DC's palette and sends it (pieces and header 69).
bool SendBrushImage(HDC hdc, const LOGBRUSH& lb) {
  CaptureLibrary& lib = Lib();
  HBRUSH brush = CreateBrushIndirect(&lb);
  if (!brush) {
    Notify(kNotifyNoGdiObject);
    return false;
  }
  view::DcView dc;
  HPALETTE dcPalette = view::GetDc(hdc, &dc) ? dc.palette : 0;
  HPALETTE old = dcPalette ? SelectPalette(lib.workDC, dcPalette, FALSE) : 0;
  RECT r{0, 0, 8, 8};
  FillRect(lib.workDC, &r, brush);
  if (old) SelectPalette(lib.workDC, old, FALSE);
  DeleteObject(brush);
  HoldBack();
  bool ok = CaptureRect(lib.workDC, lib.colourBitmap, false, false, false, nullptr);
  ReleaseHoldBack();
  return ok;
}

bool SyncSolidBrush(HDC hdc, const LOGBRUSH& lb) {
  CaptureLibrary& lib = Lib();
  SolidSlots& s = lib.solid;
  COLORREF c = lb.lbColor;
  if ((c >> 24) == 0) {
    if (c == 0x00FFFFFF || c == 0) {
      ByteRecord(kOpSolidBrush, c ? kStockWhite : kStockBlack);
      return true;
    }
    for (int i = s.front; i >= 0; i = s.slots[i].next)
      if (s.slots[i].colour == c) {
        ByteRecord(kOpSolidBrush, static_cast<BYTE>(i));
        SlotToFront(s, i);
        return true;
      }
    int victim = s.back;
    if (!SendBrushImage(hdc, lb)) return false;
    // The slot is claimed only once its image went out.
    SlotToFront(s, victim);
    s.slots[victim].colour = c;
    ByteRecord(kOpNewSolidBrush, static_cast<BYTE>(victim));
    return true;
  }
  // Palette-relative colours are never kept in a slot.
  if (s.back >= 0 && s.slots[s.back].colour == c) {
    ByteRecord(kOpSolidBrush, static_cast<BYTE>(s.back));
    return true;
  }
  if (!SendBrushImage(hdc, lb)) return false;
  if (BeginRecord(kOpPatternBrush)) EndRecord();
  return true;
}

bool SyncPatternBrush(const view::BrushView& bv) {
  CaptureLibrary& lib = Lib();
  BITMAP bm;
  std::memcpy(&bm, bv.patternBlock.data(), sizeof bm);
  const BYTE* bits = bv.patternBlock.data() + 32;
  HBITMAP image;
  if (bm.bmWidth == 8 && bm.bmHeight == 8) {
    image = CreateBitmap(8, 8, bm.bmPlanes, bm.bmBitsPixel, bits);
  } else {
    image = CreateBitmap(8, 8, bm.bmPlanes, bm.bmBitsPixel, nullptr);
    if (image) {
      HBITMAP pattern = CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel, bits);
      HBRUSH brush = pattern ? CreatePatternBrush(pattern) : 0;
      if (brush) {
        HGDIOBJ old = SelectObject(lib.workDC, image);
        RECT r{0, 0, 8, 8};
        FillRect(lib.workDC, &r, brush);
        SelectObject(lib.workDC, old);
        DeleteObject(brush);
      }
      if (pattern) DeleteObject(pattern);
      if (!brush) {
        DeleteObject(image);
        image = 0;
      }
    }
  }
  if (!image) {
    Notify(kNotifyNoGdiObject);
    return false;
  }
  // A monochrome pattern draws in the DC's text and background colours,
  // so it goes without colour table.
  HoldBack();
  bool ok = CaptureRect(lib.workDC, image, false, true, false, nullptr);
  ReleaseHoldBack();
  DeleteObject(image);
  if (!ok) return false;
  if (BeginRecord(kOpPatternBrush)) EndRecord();
  return true;
}

// The packed DIB's bytes that count for its CRC: header, colour table and bits.
size_t PackedDibLength(const std::vector<BYTE>& dib, UINT usage, size_t* headerLength) {
  if (dib.size() < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.data(), sizeof h);
  size_t head = h.biSize + DibColourTableSize(static_cast<WORD>(usage), dib.data());
  size_t bits = h.biCompression != BI_RGB
                    ? h.biSizeImage
                    : size_t(RowSize(static_cast<WORD>(h.biWidth), h.biBitCount)) * size_t(std::abs(h.biHeight));
  *headerLength = head;
  return std::min(dib.size(), head + bits);
}

bool SyncDibBrush(HDC hdc, const view::BrushView& bv) {
  size_t head = 0;
  UINT usage = LOWORD(bv.logBrush.lbColor);
  size_t n = PackedDibLength(bv.packedDib, usage, &head);
  if (n <= head) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, bv.packedDib.data(), sizeof h);
  HoldBack();
  bool ok = PutDib(hdc, std::abs(h.biHeight), 70, usage, false, bv.packedDib.data() + head, bv.packedDib.data());
  ReleaseHoldBack();
  if (!ok) return false;
  if (BeginRecord(kOpDibBrush)) EndRecord();
  return true;
}

// Returns false when the brush could not be sent; the recorded brush then
// stays as it was.
bool SyncBrush(HDC hdc, HBRUSH brush) {
  DrawingState& st = Lib().state;
  view::BrushView bv;
  if (!view::GetBrush(brush, &bv)) return true;
  const LOGBRUSH& lb = bv.logBrush;
  switch (lb.lbStyle) {
    case BS_SOLID:
      if (st.brush.lbStyle == BS_SOLID && st.brush.lbColor == lb.lbColor) return true;
      if (!SyncSolidBrush(hdc, lb)) return false;
      st.brush = lb;
      return true;
    case BS_NULL:
      if (st.brush.lbStyle == BS_NULL) return true;
      if (BeginRecord(kOpNullBrush)) EndRecord();
      st.brush = lb;
      return true;
    case BS_HATCHED:
      if (st.brush.lbStyle == lb.lbStyle && st.brush.lbColor == lb.lbColor && st.brush.lbHatch == lb.lbHatch)
        return true;
      if (BeginRecord(kOpHatchBrush)) {
        PutPreparedColour(hdc, lb.lbColor);
        W().PutSmall(static_cast<WORD>(lb.lbHatch));
        EndRecord();
      }
      st.brush = lb;
      return true;
    case BS_PATTERN: {
      if (bv.patternBlock.size() < 32 + sizeof(BITMAP)) return true;
      BITMAP bm;
      std::memcpy(&bm, bv.patternBlock.data(), sizeof bm);
      size_t n = std::min(bv.patternBlock.size() - 32, size_t(bm.bmPlanes) * size_t(bm.bmHeight) * size_t(bm.bmWidthBytes));
      WORD crc = Crc16(bv.patternBlock.data() + 32, n);
      if (st.brush.lbStyle == BS_PATTERN && st.brush.lbColor == crc) return true;
      if (!SyncPatternBrush(bv)) return false;
      st.brush = lb;
      st.brush.lbColor = crc;
      return true;
    }
    case BS_DIBPATTERN: {
      size_t head = 0;
      size_t n = PackedDibLength(bv.packedDib, LOWORD(lb.lbColor), &head);
      WORD crc = Crc16(bv.packedDib.data(), n);
      if (st.brush.lbStyle == BS_DIBPATTERN && st.brush.lbColor == crc) return true;
      if (!SyncDibBrush(hdc, bv)) return false;
      st.brush = lb;
      st.brush.lbColor = crc;
      return true;
    }
    default:
      if (std::memcmp(&st.brush, &lb, sizeof lb) == 0) return true;
      if (BeginRecord(kOpOtherBrush)) {
        W().PutSmall(static_cast<WORD>(lb.lbStyle));
        PutPreparedColour(hdc, lb.lbColor);
        W().PutSignedSmall(lb.lbHatch);
        EndRecord();
      }
      st.brush = lb;
      return true;
  }
}

void SyncPen(HDC hdc, HPEN pen) {
  DrawingState& st = Lib().state;
  LOGPEN lp{};
  if (!view::GetPen(pen, &lp)) return;
  if (lp.lopnStyle == PS_NULL) {
    if (st.pen.lopnStyle == PS_NULL) return;
    st.pen.lopnStyle = PS_NULL;
    if (BeginRecord(kOpNullPen)) EndRecord();
    return;
  }
  if (std::memcmp(&st.pen, &lp, sizeof lp) == 0) return;
  st.pen = lp;
  if (lp.lopnStyle != PS_SOLID) {
    if (!BeginRecord(kOpStyledPen)) return;
    W().PutSmall(static_cast<WORD>(lp.lopnStyle));
    W().PutPoint(Cache::Extent, lp.lopnWidth.x, lp.lopnWidth.y);
    PutPreparedColour(hdc, lp.lopnColor);
    EndRecord();
    return;
  }
  bool thin = lp.lopnWidth.x == 0 && lp.lopnWidth.y == 0;
  if (thin && (lp.lopnColor & 0xFFFFFF) == 0) {
    ByteRecord(kOpStockPen, kStockBlack);
  } else if (thin && (lp.lopnColor & 0xFFFFFF) == 0xFFFFFF) {
    ByteRecord(kOpStockPen, kStockWhite);
  } else if (BeginRecord(kOpSolidPen)) {
    W().PutPoint(Cache::Extent, lp.lopnWidth.x, lp.lopnWidth.y);
    PutPreparedColour(hdc, lp.lopnColor);
    EndRecord();
  }
}

void SyncClip(HRGN clip) {
  DrawingState& st = Lib().state;
  std::vector<BYTE> bytes = view::RegionBytes(clip);
  if (bytes.size() < 0x18) return;
  size_t size = static_cast<WORD>(Word16(bytes, 0x0A));
  if (size == 36) {
    RECT r{Word16(bytes, 0x1E), Word16(bytes, 0x1A), Word16(bytes, 0x20), Word16(bytes, 0x1C)};
    if (!(st.clipIsRect && std::memcmp(&st.clipRect, &r, sizeof r) == 0) && BeginRecord(kOpClipRect)) {
      W().PutBox(r.left, r.top, static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top));
      EndRecord();
      st.clipIsRect = true;
      st.clipRect = r;
    }
  } else {
    // Compared on all of its data: two clips that differ late are both sent.
    std::vector<BYTE> data(bytes.begin() + kRegionHeader, bytes.end());
    if (st.clipIsRect || data != st.clipData) {
      PutRegionRects(kOpClipRegion, clip);
      st.clipData = std::move(data);
      st.clipIsRect = false;
    }
  }
  st.clip = clip;
}

bool FaceListed(const char* face) {
  auto listed = [&](auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* f) { return std::strcmp(f, face) == 0; });
  };
  switch (Lib().faceNames) {
    case FaceNames::Windows30: return listed(kFaces30);
    case FaceNames::Windows31: return listed(kFaces31);
    default: return false;
  }
}

}  // namespace

// ---- State ----------------------------------------------------------------

void SetDefaultDrawingState(DrawingState* s) {
  *s = DrawingState{};
  s->bkColor = 0x00FFFFFF;
  s->textColor = 0;
  s->bkMode = OPAQUE;
  s->rop2 = R2_COPYPEN;
  s->mapMode = MM_TEXT;
  s->polyFillMode = ALTERNATE;
  s->stretchMode = BLACKONWHITE;
  s->windowExt = {1, 1};
  s->viewportExt = {1, 1};
  GetObject(GetStockObject(BLACK_PEN), sizeof s->pen, &s->pen);
  GetObject(GetStockObject(WHITE_BRUSH), sizeof s->brush, &s->brush);
  GetObject(GetStockObject(SYSTEM_FONT), sizeof s->font, &s->font);
  s->dirty = kDirtyAll;
}

void EmptySolidSlots(SolidSlots* s) {
  for (int i = 0; i < kSolidSlots; ++i)
    s->slots[i] = {0xFFFFFFFF, static_cast<int8_t>(i - 1), static_cast<int8_t>(i + 1 < kSolidSlots ? i + 1 : -1)};
  s->front = 0;
  s->back = kSolidSlots - 1;
}

void MarkDirty(HDC hdc, BYTE flags) {
  DrawingState& st = Lib().state;
  if (hdc && hdc == st.lastDC) st.dirty |= flags;
}

void ForgetDC(HDC hdc) {
  DrawingState& st = Lib().state;
  if (hdc == st.lastDC) st.lastDC = 0;
}

void SyncDrawingState(HDC hdc, BYTE needs) {
  CaptureLibrary& lib = Lib();
  DrawingState& st = lib.state;
  view::DcView dc;
  if (!view::GetDc(hdc, &dc)) return;
  if (lib.palette.pending) PutPendingPalette();
  if (hdc != st.lastDC) {
    st.lastDC = hdc;
    st.dirty = kDirtyAll;
  }
  if (dc.bkMode != st.bkMode) SmallRecord(kOpBkMode, static_cast<WORD>(st.bkMode = dc.bkMode));
  if (dc.rop2 != st.rop2) SmallRecord(kOpRop2, static_cast<WORD>(st.rop2 = dc.rop2));
  if (dc.mapMode != st.mapMode) SmallRecord(kOpMapMode, static_cast<WORD>(st.mapMode = dc.mapMode));
  if (dc.bkColor != st.bkColor) ColourRecord(hdc, kOpBkColor, st.bkColor = dc.bkColor);
  if (dc.textColor != st.textColor) ColourRecord(hdc, kOpTextColor, st.textColor = dc.textColor);
  if (!Same(dc.windowOrg, st.windowOrg)) PointRecord(kOpWindowOrg, Cache::Point, st.windowOrg = dc.windowOrg);
  if (!Same(dc.windowExt, st.windowExt)) PointRecord(kOpWindowExt, Cache::Extent, st.windowExt = dc.windowExt);
  if (!Same(dc.viewportOrgScreen, st.viewportOrg))
    PointRecord(kOpViewportOrg, Cache::Point, st.viewportOrg = dc.viewportOrgScreen);
  if (!Same(dc.viewportExt, st.viewportExt))
    PointRecord(kOpViewportExt, Cache::Extent, st.viewportExt = dc.viewportExt);
  if ((st.dirty & kDirtyClip) || dc.clip != st.clip) {
    SyncClip(dc.clip);
    st.dirty &= static_cast<BYTE>(~kDirtyClip);
  }
  if ((needs & kNeedBrush) && (st.dirty & kDirtyBrush)) {
    BYTE org = static_cast<BYTE>(((dc.brushOrg.x & 7) << 4) | (dc.brushOrg.y & 7));
    if (org != st.brushOrg) ByteRecord(kOpBrushOrg, st.brushOrg = org);
    // A brush that could not be sent is tried again with the next call.
    if (SyncBrush(hdc, dc.brush)) st.dirty &= static_cast<BYTE>(~kDirtyBrush);
  }
  if ((needs & kNeedPen) && (st.dirty & kDirtyPen)) {
    SyncPen(hdc, dc.pen);
    st.dirty &= static_cast<BYTE>(~kDirtyPen);
  }
}

BOOL SyncFont(HDC hdc) {
  CaptureLibrary& lib = Lib();
  DrawingState& st = lib.state;
  if (lib.mode2) return FALSE;
  view::DcView dc;
  LOGFONT lf{};
  if (!view::GetDc(hdc, &dc) || !view::GetFont(dc.font, &lf)) return FALSE;
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  AnsiUpper(lf.lfFaceName);
  constexpr size_t kHead = offsetof(LOGFONT, lfFaceName);
  if (std::memcmp(&lf, &st.font, kHead) != 0 || std::strncmp(lf.lfFaceName, st.font.lfFaceName, LF_FACESIZE) != 0) {
    st.font = lf;
    st.fontRecordable = FaceListed(lf.lfFaceName);
    if (st.fontRecordable) {
      size_t n = std::strlen(lf.lfFaceName);
      if (BeginRecord(kOpFont, 32 + n)) {
        W().PutSignedSmall(lf.lfHeight);
        W().PutSignedSmall(lf.lfWidth);
        W().PutSignedSmall(lf.lfEscapement);
        W().PutSignedSmall(lf.lfOrientation);
        W().PutSignedSmall(lf.lfWeight);
        W().PutSmall(static_cast<WORD>(n));
        W().PutRaw(&lf.lfItalic, 8);
        W().PutRaw(lf.lfFaceName, n);
        EndRecord();
      }
    }
  }
  if (!st.fontRecordable) return FALSE;
  if (dc.charExtra != st.charExtra) SmallRecord(kOpCharExtra, static_cast<WORD>(st.charExtra = dc.charExtra));
  WORD align = static_cast<WORD>(dc.textAlign & ~TA_UPDATECP);
  if (align != st.textAlign) SmallRecord(kOpTextAlign, st.textAlign = align);
  int16_t wx = static_cast<int16_t>(LOWORD(GetWindowExt(hdc)));
  int16_t vx = static_cast<int16_t>(LOWORD(GetViewportExt(hdc)));
  auto extra = static_cast<int16_t>(vx ? long(dc.breakExtra) * wx / vx : dc.breakExtra);
  if (dc.breakCount != st.breakCount || extra != st.breakExtra) {
    st.breakCount = dc.breakCount;
    st.breakExtra = extra;
    if (BeginRecord(kOpJustification)) {
      W().PutSmall(static_cast<WORD>(st.breakCount));
      W().PutSmall(static_cast<WORD>(st.breakExtra));
      EndRecord();
    }
  }
  return TRUE;
}

void PutRegionRects(BYTE opcode, HRGN rgn) {
  std::vector<BYTE> v = view::RegionBytes(rgn);
  if (v.size() < 0x18) return;
  size_t scans = static_cast<WORD>(Word16(v, 0x0C));
  WORD count = 0;
  for (size_t at = 0x18, i = 0; i < scans && at + 6 <= v.size(); ++i) {
    size_t xs = static_cast<WORD>(Word16(v, at));
    count = static_cast<WORD>(count + xs / 2);
    at += 8 + 2 * xs;
  }
  constexpr size_t kBound = 4 + kBoxesPerRecord * 10;
  if (!BeginRecord(opcode, kBound)) return;
  W().PutSmall(count);
  size_t boxes = 0;
  for (size_t at = 0x18, i = 0; i < scans && at + 6 <= v.size(); ++i) {
    size_t xs = static_cast<WORD>(Word16(v, at));
    int16_t top = Word16(v, at + 2), bottom = Word16(v, at + 4);
    for (size_t k = 0; k + 1 < xs; k += 2) {
      if (boxes > 0 && boxes % kBoxesPerRecord == 0) {
        EndRecord();
        if (!BeginRecord(opcode, kBound)) return;
      }
      int16_t left = Word16(v, at + 6 + 2 * k), right = Word16(v, at + 8 + 2 * k);
      W().PutBox(left, top, static_cast<int16_t>(right - left), static_cast<int16_t>(bottom - top));
      ++boxes;
    }
    at += 8 + 2 * xs;
  }
  EndRecord();
}

// ---- Colours and the palette ---------------------------------------------

COLORREF PrepareColour(HDC hdc, COLORREF c) {
  CaptureLibrary& lib = Lib();
  if ((c >> 24) == 0) return c;
  if (lib.palette.palette && !lib.palette.deviceHasPalette && (c >> 24) == 2) {
    // Without a hardware palette a palette-relative colour is a plain one,
    // shown as the nearest of the display's fixed colours.
    return 0x01000000 | static_cast<WORD>(GetNearestPaletteIndex(lib.palette.palette, c & 0x00FFFFFF));
  }
  if (lib.palette.palette) {
    view::DcView dc;
    HPALETTE pal = view::GetDc(hdc, &dc) && dc.palette ? dc.palette : lib.palette.palette;
    // A palette index names its entry; only other colours are matched.
    WORD index = (c >> 24) == 1 ? LOWORD(c) : static_cast<WORD>(GetNearestPaletteIndex(pal, c));
    MapPaletteIndices(hdc, 1, &index);
    return 0x01000000 | index;
  }
  if (c & 0x01000000) return (GetNearestColor(hdc, c) & 0x00FFFFFF) | 0x02000000;
  return c;
}

void PutPreparedColour(HDC hdc, COLORREF c) { W().PutColorRef(PrepareColour(hdc, c)); }

void MapPaletteIndices(HDC hdc, int n, WORD* indices) {
  CaptureLibrary& lib = Lib();
  view::DcView dc;
  std::vector<view::PaletteEntryView> entries;
  if (!view::GetDc(hdc, &dc) || !view::GetPalette(dc.palette, &entries)) return;
  for (int i = 0; i < n; ++i) {
    WORD& k = indices[i];
    if (k >= entries.size()) {
      k = 0;
    } else if (lib.palette.deviceHasPalette) {
      k = entries[k].physical;
    } else {
      const PALETTEENTRY& e = entries[k].entry;
      k = static_cast<WORD>(GetNearestPaletteIndex(lib.palette.palette, PALETTERGB(e.peRed, e.peGreen, e.peBlue)));
    }
  }
}

BOOL TakePaletteSnapshot() {
  CaptureLibrary& lib = Lib();
  PaletteCopy& pc = lib.palette;
  HDC screen = lib.screenDC;
  int n;
  std::vector<PALETTEENTRY> entries;
  if (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) {
    n = GetDeviceCaps(screen, SIZEPALETTE);
    pc.deviceHasPalette = true;
    entries.resize(size_t(n));
    for (int i = 0; i < n; ++i) entries[size_t(i)] = {BYTE(i), BYTE(i >> 8), 0, PC_EXPLICIT};
  } else {
    int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    n = GetDeviceCaps(screen, NUMCOLORS);
    if (depth > 8 || n <= 0) return TRUE;
    entries.resize(size_t(std::max(n, 16)));
    for (int i = 0; i < n; ++i) {
      int16_t index = static_cast<int16_t>(i);
      COLORREF c = 0;
      if (Escape(screen, GETCOLORTABLE, sizeof index, reinterpret_cast<LPCSTR>(&index), &c) <= 0) {
        n = 16;
        GetSystemPaletteEntries(screen, 0, 8, entries.data());
        GetSystemPaletteEntries(screen, 12, 8, entries.data() + 8);
        break;
      }
      entries[size_t(i)] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    entries.resize(size_t(n));
  }
  std::vector<BYTE> block(4 + 4 * entries.size());
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(entries.size());
  std::memcpy(lp->palPalEntry, entries.data(), 4 * entries.size());
  HPALETTE pal = CreatePalette(lp);
  if (!pal) return FALSE;
  HPALETTE previous = pc.palette;
  pc.palette = pal;
  SelectPalette(lib.workDC, pal, FALSE);
  RealizePalette(lib.workDC);
  if (previous) DeleteObject(previous);
  if (pc.deviceHasPalette) GetSystemPaletteEntries(screen, 0, static_cast<UINT>(n), entries.data());
  pc.entries = std::move(entries);
  pc.first = 0;
  pc.last = static_cast<WORD>(n - 1);
  pc.pending = true;
  return TRUE;
}

void DeletePaletteCopy() {
  PaletteCopy& pc = Lib().palette;
  if (pc.palette) DeleteObject(pc.palette);
  pc = PaletteCopy{};
}

void PutPendingPalette() {
  PaletteCopy& pc = Lib().palette;
  if (!pc.pending) return;
  pc.pending = false;
  if (pc.entries.empty()) return;
  WORD last = std::min<WORD>(pc.last, static_cast<WORD>(pc.entries.size() - 1));
  if (pc.first > last) return;
  if (!BeginRecord(kOpPalette, 8 + 5 * size_t(last - pc.first + 1))) return;
  W().PutSmall(pc.first);
  W().PutSmall(last);
  for (WORD i = pc.first; i <= last; ++i) {
    const PALETTEENTRY& e = pc.entries[i];
    const BYTE c[4] = {e.peBlue, e.peGreen, e.peRed, 0};
    W().PutColour(c);
  }
  EndRecord();
}

void PaletteChanged(WORD start, WORD count, const PALETTEENTRY* entries) {
  PaletteCopy& pc = Lib().palette;
  if (!entries || count == 0 || start >= pc.entries.size()) return;
  count = static_cast<WORD>(std::min<size_t>(count, pc.entries.size() - start));
  for (WORD i = 0; i < count; ++i) pc.entries[start + i] = entries[i];
  WORD last = static_cast<WORD>(start + count - 1);
  if (!pc.pending) {
    pc.first = start;
    pc.last = last;
  } else {
    pc.first = std::min(pc.first, start);
    pc.last = std::max(pc.last, last);
  }
  pc.pending = true;
}

void ToScreenRect(HDC hdc, RECT* rect) {
  view::DcView dc;
  POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  LPtoDP(hdc, p, 2);
  long ox = 0, oy = 0;
  if (view::GetDc(hdc, &dc)) {
    ox = long(dc.viewportOrgScreen.x) - dc.viewportOrg.x;
    oy = long(dc.viewportOrgScreen.y) - dc.viewportOrg.y;
  }
  auto clamp = [](long v) { return static_cast<int16_t>(std::clamp(v, -32768L, 32767L)); };
  int16_t x1 = clamp(p[0].x + ox), y1 = clamp(p[0].y + oy), x2 = clamp(p[1].x + ox), y2 = clamp(p[1].y + oy);
  *rect = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

namespace {

// The CRC of each nibble value: four steps of the reflected polynomial.
struct NibbleTable {
  WORD v[16];
  constexpr NibbleTable() : v() {
    for (int n = 0; n < 16; ++n) {
      WORD c = static_cast<WORD>(n);
      for (int k = 0; k < 4; ++k) c = static_cast<WORD>((c & 1) ? (c >> 1) ^ 0xA001 : c >> 1);
      v[n] = c;
    }
  }
};
constexpr NibbleTable kNibbles;

}  // namespace

WORD Crc16(const BYTE* bytes, size_t n, WORD crc) {
  // CRC-16/ARC a nibble at a time, low nibble first.
  for (size_t i = 0; i < n; ++i) {
    crc = static_cast<WORD>((crc >> 4) ^ kNibbles.v[(crc ^ bytes[i]) & 0xF]);
    crc = static_cast<WORD>((crc >> 4) ^ kNibbles.v[(crc ^ (bytes[i] >> 4)) & 0xF]);
  }
  return crc;
}
