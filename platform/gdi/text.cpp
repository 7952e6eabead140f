// Text output and text metrics.
#include <climits>
#include <cmath>
#include <cstring>

#include "gdi_internal.h"

namespace win16::gdi {
namespace {

// Draws and measures text for a DC, working in device units and converting to logical units only
// for results handed back to the caller. Advances turns characters into device widths, and both
// drawing and GetTextExtentImpl use it, so measured and painted widths agree. DrawText paints
// backgrounds first, then collects glyphs, underline and strikeout as spans, clips them and paints
// them in one go. For a metafile DC the two output functions record the call instead of drawing.
// The mapping helpers here scale lengths and ignore origins, and they return the value unchanged
// in MM_TEXT or when the viewport extent is zero.
int32_t ToLogicalX(const DcState& s, int32_t d) {
  return s.mapMode == MM_TEXT || !s.vExtX ? d : int32_t(std::lround(double(d) * s.wExtX / s.vExtX));
}
// The result is negative when the extents differ in sign, so callers take the absolute value. With
// a window extent of 200 and a viewport extent of -100, 16 pixels become -32.
int32_t ToLogicalY(const DcState& s, int32_t d) {
  return s.mapMode == MM_TEXT || !s.vExtY ? d : int32_t(std::lround(double(d) * s.wExtY / s.vExtY));
}

// Device advances of the characters, with character extra, justification
// and the caller's widths.
std::vector<int32_t> Advances(DcObj& dc, RealFont& f, const BYTE* s, int n, const int* widths) {
  std::vector<int32_t> adv(size_t(n), 0);
  int32_t extra = ScaleX(dc.s, dc.s.charExtra);
  // Zero when no breaks are set, which also keeps the division by breakCount below from being
  // reached.
  int32_t breakTotal = dc.s.breakCount ? ScaleX(dc.s, dc.s.breakExtra) : 0;
  int breaks = 0;
  for (int i = 0; i < n; ++i) {
    // Widths from the caller replace everything else: neither character extra nor justification is
    // added to them.
    if (widths) {
      adv[size_t(i)] = ScaleX(dc.s, widths[i]);
      continue;
    }
    // The text is read as unsigned bytes, so characters above 127 index the table correctly.
    adv[size_t(i)] = f.widths[s[i]] + extra;
    if (breakTotal && s[i] == f.tm.tmBreakChar) {
      // The remainder goes one pixel at a time to the first breaks, so the line comes out at the
      // exact total. 7 pixels over 2 breaks give 4 and then 3.
      int32_t each = breakTotal / dc.s.breakCount, rem = breakTotal % dc.s.breakCount;
      adv[size_t(i)] += each + (breaks < rem ? 1 : 0);
      ++breaks;
    }
  }
  return adv;
}

// Rows outside [top, bottom) are left out: like Windows, a glyph that
// reaches above the font's ascent or below its descent is cut at the cell.
void AddGlyph(std::vector<Span>& out, const GlyphBits& g, int32_t penX, int32_t baseY, int32_t top, int32_t bottom) {
  for (int32_t r = 0; r < g.rows; ++r) {
    const BYTE* row = g.bits.data() + size_t(r) * size_t(g.pitch);
    // g.top counts rows from the baseline up to the first bitmap row, so row r lies g.top - r
    // above the baseline.
    int32_t y = baseY - g.top + r;
    if (y < top || y >= bottom) continue;
    int32_t run = -1;
    // Runs one step past the last column, where the pixel counts as off, so a run touching the
    // right edge is closed as well. The width test comes first and keeps that step from reading
    // the bitmap.
    for (int32_t c = 0; c <= g.width; ++c) {
      // The leftmost pixel is the highest bit. A row starting 0111 with width 4 opens a run at 1
      // and closes it at 4, giving the span 1 to 4 with its end excluded.
      bool on = c < g.width && ((row[c / 8] >> (7 - c % 8)) & 1);
      if (on && run < 0) run = c;
      if (!on && run >= 0) {
        out.push_back(Span{y, penX + g.left + run, penX + g.left + c});
        run = -1;
      }
    }
  }
}

void ClipSpans(std::vector<Span>& spans, const Box& b) {
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (s.y < b.top || s.y >= b.bottom) continue;
    Span c{s.y, std::max(s.x0, b.left), std::min(s.x1, b.right)};
    // Spans entirely left or right of the box end up with x1 <= x0 and are dropped.
    if (c.x1 > c.x0) out.push_back(c);
  }
  spans = std::move(out);
}

void FillBox(DcObj& dc, const Box& b, std::optional<Box> clip) {
  Box r = clip ? Intersect(b, *clip) : b;
  if (r.Empty()) return;
  std::vector<Span> spans;
  for (int32_t y = r.top; y < r.bottom; ++y) spans.push_back(Span{y, r.left, r.right});
  // Backgrounds are always copied, whatever ROP2 mode is set in the DC. The background mode isn't
  // checked here, so callers decide whether to fill.
  PaintSpans(dc, spans, SolidPattern(PhysicalColor(dc, dc.s.bkColor)), R2_COPYPEN, false);
}

BOOL DrawText(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, int n, const int* widths) {
  DcObj* dc = DrawingDc(hdc);
  // A null text is accepted when n is 0, so that ExtTextOut can fill a rectangle without drawing
  // characters.
  if (!dc || n < 0 || (n > 0 && !text)) return FALSE;
  RealFont& f = FontOfDc(*dc);
  FontObj* fo = Find<FontObj>(dc->s.font, ObjectType::Font);
  int esc = fo ? fo->lf.lfEscapement : 0;
  const auto* s = reinterpret_cast<const BYTE*>(text);
  bool updateCp = dc->s.align & TA_UPDATECP;
  // With TA_UPDATECP the current position replaces the x and y passed in, and it is moved on at
  // the end.
  int32_t rx = updateCp ? dc->s.curX : x, ry = updateCp ? dc->s.curY : y;
  IPoint ref = ToSurface(*dc, rx, ry);
  std::vector<int32_t> adv = Advances(*dc, f, s, n, widths);
  int32_t total = 0;
  for (int32_t a : adv) total += a;
  const TEXTMETRIC& tm = f.tm;
  // Offsets from the reference point along the text's own axes.
  int32_t ox = 0, oy = 0;  // from reference to the cell's top-left
  // TA_CENTER has both horizontal bits set, so it serves as the mask. TA_BASELINE does the same
  // for the vertical bits below.
  switch (dc->s.align & TA_CENTER) {
    case TA_RIGHT: ox = -total; break;
    case TA_CENTER: ox = -total / 2; break;
    default: ox = 0; break;
  }
  switch (dc->s.align & TA_BASELINE) {
    case TA_BASELINE: oy = -tm.tmAscent; break;
    case TA_BOTTOM: oy = -tm.tmHeight; break;
    default: oy = 0; break;
  }
  // The escapement is in tenths of a degree, so 1800 of them make pi.
  double a = esc * 3.14159265358979323846 / 1800.0, ca = std::cos(a), sa = std::sin(a);
  auto at = [&](int32_t u, int32_t v) {  // text axes to surface
    // Surface y grows downwards, so the sine is subtracted to turn the text counter-clockwise. At
    // 900, a point 10 along the text lands 10 pixels above the reference point.
    return IPoint{ref.x + int32_t(std::lround(u * ca + v * sa)), ref.y + int32_t(std::lround(-u * sa + v * ca))};
  };
  std::optional<Box> clip;
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    IPoint p = ToSurface(*dc, rect->left, rect->top), q = ToSurface(*dc, rect->right, rect->bottom);
    // The mapping may flip an axis, so the corners are put in order before use.
    Box rb{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    // The rectangle is filled before the character cell and the glyphs, or it would cover them.
    if (options & ETO_OPAQUE) FillBox(*dc, rb, std::nullopt);
    if (options & ETO_CLIPPED) clip = rb;
  }
  // Only upright text gets a cell background, because FillBox can paint only boxes parallel to the
  // axes.
  if (n > 0 && dc->s.bkMode == OPAQUE && esc == 0) {
    IPoint tl = at(ox, oy);
    FillBox(*dc, Box{tl.x, tl.y, tl.x + total, tl.y + tm.tmHeight}, clip);
  }
  std::vector<Span> spans;
  int32_t pen = ox;
  // Rotated glyphs are not cut: their cell is no row range.
  int32_t cellTop = esc ? INT32_MIN : at(0, oy).y, cellBottom = esc ? INT32_MAX : at(0, oy).y + tm.tmHeight;
  for (int i = 0; i < n; ++i) {
    const GlyphBits& g = f.Glyph(s[i], esc);
    // Each glyph's baseline point is rounded from the reference point and not from the previous
    // glyph, so rounding errors don't add up along rotated text.
    IPoint o = at(pen, oy + tm.tmAscent);
    AddGlyph(spans, g, o.x, o.y, cellTop, cellBottom);
    pen += adv[size_t(i)];
  }
  // Places single pixels through the same rotation as the text, so underline and strikeout follow
  // it at any angle.
  auto rule = [&](int32_t v, int32_t thick) {
    for (int32_t t = 0; t < thick; ++t)
      for (int32_t u = ox; u < ox + total; ++u) {
        IPoint p = at(u, v + t);
        spans.push_back(Span{p.y, p.x, p.x + 1});
      }
  };
  // At least one pixel: a height of 16 gives 1 and a height of 40 gives 2.
  int32_t thick = std::max(1, tm.tmHeight / 16);
  if (tm.tmUnderlined && n > 0) rule(oy + tm.tmAscent + std::max(1, tm.tmDescent / 2), thick);
  if (tm.tmStruckOut && n > 0) rule(oy + tm.tmAscent - tm.tmAscent / 3, thick);
  // Comes after the rules are added, so that they are cut at the rectangle as well as the glyphs.
  if (clip) ClipSpans(spans, *clip);
  // Glyphs paint with R2_COPYPEN, so spans that overlap need no merging.
  PaintSpans(*dc, spans, SolidPattern(PhysicalColor(*dc, dc->s.textColor)), R2_COPYPEN, false);
  if (updateCp) {
    // Left-aligned text moves the position to its end, right-aligned text back to its start, and
    // centred text leaves it alone.
    int32_t move = (dc->s.align & TA_CENTER) == TA_CENTER ? 0 : (dc->s.align & TA_CENTER) == TA_RIGHT ? -total : total;
    IPoint d = ToDevice(dc->s, rx, ry);
    // The width is in device units, so the move is made there and then mapped back. y is
    // subtracted for the same reason as in the rotation above.
    IPoint l = ToLogical(dc->s, d.x + int32_t(std::lround(move * ca)), d.y - int32_t(std::lround(move * sa)));
    dc->s.curX = l.x;
    dc->s.curY = l.y;
  }
  return TRUE;
}

// Packs two characters into each word and fills an odd last byte with zero: 3 characters take 2
// words. The true length has to be recorded separately.
std::vector<WORD> TextWords(LPCSTR text, int n) {
  std::vector<WORD> w(size_t((n + 1) / 2), 0);
  if (n > 0) std::memcpy(w.data(), text, size_t(n));
  return w;
}

}  // namespace

