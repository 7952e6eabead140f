/*
 * Starts and ends the installer and keeps the section sets. The constructor fills in the shared
 * texts and publishes the object through GetSetupApp. InitApplication then registers the frame's
 * window class, and InitInstance loads the dialogs library and the script, records what is to be
 * installed, sets the first step and creates the frame. ExitInstance releases the library and the
 * script.
 */
#include "setup_app.h"

#include <framework/document.h>

#include "foundation/dialog.h"
#include "foundation/diskutil.h"
#include "resources/setup_ids.h"
#include "setup_doc.h"
#include "setup_frame.h"
#include "setup_steps.h"

namespace {
CKGSetupApp* g_setupApp = nullptr;

// Bit 32 does not exist: numbers are kept within 0..32 before any shift.
int ClampSection(int n) { return n < 0 ? 0 : n > 32 ? 32 : n; }
// Shifting a 32-bit value by 32 is undefined in C++, so 32 gives an empty mask: setting or
// clearing it changes nothing.
DWORD BitOf(int n) { return n >= 32 ? 0 : DWORD(1) << n; }
}  // namespace

CKGSetupApp* GetSetupApp() { return g_setupApp; }

// Takes the first size class the total fits in, so the limits must stay in rising order. A total
// of 1457664 is above 1228800 but not above 1474560 and gives '3'. A total of 0 gives '0', and
// anything over 2048000 gives '9'.
char MediaTypeOfSize(DWORD total) {
  if (total <= 368640) return '0';
  if (total <= 737280) return '1';
  if (total <= 1228800) return '2';
  if (total <= 1474560) return '3';
  if (total <= 2048000) return '4';
  return '9';
}

BEGIN_MESSAGE_MAP(CKGSetupApp, CWinApp)
  ON_COMMAND(ID_SETUP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CKGSetupApp::CKGSetupApp()
    : m_mervoIni("MERVO.INI"),
      m_sectionApps("Mervo Applications"),
      m_sectionDialogs("Mervo Dialogs"),
      m_sectionMail("Mail Enabling"),
      m_sectionUserNames("User Name Service"),
      m_sectionHelp("Help"),
      m_keyCommonDir("Common Directory"),
      m_keyProgramPath("Program Path"),
      m_keyDataPath("Data Path"),
      m_keyKinoglyph("KINOGLYPH"),
      m_keyZubra("ZUBRA"),
      m_keyVerbix("VERBIX"),
      m_defaultCommonSubdir("\\MERVOAPP"),
      m_userNamesSubdir("\\UNS"),
      m_helpSubdir("\\HELP"),
      m_winHelpIni("WINHELP.INI"),
      m_winHelpSection("FILES"),
      m_helpExtension("mrvhelpx.dll"),
      m_sharedHelpFile("mrvsuppt.hlp"),
      m_zubraIni("ZUBRA.INI"),
      m_zubraSection("Zubra"),
      m_zubraIconKey("WinIconPath"),
      m_verbixIni("VERBIX.INI"),
      m_verbixSection("Verbix"),
      m_verbixMacroKey("macrodir"),
      m_verbixIconKey("iconpath"),
      m_mainProgram("KGMAKER.EXE"),
      m_playerProgram("KGVIEWER.EXE"),
      m_defaultProgramSubdir("\\KGMAKER"),
      m_logosSubdir("LOGOS"),
      m_captionsSubdir("CAPTIONS"),
      m_moviesSubdir("MOVIES"),
      m_movieExtension(".kgm"),
      m_kgmakerIni("KGMAKER.INI"),
      m_sectionUserInfo("User Info"),
      m_keyUserInfo("UserInfo"),
      m_keyUserName("UserName"),
      m_keyCompanyName("CompanyName"),
      m_sectionPreferences("Preferences"),
      m_keyLastTimeUsed("LastTimeUsed"),
      m_hintKeys{"HideRecordMsg",      "HideCaptionMsg",      "HideBackgroundMsg",
                 "HideImportMovieMsg", "HideExportMovieMsg",  "HideImportScriptMsg",
                 "HideExportScriptMsg"},
      m_progmanIni("PROGMAN.INI"),
      m_progmanGroups("Groups"),
      m_groupExtension(".GRP"),
      m_movieTypeId("KinoglyphMoviev2"),
      m_regOpenCommand("\\shell\\open\\command"),
      m_regEmbedSwitch(" /e"),
      m_regServer("\\protocol\\StdFileEditing\\server"),
      m_regVerb0("\\protocol\\StdFileEditing\\verb\\0"),
      m_regVerb1("\\protocol\\StdFileEditing\\verb\\1"),
      m_regDdeExec("\\shell\\open\\ddeexec"),
      m_regDdeOpen("[open(\"%1\")]"),
      m_regSetFormats("\\protocol\\StdFileEditing\\SetDataFormats"),
      m_regSetFormatName("ZubraDocInfo"),
      m_regRequestFormats("\\protocol\\StdFileEditing\\RequestDataFormats"),
      m_regRequestFormatName("ZubrahNote") {
  // The script gets its owner here, before InitInstance loads it.
  m_script.SetOwner(this);
  g_setupApp = this;
}

CKGSetupApp::~CKGSetupApp() {
  if (m_hBackground) ::DeleteObject(m_hBackground);
  // Cleared only while it still points to this object, so another instance's pointer would
  // survive.
  if (g_setupApp == this) g_setupApp = nullptr;
}

// ---- section sets ---------------------------------------------------------------------

void CKGSetupApp::OpenSection(int n) { m_openSections |= BitOf(ClampSection(n)); }
void CKGSetupApp::CloseSection(int n) { m_openSections &= ~BitOf(ClampSection(n)); }
void CKGSetupApp::SelectSection(int n) { m_selectedSections |= BitOf(ClampSection(n)); }
void CKGSetupApp::DeselectSection(int n) { m_selectedSections &= ~BitOf(ClampSection(n)); }

BOOL CKGSetupApp::IsSectionOpen(int n) const {
  // Unlike the setters, the queries do not clamp: a negative number is answered with FALSE, not
  // with the state of section 0.
  return n >= 0 && n <= 31 && (m_openSections & BitOf(n)) != 0;
}

BOOL CKGSetupApp::IsSectionSelected(int n) const {
  return n >= 0 && n <= 31 && (m_selectedSections & BitOf(n)) != 0;
}

int CKGSetupApp::GetOpenSection() const {
  // Scans upward, so with sections 2 and 5 open the result is 2.
  for (int n = 0; n < 32; ++n)
    if (m_openSections & BitOf(n)) return n;
  return -1;
}

// ---- start and end --------------------------------------------------------------------

BOOL CKGSetupApp::InitApplication() {
  // The brush must exist before the registration below, which takes it as the class background.
  m_hBackground = ::CreateSolidBrush(RGB(0, 128, 128));
  m_frameClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(0, IDC_ARROW),
                                     m_hBackground, LoadIcon(IDI_SETUP));
  return TRUE;
}

