// Bounding rectangles of text output.
#pragma once

#include <win16.h>

// Turns rect about (x, y) by an escapement in tenths of a degree and makes
// it the bounding box of the turned corners, widened by 1 on every side.
void RotateRect(int escapement, int16_t x, int16_t y, RECT* rect);

// The bounding rectangle of TextOut output at (x, y) in hdc's logical
// coordinates, by its text alignment and mapping signs; a non-zero width
// override stands for the string's extent.
void TextRect(HDC hdc, int16_t x, int16_t y, int16_t widthOverride, RECT* rect, int count, LPCSTR text,
              int escapement);
// The same for ExtTextOut with its widths (or null), option rectangle (or
// null) and options.
void ExtTextRect(HDC hdc, int16_t x, int16_t y, RECT* rect, const int* widths, int count, LPCSTR text,
                 const RECT* optionRect, UINT options, int escapement);
