/*
 * Paints playback progress as a coloured fill and passes left presses on it to the main window.
 * The position lives in the inherited m_thumbPos: SetPos marks the stale area and lets the base
 * class move, the DrawTrack override paints the frame, and DrawThumb hands over to DrawPlayed for
 * the fill. Hit testing and left presses work as a pair, since a non-client code obtained from the
 * main window makes Windows deliver the press as a non-client message, which is then forwarded
 * with that same code. Right clicks and the two context commands go through m_help.
 */
#include "shell/time_bar.h"

#include <win16.h>

#include <algorithm>

#include <foundation/draw3d.h>

#include "resources/resource.h"
#include "shell/app.h"

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void FillColor(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
         static_cast<int16_t>(bottom)};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void SetPanelCursor() {
  if (CKGApp* app = GetKGApp()) app->SetAppCursor(0);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKGTimeBar, CESlider)
  ON_WM_NCHITTEST()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCRBUTTONDOWN()
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMessage)
  ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
  ON_COMMAND(ID_CONTEXT_SEARCH, OnContextSearch)
END_MESSAGE_MAP()

BOOL CKGTimeBar::IsEnabled() const { return m_hWnd && IsWindowEnabled(); }
BOOL CKGTimeBar::IsVisible() const { return m_hWnd && IsWindowVisible(); }
// Like its neighbours, does nothing while no window is attached, so the owner may call it before
// creation or after destruction.
void CKGTimeBar::Enable() {
  if (m_hWnd) EnableWindow(TRUE);
}
void CKGTimeBar::Disable() {
  if (m_hWnd) EnableWindow(FALSE);
}
void CKGTimeBar::Show() {
  if (m_hWnd) ShowWindow(SW_SHOW);
}
void CKGTimeBar::Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}
void CKGTimeBar::Resize(int width, int height) {
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}
void CKGTimeBar::Move(int x, int y) {
  if (m_hWnd) SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
void CKGTimeBar::SetHelpNameId(UINT id) { m_help.SetHelpNameId(id); }
void CKGTimeBar::SetHelpContext(UINT id) { m_help.SetHelpContext(id); }

void CKGTimeBar::SetPos(LONG value) {
  if (m_hWnd) {
    RECT client;
    GetClientRect(&client);
    // Worked out before the base class moves, so m_thumbPos is still the old end: at 40 the area
    // starts at 38 and takes in the old black mark.
    RECT rest{static_cast<int16_t>(m_thumbPos - 2), 1, static_cast<int16_t>(client.right - 2),
              static_cast<int16_t>(client.bottom - 1)};
    InvalidateRect(&rest, FALSE);
  }
  CESlider::SetPos(value);
}

void CKGTimeBar::DrawTrack(HDC dc, const RECT& client) {
  const RECT frame{client.left, client.top, static_cast<int16_t>(client.right - 1),
                   static_cast<int16_t>(client.bottom - 1)};
  CEDraw3D::DrawFrameRect(dc, frame, kGrey, kWhite);
}

void CKGTimeBar::DrawThumb(HDC dc, const RECT& client) { DrawPlayed(dc, client); }

void CKGTimeBar::DrawPlayed(HDC dc, const RECT& client) {
  const int bottom = client.bottom - 1;
  // With m_thumbPos 40 and a mark of 1, edge is 39: colour covers columns 1 to 38 and black column
  // 39, as FillRect leaves out the right edge. The floor of 0 keeps edge from going negative near
  // the start.
  const int edge = std::max(m_thumbPos - m_markWidth, 0);
  FillColor(dc, 1, 1, edge, bottom, m_playedColor);
  FillColor(dc, edge, 1, m_thumbPos, bottom, RGB(0, 0, 0));
}

UINT CKGTimeBar::OnNcHitTest(CPoint point) {
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->m_hWnd) return CESlider::OnNcHitTest(point);
  // WM_NCHITTEST carries screen coordinates, so the point can go to another window unconverted.
  return static_cast<UINT>(main->SendMessage(WM_NCHITTEST, 0, MAKELONG(point.x, point.y)));
}

void CKGTimeBar::OnNcLButtonDown(UINT hitTest, CPoint point) {
  SetPanelCursor();
  if (CWnd* main = AfxGetMainWnd())
    if (main->m_hWnd) main->SendMessage(WM_NCLBUTTONDOWN, hitTest, MAKELONG(point.x, point.y));
}

void CKGTimeBar::OnNcRButtonDown(UINT hitTest, CPoint point) {
  m_help.ShowMenu(this, AfxGetMainWnd(), point, TRUE);
  CESlider::OnNcRButtonDown(hitTest, point);
}

LRESULT CKGTimeBar::OnMouseMoveMessage(WPARAM wParam, LPARAM lParam) {
  SetPanelCursor();
  return CESlider::OnMouseMoveMessage(wParam, lParam);
}

void CKGTimeBar::OnContextHelp() { m_help.OnContextHelp(AfxGetMainWnd()); }
void CKGTimeBar::OnContextSearch() { CKGContextHelp::OnContextSearch(); }
