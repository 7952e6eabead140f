/*
 * Runs the step without any input: the constructor creates the window, OnInitDialog posts an IDOK
 * command to it, and OnOK does the work when that message arrives. OnOK writes the registration
 * entries first and the INI line second. A failure in either is reported once, and the step still
 * hands on to the next one.
 */
#include "settings_dlg.h"

#include <framework/app.h>

#include "foundation/regsettings.h"
#include "foundation/stringutil.h"
#include "resources/setup_ids.h"
#include "setup_app.h"
#include "setup_steps.h"

namespace {

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Full path of the main program: C:\KGMAKER as program directory gives C:\KGMAKER\KGMAKER.EXE.
CString MainProgramPath(const CKGSetupApp& app) {
  CString path = app.GetProgramDir();
  CEStringUtil::AddBackslash(path);
  return path + app.m_mainProgram;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKGSetupSettingsDlg, CEDialog)
END_MESSAGE_MAP()

CKGSetupSettingsDlg::CKGSetupSettingsDlg() : CEDialog(IDD_SETTINGS) {
  // Creating the window in this class's own constructor lets OnInitDialog reach the override
  // below; from a base constructor it would not.
  Create(IDD_SETTINGS, AfxGetMainWnd());
}

CKGSetupSettingsDlg::~CKGSetupSettingsDlg() = default;

BOOL CKGSetupSettingsDlg::OnInitDialog() {
  CEDialog::OnInitDialog();
  m_placement.CenterOnParent(m_hWnd);
  ApplyStepFont(*this, {});
  // The work starts once the box is on the screen.
  PostMessage(WM_COMMAND, IDOK, 0);
  return TRUE;
}

BOOL CKGSetupSettingsDlg::WriteRegistrationEntries() {
  CKGSetupApp* app = GetSetupApp();
  if (!app) return FALSE;
  CERegSettings reg;
  if (!reg.Open()) return FALSE;
  BOOL ok = TRUE;
  auto set = [&reg, &ok](LPCSTR name, LPCSTR value) {
    // A failed entry does not stop the ones after it.
    if (!reg.SetString(name, value)) ok = FALSE;
  };
  // With an empty base the names are root keys: .kgm gets the type id, and the type id gets its
  // readable name.
  reg.SetBaseKey("");
  set(app->m_movieExtension, app->m_movieTypeId);
  set(app->m_movieTypeId, Text(IDS_MOVIE_TYPE_NAME));

  // No backslash at the end here, because the names written under this base begin with one.
  reg.SetBaseKey(app->m_movieTypeId);
  CString path = MainProgramPath(*app);
  set(app->m_regServer, path);
  set(app->m_regOpenCommand, path + app->m_regEmbedSwitch);
  set(app->m_regDdeExec, app->m_regDdeOpen);
  set(app->m_regVerb0, Text(IDS_VERB_PLAY));
  set(app->m_regVerb1, Text(IDS_VERB_EDIT));
  set(app->m_regSetFormats, app->m_regSetFormatName);
  set(app->m_regRequestFormats, app->m_regRequestFormatName);

  // These names have no leading backslash, so the base ends in one.
  reg.SetBaseKey(app->m_movieTypeId + "\\" + app->m_sectionPreferences + "\\");
  set(app->m_keyLastTimeUsed, "0");
  for (const CString& key : app->m_hintKeys) set(key, "0");

  // The user information step proposes these on the next installation.
  reg.SetBaseKey(app->m_movieTypeId + "\\" + app->m_keyUserInfo + "\\");
  // An empty name is skipped, so an entry from an earlier installation is not overwritten with
  // nothing.
  if (*app->GetUserName()) set(app->m_keyUserName, app->GetUserName());
  if (*app->GetCompanyName()) set(app->m_keyCompanyName, app->GetCompanyName());
  reg.Close();
  return ok;
}

void CKGSetupSettingsDlg::OnOK() {
  CKGSetupApp* app = GetSetupApp();
  if (!app) return;
  BOOL ok = WriteRegistrationEntries();
  TRY {
    CString value = MainProgramPath(*app) + " " + Text(IDS_PRODUCT_NAME);
    if (!WritePrivateProfileString(app->m_sectionApps, app->m_keyKinoglyph, value, app->m_mervoIni))
      ok = FALSE;
  }
  CATCH(CMemoryException, e) {
    // Building the strings can run out of memory; the step then reports it and goes on.
    AfxMessageBox(IDS_CANNOT_SAVE_DIR, MB_OK);
    ok = FALSE;
  }
  END_CATCH
  if (!ok) ReportPartialInstall();
  // The || binds tighter than the ?:, so either icon flag alone leads to the group step.
  FinishStep(*this, app->GetMainIconFlag() || app->GetPlayerIconFlag() ? kStepProgmanGroup : kStepComplete);
}
