/*
 * Proposes a program directory, works out the space needed, and on OK checks and creates the
 * directories. OnInitDialog first finds the shared, Zubra and Verbix directories and counts last,
 * because which files count depends on what was found. The totals stay in the dialog for OnOK,
 * while the directories and selected sections go into the application object for later steps. Each
 * refusal in OnOK returns before FinishStep, so the box stays open and OnOK may run again from the
 * top.
 */
#include "program_dir_dlg.h"

#include <framework/app.h>
#include <framework/file.h>
#include <framework/menu.h>
#include <win16/drives.h>

#include "foundation/diskutil.h"
#include "foundation/numberformat.h"
#include "foundation/stringutil.h"
#include "resources/setup_ids.h"
#include "setup_app.h"
#include "setup_steps.h"

namespace {

// A missing file, section or key gives an empty string, which the callers take as "not set".
CString ReadProfile(LPCSTR file, LPCSTR section, LPCSTR key) {
  char buffer[256] = {};
  GetPrivateProfileString(section, key, "", buffer, sizeof buffer, file);
  return CString(buffer);
}

// Cuts an entry down to its program path: "C:\KINO\KGMAKER.EXE 2" gives "C:\KINO\KGMAKER.EXE".
// Text without a blank is returned whole.
CString BeforeBlank(const CString& text) {
  int blank = text.Find(' ');
  return blank >= 0 ? text.Left(blank) : text;
}

CString WindowsDirectory() {
  char buffer[145] = {};
  GetWindowsDirectory(buffer, sizeof buffer);
  return CString(buffer);
}

// On success, full receives the path under which OpenFile found the file; on failure it is left
// untouched.
bool FileExists(LPCSTR path, CString* full = nullptr) {
  OFSTRUCT of{};
  if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR) return false;
  if (full) *full = of.szPathName;
  return true;
}

CString Formatted(UINT id, LPCSTR one, LPCSTR two = nullptr) {
  CString text;
  if (two)
    AfxFormatString2(text, id, one, two);
  else
    AfxFormatString1(text, id, one);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKGProgramDirDlg, CEDialog)
END_MESSAGE_MAP()

CKGProgramDirDlg::CKGProgramDirDlg() : CEDialog(IDD_PROGRAM_DIR) {
  Create(IDD_PROGRAM_DIR, AfxGetMainWnd());
}

CKGProgramDirDlg::~CKGProgramDirDlg() = default;