BOOL CKGSetupApp::InitInstance() {
  // A second copy ends without a word.
  if (m_hPrevInstance) return FALSE;

  // The library is installed only when no running program holds it.
  if (!::GetModuleHandle("MRVDIALG.DLL")) SetInstallDialogs(1);
  // The module test has to come before this load, which may itself bring the library into memory
  // and so hide that it was absent.
  m_dialogs.Load(FALSE);

  // Without a script there is nothing to install, so the start ends here, before a frame exists.
  if (!m_script.Load()) {
    AfxMessageBox(IDS_NO_SCRIPT, MB_ICONSTOP);
    return FALSE;
  }
  SetInstallMail(1);
  SetInstallHelp(1);

  char path[260] = {};
  ::GetModuleFileName(m_hInstance, path, sizeof path);
  CString own = path;
  // Upper case first, since the drive number is counted from 'A'.
  own.MakeUpper();
  // A path on A: gives 1, one on C: gives 3; an empty path gives 0.
  BYTE drive = own.IsEmpty() ? 0 : static_cast<BYTE>(own[0] - 'A' + 1);
  // The character's code is stored, not the digit's value: '3' is kept as 51.
  SetMediaType(static_cast<WORD>(MediaTypeOfSize(CEDiskUtil::GetTotalBytes(drive))));

  SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
  // Set before OnFileNew creates the frame, so that the first step is already known by then.
  SetNextStep(kStepWelcome);

  AddDocTemplate(new CSingleDocTemplate(IDR_SETUP, RUNTIME_CLASS(CKGSetupDoc),
                                        RUNTIME_CLASS(CKGSetupFrame), RUNTIME_CLASS(CKGSetupView)));
  OnFileNew();
  return TRUE;
}

int CKGSetupApp::ExitInstance() {
  // MFC calls ExitInstance also when InitInstance returned FALSE, so both releases can run without
  // a load before them.
  m_dialogs.Unload();
  m_script.Free();
  return CWinApp::ExitInstance();
}

void CKGSetupApp::OnAppAbout() {
  std::unique_ptr<CEDialog> about = CreateAboutDialog();
  if (!about) return;
  CEDialog* step = GetCurrentStep();
  // The step is a modeless window of its own, so it is disabled by hand while the modal box is
  // open.
  if (step && step->m_hWnd) step->EnableWindow(FALSE);
  about->DoModal();
  // Tested again because messages are handled while the box is open and the step's window may be
  // gone.
  if (step && step->m_hWnd) {
    // Enabled before it gets the focus, because a disabled window cannot take the keyboard.
    step->EnableWindow(TRUE);
    step->SetFocus();
  }
}
