// CEImage: ownership, copying, drawing, placement and palettes. The BMP
// readers and the writer are in bmpfile.cpp.
#include <algorithm>
#include <vector>

#include <framework/resources.h>

#include "foundation/image.h"
#include "image_internal.h"

namespace foundation::detail {

ScreenDC::ScreenDC() : dc_(GetDC(0)) {
  // GetDC fails when the cache of window DCs is used up; a DISPLAY DC
  // serves as well for making compatible objects.
  if (!dc_) {
    dc_ = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // Remembers where the DC came from, because the destructor must pair GetDC with ReleaseDC and
    // CreateDC with DeleteDC.
    created_ = dc_ != 0;
  }
}

ScreenDC::~ScreenDC() {
  if (created_)
    DeleteDC(dc_);
  else if (dc_)
    ReleaseDC(0, dc_);
}

}  // namespace foundation::detail

namespace {

using foundation::detail::ScreenDC;

// The width or height a negative value stands for.
int Extent(int value, int imageSize, int from) { return value < 0 ? imageSize - from : value; }

}  // namespace

CEImage::CEImage() = default;

CEImage::CEImage(int width, int height, BOOL monochrome, HDC referenceDC) {
  m_referenceDC = referenceDC;
  m_memoryDC = CreateCompatibleDC(referenceDC);
  if (monochrome) {
    // A new memory DC holds a one-bit bitmap, so a bitmap compatible with it is monochrome.
    if (m_memoryDC) m_bitmap = CreateCompatibleBitmap(m_memoryDC, width, height);
  } else if (referenceDC) {
    m_bitmap = CreateCompatibleBitmap(referenceDC, width, height);
  } else {
    // Without a reference DC the colour format comes from the screen, since asking the memory DC
    // would give a monochrome bitmap.
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (display) {
      m_bitmap = CreateCompatibleBitmap(display, width, height);
      DeleteDC(display);
    }
  }
  if (m_memoryDC && m_bitmap) {
    m_width = static_cast<int16_t>(width);
    m_height = static_cast<int16_t>(height);
    // The bitmap that was in the DC is kept, because DeleteMemoryDC has to select it back.
    m_displaced = SelectObject(m_memoryDC, m_bitmap);
  }
}

CEImage::CEImage(HBITMAP bitmap, HDC referenceDC) { Attach(bitmap, referenceDC); }

CEImage::CEImage(LPCSTR resource, HDC referenceDC) { LoadResource(resource, referenceDC); }

CEImage::~CEImage() {
  DeleteBitmap();
  FreeDIB();
}

// Forgets the handles without freeing them, so whatever the image owns must have been released or
// handed over first.
void CEImage::Reset() {
  m_bitmap = 0;
  m_displaced = 0;
  m_memoryDC = 0;
  m_referenceDC = 0;
  m_rasterOp = SRCCOPY;
  m_width = m_height = 0;
  m_dibPointer = nullptr;
  m_dib = 0;
  m_transparent = FALSE;
  m_transparentColor = RGB(255, 255, 255);
}

// Takes ownership of the bitmap, which DeleteBitmap later destroys. The old bitmap goes first, so
// the handle passed must not be the one the image already holds. A null handle leaves the image
// without a bitmap and gives FALSE; the DIB is not touched.
BOOL CEImage::Attach(HBITMAP bitmap, HDC referenceDC) {
  DeleteBitmap();
  m_rasterOp = SRCCOPY;
  if (!bitmap) return FALSE;
  m_bitmap = bitmap;
  m_referenceDC = referenceDC;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  m_width = info.bmWidth;
  m_height = info.bmHeight;
  return GetMemoryDC(referenceDC) != 0;
}

BOOL CEImage::LoadResource(LPCSTR resource, HDC referenceDC) {
  // A resource that cannot be loaded arrives in Attach as a null handle and ends in FALSE.
  return Attach(LoadBitmap(AfxGetResourceHandle(), resource), referenceDC);
}

// Creates the DC on first use and keeps it. The reference DC counts only for that first call;
// later ones return the DC already there. It stays the image's property, so callers must not
// delete it.
HDC CEImage::GetMemoryDC(HDC referenceDC) {
  if (!m_bitmap) return 0;
  if (!m_memoryDC) {
    m_memoryDC = CreateCompatibleDC(referenceDC);
    if (!m_memoryDC) return 0;
    m_displaced = SelectObject(m_memoryDC, m_bitmap);
  }
  return m_memoryDC;
}