BOOL CKGProgramDirDlg::OnInitDialog() {
  CEDialog::OnInitDialog();
  m_placement.CenterOnParent(m_hWnd);
  ApplyStepFont(*this, {IDC_SPACE});
  if (CMenu* system = GetSystemMenu(FALSE)) system->DeleteMenu(SC_CLOSE, MF_BYCOMMAND);
  CKGSetupApp* app = GetSetupApp();
  if (!app) return TRUE;

  // An earlier installation is proposed while its program file is there.
  CString programDir;
  CString earlier = BeforeBlank(ReadProfile(app->m_mervoIni, app->m_sectionApps, app->m_keyKinoglyph));
  CFileStatus status;
  if (!earlier.IsEmpty() && CFile::GetStatus(earlier, status)) {
    programDir = status.m_szFullName;
    CEStringUtil::RemoveFileName(programDir);
    programDir.MakeUpper();
    AfxMessageBox(Formatted(IDS_FOUND_EARLIER, programDir), MB_ICONINFORMATION);
  } else {
    // The first two characters of the Windows directory are its drive, such as "C:", so the
    // default lands on the same drive as Windows.
    programDir = WindowsDirectory().Left(2) + app->m_defaultProgramSubdir;
    programDir.MakeUpper();
  }
  app->SetProgramDir(programDir);
  SetDlgItemText(m_hWnd, IDC_DIR_EDIT, programDir);
  // In the 16-bit form of EM_SETSEL the low word is the start and the high word the end; 0 and -1
  // select the whole text, ready to be typed over.
  SendDlgItemMessage(m_hWnd, IDC_DIR_EDIT, EM_SETSEL, 0, MAKELPARAM(0, -1));

  // Has to run before the WINHELP.INI entries are written, since it sets the help directory they
  // contain.
  FindSharedDirectories(*app);

  // The help viewer finds the shared help through WINHELP.INI.
  WritePrivateProfileString(app->m_winHelpSection, app->m_sharedHelpFile, app->GetHelpDir(),
                            app->m_winHelpIni);
  WritePrivateProfileString(app->m_winHelpSection, app->m_helpExtension, app->GetHelpDir(),
                            app->m_winHelpIni);

  // When the INI file or its entry is missing, the icon directory is not set here, and CountFiles
  // leaves section 1 out if it is empty. Verbix below works the same way for sections 2 and 3.
  CString zubraIni = FindProductIni(*app, app->m_keyZubra, app->m_zubraIni);
  CString zubraFull;
  if (FileExists(zubraIni, &zubraFull)) {
    CString icons = ReadProfile(zubraFull, app->m_zubraSection, app->m_zubraIconKey);
    if (!icons.IsEmpty()) app->SetZubraIconDir(icons);
  }
  CString verbixIni = FindProductIni(*app, app->m_keyVerbix, app->m_verbixIni);
  CString verbixFull;
  if (FileExists(verbixIni, &verbixFull)) {
    CString icons = ReadProfile(verbixFull, app->m_verbixSection, app->m_verbixIconKey);
    if (!icons.IsEmpty()) app->SetVerbixIconDir(icons);
    CString macros = ReadProfile(verbixFull, app->m_verbixSection, app->m_verbixMacroKey);
    if (!macros.IsEmpty()) app->SetVerbixMacroDir(macros);
  }

  CountFiles(*app);
  CString space;
  CENumberFormat format;
  // The division rounds down: 1500000 bytes are shown as 1464.
  format.AppendGroupedUnsignedLong(space, m_spaceNeeded / 1024);
  CString kb;
  kb.LoadString(IDS_KB);
  SetDlgItemText(m_hWnd, IDC_SPACE, space + kb);
  return TRUE;
}

void CKGProgramDirDlg::FindSharedDirectories(CKGSetupApp& app) {
  struct Component {
    LPCSTR section;
    LPCSTR subdir;
    void (CKGSetupApp::*set)(LPCSTR);
  };
  // Pairs each component's INI section with the setter that takes its directory. An empty subdir
  // puts the component straight into the common directory.
  const Component components[] = {
      {app.m_sectionDialogs, "", &CKGSetupApp::SetDialogsDir},
      {app.m_sectionMail, "", &CKGSetupApp::SetMailDir},
      {app.m_sectionUserNames, app.m_userNamesSubdir, &CKGSetupApp::SetUserNamesDir},
      {app.m_sectionHelp, app.m_helpSubdir, &CKGSetupApp::SetHelpDir},
  };
  for (const Component& c : components) {
    CString dir = ReadProfile(app.m_mervoIni, c.section, app.m_keyProgramPath);
    if (dir.IsEmpty()) {
      // The common directory is looked up only for a component without its own path. If it is
      // missing too, the default is written to the INI file, so the components after this one read
      // the same value back.
      CString common = ReadProfile(app.m_mervoIni, app.m_sectionApps, app.m_keyCommonDir);
      if (common.IsEmpty()) {
        common = WindowsDirectory().Left(2) + app.m_defaultCommonSubdir;
        common.MakeUpper();
        WritePrivateProfileString(app.m_sectionApps, app.m_keyCommonDir, common, app.m_mervoIni);
      }
      dir = common + c.subdir;
      WritePrivateProfileString(c.section, app.m_keyProgramPath, dir, app.m_mervoIni);
      if (c.section == app.m_sectionHelp)
        WritePrivateProfileString(c.section, app.m_keyDataPath, dir, app.m_mervoIni);
    }
    (app.*c.set)(dir);
  }
}

