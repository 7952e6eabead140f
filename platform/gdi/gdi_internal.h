// GDI's objects and the helpers its files share.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "region.h"
#include "surface.h"
#include "win16/gdi.h"
#include "win16/gdiview.h"

namespace win16::gdi {

using view::ObjectType;

struct Object {
  ObjectType type = ObjectType::None;
  bool stock = false;
  bool internal = false;  // owned by GDI itself (a DC's composite clip)
  virtual ~Object() = default;
};

struct PenObj : Object {
  LOGPEN lp{};
};

struct BrushObj : Object {
  LOGBRUSH lb{};
  // BS_PATTERN: a copy of the pattern bitmap (its top-left 8 x 8 is used).
  std::optional<Surface> pattern;
  BITMAP patternHeader{};
  std::vector<BYTE> patternBits;  // device bits of the pattern, as GetBitmapBits gives them
  // BS_DIBPATTERN: the packed DIB (header, colour table, bits).
  std::vector<BYTE> dib;
};

struct RealFont;
struct FontObj : Object {
  LOGFONT lf{};
  std::vector<std::pair<int, std::shared_ptr<RealFont>>> realized;  // by device height
};

struct BitmapObj : Object {
  Surface surf;
  int planes = 1, bitsPixel = 1;
  int16_t dimX = 0, dimY = 0;
  HDC selectedIn = 0;
};

struct PaletteObj : Object {
  std::vector<PALETTEENTRY> entries;
  std::vector<BYTE> physical;  // system palette index of each entry once realised
  bool realized = false;
};

struct RgnObj : Object {
  Region rgn;
};

struct MetaRecorder;
struct MetaFileObj : Object {
  std::vector<BYTE> bytes;  // METAHEADER and records
};

enum class DcKind : uint8_t { Display, Memory, Info, Metafile };

constexpr WORD kDisplayDevice = 0x4453;  // shared by every display DC and IC
constexpr WORD kMemoryDevice = 0x4D44;
constexpr WORD kMetafileDevice = 0x4D46;

struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  HPALETTE palette = 0;
  std::optional<Region> clip;  // device coordinates of the DC
  int16_t rop2 = R2_COPYPEN;
  int16_t bkMode = OPAQUE;
  COLORREF bkColor = 0x00FFFFFF;
  COLORREF textColor = 0;
  int16_t mapMode = MM_TEXT;
  int32_t wOrgX = 0, wOrgY = 0, wExtX = 1, wExtY = 1;
  int32_t vOrgX = 0, vOrgY = 0, vExtX = 1, vExtY = 1;
  int16_t polyFill = ALTERNATE;
  int16_t stretch = BLACKONWHITE;
  UINT align = 0;
  int16_t charExtra = 0;
  int16_t breakExtra = 0;  // logical, as set
  int16_t breakCount = 0;
  int16_t brushOrgX = 0, brushOrgY = 0;
  int32_t curX = 0, curY = 0;
  int16_t relAbs = 1;
  DWORD mapperFlags = 0;
};

struct DcObj : Object {
  DcKind kind = DcKind::Memory;
  WORD device = 0;
  DcState s;
  std::vector<DcState> saved;
  Region vis;  // surface coordinates
  std::vector<HRGN> savedVis;  // internal region objects
  int32_t orgX = 0, orgY = 0;  // where the DC's device (0, 0) lies on its surface
  HRGN compositeHandle = 0;
  Region composite;
  bool compositeDirty = true;
  std::unique_ptr<MetaRecorder> meta;
  ~DcObj() override;
};