void CEImage::DeleteMemoryDC() {
  if (!m_memoryDC) return;
  // The bitmap has to leave the DC before either is deleted; GDI does not delete a bitmap that is
  // still selected.
  if (m_displaced) SelectObject(m_memoryDC, m_displaced);
  DeleteDC(m_memoryDC);
  m_memoryDC = 0;
  m_displaced = 0;
}

void CEImage::DeleteBitmap() {
  // Must come first, as it deselects the bitmap that the next line deletes.
  DeleteMemoryDC();
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = 0;
  m_width = m_height = 0;
}

// Passes ownership to the caller. The DC is deleted first because a bitmap can be selected into
// only one DC at a time, and the caller may want it in another. Width and height keep their
// values.
HBITMAP CEImage::Detach() {
  HBITMAP bitmap = m_bitmap;
  DeleteMemoryDC();
  m_bitmap = 0;
  return bitmap;
}

void CEImage::LockDIB() {
  // Locks only when no pointer is held, so the lock count stays at one and a single UnlockDIB
  // balances it.
  if (m_dib && !m_dibPointer) m_dibPointer = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_dib));
}

void CEImage::UnlockDIB() {
  if (m_dibPointer) GlobalUnlock(m_dib);
  m_dibPointer = nullptr;
}

void CEImage::FreeDIB() {
  UnlockDIB();
  if (m_dib) GlobalFree(m_dib);
  m_dib = 0;
}

DWORD CEImage::GetColorsUsed() {
  if (!m_dib) return 0;
  // The lock state on entry is restored at the end, so a caller that holds the DIB locked keeps a
  // valid pointer.
  bool locked = m_dibPointer != nullptr;
  LockDIB();
  // The raw header field: 0 can also mean a full table for the bit depth, which DibColorCount
  // works out.
  DWORD colors = m_dibPointer ? m_dibPointer->biClrUsed : 0;
  if (!locked) UnlockDIB();
  return colors;
}

// ---- Copying into the image ---------------------------------------------------------

BOOL CEImage::CopyFromDC(HDC source, int sx, int sy, int width, int height, int dx, int dy) {
  HDC dc = GetMemoryDC(m_referenceDC);
  if (!dc) return FALSE;
  // A negative extent means up to the edge of this image: with a width of 100 and dx 30, -1
  // becomes 70.
  return BitBlt(dc, dx, dy, Extent(width, m_width, dx), Extent(height, m_height, dy), source, sx,
                sy, m_rasterOp);
}

// The source is not const because its memory DC may have to be created here. The raster operation
// used is that of the receiving image.
BOOL CEImage::CopyFromImage(CEImage& source, int sx, int sy, int width, int height, int dx,
                            int dy) {
  HDC dc = source.GetMemoryDC(source.m_referenceDC);
  return dc ? CopyFromDC(dc, sx, sy, width, height, dx, dy) : FALSE;
}

BOOL CEImage::StretchFromDC(HDC source, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
                            int dh) {
  HDC dc = GetMemoryDC(m_referenceDC);
  if (!dc) return FALSE;
  return StretchBlt(dc, dx, dy, Extent(dw, m_width, dx), Extent(dh, m_height, dy), source, sx, sy,
                    sw, sh, m_rasterOp);
}

BOOL CEImage::StretchFromImage(CEImage& source, int sx, int sy, int sw, int sh, int dx, int dy,
                               int dw, int dh) {
  HDC dc = source.GetMemoryDC(source.m_referenceDC);
  return dc ? StretchFromDC(dc, sx, sy, sw, sh, dx, dy, dw, dh) : FALSE;
}

BOOL CEImage::Resize(int width, int height, BOOL monochrome, BOOL stretch) {
  // An equal size returns at once, whatever the monochrome and stretch arguments say.
  if (width == m_width && height == m_height) return TRUE;
  CEImage fresh(width, height, monochrome, m_referenceDC);
  if (m_bitmap) {
    // Stretching scales the old picture to the new size; otherwise it keeps its scale at the top
    // left corner and is clipped if the new size is smaller.
    if (stretch)
      fresh.StretchFromImage(*this, 0, 0, m_width, m_height, 0, 0, width, height);
    else
      fresh.CopyFromImage(*this, 0, 0, m_width, m_height, 0, 0);
  }
  HDC reference = m_referenceDC;
  DeleteBitmap();
  // Detach leaves the temporary without a bitmap, so its destructor does not delete the one now
  // attached here. Attach also sets the raster operation back to SRCCOPY.
  return Attach(fresh.Detach(), reference);
}

