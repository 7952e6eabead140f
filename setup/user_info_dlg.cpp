/*
 * Runs the step in a window the constructor creates: OnInitDialog fills the two fields, and OnOK
 * hands them to the application object before moving on. The proposals are read from the weakest
 * source to the strongest, each result serving as the default of the next read.
 */
#include "user_info_dlg.h"

#include <framework/app.h>
#include <framework/menu.h>

#include "foundation/regsettings.h"
#include "resources/setup_ids.h"
#include "setup_app.h"
#include "setup_steps.h"
#include "user_name_library.h"

namespace {

CString ReadField(LPCSTR file, LPCSTR section, LPCSTR key, LPCSTR def) {
  char value[CKGUserInfoDlg::kMaxField + 1] = {};
  GetPrivateProfileString(section, key, def, value, sizeof value, file);
  return CString(value);
}

// EM_LIMITTEXT restrains typing but not SetDlgItemText, so a longer registry value is cut here: 45
// characters become 40.
CString Cut(const CString& text) {
  return text.GetLength() > CKGUserInfoDlg::kMaxField ? text.Left(CKGUserInfoDlg::kMaxField) : text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKGUserInfoDlg, CEDialog)
END_MESSAGE_MAP()

CKGUserInfoDlg::CKGUserInfoDlg() : CEDialog(IDD_USER_INFO) { Create(IDD_USER_INFO, AfxGetMainWnd()); }

CKGUserInfoDlg::~CKGUserInfoDlg() = default;

BOOL CKGUserInfoDlg::OnInitDialog() {
  CEDialog::OnInitDialog();
  m_placement.CenterOnParent(m_hWnd);
  ApplyStepFont(*this, {IDC_USER_INTRO});
  if (CMenu* system = GetSystemMenu(FALSE)) system->DeleteMenu(SC_CLOSE, MF_BYCOMMAND);
  SendDlgItemMessage(m_hWnd, IDC_USER_NAME, EM_LIMITTEXT, kMaxField, 0);
  SendDlgItemMessage(m_hWnd, IDC_COMPANY_NAME, EM_LIMITTEXT, kMaxField, 0);
  CKGSetupApp* app = GetSetupApp();
  if (!app) return TRUE;

  CString proposal;
  {
    CKGUserNameLibrary names;
    names.Load();
    if (names.IsBound()) {
      names.GetUserName(proposal);
      names.Unload();
      // Records only that the service was bound; the name it gave may still be empty, and then
      // MERVO.INI is asked.
      app->SetInstallUserNames(0);
    } else {
      app->SetInstallUserNames(1);
    }
  }
  if (proposal.IsEmpty()) proposal = ReadField(app->m_mervoIni, app->m_sectionUserNames, "EMailUser", "");

  CERegSettings reg;
  reg.Open();
  reg.SetBaseKey(app->m_movieTypeId + "\\" + app->m_keyUserInfo + "\\");
  CString name = ReadField(app->m_kgmakerIni, app->m_sectionUserInfo, app->m_keyUserName, proposal);
  // name is both default and output, so the default goes in as a separate copy that writing the
  // result cannot change.
  reg.GetString(app->m_keyUserName, name, CString(name));
  SetDlgItemText(m_hWnd, IDC_USER_NAME, Cut(name));
  CString company = ReadField(app->m_kgmakerIni, app->m_sectionUserInfo, app->m_keyCompanyName, "");
  reg.GetString(app->m_keyCompanyName, company, CString(company));
  SetDlgItemText(m_hWnd, IDC_COMPANY_NAME, Cut(company));
  reg.Close();
  return TRUE;
}

void CKGUserInfoDlg::OnOK() {
  char name[kMaxField + 1] = {};
  char company[kMaxField + 1] = {};
  GetDlgItemText(m_hWnd, IDC_USER_NAME, name, sizeof name);
  GetDlgItemText(m_hWnd, IDC_COMPANY_NAME, company, sizeof company);
  // Only emptiness is tested, so a field of spaces passes. With a name but no company the focus
  // goes to the company; with both empty it goes to the name.
  if (!name[0] || !company[0]) {
    AfxMessageBox(IDS_NAME_AND_COMPANY, MB_OK);
    ::SetFocus(::GetDlgItem(m_hWnd, name[0] ? IDC_COMPANY_NAME : IDC_USER_NAME));
    return;
  }
  if (CKGSetupApp* app = GetSetupApp()) {
    TRY {
      app->SetUserName(name);
      app->SetCompanyName(company);
    }
    CATCH(CMemoryException, e) {}
    END_CATCH
  }
  FinishStep(*this, kStepProgramDir);
}

void CKGUserInfoDlg::OnCancel() { QuitFromStep(*this); }
