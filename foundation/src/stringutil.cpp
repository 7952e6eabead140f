// Byte-string and path helpers of CEStringUtil.
#include "foundation/stringutil.h"

#include <cstring>


namespace {

template <class Equal>
int Find(LPCSTR buffer, int n, LPCSTR text, Equal equal) {
  int len = static_cast<int>(std::strlen(text));
  // The bound keeps each comparison inside the n bytes. With n = 3 and a two-byte text, i takes 0
  // and 1; a text longer than n gives -1 at once, and an empty one matches at 0.
  for (int i = 0; i + len <= n; ++i) {
    int k = 0;
    while (k < len && equal(buffer[i + k], text[k])) ++k;
    if (k == len) return i;
  }
  return -1;
}

}  // namespace

BOOL CEStringUtil::CompareBytes(LPCSTR a, LPCSTR b, int n) {
  // The sign is tested first because a negative n would turn into a huge size_t.
  return n <= 0 || std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}

BOOL CEStringUtil::CompareBytesNoCase(LPCSTR a, LPCSTR b, int n) {
  for (int i = 0; i < n; ++i)
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return FALSE;
  return TRUE;
}

int CEStringUtil::FindBytes(LPCSTR buffer, int n, LPCSTR text) {
  return Find(buffer, n, text, [](char x, char y) { return x == y; });
}

int CEStringUtil::FindBytesNoCase(LPCSTR buffer, int n, LPCSTR text) {
  return Find(buffer, n, text, [](char x, char y) { return ToUpperAscii(x) == ToUpperAscii(y); });
}

char CEStringUtil::ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

char CEStringUtil::ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

void CEStringUtil::AddBackslash(CString& path) {
  // An empty path stays empty, as a lone backslash would mean the root.
  if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\') path += '\\';
}

void CEStringUtil::RemoveFileName(CString& path) {
  int last = path.ReverseFind('\\');
  if (last < 0) return;
  // A backslash in front is the root and stays: "\A" gives "\", while "C:\A" gives "C:" without
  // one.
  path = last == 0 ? CString("\\") : path.Left(last);
}

void CEStringUtil::RemoveDirectory(CString& path) {
  int last = path.ReverseFind('\\');
  if (last >= 0) path = path.Mid(last + 1);
}

