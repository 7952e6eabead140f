/*
 * Runs the application from start-up to shut-down. InitInstance prepares paths and settings, then
 * StartUp shows the title, refuses a second copy, binds the libraries, makes the first document
 * and opens the first pending file; a start that returns FALSE goes through ReleaseBindings, a
 * finished run through ExitInstance. ParseCommandLine fills the pending-file list and the switches
 * StartUp reads. Idle time drives the play loop, and ReportException turns exceptions into message
 * boxes. Order matters: settings need the program directory, and the hot keys need the main
 * window.
 */
#include "shell/app.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "dialogs/movie_dialogs.h"

#include <win16.h>

#include <framework/ctime.h>
#include <framework/oleserver.h>
#include <framework/window.h>

#include <foundation/kgexception.h>
#include <foundation/stringutil.h>

#include "dialogs/notices.h"
#include "dialogs/splash.h"
#include "library_binding.h"
#include "module_loader.h"
#include "resources/resource.h"
#include "shell/server_view.h"
#include "stage.h"

namespace {

// One hook for the whole process, not one per application object; while it is null, Step does
// nothing.
CKGApp::StepHook stepHook = nullptr;

void Step(LPCSTR name) {
  if (stepHook) stepHook(name);
}

// One message box: string 82 naming the library, then the two texts.
void ShowLibraryMissing(LPCSTR fileName, UINT consequenceId) {
  CString text, consequence, missing;
  AfxFormatString1(text, IDS_CANNOT_LOAD_LIBRARY, fileName);
  consequence.LoadString(consequenceId);
  missing.LoadString(IDS_FILE_MISSING_OR_DAMAGED);
  AfxMessageBox(text + consequence + missing, MB_OK, 0);
}

}  // namespace

CKGApp::CKGApp() {
  // Play and pause share the space bar, and F12 serves both record and, with Alt, the logo.
  m_playHotkey.SetKey(IDS_KEY_SPACE, FALSE);
  m_pauseHotkey.SetKey(IDS_KEY_SPACE, FALSE);
  m_recordHotkey.SetKey(IDS_KEY_F12, FALSE);
  m_stopHotkey.SetKey(IDS_KEY_ESC, FALSE);
  m_logoHotkey.SetKey(IDS_KEY_F12, TRUE);
  m_clearHotkey.SetKey(IDS_KEY_F3, FALSE);
  m_prevHotkey.SetKey(IDS_KEY_F5, FALSE);
  m_nextHotkey.SetKey(IDS_KEY_F2, FALSE);
  m_captionSet.SetDeleteFilesOnClear(TRUE);
  m_nativeFormat = RegisterClipboardFormat("Native");
  CKGZubraHost host;
  // The stage is looked up at each call, since the current document can change; with no stage the
  // default CurrentMovie is returned.
  host.currentMovie = [] {
    CKGZubraHost::CurrentMovie current;
    if (CKGStage* stage = GetCurrentStage()) {
      current.file = &stage->GetMovieSession().GetMovieFile();
      current.refersToMovieFile = stage->RefersToMovieFile();
    }
    return current;
  };
  // The callback keeps this, which is sound because m_zubraFields is a member and does not outlive
  // the application object.
  host.referToFileSetting = [this] { return GetReferToFile(); };
  m_zubraFields.SetHost(std::move(host));
}

CKGApp::~CKGApp() {
  // The list holds plain pointers to heap strings, so they must be deleted explicitly.
  RemoveAllPendingFiles();
  m_pModuleLoader.reset();
}

void CKGApp::SetStepHook(StepHook hook) { stepHook = hook; }


CKGModuleLoader* CKGApp::GetModuleLoader() {
  // The loader is made on first use with m_hInstance as it is then, so the instance must be set
  // before the first call. The application owns it; callers must not delete it.
  if (!m_pModuleLoader) m_pModuleLoader = std::make_unique<CKGModuleLoader>(m_hInstance, "KINOGLYPH");
  return m_pModuleLoader.get();
}

// Gives null when there is no application object or it is of another class.
CKGApp* GetKGApp() { return dynamic_cast<CKGApp*>(AfxGetApp()); }

