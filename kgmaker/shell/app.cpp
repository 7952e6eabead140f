#include "shell/app.h"

#include <memory>

#include "dialogs/movie_dialogs.h"
#include "foundation/stringutil.h"

#include <win16.h>

#include <framework/window.h>

#include <foundation/kgexception.h>

#include "module_loader.h"
#include "resources/resource.h"
#include "stage.h"

CKGApp::CKGApp() {
  m_playHotkey.SetKey(IDS_KEY_SPACE, FALSE);
  m_pauseHotkey.SetKey(IDS_KEY_SPACE, FALSE);
  m_recordHotkey.SetKey(IDS_KEY_F12, FALSE);
  m_stopHotkey.SetKey(IDS_KEY_ESC, FALSE);
  m_logoHotkey.SetKey(IDS_KEY_F12, TRUE);
  m_clearHotkey.SetKey(IDS_KEY_F3, FALSE);
  m_prevHotkey.SetKey(IDS_KEY_F5, FALSE);
  m_nextHotkey.SetKey(IDS_KEY_F2, FALSE);
}

CKGApp::~CKGApp() = default;

CKGModuleLoader* CKGApp::GetModuleLoader() {
  if (!m_pModuleLoader) m_pModuleLoader = std::make_unique<CKGModuleLoader>(m_hInstance, "KINOGLYPH");
  return m_pModuleLoader.get();
}

CKGApp* GetKGApp() { return dynamic_cast<CKGApp*>(AfxGetApp()); }

BOOL CKGApp::InitApplication() {
  static constexpr UINT kProgramCursors[kCursorCount] = {207, 0,   199, 200, 201, 202,
                                                         203, 204, 205, 206, 218, 221};
  for (int i = 0; i < kCursorCount; ++i)
    m_cursors[i] = i == 1 ? LoadStandardCursor(IDC_ARROW) : LoadCursor(kProgramCursors[i]);
  return TRUE;
}

void CKGApp::SetAppCursor(int index) {
  if (index < 0 || index >= kCursorCount || !m_cursors[index]) return;
  m_replacedCursor = ::SetCursor(m_cursors[index]);
}

HCURSOR CKGApp::GetAppCursor(int index) const {
  return index >= 0 && index < kCursorCount ? m_cursors[index] : HCURSOR(0);
}

void CKGApp::OnHelpSearch() {
  if (m_pMainWnd)
    m_pMainWnd->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  static const char kEmptyKey[] = "";
  WinHelp(win16::kernel::FarAddressOf(kEmptyKey), HELP_PARTIALKEY);
}

CKGStage* GetCurrentStage() {
  CWinApp* app = AfxGetApp();
  if (!app || !app->m_pMainWnd || !app->m_pMainWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return nullptr;
  CDocument* doc = static_cast<CFrameWnd*>(app->m_pMainWnd)->GetActiveDocument();
  return doc && doc->IsKindOf(RUNTIME_CLASS(CKGStage)) ? static_cast<CKGStage*>(doc) : nullptr;
}

BOOL CKGApp::OnIdle(LONG count) {
  BOOL more = CWinApp::OnIdle(count);
  if (CKGStage* stage = CKGStage::GetCurrent()) stage->RunPlayLoop();
  return more;
}

namespace {

void ShowWithFile(UINT id, LPCSTR fileName) {
  CString text;
  AfxFormatString1(text, id, fileName ? fileName : "");
  AfxMessageBox(text, MB_OK, 0);
}

// Part n of a text whose parts are separated by line ends; empty when the
// text has fewer parts.
CString SubString(const CString& text, int n) {
  int start = 0;
  for (; n > 0; --n) {
    int end = text.Mid(start).Find('\n');
    if (end < 0) return CString();
    start += end + 1;
  }
  CString rest = text.Mid(start);
  int end = rest.Find('\n');
  return end < 0 ? rest : rest.Left(end);
}

}  // namespace

void CKGApp::ReportException(CException* e, LPCSTR fileName) {
  if (!e) return;
  if (e->IsKindOf(RUNTIME_CLASS(CKinoglyphException))) {
    switch (static_cast<CKinoglyphException*>(e)->m_code) {
      case KGERR_BAD_FILE: ShowWithFile(IDS_ERR_BAD_FILE, fileName); break;
      case KGERR_NEWER_VERSION: ShowWithFile(IDS_ERR_NEWER_VERSION, fileName); break;
      case KGERR_PACKED_MODULE_MISSING: ShowWithFile(IDS_ERR_PACKED_MODULE, fileName); break;
      case KGERR_PLAYER_MISSING: ShowWithFile(IDS_ERR_PLAYER_MISSING, fileName); break;
      case KGERR_NO_SOUND: ShowWithFile(IDS_ERR_NO_SOUND_DATA, fileName); break;
      case KGERR_SOUND_CONVERSION: ShowWithFile(IDS_ERR_SOUND_CONVERSION, fileName); break;
      case KGERR_DISK_FULL: AfxMessageBox(IDS_ERR_DISK_FULL); break;
      default: break;
    }
    return;
  }
  if (e->IsKindOf(RUNTIME_CLASS(CFileException))) {
    switch (static_cast<CFileException*>(e)->m_cause) {
      case CFileException::none: break;
      case CFileException::fileNotFound: ShowWithFile(IDS_FILE_NOT_FOUND, fileName); break;
      case CFileException::badPath: ShowWithFile(IDS_FILE_BAD_PATH, fileName); break;
      case CFileException::tooManyOpenFiles: AfxMessageBox(IDS_FILE_TOO_MANY_OPEN); break;
      case CFileException::accessDenied: ShowWithFile(IDS_FILE_ACCESS_DENIED, fileName); break;
      case CFileException::invalidFile: ShowWithFile(IDS_FILE_INVALID, fileName); break;
      case CFileException::directoryFull: AfxMessageBox(IDS_FILE_DIRECTORY_FULL); break;
      case CFileException::badSeek: ShowWithFile(IDS_FILE_BAD_SEEK, fileName); break;
      case CFileException::hardIO: ShowWithFile(IDS_FILE_HARD_IO, fileName); break;
      case CFileException::sharingViolation: ShowWithFile(IDS_FILE_SHARING, fileName); break;
      case CFileException::lockViolation: ShowWithFile(IDS_FILE_LOCKING, fileName); break;
      case CFileException::diskFull: ShowWithFile(IDS_FILE_DISK_FULL, fileName); break;
      case CFileException::endOfFile: ShowWithFile(IDS_FILE_END_OF_FILE, fileName); break;
      default: ShowWithFile(IDS_FILE_GENERIC, fileName); break;
    }
    return;
  }
  if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
    AfxMessageBox(IDS_ERR_NO_MEMORY);
    return;
  }
  AfxMessageBox(IDS_ERR_ACTIVITY);
}

