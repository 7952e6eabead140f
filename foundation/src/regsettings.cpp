/*
 * Stores settings as text in the registry under HKEY_CLASSES_ROOT, each in a key whose path is the
 * base key followed by the name. Open must succeed before any value is read or written, and calls
 * to Open and Close are counted so that they can nest. Integers travel as decimal text through the
 * string methods.
 */
#include "foundation/regsettings.h"

#include <cstring>

namespace {

constexpr LONG kValueBufferSize = 128;

// An optional "-", then every character counts as a digit; the value wraps
// modulo 2^32. The text is not checked.
LONG ParseSetting(LPCSTR text) {
  bool negative = *text == '-';
  if (negative) ++text;
  DWORD value = 0;
  for (; *text; ++text) value = value * 10 + static_cast<DWORD>(static_cast<BYTE>(*text) - 48);
  if (negative) value = 0u - value;
  return static_cast<LONG>(value);
}

// Negative numbers are written as their unsigned value: -1 becomes "4294967295", which
// ParseSetting wraps back to -1. The buffer holds ten digits and the terminator and is filled from
// the end.
CString UnsignedText(LONG value) {
  char digits[11];
  int i = sizeof digits;
  DWORD v = static_cast<DWORD>(value);
  digits[--i] = '\0';
  do {
    digits[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return CString(digits + i);
}

}  // namespace

BOOL CERegSettings::Open() {
  // Only the first Open touches the registry; further ones just raise the count.
  if (m_openCount > 0) {
    ++m_openCount;
    return TRUE;
  }
  HKEY root = 0;
  if (RegOpenKey(0, nullptr, &root) != ERROR_SUCCESS) return FALSE;
  m_hRootKey = root;
  m_bOpen = TRUE;
  m_openCount = 1;
  return TRUE;
}

BOOL CERegSettings::Close() {
  if (!m_bOpen) return FALSE;
  // The key stays open until the last matching Close.
  if (--m_openCount > 0) return TRUE;
  m_bOpen = FALSE;
  HKEY root = m_hRootKey;
  m_hRootKey = 0;
  return RegCloseKey(root) == ERROR_SUCCESS;
}

void CERegSettings::SetBaseKey(LPCSTR baseKey) {
  if (!baseKey) return;
  TRY { m_baseKey = baseKey; }
  CATCH(CMemoryException, e) {}
  END_CATCH
}

// Joins the two parts without a separator, so a base key meant as a parent must end in a backslash
// itself.
void CERegSettings::MakeKeyPath(LPCSTR name, CString& path) const {
  TRY {
    if (m_baseKey.IsEmpty())
      path = name;
    else
      path = m_baseKey + name;
  }
  CATCH(CMemoryException, e) {}
  END_CATCH
}

// Reads at most kValueBufferSize bytes, terminator included. The buffer is emptied before the
// query, so a missing key leaves an empty string.
BOOL CERegSettings::QueryString(LPCSTR name, CString& value) {
  if (!m_bOpen) return FALSE;
  BOOL ok = FALSE;
  TRY {
    CString path;
    MakeKeyPath(name, path);
    LONG size = kValueBufferSize;
    LPSTR buffer = value.GetBuffer(kValueBufferSize);
    buffer[0] = '\0';
    ok = RegQueryValue(HKEY_CLASSES_ROOT, path, buffer, &size) == ERROR_SUCCESS;
    value.ReleaseBuffer(-1);
  }
  CATCH(CMemoryException, e) { ok = FALSE; }
  END_CATCH
  return ok;
}

// A missing value still returns TRUE, with the default filled in; FALSE means that the settings
// are closed or memory ran out.
BOOL CERegSettings::GetString(LPCSTR name, CString& value, LPCSTR defaultValue) {
  if (!m_bOpen) return FALSE;
  BOOL ok = TRUE;
  TRY {
    CString read;
    if (QueryString(name, read))
      value = read;
    else
      value = defaultValue;
  }
  CATCH(CMemoryException, e) { ok = FALSE; }
  END_CATCH
  return ok;
}

BOOL CERegSettings::GetInt(LPCSTR name, LONG* value, LONG defaultValue) {
  if (!m_bOpen) return FALSE;
  BOOL ok = TRUE;
  TRY {
    CString read;
    *value = QueryString(name, read) ? ParseSetting(read) : defaultValue;
  }
  CATCH(CMemoryException, e) { ok = FALSE; }
  END_CATCH
  return ok;
}

BOOL CERegSettings::HasValue(LPCSTR name) {
  CString read;
  return m_bOpen && QueryString(name, read);
}

BOOL CERegSettings::SetString(LPCSTR name, LPCSTR value) {
  if (!m_bOpen) return FALSE;
  CString path;
  MakeKeyPath(name, path);
  // The handle serves only to make the key exist; the value is then written by path.
  if (RegCreateKey(HKEY_CLASSES_ROOT, path, &m_hCreatedKey) != ERROR_SUCCESS) return FALSE;
  BOOL ok = RegSetValue(HKEY_CLASSES_ROOT, path, REG_SZ, value, static_cast<DWORD>(std::strlen(value))) == ERROR_SUCCESS;
  // The close stands before the && so that it also runs when the write failed.
  ok = RegCloseKey(m_hCreatedKey) == ERROR_SUCCESS && ok;
  m_hCreatedKey = 0;
  return ok;
}

BOOL CERegSettings::SetInt(LPCSTR name, LONG value) {
  if (!m_bOpen) return FALSE;
  BOOL ok = FALSE;
  TRY { ok = SetString(name, UnsignedText(value)); }
  CATCH(CMemoryException, e) { ok = FALSE; }
  END_CATCH
  return ok;
}
