// String calls over Windows-1252: case, character classes, the OEM code
// page, lstr* with dictionary order.
#include <cstdint>
#include <cstring>

#include "win16/charset.h"
#include "win16/strings.h"

namespace win16::kernel {
namespace {

// Code page 850 for 0x80..0xFF of Windows-1252, and back; '?' where the
// other code page has no such character.
constexpr BYTE kAnsiToOem[128] = {
    0x3F, 0x3F, 0x3F, 0x9F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98};

// Indexed by the OEM byte minus 0x80. A character the first table turned into 0x3F is a plain
// question mark from then on, so a round trip through both tables can lose text.
constexpr BYTE kOemToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xC1, 0xC2, 0xC0, 0xA9, 0x3F, 0x3F, 0x3F, 0x3F, 0xA2, 0xA5, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xE3, 0xC3, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x3F, 0xCD, 0xCE, 0xCF, 0x3F, 0x3F, 0x3F, 0x3F, 0xA6, 0xCC, 0x3F,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x3F, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x3F, 0xA0};

// The base letter of an upper-case letter of the code page, or 0.
char BaseLetter(unsigned char u) {
  // Callers pass an already upper-cased byte, so lower-case ASCII is not looked for here. The
  // result also serves as a truth value in WeightsOf, where 0 means the byte is no letter.
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u);
  if (u >= 0xC0 && u <= 0xC6) return 'A';
  if (u == 0xC7) return 'C';
  if (u >= 0xC8 && u <= 0xCB) return 'E';
  if (u >= 0xCC && u <= 0xCF) return 'I';
  if (u == 0xD0) return 'D';
  if (u == 0xD1) return 'N';
  if ((u >= 0xD2 && u <= 0xD6) || u == 0xD8 || u == 0x8C) return 'O';
  if (u >= 0xD9 && u <= 0xDC) return 'U';
  if (u == 0xDD || u == 0x9F) return 'Y';
  if (u == 0x8A || u == 0xDF) return 'S';
  if (u == 0x8E) return 'Z';
  if (u == 0x83) return 'F';
  if (u == 0xDE) return 'T';
  return 0;
}

// Three levels of sort key for one character. Compare lets a difference in a lower level count
// only when the higher levels are equal over the whole string.
struct Weights {
  uint16_t primary;    // other characters < digits < letters
  uint16_t secondary;  // the accent
  uint16_t tertiary;   // lower case before upper case
};

Weights WeightsOf(char ch) {
  auto c = static_cast<unsigned char>(ch);
  auto u = static_cast<unsigned char>(charset::AnsiUpperChar(ch));
  if (char base = BaseLetter(u)) {
    // Bytes 0xDF and 0x83 are named explicitly because comparing with the upper-cased byte alone
    // need not show them as lower case.
    bool lower = u != c || c == 0xDF || c == 0x83;
    // The offset 0x200 puts letters at 0x241 to 0x25A, above digits at 0x130 to 0x139 and other
    // bytes at no more than 0xFF. The secondary weight is the upper-cased byte, so both cases of
    // an accented letter share it.
    return {static_cast<uint16_t>(0x200 + base), u, static_cast<uint16_t>(lower ? 0 : 1)};
  }
  if (c >= '0' && c <= '9') return {static_cast<uint16_t>(0x100 + c), 0, 0};
  // The byte itself is the primary weight, so two different characters of this group already
  // differ there and need no further weights.
  return {c, 0, 0};
}

// Returns -1, 0 or 1 after one pass. A primary difference decides at once, while the first accent
// and the first case difference are only remembered until both strings have ended. So "a" against
// "B" gives -1 whatever the case, and "a" against "A" gives -1, or 0 with ignoreCase.
int Compare(LPCSTR a, LPCSTR b, bool ignoreCase) {
  if (!a) a = "";
  if (!b) b = "";
  int second = 0, third = 0;
  for (size_t i = 0;; ++i) {
    if (!a[i] || !b[i]) {
      // The string that ends first sorts first, and this outranks a remembered accent: byte 0xC9
      // alone sorts before "EA", although its accent weight is above that of plain E.
      if (a[i] != b[i]) return a[i] ? 1 : -1;
      break;
    }
    Weights wa = WeightsOf(a[i]), wb = WeightsOf(b[i]);
    if (wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
    if (!second && wa.secondary != wb.secondary) second = wa.secondary < wb.secondary ? -1 : 1;
    if (!third && wa.tertiary != wb.tertiary) third = wa.tertiary < wb.tertiary ? -1 : 1;
  }
  if (second) return second;
  // Only case is dropped by ignoreCase; accents have been decided above and still count.
  return ignoreCase ? 0 : third;
}

// Tells a character passed in place of a pointer by its value: with nothing above the low 16 bits
// it cannot be a string. Null takes this path too.
bool IsChar(LPCSTR s) { return IS_INTRESOURCE(s); }

char CharOf(LPCSTR s) { return static_cast<char>(reinterpret_cast<uintptr_t>(s) & 0xFF); }

// Goes through unsigned char so that a byte from 0x80 up is not sign-extended: 0xE9 becomes the
// value 0xE9, which IsChar still recognises.
LPSTR FromChar(char c) { return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(c))); }

}  // namespace
}  // namespace win16::kernel

