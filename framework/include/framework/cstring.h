// CString: a text of Windows-1252 bytes.
//
// The text may be handed to Win16 calls as LPCSTR, and written in place
// through GetBuffer/ReleaseBuffer. Case changes and case-blind comparisons
// follow the Windows character set (å and Å are one letter).
#pragma once

#include <string>

#include <win16/types.h>

class CString {
 public:
  CString() = default;
  CString(const CString& s) = default;
  CString(CString&& s) noexcept = default;
  CString(LPCSTR s);  // NOLINT: converts like a string literal; null is empty
  CString(LPCSTR s, int length);
  explicit CString(char ch, int repeat = 1);

  CString& operator=(const CString& s) = default;
  CString& operator=(CString&& s) noexcept = default;
  CString& operator=(LPCSTR s);
  CString& operator=(char ch);

  int GetLength() const { return static_cast<int>(text_.size()); }
  BOOL IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }

  char GetAt(int index) const { return text_.at(static_cast<size_t>(index)); }
  char operator[](int index) const { return GetAt(index); }
  void SetAt(int index, char ch) { text_.at(static_cast<size_t>(index)) = ch; }
  operator LPCSTR() const { return text_.c_str(); }  // NOLINT: the Win16 calls take it

  CString& operator+=(const CString& s);
  CString& operator+=(LPCSTR s);
  CString& operator+=(char ch);
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCSTR b);
  friend CString operator+(LPCSTR a, const CString& b);
  friend CString operator+(const CString& a, char b);
  friend CString operator+(char a, const CString& b);

  // Byte-wise comparison (<0, 0, >0), and comparison ignoring case.
  int Compare(LPCSTR s) const;
  int CompareNoCase(LPCSTR s) const;
  int Collate(LPCSTR s) const { return Compare(s); }

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(LPCSTR set) const;
  CString SpanExcluding(LPCSTR set) const;

  void MakeUpper();
  void MakeLower();
  void MakeReverse();
  void TrimLeft();   // blanks, tabs and line ends
  void TrimRight();
  // To the OEM code page (file names for DOS) and back.
  void AnsiToOem();
  void OemToAnsi();

  // Index of the first (or last) match, -1 when there is none.
  int Find(char ch) const;
  int Find(LPCSTR sub) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR set) const;

  // A writable buffer of at least minLength bytes (plus the terminator).
  // ReleaseBuffer(-1) takes the length up to the first NUL.
  LPSTR GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);
  LPSTR GetBufferSetLength(int length);
  void FreeExtra() { text_.shrink_to_fit(); }

  // Replaces the text by string resource id of the application's resource
  // module; FALSE (and an empty text) when there is no such string.
  BOOL LoadString(UINT id);

  // printf-style formatting (%s, %d, %u, %x, %c, %ld, %lu, widths).
  void Format(LPCSTR format, ...);

  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCSTR b);
bool operator==(LPCSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCSTR b);
bool operator!=(LPCSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCSTR b);
bool operator<(LPCSTR a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, LPCSTR b);
bool operator>(LPCSTR a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, LPCSTR b);
bool operator<=(LPCSTR a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, LPCSTR b);
bool operator>=(LPCSTR a, const CString& b);

// Fills the place holders %1 .. %9 of format with the given texts; a place
// holder without a text is left out.
void AfxFormatStrings(CString& result, LPCSTR format, LPCSTR const* strings, int count);
// The same with the format read from the string table.
void AfxFormatString1(CString& result, UINT formatId, LPCSTR string1);
void AfxFormatString2(CString& result, UINT formatId, LPCSTR string1, LPCSTR string2);
