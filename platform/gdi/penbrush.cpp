// Pens and brushes.
#include <cstring>

#include "gdi_internal.h"
#include "win16/kernel.h"

namespace win16::gdi {
namespace {

// Turns logical pen and brush descriptions into GDI objects and returns their handles, or 0 for a
// description it rejects. The brush creators pack their arguments into a LOGBRUSH, and one shared
// switch checks the style and gathers what that style needs. Bitmap and memory handles travel in
// lbHatch as 16-bit values and are cast back there. AddObject comes last, so an early return
// simply frees the unfinished object.
HBRUSH NewBrush(const LOGBRUSH& lb) {
  auto b = std::make_unique<BrushObj>();
  b->type = ObjectType::Brush;
  b->lb = lb;
  switch (lb.lbStyle) {
    case BS_SOLID:
    case BS_NULL:
      break;
    case BS_HATCHED:
      if (lb.lbHatch < HS_HORIZONTAL || lb.lbHatch > HS_DIAGCROSS) return 0;
      break;
    case BS_PATTERN: {
      auto* bm = Find<BitmapObj>(HBITMAP(lb.lbHatch), ObjectType::Bitmap);
      if (!bm) return 0;
      b->pattern = bm->surf;
      b->patternHeader = HeaderOf(*bm);
      b->patternBits = DeviceBits(*bm);
      b->lb.lbColor = 0;
      break;
    }
    case BS_DIBPATTERN: {
      HGLOBAL mem = HGLOBAL(lb.lbHatch);
      const BYTE* p = static_cast<const BYTE*>(GlobalLock(mem));
      if (!p) return 0;
      UINT usage = UINT(lb.lbColor & 0xFFFF);
      size_t n = PackedDibSize(p, usage);
      // The size worked out from the header must fit the global block, or the copy below would
      // read past its end.
      if (n == 0 || n > GlobalSize(mem)) {
        GlobalUnlock(mem);
        return 0;
      }
      b->dib.assign(p, p + n);
      GlobalUnlock(mem);
      // RealizeBrush reads the usage back from lbColor to size and map the colour table.
      b->lb.lbColor = usage;
      break;
    }
    default:
      return 0;
  }
  return AddObject(std::move(b));
}

}  // namespace

HPEN CreatePenIndirectImpl(const LOGPEN* lp) {
  if (!lp || lp->lopnStyle > PS_INSIDEFRAME) return 0;
  auto p = std::make_unique<PenObj>();
  p->type = ObjectType::Pen;
  p->lp = *lp;
  p->lp.lopnWidth.y = 0;
  // A width of -3 is stored as 3.
  if (p->lp.lopnWidth.x < 0) p->lp.lopnWidth.x = int16_t(-p->lp.lopnWidth.x);
  return AddObject(std::move(p));
}

HPEN CreatePenImpl(int style, int width, COLORREF c) {
  LOGPEN lp{UINT(style), POINT{int16_t(width), 0}, c};
  return CreatePenIndirectImpl(&lp);
}

HBRUSH CreateBrushIndirectImpl(const LOGBRUSH* lb) { return lb ? NewBrush(*lb) : 0; }

HBRUSH CreateSolidBrushImpl(COLORREF c) { return NewBrush(LOGBRUSH{BS_SOLID, c, 0}); }

HBRUSH CreateHatchBrushImpl(int hatch, COLORREF c) { return NewBrush(LOGBRUSH{BS_HATCHED, c, int16_t(hatch)}); }

HBRUSH CreatePatternBrushImpl(HBITMAP bm) { return NewBrush(LOGBRUSH{BS_PATTERN, 0, int16_t(bm)}); }

HBRUSH CreateDIBPatternBrushImpl(HGLOBAL dib, UINT usage) {
  return NewBrush(LOGBRUSH{BS_DIBPATTERN, usage, int16_t(dib)});
}

}  // namespace win16::gdi