BOOL CKGApp::InitApplication() {
  // Position in this table is the index SetAppCursor and GetAppCursor take. The 0 at index 1 is a
  // placeholder: that slot gets the system arrow.
  static constexpr UINT kProgramCursors[kCursorCount] = {207, 0,   199, 200, 201, 202,
                                                         203, 204, 205, 206, 218, 221};
  for (int i = 0; i < kCursorCount; ++i)
    m_cursors[i] = i == 1 ? LoadStandardCursor(IDC_ARROW) : LoadCursor(kProgramCursors[i]);
  return TRUE;
}

void CKGApp::SetAppCursor(int index) {
  if (index < 0 || index >= kCursorCount || !m_cursors[index]) return;
  // Each successful call overwrites the remembered cursor, so it holds one step back, not a stack.
  // A bad index or a cursor that did not load leaves both cursors as they were.
  m_replacedCursor = ::SetCursor(m_cursors[index]);
}

HCURSOR CKGApp::GetAppCursor(int index) const {
  return index >= 0 && index < kCursorCount ? m_cursors[index] : HCURSOR(0);
}

void CKGApp::OnHelpSearch() {
  // A top-most main window would lie over the help window, so it gives up that place first,
  // without moving, resizing or redrawing.
  if (m_pMainWnd)
    m_pMainWnd->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  static const char kEmptyKey[] = "";
  WinHelp(win16::kernel::FarAddressOf(kEmptyKey), HELP_PARTIALKEY);
}

CKGStage* GetCurrentStage() {
  CWinApp* app = AfxGetApp();
  // The class checks here and on the document are what make the static casts below valid; a main
  // window or document of another kind gives null.
  if (!app || !app->m_pMainWnd || !app->m_pMainWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return nullptr;
  CDocument* doc = static_cast<CFrameWnd*>(app->m_pMainWnd)->GetActiveDocument();
  return doc && doc->IsKindOf(RUNTIME_CLASS(CKGStage)) ? static_cast<CKGStage*>(doc) : nullptr;
}

BOOL CKGApp::OnIdle(LONG count) {
  BOOL more = CWinApp::OnIdle(count);
  // The play loop runs on each idle call whatever count is, and it does not affect the answer
  // about more idle work, which is the framework's own.
  if (CKGStage* stage = CKGStage::GetCurrent()) stage->RunPlayLoop();
  return more;
}

namespace {

void ShowWithFile(UINT id, LPCSTR fileName) {
  CString text;
  // A null name is formatted as an empty string, so callers may report an error that belongs to no
  // file.
  AfxFormatString1(text, id, fileName ? fileName : "");
  AfxMessageBox(text, MB_OK, 0);
}

// Part n of a text whose parts are separated by line ends; empty when the
// text has fewer parts.
CString SubString(const CString& text, int n) {
  // Parts count from 0. In "a\nb\nc" with n = 1 the first end is at 1, start becomes 2, the rest
  // is "b\nc" and the result is "b". Find answers relative to start, which is why end + 1 is added
  // to it.
  int start = 0;
  for (; n > 0; --n) {
    int end = text.Mid(start).Find('\n');
    if (end < 0) return CString();
    start += end + 1;
  }
  CString rest = text.Mid(start);
  int end = rest.Find('\n');
  return end < 0 ? rest : rest.Left(end);
}

}  // namespace

// Picks a message by exception class, then by its code or cause. It does not delete the exception;
// that stays with the caller, as in InitInstance.
void CKGApp::ReportException(CException* e, LPCSTR fileName) {
  if (!e) return;
  if (e->IsKindOf(RUNTIME_CLASS(CKinoglyphException))) {
    switch (static_cast<CKinoglyphException*>(e)->m_code) {
      case KGERR_BAD_FILE: ShowWithFile(IDS_ERR_BAD_FILE, fileName); break;
      case KGERR_NEWER_VERSION: ShowWithFile(IDS_ERR_NEWER_VERSION, fileName); break;
      case KGERR_PACKED_MODULE_MISSING: ShowWithFile(IDS_ERR_PACKED_MODULE, fileName); break;
      case KGERR_PLAYER_MISSING: ShowWithFile(IDS_ERR_PLAYER_MISSING, fileName); break;
      case KGERR_NO_SOUND: ShowWithFile(IDS_ERR_NO_SOUND_DATA, fileName); break;
      case KGERR_SOUND_CONVERSION: ShowWithFile(IDS_ERR_SOUND_CONVERSION, fileName); break;
      case KGERR_DISK_FULL: AfxMessageBox(IDS_ERR_DISK_FULL); break;
      // A code without a message here is passed over silently, unlike an unlisted file cause,
      // which gets the generic text.
      default: break;
    }
    return;
  }
  if (e->IsKindOf(RUNTIME_CLASS(CFileException))) {
    switch (static_cast<CFileException*>(e)->m_cause) {
      case CFileException::none: break;
      case CFileException::fileNotFound: ShowWithFile(IDS_FILE_NOT_FOUND, fileName); break;
      case CFileException::badPath: ShowWithFile(IDS_FILE_BAD_PATH, fileName); break;
      case CFileException::tooManyOpenFiles: AfxMessageBox(IDS_FILE_TOO_MANY_OPEN); break;
      case CFileException::accessDenied: ShowWithFile(IDS_FILE_ACCESS_DENIED, fileName); break;
      case CFileException::invalidFile: ShowWithFile(IDS_FILE_INVALID, fileName); break;
      case CFileException::directoryFull: AfxMessageBox(IDS_FILE_DIRECTORY_FULL); break;
      case CFileException::badSeek: ShowWithFile(IDS_FILE_BAD_SEEK, fileName); break;
      case CFileException::hardIO: ShowWithFile(IDS_FILE_HARD_IO, fileName); break;
      case CFileException::sharingViolation: ShowWithFile(IDS_FILE_SHARING, fileName); break;
      case CFileException::lockViolation: ShowWithFile(IDS_FILE_LOCKING, fileName); break;
      case CFileException::diskFull: ShowWithFile(IDS_FILE_DISK_FULL, fileName); break;
      case CFileException::endOfFile: ShowWithFile(IDS_FILE_END_OF_FILE, fileName); break;
      default: ShowWithFile(IDS_FILE_GENERIC, fileName); break;
    }
    return;
  }
  if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
    AfxMessageBox(IDS_ERR_NO_MEMORY);
    return;
  }
  AfxMessageBox(IDS_ERR_ACTIVITY);
}

