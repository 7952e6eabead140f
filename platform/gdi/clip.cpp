// Visible regions (USER's), clip regions (the application's) and the
// composite clip a DC draws through: visible region ∩ clip region, in
// surface coordinates.
#include "gdi_internal.h"

namespace win16::gdi {
namespace {

// Bounds of the box that stands for an unlimited clip, reaching the ends of the 16-bit coordinate
// range.
constexpr int32_t kHuge = 0x7FFF;

// Gives device coordinates relative to the DC's origin, unlike vis and the composite, which are in
// surface coordinates. The corners are sorted, as a mapping may flip an axis.
Box DeviceBox(DcObj& dc, int l, int t, int r, int b) {
  IPoint a = ToDevice(dc.s, l, t), c = ToDevice(dc.s, r, b);
  return Box{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Rebuilds the composite at once, so the code returned to the caller already reflects the change
// just made.
int ClipResult(DcObj& dc) { return Composite(dc).Complexity(); }

HRGN NewInternalRegion(const Region& r) {
  auto o = std::make_unique<RgnObj>();
  o->type = ObjectType::Region;
  o->internal = true;
  o->rgn = r;
  return AddObject(std::move(o));
}

}  // namespace

// Has to follow every change to vis, s.clip or the origin; otherwise Composite goes on returning
// its cached region.
void InvalidateComposite(DcObj& dc) { dc.compositeDirty = true; }

void ResetVisToSurface(DcObj& dc) {
  Surface* s = SurfaceOf(dc);
  // Without a surface the visible region is empty.
  dc.vis = s ? Region(Box{0, 0, s->width, s->height}) : Region();
  InvalidateComposite(dc);
}

const Region& Composite(DcObj& dc) {
  if (!dc.compositeDirty && dc.compositeHandle) return dc.composite;
  Surface* s = SurfaceOf(dc);
  // The visible region is cut to the surface here, so one that reaches past the edges can't let
  // drawing leave it.
  Region r = dc.vis.Intersect(Box{0, 0, s ? s->width : 0, s ? s->height : 0});
  if (dc.s.clip) {
    Region c = *dc.s.clip;
    // The clip is stored relative to the DC's origin, so it follows the DC when the origin moves.
    // A copy is shifted, since the stored one must stay relative.
    c.Offset(dc.orgX, dc.orgY);
    r = Region::Combine(r, c, Region::Op::And);
  }
  // A changed clip gets a new handle, so a reader that remembers the
  // handle sees the change.
  if (!dc.compositeHandle || !(r == dc.composite)) {
    HRGN old = dc.compositeHandle;
    // Made before the old object is removed, so the new handle can't turn out equal to the old
    // one.
    dc.compositeHandle = NewInternalRegion(r);
    if (old) RemoveObject(old);
  }
  dc.composite = std::move(r);
  dc.compositeDirty = false;
  return dc.composite;
}

// ---- USER's visible-region calls (surface = screen coordinates) -----------

int SelectVisRgnImpl(HDC hdc, HRGN h) {
  DcObj* dc = FindDc(hdc);
  RgnObj* r = Find<RgnObj>(h, ObjectType::Region);
  if (!dc || !r) return ERROR;
  // The DC takes a copy, and the caller keeps its region.
  dc->vis = r->rgn;
  InvalidateComposite(*dc);
  return ClipResult(*dc);
}

int OffsetVisRgnImpl(HDC hdc, int x, int y) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return ERROR;
  dc->vis.Offset(x, y);
  InvalidateComposite(*dc);
  return ClipResult(*dc);
}

HRGN SaveVisRgnImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  HRGN h = NewInternalRegion(dc->vis);
  // Saved regions form a stack on the DC, so nested saves are undone in reverse order by
  // RestoreVisRgnImpl.
  if (h) dc->savedVis.push_back(h);
  return h;
}

int RestoreVisRgnImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  if (!dc || dc->savedVis.empty()) return ERROR;
  HRGN h = dc->savedVis.back();
  dc->savedVis.pop_back();
  if (RgnObj* r = Find<RgnObj>(h, ObjectType::Region)) dc->vis = r->rgn;
  // The saved object belongs to the DC, so it is removed once its region has been taken back.
  RemoveObject(h);
  InvalidateComposite(*dc);
  return ClipResult(*dc);
}

// The rectangle is in the DC's device coordinates (relative to its origin).
int ExcludeVisRectImpl(HDC hdc, int l, int t, int r, int b) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return ERROR;
  Box box{l + dc->orgX, t + dc->orgY, r + dc->orgX, b + dc->orgY};
  dc->vis = Region::Combine(dc->vis, Region(box), Region::Op::Diff);
  InvalidateComposite(*dc);
  return ClipResult(*dc);
}

int IntersectVisRectImpl(HDC hdc, int l, int t, int r, int b) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return ERROR;
  dc->vis = dc->vis.Intersect(Box{l + dc->orgX, t + dc->orgY, r + dc->orgX, b + dc->orgY});
  InvalidateComposite(*dc);
  return ClipResult(*dc);
}

