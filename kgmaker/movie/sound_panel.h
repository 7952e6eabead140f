// CKGSoundPanelWnd: the hidden "Panel" window of a movie document. Its
// handle is the notify window of the sound library's recordings and
// playbacks: it hands their device messages to the library and takes the
// library's end-of-sound notice.
#pragma once

#include <win16.h>

#include "shell/plainwindow.h"

class CKGMovieSession;

// Milliseconds of picture replay per pass of the play loop (WIN.INI
// [QWIX] TimeSlice), read when a "Panel" window is made.
extern DWORD timeSlice;

class CKGSoundPanelWnd : public CEPlainWindow {
 public:
  explicit CKGSoundPanelWnd(CKGMovieSession* session);
  // Unbinds the sound library when it is bound.
  ~CKGSoundPanelWnd() override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnPaint() override;

  // How long a close waits for a sound library that does not report the
  // end of its sound.
  static constexpr DWORD kCloseWaitLimit = 5000;

 private:
  void OnClose();
  void OnSoundDone();

  CKGMovieSession* m_session;
  // Session time of the first repost of a close, while one waits.
  DWORD m_closeWaitStart = 0;
  BOOL m_closeWaiting = FALSE;
};
