// The read-only object view: GDI's objects as a recorder reads them.
#include <cstring>

#include "gdi_internal.h"
#include "win16/kernel.h"

namespace win16::gdi::view {
namespace {

// Copies the state of DCs, fonts, pens, brushes, palettes, regions and bitmaps out of the handle
// table into plain structures and byte blocks. The getters look a handle up by type, report
// failure on a mismatch, and otherwise fill in copies, so the caller gets values and not pointers
// to the objects. Coordinates held as 32-bit values are cut to 16 bits on the way out.
POINT Pt(int32_t x, int32_t y) { return POINT{int16_t(x), int16_t(y)}; }

// Stores the low 16 bits, low byte first: 0x1234 becomes 34 12 and -2 becomes FE FF. The vector
// must already be long enough.
void Put16(std::vector<BYTE>& v, size_t at, int32_t w) {
  v[at] = BYTE(w);
  v[at + 1] = BYTE(uint32_t(w) >> 8);
}

}  // namespace

ObjectType TypeOf(HGDIOBJ h) {
  Object* o = FindObject(h);
  return o ? o->type : ObjectType::None;
}

WORD TypeWord(HGDIOBJ h) {
  ObjectType t = TypeOf(h);
  if (t == ObjectType::None) return 0;
  // The minor version decides: 3.10 has 10 in the high byte and gets the added base, while 3.0 has
  // 0 there and reports the bare type number.
  bool v31 = HIBYTE(LOWORD(::GetVersion())) != 0;
  return WORD((v31 ? 0x4F46 : 0) + WORD(t));
}

bool GetDc(HDC hdc, DcView* out) {
  DcObj* dc = FindDc(hdc);
  if (!dc || !out) return false;
  const DcState& s = dc->s;
  DcView v;
  v.device = dc->device;
  v.pen = s.pen;
  v.brush = s.brush;
  v.font = s.font;
  v.bitmap = dc->kind == DcKind::Memory ? s.bitmap : 0;
  v.palette = s.palette;
  // Composite is called for its effect on the DC, before compositeHandle is read; a metafile DC
  // reports its clip as 0.
  v.clip = dc->kind == DcKind::Metafile ? 0 : (Composite(*dc), dc->compositeHandle);
  v.rop2 = s.rop2;
  v.bkMode = s.bkMode;
  v.breakExtra = int16_t(s.breakCount ? ScaleX(s, s.breakExtra) : 0);
  v.breakCount = s.breakCount;
  v.charExtra = s.charExtra;
  v.bkColor = s.bkColor;
  v.textColor = s.textColor;
  v.windowOrg = Pt(s.wOrgX, s.wOrgY);
  v.windowExt = Pt(s.wExtX, s.wExtY);
  // With a viewport origin of 10 in a DC placed at 100 this gives 110, while viewportOrg below
  // stays 10.
  v.viewportOrgScreen = Pt(s.vOrgX + dc->orgX, s.vOrgY + dc->orgY);
  v.viewportExt = Pt(s.vExtX, s.vExtY);
  v.viewportOrg = Pt(s.vOrgX, s.vOrgY);
  v.mapMode = s.mapMode;
  v.polyFillMode = s.polyFill;
  v.stretchMode = s.stretch;
  v.textAlign = WORD(s.align);
  v.brushOrg = Pt(s.brushOrgX, s.brushOrgY);
  v.dcOrg = Pt(dc->orgX, dc->orgY);
  *out = v;
  return true;
}

bool GetFont(HFONT h, LOGFONT* out) {
  auto* f = Find<FontObj>(h, ObjectType::Font);
  if (!f || !out) return false;
  *out = f->lf;
  return true;
}

bool GetPen(HPEN h, LOGPEN* out) {
  auto* p = Find<PenObj>(h, ObjectType::Pen);
  if (!p || !out) return false;
  *out = p->lp;
  return true;
}

bool GetBrush(HBRUSH h, BrushView* out) {
  auto* b = Find<BrushObj>(h, ObjectType::Brush);
  if (!b || !out) return false;
  out->logBrush = b->lb;
  out->patternBlock.clear();
  out->packedDib.clear();
  if (b->lb.lbStyle == BS_PATTERN) {
    // The header sits at offset 0 and the bits start at 32, with zeros between; 16 bytes of bits
    // make a 48-byte block.
    out->patternBlock.assign(32 + b->patternBits.size(), 0);
    std::memcpy(out->patternBlock.data(), &b->patternHeader, sizeof(BITMAP));
    std::memcpy(out->patternBlock.data() + 32, b->patternBits.data(), b->patternBits.size());
  }
  if (b->lb.lbStyle == BS_DIBPATTERN) out->packedDib = b->dib;
  return true;
}

bool GetPalette(HPALETTE h, std::vector<PaletteEntryView>* out) {
  auto* p = Find<PaletteObj>(h, ObjectType::Palette);
  if (!p || !out) return false;
  out->clear();
  for (size_t i = 0; i < p->entries.size(); ++i) out->push_back(PaletteEntryView{p->entries[i], p->physical[i]});
  return true;
}

std::vector<BYTE> RegionBytes(HRGN h) {
  auto* r = Find<RgnObj>(h, ObjectType::Region);
  if (!r) return {};
  const auto& bands = r->rgn.Bands();
  // Counts 24 bytes of header plus 8 + 2n for a band with n x values. One band with two x values
  // comes to 24 + 12 = 36 bytes; a region without bands is the header alone.
  size_t size = 0x18;
  size_t maxScan = 0;
  for (const Band& b : bands) {
    size += 8 + 2 * b.xs.size();
    maxScan = std::max(maxScan, b.xs.size());
  }
  std::vector<BYTE> v(size, 0);
  Put16(v, 0, h);
  Put16(v, 2, TypeWord(h));
  Put16(v, 0x0A, int32_t(size));
  Put16(v, 0x0C, int32_t(bands.size()));
  Put16(v, 0x0E, int32_t(maxScan));
  Box box = r->rgn.Bounds();
  Put16(v, 0x10, box.left);
  Put16(v, 0x12, box.top);
  Put16(v, 0x14, box.right);
  Put16(v, 0x16, box.bottom);
  size_t at = 0x18;
  for (const Band& b : bands) {
    Put16(v, at, int32_t(b.xs.size()));
    Put16(v, at + 2, b.top);
    Put16(v, at + 4, b.bottom);
    at += 6;
    for (int32_t x : b.xs) {
      Put16(v, at, x);
      at += 2;
    }
    Put16(v, at, int32_t(b.xs.size()));
    at += 2;
  }
  return v;
}

// Either pointer may be null, which skips that part.
bool GetBitmap(HBITMAP h, BITMAP* header, std::vector<BYTE>* bits) {
  auto* bm = Find<BitmapObj>(h, ObjectType::Bitmap);
  if (!bm) return false;
  if (header) *header = HeaderOf(*bm);
  if (bits) *bits = DeviceBits(*bm);
  return true;
}

}  // namespace win16::gdi::view
