#include "shell/server_view.h"

IMPLEMENT_DYNCREATE(CServerView, CView)

BEGIN_MESSAGE_MAP(CServerView, CView)
END_MESSAGE_MAP()

BOOL CServerView::IsSoundOn() const { return waveOutGetNumDevs() != 0 && m_soundOn; }
