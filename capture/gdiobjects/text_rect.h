// Bounding rectangles of text output.
#pragma once

#include <win16.h>

// Turns rect about (x, y) by an escapement in tenths of a degree and makes
// it the bounding box of the turned corners, widened by 1 on every side.
void RotateRect(int escapement, int16_t x, int16_t y, RECT* rect);

// The rectangle TextOut of count characters at (x, y) covers, in logical
// coordinates, by the DC's text alignment and mapping signs; widthOverride
// replaces the text extent's width when not 0.
void TextRect(HDC hdc, int16_t x, int16_t y, int16_t widthOverride, RECT* rect, int count, LPCSTR string,
              int escapement);
// The same for ExtTextOut with its widths, option rectangle and options.
void ExtTextRect(HDC hdc, int16_t x, int16_t y, RECT* rect, const int* widths, int count, LPCSTR string,
                 const RECT* optionRect, UINT options, int escapement);
