// CServerView: the control panel, the movie document's one view. The
// movie engine asks it about the sound control and clears its undo memory.
#pragma once

#include <framework.h>

class CServerView : public CView {
  DECLARE_DYNCREATE(CServerView)
 public:
  CServerView() = default;

  void OnDraw(CDC*) override {}

  // Which erase can be undone: 0 none, 1 sound track, 2 picture track.
  WORD GetUndoKind() const { return m_undoKind; }
  void SetUndoKind(WORD kind) { m_undoKind = kind; }

  // FALSE without a wave-out device.
  BOOL IsSoundOn() const;
  BOOL IsSoundEnabled() const { return m_soundOn; }
  void SetSoundOn(BOOL on) { m_soundOn = on; }
  BOOL IsSoundControlEnabled() const { return m_soundControlEnabled; }
  void EnableSoundControl() { m_soundControlEnabled = TRUE; }
  void DisableSoundControl() { m_soundControlEnabled = FALSE; }
  // Sends the volume slider's value to the device again.
  void ApplyVolume() {}
  // Switches the sound off after it failed to play.
  void MuteSound();
  // The record mode chosen (0 microphone, 1 screen, 2 both) and the one
  // the next recording uses.
  WORD GetRecordMode() const { return m_recordMode; }
  void SetRecordMode(WORD mode) { m_recordMode = m_activeRecordMode = mode; }
  WORD GetActiveRecordMode() const { return m_activeRecordMode; }
  void SetActiveRecordMode(WORD mode) { m_activeRecordMode = mode; }
  BOOL IsSoundStartFailed() const { return m_soundStartFailed; }
  void SetSoundStartFailed(BOOL failed) { m_soundStartFailed = failed; }

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  WORD m_undoKind = 0;
  BOOL m_soundOn = TRUE;
  BOOL m_soundControlEnabled = FALSE;
  BOOL m_soundStartFailed = FALSE;
  WORD m_recordMode = 2;
  WORD m_activeRecordMode = 2;
};
