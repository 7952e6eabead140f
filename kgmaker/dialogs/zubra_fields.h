// CKGZubraFields: the binding of the document-database field library
// that shares a movie's properties with Zubra documents.
#pragma once

#include <win16.h>

class CKGZubraFields {
 public:
  // Nothing when unbound.
  void UnbindLibrary();
  // Writes the current movie's properties to the host note; 0 unbound.
  BOOL WriteAllFields();
  BOOL IsBound() const { return m_bound; }

 private:
  BOOL m_bound = FALSE;
};
