/*
 * Keeps a document's views, title, path and modified state, and carries out its open, save and
 * close commands. The list holds plain view pointers and each view points back; AddView,
 * RemoveView and the destructor keep the two sides in step. Opening and saving run Serialize over
 * an archive on a file, and failures end in a message box and FALSE. The save commands and the
 * save question meet in DoSave, which asks for a name when it has none.
 */
#include <framework/app.h>
#include <framework/archive.h>
#include <framework/document.h>
#include <framework/file.h>

#include <win16.h>

#include <win16/commdlg.h>
#include <win16/drives.h>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  // Views outliving their document forget it.
  for (POSITION p = m_viewList.GetHeadPosition(); p;)
    static_cast<CView*>(m_viewList.GetNext(p))->m_pDocument = nullptr;
  m_viewList.RemoveAll();
  // The template must drop its pointer before this object is gone.
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR title) {
  m_strTitle = title;
  for (POSITION p = GetFirstViewPosition(); p;) {
    CView* view = GetNextView(p);
    if (!view->m_hWnd) continue;
    if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::SetPathName(LPCSTR path, BOOL addToRecent) {
  std::string full;
  // The path is stored in full when it can be worked out, otherwise as given.
  m_strPathName = win16::dos::FullPath(path ? path : "", &full) ? CString(full.c_str()) : CString(path);
  // In "C:\DOC\A.TXT" the last backslash is at 6, so the title is "A.TXT". Without one the cut is
  // -1 and the whole name is used.
  int cut = m_strPathName.ReverseFind('\\');
  SetTitle(m_strPathName.Mid(cut + 1));
  if (addToRecent && AfxGetApp()) AfxGetApp()->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* view) {
  // A view that makes its window twice announces itself twice.
  if (!m_viewList.Find(view)) m_viewList.AddTail(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  if (POSITION p = m_viewList.Find(view)) m_viewList.RemoveAt(p);
  view->m_pDocument = nullptr;
}

CView* CDocument::GetNextView(POSITION& pos) const {
  return static_cast<CView*>(const_cast<CPtrList&>(m_viewList).GetNext(pos));
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (POSITION p = GetFirstViewPosition(); p;) {
    CView* view = GetNextView(p);
    // The sender is skipped because it made the change itself; a null sender updates every view.
    if (view != sender) view->OnUpdate(sender, hint, hintObject);
  }
}

BOOL CDocument::OnNewDocument() {
  // The title is left alone here; CSingleDocTemplate sets it before this call.
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR path) {
  CFile file;
  CFileException fe;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
    ReportSaveLoadException(path, &fe, FALSE, 0);
    return FALSE;
  }
  // The old contents go only once the file is open, so a wrong path loses nothing.
  DeleteContents();
  SetModifiedFlag(TRUE);  // a half-read document counts as changed
  TRY {
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
    file.Close();
  }
  CATCH_ALL(e) {
    file.Abort();
    DeleteContents();
    ReportSaveLoadException(path, e, FALSE, 0);
    return FALSE;
  }
  END_CATCH_ALL
  SetModifiedFlag(FALSE);
  // Set only after a complete read, so a failed open keeps the earlier path and title.
  SetPathName(path);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR path) {
  CFile file;
  CFileException fe;
  if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe)) {
    ReportSaveLoadException(path, &fe, TRUE, 0);
    return FALSE;
  }
  // Both closes are inside the TRY, so an error in writing the last buffered data is caught as
  // well. The archive flag keeps its destructor from flushing while an exception unwinds.
  TRY {
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
    file.Close();
  }
  CATCH_ALL(e) {
    file.Abort();
    ReportSaveLoadException(path, e, TRUE, 0);
    return FALSE;
  }
  END_CATCH_ALL
  SetModifiedFlag(FALSE);
  return TRUE;
}

namespace {
// A framework text of the string table with %1 filled in, or the given one.
CString FrameworkText(UINT id, LPCSTR fallback, LPCSTR arg) {
  CString format;
  // A failed load leaves format empty, and the fallback takes its place.
  if (!format.LoadString(id)) format = fallback;
  CString text;
  AfxFormatStrings(text, format, &arg, 1);
  return text;
}
}  // namespace

void CDocument::ReportSaveLoadException(LPCSTR path, CException*, BOOL saving, UINT) {
  CString text = saving ? FrameworkText(AFX_IDP_FAILED_TO_SAVE_DOC, "Kan inte spara filen %1.", path)
                        : FrameworkText(AFX_IDP_FAILED_TO_OPEN_DOC, "Kan inte \xF6ppna filen %1.", path);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

void CDocument::OnCloseDocument() {
  BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the frames' destruction must not delete us early
  while (!m_viewList.IsEmpty()) {
    CView* view = static_cast<CView*>(m_viewList.GetHead());
    CFrameWnd* frame = view->m_hWnd ? view->GetParentFrame() : nullptr;
    if (frame && frame->m_hWnd) {
      frame->DestroyWindow();
      // Each pass has to shorten the list or the loop would not end, so a view still listed after
      // its frame is destroyed is taken out here. Find compares pointers only and does not touch
      // the view.
      if (m_viewList.Find(view)) RemoveView(view);
    } else {
      RemoveView(view);
    }
  }
  m_bAutoDelete = autoDelete;
  // Called before the delete, while overrides in derived classes can still run.
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

// TRUE means that the caller may go on to close or replace the document; FALSE means that the user
// cancelled or the save failed.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
  CString prompt = FrameworkText(AFX_IDP_ASK_TO_SAVE, "Vill du spara \xE4ndringarna i %1?", name);
  switch (AfxMessageBox(prompt, 0x0003 | MB_ICONEXCLAMATION)) {  // yes, no, cancel
    case 2:  // cancel
      return FALSE;
    case 6:  // yes
      return DoSave(m_strPathName.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_strPathName), FALSE);
    default:  // no, or no box could be shown
      return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

BOOL CDocument::DoSave(LPCSTR path, BOOL replace) {
  // A copy, because the prompt fills in the name and path may point into m_strPathName, which
  // SetPathName replaces.
  CString name = path ? path : "";
  if (name.IsEmpty() || replace) {
    if (name.IsEmpty()) name = m_strTitle;
    CWinApp* app = AfxGetApp();
    if (!app || !app->DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate)) return FALSE;
  }
  if (!OnSaveDocument(name)) return FALSE;
  // The new path is taken over only after the save succeeded, so a failed Save As keeps the old
  // one.
  if (replace || m_strPathName.IsEmpty()) SetPathName(name);
  return TRUE;
}

void CDocument::Serialize(CArchive&) {}

void CDocument::OnFileSave() {
  DoSave(m_strPathName.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_strPathName), FALSE);
}
void CDocument::OnFileSaveAs() { DoSave(nullptr, TRUE); }
void CDocument::OnFileClose() {
  // OnCloseDocument may delete this object, so nothing may use it afterwards.
  if (SaveModified()) OnCloseDocument();
}
