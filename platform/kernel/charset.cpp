// Windows-1252 case mapping and conversion to and from UTF-8.
#include "win16/charset.h"

#include <cstdint>

namespace win16::charset {
namespace {

// Unicode code points of 0x80..0x9F; 0 where the code page has no character.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A byte without a table entry maps to its own value, 0x81 to U+0081, so each byte yields a code
// point.
uint32_t CodePoint(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
  return c;
}

}  // namespace

bool IsAnsiUpper(char ch) {
  auto c = static_cast<unsigned char>(ch);
  // 0xD7 is the multiplication sign, which sits among the capitals but has no case.
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x8A ||
         c == 0x8C || c == 0x8E || c == 0x9F;
}

bool IsAnsiLower(char ch) {
  auto c = static_cast<unsigned char>(ch);
  // 0xDF, the sharp s, counts as lower case although AnsiUpperChar leaves it unchanged, as the
  // code page has no capital for it. 0xF7 is the division sign.
  return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7) || c == 0x9A || c == 0x9C ||
         c == 0x9E;
}

bool IsAnsiAlpha(char c) { return IsAnsiUpper(c) || IsAnsiLower(c); }

char AnsiUpperChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  // These pairs do not lie 32 apart: the first three differ by 16, and 0xFF maps down to 0x9F.
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
  }
  return ch;
}

char AnsiLowerChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
  }
  return ch;
}

// Maps byte for byte, so the length never changes.
std::string AnsiUpperString(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = AnsiUpperChar(c);
  return out;
}

std::string AnsiLowerString(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = AnsiLowerChar(c);
  return out;
}

std::string AnsiToUtf8(const std::string& ansi) {
  std::string out;
  for (unsigned char c : ansi) {
    uint32_t cp = CodePoint(c);
    // The code point's size picks one, two or three bytes. Byte 0xE9 becomes C3 A9, and byte 0x80,
    // U+20AC, becomes E2 82 AC. No table entry exceeds 16 bits, so four bytes are never needed.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c, n = 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F), n = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F), n = 3;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
      // The table holds 16-bit values, so 0x10000 matches none and the whole sequence becomes a
      // single '?'.
      cp = 0x10000, n = 4;  // outside the code page
    } else {
      // A stray continuation byte or a sequence cut off by the end of the string gives '?' and
      // advances one byte, so the loop always makes progress.
      cp = '?', n = 1;
    }
    i += n;
    // In these two ranges the code page byte equals the code point, so no lookup is needed.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    // Searches the table backwards: U+2122 is found at index 25 and gives 0x99. The zero entries
    // cannot match, because code point 0 was already handled above. Anything not found stays '?',
    // including U+0081.
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] == cp) mapped = static_cast<char>(0x80 + k);
    out += mapped;
  }
  return out;
}

}  // namespace win16::charset
