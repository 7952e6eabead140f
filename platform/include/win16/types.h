// Basic Win16 types with the widths they had on Windows 3.1.
//
// Handles are 16-bit indexes into the platform's tables. Data far pointers
// are native pointers; LPARAM and LRESULT are wide enough to carry one, and
// the Win16 packings (MAKELONG, LOWORD/HIWORD of lParam) keep their meaning
// in the low 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#define FAR
#define NEAR
#define PASCAL
#define CDECL
#define WINAPI
#define CALLBACK
#define EXPORT
#define _far
#define _near
#define _pascal
#define _export
#define __far
#define __export

#ifndef NULL
#define NULL 0
#endif

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t BOOL;
typedef uint16_t UINT;
typedef int32_t LONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint32_t ULONG;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef uint16_t ATOM;
typedef int16_t HFILE;

typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* NPSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef int* LPINT;
typedef BOOL* LPBOOL;
typedef BYTE* PBYTE;
typedef char* PSTR;

// Huge pointers address more than 64 KB; natively they are plain pointers.
typedef BYTE* HPBYTE;
typedef char* HPSTR;

typedef DWORD COLORREF;
typedef DWORD SEGPTR;  // a 32-bit far address kept by the kernel's registry

#define TRUE 1
#define FALSE 0
#define HFILE_ERROR ((HFILE)-1)

typedef WORD HANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HTASK;
typedef HANDLE HWND;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HPALETTE;
typedef HANDLE HRGN;
typedef HANDLE HMETAFILE;
typedef HANDLE HMENU;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HACCEL;
typedef HANDLE HRSRC;
typedef HANDLE HHOOK_16;
typedef DWORD HHOOK;  // SetWindowsHookEx hands out a 32-bit hook handle
typedef HANDLE HDRVR;
typedef HANDLE HKEY_16;
typedef DWORD HKEY;
typedef HANDLE HMMIO_16;

#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | ((WORD)((BYTE)(hi))) << 8))
#define MAKELONG(lo, hi) ((DWORD)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))
#define LOWORD(l) ((WORD)((DWORD)(l)))
#define HIWORD(l) ((WORD)(((DWORD)(l)) >> 16))
#define LOBYTE(w) ((BYTE)(w))
#define HIBYTE(w) ((BYTE)(((WORD)(w)) >> 8))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)MAKELONG(lo, hi))

#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define MAKEINTATOM(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
// A string pointer below 64 K is an integer resource id or atom.
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((WORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// Structures kept byte for byte as Win16 laid them out (they are stored in
// files and resources, or handed over in global memory) use 2-byte packing.
#pragma pack(push, 2)

struct POINT {
  int16_t x;
  int16_t y;
};
typedef POINT* LPPOINT;
typedef POINT* PPOINT;

struct RECT {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef RECT* PRECT;

struct SIZE {
  int16_t cx;
  int16_t cy;
};
typedef SIZE* LPSIZE;

#pragma pack(pop)

static_assert(sizeof(POINT) == 4);
static_assert(sizeof(RECT) == 8);
