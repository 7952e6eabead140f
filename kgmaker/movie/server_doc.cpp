/*
 * Keeps the registered flag and path in step; a null path is stored as an empty one.
 */
#include "server_doc.h"

IMPLEMENT_DYNCREATE(CServerDoc, CDocument)

BEGIN_MESSAGE_MAP(CServerDoc, CDocument)
END_MESSAGE_MAP()

void CServerDoc::RegisterServerDoc(LPCSTR path) {
  m_registered = TRUE;
  m_registeredPath = path ? path : "";
}

void CServerDoc::Revoke() {
  m_registered = FALSE;
  m_registeredPath.Empty();
}
