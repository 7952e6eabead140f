/*
 * These dialogs show one picture as their face: OnInitDialog fits the window to m_image and
 * OnPaint draws it from the top left corner. The picture therefore has to be loaded before a modal
 * dialog runs, while the modeless one can also change it later and is resized then. The timed
 * dialog adds a timer, and both its end and a click lead to the same posted IDOK.
 */
#include "bitmap_dialog.h"

namespace {

void SizeToImage(CWnd* window, CEImage& image) {
  window->SetWindowPos(nullptr, 0, 0, image.GetWidth(), image.GetHeight(),
                       SWP_NOMOVE | SWP_NOREDRAW | SWP_NOZORDER);
}

}  // namespace

// ---- CEBitmapDialog -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEBitmapDialog, CEDialog)

BEGIN_MESSAGE_MAP(CEBitmapDialog, CEDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CEBitmapDialog::CEBitmapDialog(UINT templateId, CWnd* parent) : CEDialog(templateId, parent) {}

CEBitmapDialog::~CEBitmapDialog() = default;

BOOL CEBitmapDialog::OnInitDialog() {
  SizeToImage(this, m_image);
  CEDialog::OnInitDialog();
  return TRUE;
}

void CEBitmapDialog::OnPaint() {
  CPaintDC dc(this);
  m_image.Draw(dc.m_hDC, 0, 0);
}

// ---- CEModelessBitmapDialog ---------------------------------------------------------

IMPLEMENT_DYNAMIC(CEModelessBitmapDialog, CEModelessDialog)

BEGIN_MESSAGE_MAP(CEModelessBitmapDialog, CEModelessDialog)
  ON_WM_PAINT()
  ON_WM_NCHITTEST()
  ON_WM_QUERYNEWPALETTE()
END_MESSAGE_MAP()

CEModelessBitmapDialog::CEModelessBitmapDialog(UINT templateId, CWnd* parent)
    : CEModelessDialog(templateId, parent) {}

CEModelessBitmapDialog::~CEModelessBitmapDialog() = default;

BOOL CEModelessBitmapDialog::LoadBitmapFile(LPCSTR path) {
  if (!m_image.LoadBmpFile(path)) return FALSE;
  // Before the window exists the picture is just kept, and OnInitDialog does the sizing.
  if (m_hWnd) SizeToImage(this, m_image);
  return TRUE;
}

BOOL CEModelessBitmapDialog::OnInitDialog() {
  SizeToImage(this, m_image);
  CEModelessDialog::OnInitDialog();
  return TRUE;
}

void CEModelessBitmapDialog::OnPaint() {
  CPaintDC dc(this);
  m_image.Draw(dc.m_hDC, 0, 0);
}

// Windows takes each point for a title bar and so moves the window when it is dragged.
UINT CEModelessBitmapDialog::OnNcHitTest(CPoint) { return HTCAPTION; }

BOOL CEModelessBitmapDialog::OnQueryNewPalette() {
  // The picture is drawn again so that its colours follow the palette change.
  Invalidate(FALSE);
  return TRUE;
}

// ---- CETimedBitmapDialog ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CETimedBitmapDialog, CEBitmapDialog)
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CETimedBitmapDialog::CETimedBitmapDialog(UINT templateId, CWnd* parent)
    : CEBitmapDialog(templateId, parent) {}

CETimedBitmapDialog::~CETimedBitmapDialog() = default;

void CETimedBitmapDialog::SetSeconds(int seconds) {
  // Out-of-range values are clamped: -3 becomes 0 and 75 becomes 60. OnInitDialog reads the value
  // once, so a later call does not change a running timer.
  m_seconds = static_cast<int16_t>(seconds < 0 ? 0 : seconds > 60 ? 60 : seconds);
}

BOOL CETimedBitmapDialog::OnInitDialog() {
  CEBitmapDialog::OnInitDialog();
  SetTimer(kCloseTimer, static_cast<UINT>(m_seconds) * 1000);
  return TRUE;
}

void CETimedBitmapDialog::OnTimer(UINT id) {
  if (id != kCloseTimer) {
    Default();
    return;
  }
  // Without this the timer would go on ticking and could post IDOK a second time.
  KillTimer(kCloseTimer);
  PostMessage(WM_COMMAND, IDOK);
}

void CETimedBitmapDialog::OnLButtonDown(UINT, CPoint) {
  KillTimer(kCloseTimer);
  Default();
  PostMessage(WM_COMMAND, IDOK);
}
