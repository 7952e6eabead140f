// CKGApp: KGMAKER's application object. It lives for the whole run of the
// program and holds its settings, hot keys, library bindings and the
// cursor table.
#pragma once

#include <memory>

#include <foundation/namelist.h>
#include <framework/app.h>

#include "dialogs/zubra_fields.h"
#include "foundation/dialogslib.h"
#include "foundation/regsettings.h"
#include "shell/hotkey.h"
#include "shell/hotkey_library.h"

class CKGModuleLoader;
class CKGStage;

class CKGApp : public CWinApp {
 public:
  CKGApp();
  // Deletes the module loader, which frees the modules it loaded.
  ~CKGApp() override;

  // Loads the cursor table.
  BOOL InitApplication() override;
  // The framework's idle processing, then a pass of the play loop while a
  // movie document exists.
  BOOL OnIdle(LONG count) override;

  // Shows the message for a caught exception; fileName replaces %1.
  void ReportException(CException* e, LPCSTR fileName = nullptr);
  void RemoveFromRecentFileList(LPCSTR path);
  // The files in use (the opened movie, logo and caption files ...).
  CENameList& GetFilesInUse() { return m_filesInUse; }

  // Playback options.
  BOOL GetRepeat() const { return m_repeat; }
  void SetRepeat(BOOL on) { m_repeat = static_cast<WORD>(on); }
  BOOL GetCloseAfterPlayback() const { return m_closeAfterPlayback; }
  void SetCloseAfterPlayback(BOOL on) { m_closeAfterPlayback = static_cast<WORD>(on); }
  BOOL GetPauseAfterFirstFrame() const { return m_pauseAfterFirstFrame; }
  void SetPauseAfterFirstFrame(BOOL on) { m_pauseAfterFirstFrame = static_cast<WORD>(on); }
  WORD GetPlayCount() const { return m_playCount; }
  void SetPlayCount(WORD count) { m_playCount = count; }
  BOOL GetPlaybackDisplay() const { return m_playbackDisplay; }
  void SetPlaybackDisplay(BOOL on) { m_playbackDisplay = static_cast<WORD>(on); }
  BOOL GetReferToFile() const { return m_referToFile; }
  void SetReferToFile(BOOL on) { m_referToFile = static_cast<WORD>(on); }

  // The common-dialogs library binding.
  CEDialogsLibrary& GetDialogsLibrary() { return m_dialogsLibrary; }
  // Made on first use with the instance handle and the product key.
  CKGModuleLoader* GetModuleLoader();
  // The field exchange with Zubra notes.
  CKGZubraFields& GetZubraFields() { return m_zubraFields; }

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
  // Whether recordings show the stop button.
  WORD GetRecordingDisplay() const { return m_recordingDisplay; }
  void SetRecordingDisplay(WORD on) { m_recordingDisplay = on; }
  // A recording was made before and the program was used less than two
  // days ago.
  BOOL IsRecentRecorder() const { return m_recentRecorder; }
  void SetRecentRecorder(BOOL on) { m_recentRecorder = static_cast<WORD>(on); }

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
  // Set around every modal dialog of the program.
  void SetDialogActive(BOOL active) { m_dialogActive = static_cast<WORD>(active); }
  BOOL IsDialogActive() const { return m_dialogActive; }
  // The directory last used for movies.
  const CString& GetLastMoviePath() const { return m_lastMoviePath; }
  void SetLastMoviePath(LPCSTR path) { m_lastMoviePath = path; }

  // The settings in the registration database; users set the base key
  // before each group of reads.
  CERegSettings& GetSettings() { return m_settings; }
  // Takes the movie type's texts from the document-template string.
  void LoadDocumentTypeTexts();
  // The movie type's name in the registration database, the root of every
  // settings key; empty until the texts are loaded.
  const CString& GetFileTypeId() const { return m_fileTypeId; }

  // What a new recording writes into its info record: the user's name and
  // company, and whether the caption window was up when it started.
  const CString& GetAuthorText() const { return m_authorText; }
  void SetAuthorText(LPCSTR text) { m_authorText = text; }
  const CString& GetCompanyText() const { return m_companyText; }
  void SetCompanyText(LPCSTR text) { m_companyText = text; }
  WORD GetCaptionWindowShownOnRecord() const { return m_captionWindowShownOnRecord; }
  void SetCaptionWindowShownOnRecord(WORD shown) { m_captionWindowShownOnRecord = shown; }
  // The hot-key filter's binding.
  CKGHotkeyLibrary& GetHotkeyLibrary() { return m_hotkeyLibrary; }
  // A message box or a nested dialog of the captions dialog is up.
  void SetModalState(BOOL on) { m_bModalState = static_cast<WORD>(on); }
  BOOL IsModalState() const { return m_bModalState; }

 private:
  CKGHotkeyLibrary m_hotkeyLibrary;
  WORD m_bModalState = FALSE;
  WORD m_dialogActive = FALSE;
  CString m_lastMoviePath;
  CEDialogsLibrary m_dialogsLibrary;
  CKGZubraFields m_zubraFields;
  std::unique_ptr<CKGModuleLoader> m_pModuleLoader;
  CERegSettings m_settings;
  CString m_fileTypeId;
  HCURSOR m_cursors[kCursorCount] = {};
  HCURSOR m_replacedCursor = 0;
  WORD m_recordingDisplay = TRUE;
  WORD m_hideRecordMsg = FALSE;
  WORD m_hideCaptionMsg = FALSE;
  WORD m_hideBackgroundMsg = FALSE;
  WORD m_hideImportMovieMsg = FALSE;
  WORD m_hideExportMovieMsg = FALSE;
  WORD m_hideImportScriptMsg = FALSE;
  WORD m_hideExportScriptMsg = FALSE;
  WORD m_recentRecorder = FALSE;
  CENameList m_filesInUse;
  WORD m_referToFile = FALSE;
  WORD m_playbackDisplay = TRUE;
  WORD m_closeAfterPlayback = FALSE;
  WORD m_repeat = FALSE;
  WORD m_pauseAfterFirstFrame = FALSE;
  WORD m_playCount = 1;
  CString m_authorText;
  CString m_companyText;
  WORD m_captionWindowShownOnRecord = FALSE;
};

// The running program's application object, or null.
CKGApp* GetKGApp();
// The active movie document of the main window, or none.
CKGStage* GetCurrentStage();
