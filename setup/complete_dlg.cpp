/*
 * Shows how the installation ended and closes the installer when dismissed. OnInitDialog turns the
 * app's transfer outcome into two texts through OutcomeTexts and puts them in the dialog; OnOK and
 * OnCancel both lead to a WM_CLOSE for the frame window.
 */
#include "complete_dlg.h"

#include <framework/app.h>
#include <framework/menu.h>

#include "resources/setup_ids.h"
#include "setup_app.h"
#include "setup_steps.h"

BEGIN_MESSAGE_MAP(CKGSetupCompleteDlg, CEDialog)
END_MESSAGE_MAP()

CKGSetupCompleteDlg::CKGSetupCompleteDlg() : CEDialog(IDD_COMPLETE) { Create(IDD_COMPLETE, AfxGetMainWnd()); }

CKGSetupCompleteDlg::~CKGSetupCompleteDlg() = default;

void CKGSetupCompleteDlg::OutcomeTexts(WORD outcome, CString& outcomeText, CString& adviceText) {
  outcomeText = "";
  adviceText = "";
  switch (outcome) {
    case 0: {
      outcomeText.LoadString(IDS_INSTALLED);
      CString use, insert, type;
      use.LoadString(IDS_HOW_TO_USE);
      type.LoadString(IDS_MOVIE_TYPE_NAME);
      // The movie type's name fills the %1 of the insert text.
      AfxFormatString1(insert, IDS_HOW_TO_INSERT, type);
      adviceText = use + insert;
      break;
    }
    case 1:
    case 2:
    case 3:
      outcomeText.LoadString(outcome == 1 ? IDS_CANCELLED : outcome == 2 ? IDS_NOT_INSTALLED : IDS_PARTLY_INSTALLED);
      adviceText.LoadString(IDS_RUN_AGAIN);
      break;
    // Other values, such as the 0xFFFF passed when there is no app, leave both texts empty.
    default:
      break;
  }
}

BOOL CKGSetupCompleteDlg::OnInitDialog() {
  CEDialog::OnInitDialog();
  m_placement.CenterOnParent(m_hWnd);
  ApplyStepFont(*this, {IDC_ADVICE});
  if (CMenu* system = GetSystemMenu(FALSE)) system->DeleteMenu(SC_CLOSE, MF_BYCOMMAND);
  CKGSetupApp* app = GetSetupApp();
  CString outcome, advice;
  OutcomeTexts(app ? app->GetTransferOutcome() : 0xFFFF, outcome, advice);
  SetDlgItemText(m_hWnd, IDC_OUTCOME, outcome);
  SetDlgItemText(m_hWnd, IDC_ADVICE, advice);
  return TRUE;
}

// Posted, so the handler returns before the frame window handles the close.
void CKGSetupCompleteDlg::OnOK() { ::PostMessage(SetupFrameWindow(), WM_CLOSE, 0, 0); }

void CKGSetupCompleteDlg::OnCancel() { OnOK(); }
