// What a reader takes of a stream, so that a movie cannot make it allocate
// without bound. The writer stays inside these limits and sends what would
// not fit as screen pixels instead.
#pragma once

#include "win16/types.h"

constexpr DWORD kMaxBitmapPixels = DWORD(1) << 22;  // of one bitmap or DIB record
constexpr WORD kMaxPolygonPoints = 0x3FFF;          // of one polygon record, all polygons together
