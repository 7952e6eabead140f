// The records that draw lines, shapes, text and fills, copy screen areas,
// and save and restore screen areas.
#include <algorithm>
#include <vector>

#include "device_mapping.h"
#include "global_memory.h"
#include "replay.h"
#include "text_rect.h"

namespace {

// Points a polygon may have: its point list filled a 64 KB segment.
constexpr WORD kPointsPerRecord = 256;
// Longer point lists than this go into a separately allocated large buffer.
constexpr DWORD kFixedBufferPoints = kFixedBitsSize / sizeof(POINT);

PlaybackState& S() { return Play(); }

// Must run before the mapping changes, as the box is tested in the DC's current logical units. The
// flag is set but not cleared here, so one hit is enough for the record.
void HitBox(Replay& r, int x, int y, int w, int h) {
  if (CursorHitsBox(x, y, w, h)) r.redrawCursor = true;
}

void HitCorners(Replay& r, int x1, int y1, int x2, int y2) {
  if (CursorHitsCorners(x1, y1, x2, y2)) r.redrawCursor = true;
}

// For operations that read window pixels, where a cursor left in place would become part of the
// result.
void HideCursorFor(Replay& r) {
  if (!S().cursorShown) return;
  CursorHide();
  r.redrawCursor = true;
}

// Runs a drawing call on the window (unless iconic) and then off-screen.
template <class F>
void OnBoth(Replay& r, F draw) {
  if (!r.iconic) draw(S().windowDc);
  draw(S().offDc);
}

// For calls that must reach an iconic window too, such as lines, which move the DC's current
// position.
template <class F>
void OnBothAlways(F draw) {
  draw(S().windowDc);
  draw(S().offDc);
}

WORD ScreenCopy(Replay& r) {
  PlaybackState& s = S();
  BoxValues d = r.in.ReadBox();
  POINT src = r.in.ReadPoint();
  DWORD rop = r.in.ReadRop();
  if (WORD e = r.ReadResult()) return e;
  if (!r.iconic) {
    // A cursor over the source would be copied along with the picture, so it is taken off first.
    // Over the destination it is merely overwritten and needs a redraw.
    if (CursorHitsBox(src.x, src.y, d.c, d.d))
      HideCursorFor(r);
    else
      HitBox(r, d.a, d.b, d.c, d.d);
    // The window's own pixels serve only where they are all visible.
    RECT clip;
    RECT need{src.x, src.y, static_cast<int16_t>(src.x + d.c), static_cast<int16_t>(src.y + d.d)};
    // Requires one visible rectangle that holds the whole source; otherwise the off-screen picture
    // supplies the pixels. A source reaching to 150 with a clip box ending at 140 fails the test.
    bool fromWindow = GetClipBox(s.windowDc, &clip) == SIMPLEREGION && need.left >= clip.left &&
                      need.top >= clip.top && need.right <= clip.right && need.bottom <= clip.bottom;
    BitBlt(s.windowDc, d.a, d.b, d.c, d.d, fromWindow ? s.windowDc : s.offDc, src.x, src.y, rop);
  }
  // Comes after the window's copy, which may read its source from offDc; the other order would let
  // it read pixels already changed by this copy.
  BitBlt(s.offDc, d.a, d.b, d.c, d.d, s.offDc, src.x, src.y, rop);
  return kPlayOk;
}

WORD PatternFill(Replay& r, bool withRop) {
  BoxValues b = r.in.ReadBox();
  // Record 4 carries no raster operation and means a plain pattern copy.
  DWORD rop = withRop ? r.in.ReadRop() : PATCOPY;
  if (WORD e = r.ReadResult()) return e;
  // Must precede the fill, because a monochrome pattern brush takes its two colours from the DC's
  // text and background colours.
  BlackOnWhiteFill();
  if (!r.iconic) HitBox(r, b.a, b.b, b.c, b.d);
  OnBoth(r, [&](HDC dc) { PatBlt(dc, b.a, b.b, b.c, b.d, rop); });
  return kPlayOk;
}

WORD ScreenStretch(Replay& r) {
  PlaybackState& s = S();
  BoxValues d = r.in.ReadBox();
  BoxValues src = r.in.ReadBox();
  DWORD rop = r.in.ReadRop();
  if (WORD e = r.ReadResult()) return e;
  if (!r.iconic) HitBox(r, d.a, d.b, d.c, d.d);
  // Both copies read the off-screen picture, and OnBoth draws the window first, while that source
  // is still unchanged.
  OnBoth(r, [&](HDC dc) { StretchBlt(dc, d.a, d.b, d.c, d.d, s.offDc, src.a, src.b, src.c, src.d, rop); });
  return kPlayOk;
}

// Text goes to an iconic window too when it moves the current position.
bool TextReachesWindow(const Replay& r) { return !r.iconic || (GetTextAlign(S().windowDc) & TA_UPDATECP); }

WORD Text(Replay& r) {
  PlaybackState& s = S();
  WORD count = r.in.ReadSmall();
  POINT p = r.in.ReadPoint();
  std::vector<char> text(count);
  if (WORD e = r.ReadResult()) return e;
  if (!r.in.ReadRaw(text.data(), count)) return r.ReadResult();
  // An earlier fill may have left black on white in the DCs, but text uses the recorded colours.
  RestoreRecordedColours();
  if (TextReachesWindow(r)) {
    RECT box;
    // Measured before TextOut, which with TA_UPDATECP moves the current position.
    TextRect(s.windowDc, p.x, p.y, 0, &box, count, text.data(), s.fontEscapement);
    HitCorners(r, box.left, box.top, box.right, box.bottom);
    TextOut(s.windowDc, p.x, p.y, text.data(), count);
  }
  TextOut(s.offDc, p.x, p.y, text.data(), count);
  return kPlayOk;
}

// The options byte tells what follows: 0x80 for a rectangle, 0x40 for one width per character, and
// the low three bits for the call itself. 0xC2 means both are present and 2 is passed to
// ExtTextOut.
WORD ExtText(Replay& r) {
  PlaybackState& s = S();
  POINT p = r.in.ReadPoint();
  BYTE options = r.in.ReadByte();
  RECT rect{};
  if (options & 0x80) rect = r.in.ReadCorners();
  WORD count = r.in.ReadSmall();
  if (WORD e = r.ReadResult()) return e;
  std::vector<int> widths;
  if (options & 0x40) {
    widths.resize(count);
    for (int& w : widths) w = r.in.ReadSignedSmall();
  }
  std::vector<char> text(count);
  if (!r.in.ReadRaw(text.data(), count)) return r.ReadResult();
  if (WORD e = r.ReadResult()) return e;
  UINT call = options & 7;
  // Absent parts are passed as null, so ExtTextOut uses no rectangle and the font's own spacing.
  const RECT* rp = (options & 0x80) ? &rect : nullptr;
  const int* wp = (options & 0x40) ? widths.data() : nullptr;
  RestoreRecordedColours();
  if (TextReachesWindow(r)) {
    RECT box;
    ExtTextRect(s.windowDc, p.x, p.y, &box, wp, count, text.data(), rp, call, s.fontEscapement);
    HitCorners(r, box.left, box.top, box.right, box.bottom);
    ExtTextOut(s.windowDc, p.x, p.y, call, rp, text.data(), count, wp);
  }
  ExtTextOut(s.offDc, p.x, p.y, call, rp, text.data(), count, wp);
  return kPlayOk;
}

WORD ArcShape(Replay& r, BYTE op) {
  RECT b = r.in.ReadCorners();
  // Not a real rectangle: left and top are the start point of the arc, right and bottom its end
  // point.
  RECT se = r.in.ReadCorners();
  if (WORD e = r.ReadResult()) return e;
  BlackOnWhiteFill();
  if (!r.iconic) HitCorners(r, b.left, b.top, b.right, b.bottom);
  OnBoth(r, [&](HDC dc) {
    if (op == 11)
      Arc(dc, b.left, b.top, b.right, b.bottom, se.left, se.top, se.right, se.bottom);
    else if (op == 12)
      Chord(dc, b.left, b.top, b.right, b.bottom, se.left, se.top, se.right, se.bottom);
    else
      Pie(dc, b.left, b.top, b.right, b.bottom, se.left, se.top, se.right, se.bottom);
  });
  return kPlayOk;
}

WORD BoxShape(Replay& r, BYTE op) {
  RECT b = r.in.ReadCorners();
  POINT corner{};
  // Only a rounded rectangle carries the size of its corner ellipse.
  if (op == 21) corner = r.in.ReadExtent();
  if (WORD e = r.ReadResult()) return e;
  BlackOnWhiteFill();
  if (!r.iconic) HitCorners(r, b.left, b.top, b.right, b.bottom);
  OnBoth(r, [&](HDC dc) {
    if (op == 13)
      Ellipse(dc, b.left, b.top, b.right, b.bottom);
    else if (op == 20)
      Rectangle(dc, b.left, b.top, b.right, b.bottom);
    else
      RoundRect(dc, b.left, b.top, b.right, b.bottom, corner.x, corner.y);
  });
  return kPlayOk;
}

// Record 16 brings its own start point, while 15 goes on from where the last line ended. The
// stored position serves the cursor test; the DCs draw from their own.
WORD Line(Replay& r, BYTE op) {
  PlaybackState& s = S();
  POINT from = s.currentPos;
  if (op == 16) from = r.in.ReadPoint();
  POINT to = r.in.ReadPoint();
  if (WORD e = r.ReadResult()) return e;
  s.currentPos = to;
  if (!r.iconic) HitCorners(r, from.x, from.y, to.x, to.y);
  // An iconic window gets the line as well, so both current positions stay in step for the next
  // record 15.
  OnBothAlways([&](HDC dc) {
    if (op == 16) MoveTo(dc, from.x, from.y);
    LineTo(dc, to.x, to.y);
  });
  return kPlayOk;
}

WORD Pixel(Replay& r) {
  POINT p = r.in.ReadPoint();
  COLORREF c = r.in.ReadColour();
  if (WORD e = r.ReadResult()) return e;
  if (!r.iconic) HitBox(r, p.x, p.y, 1, 1);
  OnBoth(r, [&](HDC dc) { SetPixel(dc, p.x, p.y, c); });
  return kPlayOk;
}

WORD Flood(Replay& r, BYTE op) {
  POINT p = r.in.ReadPoint();
  COLORREF c = r.in.ReadColour();
  // Record 22 fills up to a border colour; 23 says whether the colour is a border or the surface
  // to fill.
  WORD type = op == 23 ? r.in.ReadSmall() : 0;
  if (WORD e = r.ReadResult()) return e;
  BlackOnWhiteFill();
  // The area a flood reaches is not known beforehand, and cursor pixels could stop it or be
  // filled, so the cursor goes whatever its position.
  if (!r.iconic) HideCursorFor(r);
  OnBoth(r, [&](HDC dc) {
    if (op == 22)
      FloodFill(dc, p.x, p.y, c);
    else
      ExtFloodFill(dc, p.x, p.y, c, type);
  });
  return kPlayOk;
}

void ResetPolygon() {
  PlaybackState& s = S();
  s.polyActive = false;
  s.polyTotal = 0;
  s.polyReceived = 0;
  s.polyCounts.clear();
}

// Gathers points over as many records as needed and draws when the last one arrives. The first
// record holds the total, or for record 73 the count of each polygon; later ones hold points
// alone.
WORD Polygons(Replay& r, BYTE op) {
  PlaybackState& s = S();
  if (s.polyActive && s.polyOpcode != op) return kPlayBadRecord;
  if (!s.polyActive) {
    DWORD total = 0;
    std::vector<int> counts;
    if (op == 73) {
      WORD polygons = r.in.ReadSmall();
      if (WORD e = r.ReadResult()) return e;
      counts.resize(polygons);
      for (int& c : counts) {
        c = r.in.ReadSmall();
        // Even 65535 polygons of 65535 points add up to less than 2^32, so the sum cannot wrap
        // before the limit is tested.
        total += WORD(c);
      }
    } else {
      total = r.in.ReadSmall();
    }
    if (WORD e = r.ReadResult()) return e;
    if (total > kMaxPolygonPoints) return kPlayBadRecord;
    if (total > kFixedBufferPoints) {
      // A large buffer left from before is given up first, as largeBits is about to be replaced.
      ReleaseLargeBuffer();
      DWORD bytes = total * sizeof(POINT);
      s.largeBits = static_cast<BYTE*>(GlobalAllocLocked(bytes));
      if (!s.largeBits) return kPlayOutOfMemory;
      s.largeSize = bytes;
      s.currentBits = s.largeBits;
    } else if (total * sizeof(POINT) > CurrentBitsCapacity()) {
      return kPlayBadRecord;
    }
    // Set only when every check has passed and the buffer is ready, so a rejected start leaves no
    // list open.
    s.polyActive = true;
    s.polyOpcode = op;
    s.polyTotal = static_cast<WORD>(total);
    s.polyReceived = 0;
    s.polyCounts = std::move(counts);
  }
  auto* points = reinterpret_cast<POINT*>(s.currentBits);
  // Checked again on each continuation, since the current buffer may have changed since the list
  // began.
  if (s.polyTotal * sizeof(POINT) > CurrentBitsCapacity()) return kPlayBadRecord;
  while (s.polyReceived < s.polyTotal) {
    POINT p = r.in.ReadPoint();
    if (WORD e = r.ReadResult()) return e;
    RECT& b = s.polyBounds;
    // The first point starts the bounds afresh; later points widen them. They serve as the cursor
    // test for the finished shape.
    if (s.polyReceived == 0) {
      b = {p.x, p.y, p.x, p.y};
    } else {
      b.left = std::min(b.left, p.x);
      b.top = std::min(b.top, p.y);
      b.right = std::max(b.right, p.x);
      b.bottom = std::max(b.bottom, p.y);
    }
    points[s.polyReceived++] = p;
    // A list of 600 points arrives as 256, 256 and 88. One of exactly 256 also breaks here, but
    // the test after the loop sees it is complete and draws it.
    if (s.polyReceived % kPointsPerRecord == 0) break;
  }
  if (s.polyReceived < s.polyTotal) return kPlayOk;

  int n = s.polyTotal;
  if (n > 0) {
    const RECT& b = s.polyBounds;
    if (!r.iconic) HitCorners(r, b.left, b.top, b.right, b.bottom);
    // A polyline has no interior, so the brush's colours do not matter to it.
    if (op != 19) BlackOnWhiteFill();
    auto draw = [&](HDC dc) {
      if (op == 18)
        Polygon(dc, points, n);
      else if (op == 19)
        Polyline(dc, points, n);
      else
        PolyPolygon(dc, points, s.polyCounts.data(), static_cast<int>(s.polyCounts.size()));
    };
    if (op == 19) {
      if (!r.iconic) draw(s.windowDc);
      draw(s.offDc);
    } else {
      draw(s.offDc);
      if (!r.iconic) draw(s.windowDc);
    }
  }
  // Reached for an empty list too. The buffer is released after both draws, because the points lie
  // in it.
  ResetPolygon();
  ReleaseLargeBuffer();
  return kPlayOk;
}

WORD RegionPaint(Replay& r, BYTE op) {
  PlaybackState& s = S();
  POINT frame{};
  if (op == 53) frame = r.in.ReadExtent();
  if (WORD e = r.ReadResult()) return e;
  if (op != 54) BlackOnWhiteFill();
  if (op == 53) {
    // GDI gives out the selected brush when another is selected, so a stock brush stands in while
    // FrameRgn uses the real one. It must be selected again afterwards.
    auto current = static_cast<HBRUSH>(SelectObject(s.windowDc, GetStockObject(NULL_BRUSH)));
    OnBothAlways([&](HDC dc) { FrameRgn(dc, s.paintRgn, current, frame.x, frame.y); });
    SelectObject(s.windowDc, current);
  } else if (op == 54) {
    OnBothAlways([&](HDC dc) { InvertRgn(dc, s.paintRgn); });
  } else {
    OnBothAlways([&](HDC dc) { PaintRgn(dc, s.paintRgn); });
  }
  return kPlayOk;
}

// The bitmap is swapped out of saveDc before it is deleted, as a selected bitmap must not be. With
// nothing saved it returns at once, so callers need not check.
void DiscardSavedArea() {
  PlaybackState& s = S();
  if (!s.savedBitmap) return;
  SelectObject(s.saveDc, s.saveDisplaced);
  DeleteObject(s.savedBitmap);
  s.savedBitmap = 0;
  s.saveDisplaced = 0;
}

// Mode 0 saves an area of the off-screen picture, mode 1 puts it back on both DCs and drops it,
// and mode 2 just drops it.
WORD SavedArea(Replay& r) {
  PlaybackState& s = S();
  WORD mode = r.in.ReadSmall();
  RECT a{};
  if (mode == 0 || mode == 1) a = r.in.ReadCorners();
  if (WORD e = r.ReadResult()) return e;
  int w = a.right - a.left, h = a.bottom - a.top;
  if (mode == 0) {
    // Multiplied in 64 bits, so large sides cannot overflow past the limit.
    if (int64_t(w) * h > int64_t(kMaxBitmapPixels)) return kPlayBadRecord;
    // One area at a time: a second save replaces the first.
    DiscardSavedArea();
    HBITMAP bm = CreateCompatibleBitmap(s.offDc, w, h);
    if (!bm) return kPlayNoObject;
    s.saveDisplaced = static_cast<HBITMAP>(SelectObject(s.saveDc, bm));
    s.savedBitmap = bm;
    // The saved corners are device coordinates, so the recorded mapping is set aside until the end
    // of this block.
    DeviceMapping plain(s.offDc);
    BitBlt(s.saveDc, 0, 0, w, h, s.offDc, a.left, a.top, SRCCOPY);
  } else if (mode == 1) {
    if (s.savedBitmap) {
      PushDeviceMapping(s.offDc);
      SelectClipRgn(s.offDc, s.fullRgn);
      PushDeviceMapping(s.windowDc);
      // With this origin the same coordinates reach the same picture pixels in both DCs.
      SetViewportOrg(s.windowDc, s.windowOrgX, s.windowOrgY);
      SelectClipRgn(s.windowDc, s.fullRgn);
      OnBothAlways([&](HDC dc) { BitBlt(dc, a.left, a.top, w, h, s.saveDc, 0, 0, SRCCOPY); });
      // Undone in reverse order, after which the clip region replaces fullRgn.
      PopDeviceMapping(s.windowDc);
      PopDeviceMapping(s.offDc);
      SelectClipRegion();
    }
    // A saved area can be restored once; another mode 1 record then finds nothing and draws
    // nothing.
    DiscardSavedArea();
  } else if (mode == 2) {
    DiscardSavedArea();
  }
  return kPlayOk;
}

}  // namespace

void DropSavedArea() { DiscardSavedArea(); }
// Lets the reset record in the state code abandon a list that is still waiting for points.
void DropPolygon() { ResetPolygon(); }

WORD ReplayDrawing(Replay& r, BYTE op) {
  switch (op) {
    case 2: return ScreenCopy(r);
    case 3: return PatternFill(r, true);
    case 4: return PatternFill(r, false);
    case 6: return ScreenStretch(r);
    case 9: return Text(r);
    case 10: return ExtText(r);
    case 11: case 12: case 14: return ArcShape(r, op);
    case 13: case 20: case 21: return BoxShape(r, op);
    case 15: case 16: return Line(r, op);
    case 17: return Pixel(r);
    case 18: case 19: case 73: return Polygons(r, op);
    case 22: case 23: return Flood(r, op);
    case 53: case 54: case 55: return RegionPaint(r, op);
    case 61: return SavedArea(r);
    case 65: {
      WORD type = r.in.ReadSmall();
      if (WORD e = r.ReadResult()) return e;
      MessageBeep(type);
      return kPlayOk;
    }
  }
  return kPlayBadRecord;
}
