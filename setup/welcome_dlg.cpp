/*
 * Creates its window in the constructor, prepares it in OnInitDialog, and leaves moving on or
 * quitting to the shared step helpers.
 */
#include "welcome_dlg.h"

#include <framework/app.h>
#include <framework/menu.h>

#include "resources/setup_ids.h"
#include "setup_app.h"
#include "setup_steps.h"

BEGIN_MESSAGE_MAP(CKGWelcomeDlg, CEDialog)
END_MESSAGE_MAP()

CKGWelcomeDlg::CKGWelcomeDlg() : CEDialog(IDD_WELCOME) { Create(IDD_WELCOME, AfxGetMainWnd()); }

CKGWelcomeDlg::~CKGWelcomeDlg() = default;

BOOL CKGWelcomeDlg::OnInitDialog() {
  CEDialog::OnInitDialog();
  m_placement.CenterOnParent(m_hWnd);
  ApplyStepFont(*this, {IDC_AGREEMENT, IDC_LEGAL});
  // GetSystemMenu(FALSE) gives this window's own copy of the menu, so no other window loses Close.
  if (CMenu* system = GetSystemMenu(FALSE)) system->DeleteMenu(SC_CLOSE, MF_BYCOMMAND);
  return TRUE;
}

void CKGWelcomeDlg::OnOK() { FinishStep(*this, kStepUserInfo); }

void CKGWelcomeDlg::OnCancel() { QuitFromStep(*this); }