CString CKGProgramDirDlg::FindProductIni(CKGSetupApp& app, LPCSTR productKey, LPCSTR iniName) {
  // A bare INI name is where the profile calls read it: the Windows
  // directory.
  CString bare = WindowsDirectory();
  CEStringUtil::AddBackslash(bare);
  bare += iniName;
  // With an entry of C:\ZUBRA\ZUBRA.EXE, the INI file is looked for in C:\ZUBRA first. The
  // fallback in the Windows directory is returned without a test, so the caller checks that it
  // exists.
  CString program = BeforeBlank(ReadProfile(app.m_mervoIni, app.m_sectionApps, productKey));
  if (program.IsEmpty()) return bare;
  CEStringUtil::RemoveFileName(program);
  CEStringUtil::AddBackslash(program);
  program += iniName;
  return FileExists(program) ? program : bare;
}

void CKGProgramDirDlg::CountFiles(CKGSetupApp& app) {
  m_spaceNeeded = 0;
  m_counted = 0;
  m_fileCount = 0;
  CKGInstallScript& script = app.GetScript();
  bool zubra = *app.GetZubraIconDir() != 0;
  bool verbixIcons = *app.GetVerbixIconDir() != 0;
  bool verbixMacros = *app.GetVerbixMacroDir() != 0;
  // Rewind also clears the application's open sections, so nothing left from an earlier walk
  // decides which files count.
  script.Rewind();
  for (script.ReadNext(); script.GetKind() != kScriptEnd; script.ReadNext()) {
    if (script.GetKind() == kScriptSection) {
      if (script.IsSectionBegin())
        app.OpenSection(script.GetSection());
      else
        app.CloseSection(script.GetSection());
      continue;
    }
    if (script.GetKind() != kScriptFile) continue;
    bool counts = false;
    // The open section decides whether a file counts. Sections 1 to 3 need a known directory, 5,
    // 6, 7 and 10 need their install flag, and a number not listed here adds nothing.
    switch (app.GetOpenSection()) {
      case 0: case 4: case 8: case 9: case 11: counts = true; break;
      case 1: counts = zubra; break;
      // Each section only where its own directory is known.
      case 2: counts = verbixIcons; break;
      case 3: counts = verbixMacros; break;
      case 5: counts = app.GetInstallDialogs() != 0; break;
      case 6: counts = app.GetInstallMail() != 0; break;
      case 7: counts = app.GetInstallUserNames() != 0; break;
      case 10: counts = app.GetInstallHelp() != 0; break;
      default: break;
    }
    if (!counts) continue;
    // Adds the sizes as the script gives them, without rounding up to disk clusters.
    m_spaceNeeded += static_cast<DWORD>(script.GetSize());
    ++m_counted;
  }
  m_fileCount = m_counted;
}

void CKGProgramDirDlg::SelectEdit() {
  HWND edit = ::GetDlgItem(m_hWnd, IDC_DIR_EDIT);
  ::SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
  ::SetFocus(edit);
}

