// KERNEL's global atoms and the Windows-1252 string calls.
#pragma once

#include <cstdarg>

#include "types.h"

// ---- Global atoms -----------------------------------------------------------
// String atoms are 0xC000..0xFFFF, counted per add and matched ignoring
// case (the first spelling stays). "#123" and MAKEINTATOM(123) are the
// integer atom 123, which needs no table entry.
ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalFindAtom(LPCSTR name);
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);
ATOM GlobalDeleteAtom(ATOM atom);  // 0 when done, else the atom

// ---- Case and character classes (Windows-1252) ----------------------------
// A "string" whose high word is 0 is one character in the low byte, and the
// result then carries the converted character the same way.
LPSTR AnsiUpper(LPSTR s);
LPSTR AnsiLower(LPSTR s);
UINT AnsiUpperBuff(LPSTR s, UINT length);
UINT AnsiLowerBuff(LPSTR s, UINT length);
LPSTR AnsiNext(LPCSTR s);
LPSTR AnsiPrev(LPCSTR start, LPCSTR current);
BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);

// Windows-1252 to the OEM code page (850) and back; unmapped characters
// become '?'. Source and destination may be the same buffer.
void AnsiToOem(LPCSTR ansi, LPSTR oem);
void OemToAnsi(LPCSTR oem, LPSTR ansi);
void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length);
void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length);

// ---- lstr ---------------------------------------------------------------
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int size);  // at most size - 1 characters and a NUL
LPSTR lstrcat(LPSTR dest, LPCSTR src);
int lstrlen(LPCSTR s);
// Dictionary order: letters alphabetically with accented letters beside
// their base letter, digits before letters, other characters before both.
// lstrcmp then puts lower case before upper case; lstrcmpi ignores case.
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);

// ---- wsprintf -------------------------------------------------------------
// %[-][0][#][width][.precision][l]{s c d i u x X}, and %%. Output stops at
// 1024 bytes with the NUL; the result is the length without the NUL.
//
// Every integer argument is read as an int (32 bits; LONG and DWORD are
// that wide). Without 'l' the value is cut to 16 bits as Win16's int was:
// %d of 40000 prints -25536, %u of -1 prints 65535. With 'l' all 32 bits
// count. %s reads a const char* (NULL prints "(null)"), %c an int.
int wsprintf(LPSTR out, LPCSTR format, ...);
int wvsprintf(LPSTR out, LPCSTR format, va_list args);
