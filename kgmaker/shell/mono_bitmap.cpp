/*
 * Converts a bitmap resource to monochrome by copying it between two memory DCs, working on local
 * images until the last step.
 */
#include "shell/mono_bitmap.h"

#include <win16.h>

BOOL LoadMonochromeBitmap(CEImage& image, LPCSTR resource) {
  CEImage loaded;
  if (!loaded.LoadResource(resource)) {
    image.DeleteBitmap();
    return FALSE;
  }
  CEImage mono(loaded.GetWidth(), loaded.GetHeight(), TRUE);
  HDC source = loaded.GetMemoryDC();
  if (!source || !mono.GetMemoryDC()) {
    image.DeleteBitmap();
    return FALSE;
  }
  // Colour to monochrome: pixels of the source's background colour become 1.
  COLORREF old = SetBkColor(source, RGB(255, 255, 255));
  mono.CopyFromImage(loaded, 0, 0, loaded.GetWidth(), loaded.GetHeight(), 0, 0);
  SetBkColor(source, old);
  // Detach gives up ownership, so mono's destructor does not delete the bitmap handed over here.
  return image.Attach(mono.Detach());
}
