// The records that set device-context state, pens, brushes, the font, the
// palette and the region lists, on both DCs.
#include <cstring>
#include <vector>

#include "bitmap_sizes.h"
#include "global_memory.h"
#include "replay.h"

namespace {

constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr WORD kMaxFaceName = LF_FACESIZE - 1;
constexpr WORD kMaxPaletteEntries = 256;
// Windows reserves the first and last ten entries of a 256-colour system palette for its static
// colours.
constexpr WORD kStaticColours = 10;
// RegionList returns after this many rectangles and expects the next ones in a further record with
// the same opcode.
constexpr WORD kRectsPerRecord = 128;

PlaybackState& S() { return Play(); }

template <class F>
void OnBoth(F set) {
  set(S().windowDc);
  set(S().offDc);
}

// Changes the DCs but not the recorded textColour and bkColour, which is what lets
// RestoreRecordedColours bring those back later.
void SetColours(COLORREF text, COLORREF background) {
  OnBoth([&](HDC dc) {
    SetTextColor(dc, text);
    SetBkColor(dc, background);
  });
}

// Takes ownership of the pen. The displaced pen is deleted only after both DCs have let go of it,
// since GDI objects must not be deleted while selected, and only if penShared says it was not a
// shared one.
WORD SelectNewPen(HPEN pen) {
  PlaybackState& s = S();
  // A failed creation leaves the previous pen selected and owned as before.
  if (!pen) return kPlayNoObject;
  SelectObject(s.windowDc, pen);
  HGDIOBJ displaced = SelectObject(s.offDc, pen);
  if (!s.penShared && displaced) DeleteObject(displaced);
  s.penShared = false;
  return kPlayOk;
}

// Shared pens outlive their selection, so penShared is set to keep the next selection from
// deleting this one. The comparison with pen covers selecting the pen that is already in place.
void SelectSharedPen(HPEN pen) {
  PlaybackState& s = S();
  SelectObject(s.windowDc, pen);
  HGDIOBJ displaced = SelectObject(s.offDc, pen);
  if (!s.penShared && displaced && displaced != pen) DeleteObject(displaced);
  s.penShared = true;
}

// Selects a brush into both DCs; the one it displaces goes unless shared.
void SelectBrush(HBRUSH brush, bool shared) {
  PlaybackState& s = S();
  SelectObject(s.offDc, brush);
  // The window DC comes second, so the displaced brush is out of both DCs when it is deleted.
  HGDIOBJ displaced = SelectObject(s.windowDc, brush);
  if (!s.brushShared && displaced && displaced != brush) DeleteObject(displaced);
  s.brushShared = shared;
}

WORD CreatedBrush(HBRUSH brush) {
  if (!brush) return kPlayNoObject;
  SelectBrush(brush, false);
  return kPlayOk;
}

// Builds a brush from the template kept in the playback state. These brushes draw in the recorded
// colours, so the black-on-white demand is dropped, but only once the new brush is in place.
WORD TemplateBrush() {
  PlaybackState& s = S();
  WORD e = CreatedBrush(CreateBrushIndirect(&s.brushTemplate));
  if (e == kPlayOk) s.needsBlackOnWhite = false;
  return e;
}

// The current DIB as a pattern brush (records 41 and 42).
WORD PatternBrush(HBRUSH* out) {
  if (WORD e = MakeBitsBitmap()) return e;
  HBRUSH brush = CreatePatternBrush(S().bitsBitmap);
  // The brush keeps its own pattern, so the bitmap can go whether or not the creation succeeded.
  DeleteBitsBitmap();
  if (!brush) return kPlayNoObject;
  *out = brush;
  return kPlayOk;
}

// Joins header, colour table and image into one block, the packed layout that BS_DIBPATTERN
// expects. An 8 x 8 DIB with 4 bits per pixel and a 16-entry RGB table takes 40 + 64 + 32 = 136
// bytes.
WORD DibPatternBrush() {
  PlaybackState& s = S();
  if (!DibReady()) return kPlayBadRecord;
  DWORD table = DibColourTableSize(s.dibUsage, &s.dib.header);
  DWORD image = s.dibImageBytes;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + table + image);
  if (!block) return kPlayOutOfMemory;
  auto* p = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(p, &s.dib.header, sizeof(BITMAPINFOHEADER));
  std::memcpy(p + sizeof(BITMAPINFOHEADER), s.dib.colours, table);
  std::memcpy(p + sizeof(BITMAPINFOHEADER) + table, s.currentBits, image);
  GlobalUnlock(block);
  // For this style lbHatch carries the memory handle, so the block must stay allocated until
  // CreateBrushIndirect has returned.
  LOGBRUSH lb{BS_DIBPATTERN, s.dibUsage, static_cast<int16_t>(block)};
  HBRUSH brush = CreateBrushIndirect(&lb);
  GlobalFree(block);
  // The image bits are already copied, so the buffer is released on success and failure alike.
  ReleaseLargeBuffer();
  if (!brush) return kPlayNoObject;
  SelectBrush(brush, false);
  s.needsBlackOnWhite = !s.monoRequested && s.displayMono && !DibIsPlainMono();
  return kPlayOk;
}