void CKGApp::RemoveFromRecentFileList(LPCSTR path) {
  CString target(path ? path : "");
  // Upper-casing both sides makes the comparison ignore case; as a side effect the whole list is
  // stored in upper case.
  target.MakeUpper();
  int kept = 0;
  for (int i = 0; i < FW_MRU_COUNT; ++i) {
    m_strRecentFiles[i].MakeUpper();
    if (m_strRecentFiles[i] == target) m_strRecentFiles[i].Empty();
    // Closes gaps in place. kept never passes i, so no unread entry is overwritten: removing B
    // from A, B, C copies C into slot 1, and the loop after this one empties slot 2.
    if (!m_strRecentFiles[i].IsEmpty()) m_strRecentFiles[kept++] = m_strRecentFiles[i];
  }
  for (int i = kept; i < FW_MRU_COUNT; ++i) m_strRecentFiles[i].Empty();
}

BOOL CKGApp::DoPromptFileName(CString& fileName, UINT, DWORD flags, BOOL open, CDocTemplate*) {
  CString filter;
  filter.LoadString(open ? IDS_OPEN_FILTER : IDS_SAVE_FILTER);
  const DWORD base = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  std::unique_ptr<CEFileDialog> dialog;
  if (open) dialog = std::make_unique<CKGMovieOpenDlg>(TRUE, nullptr, fileName, base, filter, m_pMainWnd);
  else dialog = std::make_unique<CKGMovieSaveDlg>(FALSE, nullptr, fileName, base, filter, m_pMainWnd);
  // The dialog gets the address of the application's own list, not a copy.
  dialog->SetFilesInUse(&GetFilesInUse());
  OPENFILENAME& ofn = dialog->m_ofn;
  ofn.nFilterIndex = 1;
  ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : HWND(0);
  ofn.Flags |= flags;
  // The dialog is given a pointer into this string, so it must live until DoModal returns.
  CString initialDir = m_lastMoviePath;
  // With no last path the field is null, which leaves the starting folder to the system.
  ofn.lpstrInitialDir = initialDir.IsEmpty() ? nullptr : static_cast<LPCSTR>(initialDir);
  ofn.hInstance = AfxGetResourceHandle();
  if (open) {
    dialog->SetHelpContext(1040);
    ofn.lpTemplateName = MAKEINTRESOURCE(IDD_MOVIE_OPEN);
    ofn.Flags |= OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST;
  } else {
    dialog->SetHelpContext(1080);
    ofn.lpTemplateName = MAKEINTRESOURCE(IDD_MOVIE_SAVE);
    ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST |
                 OFN_CREATEPROMPT | OFN_NOTESTFILECREATE;
  }
  // Both calls must stay paired around the modal loop, or the application would go on counting a
  // dialog as active.
  SetDialogActive(TRUE);
  BOOL ok = dialog->DoModal() == IDOK;
  // The name is taken over after a cancel too, so callers must go by the result and not by whether
  // fileName changed.
  fileName = dialog->GetPathName();
  SetDialogActive(FALSE);
  if (ok) {
    CString dir = fileName;
    CEStringUtil::RemoveFileName(dir);
    // A file in a drive's root leaves just "C:", which means the drive's current folder; the
    // backslash makes it the root.
    if (dir.GetLength() == 2 && dir[1] == ':') dir += "\\";
    SetLastMoviePath(dir);
  }
  return ok;
}

