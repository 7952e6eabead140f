/*
 * Ties the panel's sound switch to the presence of a wave-out device and passes a mute on to the
 * current stage.
 */
#include "shell/server_view.h"

#include "shell/app.h"
#include "stage.h"

IMPLEMENT_DYNCREATE(CServerView, CView)

BEGIN_MESSAGE_MAP(CServerView, CView)
END_MESSAGE_MAP()

BOOL CServerView::IsSoundOn() const { return waveOutGetNumDevs() != 0 && m_soundOn; }

void CServerView::MuteSound() {
  if (!m_soundOn) return;
  m_soundOn = FALSE;
  if (CKGStage* stage = CKGStage::GetCurrent()) stage->EnableSound(FALSE);
}
