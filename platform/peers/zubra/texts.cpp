// Character sets (QrTranslate), error texts, the user's name and its parts.
#include <algorithm>
#include <cstring>

#include <win16/charset.h>
#include <win16/profile.h>

#include "state.h"

namespace zubra {
namespace detail {
namespace {

// The length of the UTF-8 sequence at text, or 0 when none starts there.
size_t SequenceLength(const unsigned char* text, size_t left) {
  // At least one byte must be left, as the first is read unchecked. The lead byte gives the length
  // and the rest must be continuation bytes: E2 82 AC gives 3, the same start with only two bytes
  // left gives 0, and so does a lone 82.
  unsigned char c = text[0];
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || n > left) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((text[i] & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string ToRuntime(const char* text, size_t length) {
  return win16::charset::AnsiToUtf8(std::string(text, length));
}

// Converts sequence by sequence so that a broken one costs a single '?' and reading resumes at the
// very next byte. "a" followed by a lone C3 becomes "a?".
std::string FromRuntime(const char* text, size_t length) {
  std::string out;
  auto* p = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length;) {
    size_t n = SequenceLength(p + i, length - i);
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    out += win16::charset::Utf8ToAnsi(std::string(text + i, n));
    i += n;
  }
  return out;
}

// Cuts at a byte count, so a text with multibyte characters could be split in the middle. The
// result leaves out the NUL; a null buffer or a size of 0 gives 0 and writes nothing.
WORD CopyOut(const std::string& text, LPSTR buffer, WORD size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size - 1u);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<WORD>(n);
}

}  // namespace detail

using namespace detail;

WORD QrTranslate(WORD mode, LPCSTR text, WORD length, LPSTR out, WORD size) {
  if (!out || size == 0) return 0;
  // Emptied before the other checks, so a refused call still leaves a valid string.
  out[0] = 0;
  if (!text || mode > 1) return 0;
  // Stops at the NUL or at the given length, whichever comes first, so callers may include the
  // terminator in the length or not.
  size_t n = 0;
  while (n < length && text[n]) ++n;
  auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t written = 0;
  for (size_t i = 0; i < n;) {
    size_t step = 1;
    std::string piece;
    if (mode == 0) {
      piece = ToRuntime(text + i, 1);
    } else {
      step = SequenceLength(p + i, n - i);
      if (step == 0) {
        step = 1;
        piece = "?";
      } else {
        piece = FromRuntime(text + i, step);
      }
    }
    // One byte stays reserved for the NUL. With size 3, "a" fits, but Å needs two more bytes and 1
    // + 2 exceeds 2. Stopping here, not skipping, keeps the output a true beginning of the text.
    if (written + piece.size() > size - 1u) break;  // whole characters only
    std::memcpy(out + written, piece.data(), piece.size());
    written += piece.size();
    i += step;
  }
  out[written] = 0;
  return static_cast<WORD>(written);
}

WORD QrErrorText(WORD, WORD status, LPSTR buffer, WORD size) {
  const char* text;
  switch (status) {
    case kOk: text = "No error"; break;
    case kErrBadNote: text = "Invalid note handle"; break;
    case kErrNoItem: text = "Item not found"; break;
    case kErrBadArgument: text = "Invalid argument"; break;
    case kErrStorage: text = "Database file cannot be read or written"; break;
    case kErrBadTime: text = "Time cannot be converted"; break;
    case kErrWrongType: text = "Item has another type"; break;
    case kErrNoMemory: text = "Insufficient memory"; break;
    case kErrNotInitialised: text = "Runtime not initialized"; break;
    case kErrNoUser: text = "No user name is set up"; break;
    default: text = "Unknown error"; break;
  }
  return CopyOut(text, buffer, size);
}

// The last two arguments are ignored and the copy is bounded by 512, so the caller's buffer must
// have room for that many bytes.
WORD QrUserName(WORD kind, LPSTR buffer, WORD, WORD) {
  if (!buffer) return kErrBadArgument;
  buffer[0] = 0;
  if (kind != 1) return kErrBadArgument;
  char name[512];
  // A missing key falls back to the empty default, so it and an empty name both end here.
  if (GetPrivateProfileString("Zubra", "UserName", "", name, sizeof name, "ZUBRA.INI") == 0)
    return kErrNoUser;
  CopyOut(name, buffer, 512);
  return kOk;
}

// A full name is "CN=Anna Berg/OU=Sales/O=Mervo/C=SE" or, abbreviated,
// "Anna Berg/Sales/Mervo": the first part is the common name, the last
// the organisation, the ones between organisational units.
WORD QrNameSplit(const void*, const void*, LPCSTR fullName, void* parts, WORD partsSize) {
  if (!fullName || !parts || partsSize < kNamePartsSize) return kErrBadArgument;
  BYTE* record = static_cast<BYTE*>(parts);
  std::memset(record, 0, kNamePartsSize);
  struct Part {
    // Points into the caller's string; nothing is copied.
    const char* text;
    size_t length;
    char key;  // C, O, U (unit), N (common name), 0 untagged
  };
  std::vector<Part> found;
  for (const char* p = fullName; *p;) {
    const char* end = std::strchr(p, '/');
    size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    Part part{p, n, 0};
    auto tag = [&](const char* t, char key) {
      size_t tl = std::strlen(t);
      // The first tag that matches wins, since the key is then no longer 0. Case is ignored, and
      // the length test keeps the comparison inside this part.
      if (part.key == 0 && n >= tl && win16::charset::AnsiUpperString(std::string(p, tl)) == t) {
        part.text += tl;
        part.length -= tl;
        part.key = key;
      }
    };
    tag("CN=", 'N');
    tag("OU=", 'U');
    tag("O=", 'O');
    tag("C=", 'C');
    found.push_back(part);
    p += n;
    // A slash at the very end adds no part, but two in a row give an empty one between them.
    if (*p == '/') ++p;
  }
  // An empty name still yields one part, an empty common name, so the count is 1.
  if (found.empty()) found.push_back(Part{fullName, 0, 'N'});
  // Untagged parts take their place by position.
  for (size_t i = 0; i < found.size(); ++i)
    if (found[i].key == 0) found[i].key = i == 0 ? 'N' : i + 1 == found.size() && i > 0 ? 'O' : 'U';
  // Fills a six-byte slot with a two-byte length and a four-byte far address, low byte first. The
  // address refers to the full name itself, so the record is usable only as long as that string
  // is.
  auto put = [&](int at, const Part& part) {
    WORD len = static_cast<WORD>(part.length);
    DWORD address = win16::kernel::FarAddressOf(part.text);
    record[at] = static_cast<BYTE>(len);
    record[at + 1] = static_cast<BYTE>(len >> 8);
    for (int i = 0; i < 4; ++i) record[at + 2 + i] = static_cast<BYTE>(address >> (8 * i));
  };
  int units = 0;
  DWORD count = 0;
  for (const Part& part : found) {
    // The first four units go to 16, 22, 28 and 34, which ends just before the common name at 40;
    // a fifth goes to 46. Units are counted only when one is placed, so other parts in between
    // leave no gap.
    int at = part.key == 'C' ? 4 : part.key == 'O' ? 10 : part.key == 'N' ? kNamePartCommon
             : units < 4 ? 16 + 6 * units++ : 46;
    put(at, part);
    ++count;
  }
  for (int i = 0; i < 4; ++i) record[i] = static_cast<BYTE>(count >> (8 * i));
  return kOk;
}

}  // namespace zubra
