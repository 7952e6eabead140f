// CEImage: the program's bitmap object. A device bitmap selected into a
// memory DC of its own, drawn with a raster operation or with one colour
// left out, optionally carrying the header and colour table of the DIB it
// was loaded from so that it draws with its own palette. Loads BMP files,
// BMP images in global memory and bitmap resources, and writes itself as
// a BMP file image.
#pragma once

#include <win16.h>

class CEImage {
 public:
  CEImage();
  // A blank image; monochrome, or in the reference DC's format (0: the
  // screen).
  CEImage(int width, int height, BOOL monochrome, HDC referenceDC = 0);
  CEImage(HBITMAP bitmap, HDC referenceDC);
  CEImage(LPCSTR resource, HDC referenceDC);  // a name or MAKEINTRESOURCE(id)
  ~CEImage();
  CEImage(const CEImage&) = delete;
  CEImage& operator=(const CEImage&) = delete;

  // Forgets everything without freeing any handle.
  void Reset();
  // Takes the bitmap; FALSE when it is 0 or no memory DC can be made.
  BOOL Attach(HBITMAP bitmap, HDC referenceDC = 0);
  // A bitmap resource of the program's resource module.
  BOOL LoadResource(LPCSTR resource, HDC referenceDC = 0);
  BOOL LoadResource(UINT id, HDC referenceDC = 0) {
    return LoadResource(MAKEINTRESOURCE(id), referenceDC);
  }
  // The memory DC holding the bitmap, made on demand; 0 without a bitmap.
  HDC GetMemoryDC(HDC referenceDC = 0);
  void DeleteMemoryDC();
  void DeleteBitmap();
  // Hands the bitmap to the caller; the size stays.
  HBITMAP Detach();

  HBITMAP GetBitmap() const { return m_bitmap; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void SetRasterOp(DWORD rop) { m_rasterOp = rop; }
  DWORD GetRasterOp() const { return m_rasterOp; }
  void SetTransparent(BOOL transparent) { m_transparent = transparent; }
  BOOL IsTransparent() const { return m_transparent; }
  void SetTransparentColor(COLORREF color) { m_transparentColor = color; }
  COLORREF GetTransparentColor() const { return m_transparentColor; }
  // The DIB header's colours-used count; 0 without a DIB.
  DWORD GetColorsUsed();
  HGLOBAL GetDIBBlock() const { return m_dib; }

  // Into this image. A negative width or height reaches the image's right
  // or bottom edge from the destination point.
  BOOL CopyFromDC(HDC source, int sx, int sy, int width, int height, int dx, int dy);
  BOOL CopyFromImage(CEImage& source, int sx, int sy, int width, int height, int dx, int dy);
  BOOL StretchFromDC(HDC source, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh);
  BOOL StretchFromImage(CEImage& source, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
                        int dh);
  // A new bitmap of the new size with the old picture, stretched or at its
  // top-left corner.
  BOOL Resize(int width, int height, BOOL monochrome, BOOL stretch);

  // Out of this image, with its palette. A negative width or height
  // reaches the image's right or bottom edge from the source point.
  BOOL Draw(HDC target, int x, int y, int width = -1, int height = -1, int sx = 0, int sy = 0);
  BOOL DrawToImage(CEImage& target, int x, int y, int width = -1, int height = -1, int sx = 0,
                   int sy = 0);
  BOOL StretchDraw(HDC target, int x, int y, int width, int height, int sx = 0, int sy = 0,
                   int sw = -1, int sh = -1);
  // In the middle of the rectangle, moved by the offset, clipped to it.
  BOOL DrawCentered(HDC target, int x, int y, int width, int height, int ox = 0, int oy = 0);
  BOOL DrawCenteredToImage(CEImage& target, int ox = 0, int oy = 0);
  // Leaves the target visible wherever the image has the transparent colour.
  BOOL DrawTransparent(HDC target, int x, int y, int width, int height, int sx, int sy, int sw,
                       int sh, BOOL stretch);

  // Where the image would go; nothing is drawn.
  void CenterInRect(const RECT& area, RECT& out) const;
  void FitInRect(const RECT& area, RECT& out) const;

  // Each returns a palette the caller deletes.
  HPALETTE CreateDIBPalette();
  static HPALETTE CreateSystemPalette();
  static HPALETTE CreateDefaultPalette();

  // FALSE for a missing, unreadable or malformed file; the previous bitmap
  // then stays, its DIB header does not.
  BOOL LoadBmpFile(LPCSTR path);
  // A BMP file image in a global block; the block stays the caller's.
  BOOL LoadBmpMemory(HGLOBAL block);
  // A new global block holding this image as a BMP file.
  BOOL StoreAsBmpMemory(HGLOBAL* block, DWORD* size);

 private:
  void FreeDIB();
  void LockDIB();
  void UnlockDIB();
  // Both loaders end here with a checked header in the DIB block.
  void MakeBitmapFromDIB(const void* bits);

  HBITMAP m_bitmap = 0;
  HGDIOBJ m_displaced = 0;
  HDC m_memoryDC = 0;
  HDC m_referenceDC = 0;
  DWORD m_rasterOp = SRCCOPY;
  int16_t m_width = 0;
  int16_t m_height = 0;
  BITMAPINFOHEADER* m_dibPointer = nullptr;
  HGLOBAL m_dib = 0;
  BOOL m_transparent = FALSE;
  COLORREF m_transparentColor = RGB(255, 255, 255);
};
