/*
 * Runs the application from start-up to exit and ties its parts together. AfxWinMain finds the
 * object registered in g_app, fills in names and handles, lets it initialise, then hands over to
 * Run, which alternates idle work with PumpMessage until the quit message. Requests to open files,
 * from a menu, the recent list or a shell DDE command, all end in OpenDocumentFile and the
 * templates of m_templateList. Profile settings go to a private file when m_pszProfileName is set,
 * else to the system's own. The application object must exist before AfxWinMain is called.
 */
#include <cstdio>

#include <framework/app.h>
#include <framework/commondialogs.h>
#include <framework/gdiobjects.h>
#include <framework/menu.h>

#include <win16.h>

#include "resources_internal.h"
#include <win16/shellapi.h>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
// Set by the constructor, so the application constructed last is the one found; null when there is
// none.
CWinApp* g_app = nullptr;

const char kRecentSection[] = "Recent File List";
}  // namespace

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, OnFileMRU)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) : m_pszAppName(appName) { g_app = this; }

// The template list owns its templates. GetNext moves p on before the delete, so the walk no
// longer depends on the deleted template.
CWinApp::~CWinApp() {
  for (POSITION p = m_templateList.GetHeadPosition(); p;)
    delete static_cast<CDocTemplate*>(m_templateList.GetNext(p));
  m_templateList.RemoveAll();
  CWnd::DeleteTempMap();
  if (m_hDialogBrush) ::DeleteObject(m_hDialogBrush);
  // Another application object constructed later stays registered.
  if (g_app == this) g_app = nullptr;
}

// The first template added takes the file, whatever its extension. A null path is passed on as it
// is; OnFileNew uses that to ask for a new document.
CDocument* CWinApp::OpenDocumentFile(LPCSTR path) {
  POSITION p = m_templateList.GetHeadPosition();
  if (!p) return nullptr;
  return static_cast<CDocTemplate*>(m_templateList.GetNext(p))->OpenDocumentFile(path);
}

void CWinApp::AddToRecentFileList(LPCSTR path) {
  // The newest first; a name already in the list moves to the top.
  CString name = path;
  // A name that is not found is treated as if it sat in the last slot, so the shift below drops
  // the oldest entry. With four slots holding A, B, C, D, adding C finds index 2 and leaves C, A,
  // B, D; adding E leaves E, A, B, C.
  int found = FW_MRU_COUNT - 1;
  for (int i = 0; i < FW_MRU_COUNT; ++i)
    if (m_strRecentFiles[i].CompareNoCase(name) == 0) {
      found = i;
      break;
    }
  // Goes from the high index down, so each name is copied before its slot is overwritten.
  for (int i = found; i > 0; --i) m_strRecentFiles[i] = m_strRecentFiles[i - 1];
  m_strRecentFiles[0] = name;
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }

namespace {
// Messages after which idle processing starts again from count 0: all but
// paints, the caret's timer and mouse moves that did not move.
bool RestartsIdle(UINT message, POINT pt, POINT* lastMouse) {
  if (message == WM_PAINT || message == WM_SYSTIMER) return false;
  if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) {
    // Windows can deliver a mouse move although the pointer stayed where it was; comparing with
    // the position of the previous move tells the two apart.
    bool same = pt.x == lastMouse->x && pt.y == lastMouse->y;
    *lastMouse = pt;
    return !same;
  }
  return true;
}
}  // namespace

