/*
 * Wraps a std::string, text_, in a Windows-style string class with int lengths and positions. Null
 * C strings are treated as empty, mostly by way of Safe. Substrings go through Mid, which clamps
 * its range, and searches turn npos into -1. The relational operators all rest on Compare. A
 * caller who writes into the text directly takes GetBuffer first and ReleaseBuffer afterwards, so
 * that the length is right again.
 */
#include <cstdarg>
#include <cstring>

#include <framework/cstring.h>
#include <win16/charset.h>
#include <win16/strings.h>

#include "resources_internal.h"

namespace {
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// std::string cannot be built from a null pointer. The literal lives for the whole program, so the
// result may be kept.
LPCSTR Safe(LPCSTR s) { return s ? s : ""; }
}  // namespace

CString::CString(LPCSTR s) : text_(Safe(s)) {}
// Copies exactly length bytes, zero bytes included, so s must have that many readable. Null or a
// length below 1 gives an empty string.
CString::CString(LPCSTR s, int length) {
  if (s && length > 0) text_.assign(s, static_cast<size_t>(length));
}
// A negative repeat would turn into a huge size_t, so it is cut to 0 before the cast.
CString::CString(char ch, int repeat) : text_(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}

CString& CString::operator=(LPCSTR s) {
  text_ = Safe(s);
  return *this;
}
CString& CString::operator=(char ch) {
  text_.assign(1, ch);
  return *this;
}

CString& CString::operator+=(const CString& s) {
  text_ += s.text_;
  return *this;
}
CString& CString::operator+=(LPCSTR s) {
  text_ += Safe(s);
  return *this;
}
CString& CString::operator+=(char ch) {
  text_ += ch;
  return *this;
}
CString operator+(const CString& a, const CString& b) {
  CString r(a);
  return r += b;
}
CString operator+(const CString& a, LPCSTR b) {
  CString r(a);
  return r += b;
}
CString operator+(LPCSTR a, const CString& b) {
  CString r(a);
  return r += b;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  return r += b;
}
CString operator+(char a, const CString& b) {
  CString r(a);
  return r += b;
}

