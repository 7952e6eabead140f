/*
 * Wraps GDI handles and device contexts in objects that forward to the GDI functions. A CGdiObject
 * owns its handle: the Create functions attach a new one, and the destructor deletes what is still
 * attached. Handles that GDI hands back, such as the previously selected pen, get temporary
 * wrappers, held in two maps until DeleteTempMap drops them without deleting the handles. A CDC
 * deletes its context only if one of its own Create functions made it, while the paint, client and
 * window contexts give theirs back in their destructors.
 */
#include <framework/gdiobjects.h>

#include <cstring>
#include <map>

#include <framework/exceptions.h>
#include <framework/resources.h>
#include <framework/window.h>

#include <win16.h>

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNCREATE(CPen, CGdiObject)
IMPLEMENT_DYNCREATE(CBrush, CGdiObject)
IMPLEMENT_DYNCREATE(CFont, CGdiObject)
IMPLEMENT_DYNCREATE(CBitmap, CGdiObject)
IMPLEMENT_DYNCREATE(CPalette, CGdiObject)
IMPLEMENT_DYNCREATE(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)

namespace {

// One temporary per handle and class, so each is of the class asked for.
std::map<std::pair<HGDIOBJ, const CRuntimeClass*>, CGdiObject*>& TempObjects() {
  // A static inside the function is built on first use, so the map is ready even for calls made
  // during static initialisation.
  static std::map<std::pair<HGDIOBJ, const CRuntimeClass*>, CGdiObject*> map;
  return map;
}
std::map<HDC, CDC*>& TempDcs() {
  static std::map<HDC, CDC*> map;
  return map;
}

// A zero handle from a failed GDI call is refused by Attach, which turns it into FALSE. The object
// must be empty beforehand, since Attach also refuses a second handle.
BOOL Take(CGdiObject* o, HGDIOBJ h) { return o->Attach(h); }

}  // namespace

// ---- CGdiObject ----------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

// Looks only among the temporaries, so for a handle held by the program's own object it still
// returns a different wrapper. Compare handles, not pointers, and do not keep the result past
// DeleteTempMap.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  return TempObject(object, RUNTIME_CLASS(CGdiObject));
}

CGdiObject* CGdiObject::TempObject(HGDIOBJ object, const CRuntimeClass* cls) {
  if (!object) return nullptr;
  // The lookup inserts a null entry for a new key, and the reference lets the code below fill that
  // slot. Later calls with the same handle and class get the same wrapper until the map is
  // cleared.
  CGdiObject*& temp = TempObjects()[{object, cls}];
  if (!temp) {
    // The cast is unchecked, so cls must name a class derived from CGdiObject that can be created
    // dynamically.
    temp = static_cast<CGdiObject*>(cls->CreateObject());
    temp->m_hObject = object;
  }
  return temp;
}

void CGdiObject::DeleteTempMap() {
  for (auto& [h, o] : TempObjects()) {
    o->m_hObject = 0;  // not ours: the handle stays alive
    delete o;
  }
  // The entries now point at deleted objects and must go before the next lookup. Pointers handed
  // out earlier are invalid from here on.
  TempObjects().clear();
}

// Takes ownership: the destructor will delete the handle unless Detach is called first.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object || m_hObject) return FALSE;
  m_hObject = object;
  return TRUE;
}

// The caller becomes responsible for deleting the handle.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = 0;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detaching first means the handle is forgotten even if GDI refuses to delete it, and the
  // destructor will not try again.
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int count, void* buffer) const { return ::GetObject(m_hObject, count, buffer); }
// A stock object is held like any other and passes through DeleteObject at the end, which GDI
// permits for stock objects.
BOOL CGdiObject::CreateStockObject(int index) { return Take(this, ::GetStockObject(index)); }
BOOL CGdiObject::UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

// ---- Pens, brushes, fonts, bitmaps, palettes, regions -----------------------------------

CPen::CPen(int style, int width, COLORREF color) {
  // A constructor has no return value to report failure with, so it throws. Code that prefers a
  // FALSE result can build an empty object and call the Create function.
  if (!CreatePen(style, width, color)) AfxThrowResourceException();
}
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  return Take(this, ::CreatePen(style, width, color));
}
BOOL CPen::CreatePenIndirect(const LOGPEN* pen) { return Take(this, ::CreatePenIndirect(pen)); }