WORD Brush(Replay& r, BYTE op) {
  PlaybackState& s = S();
  // A reference, so what a case stores here is still there for later records; record 45 relies on
  // that.
  LOGBRUSH& t = s.brushTemplate;
  switch (op) {
    case 40: {
      WORD style = r.in.ReadSmall();
      COLORREF colour = r.in.ReadColour();
      int16_t hatch = r.in.ReadSignedSmall();
      if (WORD e = r.ReadResult()) return e;
      // Pattern brushes come with their bits, never as a handle.
      if (style == BS_PATTERN || style == BS_DIBPATTERN) return kPlayBadRecord;
      // The template changes only after a complete read and the style check, so a bad record
      // leaves it as it was.
      t = {style, colour, hatch};
      return TemplateBrush();
    }
    case 43: {
      COLORREF colour = r.in.ReadColour();
      WORD hatch = r.in.ReadSmall();
      if (WORD e = r.ReadResult()) return e;
      t = {BS_HATCHED, colour, static_cast<int16_t>(hatch)};
      return TemplateBrush();
    }
    case 45:
      // Colour and hatch stay in the template; a hollow brush ignores them.
      t.lbStyle = BS_HOLLOW;
      return TemplateBrush();
    case 41: {
      HBRUSH brush = 0;
      if (WORD e = PatternBrush(&brush)) return e;
      SelectBrush(brush, false);
      s.needsBlackOnWhite = s.displayMono && !DibIsPlainMono();
      return kPlayOk;
    }
    case 42: {
      BYTE slot = r.in.ReadByte();
      if (WORD e = r.ReadResult()) return e;
      // Tested before the bitmap is built and before the slot is used as an index.
      if (slot >= kCachedBrushes) return kPlayBadRecord;
      HBRUSH brush = 0;
      if (WORD e = PatternBrush(&brush)) return e;
      // The order matters. If the slot's old brush is the selected one, brushShared is already
      // true, so SelectBrush leaves it alone and it is deleted once, below.
      HBRUSH old = s.cachedBrush[slot];
      s.cachedBrush[slot] = brush;
      SelectBrush(brush, true);
      // Only now is the brush the slot held out of both DCs.
      if (old) DeleteObject(old);
      s.needsBlackOnWhite = s.displayMono;
      return kPlayOk;
    }
    case 44:
      return DibPatternBrush();
    case 46: {
      BYTE b = r.in.ReadByte();
      if (WORD e = r.ReadResult()) return e;
      HBRUSH brush;
      // The high bit picks a solid brush, with the low bit choosing the colour: 0x81 is white and
      // 0x80 is black. Without it the byte is a cache slot, so 0x03 means slot 3, which must have
      // been filled by record 42.
      if (b & 0x80) {
        brush = (b & 1) ? s.whiteBrush : s.blackBrush;
      } else {
        if (b >= kCachedBrushes || !s.cachedBrush[b]) return kPlayBadRecord;
        brush = s.cachedBrush[b];
        // Makes GDI apply the current brush origin when the brush is next selected; otherwise the
        // pattern could stay aligned to an earlier origin.
        UnrealizeObject(brush);
      }
      SelectBrush(brush, true);
      s.needsBlackOnWhite = s.displayMono;
      return kPlayOk;
    }
  }
  return kPlayBadRecord;
}

