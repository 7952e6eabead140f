// Mapping modes: window and viewport origins and extents, and the
// conversion between logical and device coordinates.
#include <cstdlib>

#include "gdi_internal.h"

namespace win16::gdi {
namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int32_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  // Covers a zero extent in the mapping functions. MulDivImpl tests for zero itself, since it has
  // to report -1.
  if (c == 0) return 0;
  int64_t n = a * b;
  // The sign moves to the numerator, so that c / 2 below is a positive half. For 7 / 2 the result
  // is (7 + 1) / 2 = 4, and for -7 / 2 it is -4.
  if (c < 0) {
    n = -n;
    c = -c;
  }
  int64_t q = n >= 0 ? (n + c / 2) / c : -((-n + c / 2) / c);
  return int32_t(q);
}

bool Scalable(const DcState& s) { return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC; }

// Makes the window extent the screen's size in units of the mode and the viewport extent its size
// in pixels. With a screen 240 mm and 640 pixels wide, MM_LOENGLISH gives wx = 240 * 1000 / 254 =
// 944, so 100 units, one inch, become 68 pixels.
void SetFixedExtents(DcState& s, int mode) {
  int hs = ::GetDeviceCaps(0, HORZSIZE), vs = ::GetDeviceCaps(0, VERTSIZE);
  int hr = ::GetDeviceCaps(0, HORZRES), vr = ::GetDeviceCaps(0, VERTRES);
  int32_t wx = 1, wy = 1;
  switch (mode) {
    case MM_LOMETRIC: wx = hs * 10; wy = vs * 10; break;
    case MM_HIMETRIC: wx = hs * 100; wy = vs * 100; break;
    case MM_LOENGLISH: wx = hs * 1000 / 254; wy = vs * 1000 / 254; break;
    case MM_HIENGLISH: wx = hs * 10000 / 254; wy = vs * 10000 / 254; break;
    case MM_TWIPS: wx = hs * 14400 / 254; wy = vs * 14400 / 254; break;
    // MM_TEXT ends here with extents of 1, one unit to a pixel.
    default: s.wExtX = s.wExtY = s.vExtX = s.vExtY = 1; return;
  }
  s.wExtX = wx;
  s.wExtY = wy;
  s.vExtX = hr;
  // Negative because y grows upwards in the fixed modes but downwards on the device.
  s.vExtY = -vr;
}

// Isotropic mode keeps one unit the same size in x and y: the viewport
// extent of the direction with the larger scale shrinks.
void FixIsotropic(DcState& s) {
  if (s.mapMode != MM_ISOTROPIC || !s.wExtX || !s.wExtY || !s.vExtX || !s.vExtY) return;
  // Cross products compare the scales vExtX / wExtX and vExtY / wExtY without dividing. With a 100
  // x 100 window and a 200 x 50 viewport, ax is 20000 and ay 5000, so vExtX shrinks to 50. Signs
  // are kept, and with them the direction of the axes.
  int64_t ax = std::llabs(int64_t(s.vExtX)) * std::llabs(int64_t(s.wExtY));
  int64_t ay = std::llabs(int64_t(s.vExtY)) * std::llabs(int64_t(s.wExtX));
  if (ax > ay) {
    int32_t v = MulDivRound(std::abs(s.vExtY), std::abs(s.wExtX), std::abs(s.wExtY));
    s.vExtX = s.vExtX < 0 ? -v : v;
  } else if (ay > ax) {
    int32_t v = MulDivRound(std::abs(s.vExtX), std::abs(s.wExtY), std::abs(s.wExtX));
    s.vExtY = s.vExtY < 0 ? -v : v;
  }
}

// x goes in the low word and y in the high word, each cut to 16 bits although DcState holds 32.
DWORD Pack(int32_t x, int32_t y) { return MAKELONG(int16_t(x), int16_t(y)); }

DcObj* StateDc(HDC hdc) { return FindDc(hdc); }

}  // namespace

// Takes off the window origin, scales, then adds the viewport origin. With origins 10 and 5 and
// extents 100 and 200, x = 30 becomes 20 * 200 / 100 + 5 = 45, and ToLogical leads 45 back to 30.
// MM_TEXT leaves the extents out.
IPoint ToDevice(const DcState& s, int32_t x, int32_t y) {
  if (s.mapMode == MM_TEXT) return {x - s.wOrgX + s.vOrgX, y - s.wOrgY + s.vOrgY};
  return {MulDivRound(x - s.wOrgX, s.vExtX, s.wExtX) + s.vOrgX,
          MulDivRound(y - s.wOrgY, s.vExtY, s.wExtY) + s.vOrgY};
}