BOOL TextOutImpl(HDC hdc, int x, int y, LPCSTR text, int n) {
  if (IsMetaDc(hdc)) {
    if (n < 0 || (n > 0 && !text)) return FALSE;
    std::vector<WORD> w{WORD(n)};
    std::vector<WORD> t = TextWords(text, n);
    w.insert(w.end(), t.begin(), t.end());
    // The metafile record holds the arguments in reverse order, so y comes before x.
    w.push_back(WORD(y));
    w.push_back(WORD(x));
    MetaRecordWords(hdc, META_TEXTOUT, w);
    return TRUE;
  }
  return DrawText(hdc, x, y, 0, nullptr, text, n, nullptr);
}

BOOL ExtTextOutImpl(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT n,
                    const int* widths) {
  if (IsMetaDc(hdc)) {
    if (n > 0 && !text) return FALSE;
    std::vector<WORD> w{WORD(y), WORD(x), WORD(n), WORD(options)};
    // The rectangle is written only with one of these flags. The options word comes earlier in the
    // record, so a reader can tell whether to expect it.
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
      w.push_back(WORD(rect->left));
      w.push_back(WORD(rect->top));
      w.push_back(WORD(rect->right));
      w.push_back(WORD(rect->bottom));
    }
    std::vector<WORD> t = TextWords(text, int(n));
    w.insert(w.end(), t.begin(), t.end());
    // Widths follow the padded text, one word per character, and are left out when the caller gave
    // none.
    if (widths)
      for (UINT i = 0; i < n; ++i) w.push_back(WORD(widths[i]));
    MetaRecordWords(hdc, META_EXTTEXTOUT, w);
    return TRUE;
  }
  return DrawText(hdc, x, y, options, rect, text, int(n), widths);
}