WORD Pen(Replay& r, BYTE op) {
  PlaybackState& s = S();
  // As with brushes, the template survives between records, and record 38 replaces just its style.
  LOGPEN& t = s.penTemplate;
  switch (op) {
    case 36: {
      WORD style = r.in.ReadSmall();
      POINT width = r.in.ReadExtent();
      COLORREF colour = r.in.ReadColour();
      if (WORD e = r.ReadResult()) return e;
      t = {style, width, colour};
      return SelectNewPen(CreatePenIndirect(&t));
    }
    case 37: {
      POINT width = r.in.ReadExtent();
      COLORREF colour = r.in.ReadColour();
      if (WORD e = r.ReadResult()) return e;
      t = {PS_SOLID, width, colour};
      return SelectNewPen(CreatePenIndirect(&t));
    }
    case 38:
      t.lopnStyle = PS_NULL;
      return SelectNewPen(CreatePenIndirect(&t));
    case 39: {
      BYTE b = r.in.ReadByte();
      if (WORD e = r.ReadResult()) return e;
      // The low bit alone decides; the other bits are ignored.
      SelectSharedPen((b & 1) ? s.whitePen : s.blackPen);
      return kPlayOk;
    }
  }
  return kPlayBadRecord;
}

// Reads the whole record into a local LOGFONT before creating anything. The name's length comes
// ahead of the eight flag bytes, and the name itself comes last.
WORD Font(Replay& r) {
  PlaybackState& s = S();
  LOGFONT lf{};
  lf.lfHeight = r.in.ReadSignedSmall();
  lf.lfWidth = r.in.ReadSignedSmall();
  lf.lfEscapement = r.in.ReadSignedSmall();
  lf.lfOrientation = r.in.ReadSignedSmall();
  lf.lfWeight = r.in.ReadSignedSmall();
  WORD n = r.in.ReadSmall();
  if (WORD e = r.ReadResult()) return e;
  // At most 31 characters, which leaves room in lfFaceName for the terminating zero stored at
  // index n.
  if (n > kMaxFaceName) return kPlayBadRecord;
  BYTE flags[8];
  r.in.ReadRaw(flags, sizeof flags);
  r.in.ReadRaw(lf.lfFaceName, n);
  if (WORD e = r.ReadResult()) return e;
  lf.lfItalic = flags[0];
  lf.lfUnderline = flags[1];
  lf.lfStrikeOut = flags[2];
  lf.lfCharSet = flags[3];
  lf.lfOutPrecision = flags[4];
  lf.lfClipPrecision = flags[5];
  lf.lfQuality = flags[6];
  lf.lfPitchAndFamily = flags[7];
  lf.lfFaceName[n] = 0;
  // The text records pass this on when they measure the rectangle their text covers.
  s.fontEscapement = lf.lfEscapement;
  HFONT font = CreateFontIndirect(&lf);
  if (!font) return kPlayNoObject;
  // The new font replaces the old one in both DCs first, because the old font must not be deleted
  // while it is selected.
  OnBoth([&](HDC dc) { SelectObject(dc, font); });
  if (s.font) DeleteObject(s.font);
  s.font = font;
  return kPlayOk;
}

