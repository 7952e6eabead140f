// CKGApp: KGMAKER's application object. It lives for the whole run of the
// program and holds its settings, hot keys, library bindings, the current
// caption set, the files in use and pending, the cursor table, the logo and
// the module loader; its start-up fixes the order in which the program
// comes up, and its shut-down releases what start-up bound.
#pragma once

#include <memory>

#include <foundation/image.h>
#include <foundation/namelist.h>
#include <framework/app.h>
#include <framework/collections.h>
#include <framework/oleserver.h>

#include "captions/caption_set.h"
#include "dialogs/mail_library.h"
#include "dialogs/zubra_fields.h"
#include "foundation/dialogslib.h"
#include "foundation/regsettings.h"
#include "shell/hotkey.h"
#include "shell/hotkey_library.h"

class CKGModuleLoader;
class CKGStage;

// Kinds of the files-in-use list.
enum : WORD {
  kInUseMovie = 0,
  kInUseLogo = 2,
  kInUseCaptionBackground = 3,
  kInUseCaptionScript = 4,
  kInUseObjectPicture = 5,
  kInUseDefaultCaptionBackground = 6,
};

class CKGApp : public CWinApp {
 public:
  CKGApp();
  // Deletes the module loader, which frees the modules it loaded.
  ~CKGApp() override;

  // Loads the cursor table.
  BOOL InitApplication() override;
  // Start-up; FALSE ends the program, with what it bound released.
  BOOL InitInstance() override;
  // The framework's idle processing, then a pass of the play loop while a
  // movie document exists.
  BOOL OnIdle(LONG count) override;
  // Shut-down: hot keys, field and mail libraries, captions, recent files,
  // settings store, common dialogs, pending files, then the libraries.
  int ExitInstance() override;

  // Start-up and shut-down name each step here when a hook is set (tests
  // follow the order with it).
  using StepHook = void (*)(LPCSTR step);
  static void SetStepHook(StepHook hook);

  // Shows the message for a caught exception; fileName replaces %1.
  void ReportException(CException* e, LPCSTR fileName = nullptr);

  // Settings and recent files.
  void ReadSettings();
  void LoadRecentFileList();
  void SaveRecentFileList();
  void RemoveFromRecentFileList(LPCSTR path);
  // The movie type's entries in the registration database, put right.
  void RepairRegistration();
  // Switches and file names of the command line (edited in place); the
  // files become the pending files.
  void ParseCommandLine();

  // The files in use (the opened movie, logo and caption files ...).
  CENameList& GetFilesInUse() { return m_filesInUse; }
  // Files named on the command line or in a play list, in order; owned.
  CPtrList& GetPendingFiles() { return m_pendingFiles; }
  void AddPendingFile(LPCSTR path);
  void RemoveAllPendingFiles();
  WORD GetPlayListPosition() const { return m_playListPosition; }
  void SetPlayListPosition(WORD position) { m_playListPosition = position; }

  // Playback options.
  BOOL GetRepeat() const { return m_repeat; }
  void SetRepeat(BOOL on) { m_repeat = static_cast<WORD>(on); }
  BOOL GetCloseAfterPlayback() const { return m_closeAfterPlayback; }
  void SetCloseAfterPlayback(BOOL on) { m_closeAfterPlayback = static_cast<WORD>(on); }
  BOOL GetPauseAfterFirstFrame() const { return m_pauseAfterFirstFrame; }
  void SetPauseAfterFirstFrame(BOOL on) { m_pauseAfterFirstFrame = static_cast<WORD>(on); }
  WORD GetPlayCount() const { return m_playCount; }
  void SetPlayCount(WORD count) { m_playCount = count; }
  // The same options of an embedded movie.
  BOOL GetObjectRepeat() const { return m_objectRepeat; }
  void SetObjectRepeat(BOOL on) { m_objectRepeat = static_cast<WORD>(on); }
  BOOL GetObjectCloseAfterPlayback() const { return m_objectCloseAfterPlayback; }
  void SetObjectCloseAfterPlayback(BOOL on) { m_objectCloseAfterPlayback = static_cast<WORD>(on); }
  BOOL GetObjectPauseAfterFirstFrame() const { return m_objectPauseAfterFirstFrame; }
  void SetObjectPauseAfterFirstFrame(BOOL on) { m_objectPauseAfterFirstFrame = static_cast<WORD>(on); }
  WORD GetObjectPlayCount() const { return m_objectPlayCount; }
  void SetObjectPlayCount(WORD count) { m_objectPlayCount = count; }
  BOOL GetObjectHidePanel() const { return m_objectHidePanel; }
  void SetObjectHidePanel(BOOL on) { m_objectHidePanel = static_cast<WORD>(on); }
  WORD GetOLEDisplay() const { return m_oleDisplay; }
  void SetOLEDisplay(WORD display) { m_oleDisplay = display; }