// ---- Handle table (objects.cpp) -------------------------------------------
HGDIOBJ AddObject(std::unique_ptr<Object> obj);
Object* FindObject(HGDIOBJ h);
void RemoveObject(HGDIOBJ h);
template <class T>
T* Find(HGDIOBJ h, ObjectType type) {
  Object* o = FindObject(h);
  return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
inline DcObj* FindDc(HDC h) {
  Object* o = FindObject(h);
  return o && (o->type == ObjectType::DC || o->type == ObjectType::MetaDC) ? static_cast<DcObj*>(o)
                                                                          : nullptr;
}
// A DC that draws pixels (not a metafile DC, not an IC).
DcObj* DrawingDc(HDC h);
HGDIOBJ Stock(int index);
// Calls f(DcObj&) for every DC.
void ForEachDc(void (*f)(DcObj&, void*), void* ctx);
bool ObjectInUse(HGDIOBJ h);

// ---- Surfaces and colours (palette.cpp) -----------------------------------
Surface* SurfaceOf(DcObj& dc);
PixelFormat DcFormat(DcObj& dc);
PaletteObj* DcPalette(DcObj& dc);
// The physical value a colour reference gives on a DC's surface.
uint32_t PhysicalColor(DcObj& dc, COLORREF c);
uint32_t PhysicalColorFor(PixelFormat f, PaletteObj* pal, COLORREF c);
// The RGB colour of a physical value of a format.
COLORREF RgbOfPhysical(PixelFormat f, uint32_t v);
// Nearest entry among colours (Euclidean in RGB); ties go to the lowest index.
int NearestIndex(const PALETTEENTRY* entries, int count, BYTE r, BYTE g, BYTE b);
const std::array<PALETTEENTRY, 256>& SystemPalette();
const PALETTEENTRY* VgaColors();  // the 16 colours of the planar display
void ResetPalettes();

// ---- Composite clip (clip.cpp) --------------------------------------------
const Region& Composite(DcObj& dc);
void InvalidateComposite(DcObj& dc);
void ResetVisToSurface(DcObj& dc);

// ---- Mapping (mapping.cpp) -------------------------------------------------
struct IPoint {
  int32_t x, y;
};
IPoint ToDevice(const DcState& s, int32_t x, int32_t y);
IPoint ToLogical(const DcState& s, int32_t x, int32_t y);
int32_t ScaleX(const DcState& s, int32_t d);  // a logical width in device units
int32_t ScaleY(const DcState& s, int32_t d);
// Logical to surface coordinates.
inline IPoint ToSurface(const DcObj& dc, int32_t x, int32_t y) {
  IPoint p = ToDevice(dc.s, x, y);
  return {p.x + dc.orgX, p.y + dc.orgY};
}

// ---- Raster engine (raster.cpp) -------------------------------------------
struct Pattern {
  std::array<uint32_t, 64> px{};
  std::array<bool, 64> back{};  // background pixels of a hatch
  bool hatched = false;
  bool null = false;
};
Pattern RealizeBrush(DcObj& dc, HBRUSH brush);
Pattern SolidPattern(uint32_t v);
uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d);
uint32_t Rop2(int rop2, uint32_t p, uint32_t d, uint32_t mask);

// Source pixels of a blit converted into the destination's values.
struct BlitSource {
  const Surface* surf = nullptr;
  int32_t dx = 0, dy = 0;  // source pixel of destination (x, y) is (x + dx, y + dy)
  bool monoToColor = false, colorToMono = false, convert = false;
  uint32_t fg = 0, bg = 0;  // mono to colour: 0 -> fg (text), 1 -> bg
  uint32_t srcBk = 0;       // colour to mono: this value becomes 1
  PixelFormat srcFormat = PixelFormat::Mono, dstFormat = PixelFormat::Mono;
};
// Conversion from the source DC's pixels to the destination DC's.
BlitSource MakeSource(DcObj& dst, DcObj& src);
// Rectangle r of dst (surface coordinates); pattern pixels are taken
// relative to the brush origin.
void BlitRect(Surface& dst, const Box& r, const BlitSource* src, const Pattern* pat,
              int32_t patOrgX, int32_t patOrgY, uint8_t rop);
// Through the composite clip of the DC; the screen is reached through the
// display driver's BitBlt entry, one call per visible rectangle.
void BlitClipped(DcObj& dc, const Box& r, const BlitSource* src, const Pattern* pat, DWORD rop);
// The same through a clip region (surface coordinates) of the caller's.
void BlitThrough(DcObj& dc, const Region& clip, const Box& r, const BlitSource* src,
                 const Pattern* pat, DWORD rop);
bool RopUsesSource(uint8_t rop);
bool RopUsesPattern(uint8_t rop);
// Paints spans (surface coordinates) with ROP2 through the clip.
void PaintSpans(DcObj& dc, const std::vector<Span>& spans, const Pattern& pat, int rop2,
                bool transparentHatch);
