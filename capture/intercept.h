// The replacement routines that the patched entries jump to, and the tests
// they share. Each has the signature of the routine it replaces.
#pragma once

#include <win16.h>
#include <win16/display.h>

// GDI.
BOOL DoTextOut(HDC hdc, int x, int y, LPCSTR s, int count);
BOOL DoRawTextOut(HDC hdc, int x, int y, LPCSTR s, int count);
BOOL DoExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT count, const int* dx);
BOOL DoRawExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT count, const int* dx);
BOOL DoPatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL DoRestoreDC(HDC hdc, int level);
BOOL DoDeleteDC(HDC hdc);
HGDIOBJ DoSelectObject(HDC hdc, HGDIOBJ object);
BOOL DoFillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL DoFrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL DoInvertRgn(HDC hdc, HRGN rgn);
BOOL DoPaintRgn(HDC hdc, HRGN rgn);
int DoSelectClipRgn(HDC hdc, HRGN rgn);
int DoExcludeClipRect(HDC hdc, int l, int t, int r, int b);
int DoIntersectClipRect(HDC hdc, int l, int t, int r, int b);
int DoOffsetClipRgn(HDC hdc, int x, int y);
int DoSelectVisRgn(HDC hdc, HRGN rgn);
int DoOffsetVisRgn(HDC hdc, int x, int y);
int DoRestoreVisRgn(HDC hdc);
COLORREF DoSetPixel(HDC hdc, int x, int y, COLORREF colour);
BOOL DoBitBlt(HDC hdc, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL DoLineTo(HDC hdc, int x, int y);
BOOL DoPolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons);
BOOL DoPolygon(HDC hdc, const POINT* points, int count);
BOOL DoPolyline(HDC hdc, const POINT* points, int count);
BOOL DoRectangle(HDC hdc, int l, int t, int r, int b);
BOOL DoStretchBlt(HDC hdc, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
BOOL DoFloodFill(HDC hdc, int x, int y, COLORREF colour);
BOOL DoExtFloodFill(HDC hdc, int x, int y, COLORREF colour, UINT type);
BOOL DoArc(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4);
BOOL DoChord(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4);
BOOL DoEllipse(HDC hdc, int l, int t, int r, int b);
BOOL DoPie(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4);
BOOL DoRoundRect(HDC hdc, int l, int t, int r, int b, int ew, int eh);
BOOL DoFastWindowFrame(HDC hdc, const RECT* rect, UINT w, UINT h, DWORD rop);
int DoSetDIBitsToDevice(HDC hdc, int x, int y, int w, int h, int sx, int sy, UINT start, UINT lines,
                        const void* bits, const BITMAPINFO* info, UINT usage);
int DoStretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                    const BITMAPINFO* info, UINT usage, DWORD rop);
void DoPlayMetaFileRecord(HDC hdc, LPHANDLETABLE table, LPMETARECORD record, UINT objects);
BOOL DoPlayMetaFile(HDC hdc, HMETAFILE mf);
void DoResurrection(HDC hdc, WORD a, WORD b, WORD c, WORD d, WORD e, WORD f);
int EnumFunc(HDC hdc, LPHANDLETABLE table, LPMETARECORD record, int objects, LPARAM data);

// USER.
int DoExcludeUpdateRgn(HDC hdc, HWND hwnd);
int DoReleaseDC(HWND hwnd, HDC hdc);
void DoEndPaint(HWND hwnd, const PAINTSTRUCT* ps);
void DoMessageBeep(UINT type);
void DoInvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);

// The drivers.
DWORD DoSetCursor(const CURSORSHAPE* shape);
WORD DoDisplayBitBlt(PDEVICE* dst, int16_t dx, int16_t dy, const PDEVICE* src, int16_t sx, int16_t sy, int16_t w,
                     int16_t h, DWORD rop, const PBRUSH* brush, const DRAWMODE* mode);
WORD DoSaveScreenBitmap(const RECT* rect, WORD command);
WORD DoSetPalette(WORD start, WORD count, const PALETTEENTRY* entries);
int DoKeyboardEnable(FARPROC eventProc, BYTE* keyState);
int DoMouseEnable(FARPROC eventProc);

// Shared tests.
bool IsDisplayDC(HDC hdc);
// (x, y, x + w, y + h) in logical units, right and bottom excluded.
bool VisibleBox(HDC hdc, int x, int y, int w, int h);
// Both corners included.
bool VisibleCorners(HDC hdc, int x1, int y1, int x2, int y2);
// The composite clip region of hdc meets the inclusive screen rectangle.
bool ClipIntersects(HDC hdc, const RECT& screen);
// Bits 0 (destination), 1 (source), 2 (pattern) of a ternary operation.
BYTE RopOperands(DWORD rop);
