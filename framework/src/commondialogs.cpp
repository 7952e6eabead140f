/*
 * Wraps the system's file and font dialogs as CDialog classes. The constructor fills the COMMDLG
 * structure, DoModal runs the dialog, and the shared hook binds the system's window to the C++
 * object and passes notifications to its virtual methods. The structure points into members of the
 * object, which must therefore stay in place until DoModal returns.
 */
#include <cstring>

#include <framework/app.h>
#include <framework/commondialogs.h>

#include <win16.h>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

namespace {

constexpr UINT kWmInitDialog = 0x0110;

// The dialog whose DoModal is running COMMDLG: the first message the hook
// sees binds the window to it.
thread_local CDialog* t_pending = nullptr;

HWND OwnerOf(CWnd* parent) {
  // Without a parent the main window owns the dialog, if there is one.
  if (parent) return parent->m_hWnd;
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : HWND(0);
}

BOOL AppHasHelp() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszHelpFilePath && *app->m_pszHelpFilePath;
}

}  // namespace

UINT FrameworkCommonDialogHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // t_pending is cleared before the binding, so messages arriving meanwhile and later windows
  // cannot bind to the same object again.
  if (t_pending && !CWnd::FromHandlePermanent(hwnd)) {
    CDialog* dlg = t_pending;
    t_pending = nullptr;
    dlg->SubclassWindow(hwnd);
  }
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd) return 0;
  if (message == kWmInitDialog) {
    // TRUE lets Windows set the initial focus.
    if (!wnd->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
    return static_cast<UINT>(static_cast<CDialog*>(wnd)->OnInitDialog());
  }
  // Registered messages have numbers from 0xC000 up. Returning 0 leaves a message to the dialog's
  // standard handling.
  if (message < 0xC000 || !wnd->IsKindOf(RUNTIME_CLASS(CFileDialog))) return 0;
  auto* dlg = static_cast<CFileDialog*>(wnd);
  if (message == RegisterWindowMessage(FILEOKSTRING)) return static_cast<UINT>(dlg->OnFileNameOK());
  if (message == RegisterWindowMessage(LBSELCHSTRING)) {
    dlg->OnLBSelChangedNotify(wParam, LOWORD(lParam), HIWORD(lParam));
    return 0;
  }
  if (message == RegisterWindowMessage(SHAREVISTRING))
    return dlg->OnShareViolation(reinterpret_cast<LPCSTR>(lParam));
  return 0;
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : m_ofn{}, m_bOpenFileDialog(openFileDialog) {
  m_pParentWnd = parent;
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  if (defExt) {
    // Kept in a member because lpstrDefExt only points to the text.
    m_defExt = defExt;
    m_ofn.lpstrDefExt = m_defExt;
  }
  m_ofn.Flags = flags | OFN_ENABLEHOOK | (AppHasHelp() ? OFN_SHOWHELP : 0);
  m_ofn.lpfnHook = &FrameworkCommonDialogHook;
  m_ofn.hInstance = AfxGetResourceHandle();
  if (fileName) std::strncpy(m_szFileName, fileName, sizeof m_szFileName - 1);
  if (filter) {
    // Copies the terminating null too, and one more is added below, so the list ends in two nulls
    // even without a closing bar: "Text|*.txt" becomes Text, null, *.txt, null, null.
    m_filter.assign(filter, filter + std::strlen(filter) + 1);
    for (char& c : m_filter)
      if (c == '|') c = '\0';
    m_filter.push_back('\0');
    m_ofn.lpstrFilter = m_filter.data();
  }
}

int CFileDialog::DoModal() {
  m_bModal = TRUE;
  if (!m_ofn.hwndOwner) m_ofn.hwndOwner = OwnerOf(m_pParentWnd);
  // Saved and put back after the call, so a dialog started inside another does not lose the outer
  // one's pending binding. The restore also clears this object if the hook never ran.
  CDialog* outer = t_pending;
  t_pending = this;
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
  t_pending = outer;
  // The system's window is finished by now, so the object lets go of its handle.
  if (m_hWnd) Detach();
  m_bModal = FALSE;
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : ""); }

CString CFileDialog::GetFileName() const {
  CString path = GetPathName();
  int slash = path.ReverseFind('\\');
  return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  // Works on the file name alone, so a dot in a directory does not count: C:\A.B\README has no
  // extension.
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

void CFileDialog::OnOK() { Default(); }
void CFileDialog::OnCancel() { Default(); }
// Makes the system show its standard sharing warning.
UINT CFileDialog::OnShareViolation(LPCSTR) { return OFN_SHAREWARN; }
// FALSE accepts the name; a nonzero result from an override keeps the dialog open.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnLBSelChangedNotify(UINT, UINT, UINT) {}

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CWnd* parent) : m_cf{}, m_lf{} {
  m_pParentWnd = parent;
  m_cf.lStructSize = sizeof m_cf;
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = flags | CF_ENABLEHOOK | (AppHasHelp() ? CF_SHOWHELP : 0);
  m_cf.lpfnHook = &FrameworkCommonDialogHook;
  m_cf.hInstance = AfxGetResourceHandle();
  if (initial) {
    // A copy, so the caller's LOGFONT is not altered. The flag makes the dialog start from it.
    m_lf = *initial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
}

// Binds and releases its window in the same way as CFileDialog::DoModal.
int CFontDialog::DoModal() {
  m_bModal = TRUE;
  if (!m_cf.hwndOwner) m_cf.hwndOwner = OwnerOf(m_pParentWnd);
  CDialog* outer = t_pending;
  t_pending = this;
  BOOL ok = ::ChooseFont(&m_cf);
  t_pending = outer;
  if (m_hWnd) Detach();
  m_bModal = FALSE;
  return ok ? IDOK : IDCANCEL;
}

CString CFontDialog::GetFaceName() const { return CString(m_lf.lfFaceName); }

void CFontDialog::OnOK() { Default(); }
void CFontDialog::OnCancel() { Default(); }
