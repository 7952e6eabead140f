// Device contexts and drawing objects over GDI.
//
// A CGdiObject owns its GDI object and deletes it when destroyed; a CDC
// made by CreateCompatibleDC or CreateDC owns its DC. FromHandle gives a
// temporary wrapper for a handle the program did not make; those are
// deleted when the application is next idle.
#pragma once

#include <win16.h>

#include "geometry.h"
#include "object.h"

// Wraps GDI handles and device contexts in C++ objects that convert back to the raw handle, so a
// wrapper can be passed where the API wants one. The drawing classes share the single handle field
// of CGdiObject and add typed creation calls; their FromHandle functions pass their own run-time
// class to TempObject, so that the wrapper has the type it is cast to. A CDC takes these wrappers
// in SelectObject and returns the one selected before, which callers put back before their own
// object is destroyed. The last three classes tie a window's DC to the life of a C++ object.
class CWnd;

class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  CGdiObject() = default;
  ~CGdiObject() override;
  // Two wrappers holding one handle would both delete it, so copying is ruled out. Move a handle
  // with Detach and Attach instead.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Zero while nothing is attached. The derived classes convert this same untyped field to HPEN,
  // HBRUSH and so on, so the compiler does not notice a handle of the wrong kind.
  HGDIOBJ m_hObject = 0;
  operator HGDIOBJ() const { return m_hObject; }  // NOLINT
  // Reads through this, so test a pointer for null before calling it.
  HGDIOBJ GetSafeHandle() const { return m_hObject; }

  // Do not keep the pointer beyond the current message. Store the handle and wrap it again when it
  // is needed.
  static CGdiObject* FromHandle(HGDIOBJ object);
  static void DeleteTempMap();

 protected:
  // A temporary wrapper of the given class for a foreign handle.
  static CGdiObject* TempObject(HGDIOBJ object, const CRuntimeClass* cls);

 public:
  BOOL Attach(HGDIOBJ object);
  // Gives up the handle without deleting it; from then on the caller answers for the GDI object.
  HGDIOBJ Detach();
  // GDI objects must not be deleted while selected into a DC, so select the earlier object back
  // first.
  BOOL DeleteObject();
  int GetObject(int count, void* buffer) const;
  BOOL CreateStockObject(int index);
  BOOL UnrealizeObject();
};

class CPen : public CGdiObject {
  DECLARE_DYNCREATE(CPen)
 public:
  CPen() = default;
  // Throws CResourceException when the pen cannot be made.
  CPen(int style, int width, COLORREF color);
  static CPen* FromHandle(HPEN pen) { return static_cast<CPen*>(TempObject(pen, RUNTIME_CLASS(CPen))); }
  operator HPEN() const { return m_hObject; }  // NOLINT
  // Reports failure by its result, where the constructor with the same arguments throws.
  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL CreatePenIndirect(const LOGPEN* pen);
};

class CBitmap;

class CBrush : public CGdiObject {
  DECLARE_DYNCREATE(CBrush)
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color);  // throws CResourceException on failure
  CBrush(int hatch, COLORREF color);
  // Explicit, so that a bitmap pointer is not silently turned into a brush.
  explicit CBrush(CBitmap* pattern);
  static CBrush* FromHandle(HBRUSH brush) {
    return static_cast<CBrush*>(TempObject(brush, RUNTIME_CLASS(CBrush)));
  }
  operator HBRUSH() const { return m_hObject; }  // NOLINT
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int hatch, COLORREF color);
  BOOL CreatePatternBrush(CBitmap* bitmap);
  BOOL CreateBrushIndirect(const LOGBRUSH* brush);
};

class CFont : public CGdiObject {
  DECLARE_DYNCREATE(CFont)
 public:
  static CFont* FromHandle(HFONT font) { return static_cast<CFont*>(TempObject(font, RUNTIME_CLASS(CFont))); }
  operator HFONT() const { return m_hObject; }  // NOLINT
  BOOL CreateFontIndirect(const LOGFONT* font);
  // GDI reads the sign of height: 12 asks for a cell 12 units high, -12 for characters 12 units
  // high without the internal leading.
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                  BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
};

class CBitmap : public CGdiObject {
  DECLARE_DYNCREATE(CBitmap)
 public:
  static CBitmap* FromHandle(HBITMAP bitmap) {
    return static_cast<CBitmap*>(TempObject(bitmap, RUNTIME_CLASS(CBitmap)));
  }
  operator HBITMAP() const { return m_hObject; }  // NOLINT
  // A bitmap resource of the resource module.
  BOOL LoadBitmap(UINT id);
  BOOL LoadBitmap(LPCSTR name);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  BOOL CreateBitmapIndirect(const BITMAP* bitmap);
  // Pass the DC that will be drawn to in the end. A new memory DC holds a monochrome bitmap, so a
  // bitmap made compatible with it would be monochrome too.
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  // Counts are in bytes, with rows padded to 16 bits: a monochrome row of 17 pixels takes 4 bytes,
  // not 3.
  DWORD SetBitmapBits(DWORD count, const void* bits);
  DWORD GetBitmapBits(DWORD count, void* bits) const;
};

