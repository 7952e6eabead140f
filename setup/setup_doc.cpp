/*
 * Supplies the runtime classes the document template needs; the document only forwards to its base
 * and the view draws nothing.
 */
#include "setup_doc.h"

IMPLEMENT_DYNCREATE(CKGSetupDoc, CDocument)

BEGIN_MESSAGE_MAP(CKGSetupDoc, CDocument)
END_MESSAGE_MAP()

void CKGSetupDoc::Serialize(CArchive& ar) { CDocument::Serialize(ar); }
BOOL CKGSetupDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

IMPLEMENT_DYNCREATE(CKGSetupView, CView)

BEGIN_MESSAGE_MAP(CKGSetupView, CView)
END_MESSAGE_MAP()

void CKGSetupView::OnDraw(CDC*) {}
