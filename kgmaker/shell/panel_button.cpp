/*
 * Adds context help and topmost handling to the bitmap button, then builds a latching button and a
 * two-glyph button on it. The window operations go through IsCreated, so they can be called before
 * Create. In the latching button the mouse and key messages other than the left press end in empty
 * handlers, which leaves SetPressed as the one place here where its selected bit changes. That bit
 * lives in m_drawItem.itemState, shared with the base class.
 */
#include "shell/panel_button.h"

#include <win16.h>

#include <framework/app.h>

#include "resources/resource.h"

namespace {
constexpr COLORREF kModeGlyphColor = RGB(127, 0, 0);
}  // namespace

// ---- CKGPanelButton ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGPanelButton, CEBitmapButton)
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONDOWN()
  ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
  ON_COMMAND(ID_CONTEXT_SEARCH, OnContextSearch)
END_MESSAGE_MAP()

BOOL CKGPanelButton::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                            UINT secondId) {
  BOOL made = CEBitmapButton::Create(text, style, rect, parent, id, secondId);
  m_created = made ? 1 : 0;
  return made;
}

// The flag records that Create succeeded, and the handle test covers a window destroyed since, as
// the flag is not cleared here.
BOOL CKGPanelButton::IsCreated() const { return m_created && m_hWnd; }
BOOL CKGPanelButton::IsEnabled() const { return IsCreated() && IsWindowEnabled(); }
BOOL CKGPanelButton::IsVisible() const { return IsCreated() && IsWindowVisible(); }

void CKGPanelButton::Enable() {
  if (IsCreated() && !IsWindowEnabled()) EnableWindow(TRUE);
}
void CKGPanelButton::Disable() {
  if (IsCreated() && IsWindowEnabled()) EnableWindow(FALSE);
}
void CKGPanelButton::Show() {
  if (IsCreated() && !IsWindowVisible()) ShowWindow(SW_SHOW);
}
void CKGPanelButton::Hide() {
  if (IsCreated() && IsWindowVisible()) ShowWindow(SW_HIDE);
}
void CKGPanelButton::Move(int x, int y) {
  if (IsCreated()) MoveWindow(x, y, m_faceWidth, m_faceHeight, TRUE);
}
void CKGPanelButton::SetHelpNameId(UINT id) { m_help.SetHelpNameId(id); }
void CKGPanelButton::SetHelpContext(UINT id) { m_help.SetHelpContext(id); }

void CKGPanelButton::MakeFrameTopmost() {
  if (CWnd* frame = AfxGetMainWnd())
    if (frame->m_hWnd)
      frame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
}

void CKGPanelButton::OnRButtonDown(UINT flags, CPoint point) {
  // The message brings client coordinates, but the popup is placed in screen coordinates.
  ClientToScreen(&point);
  m_help.ShowMenu(this, AfxGetMainWnd(), point);
  CWnd::OnRButtonDown(flags, point);
}

void CKGPanelButton::OnLButtonDown(UINT flags, CPoint point) {
  MakeFrameTopmost();
  CEBitmapButton::OnLButtonDown(flags, point);
}

void CKGPanelButton::OnContextHelp() { m_help.OnContextHelp(AfxGetMainWnd()); }
void CKGPanelButton::OnContextSearch() { CKGContextHelp::OnContextSearch(); }

// ---- CKGModeButton ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKGModeButton, CKGPanelButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CKGModeButton::SetPressed(BOOL press, BOOL notify) {
  if (!IsCreated()) return FALSE;
  UINT& state = m_drawItem.itemState;
  if (press) {
    // A button that is already down or disabled is left alone, so a second click on a latched
    // button posts no second command.
    if (!(state & ODS_SELECTED) && !(state & ODS_DISABLED)) {
      state |= ODS_SELECTED;
      // The colour is set before the redraw so that the pressed face is shown with it.
      SetBackgroundColor(kModeGlyphColor);
      Redraw(ODA_SELECT);
      if (notify) PostCommand(m_drawItem.CtlID);
    }
  } else if (state & ODS_SELECTED) {
    state &= ~ODS_SELECTED;
    SetBackgroundColor(0);
    Redraw(ODA_SELECT);
  }
  return (state & ODS_SELECTED) != 0;
}

void CKGModeButton::OnLButtonDown(UINT, CPoint) {
  MakeFrameTopmost();
  SetPressed(TRUE, TRUE);
}

// ---- CKGTwoStateButton ------------------------------------------------------------------

void CKGTwoStateButton::SetBitmaps(LPCSTR on, LPCSTR off) {
  // Only the pointers are kept, so name strings must outlive the button's use of them. The glyph
  // does not change until SetOn or SetOff is called.
  m_onBitmap = on;
  m_offBitmap = off;
}

void CKGTwoStateButton::SetOn() {
  SetBitmap(m_onBitmap);
  m_on = 1;
}

void CKGTwoStateButton::SetOff() {
  SetBitmap(m_offBitmap);
  m_on = 0;
}