class CPalette : public CGdiObject {
  DECLARE_DYNCREATE(CPalette)
 public:
  static CPalette* FromHandle(HPALETTE palette) {
    return static_cast<CPalette*>(TempObject(palette, RUNTIME_CLASS(CPalette)));
  }
  operator HPALETTE() const { return m_hObject; }  // NOLINT
  BOOL CreatePalette(const LOGPALETTE* palette);
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
  UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
  // GDI changes just those entries that were created with the PC_RESERVED flag.
  void AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries);
  UINT GetNearestPaletteIndex(COLORREF color) const;
  BOOL ResizePalette(UINT count);
};

class CRgn : public CGdiObject {
  DECLARE_DYNCREATE(CRgn)
 public:
  static CRgn* FromHandle(HRGN rgn) { return static_cast<CRgn*>(TempObject(rgn, RUNTIME_CLASS(CRgn))); }
  operator HRGN() const { return m_hObject; }  // NOLINT
  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(LPCRECT rect);
  BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
  BOOL CreateEllipticRgnIndirect(LPCRECT rect);
  BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
  BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
  void SetRectRgn(int left, int top, int right, int bottom);
  // This object receives the result and must already hold a region; CreateRectRgn(0, 0, 0, 0) is
  // enough. The result is the kind of region made, not a BOOL.
  int CombineRgn(CRgn* a, CRgn* b, int mode);
  int CopyRgn(CRgn* source);
  BOOL EqualRgn(CRgn* other) const;
  int OffsetRgn(int x, int y);
  int GetRgnBox(LPRECT rect) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL RectInRegion(LPCRECT rect) const;
};

class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  CDC() = default;
  ~CDC() override;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = 0;
  operator HDC() const { return m_hDC; }  // NOLINT
  HDC GetSafeHdc() const { return m_hDC; }

  static CDC* FromHandle(HDC hdc);
  static void DeleteTempMap();
  BOOL Attach(HDC hdc);
  HDC Detach();
  BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
  BOOL CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
  // The new DC starts with a bitmap of one pixel, so select a real one before drawing.
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  int SaveDC();
  // Brings back the selected objects along with modes and clipping, so what was selected since the
  // matching SaveDC needs no separate undoing.
  BOOL RestoreDC(int saved);
  int GetDeviceCaps(int index) const;

  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  // Returns a region kind instead of a previous object, since GDI clips with a copy of the region
  // and the caller's one stays free.
  int SelectObject(CRgn* rgn);
  // Returns the base class because the index may name a pen, a brush, a font or a palette.
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL background);
  // Call it after SelectPalette; selecting alone does not map the palette's colours to the device.
  UINT RealizePalette();

  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  int SetROP2(int rop2);
  int SetStretchBltMode(int mode);
  UINT SetTextAlign(UINT align);
  CPoint SetBrushOrg(int x, int y);
  int SetMapMode(int mode);
  int GetMapMode() const;
  CPoint SetWindowOrg(int x, int y);
  // Extents count in the isotropic and anisotropic map modes. For the isotropic one, set this
  // before the viewport extent, which GDI then adjusts.
  CSize SetWindowExt(int cx, int cy);
  CPoint SetViewportOrg(int x, int y);
  CSize SetViewportExt(int cx, int cy);
  void LPtoDP(LPPOINT points, int count = 1) const;
  void DPtoLP(LPPOINT points, int count = 1) const;

  int SelectClipRgn(CRgn* rgn);
  // Clipping can just shrink this way. To widen it again, bracket the calls with SaveDC and
  // RestoreDC.
  int IntersectClipRect(int left, int top, int right, int bottom);
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int GetClipBox(LPRECT rect) const;

  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // The end point itself is not drawn: a line from (0, 0) to (5, 0) sets x from 0 to 4.
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
  BOOL Polygon(const POINT* points, int count);
  BOOL Polyline(const POINT* points, int count);
  void FillRect(LPCRECT rect, CBrush* brush);
  void FrameRect(LPCRECT rect, CBrush* brush);
  void InvertRect(LPCRECT rect);
  BOOL FillRgn(CRgn* rgn, CBrush* brush);
  BOOL FrameRgn(CRgn* rgn, CBrush* brush, int width, int height);
  BOOL PaintRgn(CRgn* rgn);
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, DWORD rop);
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF GetPixel(int x, int y) const;
  BOOL TextOut(int x, int y, LPCSTR text, int count);
  BOOL TextOut(int x, int y, LPCSTR text);
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                  const int* widths = nullptr);
  // Measures with the font selected now, so select the font before asking.
  CSize GetTextExtent(LPCSTR text, int count) const;
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
  BOOL PlayMetaFile(HMETAFILE metafile);

 protected:
  // Tells a DC that DeleteDC must end from one borrowed from a window, which has to go back
  // through EndPaint or ReleaseDC.
  BOOL m_bOwned = FALSE;  // made by Create..., deleted with the object
};

// The DC of a WM_PAINT, between BeginPaint and EndPaint.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  // Use it just while handling WM_PAINT. BeginPaint also validates the update region; without that
  // Windows would keep sending the message.
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd;
};

// A window's client-area DC, from GetDC to ReleaseDC.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  // Kept because ReleaseDC needs the window as well as the DC.
  HWND m_hWnd;
};

// The whole window's DC, from GetWindowDC to ReleaseDC.
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