void CKGApp::LoadDocumentTypeTexts() {
  // The parts are separated by line ends and counted from 0; a part the string lacks becomes
  // empty.
  m_docTemplateText.LoadString(IDR_MOVIETYPE);
  m_fileTypeName = SubString(m_docTemplateText, 6);
  m_fileTypeId = SubString(m_docTemplateText, 5);
  m_movieExtension = SubString(m_docTemplateText, 4);
}

BOOL CKGApp::HasEmbeddingSwitch(LPCSTR commandLine) {
  // Only a whole word counts: a movie named A-Embedding.kgm opens.
  for (LPCSTR p = commandLine ? commandLine : ""; *p;) {
    while (*p == ' ') ++p;
    LPCSTR end = p;
    while (*end && *end != ' ') ++end;
    size_t n = static_cast<size_t>(end - p);
    // Both spellings are 10 characters long and matched with case. In "A-Embedding.kgm" the word
    // has 15, so it fails on length.
    if (n == 10 && (std::strncmp(p, "/Embedding", 10) == 0 || std::strncmp(p, "-Embedding", 10) == 0))
      return TRUE;
    p = end;
  }
  return FALSE;
}

BOOL CKGApp::InitInstance() {
  try {
    Step("GetModuleLoader");
    GetModuleLoader();
    Step("ProfileName");
    // The profile name must be set before ReadSettings, whose GetProfileInt and GetProfileString
    // calls depend on it.
    m_pszProfileName = kProfileName;
    Step("DocumentType");
    LoadDocumentTypeTexts();
    Step("OpenSettings");
    m_settingsOpen = m_settings.Open();
    Step("ProgramDirectory");
    char path[256] = {0};
    GetModuleFileName(m_hInstance, path, sizeof path);
    m_programDirectory = path;
    CEStringUtil::RemoveFileName(m_programDirectory);
    // ReadSettings appends folder names directly to this path, so it has to end in a backslash.
    CEStringUtil::AddBackslash(m_programDirectory);
    Step("ReadSettings");
    ReadSettings();
    Step("EmbeddedFlag");
    m_playerOnly = FALSE;
    m_standaloneMovie = FALSE;
    // The command line is searched here before ParseCommandLine changes it in place.
    m_embedded = static_cast<WORD>(HasEmbeddingSwitch(m_lpCmdLine));
  } catch (CException* e) {
    ReportException(e, nullptr);
    // The exception was caught by pointer, so it is released here, after the report has read it.
    e->Delete();
    ReleaseBindings();
    return FALSE;
  }
  if (StartUp()) return TRUE;
  // Nothing of a failed start may stay bound: KGRENDR1 left loaded would
  // refuse every later start as a second copy.
  ReleaseBindings();
  return FALSE;
}

