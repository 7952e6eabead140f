// Ternary raster operations travel as their index byte (bits 16-23); the
// reader restores the full 32-bit code from the table.
#pragma once

#include <win16.h>

extern const DWORD kTernaryRops[256];

inline BYTE RopIndex(DWORD rop) { return static_cast<BYTE>(rop >> 16); }
inline DWORD RopFromIndex(BYTE index) { return kTernaryRops[index]; }