// The message loop. The peeks leave the message in the queue, so removing and dispatching are left
// to PumpMessage.
int CWinApp::Run() {
  MSG msg{};
  LONG idleCount = 0;
  bool idle = true;
  for (;;) {
    // OnIdle gets 0, 1, 2 and so on while the queue is empty, until it returns FALSE. The OnIdle
    // of this class returns TRUE for 0 and FALSE for 1, so it runs twice per idle period.
    while (idle && !::PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = false;
    }
    // The body runs at least once even with an empty queue: GetMessage then waits for the next
    // message instead of the loop spinning.
    do {
      if (!PumpMessage()) return ExitInstance();
      // Tests the message PumpMessage recorded, because the local msg is filled only by the peeks.
      if (RestartsIdle(m_lastMessage, m_lastPoint, &m_lastMouse)) {
        idle = true;
        idleCount = 0;
      }
    } while (::PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinApp::PumpMessage() {
  MSG msg{};
  BOOL got = ::GetMessage(&msg, 0, 0, 0);
  // Recorded before the dispatch, for the idle test in Run.
  m_lastMessage = msg.message;
  m_lastPoint = msg.pt;
  // GetMessage returns zero for WM_QUIT, whose wParam is the code given to PostQuitMessage.
  // ExitInstance returns it later as the program's result.
  if (!got) {
    m_exitCode = msg.wParam;
    return FALSE;
  }
  if (!PreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return TRUE;
}

// TRUE means the message is used up, and PumpMessage then neither translates nor dispatches it.
BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  // From the message's window outward, each framework window may take it.
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(msg)) return TRUE;
    // The main window ends the walk, having had its turn just above; going on to the last line
    // would ask it twice.
    if (m_pMainWnd && h == m_pMainWnd->m_hWnd) return FALSE;
  }
  // Reached when the walk never met the main window, for example when the message has no window at
  // all.
  return m_pMainWnd && m_pMainWnd->PreTranslateMessage(msg);
}

BOOL CWinApp::OnIdle(LONG count) {
  // Call 0 only asks for another call; call 1 empties the temporary maps and ends the idle period.
  // A pointer to an object from these maps must therefore not be kept from one message to the
  // next.
  if (count >= 1) {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
  }
  return count < 1;
}

// Stops at the first template that refuses, so the templates after it are not asked.
BOOL CWinApp::SaveAllModified() {
  for (POSITION p = m_templateList.GetHeadPosition(); p;)
    if (!static_cast<CDocTemplate*>(m_templateList.GetNext(p))->SaveAllModified()) return FALSE;
  return TRUE;
}

int CWinApp::ExitInstance() { return static_cast<int>(m_exitCode); }

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT) {
  HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
  return ::MessageBox(owner, prompt, m_pszAppName ? m_pszAppName : "", type);
}

BOOL CWinApp::ProcessMessageFilter(int, MSG*) { return FALSE; }

// A CUserException passes without a message box; by convention the user has already been told. The
// exception object is not deleted here.
LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG* msg) {
  if (!e->IsKindOf(RUNTIME_CLASS(CUserException)))
    AfxMessageBox(e->IsKindOf(RUNTIME_CLASS(CMemoryException)) ? "Slut p\xE5 minne."
                                                                : "Ett ok\xE4nt fel uppstod.",
                  MB_ICONEXCLAMATION);
  // A window whose creation failed is not made.
  return msg && msg->message == WM_CREATE ? -1 : 0;
}

// Counts nested requests: 1 begins a wait, -1 ends it and 0 shows the wait cursor again if
// something else has changed it meanwhile.
void CWinApp::DoWaitCursor(int code) {
  m_nWaitCursorCount += code;
  if (m_nWaitCursorCount < 0) m_nWaitCursorCount = 0;
  // Only the outermost begin saves the old cursor. An inner one would save the wait cursor itself,
  // and the last end would then bring that back.
  if (code > 0 && m_nWaitCursorCount == 1) {
    m_hcurWaitCursorRestore = ::SetCursor(::LoadCursor(0, IDC_WAIT));
  } else if (code == 0 && m_nWaitCursorCount > 0) {
    ::SetCursor(::LoadCursor(0, IDC_WAIT));
  } else if (code < 0 && m_nWaitCursorCount == 0) {
    ::SetCursor(m_hcurWaitCursorRestore);
  }
}