BOOL CKGApp::StartUp() {
  Step("LoadRecentFileList");
  LoadRecentFileList();
  Step("LoadDialogsLibrary");
  m_dialogsLibrary.Load(TRUE);
  Step("AddDocTemplate");
  // The template must be registered before OnFileNew makes the first document and before the OLE
  // server asks for the first template.
  AddDocTemplate(new CSingleDocTemplate(IDR_MOVIETYPE, RUNTIME_CLASS(CKGStage), RUNTIME_CLASS(CFrameWnd),
                                        RUNTIME_CLASS(CServerView)));
  Step("SetDialogBkColor");
  SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
  Step("RegisterShellFileTypes");
  EnableShellOpen();
  RegisterShellFileTypes();
  // Parsing comes before the title because its switches decide whether the screens show. An
  // embedded start skips it, so its command line adds no pending files.
  if (!m_embedded) {
    Step("ParseCommandLine");
    ParseCommandLine();
  }
  if (m_embedded || m_hideStartEndScreens) {
    Step("HiddenTitleScreen");
    CKGHiddenSplashDlg title(nullptr);
    title.DoModal();
  } else {
    Step(m_usedThisWeek ? "TitleScreen2" : "TitleScreen7");
    CKGSplashDlg title(nullptr);
    title.SetSeconds(m_usedThisWeek ? 2 : 7);
    title.DoModal();
  }
  if (!m_embedded && !m_usedThisWeek && !m_hideStartEndScreens) {
    Step("WelcomeDialog");
    CKGWelcomeDlg welcome(nullptr);
    welcome.DoModal();
  }
  Step("ShowCommand");
  // Embedding takes precedence over the display option. This must be settled before OnFileNew,
  // which brings up the main window; with neither case the show command stays as given.
  if (m_embedded)
    m_nCmdShow = SW_HIDE;
  else if (!m_playbackDisplay)
    m_nCmdShow = SW_MINIMIZE;
  Step("SingleInstance");
  // The playback library doubles as the sign of another running copy. This must come before the
  // binding below, which would load the library itself and make the check succeed every time.
  CString playback = GetModuleTableFileName(MODULE_PLAYBACK);
  if (playback.Find('.') >= 0) playback = playback.Left(playback.Find('.'));
  if (GetModuleHandle(playback) != 0) {
    AfxMessageBox(IDS_ONE_COPY_ONLY, MB_ICONSTOP, 0);
    return FALSE;
  }
  Step("BindPlaybackAndCapture");
  if (!BindPlaybackAndCaptureLibraries()) return FALSE;
  // Set before the sound library is tried: if that fails, ReleaseBindings must still unbind what
  // is already bound.
  m_librariesBound = TRUE;
  Step("BindSound");
  if (!BindSoundLibrary()) return FALSE;
  Step("FileNew");
  // Creates the document and main window, whose handle the hot-key library receives below.
  OnFileNew();
  Step("Hotkeys");
  if (m_hotkeyLibrary.Load()) {
    m_hotkeyLibrary.SetRecordingState(FALSE);
    m_hotkeyLibrary.SetHandlingState(FALSE);
    m_hotkeyLibrary.SetWindowHandle(m_pMainWnd ? m_pMainWnd->m_hWnd : HWND(0));
    // Six keys go to the library; play and pause are not among them. The array order must match
    // the indices used below.
    const CKGHotkey* keys[] = {&m_recordHotkey, &m_stopHotkey, &m_logoHotkey,
                               &m_clearHotkey,  &m_prevHotkey, &m_nextHotkey};
    m_hotkeyLibrary.SetRecHotkey(keys[0]->GetVirtualKey(), keys[0]->HasAlt());
    m_hotkeyLibrary.SetStopHotkey(keys[1]->GetVirtualKey(), keys[1]->HasAlt());
    m_hotkeyLibrary.SetLogoHotkey(keys[2]->GetVirtualKey(), keys[2]->HasAlt());
    m_hotkeyLibrary.SetClearHotkey(keys[3]->GetVirtualKey(), keys[3]->HasAlt());
    m_hotkeyLibrary.SetPrevHotkey(keys[4]->GetVirtualKey(), keys[4]->HasAlt());
    m_hotkeyLibrary.SetNextHotkey(keys[5]->GetVirtualKey(), keys[5]->HasAlt());
    m_hotkeyLibrary.SetRecCtrlEnabled(TRUE);
  } else {
    ShowLibraryMissing(m_hotkeyLibrary.GetFileName(), IDS_NO_HOTKEYS);
    // The stop button stays on screen for this run only.
    m_recordingDisplay = TRUE;
  }
  Step("Mail");
  // A missing mail library brings a message but does not stop the start; Load is tried either way.
  if (!m_mailLibrary.FindLibrary(nullptr, nullptr))
    ShowLibraryMissing(m_mailLibrary.GetFileName(), IDS_NO_MAIL);
  m_mailLibrary.Load();
  Step("RepairRegistration");
  RepairRegistration();
  Step("ZubraFields");
  m_zubraFields.InitAtStartUp(m_settings);
  CString first;
  if (!m_pendingFiles.IsEmpty()) {
    Step("FirstPendingFile");
    // The head is copied and stays in the list; the other files are not opened here.
    first = *static_cast<CString*>(m_pendingFiles.GetHead());
  }
  Step("OleServer");
  POSITION pos = GetFirstDocTemplatePosition();
  // When the server takes over the run, start-up ends here and the pending file is not opened.
  if (m_server.RunEmbedded(pos ? GetNextDocTemplate(pos) : nullptr, TRUE, m_lpCmdLine)) return TRUE;
  if (!first.IsEmpty()) {
    Step("OpenDocument");
    OpenDocumentFile(first);
  }
  return TRUE;
}