// ---- Drawing ------------------------------------------------------------------------

BOOL CEImage::Draw(HDC target, int x, int y, int width, int height, int sx, int sy) {
  HDC dc = GetMemoryDC(m_referenceDC);
  if (!dc || !target) return FALSE;
  // Negative sizes run from the source offset to the image's edge: width 100 with sx 20 gives 80.
  width = Extent(width, m_width, sx);
  height = Extent(height, m_height, sy);
  HPALETTE palette = CreateDIBPalette();
  // The palette must be selected and realized before the blit for the colours to be mapped through
  // it. The image makes a new one for each drawing and has to delete it again.
  HPALETTE previous = palette ? SelectPalette(target, palette, FALSE) : 0;
  if (palette) RealizePalette(target);
  BOOL done = m_transparent
                  ? DrawTransparent(target, x, y, width, height, sx, sy, width, height, FALSE)
                  : BitBlt(target, x, y, width, height, dc, sx, sy, m_rasterOp);
  // The target gets its old palette back first, since a palette should not be deleted while
  // selected into a DC.
  if (previous) SelectPalette(target, previous, FALSE);
  if (palette) DeleteObject(palette);
  return done;
}

BOOL CEImage::DrawToImage(CEImage& target, int x, int y, int width, int height, int sx, int sy) {
  HDC dc = target.GetMemoryDC(target.m_referenceDC);
  return dc ? Draw(dc, x, y, width, height, sx, sy) : FALSE;
}

BOOL CEImage::StretchDraw(HDC target, int x, int y, int width, int height, int sx, int sy, int sw,
                          int sh) {
  HDC dc = GetMemoryDC(m_referenceDC);
  if (!dc || !target) return FALSE;
  // Only the source extents may be negative here; the target width and height go to GDI as given.
  sw = Extent(sw, m_width, sx);
  sh = Extent(sh, m_height, sy);
  HPALETTE palette = CreateDIBPalette();
  HPALETTE previous = palette ? SelectPalette(target, palette, FALSE) : 0;
  if (palette) RealizePalette(target);
  BOOL done = m_transparent
                  ? DrawTransparent(target, x, y, width, height, sx, sy, sw, sh, TRUE)
                  : StretchBlt(target, x, y, width, height, dc, sx, sy, sw, sh, m_rasterOp);
  if (previous) SelectPalette(target, previous, FALSE);
  if (palette) DeleteObject(palette);
  return done;
}

BOOL CEImage::DrawCentered(HDC target, int x, int y, int width, int height, int ox, int oy) {
  HDC dc = GetMemoryDC(m_referenceDC);
  if (!dc || !target) return FALSE;
  // An image 100 wide in an area of 200 gets offset 50 and is drawn whole. In an area of 60 the
  // offset is -20: px is 0, w is 60, and the blit starts at source column 20, so the middle shows.
  ox += (width - m_width) / 2;
  oy += (height - m_height) / 2;
  int px = std::max(ox, 0);
  int py = std::max(oy, 0);
  // Cuts what a shift pushes over the far edge: area 120, image 100 and ox 30 give an offset of 40
  // and a width of 80.
  int w = width < m_width + px ? width - px : m_width;
  int h = height < m_height + py ? height - py : m_height;
  return BitBlt(target, x + px, y + py, w, h, dc, std::max(-ox, 0), std::max(-oy, 0), m_rasterOp);
}

BOOL CEImage::DrawCenteredToImage(CEImage& target, int ox, int oy) {
  HDC dc = target.GetMemoryDC(target.m_referenceDC);
  return dc ? DrawCentered(dc, 0, 0, target.m_width, target.m_height, ox, oy) : FALSE;
}

