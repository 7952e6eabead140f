// DISPLAY.DRV: the framebuffer, the hardware palette, the cursor and the
// saved screen areas, with the driver's export table.
#include <cstring>

#include "display_state.h"
#include "win16/kernel.h"
#include "win16/display.h"
#include "win16/module.h"
#include "win16/task.h"

namespace win16::gdi {
namespace {

// The 20 static colours of the 256-colour display: 0-9 and 246-255.
const PALETTEENTRY kStatic[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// Maps the configured mode to the pixel layout of the screen surface. A value outside the four
// modes falls out of the switch and is treated as 8-bit indexed.
PixelFormat FormatOfMode(display::Mode m) {
  switch (m) {
    case display::Mode::Mono: return PixelFormat::Mono;
    case display::Mode::Planar16: return PixelFormat::Planar4;
    case display::Mode::Palette8: return PixelFormat::Index8;
    case display::Mode::Rgb24: return PixelFormat::Rgb24;
  }
  return PixelFormat::Index8;
}

// Rebuilds the whole state, so the cursor, saved area and palette of the earlier mode are dropped.
// The second loop puts static colours 10 to 19 at the top of the palette: 236 + 10 = 246 up to 236
// + 19 = 255.
void BootState(DisplayState& d, const display::Config& c) {
  d = DisplayState{};
  d.config = c;
  d.screen = Surface(c.width, c.height, FormatOfMode(c.mode), 0);
  for (int i = 0; i < 10; ++i) d.palette[size_t(i)] = kStatic[i];
  for (int i = 10; i < 20; ++i) d.palette[size_t(236 + i)] = kStatic[i];
}

// The state is created on first use with the default configuration, so callers during static
// initialisation find it ready. It is never deleted and its address stays the same; later boots
// assign into it.
DisplayState& D() {
  static DisplayState* d = [] {
    auto* s = new DisplayState;
    BootState(*s, display::Config{});
    return s;
  }();
  return *d;
}

// Returns to the default configuration, not to the one last passed to Boot.
void ResetDisplay() { BootState(D(), display::Config{}); }

}  // namespace

Surface& ScreenSurface() { return D().screen; }
WORD ScreenDeviceWord() { return kDisplayDevice; }
const std::array<PALETTEENTRY, 256>& SystemPalette() { return D().palette; }
DisplayState& DisplayStateRef() { return D(); }

// ---- Driver entries --------------------------------------------------------

DWORD DrvSetCursor(const CURSORSHAPE* shape) {
  DisplayState& d = D();
  // A null shape hides the cursor but keeps the stored shape and bits.
  if (!shape) {
    d.cursorShown = false;
    return 1;
  }
  // The limits are checked before anything is stored, so a refused shape leaves the current cursor
  // as it was. They also bound the copy below to 2 * 64 * 256 = 32768 bytes.
  if (shape->csWidthBytes <= 0 || shape->csHeight <= 0 || shape->csHeight > 256 || shape->csWidthBytes > 64)
    return 0;
  d.cursor = *shape;
  size_t n = size_t(shape->csWidthBytes) * size_t(shape->csHeight);
  const BYTE* bits = reinterpret_cast<const BYTE*>(shape + 1);
  // Two masks of n bytes each follow the header directly. With 4 bytes per row and 32 rows, n is
  // 128 and 256 bytes are copied, so the caller's block must be that long.
  d.cursorBits.assign(bits, bits + 2 * n);
  d.cursorShown = true;
  return 1;
}

WORD DrvBitBlt(PDEVICE* dst, int16_t dx, int16_t dy, const PDEVICE* src, int16_t sx, int16_t sy,
                int16_t w, int16_t h, DWORD rop, const PBRUSH* brush, const DRAWMODE* mode) {
  if (!dst || !dst->surface || w <= 0 || h <= 0) return 0;
  // Bits 16 to 23 of the raster operation hold its index: SRCCOPY, 0x00CC0020, gives 0xCC.
  uint8_t idx = BYTE(rop >> 16);
  BlitSource bs;
  const BlitSource* pbs = nullptr;
  // A source is looked at only if the operation uses one, so a pattern or solid fill may pass a
  // source that is then ignored.
  if (src && src->surface && RopUsesSource(idx)) {
    bs.surf = src->surface;
    bs.srcFormat = src->surface->format;
    bs.dstFormat = dst->surface->format;
    // The offset leads from a destination pixel to its source pixel: copying from x 4 to x 10
    // gives -6.
    bs.dx = sx - dx;
    bs.dy = sy - dy;
    if (bs.srcFormat == PixelFormat::Mono && bs.dstFormat != PixelFormat::Mono) {
      bs.monoToColor = true;
      bs.fg = mode ? mode->textColor : 0;
      // Without a DRAWMODE, background bits become white in 24-bit colour or the format's highest
      // value otherwise, and foreground bits become 0.
      bs.bg = mode ? mode->bkColor : bs.dstFormat == PixelFormat::Rgb24 ? 0xFFFFFF : FormatMask(bs.dstFormat);
    } else if (bs.srcFormat != PixelFormat::Mono && bs.dstFormat == PixelFormat::Mono) {
      bs.colorToMono = true;
      bs.srcBk = mode ? mode->srcBkColor : 0;
    } else if (bs.srcFormat != bs.dstFormat) {
      bs.convert = true;
    }
    pbs = &bs;
  }
  Pattern pat;
  const Pattern* ppat = nullptr;
  int32_t ox = 0, oy = 0;
  if (brush) {
    for (size_t i = 0; i < 64; ++i) pat.px[i] = brush->px[i];
    ox = brush->orgX;
    oy = brush->orgY;
    // The pattern is a local copy of the 8 by 8 brush, so pat must live until BlitRect returns.
    ppat = &pat;
  } else if (RopUsesPattern(idx)) {
    return 0;
  }
  BlitRect(*dst->surface, Box{dx, dy, dx + w, dy + h}, pbs, ppat, ox, oy, idx);
  return 1;
}

// Keeps a single saved area. A new save replaces the old one, and a restore uses it up, so a
// second restore returns 0.
WORD DrvSaveScreenBitmap(const RECT* r, WORD command) {
  DisplayState& d = D();
  switch (command) {
    case SSB_SAVE: {
      if (!r) return 0;
      // The rectangle is clipped first and the clipped box is what gets remembered, so a restore
      // writes back to exactly the rows and columns that were read. A left edge of -10 becomes 0.
      Box b = Intersect(Box{r->left, r->top, r->right, r->bottom}, Box{0, 0, d.screen.width, d.screen.height});
      if (b.Empty()) return 0;
      Surface s(b.right - b.left, b.bottom - b.top, d.screen.format);
      for (int32_t y = b.top; y < b.bottom; ++y)
        std::memcpy(s.Row8(y - b.top), d.screen.Row8(y) + size_t(b.left) * s.PixelBytes(), s.Stride());
      // The old save is replaced only after the copy is complete; a null or fully off-screen
      // rectangle returns earlier and leaves it alone.
      d.saved = std::move(s);
      d.savedBox = b;
      return 1;
    }
    case SSB_RESTORE: {
      if (!d.saved) return 0;
      const Box& b = d.savedBox;
      for (int32_t y = b.top; y < b.bottom; ++y)
        std::memcpy(d.screen.Row8(y) + size_t(b.left) * d.saved->PixelBytes(), d.saved->Row8(y - b.top),
                    d.saved->Stride());
      d.saved.reset();
      return 1;
    }
    case SSB_DISCARD:
      // Discarding with nothing saved still succeeds.
      d.saved.reset();
      return 1;
    default:
      return 0;
  }
}

WORD DrvSetPalette(WORD start, WORD count, const PALETTEENTRY* entries) {
  DisplayState& d = D();
  if (!entries) return 0;
  // The sum is computed as int and does not wrap at 65536. Entries past 255 are ignored: start 250
  // with count 10 writes 250 to 255. The static colours are not protected here.
  for (WORD i = 0; i < count && start + i < 256; ++i) d.palette[size_t(start + i)] = entries[i];
  return count;
}

namespace {

const ExportDef kExports[] = {
    Export(1, "BITBLT", &DrvBitBlt),
    Export(22, "SETPALETTE", &DrvSetPalette),
    Export(92, "SAVESCREENBITMAP", &DrvSaveScreenBitmap),
    Export(102, "SETCURSOR", &DrvSetCursor),
};

const ResourceTable kNoResources{nullptr, 0};
const ModuleDef kDisplay{"DISPLAY", kExports, std::size(kExports), &kNoResources, nullptr, nullptr, false};

// Runs during static initialisation, which makes the driver known as a system module and returns
// the display to its defaults on a session reset.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetDisplay);
  kernel::AddSystemModule(&kDisplay, "DISPLAY.DRV");
  return true;
}();

}  // namespace
}  // namespace win16::gdi