inline Box Intersect(const Box& a, const Box& b) {
  return Box{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
             a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// ---- Bitmaps (bitmap.cpp) --------------------------------------------------
int WidthBytes(int width, int bitsPixel);  // WORD-aligned device row
PixelFormat FormatOf(int planes, int bitsPixel);
std::vector<BYTE> DeviceBits(const BitmapObj& bm);
void SetDeviceBits(BitmapObj& bm, const BYTE* bits, size_t count);
BITMAP HeaderOf(const BitmapObj& bm);

// ---- DIBs (dib.cpp) --------------------------------------------------------
struct DibInfo {
  int32_t width = 0, height = 0;  // height > 0: bottom-up
  int bitCount = 0;
  DWORD compression = 0;
  DWORD sizeImage = 0;
  int colors = 0;  // entries in the colour table
  bool core = false;
  const BYTE* table = nullptr;
  size_t headerSize = 0;
  size_t TableBytes(UINT usage) const;
};
bool ParseDib(const BITMAPINFO* info, DibInfo* out);
// Decodes a DIB into rows of colour-table indices or 0x00RRGGBB (24 bits),
// top row first.
bool DecodeDib(const DibInfo& d, const void* bits, int rows, std::vector<uint32_t>* out);
// Physical values of a DIB's colour table on a DC.
std::vector<uint32_t> DibColorMap(DcObj* dc, PixelFormat f, const DibInfo& d, UINT usage);
uint32_t RgbToPhysical(PixelFormat f, PaletteObj* pal, uint32_t rgb);
size_t PackedDibSize(const BYTE* dib, UINT usage);

// ---- Fonts and text (font.cpp) ---------------------------------------------
struct GlyphBits {
  int32_t left = 0, top = 0;  // from the pen position; top is up
  int32_t width = 0, rows = 0, pitch = 0;
  int32_t advance = 0;
  std::vector<BYTE> bits;  // 1 bit per pixel, MSB first
};
struct RealFont {
  TEXTMETRIC tm{};
  std::string face;
  std::array<int32_t, 256> widths{};
  virtual ~RealFont() = default;
  virtual const GlyphBits& Glyph(BYTE c, int escapement) = 0;
};
RealFont& FontOfDc(DcObj& dc);
LOGFONT SystemLogFont();
void ResetFonts();

// ---- Metafiles (metafile.cpp) ---------------------------------------------
// A metafile DC records the call; returns true when hdc is one.
bool MetaRecord(HDC hdc, WORD function, std::initializer_list<int32_t> params);
bool IsMetaDc(HDC hdc);
void MetaRecordWords(HDC hdc, WORD function, const std::vector<WORD>& words);
// Objects selected into a metafile DC get a slot in its handle table.
HGDIOBJ MetaSelectObject(HDC hdc, HGDIOBJ obj);

// ---- Drawing helpers (shapes.cpp) ------------------------------------------
struct PenInfo {
  bool null = true;
  int width = 1;
  int style = PS_SOLID;
  uint32_t color = 0;
};
PenInfo PenOf(DcObj& dc);
// Shapes as spans, in the coordinates of the points or box given.
// The rows of the shape within rows, when given; all of them otherwise.
std::vector<Span> EllipseSpans(const Box& box, const Box* rows = nullptr);
std::vector<Span> RoundRectSpans(const Box& box, int32_t w, int32_t h, const Box* rows = nullptr);
std::vector<Span> PolygonSpans(const std::vector<std::vector<IPoint>>& polys, int fillMode);
// Paints a region (surface coordinates) with a pattern and ROP2.
void PaintRegion(DcObj& dc, const Region& r, const Pattern& pat, int rop2);
std::vector<Span> SpansOf(const Region& r);

// Implementations GDI calls directly where one call must stay one call.
BOOL StretchBltImpl(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, int sw, int sh, DWORD rop);
BOOL DeleteDCImpl(HDC hdc);

// Display driver helpers GDI uses (drivers/display.cpp).
Surface& ScreenSurface();
WORD ScreenDeviceWord();

}  // namespace win16::gdi