  // Display options.
  BOOL GetPlaybackDisplay() const { return m_playbackDisplay; }
  void SetPlaybackDisplay(BOOL on) { m_playbackDisplay = static_cast<WORD>(on); }
  // Whether recordings show the stop button.
  WORD GetRecordingDisplay() const { return m_recordingDisplay; }
  void SetRecordingDisplay(WORD on) { m_recordingDisplay = on; }
  BOOL GetDisplayLogo() const { return m_displayLogo; }
  void SetDisplayLogo(BOOL on) { m_displayLogo = static_cast<WORD>(on); }
  BOOL GetReferToFile() const { return m_referToFile; }
  void SetReferToFile(BOOL on) { m_referToFile = static_cast<WORD>(on); }
  WORD GetFirstTimeRec() const { return m_firstTimeRec; }
  void SetFirstTimeRec(WORD value) { m_firstTimeRec = value; }

  // Paths.
  // The directory last used for movies.
  const CString& GetLastMoviePath() const { return m_lastMoviePath; }
  void SetLastMoviePath(LPCSTR path) { m_lastMoviePath = path; }
  const CString& GetLogoBitmapPath() const { return m_logoBitmapPath; }
  void SetLogoBitmapPath(LPCSTR path) { m_logoBitmapPath = path; }
  const CString& GetObjectBitmapPath() const { return m_objectBitmapPath; }
  void SetObjectBitmapPath(LPCSTR path) { m_objectBitmapPath = path; }
  const CString& GetObjectCaption() const { return m_objectCaption; }
  void SetObjectCaption(LPCSTR text) { m_objectCaption = text; }
  // The directory of the program file, ending in "\".
  const CString& GetProgramDirectory() const { return m_programDirectory; }
  // The name of the document an embedded movie lives in.
  const CString& GetContainerDocName() const { return m_containerDocName; }
  void SetContainerDocName(LPCSTR name) { m_containerDocName = name; }

  // Loads the logo from path; a file that cannot be read leaves it empty.
  BOOL SetLogoBitmap(LPCSTR path);
  CEImage& GetLogoBitmap() { return m_logoBitmap; }

  // The common-dialogs library binding.
  CEDialogsLibrary& GetDialogsLibrary() { return m_dialogsLibrary; }
  // Made on first use with the instance handle and the product key.
  CKGModuleLoader* GetModuleLoader();
  // The field exchange with Zubra notes.
  CKGZubraFields& GetZubraFields() { return m_zubraFields; }
  CKGMailLibrary& GetMailLibrary() { return m_mailLibrary; }
  CKGHotkeyLibrary& GetHotkeyLibrary() { return m_hotkeyLibrary; }
  // The captions of the current movie and the window showing one of them.
  CKGCaptionSet& GetCaptionSet() { return m_captionSet; }
  POSITION GetCurrentCaption() const { return m_currentCaption; }
  void SetCurrentCaption(POSITION position) { m_currentCaption = position; }

  // The cursor table: 0 the panel's cursor, 1 the system arrow, 2-11 the
  // program's other cursors.
  static constexpr int kCursorCount = 12;
  // Makes entry index the current cursor when it is loaded, keeping the
  // cursor it replaced.
  void SetAppCursor(int index);
  HCURSOR GetAppCursor(int index) const;

  // Help search (partial key, empty), with the main window out of the
  // topmost band so that the help window can come in front of it.
  void OnHelpSearch();

  // A recording was made before and the program was used less than two
  // days ago.
  BOOL IsRecentRecorder() const { return m_recentRecorder; }
  void SetRecentRecorder(BOOL on) { m_recentRecorder = static_cast<WORD>(on); }
  // Used less than 7 days ago.
  BOOL WasUsedThisWeek() const { return m_usedThisWeek; }
  void SetUsedThisWeek(BOOL on) { m_usedThisWeek = static_cast<WORD>(on); }
  // Started by OLE.
  BOOL IsEmbedded() const { return m_embedded; }
  void SetEmbedded(BOOL on) { m_embedded = static_cast<WORD>(on); }
  BOOL GetHideStartEndScreens() const { return m_hideStartEndScreens; }
  void SetHideStartEndScreens(BOOL on) { m_hideStartEndScreens = static_cast<WORD>(on); }
  BOOL GetWaitForPlay() const { return m_waitForPlay; }
  void SetWaitForPlay(BOOL on) { m_waitForPlay = static_cast<WORD>(on); }
  BOOL IsStandaloneMovie() const { return m_standaloneMovie; }
  BOOL IsPlayerOnly() const { return m_playerOnly; }