BOOL CWinApp::OnDDECommand(LPSTR command) {
  // The shell's open command: [open("file")].
  if (!m_bShellOpen) return FALSE;
  CString text = command;
  // The prefix is 7 characters long, compared without regard to case.
  if (text.Left(7).CompareNoCase("[open(\"") != 0) return FALSE;
  CString rest = text.Mid(7);
  // For [open("C:\A.TXT")] the rest is C:\A.TXT")], the closing mark is found at 8, and the first
  // 8 characters are the path.
  int end = rest.Find("\")]");
  if (end < 0) return FALSE;
  // The result is not looked at: TRUE from this method says the command was understood, not that
  // the file was opened.
  OpenDocumentFile(rest.Left(end));
  if (m_pMainWnd && m_nCmdShow != -1) m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

void CWinApp::WinHelp(DWORD data, UINT command) {
  ::WinHelp(m_pMainWnd ? m_pMainWnd->m_hWnd : HWND(0), m_pszHelpFilePath, command, data);
}

// Changes fileName only when the user confirms; on cancel it keeps its old value and FALSE is
// returned.
BOOL CWinApp::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL open,
                                CDocTemplate* tmpl) {
  // The filter offers the document types (the given one, or every one),
  // then all files.
  CString filter, defExt;
  // A type named Text with the extension .txt adds "Text|*.txt|". The first type added also gives
  // the default extension, here "txt" without its dot. A type lacking either string is left out.
  auto addType = [&](CDocTemplate* t) {
    CString name, ext;
    if (!t->GetDocString(name, CDocTemplate::filterName) || !t->GetDocString(ext, CDocTemplate::filterExt) ||
        name.IsEmpty() || ext.IsEmpty())
      return;
    filter += name + "|*" + ext + "|";
    if (defExt.IsEmpty()) defExt = ext.Mid(ext.Find('.') + 1);
  };
  if (tmpl) {
    addType(tmpl);
  } else {
    for (POSITION p = m_templateList.GetHeadPosition(); p;)
      addType(static_cast<CDocTemplate*>(m_templateList.GetNext(p)));
  }
  // The bars are separators that CFileDialog turns into null characters; the double bar closes the
  // list.
  filter += "Alla filer (*.*)|*.*||";
  CFileDialog dialog(open, defExt.IsEmpty() ? nullptr : static_cast<LPCSTR>(defExt), fileName,
                     flags | OFN_HIDEREADONLY, filter);
  CString title;
  // lpstrTitle only points into title, so title has to live until DoModal has returned.
  if (titleId && title.LoadString(titleId)) dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return FALSE;
  fileName = dialog.GetPathName();
  return TRUE;
}

// Ownership passes to the list, so a template must be allocated with new and added only once, or
// the destructor would delete it twice. The order matters too, as OpenDocumentFile uses the first.
void CWinApp::AddDocTemplate(CDocTemplate* tmpl) { m_templateList.AddTail(tmpl); }

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  return static_cast<CDocTemplate*>(const_cast<CPtrList&>(m_templateList).GetNext(pos));
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
  for (POSITION p = m_templateList.GetHeadPosition(); p;)
    static_cast<CDocTemplate*>(m_templateList.GetNext(p))->CloseAllDocuments(endSession);
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
  // Values longer than 255 characters are cut to fit.
  char buf[256] = {};
  if (!defaultValue) defaultValue = "";
  if (m_pszProfileName)
    ::GetPrivateProfileString(section, entry, defaultValue, buf, sizeof buf, m_pszProfileName);
  else
    ::GetProfileString(section, entry, defaultValue, buf, sizeof buf);
  return CString(buf);
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
  return m_pszProfileName ? ::GetPrivateProfileInt(section, entry, defaultValue, m_pszProfileName)
                          : ::GetProfileInt(section, entry, defaultValue);
}

// A null value makes Windows remove the entry.
BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
  return m_pszProfileName ? ::WritePrivateProfileString(section, entry, value, m_pszProfileName)
                          : ::WriteProfileString(section, entry, value);
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
  // Room for the longest 32-bit value, -2147483648, which takes 11 characters and a null.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return WriteProfileString(section, entry, text);
}

void CWinApp::LoadStdProfileSettings() {
  for (int i = 0; i < FW_MRU_COUNT; ++i) {
    char key[8];
    // Slot 0 is stored as File1, and SaveStdProfileSettings uses the same keys. A missing entry
    // loads as an empty string, which marks a free slot.
    std::snprintf(key, sizeof key, "File%d", i + 1);
    m_strRecentFiles[i] = GetProfileString(kRecentSection, key, "");
  }
}

