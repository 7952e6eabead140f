// DISPLAY.DRV: the framebuffer of the session's screen, the cursor drawn
// over it, and the driver exports GDI and USER call through their entries.
#pragma once

#include <string>

#include "gdi.h"
#include "proc.h"
#include "types.h"

namespace win16::gdi {
struct Surface;
}

#pragma pack(push, 1)
// A cursor shape; the AND mask (csHeight rows of csWidthBytes) and then the
// XOR mask follow the header.
struct CURSORSHAPE {
  int16_t csHotX;
  int16_t csHotY;
  int16_t csWidth;
  int16_t csHeight;
  int16_t csWidthBytes;
  BYTE csPlanes;
  BYTE csBitsPixel;
};
#pragma pack(pop)
typedef CURSORSHAPE* LPCURSORSHAPE;

// The device a driver blit reads or writes. deType is not 0 for the screen
// and 0 for a memory bitmap.
struct PDEVICE {
  WORD deType;
  WORD deWidth;
  WORD deHeight;
  win16::gdi::Surface* surface;
};

// Colours a driver blit converts with (physical values of the destination):
// monochrome source 0 becomes the text colour, 1 the background colour; a
// colour source pixel equal to the source background becomes 1 on mono.
struct DRAWMODE {
  DWORD textColor;
  DWORD bkColor;
  DWORD srcBkColor;
};

// A realised 8 x 8 brush (physical values), with the brush origin.
struct PBRUSH {
  DWORD px[64];
  int16_t orgX;
  int16_t orgY;
};

namespace win16::display {

enum class Mode {
  Mono,      // 1 bit per pixel
  Planar16,  // 4 planes, 16 colours
  Palette8,  // 8 bits, a 256-entry hardware palette with 20 static colours
  Rgb24,     // 24 bits
};

struct Config {
  int width = 640;
  int height = 480;
  Mode mode = Mode::Palette8;
};

// Sets the screen up (cleared to black). Call before any DC exists; the
// session reset goes back to the default.
void Boot(const Config& config);
Config Current();

// Screen pixels as GDI sees them (no cursor).
COLORREF ReadPixel(int x, int y);
DWORD ReadPhysical(int x, int y);

// PNG files of the screen (with the cursor when asked) and of any bitmap.
bool WriteScreenPng(const std::string& hostPath, bool withCursor = false);
bool WriteBitmapPng(HBITMAP bitmap, const std::string& hostPath);
// The screen as 8-bit RGB triples, row by row, for a live window.
void ReadScreenRgb(std::string* rgb, bool withCursor);

// Where the cursor's hot spot is (USER moves it).
void MoveCursor(int x, int y);
bool CursorVisible();

}  // namespace win16::display

// Driver exports, each through its patchable entry.
DWORD DisplaySetCursor(const CURSORSHAPE* shape);
WORD DisplayBitBlt(PDEVICE* dst, int16_t dstX, int16_t dstY, const PDEVICE* src, int16_t srcX,
                   int16_t srcY, int16_t xExt, int16_t yExt, DWORD rop, const PBRUSH* brush,
                   const DRAWMODE* mode);
#define SSB_SAVE 0
#define SSB_RESTORE 1
#define SSB_DISCARD 2
WORD DisplaySaveScreenBitmap(const RECT* rect, WORD command);
WORD DisplaySetPalette(WORD start, WORD count, const PALETTEENTRY* entries);
