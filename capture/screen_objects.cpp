#include "system_link.h"

// The platform has no display yet: a recording needs no screen DC.

BOOL CreateScreenObjects(CaptureLibrary&) { return TRUE; }

void DeleteScreenObjects(CaptureLibrary& lib) {
  lib.screenDC = 0;
  lib.workDC = 0;
  lib.colourBitmap = 0;
  lib.monoBitmap = 0;
}