  // A hot-key command or the start of a recording is being handled.
  BOOL IsBusy() const { return m_busy; }
  void SetBusy(BOOL on) { m_busy = static_cast<WORD>(on); }
  // A message box or a nested dialog of the captions dialog is up.
  BOOL IsModalState() const { return m_modal; }
  void SetModalState(BOOL on) { m_modal = static_cast<WORD>(on); }
  // Set around every modal dialog of the program.
  BOOL IsDialogActive() const { return m_dialogActive; }
  void SetDialogActive(BOOL on) { m_dialogActive = static_cast<WORD>(on); }
  BOOL IsMenuActive() const { return m_menuActive; }
  void SetMenuActive(BOOL on) { m_menuActive = static_cast<WORD>(on); }
  WORD GetCaptionWindowShownOnRecord() const { return m_captionWindowShownOnRecord; }
  void SetCaptionWindowShownOnRecord(WORD shown) { m_captionWindowShownOnRecord = shown; }

  // The notices and hints the user asked not to see again.
  WORD GetHideRecordMsg() const { return m_hideRecordMsg; }
  void SetHideRecordMsg(WORD on) { m_hideRecordMsg = on; }
  WORD GetHideCaptionMsg() const { return m_hideCaptionMsg; }
  void SetHideCaptionMsg(WORD on) { m_hideCaptionMsg = on; }
  WORD GetHideBackgroundMsg() const { return m_hideBackgroundMsg; }
  void SetHideBackgroundMsg(WORD on) { m_hideBackgroundMsg = on; }
  WORD GetHideImportMovieMsg() const { return m_hideImportMovieMsg; }
  void SetHideImportMovieMsg(WORD on) { m_hideImportMovieMsg = on; }
  WORD GetHideExportMovieMsg() const { return m_hideExportMovieMsg; }
  void SetHideExportMovieMsg(WORD on) { m_hideExportMovieMsg = on; }
  WORD GetHideImportScriptMsg() const { return m_hideImportScriptMsg; }
  void SetHideImportScriptMsg(WORD on) { m_hideImportScriptMsg = on; }
  WORD GetHideExportScriptMsg() const { return m_hideExportScriptMsg; }
  void SetHideExportScriptMsg(WORD on) { m_hideExportScriptMsg = on; }

  // The eight hot keys.
  CKGPlayHotkey m_playHotkey;
  CKGPlayHotkey m_pauseHotkey;
  CKGRecordHotkey m_recordHotkey;
  CKGCommandHotkey m_stopHotkey;
  CKGCommandHotkey m_logoHotkey;
  CKGCommandHotkey m_clearHotkey;
  CKGCommandHotkey m_prevHotkey;
  CKGCommandHotkey m_nextHotkey;