// Updates entries first to last in the logical palette copy, then passes them on to the GDI
// palette. The first record also creates both; later ones may change part of the range but not
// extend it.
WORD Palette(Replay& r) {
  PlaybackState& s = S();
  WORD first = r.in.ReadSmall();
  WORD last = r.in.ReadSmall();
  if (WORD e = r.ReadResult()) return e;
  // A recorded palette is the display's, of at most 256 entries; its size
  // is fixed by the first palette record.
  if (first > last || last >= kMaxPaletteEntries) return kPlayBadRecord;
  if (s.moviePalCopy && last >= s.moviePalCopy->palNumEntries) return kPlayBadRecord;
  // Both ends are included: first 10 and last 12 means 3 colours.
  int n = last - first + 1;
  std::vector<ColourBytes> colours(n);
  // All colours are read before the palette copy is touched, so a record that is cut short changes
  // nothing.
  for (ColourBytes& c : colours) c = r.in.ReadRawColour();
  if (WORD e = r.ReadResult()) return e;

  if (!s.moviePalCopy) {
    // Four bytes of header and four per entry, with one entry to spare: last 255 gives 1032 bytes
    // where 256 entries need 1028.
    DWORD room = 4 + 4 * (DWORD(last) + 2);
    auto* p = static_cast<LOGPALETTE*>(GlobalAllocLocked(room));
    if (!p) return kPlayOutOfMemory;
    std::memset(p, 0, room);
    // The version number Windows requires in a LOGPALETTE.
    p->palVersion = 0x300;
    p->palNumEntries = static_cast<WORD>(last + 1);
    s.moviePalCopy = p;
  }
  WORD count = s.moviePalCopy->palNumEntries;
  // AnimatePalette changes only entries marked PC_RESERVED, so that flag goes with the full
  // 256-colour case that animates below. A display without a palette needs no flag.
  BYTE flag = s.devicePaletteSize == 0                             ? 0
              : (s.devicePaletteSize == 256 && count == 256) ? PC_RESERVED
                                                             : PC_NOCOLLAPSE;
  PALETTEENTRY* entries = s.moviePalCopy->palPalEntry;
  for (int i = first; i <= last; ++i) {
    const ColourBytes& c = colours[i - first];
    PALETTEENTRY& e = entries[i];
    // With 256 entries this is true for 0 to 9 and for 246 to 255.
    bool isStatic = i < kStaticColours || count - i <= kStaticColours;
    if (s.sysPalCopy && isStatic) {
      // Static entries take the display's own nearest colour instead of the recorded one. The
      // recorded bytes run blue, green, red, hence the reversed indexes.
      UINT k = GetNearestPaletteIndex(s.sysPalette, RGB(c.c[2], c.c[1], c.c[0]));
      e = k < s.sysPalCopy->palNumEntries ? s.sysPalCopy->palPalEntry[k] : PALETTEENTRY{c.c[2], c.c[1], c.c[0], 0};
    } else {
      e = {c.c[2], c.c[1], c.c[0], flag};
    }
  }
  if (!s.moviePalette) {
    s.moviePalette = CreatePalette(s.moviePalCopy);
    if (!s.moviePalette) return kPlayNoObject;
  }
  OnBoth([&](HDC dc) { SelectPalette(dc, s.moviePalette, FALSE); });
  // Animation recolours pixels already on the screen at once, but the range must stay clear of the
  // static entries: with 256 entries, from 10 up to 245. Any other range is set in the palette and
  // then realized.
  if (flag == PC_RESERVED && first >= kStaticColours && count - last > kStaticColours) {
    AnimatePalette(s.moviePalette, first, n, &entries[first]);
  } else {
    SetPaletteEntries(s.moviePalette, first, n, &entries[first]);
    RealizePalette(s.windowDc);
  }
  return kPlayOk;
}