// This and the three wrappers below enter the driver through CallExport with the entry as template
// argument, so their parameters must follow the entry's signature.
DWORD DisplaySetCursor(const CURSORSHAPE* shape) { return win16::CallExport<&win16::gdi::DrvSetCursor>(shape); }

WORD DisplayBitBlt(PDEVICE* dst, int16_t dx, int16_t dy, const PDEVICE* src, int16_t sx, int16_t sy, int16_t w,
                   int16_t h, DWORD rop, const PBRUSH* brush, const DRAWMODE* mode) {
  return win16::CallExport<&win16::gdi::DrvBitBlt>(dst, dx, dy, src, sx, sy, w, h, rop, brush, mode);
}

WORD DisplaySaveScreenBitmap(const RECT* r, WORD command) {
  return win16::CallExport<&win16::gdi::DrvSaveScreenBitmap>(r, command);
}

WORD DisplaySetPalette(WORD start, WORD count, const PALETTEENTRY* entries) {
  return win16::CallExport<&win16::gdi::DrvSetPalette>(start, count, entries);
}

namespace win16::display {

// Width and height are corrected separately: 5000 by 600 becomes 640 by 600. The corrected values
// are stored, so Current reports what is really in use.
void Boot(const Config& c) {
  Config k = c;
  if (k.width < 1 || k.width > 4096) k.width = 640;
  if (k.height < 1 || k.height > 4096) k.height = 480;
  gdi::BootState(gdi::D(), k);
}

Config Current() { return gdi::D().config; }

// Reads the framebuffer directly and converts to RGB. Points off the screen give CLR_INVALID.
COLORREF ReadPixel(int x, int y) {
  gdi::Surface& s = gdi::D().screen;
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
  return gdi::RgbOfPhysical(s.format, s.Get(x, y));
}

// Returns the stored pixel value without conversion. Off the screen it gives 0, which is also a
// valid pixel value, so callers must check the range if the difference matters.
DWORD ReadPhysical(int x, int y) {
  gdi::Surface& s = gdi::D().screen;
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
  return s.Get(x, y);
}

// The position is stored without clipping and independently of the shape, so it may be set while
// the cursor is hidden.
void MoveCursor(int x, int y) {
  gdi::D().cursorX = x;
  gdi::D().cursorY = y;
}

bool CursorVisible() { return gdi::D().cursorShown; }

}  // namespace win16::display