DWORD SetDCOrgImpl(HDC hdc, int x, int y) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return 0;
  DWORD old = MAKELONG(dc->orgX, dc->orgY);
  dc->orgX = x;
  dc->orgY = y;
  // vis is in surface coordinates and stays put, but the application's clip moves with the origin,
  // so the composite changes.
  InvalidateComposite(*dc);
  return old;
}

DWORD GetDCOrgImpl(HDC hdc) {
  DcObj* dc = FindDc(hdc);
  return dc ? MAKELONG(dc->orgX, dc->orgY) : 0;
}

// ---- The application's clip region (device coordinates of the DC) ---------

int SelectClipRgnImpl(HDC hdc, HRGN h) {
  DcObj* dc = FindDc(hdc);
  if (!dc) return ERROR;
  // A metafile DC records the selection and has no composite to report, so the answer is fixed.
  if (dc->kind == DcKind::Metafile) {
    MetaSelectObject(hdc, h);
    return SIMPLEREGION;
  }
  if (!h) {
    // A null handle removes the clip, leaving just the visible region.
    dc->s.clip.reset();
  } else {
    RgnObj* r = Find<RgnObj>(h, ObjectType::Region);
    if (!r) return ERROR;
    dc->s.clip = r->rgn;
  }
  InvalidateComposite(*dc);
  return ClipResult(*dc);
}

int ExcludeClipRectImpl(HDC hdc, int l, int t, int r, int b) {
  // For a metafile DC the logical values are recorded untransformed and nothing is clipped now.
  if (MetaRecord(hdc, META_EXCLUDECLIPRECT, {l, t, r, b})) return SIMPLEREGION;
  DcObj* dc = FindDc(hdc);
  if (!dc) return ERROR;
  // Without a clip there is nothing to cut from, so the rectangle is taken out of the huge box.
  Region base = dc->s.clip ? *dc->s.clip : Region(Box{-kHuge, -kHuge, kHuge, kHuge});
  dc->s.clip = Region::Combine(base, Region(DeviceBox(*dc, l, t, r, b)), Region::Op::Diff);
  InvalidateComposite(*dc);
  return ClipResult(*dc);
}

int IntersectClipRectImpl(HDC hdc, int l, int t, int r, int b) {
  if (MetaRecord(hdc, META_INTERSECTCLIPRECT, {l, t, r, b})) return SIMPLEREGION;
  DcObj* dc = FindDc(hdc);
  if (!dc) return ERROR;
  Box box = DeviceBox(*dc, l, t, r, b);
  // With no clip yet, the rectangle itself becomes the clip.
  dc->s.clip = dc->s.clip ? dc->s.clip->Intersect(box) : Region(box);
  InvalidateComposite(*dc);
  return ClipResult(*dc);
}

int OffsetClipRgnImpl(HDC hdc, int x, int y) {
  if (MetaRecord(hdc, META_OFFSETCLIPRGN, {x, y})) return SIMPLEREGION;
  DcObj* dc = FindDc(hdc);
  if (!dc) return ERROR;
  // The offsets are distances, so they are scaled without the mapping's origins. Without a clip
  // there is nothing to move.
  if (dc->s.clip) dc->s.clip->Offset(ScaleX(dc->s, x), ScaleY(dc->s, y));
  InvalidateComposite(*dc);
  return ClipResult(*dc);
}

int GetClipBoxImpl(HDC hdc, RECT* rect) {
  DcObj* dc = FindDc(hdc);
  if (!dc || !rect) return ERROR;
  if (dc->kind == DcKind::Metafile) {
    *rect = RECT{0, 0, 0, 0};
    return ERROR;
  }
  const Region& c = Composite(*dc);
  Box b = c.Bounds();
  // Taking off the origin turns surface coordinates into device ones before the mapping is undone:
  // with the origin at 100, a left edge at 120 becomes device 20.
  IPoint a = ToLogical(dc->s, b.left - dc->orgX, b.top - dc->orgY);
  IPoint z = ToLogical(dc->s, b.right - dc->orgX, b.bottom - dc->orgY);
  *rect = RECT{int16_t(std::min(a.x, z.x)), int16_t(std::min(a.y, z.y)), int16_t(std::max(a.x, z.x)),
               int16_t(std::max(a.y, z.y))};
  // The complexity tells the caller whether the box is the exact clip or just its bounds.
  return c.Complexity();
}

BOOL PtVisibleImpl(HDC hdc, int x, int y) {
  DcObj* dc = DrawingDc(hdc);
  if (!dc) return FALSE;
  IPoint p = ToSurface(*dc, x, y);
  // The point is tested in surface coordinates, the ones the composite uses.
  return Composite(*dc).Contains(p.x, p.y) ? TRUE : FALSE;
}

BOOL RectVisibleImpl(HDC hdc, const RECT* rect) {
  DcObj* dc = DrawingDc(hdc);
  if (!dc || !rect) return FALSE;
  Box b = DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom);
  // DeviceBox leaves the origin out, so it is added here to match the composite. One shared pixel
  // is enough for the rectangle to count as visible.
  b.left += dc->orgX;
  b.right += dc->orgX;
  b.top += dc->orgY;
  b.bottom += dc->orgY;
  return Composite(*dc).Intersects(b) ? TRUE : FALSE;
}

}  // namespace win16::gdi