DWORD GetTextExtentImpl(HDC hdc, LPCSTR text, int n) {
  DcObj* dc = FindDc(hdc);
  if (!dc || n < 0 || (n > 0 && !text)) return 0;
  RealFont& f = FontOfDc(*dc);
  std::vector<int32_t> adv = Advances(*dc, f, reinterpret_cast<const BYTE*>(text), n, nullptr);
  int32_t total = 0;
  for (int32_t a : adv) total += a;
  // Width in the low word and height in the high word. Flipped axes would make them negative,
  // hence the absolute values.
  return MAKELONG(std::abs(ToLogicalX(dc->s, total)), std::abs(ToLogicalY(dc->s, f.tm.tmHeight)));
}

BOOL GetTextMetricsImpl(HDC hdc, TEXTMETRIC* tm) {
  DcObj* dc = FindDc(hdc);
  if (!dc || !tm) return FALSE;
  RealFont& f = FontOfDc(*dc);
  *tm = f.tm;
  // The font's metrics are in device units, which are also the logical units in MM_TEXT. In the
  // other modes heights are scaled along y and widths along x.
  if (dc->s.mapMode != MM_TEXT) {
    auto y = [&](int16_t v) { return int16_t(std::abs(ToLogicalY(dc->s, v))); };
    auto x = [&](int16_t v) { return int16_t(std::abs(ToLogicalX(dc->s, v))); };
    tm->tmHeight = y(tm->tmHeight);
    tm->tmAscent = y(tm->tmAscent);
    tm->tmDescent = y(tm->tmDescent);
    tm->tmInternalLeading = y(tm->tmInternalLeading);
    tm->tmExternalLeading = y(tm->tmExternalLeading);
    tm->tmAveCharWidth = x(tm->tmAveCharWidth);
    tm->tmMaxCharWidth = x(tm->tmMaxCharWidth);
  }
  return TRUE;
}

int GetTextFaceImpl(HDC hdc, int count, LPSTR face) {
  DcObj* dc = FindDc(hdc);
  if (!dc || !face || count <= 0) return 0;
  RealFont& f = FontOfDc(*dc);
  // One byte is kept for the terminating null. With count 4, "System" becomes "Sys" and 3 is
  // returned.
  int n = std::min(int(f.face.size()), count - 1);
  std::memcpy(face, f.face.data(), size_t(n));
  face[n] = 0;
  return n;
}

BOOL GetCharWidthImpl(HDC hdc, UINT first, UINT last, int* widths) {
  DcObj* dc = FindDc(hdc);
  // The width table has one entry per byte value, so last can't exceed 255. The range includes
  // both ends, so the caller's array needs last - first + 1 ints.
  if (!dc || !widths || first > last || last > 255) return FALSE;
  RealFont& f = FontOfDc(*dc);
  for (UINT c = first; c <= last; ++c) widths[c - first] = std::abs(ToLogicalX(dc->s, f.widths[c]));
  return TRUE;
}

}  // namespace win16::gdi