void CKGApp::RemoveFromRecentFileList(LPCSTR path) {
  CString target(path ? path : "");
  target.MakeUpper();
  int kept = 0;
  for (int i = 0; i < FW_MRU_COUNT; ++i) {
    m_strRecentFiles[i].MakeUpper();
    if (m_strRecentFiles[i] == target) m_strRecentFiles[i].Empty();
    if (!m_strRecentFiles[i].IsEmpty()) m_strRecentFiles[kept++] = m_strRecentFiles[i];
  }
  for (int i = kept; i < FW_MRU_COUNT; ++i) m_strRecentFiles[i].Empty();
}

BOOL CKGApp::DoPromptFileName(CString& fileName, UINT, DWORD flags, BOOL open, CDocTemplate*) {
  CString filter;
  filter.LoadString(open ? IDS_OPEN_FILTER : IDS_SAVE_FILTER);
  const DWORD base = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  std::unique_ptr<CEFileDialog> dialog;
  if (open) dialog = std::make_unique<CKGMovieOpenDlg>(TRUE, nullptr, fileName, base, filter, m_pMainWnd);
  else dialog = std::make_unique<CKGMovieSaveDlg>(FALSE, nullptr, fileName, base, filter, m_pMainWnd);
  dialog->SetFilesInUse(&GetFilesInUse());
  OPENFILENAME& ofn = dialog->m_ofn;
  ofn.nFilterIndex = 1;
  ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : HWND(0);
  ofn.Flags |= flags;
  CString initialDir = m_lastMoviePath;
  ofn.lpstrInitialDir = initialDir.IsEmpty() ? nullptr : static_cast<LPCSTR>(initialDir);
  ofn.hInstance = AfxGetResourceHandle();
  if (open) {
    dialog->SetHelpContext(1040);
    ofn.lpTemplateName = MAKEINTRESOURCE(IDD_MOVIE_OPEN);
    ofn.Flags |= OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST;
  } else {
    dialog->SetHelpContext(1080);
    ofn.lpTemplateName = MAKEINTRESOURCE(IDD_MOVIE_SAVE);
    ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST |
                 OFN_CREATEPROMPT | OFN_NOTESTFILECREATE;
  }
  SetDialogActive(TRUE);
  BOOL ok = dialog->DoModal() == IDOK;
  fileName = dialog->GetPathName();
  SetDialogActive(FALSE);
  if (ok) {
    CString dir = fileName;
    CEStringUtil::RemoveFileName(dir);
    if (dir.GetLength() == 2 && dir[1] == ':') dir += "\\";
    SetLastMoviePath(dir);
  }
  return ok;
}

void CKGApp::LoadDocumentTypeTexts() {
  CString templateText;
  templateText.LoadString(IDR_MOVIETYPE);
  m_fileTypeId = SubString(templateText, 5);
}
