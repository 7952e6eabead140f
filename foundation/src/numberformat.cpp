/*
 * Writes integers as text, with separators from the Windows profile's international section, and
 * reads them back. The Append methods add to the end of the given text, and the grouped ones build
 * the digits apart first. The Parse methods know no separators and do not check their input.
 */
#include "foundation/numberformat.h"

#include <cstring>

namespace {
constexpr int kSeparatorBuffer = 10;

CString ReadIntl(LPCSTR section, LPCSTR key, LPCSTR defaultValue, int size) {
  CString value;
  char buffer[32] = {};
  // The size includes the terminator, so 10 reads at most 9 characters; it must not exceed the
  // buffer's 32.
  GetProfileString(section, key, defaultValue, buffer, size);
  value = buffer;
  return value;
}
}  // namespace

BOOL IsIntlSection(LPCSTR section) {
  // A null or empty name stands for all sections, which is why the constructor can pass nullptr to
  // Refresh. The comparison is case-sensitive.
  return section == nullptr || section[0] == '\0' || std::strcmp(section, "intl") == 0;
}

CENumberFormat::CENumberFormat() {
  m_defaultThousand = ",";
  m_defaultDecimal = ".";
  m_section = "intl";
  m_keyThousand = "sThousand";
  m_keyDecimal = "sDecimal";
  m_thousand = m_defaultThousand;
  m_decimal = m_defaultDecimal;
  Refresh(nullptr);
}

void CENumberFormat::Refresh(LPCSTR section) {
  if (!IsIntlSection(section)) return;
  m_thousand = ReadIntl(m_section, m_keyThousand, m_defaultThousand, kSeparatorBuffer);
  m_decimal = ReadIntl(m_section, m_keyDecimal, m_defaultDecimal, kSeparatorBuffer);
}

void CENumberFormat::AppendUnsignedLong(CString& text, DWORD value) const {
  // The largest value, 4294967295, has ten digits. They are produced last digit first and appended
  // in reverse; the do loop makes 0 come out as "0".
  char digits[11];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) text += digits[--n];
}

void CENumberFormat::AppendLong(CString& text, LONG value) const {
  if (value < 0) {
    text += '-';
    // The magnitude of the most negative value only fits unsigned.
    AppendUnsignedLong(text, 0u - static_cast<DWORD>(value));
  } else {
    AppendUnsignedLong(text, static_cast<DWORD>(value));
  }
}

void CENumberFormat::AppendInt(CString& text, SHORT value) const { AppendLong(text, value); }

void CENumberFormat::AppendUnsignedInt(CString& text, WORD value) const {
  AppendUnsignedLong(text, value);
}

void CENumberFormat::InsertThousandsSeparators(CString& digits) const {
  int sign = digits.GetLength() > 0 && digits[0] == '-' ? 1 : 0;
  int n = digits.GetLength() - sign;
  if (n <= 3) return;
  // For "-1234567" the sign is 1, n is 7 and first is 1, so "-1" is followed by ",234" and ",567".
  // A remainder of 0 becomes 3, or "123456" would start with a separator.
  int first = n % 3 == 0 ? 3 : n % 3;
  CString result = digits.Left(sign + first);
  for (int at = sign + first; at < digits.GetLength(); at += 3) {
    result += m_thousand;
    result += digits.Mid(at, 3);
  }
  digits = result;
}

void CENumberFormat::AppendGroupedLong(CString& text, LONG value) const {
  // Grouping works on a whole string, so it gets one without the text already there.
  CString digits;
  AppendLong(digits, value);
  InsertThousandsSeparators(digits);
  text += digits;
}

void CENumberFormat::AppendGroupedUnsignedLong(CString& text, DWORD value) const {
  CString digits;
  AppendUnsignedLong(digits, value);
  InsertThousandsSeparators(digits);
  text += digits;
}

void CENumberFormat::AppendDecimal(CString& text, DWORD whole, DWORD fraction) const {
  AppendUnsignedLong(text, whole);
  text += m_decimal;
  // The fraction is written as a plain number: 3 and 25 give 3.25, and leading zeros cannot be
  // expressed.
  AppendUnsignedLong(text, fraction);
}

namespace {
DWORD ParseDigits(LPCSTR text, bool* negative, bool hex) {
  *negative = text[0] == '-';
  DWORD value = 0;
  for (const char* p = text + (*negative ? 1 : 0); *p; ++p) {
    DWORD c = static_cast<BYTE>(*p);
    // Hex letters must be upper case: "A" is 65 - 55 = 10.
    DWORD digit = !hex || c <= '9' ? c - 48 : c - 55;
    value = value * (hex ? 16 : 10) + digit;
  }
  return value;
}
}  // namespace

LONG CENumberFormat::ParseLong(LPCSTR text) {
  if (!text) return 0;
  bool negative;
  DWORD value = ParseDigits(text, &negative, false);
  // Negated while unsigned, so that "-2147483648" works without signed overflow.
  return static_cast<LONG>(negative ? 0u - value : value);
}

// Keeps the low 16 bits: "40000" becomes -25536.
SHORT CENumberFormat::ParseInt(LPCSTR text) { return static_cast<SHORT>(ParseLong(text)); }

LONG CENumberFormat::ParseHexLong(LPCSTR text) {
  if (!text) return 0;
  bool negative;
  DWORD value = ParseDigits(text, &negative, true);
  return static_cast<LONG>(negative ? 0u - value : value);
}
