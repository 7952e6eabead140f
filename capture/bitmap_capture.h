// Bitmap bytes in the stream: pieces, headers, screen grabs and blocks.
#pragma once

#include <win16.h>

constexpr size_t kPieceBytes = 2048;
constexpr size_t kBandBytes = 4096;

BOOL PutPieces(const BYTE* bytes, DWORD length, DWORD total);
// rows: the bitmap's rows; opcode 69 or 70; flag: a 1-bit bitmap goes
// without colour table.
BOOL PutDib(HDC hdc, int rows, BYTE opcode, UINT usage, bool monoWithoutTable, const BYTE* bits,
            const void* header);
BOOL CaptureRect(HDC hdc, HBITMAP bitmap, bool want70, bool monoWithoutTable, bool direct, const RECT* rect);
BOOL PutBlocks(HDC dst, int x, int y, DWORD rop, HDC src, int sx, int sy, int w, int h);
// The screen's pixels of an area, limited to hdc's composite clip; the
// rectangle is logical unless inDevice is set.
BOOL GrabScreen(HDC hdc, int left, int top, bool inDevice, int bottom, int right);
// The same widened by half the recorded pen.
BOOL GrabShape(HDC hdc, int left, int top, int bottom, int right);
void PutStretchFromBitmap(HDC dst, int x, int y, int w, int h, DWORD rop, HDC src, int sx, int sy, int sw,
                          int sh);
// The work buffer of at least size bytes; null (and notification 101)
// when it cannot grow.
BYTE* WorkBuffer(DWORD size);
void FreeWorkBuffer();
// Bits per pixel of a device bitmap, normalised to 1, 2, 4, 8 or 24.
WORD NormalisedDepth(int planes, int bitsPixel);
// Records the whole screen.
void ScreenShot();