int CKGApp::ExitInstance() {
  Step("UnloadHotkeys");
  // The libraries are let go roughly in reverse of start-up, with playback and capture, bound
  // first, released last.
  m_hotkeyLibrary.Unload();
  Step("UnbindZubraFields");
  m_zubraFields.UnbindLibrary();
  Step("UnloadMail");
  m_mailLibrary.Unload();
  Step("ClearCaptions");
  m_captionSet.UnprotectBitmapFiles();
  m_captionSet.RemoveAll();
  Step("SaveRecentFileList");
  SaveRecentFileList();
  Step("CloseSettings");
  if (m_settingsOpen) m_settings.Close();
  // Clearing the flag keeps a later ReleaseBindings from closing the settings a second time.
  m_settingsOpen = FALSE;
  Step("UnloadDialogsLibrary");
  m_dialogsLibrary.Unload();
  Step("RemovePendingFiles");
  RemoveAllPendingFiles();
  Step("UnbindSound");
  UnbindSoundLibrary();
  Step("UnbindPlaybackAndCapture");
  UnbindPlaybackAndCaptureLibraries();
  m_librariesBound = FALSE;
  return CWinApp::ExitInstance();
}

// May run after a failure at any step, so a library may not have been loaded yet; the two flags
// guard the settings and the bound libraries.
void CKGApp::ReleaseBindings() {
  // The shut-down order, without what a start that never ran must not
  // write (recent files).
  m_hotkeyLibrary.Unload();
  m_zubraFields.UnbindLibrary();
  m_mailLibrary.Unload();
  if (m_settingsOpen) m_settings.Close();
  m_settingsOpen = FALSE;
  m_dialogsLibrary.Unload();
  RemoveAllPendingFiles();
  if (m_librariesBound) {
    UnbindSoundLibrary();
    UnbindPlaybackAndCaptureLibraries();
  }
  m_librariesBound = FALSE;
}

void CKGApp::AddPendingFile(LPCSTR path) {
  // The list owns this string until RemoveAllPendingFiles deletes it.
  m_pendingFiles.AddTail(new CString(path));
  m_filesInUse.AddUnique(path, kInUseMovie);
}

void CKGApp::RemoveAllPendingFiles() {
  // GetNext moves p on before the string is deleted. The nodes still hold the dead pointers until
  // RemoveAll drops them, so nothing may read the list in between.
  for (POSITION p = m_pendingFiles.GetHeadPosition(); p;)
    delete static_cast<CString*>(m_pendingFiles.GetNext(p));
  m_pendingFiles.RemoveAll();
  m_playListPosition = 0;
}

// Drops the old picture first, so a null or empty path or a failed load leaves no logo and gives
// FALSE. The memory DC goes before the bitmap because GDI does not delete a bitmap still selected
// into one.
BOOL CKGApp::SetLogoBitmap(LPCSTR path) {
  m_logoBitmap.DeleteMemoryDC();
  m_logoBitmap.DeleteBitmap();
  return path && *path && m_logoBitmap.LoadBmpFile(path);
}

