// CKGSetupApp: KGSETUP's application object. It holds the texts every
// step uses by name, the binding of the common-dialogs library, the install
// script, and the step state: what each step found or was told, the id of
// the next step, and the section sets the script readers work with. The
// steps are modeless dialogs over the full-screen frame (CKGSetupFrame);
// each stores its results here, sets the next step and posts STEP_NEXT to
// the frame.
#pragma once

#include <framework/app.h>
#include <framework/cstring.h>
#include <win16.h>

#include "foundation/dialogslib.h"
#include "install_script.h"

class CEDialog;

// Commands of the installer's frame and steps.
#define STEP_NEXT 2000
#define ID_SETUP_ABOUT 57664

// Step ids: the template ids of the step dialogs.
enum SetupStep : WORD {
  kStepNone = 0,
  kStepAbout = 100,
  kStepWelcome = 101,
  kStepProgramDir = 102,
  kStepProgmanIcons = 103,
  kStepSettings = 106,
  kStepProgmanGroup = 107,
  kStepTransfer = 109,
  kStepComplete = 110,
  kStepUserInfo = 113,
};

// Media type of the drive KGSETUP runs from, by its total size in bytes.
char MediaTypeOfSize(DWORD totalBytes);

class CKGSetupApp : public CWinApp {
 public:
  CKGSetupApp();
  ~CKGSetupApp() override;

  BOOL InitApplication() override;
  BOOL InitInstance() override;
  int ExitInstance() override;
  void OnAppAbout();

  // ---- constant texts ---------------------------------------------------------
  CString m_mervoIni;             // "MERVO.INI"
  CString m_sectionApps;          // "Mervo Applications"
  CString m_sectionDialogs;       // "Mervo Dialogs"
  CString m_sectionMail;          // "Mail Enabling"
  CString m_sectionUserNames;     // "User Name Service"
  CString m_sectionHelp;          // "Help"
  CString m_keyCommonDir;         // "Common Directory"
  CString m_keyProgramPath;       // "Program Path"
  CString m_keyDataPath;          // "Data Path"
  CString m_keyKinoglyph;         // "KINOGLYPH"
  CString m_keyZubra;             // "ZUBRA"
  CString m_keyVerbix;            // "VERBIX"
  CString m_defaultCommonSubdir;  // "\MERVOAPP"
  CString m_userNamesSubdir;      // "\UNS"
  CString m_helpSubdir;           // "\HELP"
  CString m_winHelpIni;           // "WINHELP.INI"
  CString m_winHelpSection;       // "FILES"
  CString m_helpExtension;        // "mrvhelpx.dll"
  CString m_sharedHelpFile;       // "mrvsuppt.hlp"
  CString m_zubraIni, m_zubraSection, m_zubraIconKey;  // "ZUBRA.INI", "Zubra", "WinIconPath"
  CString m_verbixIni, m_verbixSection, m_verbixMacroKey, m_verbixIconKey;
  CString m_mainProgram;          // "KGMAKER.EXE"
  CString m_playerProgram;        // "KGVIEWER.EXE"
  CString m_defaultProgramSubdir; // "\KGMAKER"
  CString m_logosSubdir, m_captionsSubdir, m_moviesSubdir;  // "LOGOS", "CAPTIONS", "MOVIES"
  CString m_movieExtension;       // ".kgm"
  CString m_kgmakerIni;           // "KGMAKER.INI"
  CString m_sectionUserInfo, m_keyUserInfo, m_keyUserName, m_keyCompanyName;
  CString m_sectionPreferences, m_keyLastTimeUsed;
  CString m_hintKeys[7];          // "HideRecordMsg" ...
  CString m_progmanIni, m_progmanGroups, m_groupExtension;  // "PROGMAN.INI", "Groups", ".GRP"
  CString m_movieTypeId;          // "KinoglyphMoviev2"
  CString m_regOpenCommand, m_regEmbedSwitch, m_regServer, m_regVerb0, m_regVerb1;
  CString m_regDdeExec, m_regDdeOpen, m_regSetFormats, m_regSetFormatName;
  CString m_regRequestFormats, m_regRequestFormatName;

  // ---- bindings -------------------------------------------------------------------
  CEDialogsLibrary& GetDialogsLibrary() { return m_dialogs; }
  CKGInstallScript& GetScript() { return m_script; }
  LPCSTR GetFrameClassName() const { return m_frameClass; }

  // ---- the step state -------------------------------------------------------------
  CEDialog* GetCurrentStep() const { return m_pCurrentStep; }
  void SetCurrentStep(CEDialog* step) { m_pCurrentStep = step; }
  WORD GetNextStep() const { return m_nextStep; }
  void SetNextStep(WORD id) { m_nextStep = id; }