void CKGProgramDirDlg::OnOK() {
  CKGSetupApp* app = GetSetupApp();
  if (!app) return;
  // Needed because OnOK can run again after a refusal, and sections selected the first time would
  // otherwise remain.
  app->ClearSelectedSections();
  for (int s : {0, 1, 2, 3, 4}) app->SelectSection(s);
  if (app->GetInstallDialogs()) app->SelectSection(5);
  if (app->GetInstallMail()) app->SelectSection(6);
  if (app->GetInstallUserNames()) app->SelectSection(7);
  if (app->GetInstallHelp()) app->SelectSection(10);
  for (int s : {9, 8, 11}) app->SelectSection(s);
  app->SetFileCount(m_fileCount);

  // The source is the folder this program was started from, with the file name cut off.
  char buffer[260] = {};
  GetModuleFileName(AfxGetInstanceHandle(), buffer, sizeof buffer);
  CString source = buffer;
  CEStringUtil::RemoveFileName(source);
  CEStringUtil::AddBackslash(source);
  app->SetSourceDir(source);
  app->SetWindowsDir(WindowsDirectory());

  char typedText[260] = {};
  GetDlgItemText(m_hWnd, IDC_DIR_EDIT, typedText, sizeof typedText);
  CString path = typedText;
  path.MakeUpper();
  if (path.IsEmpty()) {
    AfxMessageBox(IDS_NO_PATH, MB_OK);
    return;
  }
  // Changes path in place, so the message below may show it with a drive and backslashes the user
  // did not type.
  if (!NormalizePath(path)) {
    AfxMessageBox(Formatted(IDS_CANNOT_CREATE_DIR, path), MB_OK);
    SelectEdit();
    return;
  }
  CString typed = typedText;
  typed.MakeUpper();
  // Asks only when normalizing changed the text. Typing KINO while C:\WORK is current gives
  // C:\WORK\KINO, which the user has to confirm; No is the default button.
  if (typed.Compare(path) != 0 &&
      AfxMessageBox(Formatted(IDS_CONFIRM_DIR, path), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;

  // Both sides in their full DOS form, so D:\KGSETUP\ and A:\ forms of one
  // folder compare alike.
  CString target = path;
  CEStringUtil::AddBackslash(target);
  std::string fullTarget, fullSource;
  if (!win16::dos::FullPath(static_cast<LPCSTR>(target), &fullTarget)) fullTarget = target;
  if (!win16::dos::FullPath(static_cast<LPCSTR>(source), &fullSource)) fullSource = source;
  CString t = fullTarget.c_str(), s = fullSource.c_str();
  CEStringUtil::AddBackslash(t);
  CEStringUtil::AddBackslash(s);
  t.MakeUpper();
  s.MakeUpper();
  if (t == s) {
    AfxMessageBox(Formatted(IDS_SAME_AS_SOURCE, path), MB_OK);
    SelectEdit();
    return;
  }

  // Turns the drive letter into a number, A being 1, so C: gives 3. This relies on the path
  // starting with an upper-case drive letter.
  DWORD free = CEDiskUtil::GetFreeBytes(static_cast<BYTE>(path[0] - 'A' + 1));
  // An exact fit also brings up the question. It is only a warning: Yes carries on.
  if (free <= m_spaceNeeded) {
    CString drive(path[0]);
    CString text = Formatted(IDS_LOW_SPACE, drive);
    CString tail;
    tail.LoadString(IDS_LOW_SPACE_TAIL);
    if (AfxMessageBox(text + tail, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  }

  if (!DirectoryExists(path)) {
    if (AfxMessageBox(Formatted(IDS_CREATE_DIR, path), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      SelectEdit();
      return;
    }
    if (!CreateDirectoryPath(path)) {
      AfxMessageBox(Formatted(IDS_CANNOT_CREATE_DIR, path), MB_OK);
      SelectEdit();
      return;
    }
  }

  // Stored only now that the directory exists; until here the application keeps the proposed one.
  app->SetProgramDir(path);
  struct Sub {
    LPCSTR name;
    void (CKGSetupApp::*set)(LPCSTR);
  };
  const Sub subs[] = {{app->m_logosSubdir, &CKGSetupApp::SetLogosDir},
                      {app->m_captionsSubdir, &CKGSetupApp::SetCaptionsDir},
                      {app->m_moviesSubdir, &CKGSetupApp::SetMoviesDir}};
  for (const Sub& sub : subs) {
    CString dir = path + "\\" + sub.name;
    (app->*sub.set)(dir);
    if (!DirectoryExists(dir)) CreateDirectoryPath(dir);
  }
  // An empty string marks a component that is not to be installed or a product directory that is
  // not known, and the loop skips it.
  CString shared[] = {app->GetInstallDialogs() ? app->GetDialogsDir() : "",
                      app->GetInstallMail() ? app->GetMailDir() : "",
                      app->GetInstallUserNames() ? app->GetUserNamesDir() : "",
                      app->GetInstallHelp() ? app->GetHelpDir() : "",
                      app->GetZubraIconDir(),
                      app->GetVerbixMacroDir(),
                      app->GetVerbixIconDir()};
  for (const CString& dir : shared)
    if (!dir.IsEmpty() && !DirectoryExists(dir)) CreateDirectoryPath(dir);

  FinishStep(*this, kStepProgmanIcons);
}

void CKGProgramDirDlg::OnCancel() { QuitFromStep(*this); }

BOOL CKGProgramDirDlg::NormalizePath(CString& path) {
  if (path.GetLength() < 2 || path[1] != ':') path = CString(win16::dos::CurrentDrive()) + ":" + path;
  for (int i = 0; i < path.GetLength(); ++i)
    if (path[i] == '/') path.SetAt(i, '\\');
  // Checks the 8.3 form of each part. n counts the characters since the last backslash and starts
  // at -2 to absorb the drive letter and colon; d keeps the count before the dot, 0 while there is
  // none. KINOGLYP.DIR passes with d 8 and n 12, while KINOGLYPH fails when n reaches 9 without a
  // dot.
  int n = -2, d = 0;
  for (int i = 0; i < path.GetLength(); ++i) {
    char c = path[i];
    if (c == '\\') {
      n = d = 0;
    } else if (c == '.') {
      d = n;
      ++n;
    } else {
      ++n;
    }
    if (d > 8 || (n > 12 && d != 0) || (n > 8 && d == 0)) return FALSE;
  }
  if (path.GetLength() > 3 && path[path.GetLength() - 1] == '\\') path = path.Left(path.GetLength() - 1);
  // A path without a backslash after the colon is relative to its drive's current directory:
  // D:KINO with \WORK current on D: becomes D:\WORK\KINO.
  if (path.GetLength() < 3 || path[2] != '\\') {
    char drive = path[0];
    if (!win16::dos::DriveExists(drive)) return FALSE;
    std::string current = win16::dos::CurrentDirectory(drive);
    if (current.size() > 128) return FALSE;
    CString full = CString(drive) + ":" + current.c_str();
    CEStringUtil::AddBackslash(full);
    path = full + path.Mid(2);
  }
  return TRUE;
}

BOOL CKGProgramDirDlg::DirectoryExists(LPCSTR path) {
  // The session's DOS names are ANSI already, so no OEM form is needed.
  if (!path || !path[0]) return FALSE;
  char drive = path[1] == ':' ? path[0] : win16::dos::CurrentDrive();
  if (!win16::dos::DriveExists(drive)) return FALSE;
  std::string remembered = std::string(1, drive) + ":" + win16::dos::CurrentDirectory(drive);
  // The test is whether the directory can be entered. The drive's earlier directory is restored
  // whatever the result, so the check leaves no trace.
  bool changed = win16::dos::SetCurrentDirectory(path);
  win16::dos::SetCurrentDirectory(remembered);
  return changed;
}

BOOL CKGProgramDirDlg::CreateDirectoryPath(LPCSTR path) {
  CString all = path;
  // Creates the missing levels from the top down. Counting starts at the second separator because
  // the first belongs to the root: C:\A\B is cut to C:\A at i = 2, and at i = 3 no separator is
  // left, so the whole path is made. Levels already created stay when a deeper one fails.
  for (int i = 2;; ++i) {
    // The prefix up to the i-th separator, or the whole path at the end.
    int seen = 0, cut = -1;
    for (int k = 0; k < all.GetLength(); ++k) {
      if (all[k] == '\\' || all[k] == '/') {
        if (++seen == i) {
          cut = k;
          break;
        }
      }
    }
    CString prefix = cut >= 0 ? all.Left(cut) : all;
    if (!DirectoryExists(prefix) && win16::dos::MakeDirectory(prefix) != 0) return FALSE;
    if (cut < 0) return TRUE;
  }
}
