// CWinApp: the one application object of a program, its start-up, its
// message loop with idle processing, its documents and settings.
#pragma once

#include "document.h"
#include "resources.h"

struct MSG;

// Standard command ids of the framework.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE4 0xE113
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_UNDO 0xE12B
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

// The number of recent files the application keeps.
#define FW_MRU_COUNT 4

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;

  // Virtual operations in the order of the class's table.
  virtual CDocument* OpenDocumentFile(LPCSTR path);
  virtual void AddToRecentFileList(LPCSTR path);
  virtual BOOL InitApplication();
  virtual BOOL InitInstance();
  // The message loop: idle processing while the queue is empty (OnIdle
  // with the count rising from 0 until it returns FALSE), then messages
  // until the queue is empty again; ends with ExitInstance at WM_QUIT.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Count 0 first after messages; TRUE asks for more idle calls.
  virtual BOOL OnIdle(LONG count);
  virtual BOOL SaveAllModified();
  virtual int ExitInstance();
  virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT helpId);
  virtual BOOL ProcessMessageFilter(int code, MSG* msg);
  virtual LRESULT ProcessWndProcException(CException* e, const MSG* msg);
  virtual void DoWaitCursor(int code);  // 1 begin, -1 end, 0 restore
  virtual BOOL OnDDECommand(LPSTR command);
  virtual void WinHelp(DWORD data, UINT command = 1);
  // Asks for a file name to open or save as (FALSE on cancel).
  virtual BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL open,
                                CDocTemplate* tmpl);

  // One message from the queue: FALSE for WM_QUIT.
  BOOL PumpMessage();

  void AddDocTemplate(CDocTemplate* tmpl);
  POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  void CloseAllDocuments(BOOL endSession);

  // Settings in the profile file named by m_pszProfileName (WIN.INI when
  // it is null), in the application's sections.
  CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
  UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
  BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
  BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
  // The recent-file list ("Recent File List", "File1" ...).
  void LoadStdProfileSettings();
  void SaveStdProfileSettings();

  // Registers every template's type (file type id, name, open command) in
  // the registration database.
  void RegisterShellFileTypes();
  // Accepts the shell's DDE open command ([open("file")]).
  void EnableShellOpen();
  BOOL IsShellOpenEnabled() const { return m_bShellOpen; }
  void SetDialogBkColor(COLORREF background = 0x00C0C0C0, COLORREF text = 0);

  HCURSOR LoadCursor(UINT id) const;
  HCURSOR LoadStandardCursor(LPCSTR id) const;
  HICON LoadIcon(UINT id) const;

  // Command handlers of the application's table.
  void OnFileNew();
  void OnFileOpen();
  void OnFileMRU(UINT id);
  // Shows the recent files in the menu in place of the first one's item.
  void OnUpdateRecentFileMenu(CCmdUI* ui);
  void OnAppExit();

  // What the framework's start-up hands the application.
  HINSTANCE m_hInstance = 0;
  HINSTANCE m_hPrevInstance = 0;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = 1;
  CWnd* m_pMainWnd = nullptr;
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszHelpFilePath = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  CString m_strRecentFiles[FW_MRU_COUNT];
  // The colours SetDialogBkColor chose for the dialogs, and their brush.
  COLORREF m_dialogBackground = 0x00C0C0C0;
  COLORREF m_dialogText = 0;
  HBRUSH m_hDialogBrush = 0;

 protected:
  DECLARE_MESSAGE_MAP()

  CPtrList m_templateList;
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = 0;
  BOOL m_bShellOpen = FALSE;
  WPARAM m_exitCode = 0;
  POINT m_lastMouse{-1, -1};
  // The message PumpMessage took last.
  UINT m_lastMessage = 0;
  POINT m_lastPoint{0, 0};
  CString m_strCmdLine;  // what m_lpCmdLine points into
  CString m_strExeName;
  CString m_strAppName;
  CString m_strHelpPath;

  friend int AfxWinMain(HINSTANCE, HINSTANCE, LPCSTR, int);
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// A message box of the application with text from the string table.
int AfxMessageBox(LPCSTR text, UINT type = 0, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = 0, UINT helpId = (UINT)-1);

// The program's entry as the framework runs it: InitApplication for the
// first instance, InitInstance, Run, and the exit code. The application
// gets a copy of the command line that it may change in place.
int AfxWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPCSTR cmdLine, int show);

// String ids of the framework's texts in the program's string table; the
// texts used when a program's table lacks them are the framework's own.
#define AFX_IDS_APP_TITLE 0xE000             // the application's title
#define AFX_IDP_ASK_TO_SAVE 0xF002           // save changes to %1?
#define AFX_IDP_INVALID_FILENAME 0xF100      // a file name is not valid
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF101    // %1 cannot be opened
#define AFX_IDP_FAILED_TO_SAVE_DOC 0xF102    // %1 cannot be saved
#define AFX_IDP_FAILED_TO_CREATE_DOC 0xF104  // no empty document