// Collects a list of rectangles into one region, paintRgn for record 71 and clipRgn for 72. The
// list may span several records, so the progress is kept in the playback state between calls.
WORD RegionList(Replay& r, BYTE op) {
  PlaybackState& s = S();
  HRGN target = op == 71 ? s.paintRgn : s.clipRgn;
  // An unfinished list accepts only its own opcode, since the continuation carries no count.
  if (s.rgnActive && s.rgnOpcode != op) return kPlayBadRecord;
  if (!s.rgnActive) {
    WORD total = r.in.ReadSmall();
    if (WORD e = r.ReadResult()) return e;
    // An empty list makes an empty region and is complete at once, with no rectangles to read.
    if (total == 0) {
      SetRectRgn(target, 0, 0, 0, 0);
      if (op == 72) SelectClipRegion();
      return kPlayOk;
    }
    s.rgnActive = true;
    s.rgnOpcode = op;
    s.rgnTotal = total;
    s.rgnReceived = 0;
  }
  for (;;) {
    RECT rc = r.in.ReadCorners();
    if (WORD e = r.ReadResult()) return e;
    // The first rectangle replaces what the region held before; the later ones are added to it.
    if (s.rgnReceived == 0) {
      SetRectRgn(target, rc.left, rc.top, rc.right, rc.bottom);
    } else {
      SetRectRgn(s.scratchRgn, rc.left, rc.top, rc.right, rc.bottom);
      if (CombineRgn(target, target, s.scratchRgn, RGN_OR) == ERROR) return kPlayNoObject;
    }
    ++s.rgnReceived;
    // Tested before the 128 limit, so a list of exactly 128 ends here and does not wait for
    // another record. A list of 300 takes three records of 128, 128 and 44.
    if (s.rgnReceived == s.rgnTotal) break;
    if (s.rgnReceived % kRectsPerRecord == 0) return kPlayOk;
    r.YieldIfDue();
  }
  s.rgnActive = false;
  // The clip region is selected once, when its last rectangle is in.
  if (op == 72) SelectClipRegion();
  return kPlayOk;
}

// Restarts the codec and abandons any half-received polygon or region list, so the next record can
// begin a new one.
WORD Reset() {
  PlaybackState& s = S();
  CodecRelease(&s.codec);
  if (!CodecInit(&s.codec)) return kPlayOutOfMemory;
  s.textColour = kBlack;
  s.bkColour = kWhite;
  DropPolygon();
  s.rgnActive = false;
  return kPlayOk;
}

}  // namespace

