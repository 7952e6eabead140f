// Bounding rectangles of text output.
#pragma once

#include <win16.h>

// Turns rect about (x, y) by an escapement in tenths of a degree and makes
// it the bounding box of the turned corners, widened by 1 on every side.
void RotateRect(int escapement, int16_t x, int16_t y, RECT* rect);
