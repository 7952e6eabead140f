// Numbers as text in the user's international settings (WIN.INI "intl"):
// integers with or without thousands separators, a decimal with the user's
// separator, and the matching parsers. Appends never clear the string.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

class CENumberFormat {
 public:
  CENumberFormat();

  // Re-reads the separators when the changed section is "intl", or when
  // no section is named (an empty name or a leading NUL).
  void Refresh(LPCSTR section);

  void AppendUnsignedLong(CString& text, DWORD value) const;
  void AppendLong(CString& text, LONG value) const;
  void AppendInt(CString& text, SHORT value) const;
  void AppendUnsignedInt(CString& text, WORD value) const;
  // Digits, optionally after "-", grouped by threes from the right.
  void InsertThousandsSeparators(CString& digits) const;
  void AppendGroupedLong(CString& text, LONG value) const;
  void AppendGroupedUnsignedLong(CString& text, DWORD value) const;
  // whole, the decimal separator, fraction; the fraction is not padded.
  void AppendDecimal(CString& text, DWORD whole, DWORD fraction) const;

  // An optional "-", then every character taken as a digit, modulo 2^32;
  // nothing is validated.
  static LONG ParseLong(LPCSTR text);
  static SHORT ParseInt(LPCSTR text);
  // The same in base 16, upper-case "A"-"F" only.
  static LONG ParseHexLong(LPCSTR text);

  const CString& GetThousandsSeparator() const { return m_thousand; }
  const CString& GetDecimalSeparator() const { return m_decimal; }

 private:
  CString m_thousand;
  CString m_decimal;
  CString m_defaultThousand;
  CString m_defaultDecimal;
  CString m_section;
  CString m_keyThousand;
  CString m_keyDecimal;
};

// Whether a WM_WININICHANGE section name asks the "intl" readers to refresh.
BOOL IsIntlSection(LPCSTR section);
