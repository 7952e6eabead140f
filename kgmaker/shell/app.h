// CKGApp: KGMAKER's application object. It lives for the whole run of the
// program and holds its settings, hot keys, library bindings and the
// cursor table.
#pragma once

#include <memory>

#include <framework/app.h>

#include "dialogs/zubra_fields.h"
#include "foundation/dialogslib.h"
#include "shell/hotkey.h"

class CKGModuleLoader;

class CKGApp : public CWinApp {
 public:
  CKGApp();
  // Deletes the module loader, which frees the modules it loaded.
  ~CKGApp() override;

  // Loads the cursor table.
  BOOL InitApplication() override;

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

 private:
  CEDialogsLibrary m_dialogsLibrary;
  CKGZubraFields m_zubraFields;
  std::unique_ptr<CKGModuleLoader> m_pModuleLoader;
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
};

// The running program's application object, or null.
CKGApp* GetKGApp();
