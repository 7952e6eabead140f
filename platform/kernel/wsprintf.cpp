// wsprintf with Win16's conversions and widths.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "win16/strings.h"

namespace win16::kernel {
namespace {

// Builds the formatted text in a string, then copies it out, cut to 1023 characters and a NUL.
// Both public calls feed one parser, which reads flags, width, precision and size, fetches the
// argument and pads the result. The output buffer comes without a size, so it must have room for
// the whole result, up to 1024 bytes.
constexpr size_t kMaxOutput = 1024;  // with the NUL

std::string Digits(uint32_t v, int base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  // The body runs once even for 0, which gives "0" rather than an empty string.
  do {
    s.insert(s.begin(), digits[v % base]);
    v /= base;
  } while (v);
  return s;
}

int Format(char* out, const char* format, va_list args) {
  std::string s;
  // One long piece can still pass the limit before this test sees it, so the final resize sets the
  // real length.
  for (const char* p = format; *p && s.size() < kMaxOutput;) {
    if (*p != '%') {
      s += *p++;
      continue;
    }
    ++p;
    bool left = false, zero = false, alternate = false;
    // A leading 0 is taken as a flag here, so "%05d" means zero padding and width 5.
    for (;; ++p) {
      if (*p == '-') left = true;
      else if (*p == '0') zero = true;
      else if (*p == '#') alternate = true;
      else break;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = 0;
      while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
    }
    bool isLong = false;
    if (*p == 'l' || *p == 'L') isLong = true, ++p;
    else if (*p == 'h') ++p;
    char conv = *p;
    if (!conv) break;
    ++p;
    std::string body, sign;
    bool numeric = true;
    switch (conv) {
      case 's': {
        const char* str = va_arg(args, const char*);
        if (!str) str = "(null)";
        // With a precision, the string needs no NUL within that many bytes.
        size_t n = precision >= 0 ? strnlen(str, static_cast<size_t>(precision)) : std::strlen(str);
        body.assign(str, n);
        numeric = false;
        break;
      }
      case 'c':
        body = static_cast<char>(va_arg(args, int));
        numeric = false;
        break;
      case 'd':
      case 'i': {
        int v = va_arg(args, int);
        int32_t value = isLong ? static_cast<int32_t>(v) : static_cast<int16_t>(v);
        if (value < 0) sign = "-";
        // Negated as unsigned, because -2147483648 has no positive int32_t.
        body = Digits(value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value), 10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        auto v = static_cast<uint32_t>(va_arg(args, int));
        if (!isLong) v &= 0xFFFF;
        body = Digits(v, conv == 'u' ? 10 : 16, conv == 'X');
        // Kept with the sign so that zero padding lands after it: "%#06x" of 255 gives "0x00ff".
        if (alternate && conv != 'u' && v) sign = conv == 'X' ? "0X" : "0x";
        break;
      }
      default:
        // Not a conversion: the character stands for itself ("%%").
        s += conv;
        continue;
    }
    // Precision is applied before width: "%6.3d" of -5 becomes "005", then "-005", then "  -005".
    if (numeric && precision >= 0 && static_cast<int>(body.size()) < precision)
      body.insert(0, static_cast<size_t>(precision) - body.size(), '0');
    int length = static_cast<int>(sign.size() + body.size());
    if (width > length) {
      size_t pad = static_cast<size_t>(width - length);
      if (left)
        body.append(pad, ' ');
      else if (zero && numeric)
        body.insert(0, pad, '0');
      else
        sign.insert(0, pad, ' ');
    }
    s += sign + body;
  }
  if (s.size() > kMaxOutput - 1) s.resize(kMaxOutput - 1);
  std::memcpy(out, s.c_str(), s.size() + 1);
  return static_cast<int>(s.size());
}

}  // namespace
}  // namespace win16::kernel

int wvsprintf(LPSTR out, LPCSTR format, va_list args) {
  va_list copy;
  // Formatting uses up the copy, so the caller's own list stays where it was.
  va_copy(copy, args);
  int n = win16::kernel::Format(out, format, copy);
  va_end(copy);
  return n;
}

int wsprintf(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = win16::kernel::Format(out, format, args);
  va_end(args);
  return n;
}