IPoint ToLogical(const DcState& s, int32_t x, int32_t y) {
  if (s.mapMode == MM_TEXT) return {x - s.vOrgX + s.wOrgX, y - s.vOrgY + s.wOrgY};
  return {MulDivRound(x - s.vOrgX, s.wExtX, s.vExtX) + s.wOrgX,
          MulDivRound(y - s.vOrgY, s.wExtY, s.vExtY) + s.wOrgY};
}

// Lengths take no origin, but they do take the sign of the extents: in a fixed metric mode a
// positive height comes out of ScaleY negative.
int32_t ScaleX(const DcState& s, int32_t d) {
  return s.mapMode == MM_TEXT ? d : MulDivRound(d, s.vExtX, s.wExtX);
}
int32_t ScaleY(const DcState& s, int32_t d) {
  return s.mapMode == MM_TEXT ? d : MulDivRound(d, s.vExtY, s.wExtY);
}

// The result must fit 16 bits, so 300 * 200 / 1 = 60000 gives -1. A true quotient of -1 looks the
// same to the caller.
int MulDivImpl(int a, int b, int c) {
  if (c == 0) return -1;
  int32_t r = MulDivRound(a, b, c);
  return r < -32768 || r > 32767 ? -1 : r;
}

int SetMapModeImpl(HDC hdc, int mode) {
  // A metafile DC just records the call, before any check of the arguments. The 1 means success
  // and is not a previous mode; the other setters here follow the same pattern.
  if (MetaRecord(hdc, META_SETMAPMODE, {mode})) return 1;
  DcObj* dc = StateDc(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->s.mapMode;
  dc->s.mapMode = int16_t(mode);
  // The two scalable modes keep the extents in force, so a change from MM_LOMETRIC to
  // MM_ANISOTROPIC starts with the metric scale.
  if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) SetFixedExtents(dc->s, mode);
  FixIsotropic(dc->s);
  return old;
}

int GetMapModeImpl(HDC hdc) {
  DcObj* dc = StateDc(hdc);
  return dc ? dc->s.mapMode : 0;
}

DWORD SetWindowOrgImpl(HDC hdc, int x, int y) {
  if (MetaRecord(hdc, META_SETWINDOWORG, {x, y})) return 1;
  DcObj* dc = StateDc(hdc);
  if (!dc) return 0;
  DWORD old = Pack(dc->s.wOrgX, dc->s.wOrgY);
  dc->s.wOrgX = x;
  dc->s.wOrgY = y;
  return old;
}

DWORD GetWindowOrgImpl(HDC hdc) {
  DcObj* dc = StateDc(hdc);
  return dc ? Pack(dc->s.wOrgX, dc->s.wOrgY) : 0;
}

DWORD SetViewportOrgImpl(HDC hdc, int x, int y) {
  if (MetaRecord(hdc, META_SETVIEWPORTORG, {x, y})) return 1;
  DcObj* dc = StateDc(hdc);
  if (!dc) return 0;
  DWORD old = Pack(dc->s.vOrgX, dc->s.vOrgY);
  dc->s.vOrgX = x;
  dc->s.vOrgY = y;
  return old;
}

DWORD GetViewportOrgImpl(HDC hdc) {
  DcObj* dc = StateDc(hdc);
  return dc ? Pack(dc->s.vOrgX, dc->s.vOrgY) : 0;
}

DWORD SetWindowExtImpl(HDC hdc, int x, int y) {
  if (MetaRecord(hdc, META_SETWINDOWEXT, {x, y})) return 1;
  DcObj* dc = StateDc(hdc);
  // Extents can be set in the scalable modes only, and zero is refused because they serve as
  // divisors.
  if (!dc || !Scalable(dc->s) || x == 0 || y == 0) return 0;
  DWORD old = Pack(dc->s.wExtX, dc->s.wExtY);
  dc->s.wExtX = x;
  dc->s.wExtY = y;
  FixIsotropic(dc->s);
  return old;
}

DWORD GetWindowExtImpl(HDC hdc) {
  DcObj* dc = StateDc(hdc);
  return dc ? Pack(dc->s.wExtX, dc->s.wExtY) : 0;
}

