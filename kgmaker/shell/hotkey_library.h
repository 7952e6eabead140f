// CKGHotkeyLibrary: KGMAKER's binding of the hot-key filter KGKEYS01.
#pragma once

#include <win16.h>

class CKGHotkeyLibrary {
 public:
  // TRUE while the filter is bound.
  BOOL IsLoaded() const { return m_hLibrary > HINSTANCE(32); }

  HINSTANCE m_hLibrary = 0;
};