void CWinApp::SaveStdProfileSettings() {
  for (int i = 0; i < FW_MRU_COUNT; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "File%d", i + 1);
    if (!m_strRecentFiles[i].IsEmpty()) WriteProfileString(kRecentSection, key, m_strRecentFiles[i]);
  }
}

void CWinApp::RegisterShellFileTypes() {
  char path[260] = {};
  if (::GetModuleFileName(m_hInstance, path, sizeof path) <= 0 && m_pszExeName)
    std::snprintf(path, sizeof path, "%s", m_pszExeName);
  CString program = path;
  for (POSITION p = m_templateList.GetHeadPosition(); p;) {
    auto* tmpl = static_cast<CDocTemplate*>(m_templateList.GetNext(p));
    CString typeId, typeName, ext;
    // A template without a type id has no registry key to go under and is skipped.
    if (!tmpl->GetDocString(typeId, CDocTemplate::regFileTypeId)) continue;
    tmpl->GetDocString(typeName, CDocTemplate::regFileTypeName);
    tmpl->GetDocString(ext, CDocTemplate::filterExt);
    ::RegSetValue(HKEY_CLASSES_ROOT, typeId, REG_SZ, typeName, 0);
    // With the shell's DDE open the file name comes by DDE, not on the command line.
    CString command = program + (m_bShellOpen ? " -e" : " %1");
    ::RegSetValue(HKEY_CLASSES_ROOT, typeId + "\\shell\\open\\command", REG_SZ, command, 0);
    // This is the form OnDDECommand parses; the shell puts the file's path in place of %1.
    if (m_bShellOpen)
      ::RegSetValue(HKEY_CLASSES_ROOT, typeId + "\\shell\\open\\ddeexec", REG_SZ,
                    "[open(\"%1\")]", 0);
    if (!ext.IsEmpty()) {
      // An extension that belongs to another type is left to it.
      char owner[64] = {};
      // In and out: the buffer's size on entry, the length of the value on return.
      LONG size = sizeof owner;
      if (::RegQueryValue(HKEY_CLASSES_ROOT, ext, owner, &size) != ERROR_SUCCESS || owner[0] == '\0')
        ::RegSetValue(HKEY_CLASSES_ROOT, ext, REG_SZ, typeId, 0);
    }
  }
}

// Call this before RegisterShellFileTypes, which picks the registered command by the flag.
// OnDDECommand turns every command down until it is set.
void CWinApp::EnableShellOpen() { m_bShellOpen = TRUE; }

void CWinApp::SetDialogBkColor(COLORREF background, COLORREF text) {
  m_dialogBackground = background;
  m_dialogText = text;
  // The object owns one brush at a time: the previous one is freed here, the last one by the
  // destructor.
  if (m_hDialogBrush) ::DeleteObject(m_hDialogBrush);
  m_hDialogBrush = ::CreateSolidBrush(background);
}

HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id)); }
// Instance 0 selects the system's predefined cursors, such as IDC_WAIT.
HCURSOR CWinApp::LoadStandardCursor(LPCSTR id) const { return ::LoadCursor(0, id); }
HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id)); }

void CWinApp::OnFileNew() {
  if (m_templateList.IsEmpty()) {
    AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
    return;
  }
  OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  OpenDocumentFile(name);
}