CBrush::CBrush(COLORREF color) {
  if (!CreateSolidBrush(color)) AfxThrowResourceException();
}
CBrush::CBrush(int hatch, COLORREF color) {
  if (!CreateHatchBrush(hatch, color)) AfxThrowResourceException();
}
CBrush::CBrush(CBitmap* pattern) {
  if (!CreatePatternBrush(pattern)) AfxThrowResourceException();
}
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Take(this, ::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
  return Take(this, ::CreateHatchBrush(hatch, color));
}
// The brush does not own the bitmap: deleting the brush leaves the bitmap alive, and its own
// object must still delete it.
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return Take(this, ::CreatePatternBrush(bitmap ? bitmap->m_hObject : HBITMAP(0)));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) {
  return Take(this, ::CreateBrushIndirect(brush));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font) { return Take(this, ::CreateFontIndirect(font)); }
// Success does not show that the face is installed; GDI picks the closest real font when this one
// is selected into a context.
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                       BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                       LPCSTR faceName) {
  return Take(this, ::CreateFont(height, width, escapement, orientation, weight, italic, underline,
                                 strikeOut, charSet, outPrecision, clipPrecision, quality,
                                 pitchAndFamily, faceName));
}

// MAKEINTRESOURCE packs the number into a string pointer, so ids and names share one loading path.
BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCE(id)); }
BOOL CBitmap::LoadBitmap(LPCSTR name) {
  return Take(this, ::LoadBitmap(AfxGetResourceHandle(), name));
}
// Rows in bits are padded to 16-bit words: a monochrome row of 17 pixels takes 4 bytes, not 3.
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return Take(this, ::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}
BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bitmap) {
  return Take(this, ::CreateBitmapIndirect(bitmap));
}
// A new memory context holds a monochrome bitmap, so a bitmap made compatible with it is
// monochrome too. Pass a screen or window context to get colours.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Take(this, ::CreateCompatibleBitmap(dc ? dc->m_hDC : HDC(0), width, height));
}
DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) {
  return static_cast<DWORD>(::SetBitmapBits(m_hObject, count, bits));
}
DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const {
  return static_cast<DWORD>(::GetBitmapBits(m_hObject, static_cast<LONG>(count), bits));
}

BOOL CPalette::CreatePalette(const LOGPALETTE* palette) { return Take(this, ::CreatePalette(palette)); }
UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
  return ::GetPaletteEntries(m_hObject, start, count, entries);
}
UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
  return ::SetPaletteEntries(m_hObject, start, count, entries);
}
// Changes only entries marked PC_RESERVED, and pixels already on the screen follow at once without
// a repaint.
void CPalette::AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries) {
  ::AnimatePalette(m_hObject, start, count, entries);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
  return ::GetNearestPaletteIndex(m_hObject, color);
}
BOOL CPalette::ResizePalette(UINT count) { return ::ResizePalette(m_hObject, count); }

