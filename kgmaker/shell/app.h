// CKGApp: KGMAKER's application object. It owns what lives as long as the
// program: the option words, the cursor table, the files in use, and the
// reporting of caught exceptions in the program's own words.
#pragma once

#include <memory>

#include <foundation/namelist.h>
#include <framework.h>

#include "dialogs/zubra_fields.h"
#include "foundation/dialogslib.h"

class CKGModuleLoader;
class CKGStage;

class CKGApp : public CWinApp {
  DECLARE_DYNAMIC(CKGApp)
 public:
  static constexpr int kCursorCount = 12;

  CKGApp();
  // Deletes the module loader, which frees the modules it loaded.
  ~CKGApp() override;

  // Loads the cursor table.
  BOOL InitApplication() override;
  BOOL OnIdle(LONG count) override;

  // Shows the message for a caught exception; fileName replaces %1.
  void ReportException(CException* e, LPCSTR fileName = nullptr);
  void RemoveFromRecentFileList(LPCSTR path);
  CENameList& GetFilesInUse() { return m_filesInUse; }
  CKGZubraFields& GetZubraFields() { return m_zubraFields; }
  // The common-dialogs library binding.
  CEDialogsLibrary& GetDialogsLibrary() { return m_dialogsLibrary; }
  // Made on first use with the instance handle and the product key.
  CKGModuleLoader* GetModuleLoader();

  // The cursor table.
  void SetAppCursor(int index);
  HCURSOR GetAppCursor(int index) const;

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

 private:
  WORD m_referToFile = FALSE;
  WORD m_playbackDisplay = TRUE;
  WORD m_closeAfterPlayback = FALSE;
  WORD m_repeat = FALSE;
  WORD m_pauseAfterFirstFrame = FALSE;
  WORD m_playCount = 1;
  CEDialogsLibrary m_dialogsLibrary;
  std::unique_ptr<CKGModuleLoader> m_pModuleLoader;
  CKGZubraFields m_zubraFields;
  CENameList m_filesInUse;
  HCURSOR m_cursors[kCursorCount] = {};
  HCURSOR m_replacedCursor = 0;
};

// The running program's application object, or null.
CKGApp* GetKGApp();
// The active movie document of the main window, or none.
CKGStage* GetCurrentStage();