// Puts a DC into the state a fresh one has under Windows. Selecting stock objects also takes the
// previous pen, brush and font out of it, which GDI requires before those can be deleted.
void PutRecordedDefaults(HDC dc) {
  SetBkColor(dc, kWhite);
  SetTextColor(dc, kBlack);
  SetBkMode(dc, OPAQUE);
  SetROP2(dc, R2_COPYPEN);
  SetMapMode(dc, MM_TEXT);
  SetPolyFillMode(dc, ALTERNATE);
  SetStretchBltMode(dc, BLACKONWHITE);
  SetWindowOrg(dc, 0, 0);
  SetViewportOrg(dc, 0, 0);
  SetTextCharacterExtra(dc, 0);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  SetTextJustification(dc, 0, 0);
  // A null region removes clipping altogether, unlike an empty region, which would hide all
  // output.
  SelectClipRgn(dc, 0);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

// Brings the DC colours in line with the selected brush just before a fill. needsBlackOnWhite is
// what the brush wants and blackOnWhite is what the DCs hold now, so repeated fills with the same
// brush change nothing.
void BlackOnWhiteFill() {
  PlaybackState& s = S();
  if (s.needsBlackOnWhite && !s.blackOnWhite) {
    SetColours(kBlack, kWhite);
    s.blackOnWhite = true;
  } else if (!s.needsBlackOnWhite && s.blackOnWhite) {
    RestoreRecordedColours();
  }
}

void RestoreRecordedColours() {
  PlaybackState& s = S();
  if (!s.blackOnWhite) return;
  // Uses the latest recorded values, including those that records 24 and 25 stored while black on
  // white was in force.
  SetColours(s.textColour, s.bkColour);
  s.blackOnWhite = false;
}

WORD ReplayState(Replay& r, BYTE op) {
  PlaybackState& s = S();
  switch (op) {
    case 24:
    case 25: {
      COLORREF c = r.in.ReadColour();
      if (WORD e = r.ReadResult()) return e;
      (op == 24 ? s.bkColour : s.textColour) = c;
      // While black on white is in force the colour is only remembered; RestoreRecordedColours
      // applies it later.
      if (!s.blackOnWhite) OnBoth([&](HDC dc) { op == 24 ? SetBkColor(dc, c) : SetTextColor(dc, c); });
      return kPlayOk;
    }
    case 26: case 27: case 28: case 29: case 30: case 48: case 50: {
      WORD v = r.in.ReadSmall();
      if (WORD e = r.ReadResult()) return e;
      OnBoth([&](HDC dc) {
        switch (op) {
          case 26: SetBkMode(dc, v); break;
          case 27: SetROP2(dc, v); break;
          case 28: SetPolyFillMode(dc, v); break;
          case 29: SetStretchBltMode(dc, v); break;
          // The metric and English modes come with their extents.
          case 30: SetMapMode(dc, v >= MM_LOMETRIC && v <= MM_TWIPS ? MM_ANISOTROPIC : v); break;
          case 48: SetTextCharacterExtra(dc, v); break;
          case 50: SetTextAlign(dc, v); break;
        }
      });
      return kPlayOk;
    }
    case 31: {
      BYTE b = r.in.ReadByte();
      if (WORD e = r.ReadResult()) return e;
      // One byte packs both offsets: 0x35 gives x 3 and y 5.
      int x = b >> 4, y = b & 7;
      SetBrushOrg(s.offDc, x, y);
      POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
      // The window's brush origin is given in screen coordinates, so the client point is
      // converted; the off-screen DC takes the offsets as they are.
      if (s.window) ClientToScreen(s.window, &p);
      SetBrushOrg(s.windowDc, p.x, p.y);
      return kPlayOk;
    }
    case 32: case 34: {
      POINT p = r.in.ReadPoint();
      if (WORD e = r.ReadResult()) return e;
      // The viewport origin is in device units, so the window's copy is shifted by the picture's
      // place in the window. The window origin is in logical units and is the same for both.
      if (op == 32) {
        SetViewportOrg(s.windowDc, p.x + s.windowOrgX, p.y + s.windowOrgY);
        SetViewportOrg(s.offDc, p.x, p.y);
      } else {
        OnBoth([&](HDC dc) { SetWindowOrg(dc, p.x, p.y); });
      }
      return kPlayOk;
    }
    case 33: case 35: {
      POINT p = r.in.ReadExtent();
      if (WORD e = r.ReadResult()) return e;
      OnBoth([&](HDC dc) { op == 33 ? SetViewportExt(dc, p.x, p.y) : SetWindowExt(dc, p.x, p.y); });
      return kPlayOk;
    }
    case 36: case 37: case 38: case 39:
      return Pen(r, op);
    case 40: case 41: case 42: case 43: case 44: case 45: case 46:
      return Brush(r, op);
    case 47:
      return Font(r);
    case 49: {
      WORD count = r.in.ReadSmall();
      WORD extra = r.in.ReadSmall();
      if (WORD e = r.ReadResult()) return e;
      // The record holds the break count first, while the call takes the extra space first.
      OnBoth([&](HDC dc) { SetTextJustification(dc, extra, count); });
      return kPlayOk;
    }
    case 51:
      return Palette(r);
    case 52: {
      RECT rc = r.in.ReadCorners();
      if (WORD e = r.ReadResult()) return e;
      // A single rectangle replaces the whole clip region and takes effect at once.
      SetRectRgn(s.clipRgn, rc.left, rc.top, rc.right, rc.bottom);
      SelectClipRegion();
      return kPlayOk;
    }
    case 59:
      return Reset();
    case 71: case 72:
      return RegionList(r, op);
  }
  return kPlayBadRecord;
}
