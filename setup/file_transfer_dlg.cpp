/*
 * Copies files as a chain of small steps driven by window messages. OnInitDialog resets the
 * script, counters and outcomes and posts the first TRANSFER_STEP. OnTransferStep reads an entry,
 * or keeps the current one for a retry, and acts on it; it then posts the next command or, for a
 * file, lets the timer send the m_pendingCommand that InstallFile has set. Counts and outcomes are
 * kept in the app object, and OnOK picks the following setup step from them.
 */
#include "file_transfer_dlg.h"

#include <framework/app.h>
#include <framework/file.h>
#include <framework/menu.h>
#include <win16/ver.h>

#include "foundation/stringutil.h"
#include "resources/setup_ids.h"
#include "setup_app.h"
#include "setup_steps.h"

namespace {

CString Text(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

CString Formatted(UINT id, LPCSTR one, LPCSTR two = nullptr) {
  CString text;
  if (two)
    AfxFormatString2(text, id, one, two);
  else
    AfxFormatString1(text, id, one);
  return text;
}

// A script's file name is a name in a directory, never a path.
bool PlainName(const CString& name) {
  return !name.IsEmpty() && name.FindOneOf("\\/:") < 0 && name != "." && name != "..";
}

CString Upper(CString s) {
  s.MakeUpper();
  return s;
}

constexpr UINT kYesNo = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
constexpr UINT kAbortRetryIgnore = MB_ABORTRETRYIGNORE | MB_ICONQUESTION | MB_DEFBUTTON2;

}  // namespace

BEGIN_MESSAGE_MAP(CKGFileTransferDlg, CEDialog)
  ON_COMMAND(TRANSFER_STEP, OnTransferStep)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CKGFileTransferDlg::CKGFileTransferDlg() : CEDialog(IDD_FILE_TRANSFER) {
  Create(IDD_FILE_TRANSFER, AfxGetMainWnd());
}

CKGFileTransferDlg::~CKGFileTransferDlg() {
  if (m_meter.m_hWnd) m_meter.DestroyWindow();
}

BOOL CKGFileTransferDlg::OnInitDialog() {
  CEDialog::OnInitDialog();
  m_placement.CenterOnParent(m_hWnd);
  ApplyStepFont(*this, {IDC_DISK, IDC_GROUP, IDC_FILE});
  if (CMenu* system = GetSystemMenu(FALSE)) system->DeleteMenu(SC_CLOSE, MF_BYCOMMAND);
  CKGSetupApp* app = GetSetupApp();
  if (!app) return TRUE;
  // The meter takes the place the hidden rectangle marks.
  RECT place{};
  if (CWnd* marker = GetDlgItem(IDC_METER_PLACE)) {
    marker->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  m_meter.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER, place, this, IDC_METER);
  m_meter.SetImmediateDraw(app->GetDialogsLibrary().IsLoaded());
  m_meter.SetRange(app->GetFileCount() ? app->GetFileCount() : 1);
  app->SetFilesDone(0);
  m_meter.SetPos(1);
  // Rewinding also makes the script's owner, if set, clear its open sections, so DestinationDir
  // starts without one left over from an earlier run.
  app->GetScript().Rewind();
  app->SetTransferOutcome(0);
  app->SetProgramFilesOutcome(0);
  m_retryMode = kNextEntry;
  // Posted instead of called, so that the dialog finishes its initialisation before the first
  // entry is handled.
  PostMessage(WM_COMMAND, TRANSFER_STEP, 0);
  return TRUE;
}

// The first open section in this order decides: with 1 and 3 both open, the file goes to the Zubra
// icon directory. Section 10 is tested before 9 and 8. With none of these open, the program
// directory is used.
CString CKGFileTransferDlg::DestinationDir(const CKGSetupApp& app) {
  if (app.IsSectionOpen(1)) return app.GetZubraIconDir();
  if (app.IsSectionOpen(2)) return app.GetVerbixIconDir();
  if (app.IsSectionOpen(3)) return app.GetVerbixMacroDir();
  if (app.IsSectionOpen(5)) return app.GetDialogsDir();
  if (app.IsSectionOpen(6)) return app.GetMailDir();
  if (app.IsSectionOpen(7)) return app.GetUserNamesDir();
  if (app.IsSectionOpen(10)) return app.GetHelpDir();
  if (app.IsSectionOpen(9)) return app.GetLogosDir();
  if (app.IsSectionOpen(8)) return app.GetCaptionsDir();
  return app.GetProgramDir();
}

BOOL CKGFileTransferDlg::IsSectionInstalled(const CKGSetupApp& app, int s) const {
  if (!app.IsSectionSelected(s)) return FALSE;
  // A section whose directory is unknown would land in the root.
  if (s == 1 && !*app.GetZubraIconDir()) return FALSE;
  if (s == 2 && !*app.GetVerbixIconDir()) return FALSE;
  if (s == 3 && !*app.GetVerbixMacroDir()) return FALSE;
  return TRUE;
}

void CKGFileTransferDlg::OnTransferStep() {
  // The step before armed the timer even if it also posted a command; left running, it could add a
  // second command to the chain.
  KillTimer(TRANSFER_TIMER);
  CKGSetupApp* app = GetSetupApp();
  if (!app) return;
  CKGInstallScript& script = app->GetScript();
  // In both retry modes the script stays where it is, so the entry below is the one just asked
  // about.
  if (m_retryMode == kNextEntry) script.ReadNext();
  int s = app->GetOpenSection();
  CString value;
  script.GetValue(value);
  switch (script.GetKind()) {
    case kScriptFile:
      if (!IsSectionInstalled(*app, s))
        PostMessage(WM_COMMAND, TRANSFER_STEP, 0);
      else
        InstallFile(*app, value);
      break;
    case kScriptDiskChange:
      if (app->IsSectionSelected(s)) {
        // Media type '9' never prompts; another type prompts only for the entries written for it.
        // The BYTE cast avoids sign extension.
        if (app->GetMediaType() != '9' && app->GetMediaType() == WORD(BYTE(script.GetMedia()))) {
          CString disk(script.GetDisk());
          CString drive(app->GetSourceDir()[0]);
          CString text = Formatted(IDS_INSERT_DISK, disk, value) + Formatted(IDS_IN_DRIVE, drive);
          MessageBeep(MB_ICONEXCLAMATION);
          AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        }
        CString shown = Text(IDS_DRIVE_N);
        int colon = shown.Find(':');
        // The character before the colon is replaced by the disk: with the colon at index 7, that
        // is index 6. Without a colon the text stays as it is.
        if (colon > 0) shown.SetAt(colon - 1, script.GetDisk());
        SetDlgItemText(m_hWnd, IDC_DISK, shown + value);
      }
      PostMessage(WM_COMMAND, TRANSFER_STEP, 0);
      break;
    case kScriptSection:
      if (script.IsSectionBegin())
        app->OpenSection(script.GetSection());
      else
        app->CloseSection(script.GetSection());
      PostMessage(WM_COMMAND, TRANSFER_STEP, 0);
      break;
    case kScriptLabel:
      if (IsSectionInstalled(*app, s)) SetDlgItemText(m_hWnd, IDC_GROUP, value);
      PostMessage(WM_COMMAND, TRANSFER_STEP, 0);
      break;
    case kScriptEnd:
      PostMessage(WM_COMMAND, IDOK, 0);
      break;
    default:
      PostMessage(WM_COMMAND, TRANSFER_STEP, 0);
      break;
  }
  UpdateMeter(*app);
  // InstallFile posts nothing itself, so after a file this timer is what carries the run on.
  SetTimer(TRANSFER_TIMER, 250);
}

// Builds the paths, gets a result code and turns it into bookkeeping, a retry mode and a pending
// command. Each branch must set the last two, or values from an earlier file would steer the next
// step.
void CKGFileTransferDlg::InstallFile(CKGSetupApp& app, const CString& name) {
  CString dest = DestinationDir(app);
  CString target = dest;
  CEStringUtil::AddBackslash(target);
  target += name;
  CString shown = target;
  shown.MakeLower();
  SetDlgItemText(m_hWnd, IDC_FILE, shown);

  CString source = app.GetSourceDir();
  CEStringUtil::AddBackslash(source);
  source += name;

  DWORD result = 0;
  if (!PlainName(name)) {
    result = VIF_CANNOTREADSRC;
  } else if (!(m_retryMode & kRetryForced)) {
    // The dates are compared unless the user has already agreed to an older file. A target that
    // does not exist skips the check, and equal times do not count as older.
    CFileStatus installed, offered;
    if (CFile::GetStatus(target, installed)) {
      CString packed = source;
      // A compressed source has an underscore as its last character, so SETUP.EXE is also looked
      // for as SETUP.EX_.
      packed.SetAt(packed.GetLength() - 1, '_');
      if (CFile::GetStatus(source, offered) || CFile::GetStatus(packed, offered)) {
        if (installed.m_mtime > offered.m_mtime) result = VIF_SRCOLD;
      } else {
        result = VIF_CANNOTREADSRC;
      }
    }
  }
  if (result == 0) {
    char temp[80] = {};
    UINT tempLength = sizeof temp;
    // The retry modes double as flags: kRetryForced is 1, VIFF_FORCEINSTALL, and kRetry is 2, the
    // same bit as VIFF_DONTDELETEOLD. A forced retry thus passes 3, the other modes 2.
    result = VerInstallFile(static_cast<UINT>(m_retryMode | VIFF_DONTDELETEOLD), name, name,
                            app.GetSourceDir(), dest, nullptr, temp, &tempLength);
    // VerInstallFile can leave its temporary copy in the destination when it fails. The copy is
    // deleted and the bit cleared, since it would otherwise lead to an error question by itself.
    if (result & VIF_TEMPFILE) {
      CString left = dest;
      CEStringUtil::AddBackslash(left);
      left += temp;
      OFSTRUCT of{};
      OpenFile(left, &of, OF_DELETE);
      result &= ~VIF_TEMPFILE;
    }
  }

  CString group;
  {
    // The group's label is read back from the dialog because the script's value is now the file
    // name.
    char buffer[256] = {};
    GetDlgItemText(m_hWnd, IDC_GROUP, buffer, sizeof buffer);
    group = buffer;
  }
  CString upperTarget = Upper(target);
  if (result & VIF_CANNOTREADSRC) {
    AskAbortRetryIgnore(app, Formatted(IDS_CANNOT_READ_SOURCE, Upper(source), group) +
                                 Text(IDS_CHECK_DISKETTE));
  } else if (result & VIF_SRCOLD) {
    if (AfxMessageBox(Formatted(IDS_SOURCE_OLDER, upperTarget), kYesNo) == IDYES) {
      m_retryMode = kRetryForced;
    } else {
      SkippedAfterNo(app);
      m_retryMode = kNextEntry;
    }
    m_pendingCommand = TRANSFER_STEP;
  } else if (result & VIF_WRITEPROT) {
    if (AfxMessageBox(Formatted(IDS_WRITE_PROTECTED, upperTarget, group), kYesNo) == IDYES) {
      CFileStatus status;
      if (CFile::GetStatus(target, status)) {
        // Clearing the attributes lifts the write protection for the retry. If this fails the
        // exception is swallowed, and the retry meets the protection again and asks anew.
        status.m_attribute = 0;
        TRY { CFile::SetStatus(target, status); }
        CATCH_ALL(e) {}
        END_CATCH_ALL
      }
      m_retryMode = kRetry;
    } else {
      SkippedAfterNo(app);
      m_retryMode = kNextEntry;
    }
    m_pendingCommand = TRANSFER_STEP;
  } else if (result & VIF_FILEINUSE) {
    if (AfxMessageBox(Formatted(IDS_IN_USE, upperTarget, group), kYesNo) == IDYES) {
      m_retryMode = kRetry;
    } else {
      SkippedAfterNo(app);
      m_retryMode = kNextEntry;
    }
    m_pendingCommand = TRANSFER_STEP;
  } else if (result & (VIF_ACCESSVIOLATION | VIF_SHARINGVIOLATION)) {
    AskAbortRetryIgnore(app, Formatted(IDS_ACCESS_DENIED, upperTarget, group));
  } else if (result & VIF_CANNOTCREATE) {
    AskAbortRetryIgnore(app, Formatted(IDS_CANNOT_COPY, upperTarget, group) + Text(IDS_CANNOT_COPY_TAIL));
  } else if (result & VIF_OUTOFSPACE) {
    AskAbortRetryIgnore(app, Formatted(IDS_OUT_OF_SPACE, upperTarget, group));
  } else if (result) {
    static const struct {
      DWORD bit;
      const char* name;
    } kNames[] = {{VIF_OUTOFMEMORY, "VIF_OUTOFMEMORY"}, {VIF_CANNOTREADDST, "VIF_CANNOTREADDST"},
                  {VIF_BUFFTOOSMALL, "VIF_BUFFTOOSMALL"}, {VIF_CANNOTRENAME, "VIF_CANNOTRENAME"},
                  {VIF_CANNOTDELETE, "VIF_CANNOTDELETE"}, {VIF_DIFFTYPE, "VIF_DIFFTYPE"},
                  {VIF_DIFFCODEPG, "VIF_DIFFCODEPG"},   {VIF_DIFFLANG, "VIF_DIFFLANG"},
                  {VIF_MISMATCH, "VIF_MISMATCH"}};
    const char* code = "";
    // The first listed bit that is set gives the name, so the general VIF_MISMATCH comes last.
    // With no match the name stays empty.
    for (const auto& n : kNames)
      if (result & n.bit) {
        code = n.name;
        break;
      }
    switch (AfxMessageBox(Formatted(IDS_UNUSUAL_ERROR, upperTarget, code), kAbortRetryIgnore)) {
      case IDABORT:
        // IDCANCEL leads to OnCancel, which asks for confirmation before the run is aborted;
        // AskAbortRetryIgnore goes to IDOK without asking again.
        m_pendingCommand = IDCANCEL;
        m_retryMode = kNextEntry;
        break;
      case IDRETRY:
        m_retryMode = kRetry;
        m_pendingCommand = TRANSFER_STEP;
        break;
      default:
        Ignored(app);
        m_retryMode = kNextEntry;
        m_pendingCommand = TRANSFER_STEP;
        break;
    }
  } else {
    Copied(app);
    m_retryMode = kNextEntry;
    m_pendingCommand = TRANSFER_STEP;
  }
}

void CKGFileTransferDlg::AskAbortRetryIgnore(CKGSetupApp& app, const CString& text) {
  switch (AfxMessageBox(text, kAbortRetryIgnore)) {
    case IDABORT:
      Aborted(app);
      m_pendingCommand = IDOK;
      m_retryMode = kNextEntry;
      break;
    case IDRETRY:
      m_retryMode = kRetry;
      m_pendingCommand = TRANSFER_STEP;
      break;
    default:
      Ignored(app);
      m_retryMode = kNextEntry;
      m_pendingCommand = TRANSFER_STEP;
      break;
  }
}

void CKGFileTransferDlg::Copied(CKGSetupApp& app) { app.SetFilesDone(app.GetFilesDone() + 1); }

// A refused file counts as done, so the meter moves on. The outcome changes only in section 0; a
// refusal elsewhere leaves it alone.
void CKGFileTransferDlg::SkippedAfterNo(CKGSetupApp& app) {
  app.SetFilesDone(app.GetFilesDone() + 1);
  if (app.IsSectionOpen(0)) {
    app.SetProgramFilesOutcome(2);
    app.SetTransferOutcome(2);
  }
}

void CKGFileTransferDlg::Ignored(CKGSetupApp& app) {
  app.SetFilesDone(app.GetFilesDone() + 1);
  if (app.IsSectionOpen(0)) {
    app.SetProgramFilesOutcome(2);
    app.SetTransferOutcome(2);
  } else if (app.GetProgramFilesOutcome() != 2) {
    // Set only while the program files' outcome is not 2, so a later ignored file cannot turn a 2
    // into a 3.
    app.SetTransferOutcome(3);
  }
}

void CKGFileTransferDlg::Aborted(CKGSetupApp& app) {
  app.SetTransferOutcome(1);
  if (app.IsSectionOpen(0)) app.SetProgramFilesOutcome(1);
}

void CKGFileTransferDlg::UpdateMeter(CKGSetupApp& app) {
  if (m_meter.GetPos() == app.GetFilesDone()) return;
  m_meter.SetPos(app.GetFilesDone());
  m_meter.Update();
}

void CKGFileTransferDlg::OnTimer(UINT id) {
  if (id != TRANSFER_TIMER) {
    CEDialog::OnTimer(id);
    return;
  }
  KillTimer(TRANSFER_TIMER);
  PostMessage(WM_COMMAND, m_pendingCommand, 0);
}

void CKGFileTransferDlg::OnCancel() {
  // A message box dispatches messages, so a running timer could post a step while the question is
  // open.
  KillTimer(TRANSFER_TIMER);
  CKGSetupApp* app = GetSetupApp();
  if (AfxMessageBox(Text(IDS_STOP_WARNING) + Text(IDS_REALLY_CANCEL), kYesNo) == IDYES) {
    if (app) Aborted(*app);
    m_pendingCommand = IDOK;
  } else {
    m_pendingCommand = TRANSFER_STEP;
  }
  m_retryMode = kNextEntry;
  PostMessage(WM_COMMAND, m_pendingCommand, 0);
}

void CKGFileTransferDlg::OnOK() {
  CKGSetupApp* app = GetSetupApp();
  // Both outcomes must be nonzero to end early. Aborting with only section 2 open and no trouble
  // before gives 1 and 0, so the settings step still follows; aborting in section 0 gives 1 and 1
  // and goes to the completion step.
  bool stop = app && app->GetTransferOutcome() != 0 && app->GetProgramFilesOutcome() != 0;
  FinishStep(*this, stop ? kStepComplete : kStepSettings);
}
