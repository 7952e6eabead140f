/*
 * Shows a box, waits for one timer tick and then does the whole group work in a single call. The
 * tick posts IDOK, so OnOK is the one place that runs MakeGroup, reports a failure and moves to
 * the final step, which follows in either case. MakeGroup sets up a temporary client window, sends
 * its commands through the progman_dde functions and takes the window and its class down again.
 */
#include "progman_group_dlg.h"

#include <framework/app.h>

#include "foundation/stringutil.h"
#include "group_file_reader.h"
#include "progman_dde.h"
#include "resources/setup_ids.h"
#include "setup_app.h"
#include "setup_steps.h"

namespace {

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

CString WithBackslash(LPCSTR dir) {
  CString d = dir;
  CEStringUtil::AddBackslash(d);
  return d;
}

CString AddItemCommand(LPCSTR command, LPCSTR title, LPCSTR icon) {
  return "[additem(" + QuoteDdeArgument(command) + "," + QuoteDdeArgument(title) + "," +
         QuoteDdeArgument(icon) + ",0)]";
}

}  // namespace

BEGIN_MESSAGE_MAP(CKGProgmanGroupDlg, CEDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CKGProgmanGroupDlg::CKGProgmanGroupDlg() : CEDialog(IDD_PROGMAN_GROUP) {
  Create(IDD_PROGMAN_GROUP, AfxGetMainWnd());
}

CKGProgmanGroupDlg::~CKGProgmanGroupDlg() = default;

BOOL CKGProgmanGroupDlg::OnInitDialog() {
  CEDialog::OnInitDialog();
  m_placement.CenterOnParent(m_hWnd);
  ApplyStepFont(*this, {});
  CKGSetupApp* app = GetSetupApp();
  CString text;
  AfxFormatString1(text, IDS_ADDING_ICONS, app ? app->GetGroupName() : "");
  SetDlgItemText(m_hWnd, IDC_GROUP_TEXT, text);
  // The delay gives the box time to be drawn: while MakeGroup waits for answers, only DDE messages
  // are dispatched and painting stands still.
  SetTimer(GROUP_TIMER, 2000, nullptr);
  return TRUE;
}

void CKGProgmanGroupDlg::OnTimer(UINT id) {
  if (id != GROUP_TIMER) {
    CEDialog::OnTimer(id);
    return;
  }
  // A Windows timer repeats until it is killed; a second tick would post IDOK again.
  KillTimer(GROUP_TIMER);
  PostMessage(WM_COMMAND, IDOK, 0);
}

void CKGProgmanGroupDlg::OnOK() {
  if (!MakeGroup()) ReportPartialInstall();
  FinishStep(*this, kStepComplete);
}

BOOL CKGProgmanGroupDlg::MakeGroup() {
  CKGSetupApp* app = GetSetupApp();
  if (!app) return FALSE;
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASS wc{};
  wc.lpfnWndProc = &ProgmanDdeWndProc;
  wc.hInstance = instance;
  wc.lpszClassName = DDE_CLIENT_CLASS;
  if (!RegisterClass(&wc)) return FALSE;
  HWND client = CreateWindow(DDE_CLIENT_CLASS, "", 0, 0, 0, 0, 0, 0, 0, instance, nullptr);
  if (!client) {
    UnregisterClass(DDE_CLIENT_CLASS, instance);
    return FALSE;
  }
  progman_dde::SetClientWindow(client);

  // An empty group file means that no listed group was chosen, so a file name is made up here.
  if (!*app->GetGroupFile()) {
    CString path = MakeGroupFilePath(app->GetWindowsDir(), app->GetGroupName());
    CEStringUtil::RemoveDirectory(path);
    app->SetGroupFile(path);
  }
  BOOL ok = TRUE;
  ProgmanCreateGroup(app->GetGroupName(), app->GetGroupFile());
  // The answer to creategroup is the last one the client window recorded.
  HWND server = progman_dde::GetConversationServer();
  // A failure is only noted and the work goes on. With no server, each later ProgmanDdeExecute
  // returns FALSE at once.
  if (!server || !progman_dde::LastCommandAccepted()) ok = FALSE;

  CString dir = WithBackslash(app->GetProgramDir());
  CString main = dir + app->m_mainProgram;
  CString player = dir + app->m_playerProgram;
  BOOL add = TRUE;
  CKGGroupFileReader reader;
  // The question comes only when both programs already have an item. Answering No also leaves out
  // the release notes and does not count as a failure.
  if (reader.HasItemForProgram(app->m_progmanIni, app->m_progmanGroups, main, app->GetGroupFile()) &&
      reader.HasItemForProgram(app->m_progmanIni, app->m_progmanGroups, player, app->GetGroupFile()))
    add = AfxMessageBox(IDS_ICON_EXISTS, MB_YESNO | MB_ICONQUESTION) == IDYES;
  if (add) {
    if (app->GetMainIconFlag() && !ProgmanDdeExecute(server, AddItemCommand(main, Text(IDS_PRODUCT_NAME), main)))
      ok = FALSE;
    if (app->GetPlayerIconFlag() &&
        !ProgmanDdeExecute(server, AddItemCommand(player, Text(IDS_PLAYER_TITLE), player)))
      ok = FALSE;
    CString write = WithBackslash(app->GetWindowsDir()) + "write.exe";
    // The item starts Write with the notes as its argument, as in C:\WINDOWS\write.exe
    // C:\KINO\relnotes.wri, and takes its icon from Write.
    CString notes = write + " " + dir + "relnotes.wri";
    if (!ProgmanDdeExecute(server, AddItemCommand(notes, Text(IDS_RELNOTES_TITLE), write))) ok = FALSE;
  }
  if (server) ::EnableWindow(server, TRUE);
  if (!ProgmanDdeExecute(server, "[exitprogman(1)]")) ok = FALSE;
  progman_dde::EndConversation();

  ::DestroyWindow(client);
  progman_dde::SetClientWindow(0);
  // A class can be unregistered only once its last window is gone, so this follows DestroyWindow.
  // Left registered, it would make RegisterClass fail on the next run.
  UnregisterClass(DDE_CLIENT_CLASS, instance);
  return ok;
}
