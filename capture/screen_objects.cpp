// The library's own DCs: the screen DC, the work DC with its 8 x 8 colour
// bitmap, and the 8 x 8 monochrome bitmap.
#include <win16/gdiview.h>

#include "system_link.h"

BOOL CreateScreenObjects(CaptureLibrary& lib) {
  lib.screenDC = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (!lib.screenDC) return FALSE;
  lib.workDC = CreateCompatibleDC(lib.screenDC);
  if (!lib.workDC) return FALSE;
  lib.colourBitmap = CreateCompatibleBitmap(lib.screenDC, 8, 8);
  lib.monoBitmap = CreateCompatibleBitmap(lib.workDC, 8, 8);
  if (!lib.colourBitmap || !lib.monoBitmap) return FALSE;
  lib.workDCBitmap = SelectObject(lib.workDC, lib.colourBitmap);
  win16::gdi::view::DcView dc;
  if (!win16::gdi::view::GetDc(lib.screenDC, &dc)) return FALSE;
  lib.screenDevice = dc.device;
  return TRUE;
}

void DeleteScreenObjects(CaptureLibrary& lib) {
  if (lib.workDC) {
    if (lib.workDCBitmap) SelectObject(lib.workDC, lib.workDCBitmap);
    SelectPalette(lib.workDC, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteDC(lib.workDC);
  }
  if (lib.screenDC) DeleteDC(lib.screenDC);
  if (lib.colourBitmap) DeleteObject(lib.colourBitmap);
  if (lib.monoBitmap) DeleteObject(lib.monoBitmap);
  lib.screenDC = 0;
  lib.workDC = 0;
  lib.colourBitmap = 0;
  lib.monoBitmap = 0;
  lib.workDCBitmap = 0;
}