// Needs m_programDirectory with its closing backslash and the profile name, both set earlier in
// InitInstance.
void CKGApp::ReadSettings() {
  // The profile's start-up options; the settings store comes with the
  // rest of the settings.
  m_lastMoviePath = m_programDirectory + kMoviesDir;
  m_logoBitmapPath = GetProfileString(kPreferences, "LogoBitmapPath",
                                      m_programDirectory + kLogosDir + "\\" + kLogoFile);
  // Each file is entered with its role, so the file dialogs, which receive this list, can tell
  // what it is used for.
  m_filesInUse.AddUnique(m_logoBitmapPath, kInUseLogo);
  m_captionSet.SetScriptDirectory(m_programDirectory + kCaptionsDir);
  m_filesInUse.AddUnique(m_programDirectory + kCaptionsDir + "\\" + kCaptionBackgroundFile,
                         kInUseDefaultCaptionBackground);
  m_objectBitmapPath = m_programDirectory + kLogosDir + "\\" + kLogoFile;
  m_filesInUse.AddUnique(m_objectBitmapPath, kInUseObjectPicture);
  m_recordingDisplay = GetProfileInt(kPreferences, "RecordingDisplay", TRUE) != 0;
  m_playbackDisplay = GetProfileInt(kPreferences, "PlaybackDisplay", TRUE) != 0;
  m_displayLogo = GetProfileInt(kPreferences, "DisplayLogo", FALSE) != 0;
  SetLogoBitmap(m_logoBitmapPath);
  m_referToFile = GetProfileInt(kPreferences, "ReferToFile", FALSE) != 0;
  CString lastUse = GetProfileString(kPreferences, "LastTimeUsed", "0");
  LONG then = std::strtol(lastUse, nullptr, 10);
  // Whole days, rounded down: 6 days and 23 hours give 6 and count as this week, 7 full days do
  // not. With no stored time the default "0" gives thousands of days, so a first run gets the long
  // title and the welcome.
  LONG days = static_cast<LONG>((static_cast<LONG>(CTime::GetCurrentTime().GetTime()) - then) / 86400);
  m_usedThisWeek = days < 7;
  m_firstTimeRec = static_cast<WORD>(GetProfileInt(kPreferences, "FirstTimeRec", kDefaultFirstTimeRec));
  // Needs both a stored FirstTimeRec of 0 and a last use less than two days ago.
  m_recentRecorder = m_firstTimeRec == 0 && days < 2;
  if (!m_recentRecorder) m_hideRecordMsg = FALSE;
}

void CKGApp::LoadRecentFileList() { LoadStdProfileSettings(); }

void CKGApp::SaveRecentFileList() { SaveStdProfileSettings(); }

void CKGApp::RepairRegistration() {}

// Rewrites m_lpCmdLine itself: "/s A.KGM B.KGM" becomes "A.KGM B.KGM", and both names join the
// pending list in that order, so A.KGM is the one StartUp opens.
void CKGApp::ParseCommandLine() {
  if (!m_lpCmdLine) return;
  // Switch letters after "/" are overwritten with blanks, with the "/";
  // letters of no switch stay and become part of a file name.
  static const char* const kSets[] = {"sS:", "cC", "rR", "pP", "hH", "fF", "eE", "23456789"};
  char* line = m_lpCmdLine;
  for (char* slash = std::strchr(line, '/'); slash; slash = std::strchr(line, '/')) {
    *slash = ' ';
    char* base = slash + 1;
    // A switch group ends at a blank or at the next slash, so "/s/c" is handled as two groups.
    size_t length = std::strcspn(base, " /");
    // Sets are tried in table order, not in the order typed: set 6 comes after set 0, so "/es" and
    // "/se" both end with the screens hidden. Sets 4, 5 and 7 are blanked without changing a flag.
    for (int set = 0; set < 8; ++set) {
      for (size_t i = 0; i < length; ++i) {
        if (!std::strchr(kSets[set], base[i])) continue;
        if (set == 0) m_hideStartEndScreens = FALSE;
        if (set == 1) m_closeAfterPlayback = FALSE;
        if (set == 2) m_repeat = FALSE;
        if (set == 3) m_waitForPlay = FALSE;
        if (set == 6) m_hideStartEndScreens = TRUE;
        base[i] = ' ';
      }
    }
  }
  // The cleaned remainder, without its leading blanks, is the file list.
  char* start = line;
  while (*start == ' ') ++start;
  // Source and target overlap, which memmove allows; the extra byte carries the terminator along.
  std::memmove(line, start, std::strlen(start) + 1);
  for (char* p = line; *p;) {
    char* end = std::strchr(p, ' ');
    CString token = end ? CString(p).Left(static_cast<int>(end - p)) : CString(p);
    // Names are split at blanks alone, without regard to quotes, so a path containing a blank
    // becomes two entries.
    if (!token.IsEmpty()) AddPendingFile(token);
    if (!end) break;
    p = end;
    while (*p == ' ') ++p;
  }
}
