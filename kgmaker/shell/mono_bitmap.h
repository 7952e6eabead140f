// Monochrome pictures from the program's bitmap resources. LoadBitmap
// gives a bitmap in the screen's format; glyphs are drawn through the
// destination's text and background colours, which only a monochrome
// bitmap takes.
#pragma once

#include <foundation/image.h>

// Loads the resource into image as a monochrome bitmap: white stays
// white, every other colour becomes black. FALSE when it is missing; the
// image is then empty.
BOOL LoadMonochromeBitmap(CEImage& image, LPCSTR resource);