void CWinApp::OnFileMRU(UINT id) {
  int i = static_cast<int>(id - ID_FILE_MRU_FILE1);
  if (i < 0 || i >= FW_MRU_COUNT || m_strRecentFiles[i].IsEmpty()) return;
  // A copy, since opening the file may reorder the list while the name is still in use.
  CString name = m_strRecentFiles[i];
  if (!OpenDocumentFile(name)) {
    // A file that cannot be opened leaves the list.
    for (int j = i; j < FW_MRU_COUNT - 1; ++j) m_strRecentFiles[j] = m_strRecentFiles[j + 1];
    m_strRecentFiles[FW_MRU_COUNT - 1].Empty();
  }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
  if (!ui->m_pMenu) return;
  if (m_strRecentFiles[0].IsEmpty()) {
    ui->Enable(FALSE);  // the item stays as a greyed place holder
    return;
  }
  // Clears both the place holder and the items of an earlier update, so that names do not pile up
  // each time the menu opens.
  for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id) ui->m_pMenu->DeleteMenu(id, MF_BYCOMMAND);
  UINT at = ui->m_nIndex;
  for (int i = 0; i < FW_MRU_COUNT && !m_strRecentFiles[i].IsEmpty(); ++i) {
    CString text;
    // The ampersand makes the digit the item's access key, as in "&1 C:\A.TXT".
    text.Format("&%d %s", i + 1, static_cast<LPCSTR>(m_strRecentFiles[i]));
    ui->m_pMenu->InsertMenu(at++, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1 + i, text);
  }
  // The loop over the menu goes on after the inserted items.
  ui->m_nIndex = at - 1;
  // The number of items has changed, so the loop's limit is taken anew. With two names inserted at
  // 5 and 6, at ends as 7 and m_nIndex as 6, the last inserted item.
  ui->m_nIndexMax = ui->m_pMenu->GetMenuItemCount();
  ui->m_bEnableChanged = TRUE;
}

// Goes through WM_CLOSE, so the main window handles it like any other request to close and can
// still refuse.
void CWinApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId) {
  CWinApp* app = AfxGetApp();
  return app ? app->DoMessageBox(text, type, helpId) : ::MessageBox(HWND(0), text, "", type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(textId);
  // Stands in when the program has no string resource for this id.
  if (text.IsEmpty() && textId == AFX_IDP_FAILED_TO_CREATE_DOC) text = "Kunde inte skapa ett tomt dokument";
  // A helpId of -1 means that the text's own id serves as the help id.
  return AfxMessageBox(text, type, helpId == static_cast<UINT>(-1) ? textId : helpId);
}

int AfxWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPCSTR cmdLine, int show) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  AfxSetInstanceHandle(instance);
  app->m_hInstance = instance;
  app->m_hPrevInstance = prevInstance;
  app->m_strCmdLine = cmdLine;
  // The pointer leads into m_strCmdLine and holds only as long as that string is not changed.
  app->m_lpCmdLine = app->m_strCmdLine.GetBuffer(app->m_strCmdLine.GetLength());
  app->m_nCmdShow = show;

  // The program's name is its file's, without directory and extension; the
  // application's name its title string, else the program's name.
  char path[260] = {};
  ::GetModuleFileName(instance, path, sizeof path);
  CString exe = path;
  // Without a backslash ReverseFind gives -1 and Mid(0) keeps the whole. C:\APPS\EDIT.EXE becomes
  // EDIT.EXE and then EDIT.
  exe = exe.Mid(exe.ReverseFind('\\') + 1);
  if (exe.Find('.') >= 0) exe = exe.Left(exe.Find('.'));
  app->m_strExeName = exe;
  // Names the application set beforehand win. Otherwise the pointers lead into member strings,
  // which must then stay unchanged.
  if (!app->m_pszExeName) app->m_pszExeName = app->m_strExeName;
  if (!app->m_pszAppName) {
    if (!app->m_strAppName.LoadString(AFX_IDS_APP_TITLE)) app->m_strAppName = exe;
    app->m_pszAppName = app->m_strAppName;
  }
  // The help file sits beside the program, with its name and ".HLP".
  if (!app->m_pszHelpFilePath) {
    CString help = path;
    int dot = help.ReverseFind('.');
    // Only a dot after the last backslash starts an extension; in C:\A.B\EDIT the dot belongs to
    // the directory and nothing is cut.
    if (dot > help.ReverseFind('\\')) help = help.Left(dot);
    app->m_strHelpPath = help + ".HLP";
    app->m_pszHelpFilePath = app->m_strHelpPath;
  }

  // InitApplication runs only when there is no previous instance, InitInstance for each one.
  if (!prevInstance && !app->InitApplication()) return 0;
  // A start-up that fails ends at once; ExitInstance belongs to a run.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    return 0;
  }
  return app->Run();
}
