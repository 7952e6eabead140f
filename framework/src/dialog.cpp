/*
 * Runs modal and modeless dialogs through USER while their messages go through the framework's
 * message maps. DoModal and Create leave the object in t_dialog and ask USER for the window;
 * FrameworkDlgProc then ties the new handle to that object and hands the init message to
 * OnInitDialog. The default OK and Cancel handlers call EndDialog with their own ids, and that
 * value comes back from DoModal.
 */
#include <framework/app.h>
#include <framework/dialog.h>
#include <framework/gdiobjects.h>

#include <win16.h>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

constexpr UINT kWmInitDialog = 0x0110;

// The dialog that DoModal or Create is making: the first message its
// dialog procedure sees binds it.
thread_local CDialog* t_dialog = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_WM_CTLCOLOR()
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_lpDialogTemplate(MAKEINTRESOURCE(templateId)), m_pParentWnd(parent) {}

CDialog::CDialog(LPCSTR templateName, CWnd* parent)
    : m_lpDialogTemplate(templateName), m_pParentWnd(parent) {}

BOOL FrameworkDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  // The dialog's window procedure becomes the framework's at its first
  // message, so everything after goes through the message maps, and USER's
  // dialog procedure does the default processing.
  if (t_dialog && !CWnd::FromHandlePermanent(hwnd)) {
    CDialog* dlg = t_dialog;
    // Cleared before subclassing, so that a window made from here on is not bound to this dialog
    // too.
    t_dialog = nullptr;
    dlg->SubclassWindow(hwnd);
  }
  if (message != kWmInitDialog) return FALSE;
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
  // The answer goes back to USER: TRUE lets it set the focus, FALSE says the dialog has done so.
  return static_cast<CDialog*>(wnd)->OnInitDialog();
}

int CDialog::DoModal() {
  m_bModal = TRUE;
  // Kept and put back afterwards, so that a dialog made while another is still waiting for its
  // first message does not lose the outer one. Putting it back also clears this one if no window
  // was ever made.
  CDialog* outer = t_dialog;
  t_dialog = this;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : 0;
  if (!owner && AfxGetMainWnd()) owner = AfxGetMainWnd()->m_hWnd;
  int result = ::DialogBoxParam(AfxGetResourceHandle(), m_lpDialogTemplate, owner,
                                                  &FrameworkDlgProc, LPARAM(0));
  t_dialog = outer;
  // The window is gone once the call returns, so a handle still held is dropped.
  if (m_hWnd) Detach();
  m_bModal = FALSE;
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDHelp = templateId;
  return Create(MAKEINTRESOURCE(templateId), parent);
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
  m_lpDialogTemplate = templateName;
  m_pParentWnd = parent;
  CDialog* outer = t_dialog;
  t_dialog = this;
  HWND h = ::CreateDialogParam(AfxGetResourceHandle(), templateName,
                                                 parent ? parent->m_hWnd : HWND(0),
                                                 &FrameworkDlgProc, LPARAM(0));
  t_dialog = outer;
  // Normally the dialog procedure has bound the handle already; this covers the case where it has
  // not, without subclassing twice.
  if (h && m_hWnd != h) SubclassWindow(h);
  return h != 0;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

HBRUSH CDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  enum { kMsgBox = 0, kButton = 3, kDialog = 4, kStatic = 6 };
  CWinApp* app = AfxGetApp();
  bool ours = ctlColor == kMsgBox || ctlColor == kButton || ctlColor == kDialog || ctlColor == kStatic;
  // Control types outside these four, or an application without a dialog brush, get the colours of
  // CWnd.
  if (!app || !app->m_hDialogBrush || !ours || !dc) return CWnd::OnCtlColor(dc, wnd, ctlColor);
  dc->SetBkColor(app->m_dialogBackground);
  dc->SetTextColor(app->m_dialogText);
  return app->m_hDialogBrush;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (m_bModal || !m_hWnd) return FALSE;  // a modal dialog's loop does this itself
  if (msg->message < 0x0100 || msg->message > 0x0108) return FALSE;  // keys only
  // The focus is usually on a control, so keys sent to the dialog's children count as well.
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  return ::IsDialogMessage(m_hWnd, msg);
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