using namespace win16::kernel;
namespace charset = win16::charset;

// Converts a string in place and returns it, or returns a converted character packed into the
// pointer when the argument is one.
LPSTR AnsiUpper(LPSTR s) {
  if (IsChar(s)) return FromChar(charset::AnsiUpperChar(CharOf(s)));
  for (char* p = s; *p; ++p) *p = charset::AnsiUpperChar(*p);
  return s;
}

LPSTR AnsiLower(LPSTR s) {
  if (IsChar(s)) return FromChar(charset::AnsiLowerChar(CharOf(s)));
  for (char* p = s; *p; ++p) *p = charset::AnsiLowerChar(*p);
  return s;
}

// A length of 0 converts nothing (Win16 read it as 64 KB).
UINT AnsiUpperBuff(LPSTR s, UINT length) {
  if (!s) return 0;
  for (UINT i = 0; i < length; ++i) s[i] = charset::AnsiUpperChar(s[i]);
  return length;
}

// The length alone ends the loop; zero bytes inside the buffer do not stop it.
UINT AnsiLowerBuff(LPSTR s, UINT length) {
  if (!s) return 0;
  for (UINT i = 0; i < length; ++i) s[i] = charset::AnsiLowerChar(s[i]);
  return length;
}

// The code page has one byte per character.
LPSTR AnsiNext(LPCSTR s) { return const_cast<LPSTR>(s && *s ? s + 1 : s); }

// Stays at start when current is at or before it, so walking backwards cannot leave the string.
LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
  return const_cast<LPSTR>(current > start ? current - 1 : start);
}

BOOL IsCharAlpha(char c) { return charset::IsAnsiAlpha(c); }
BOOL IsCharAlphaNumeric(char c) { return charset::IsAnsiAlpha(c) || (c >= '0' && c <= '9'); }
BOOL IsCharUpper(char c) { return charset::IsAnsiUpper(c); }
BOOL IsCharLower(char c) { return charset::IsAnsiLower(c); }

void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length) {
  for (UINT i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(ansi[i]);
    // Bytes below 0x80 are the same in both code pages. Each byte is read before its own slot is
    // written, so ansi and oem may be the same buffer.
    oem[i] = static_cast<char>(c < 0x80 ? c : kAnsiToOem[c - 0x80]);
  }
}

void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length) {
  for (UINT i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(oem[i]);
    ansi[i] = static_cast<char>(c < 0x80 ? c : kOemToAnsi[c - 0x80]);
  }
}

// The added 1 takes the terminator through the conversion, where it stays 0. The source must not
// be null, since its length is measured first.
void AnsiToOem(LPCSTR ansi, LPSTR oem) { AnsiToOemBuff(ansi, oem, static_cast<UINT>(std::strlen(ansi) + 1)); }

void OemToAnsi(LPCSTR oem, LPSTR ansi) { OemToAnsiBuff(oem, ansi, static_cast<UINT>(std::strlen(oem) + 1)); }

LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
  // memmove keeps the copy right when source and destination overlap.
  std::memmove(dest, src, std::strlen(src) + 1);
  return dest;
}

LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int size) {
  if (size <= 0) return dest;
  // The size includes the terminator: with 5, at most 4 characters are copied. The bounded length
  // also means src needs no terminator within those 4.
  size_t n = strnlen(src, static_cast<size_t>(size - 1));
  std::memmove(dest, src, n);
  dest[n] = 0;
  return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR src) {
  // Both lengths are taken before any byte moves, so appending a string to itself works: "ab"
  // becomes "abab", given room for 5 bytes.
  std::memmove(dest + std::strlen(dest), src, std::strlen(src) + 1);
  return dest;
}

int lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

int lstrcmp(LPCSTR a, LPCSTR b) { return Compare(a, b, false); }

int lstrcmpi(LPCSTR a, LPCSTR b) { return Compare(a, b, true); }
