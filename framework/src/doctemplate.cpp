/*
 * Ties a document class, a frame class and a view class to one resource id and creates objects
 * from them. The single-document template keeps its one document in m_pOnlyDoc: OpenDocumentFile
 * reuses it or makes a document and then a frame, fills the document, and updates the frame last.
 * AddDocument and RemoveDocument keep the pointers between template and document in step, and the
 * document's destructor calls the latter. Saving and closing reach the documents through
 * GetFirstDocPosition and GetNextDoc.
 */
#include <framework/app.h>
#include <framework/document.h>

#include <win16.h>

#include "resources_internal.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId),
      m_pDocClass(docClass),
      m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {
  std::string text;
  fw::detail::LoadStringResource(resourceId, &text);
  m_strDocStrings = text.c_str();
}

// The resource string holds fields split by newlines, counted from 0. With "A\nB\nC" and index 1
// the loop leaves "B\nC", the cut is at 1 and part is "B". A field that is missing or empty gives
// FALSE and an empty part.
BOOL CDocTemplate::GetDocString(CString& part, DocStringIndex index) const {
  CString rest = m_strDocStrings;
  for (int i = 0; i < index; ++i) {
    int cut = rest.Find('\n');
    if (cut < 0) {
      part.Empty();
      return FALSE;
    }
    rest = rest.Mid(cut + 1);
  }
  int cut = rest.Find('\n');
  part = cut < 0 ? rest : rest.Left(cut);
  return !part.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* doc) { doc->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* made = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  if (!made) return nullptr;
  // The class is chosen at run time, so the type is checked before the static cast.
  if (!made->IsKindOf(RUNTIME_CLASS(CDocument))) {
    delete made;
    return nullptr;
  }
  auto* doc = static_cast<CDocument*>(made);
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* made = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  if (!made || !made->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    // Handles both failures, as deleting a null pointer does nothing.
    delete made;
    return nullptr;
  }
  auto* frame = static_cast<CFrameWnd*>(made);
  if (!frame->LoadFrame(m_nIDResource, 0x00CF0000L | FWS_ADDTOTITLE, nullptr, &context)) {
    if (!frame->m_hWnd) delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  frame->InitialUpdateFrame(doc, makeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  // Stops at the first document that refuses; those saved before it stay saved.
  for (POSITION p = GetFirstDocPosition(); p;)
    if (!GetNextDoc(p)->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // GetNextDoc moves p on before the document closes, since closing may delete it.
  for (POSITION p = GetFirstDocPosition(); p;) GetNextDoc(p)->OnCloseDocument();
}

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                                       const CRuntimeClass* frameClass,
                                       const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // Closing may delete the document, whose destructor calls back into this template, so it is done
  // while the derived part still exists.
  if (m_pOnlyDoc) m_pOnlyDoc->OnCloseDocument();
}

void CSingleDocTemplate::AddDocument(CDocument* doc) {
  CDocTemplate::AddDocument(doc);
  m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
  CDocTemplate::RemoveDocument(doc);
  // Another document leaving must not make the template forget its current one.
  if (m_pOnlyDoc == doc) m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const {
  // The position is only a mark that is not null. GetNextDoc clears it after one step, so a loop
  // over the documents runs once.
  return m_pOnlyDoc ? reinterpret_cast<POSITION>(1) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& pos) const {
  CDocument* doc = pos ? m_pOnlyDoc : nullptr;
  pos = nullptr;
  return doc;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible) {
  // One document: it is reused, its frame too, after the save question.
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (doc) {
    // A cancelled or failed save leaves the old document open and unchanged.
    if (!doc->SaveModified()) return nullptr;
    POSITION p = doc->GetFirstViewPosition();
    if (p) frame = doc->GetNextView(p)->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) {
      AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
      return nullptr;
    }
    created = true;
    frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
      delete doc;
      return nullptr;
    }
  }
  CWinApp* app = AfxGetApp();
  if (created && app && !app->m_pMainWnd) app->m_pMainWnd = frame;

  if (!path) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      if (created && frame) frame->DestroyWindow();
      return nullptr;
    }
  } else {
    BOOL wasModified = doc->IsModified();
    // The flag is cleared to serve as a probe. CDocument::OnOpenDocument sets it once the old
    // contents are dropped, so after a failure a flag still clear means that the old document is
    // intact, and its earlier state is put back.
    doc->SetModifiedFlag(FALSE);
    if (!doc->OnOpenDocument(path)) {
      if (created && frame) {
        frame->DestroyWindow();
      } else if (!doc->IsModified()) {
        doc->SetModifiedFlag(wasModified);
      } else {
        // A failed open emptied the old document: start an empty one.
        SetDefaultTitle(doc);
        doc->OnNewDocument();
      }
      return nullptr;
    }
    // The document named itself in OnOpenDocument: a document that opens a
    // file as something new (an import) keeps no path.
  }
  // Comes last, so that the frame and its views start with a filled document.
  if (frame) InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title = "Namnl\xF6s";
  doc->SetTitle(title);
}
