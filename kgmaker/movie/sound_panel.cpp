#include "sound_panel.h"

#include <framework/app.h>
#include <framework/cstring.h>

#include "library_binding.h"
#include "resources/resource.h"
#include "screen_recording.h"
#include "session.h"

DWORD timeSlice = 100;

namespace {

constexpr UINT kDefaultTimeSlice = 100;
// Above this a replay pass would keep the program deaf for seconds.
constexpr UINT kLongestTimeSlice = 10000;

}  // namespace

CKGSoundPanelWnd::CKGSoundPanelWnd(CKGMovieSession* session) : m_session(session) {
  // 0 would never replay a record; the setting is the user's to mistype.
  UINT slice = GetProfileInt("QWIX", "TimeSlice", kDefaultTimeSlice);
  timeSlice = slice == 0 || slice > kLongestTimeSlice ? kDefaultTimeSlice : slice;
  Create("Panel", "", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 1, 1, 0, 0, nullptr);
}

CKGSoundPanelWnd::~CKGSoundPanelWnd() {
  if (soundBound) UnbindSoundLibrary();
}

LRESULT CKGSoundPanelWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (soundBusy && pfnProcessFAVMessage && pfnProcessFAVMessage(message, wParam, lParam) == 0)
    return 0;
  switch (message) {
    case WM_DESTROY:
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_RECORDING_WRITE_FAILED:
      OnRecordingWriteFailed();
      return 0;
    case WM_SOUND_DONE:
      if (wParam == 0) OnSoundDone();
      return 0;
    default:
      return CallWindowProc(m_previousProc, m_hWnd, message, wParam, lParam);
  }
}

LRESULT CKGSoundPanelWnd::OnPaint() {
  BeginPaint(m_hWnd, &m_paint);
  EndPaint(m_hWnd, &m_paint);
  return 0;
}

// The window is never closed by WM_CLOSE: while a sound runs, the movie
// stops and the close comes back until the sound library has finished.
void CKGSoundPanelWnd::OnClose() {
  if (!soundBusy) {
    m_closeWaiting = FALSE;
    return;
  }
  if (m_session) m_session->Stop();
  DWORD now = GetTickCount();
  if (!m_closeWaiting) {
    m_closeWaiting = TRUE;
    m_closeWaitStart = now;
  } else if (now - m_closeWaitStart >= kCloseWaitLimit) {
    // A device that never answers must not keep the program from closing.
    m_closeWaiting = FALSE;
    if (pfnStopSndFile) pfnStopSndFile();
    soundBusy = FALSE;
    CString driver, hint;
    driver.LoadString(IDS_NO_SOUND_DRIVER);
    hint.LoadString(IDS_CHECK_SOUND_HARDWARE);
    AfxMessageBox(driver + hint, MB_OK);
    return;
  }
  PostMessage(m_hWnd, WM_CLOSE, 0, 0);
}

void CKGSoundPanelWnd::OnSoundDone() {
  soundBusy = FALSE;
  m_closeWaiting = FALSE;
  if (!m_session || !(m_session->GetFlags() & 2)) return;
  CKGSoundTrack* track = m_session->GetSoundTrack();
  // The next play step starts the chunk after the one that ended.
  if (track && track->GetCurrent()) track->SetCurrent(nullptr);
}