// The right and bottom edges are outside the region: (0, 0, 10, 10) covers pixels 0 to 9 each way.
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Take(this, ::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) { return Take(this, ::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
  return Take(this, ::CreateEllipticRgn(l, t, r, b));
}
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect) {
  return Take(this, ::CreateEllipticRgnIndirect(rect));
}
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return Take(this, ::CreateRoundRectRgn(l, t, r, b, w, h));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return Take(this, ::CreatePolygonRgn(points, count, fillMode));
}
// Reshapes the region this object already holds, so one must have been created before.
void CRgn::SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(m_hObject, l, t, r, b); }
// GDI stores the result in an existing region and makes no new handle, so this object needs a
// region first, even an empty one. The return value is the kind of region, with ERROR for failure.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
  return ::CombineRgn(m_hObject, a ? a->m_hObject : HRGN(0), b ? b->m_hObject : HRGN(0), mode);
}
// Unlike CombineRgn, this reads the source without a null check. The second operand is zero
// because RGN_COPY uses only the first.
int CRgn::CopyRgn(CRgn* source) { return ::CombineRgn(m_hObject, source->m_hObject, 0, RGN_COPY); }
BOOL CRgn::EqualRgn(CRgn* other) const { return ::EqualRgn(m_hObject, other->m_hObject); }
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(m_hObject, x, y); }
int CRgn::GetRgnBox(LPRECT rect) const { return ::GetRgnBox(m_hObject, rect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(m_hObject, x, y); }
BOOL CRgn::RectInRegion(LPCRECT rect) const { return ::RectInRegion(m_hObject, rect); }

// ---- CDC -----------------------------------------------------------------------------

CDC::~CDC() {
  // Attached and temporary contexts belong to someone else and are left alone.
  if (m_bOwned) DeleteDC();
}

CDC* CDC::FromHandle(HDC hdc) {
  if (!hdc) return nullptr;
  CDC*& temp = TempDcs()[hdc];
  if (!temp) {
    temp = new CDC;
    temp->m_hDC = hdc;
  }
  return temp;
}

void CDC::DeleteTempMap() {
  for (auto& [h, dc] : TempDcs()) {
    // The wrapper lets go of its handle before it is deleted, since the context itself remains in
    // use by its owner.
    dc->m_hDC = 0;
    delete dc;
  }
  TempDcs().clear();
}

// Does not set m_bOwned, so in contrast to CGdiObject an attached context is not deleted by the
// destructor.
BOOL CDC::Attach(HDC hdc) {
  if (!hdc || m_hDC) return FALSE;
  m_hDC = hdc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = 0;
  // Ownership leaves with the handle; otherwise a context attached later would be deleted as if it
  // had been created here.
  m_bOwned = FALSE;
  return h;
}

BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  if (!Attach(::CreateDC(driver, device, output, initData))) return FALSE;
  // Set only after the attach has succeeded, so a failed creation never marks the object as an
  // owner.
  m_bOwned = TRUE;
  return TRUE;
}
BOOL CDC::CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  if (!Attach(::CreateIC(driver, device, output, initData))) return FALSE;
  m_bOwned = TRUE;
  return TRUE;
}
// A null dc gives a memory context compatible with the screen. Select a bitmap into it before
// drawing, as it starts out with a single pixel.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
  if (!Attach(::CreateCompatibleDC(dc ? dc->m_hDC : HDC(0)))) return FALSE;
  m_bOwned = TRUE;
  return TRUE;
}
// Deletes whatever handle is held, whether m_bOwned is set or not, so do not call it on a context
// that came from GetDC or BeginPaint.
BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

// The number returned identifies this saved state for RestoreDC, which also accepts -1 for the
// latest one.
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

namespace {
// SelectObject returns the handle that was selected before, and T decides the class of its
// wrapper. Keep the result and select it back before deleting the new object, since GDI does not
// delete an object that is still selected.
template <class T>
T* Selected(HDC dc, HGDIOBJ object) {
  return T::FromHandle(::SelectObject(dc, object));
}
}  // namespace

CPen* CDC::SelectObject(CPen* pen) { return Selected<CPen>(m_hDC, pen ? pen->m_hObject : HPEN(0)); }
CBrush* CDC::SelectObject(CBrush* brush) {
  return Selected<CBrush>(m_hDC, brush ? brush->m_hObject : HBRUSH(0));
}
CFont* CDC::SelectObject(CFont* font) {
  return Selected<CFont>(m_hDC, font ? font->m_hObject : HFONT(0));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return Selected<CBitmap>(m_hDC, bitmap ? bitmap->m_hObject : HBITMAP(0));
}
// A region only sets the clipping, so the result is the kind of region and not a previous object
// to restore.
int CDC::SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }
// The index may stand for a pen, brush or font, so the old object comes back as a plain
// CGdiObject.
CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
// Palettes have their own GDI call and cannot go through SelectObject. The colours take effect
// only after RealizePalette.
CPalette* CDC::SelectPalette(CPalette* palette, BOOL background) {
  return CPalette::FromHandle(
      ::SelectPalette(m_hDC, palette ? palette->m_hObject : HPALETTE(0), background));
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }

COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
int CDC::SetROP2(int rop2) { return ::SetROP2(m_hDC, rop2); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
UINT CDC::SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
CPoint CDC::SetBrushOrg(int x, int y) { return CPoint(::SetBrushOrg(m_hDC, x, y)); }
int CDC::SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hDC); }
CPoint CDC::SetWindowOrg(int x, int y) { return CPoint(::SetWindowOrg(m_hDC, x, y)); }
CSize CDC::SetWindowExt(int cx, int cy) {
  DWORD old = ::SetWindowExt(m_hDC, cx, cy);
  // The old extents come packed as two 16-bit halves and may be negative. An extent of -100
  // arrives as 65436, and the cast to int16_t restores -100.
  return CSize(static_cast<int16_t>(LOWORD(old)), static_cast<int16_t>(HIWORD(old)));
}
CPoint CDC::SetViewportOrg(int x, int y) { return CPoint(::SetViewportOrg(m_hDC, x, y)); }
CSize CDC::SetViewportExt(int cx, int cy) {
  DWORD old = ::SetViewportExt(m_hDC, cx, cy);
  // The sign must survive here as well, since a negative extent is how an axis is flipped.
  return CSize(static_cast<int16_t>(LOWORD(old)), static_cast<int16_t>(HIWORD(old)));
}
// Converts the points in place, so the caller's originals are overwritten.
void CDC::LPtoDP(LPPOINT points, int count) const { ::LPtoDP(m_hDC, points, count); }
void CDC::DPtoLP(LPPOINT points, int count) const { ::DPtoLP(m_hDC, points, count); }

// GDI works with a copy, so the region may be changed or deleted afterwards. A null region removes
// the clipping.
int CDC::SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? rgn->m_hObject : HRGN(0)); }
int CDC::IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
int CDC::ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
int CDC::GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }

CPoint CDC::MoveTo(int x, int y) { return CPoint(::MoveTo(m_hDC, x, y)); }
// Draws up to the end point but not the point itself, then makes it the current position.
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
BOOL CDC::RoundRect(int l, int t, int r, int b, int w, int h) {
  return ::RoundRect(m_hDC, l, t, r, b, w, h);
}
BOOL CDC::Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
// The brush is read without a null check, here and in the other calls that take a brush or region
// to draw with.
void CDC::FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush->m_hObject); }
void CDC::FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush->m_hObject); }
void CDC::InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, rgn->m_hObject, brush->m_hObject); }
BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) {
  return ::FrameRgn(m_hDC, rgn->m_hObject, brush->m_hObject, w, h);
}
BOOL CDC::PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, rgn->m_hObject); }
BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
// A null source becomes a zero handle, which suits raster operations that read no source, such as
// BLACKNESS.
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* source, int xSrc, int ySrc, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, w, h, source ? source->m_hDC : HDC(0), xSrc, ySrc, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* source, int xSrc, int ySrc, int srcW, int srcH,
                     DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, w, h, source ? source->m_hDC : HDC(0), xSrc, ySrc, srcW, srcH, rop);
}
// Returns the colour actually painted, which can differ from the one asked for when the device has
// to approximate it.
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) { return ::TextOut(m_hDC, x, y, text, count); }
// Measures the text itself, so it must be non-null and terminated; the overload with a count needs
// no terminator.
BOOL CDC::TextOut(int x, int y, LPCSTR text) {
  return ::TextOut(m_hDC, x, y, text, static_cast<int>(std::strlen(text)));
}
BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                     const int* widths) {
  return ::ExtTextOut(m_hDC, x, y, options, rect, text, count, widths);
}
CSize CDC::GetTextExtent(LPCSTR text, int count) const {
  DWORD e = ::GetTextExtent(m_hDC, text, count);
  // Width is the low half and height the high half, so 0x00100040 means 64 wide and 16 high.
  // Neither is negative, so no signed cast is needed.
  return CSize(LOWORD(e), HIWORD(e));
}
BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const { return ::GetTextMetrics(m_hDC, metrics); }
BOOL CDC::PlayMetaFile(HMETAFILE metafile) { return ::PlayMetaFile(m_hDC, metafile); }

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) {
  // Meant for use while handling WM_PAINT, with a non-null window. The window handle and m_ps are
  // kept because EndPaint needs both again.
  if (!Attach(::BeginPaint(m_hWnd, &m_ps))) AfxThrowResourceException();
}
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already given the context back, so the base class must be left with no handle.
  Detach();
}

// A null window asks for the context of the whole screen.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : HWND(0)) {
  if (!Attach(::GetDC(m_hWnd))) AfxThrowResourceException();
}
// A context from GetDC must be released with the same window handle, not deleted. Detach passes it
// on and empties the base object in one step.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

// Covers the whole window, title bar and borders included, with the origin at the window's top
// left corner.
CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : HWND(0)) {
  if (!Attach(::GetWindowDC(m_hWnd))) AfxThrowResourceException();
}
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
