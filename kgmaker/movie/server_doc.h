// CServerDoc: the base of the movie document that the OLE 1 server works
// on. So far it keeps only whether the document is registered with the
// server, and under which path.
#pragma once

#include <framework.h>

class CServerDoc : public CDocument {
  DECLARE_DYNCREATE(CServerDoc)
 public:
  CServerDoc() = default;

  void RegisterServerDoc(LPCSTR path);
  void Revoke();
  BOOL IsRegistered() const { return m_registered; }
  const CString& GetRegisteredPath() const { return m_registeredPath; }

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_registered = FALSE;
  CString m_registeredPath;
};
