// Stateless helpers: byte-string comparison and search, multi-line text
// drawing, and cutting, extending and shortening of DOS paths.
#pragma once

#include <framework/cstring.h>
#include <framework/exceptions.h>
#include <win16.h>

class CEStringUtil {
 public:
  CEStringUtil() = default;

  // TRUE when the first n bytes of a and b are equal.
  static BOOL CompareBytes(LPCSTR a, LPCSTR b, int n);
  static BOOL CompareBytesNoCase(LPCSTR a, LPCSTR b, int n);
  // Offset of the first occurrence of text lying wholly inside the n bytes
  // of the buffer (which may hold NULs), else -1.
  static int FindBytes(LPCSTR buffer, int n, LPCSTR text);
  static int FindBytesNoCase(LPCSTR buffer, int n, LPCSTR text);
  // ASCII letters only; every other byte is kept.
  static char ToUpperAscii(char c);
  static char ToLowerAscii(char c);

  // Length in bytes of the next output line of text: up to the first of
  // the break characters, cut to fit the width (0: no wrapping) at the
  // last blank or tab.
  static int FindLineEnd(LPCSTR text, HDC dc, int width, LPCSTR breakChars);
  // Draws the text line by line from the rectangle's top-left corner and
  // moves the rectangle's top below the last line.
  static void DrawMultilineText(LPCSTR text, HDC dc, RECT* rect, int lineHeight);

  // Appends "\" to a non-empty path that does not end in one.
  static void AddBackslash(CString& path);
  // Cuts the path before its last "\"; "\NAME" gives "\".
  static void RemoveFileName(CString& path);
  // Keeps what follows the last "\".
  static void RemoveDirectory(CString& path);
  // Folds directories before the file name into "..." until the path fits
  // the window's client width in the window's font; unchanged when it
  // cannot be made to fit.
  static void ShortenPathToFit(HWND window, CString& path);
};