// Builds the result off screen from three bitmaps: a mask and a cut-out of the whole image, and a
// copy of the target rectangle. The target is ANDed with the mask to make a black hole, then ORed
// with the cut-out. The source extents must be resolved already; negative ones have no special
// meaning here.
BOOL CEImage::DrawTransparent(HDC target, int x, int y, int width, int height, int sx, int sy,
                              int sw, int sh, BOOL stretch) {
  HDC image = GetMemoryDC(m_referenceDC);
  if (!image || !target) return FALSE;
  const int W = m_width, H = m_height;
  BITMAP info{};
  GetObject(m_bitmap, sizeof info, &info);

  struct Scratch {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    // Runs on every way out of the function. The order matters: deselect, delete the bitmap, then
    // the DC.
    ~Scratch() {
      if (old) SelectObject(dc, old);
      if (bitmap) DeleteObject(bitmap);
      if (dc) DeleteDC(dc);
    }
    // Takes over the bitmap even when it returns false, so the destructor frees it. The dc member
    // must be set beforehand.
    bool Make(HBITMAP b) {
      bitmap = b;
      if (!dc || !bitmap) return false;
      old = SelectObject(dc, bitmap);
      return old != 0;
    }
  } mask, cut, back;

  // 1 where the image has the transparent colour, 0 elsewhere.
  mask.dc = CreateCompatibleDC(target);
  bool ok = mask.dc && mask.Make(CreateCompatibleBitmap(mask.dc, W, H));
  if (ok) {
    // When GDI copies colour to monochrome, pixels equal to the source's background colour become
    // 1 and the others 0.
    COLORREF oldBack = SetBkColor(image, m_transparentColor);
    ok = BitBlt(mask.dc, 0, 0, W, H, image, 0, 0, SRCCOPY);
    SetBkColor(image, oldBack);
  }
  // The transparent colour where the mask is 1, black elsewhere.
  if (ok) {
    cut.dc = CreateCompatibleDC(target);
    // Same planes and depth as the image, so that the later raster operation combines like pixels.
    ok = cut.Make(CreateBitmap(W, H, info.bmPlanes, info.bmBitsPixel, nullptr));
  }
  if (ok) {
    // From monochrome to colour, 1 bits take the background colour and 0 bits the text colour;
    // hence the pair set here.
    COLORREF oldBack = SetBkColor(cut.dc, m_transparentColor);
    COLORREF oldText = SetTextColor(cut.dc, RGB(0, 0, 0));
    ok = BitBlt(cut.dc, 0, 0, W, H, mask.dc, 0, 0, SRCCOPY);
    SetBkColor(cut.dc, oldBack);
    SetTextColor(cut.dc, oldText);
  }
  // What the target shows now, black where the image will go.
  if (ok) {
    back.dc = CreateCompatibleDC(target);
    ok = back.Make(CreateCompatibleBitmap(target, width, height)) &&
         BitBlt(back.dc, 0, 0, width, height, target, x, y, SRCCOPY);
  }
  // This DC still has its default colours, white background and black text. ANDing with white
  // keeps the target where the mask is 1, and black clears the rest.
  if (ok)
    ok = stretch ? StretchBlt(back.dc, 0, 0, width, height, mask.dc, sx, sy, sw, sh, SRCAND)
                 : BitBlt(back.dc, 0, 0, width, height, mask.dc, sx, sy, SRCAND);
  // The image, black where it is transparent.
  if (ok) ok = BitBlt(cut.dc, 0, 0, W, H, image, 0, 0, SRCERASE);
  // SRCERASE left the image AND NOT the cut-out: transparent pixels cancel to 0, the others meet
  // black and stay. ORing therefore fills just the cleared part.
  if (ok)
    ok = stretch ? StretchBlt(back.dc, 0, 0, width, height, cut.dc, sx, sy, sw, sh, SRCPAINT)
                 : BitBlt(back.dc, 0, 0, width, height, cut.dc, sx, sy, SRCPAINT);
  // The only step that writes to the target, so a failure before it leaves the target as it was
  // and no half-finished picture appears.
  if (ok) ok = BitBlt(target, x, y, width, height, back.dc, 0, 0, SRCCOPY);
  return ok;
}

// ---- Placement ----------------------------------------------------------------------

void CEImage::CenterInRect(const RECT& area, RECT& out) const {
  int aw = area.right - area.left, ah = area.bottom - area.top;
  // An image 100 wide in an area from 0 to 200 lands at 50 to 150. One wider than the area starts
  // at the left edge and is cut to the area's width.
  int left = m_width < aw ? area.left + (aw - m_width) / 2 : area.left;
  int top = m_height < ah ? area.top + (ah - m_height) / 2 : area.top;
  out.left = static_cast<int16_t>(left);
  out.top = static_cast<int16_t>(top);
  out.right = static_cast<int16_t>(left + std::min<int>(m_width, aw));
  out.bottom = static_cast<int16_t>(top + std::min<int>(m_height, ah));
}

