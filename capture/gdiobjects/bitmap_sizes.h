// Row and colour-table sizes of device-independent bitmaps.
#pragma once

#include <win16.h>

// Bytes per row, a multiple of 4; for 2 bits per pixel half the 4-bit row,
// so that rows stay aligned when the reader expands them to 4 bits.
WORD RowSize(WORD width, WORD bitsPerPixel);

// Colour entries of a DIB header (BITMAPCOREHEADER or BITMAPINFOHEADER).
WORD DibColourCount(const void* header);
// Bytes of its colour table: 3 per entry for a core header, 2 for palette
// indices (usage 1), 4 otherwise.
DWORD DibColourTableSize(WORD usage, const void* header);