  // The file prompt of Open and Save As: the movie open or save dialog.
  BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL open,
                        CDocTemplate* tmpl) override;

  // The settings in the registration database; users set the base key
  // before each group of reads.
  CERegSettings& GetSettings() { return m_settings; }
  // Takes the movie type's texts from the document-template string.
  void LoadDocumentTypeTexts();
  // The movie type's name in the registration database, the root of every
  // settings key; empty until the texts are loaded.
  const CString& GetFileTypeId() const { return m_fileTypeId; }
  const CString& GetFileTypeName() const { return m_fileTypeName; }
  const CString& GetMovieExtension() const { return m_movieExtension; }
  UINT GetNativeFormat() const { return m_nativeFormat; }

  // Registration texts.
  static constexpr char kVerb0Key[] = "\\protocol\\StdFileEditing\\verb\\0";
  static constexpr char kVerb1Key[] = "\\protocol\\StdFileEditing\\verb\\1";
  static constexpr char kServerKey[] = "\\protocol\\StdFileEditing\\server";
  static constexpr char kOpenCommandKey[] = "\\shell\\open\\command";
  static constexpr char kOpenSwitch[] = " /e";
  static constexpr char kSilentSwitch[] = " /s %1";
  static constexpr char kDdeExecKey[] = "\\shell\\open\\ddeexec";
  static constexpr char kDdeOpen[] = "[open(\"%1\")]";
  // Directory and file names under the program directory.
  static constexpr char kLogosDir[] = "LOGOS";
  static constexpr char kLogoFile[] = "KG_TM.BMP";
  static constexpr char kCaptionsDir[] = "CAPTIONS";
  static constexpr char kCaptionBackgroundFile[] = "1MERVO.BMP";
  static constexpr char kMoviesDir[] = "MOVIES";
  // The shared product profile and the program's own.
  static constexpr char kProductSection[] = "Mervo Applications";
  static constexpr char kProductKey[] = "KINOGLYPH";
  static constexpr char kProductProfile[] = "MERVO.INI";
  static constexpr char kProfileName[] = "KGMAKER.INI";
  static constexpr char kPreferences[] = "Preferences";
  // Default positions and the first-recording default.
  static constexpr SHORT kDefaultFirstTimeRec = 1;
  static constexpr SHORT kDefaultXLargeLocation = 0, kDefaultYLargeLocation = 0;
  static constexpr SHORT kDefaultXRecLocation = -1, kDefaultYRecLocation = -1;
  static constexpr SHORT kDefaultXSmallLocation = -1, kDefaultYSmallLocation = -1;
  static constexpr SHORT kDefaultXLogoLocation = -1, kDefaultYLogoLocation = -1;

  // What a new recording writes into its info record: the user's name and
  // company, and whether the caption window was up when it started.
  const CString& GetAuthorText() const { return m_authorText; }
  void SetAuthorText(LPCSTR text) { m_authorText = text; }
  const CString& GetCompanyText() const { return m_companyText; }
  void SetCompanyText(LPCSTR text) { m_companyText = text; }

 private:
  // The start-up steps after the settings, inside InitInstance.
  BOOL StartUp();
  // Whether the raw command line carries the OLE start switch as a word.
  static BOOL HasEmbeddingSwitch(LPCSTR commandLine);
  void ReleaseBindings();

  // Registers the program as the server of its document type.
  COleTemplateServer m_server;
  CEDialogsLibrary m_dialogsLibrary;
  CKGZubraFields m_zubraFields;
  CKGMailLibrary m_mailLibrary;
  CKGHotkeyLibrary m_hotkeyLibrary;
  CKGCaptionSet m_captionSet;
  std::unique_ptr<CKGModuleLoader> m_pModuleLoader;
  CERegSettings m_settings;
  CString m_docTemplateText;
  CString m_fileTypeName;
  CString m_fileTypeId;
  CString m_movieExtension;
  CString m_programDirectory;
  CString m_lastMoviePath;
  CString m_logoBitmapPath;
  CString m_objectBitmapPath;
  CString m_objectCaption;
  CString m_containerDocName;
  CEImage m_logoBitmap;
  CENameList m_filesInUse;
  CPtrList m_pendingFiles{10};
  WORD m_playListPosition = 0;
  HCURSOR m_cursors[kCursorCount] = {};
  HCURSOR m_replacedCursor = 0;
  UINT m_nativeFormat = 0;
  POSITION m_currentCaption = nullptr;
  // Option words.
  WORD m_referToFile = FALSE;
  WORD m_displayLogo = FALSE;
  WORD m_playbackDisplay = TRUE;
  WORD m_objectHidePanel = FALSE;
  WORD m_recordingDisplay = TRUE;
  WORD m_busy = FALSE;
  WORD m_modal = FALSE;
  WORD m_hideRecordMsg = FALSE;
  WORD m_hideCaptionMsg = FALSE;
  WORD m_hideBackgroundMsg = FALSE;
  WORD m_hideImportMovieMsg = FALSE;
  WORD m_hideExportMovieMsg = FALSE;
  WORD m_hideImportScriptMsg = FALSE;
  WORD m_hideExportScriptMsg = FALSE;
  WORD m_captionWindowShownOnRecord = FALSE;
  WORD m_standaloneMovie = FALSE;
  WORD m_playerOnly = FALSE;
  WORD m_usedThisWeek = FALSE;
  WORD m_recentRecorder = FALSE;
  WORD m_closeAfterPlayback = FALSE;
  WORD m_repeat = FALSE;
  WORD m_objectCloseAfterPlayback = TRUE;
  WORD m_objectRepeat = FALSE;
  WORD m_firstTimeRec = 0;
  WORD m_embedded = FALSE;
  WORD m_hideStartEndScreens = FALSE;
  WORD m_waitForPlay = FALSE;
  WORD m_pauseAfterFirstFrame = FALSE;
  WORD m_objectPauseAfterFirstFrame = FALSE;
  WORD m_dialogActive = FALSE;
  WORD m_menuActive = FALSE;
  WORD m_playCount = 1;
  WORD m_objectPlayCount = 1;
  WORD m_oleDisplay = 0;
  // What start-up has bound so far, released when it fails.
  BOOL m_librariesBound = FALSE;
  BOOL m_settingsOpen = FALSE;
  CString m_authorText;
  CString m_companyText;
};

// The running program's application object, or null.
CKGApp* GetKGApp();
// The active movie document of the main window, or none.
CKGStage* GetCurrentStage();