// Shrinks the placement to the area with the proportions kept, and does not enlarge: an image that
// fits is only centred.
void CEImage::FitInRect(const RECT& area, RECT& out) const {
  const LONG aw = area.right - area.left, ah = area.bottom - area.top;
  if ((m_width <= aw && m_height <= ah) || m_width <= 0 || m_height <= 0) {
    // Fits, or has no size to scale: an empty image stays empty.
    CenterInRect(area, out);
    return;
  }
  // Each branch below changes one direction only; the other keeps the area's edges.
  out = area;
  // Percentages as 32-bit products; a ratio that truncates to 0 is a shape
  // too extreme to scale that way, so the other direction decides.
  const LONG ratio = LONG(m_width) * 100 / m_height;
  // A ratio of 0 cannot be divided by; ah + 1 makes the next test fail and leads to the other
  // direction.
  LONG height = ratio ? aw * 100 / ratio : ah + 1;
  if (height <= ah) {
    out.top = static_cast<int16_t>(area.top + (ah - height) / 2);
    out.bottom = static_cast<int16_t>(out.top + height);
    return;
  }
  // For 200 by 400 in 100 by 100 the height came out as 200, too tall; the inverse is 200 and the
  // width 50.
  const LONG inverse = LONG(m_height) * 100 / m_width;
  LONG width = inverse ? ah * 100 / inverse : aw;
  // Truncated percentages can overshoot: 1999 by 1000 in 1000 by 501 gives an inverse of 50 and a
  // width of 1002, cut to 1000 here.
  width = std::min(width, aw);
  out.left = static_cast<int16_t>(area.left + (aw - width) / 2);
  out.right = static_cast<int16_t>(out.left + width);
}

// ---- Palettes -----------------------------------------------------------------------

namespace {

HPALETTE PaletteOf(const std::vector<PALETTEENTRY>& entries) {
  // LOGPALETTE already contains one entry, so the block has room to spare and is large enough even
  // for an empty list.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(entries.size());
  std::copy(entries.begin(), entries.end(), lp->palPalEntry);
  return CreatePalette(lp);
}

}  // namespace

// The caller owns the palette returned and must delete it. Without a DIB, or with a header that
// counts no colours, it is a copy of the default palette.
HPALETTE CEImage::CreateDIBPalette() {
  if (!m_dib) return CreateDefaultPalette();
  bool locked = m_dibPointer != nullptr;
  LockDIB();
  HPALETTE palette = 0;
  if (m_dibPointer && m_dibPointer->biClrUsed) {
    // The count comes from the header, so it is capped at the 256 entries a colour table may have.
    DWORD n = std::min<DWORD>(m_dibPointer->biClrUsed, 256);
    // The colour table starts right after the header. RGBQUAD stores blue first, so the fields are
    // copied by name.
    auto* colors = reinterpret_cast<const RGBQUAD*>(m_dibPointer + 1);
    std::vector<PALETTEENTRY> entries(n);
    for (DWORD i = 0; i < n; ++i)
      entries[i] = PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    palette = PaletteOf(entries);
  }
  if (!locked) UnlockDIB();
  return palette ? palette : CreateDefaultPalette();
}

HPALETTE CEImage::CreateSystemPalette() {
  ScreenDC screen;
  HPALETTE palette = 0;
  if (screen) {
    int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    // GDI reports -1 colours for devices deeper than 8 bits; the test for n > 0 then leads to the
    // default palette.
    int n = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : GetDeviceCaps(screen, NUMCOLORS);
    if (n > 0 && n <= 256) {
      std::vector<PALETTEENTRY> entries(n);
      if (GetSystemPaletteEntries(screen, 0, static_cast<UINT>(n), entries.data()) != 0) {
        for (PALETTEENTRY& e : entries) e.peFlags = 0;
        palette = PaletteOf(entries);
      }
    }
  }
  return palette ? palette : CreateDefaultPalette();
}

// Copies the stock palette, so that callers can delete the result like any other. Gives 0 on
// failure, which the drawing methods take as no palette.
HPALETTE CEImage::CreateDefaultPalette() {
  HGDIOBJ stock = GetStockObject(DEFAULT_PALETTE);
  WORD count = 0;
  // For a palette, GetObject yields just its number of entries as a WORD.
  if (!stock || !GetObject(stock, sizeof count, &count) || !count) return 0;
  std::vector<PALETTEENTRY> entries(count);
  if (!GetPaletteEntries(stock, 0, count, entries.data())) return 0;
  return PaletteOf(entries);
}