// strcmp promises only the sign of its result, so it is folded to -1, 0 or 1. Text after an
// embedded zero byte is not compared.
int CString::Compare(LPCSTR s) const {
  // Bytes compare unsigned, so the letters above 127 sort after ASCII.
  int c = std::strcmp(text_.c_str(), Safe(s));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Both sides are upper-cased into copies by the same conversion, so text_ itself keeps its case.
int CString::CompareNoCase(LPCSTR s) const {
  std::string a = win16::charset::AnsiUpperString(text_);
  std::string b = win16::charset::AnsiUpperString(Safe(s));
  int c = std::strcmp(a.c_str(), b.c_str());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }
CString CString::Mid(int first, int count) const {
  // first is clamped before count, whose limit depends on it. On "abcdef", Mid(4, 5) becomes 4 and
  // 2 and gives "ef"; Mid(9, 1) becomes 6 and 0 and gives an empty string.
  first = Clamp(first, 0, GetLength());
  count = Clamp(count, 0, GetLength() - first);
  return CString(text_.c_str() + first, count);
}
CString CString::Left(int count) const { return Mid(0, count); }
CString CString::Right(int count) const {
  // Clamping first keeps the start within the text: Right(5) of "abc" becomes Mid(0, 3).
  count = Clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}
CString CString::SpanIncluding(LPCSTR set) const {
  return Left(static_cast<int>(std::strspn(text_.c_str(), Safe(set))));
}
// Takes the text before the first character found in set. With a null or empty set nothing stops
// the scan short of a zero byte.
CString CString::SpanExcluding(LPCSTR set) const {
  return Left(static_cast<int>(std::strcspn(text_.c_str(), Safe(set))));
}

void CString::MakeUpper() { text_ = win16::charset::AnsiUpperString(text_); }
void CString::MakeLower() { text_ = win16::charset::AnsiLowerString(text_); }
// Assigning from a range goes through a temporary string by the standard's definition, so text_
// can be read backwards while it is replaced.
void CString::MakeReverse() { text_.assign(text_.rbegin(), text_.rend()); }

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace
void CString::TrimLeft() {
  size_t i = 0;
  while (i < text_.size() && IsSpace(text_[i])) ++i;
  text_.erase(0, i);
}
void CString::TrimRight() {
  while (!text_.empty() && IsSpace(text_.back())) text_.pop_back();
}

void CString::AnsiToOem() {
  // Converts in place, one byte for one byte, so the length stays as it was.
  if (!text_.empty()) ::AnsiToOemBuff(text_.data(), text_.data(), static_cast<UINT>(text_.size()));
}
void CString::OemToAnsi() {
  if (!text_.empty()) ::OemToAnsiBuff(text_.data(), text_.data(), static_cast<UINT>(text_.size()));
}

int CString::Find(char ch) const {
  size_t p = text_.find(ch);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CString::Find(LPCSTR sub) const {
  // An empty or null sub is found at 0, even in an empty string.
  size_t p = text_.find(Safe(sub));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CString::ReverseFind(char ch) const {
  size_t p = text_.rfind(ch);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CString::FindOneOf(LPCSTR set) const {
  size_t p = text_.find_first_of(Safe(set));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Grows the text to minLength but never shrinks it. The pointer holds only until the string next
// changes its storage, and the padding zeros count as text until ReleaseBuffer cuts them off.
LPSTR CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) {
    size_t old = text_.size();
    text_.resize(static_cast<size_t>(minLength));
    // What the caller does not write reads as the end of the text.
    std::memset(text_.data() + old, 0, text_.size() - old);
  }
  return text_.data();
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length means up to the first zero byte. After GetBuffer(10) on "ab" and a write of
  // "hello", strlen gives 5 and the text is cut to 5. The clamp below means that this call can
  // only shorten.
  if (newLength < 0) newLength = static_cast<int>(std::strlen(text_.c_str()));
  text_.resize(static_cast<size_t>(Clamp(newLength, 0, GetLength())));
}

LPSTR CString::GetBufferSetLength(int length) {
  LPSTR p = GetBuffer(length);
  // GetBuffer has already grown the text if needed, so this can only shorten it.
  text_.resize(static_cast<size_t>(length < 0 ? 0 : length));
  return p;
}

BOOL CString::LoadString(UINT id) {
  std::string s;
  bool ok = fw::detail::LoadStringResource(id, &s);
  // A failed load empties the string rather than leaving the old text.
  text_ = ok ? s : std::string();
  return ok;
}

namespace {

// The conversions of wsprintf: %[-][0][width][.precision][l](d|i|u|x|X|c|s|%).
// 'l' names a 32-bit argument, as LONG and DWORD are here.
std::string FormatV(LPCSTR format, va_list args) {
  std::string out;
  for (const char* p = Safe(format); *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    // From here p moves through the specification and ends on its conversion letter; the loop's
    // own ++p then steps past it.
    ++p;
    bool left = false, zero = false;
    // Flags may come in any order and repeat. Leading zeros are all taken here, so a width starts
    // with a nonzero digit.
    for (;; ++p) {
      if (*p == '-')
        left = true;
      else if (*p == '0')
        zero = true;
      else
        break;
    }
    // A precision of -1 means none was given, which differs from 0: "%.0s" prints nothing.
    int width = 0, precision = -1;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    if (*p == '.') {
      precision = 0;
      ++p;
      while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
    }
    if (*p == 'l') ++p;
    std::string field;
    bool numeric = true;
    switch (*p) {
      case 'd':
      case 'i': {
        int32_t v = va_arg(args, int32_t);
        field = std::to_string(v);
        break;
      }
      case 'u':
        field = std::to_string(va_arg(args, uint32_t));
        break;
      case 'x':
      case 'X': {
        uint32_t v = va_arg(args, uint32_t);
        const char* digits = *p == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        // The lowest digit comes first and each next one goes in front: 26 gives "a", then "1a".
        // Testing at the end makes 0 print as "0".
        do {
          field.insert(field.begin(), digits[v & 15]);
          v >>= 4;
        } while (v);
        break;
      }
      case 'c':
        // A char passed through the ellipsis arrives as an int.
        field.assign(1, static_cast<char>(va_arg(args, int)));
        numeric = false;
        break;
      case 's': {
        const char* s = Safe(va_arg(args, const char*));
        field = s;
        if (precision >= 0 && field.size() > static_cast<size_t>(precision)) field.resize(precision);
        numeric = false;
        break;
      }
      case '\0':
        // The format ended inside a specification. Returning here keeps the loop's ++p from
        // stepping past the terminator.
        return out;
      default:
        // "%%" and unknown letters print the character itself, with no padding and no argument
        // taken.
        out += *p;
        continue;
    }
    if (static_cast<int>(field.size()) < width) {
      size_t pad = static_cast<size_t>(width) - field.size();
      if (left)
        field.append(pad, ' ');
      else if (zero && numeric) {
        // Zeros go after a minus sign: "%05d" with -42 has a pad of 2 and gives "-0042".
        size_t at = (!field.empty() && field[0] == '-') ? 1 : 0;
        field.insert(at, pad, '0');
      } else
        field.insert(0, pad, ' ');
    }
    out += field;
  }
  return out;
}

}  // namespace

void CString::Format(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  // The result is complete before text_ is replaced, so an argument may point into this string's
  // old text.
  text_ = FormatV(format, args);
  va_end(args);
}

bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
// The operands are swapped to call the member function, so the test is mirrored: a < b when
// b.Compare(a) is positive.
bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }

// Fills %1 to %9 from strings. The result is built apart, so format and strings may point into
// result, and inserted text is not scanned again: a file name holding "%1" stays whole.
void AfxFormatStrings(CString& result, LPCSTR format, LPCSTR const* strings, int count) {
  CString out;
  for (const char* p = Safe(format); *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      // "%2" gives index 1. A placeholder beyond count is dropped, and "%12" reads as %1 followed
      // by a 2.
      int i = p[1] - '1';
      if (i < count) out += strings[i];
      ++p;
    } else {
      out += *p;
    }
  }
  result = out;
}

void AfxFormatString1(CString& result, UINT formatId, LPCSTR string1) {
  CString format;
  // If the load fails, format is empty and so is the result.
  format.LoadString(formatId);
  AfxFormatStrings(result, format, &string1, 1);
}

void AfxFormatString2(CString& result, UINT formatId, LPCSTR string1, LPCSTR string2) {
  CString format;
  format.LoadString(formatId);
  LPCSTR strings[2] = {string1, string2};
  AfxFormatStrings(result, format, strings, 2);
}