DWORD SetViewportExtImpl(HDC hdc, int x, int y) {
  if (MetaRecord(hdc, META_SETVIEWPORTEXT, {x, y})) return 1;
  DcObj* dc = StateDc(hdc);
  if (!dc || !Scalable(dc->s) || x == 0 || y == 0) return 0;
  DWORD old = Pack(dc->s.vExtX, dc->s.vExtY);
  dc->s.vExtX = x;
  dc->s.vExtY = y;
  // In isotropic mode this may shrink the extent just stored, so reading it back can give less
  // than was asked for.
  FixIsotropic(dc->s);
  return old;
}

DWORD GetViewportExtImpl(HDC hdc) {
  DcObj* dc = StateDc(hdc);
  return dc ? Pack(dc->s.vExtX, dc->s.vExtY) : 0;
}

DWORD OffsetWindowOrgImpl(HDC hdc, int x, int y) {
  if (MetaRecord(hdc, META_OFFSETWINDOWORG, {x, y})) return 1;
  DcObj* dc = StateDc(hdc);
  if (!dc) return 0;
  DWORD old = Pack(dc->s.wOrgX, dc->s.wOrgY);
  dc->s.wOrgX += x;
  dc->s.wOrgY += y;
  return old;
}

DWORD OffsetViewportOrgImpl(HDC hdc, int x, int y) {
  if (MetaRecord(hdc, META_OFFSETVIEWPORTORG, {x, y})) return 1;
  DcObj* dc = StateDc(hdc);
  if (!dc) return 0;
  DWORD old = Pack(dc->s.vOrgX, dc->s.vOrgY);
  dc->s.vOrgX += x;
  dc->s.vOrgY += y;
  return old;
}

DWORD ScaleWindowExtImpl(HDC hdc, int xn, int xd, int yn, int yd) {
  if (MetaRecord(hdc, META_SCALEWINDOWEXT, {xn, xd, yn, yd})) return 1;
  DcObj* dc = StateDc(hdc);
  if (!dc || !xd || !yd) return 0;
  DWORD old = Pack(dc->s.wExtX, dc->s.wExtY);
  // A fixed mode keeps its extents, yet the call still returns them as a success would.
  if (!Scalable(dc->s)) return old;
  int32_t x = dc->s.wExtX * xn / xd, y = dc->s.wExtY * yn / yd;
  // The division truncates, so an extent of 1 scaled by 1 / 2 becomes 0. Then neither direction is
  // changed.
  if (x == 0 || y == 0) return 0;
  dc->s.wExtX = x;
  dc->s.wExtY = y;
  FixIsotropic(dc->s);
  return old;
}

DWORD ScaleViewportExtImpl(HDC hdc, int xn, int xd, int yn, int yd) {
  if (MetaRecord(hdc, META_SCALEVIEWPORTEXT, {xn, xd, yn, yd})) return 1;
  DcObj* dc = StateDc(hdc);
  if (!dc || !xd || !yd) return 0;
  DWORD old = Pack(dc->s.vExtX, dc->s.vExtY);
  if (!Scalable(dc->s)) return old;
  int32_t x = dc->s.vExtX * xn / xd, y = dc->s.vExtY * yn / yd;
  if (x == 0 || y == 0) return 0;
  dc->s.vExtX = x;
  dc->s.vExtY = y;
  FixIsotropic(dc->s);
  return old;
}

// Converts in place and narrows the results to 16 bits. A count of zero or less succeeds without
// touching pts, which may then be null.
BOOL LPtoDPImpl(HDC hdc, LPPOINT pts, int n) {
  DcObj* dc = StateDc(hdc);
  if (!dc || (!pts && n > 0)) return FALSE;
  for (int i = 0; i < n; ++i) {
    IPoint p = ToDevice(dc->s, pts[i].x, pts[i].y);
    pts[i] = POINT{int16_t(p.x), int16_t(p.y)};
  }
  return TRUE;
}

BOOL DPtoLPImpl(HDC hdc, LPPOINT pts, int n) {
  DcObj* dc = StateDc(hdc);
  if (!dc || (!pts && n > 0)) return FALSE;
  for (int i = 0; i < n; ++i) {
    IPoint p = ToLogical(dc->s, pts[i].x, pts[i].y);
    pts[i] = POINT{int16_t(p.x), int16_t(p.y)};
  }
  return TRUE;
}

}  // namespace win16::gdi
