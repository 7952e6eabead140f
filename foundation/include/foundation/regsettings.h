// Named settings as keys of the registration database under
// HKEY_CLASSES_ROOT: one key per setting, its value the key's text.
// Integers are stored as the unsigned decimal text of their 32 bits.
//
// The store counts its opens: every Open is matched by a Close, and the
// root key is released at the last Close, so a user that opens and closes
// the application's store around a few reads leaves it open for the
// application.
#pragma once

#include <framework/cstring.h>
#include <framework/exceptions.h>
#include <win16.h>

class CERegSettings {
 public:
  CERegSettings() = default;
  ~CERegSettings() = default;  // does not close: the owner calls Close

  BOOL Open();
  // TRUE when the close succeeded, FALSE when the store was not open.
  BOOL Close();
  BOOL IsOpen() const { return m_bOpen; }

  // Prepended to every setting name as it stands: callers end it in "\".
  void SetBaseKey(LPCSTR baseKey);
  void MakeKeyPath(LPCSTR name, CString& path) const;

  // FALSE when closed or when the key is missing. Values are cut to 127
  // characters.
  BOOL QueryString(LPCSTR name, CString& value);
  // FALSE (value untouched) when closed; a missing key gives the default.
  BOOL GetString(LPCSTR name, CString& value, LPCSTR defaultValue);
  BOOL GetInt(LPCSTR name, LONG* value, LONG defaultValue);
  BOOL HasValue(LPCSTR name);
  // TRUE only when the key was created, set and closed.
  BOOL SetString(LPCSTR name, LPCSTR value);
  BOOL SetInt(LPCSTR name, LONG value);

 private:
  HKEY m_hRootKey = 0;
  HKEY m_hCreatedKey = 0;
  BOOL m_bOpen = FALSE;
  CString m_baseKey;
  int m_openCount = 0;
};