  LPCSTR GetUserName() const { return m_userName; }
  void SetUserName(LPCSTR s) { m_userName = s; }
  LPCSTR GetCompanyName() const { return m_companyName; }
  void SetCompanyName(LPCSTR s) { m_companyName = s; }
  LPCSTR GetProgramDir() const { return m_programDir; }
  void SetProgramDir(LPCSTR s) { m_programDir = s; }
  LPCSTR GetWindowsDir() const { return m_windowsDir; }
  void SetWindowsDir(LPCSTR s) { m_windowsDir = s; }
  LPCSTR GetDialogsDir() const { return m_dialogsDir; }
  void SetDialogsDir(LPCSTR s) { m_dialogsDir = s; }
  LPCSTR GetMailDir() const { return m_mailDir; }
  void SetMailDir(LPCSTR s) { m_mailDir = s; }
  LPCSTR GetUserNamesDir() const { return m_userNamesDir; }
  void SetUserNamesDir(LPCSTR s) { m_userNamesDir = s; }
  LPCSTR GetHelpDir() const { return m_helpDir; }
  void SetHelpDir(LPCSTR s) { m_helpDir = s; }
  LPCSTR GetSourceDir() const { return m_sourceDir; }
  void SetSourceDir(LPCSTR s) { m_sourceDir = s; }
  LPCSTR GetZubraIconDir() const { return m_zubraIconDir; }
  void SetZubraIconDir(LPCSTR s) { m_zubraIconDir = s; }
  LPCSTR GetVerbixMacroDir() const { return m_verbixMacroDir; }
  void SetVerbixMacroDir(LPCSTR s) { m_verbixMacroDir = s; }
  LPCSTR GetVerbixIconDir() const { return m_verbixIconDir; }
  void SetVerbixIconDir(LPCSTR s) { m_verbixIconDir = s; }
  LPCSTR GetLogosDir() const { return m_logosDir; }
  void SetLogosDir(LPCSTR s) { m_logosDir = s; }
  LPCSTR GetCaptionsDir() const { return m_captionsDir; }
  void SetCaptionsDir(LPCSTR s) { m_captionsDir = s; }
  LPCSTR GetMoviesDir() const { return m_moviesDir; }
  void SetMoviesDir(LPCSTR s) { m_moviesDir = s; }
  LPCSTR GetGroupName() const { return m_groupName; }
  void SetGroupName(LPCSTR s) { m_groupName = s; }
  LPCSTR GetGroupFile() const { return m_groupFile; }
  void SetGroupFile(LPCSTR s) { m_groupFile = s; }

  WORD GetMainIconFlag() const { return m_mainIcon; }
  void SetMainIconFlag(WORD f) { m_mainIcon = f; }
  WORD GetPlayerIconFlag() const { return m_playerIcon; }
  void SetPlayerIconFlag(WORD f) { m_playerIcon = f; }
  WORD GetFileCount() const { return m_fileCount; }
  void SetFileCount(WORD n) { m_fileCount = n; }
  WORD GetFilesDone() const { return m_filesDone; }
  void SetFilesDone(WORD n) { m_filesDone = n; }
  WORD GetTransferOutcome() const { return m_transferOutcome; }
  void SetTransferOutcome(WORD n) { m_transferOutcome = n; }
  WORD GetProgramFilesOutcome() const { return m_programFilesOutcome; }
  void SetProgramFilesOutcome(WORD n) { m_programFilesOutcome = n; }
  WORD GetMediaType() const { return m_mediaType; }
  void SetMediaType(WORD m) { m_mediaType = m; }
  WORD GetInstallUserNames() const { return m_installUserNames; }
  void SetInstallUserNames(WORD f) { m_installUserNames = f; }
  WORD GetInstallDialogs() const { return m_installDialogs; }
  void SetInstallDialogs(WORD f) { m_installDialogs = f; }
  WORD GetInstallMail() const { return m_installMail; }
  void SetInstallMail(WORD f) { m_installMail = f; }
  WORD GetInstallHelp() const { return m_installHelp; }
  void SetInstallHelp(WORD f) { m_installHelp = f; }

  // ---- section sets: bit n for section n (0 to 31) ---------------------------------
  void OpenSection(int n);
  void CloseSection(int n);
  BOOL IsSectionOpen(int n) const;
  // The lowest open section, or -1.
  int GetOpenSection() const;
  void ClearOpenSections() { m_openSections = 0; }
  void SelectSection(int n);
  void DeselectSection(int n);
  BOOL IsSectionSelected(int n) const;
  void ClearSelectedSections() { m_selectedSections = 0; }
  DWORD GetOpenSections() const { return m_openSections; }
  DWORD GetSelectedSections() const { return m_selectedSections; }

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CEDialogsLibrary m_dialogs;
  CString m_frameClass;
  CKGInstallScript m_script;
  HBRUSH m_hBackground = 0;

  CEDialog* m_pCurrentStep = nullptr;
  WORD m_nextStep = 0;
  CString m_userName, m_companyName;
  CString m_programDir, m_windowsDir;
  CString m_dialogsDir, m_mailDir, m_userNamesDir, m_helpDir;
  CString m_sourceDir;
  CString m_zubraIconDir;
  CString m_verbixMacroDir, m_verbixIconDir;
  CString m_logosDir, m_captionsDir, m_moviesDir;
  CString m_groupName, m_groupFile;
  WORD m_mainIcon = 1;
  WORD m_playerIcon = 0;
  WORD m_fileCount = 0;
  WORD m_filesDone = 0;
  WORD m_transferOutcome = 0;
  WORD m_programFilesOutcome = 0;
  WORD m_mediaType = '9';
  DWORD m_openSections = 0;
  DWORD m_selectedSections = 0;
  WORD m_installUserNames = 0;
  WORD m_installDialogs = 0;
  WORD m_installMail = 0;
  WORD m_installHelp = 0;
};

// The running installer's application object.
CKGSetupApp* GetSetupApp();
