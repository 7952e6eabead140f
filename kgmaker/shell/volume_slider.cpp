/*
 * Draws a vertical slider's frame and groove and adds window and help handling around the base
 * slider. DrawTrack picks its pen by the enabled state, which ties it to Enable and Disable: both
 * change the state first and then invalidate. A left press raises the parent frame before the base
 * class handles it, while right clicks and the context commands go through m_help with the parent
 * frame as the window concerned.
 */
#include "shell/volume_slider.h"

#include <win16.h>

#include <framework/document.h>
#include <foundation/draw3d.h>

#include "resources/resource.h"

namespace {
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
}  // namespace

BEGIN_MESSAGE_MAP(CKGVolumeSlider, CEVertSlider)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLeftDownMessage)
  ON_WM_RBUTTONDOWN()
  ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
  ON_COMMAND(ID_CONTEXT_SEARCH, OnContextSearch)
END_MESSAGE_MAP()

BOOL CKGVolumeSlider::IsEnabled() const { return m_hWnd && IsWindowEnabled(); }
BOOL CKGVolumeSlider::IsVisible() const { return m_hWnd && IsWindowVisible(); }
void CKGVolumeSlider::Enable() {
  if (!m_hWnd) return;
  EnableWindow(TRUE);
  // Needed because the groove's outline is black when enabled and grey when disabled; without a
  // repaint the old colour could stay on screen.
  Invalidate(TRUE);
}
void CKGVolumeSlider::Disable() {
  if (!m_hWnd) return;
  EnableWindow(FALSE);
  Invalidate(TRUE);
}
void CKGVolumeSlider::Show() {
  if (m_hWnd) ShowWindow(SW_SHOW);
}
void CKGVolumeSlider::Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}
void CKGVolumeSlider::Resize(int width, int height) {
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}
void CKGVolumeSlider::Move(int x, int y) {
  if (m_hWnd) SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
void CKGVolumeSlider::SetHelpNameId(UINT id) { m_help.SetHelpNameId(id); }
void CKGVolumeSlider::SetHelpContext(UINT id) { m_help.SetHelpContext(id); }

void CKGVolumeSlider::SetThumbBitmaps(UINT normal, UINT mask, UINT disabled, int minWidth) {
  // The new thumb object is handed over as a unique_ptr, so its ownership leaves this method.
  SetThumb(std::make_unique<CEBitmapThumb>(normal, mask, disabled, minWidth));
}

void CKGVolumeSlider::DrawTrack(HDC dc, const RECT& client) {
  const RECT frame{client.left, client.top, static_cast<int16_t>(client.right - 1),
                   static_cast<int16_t>(client.bottom - 1)};
  CEDraw3D::DrawFrameRect(dc, frame, kGrey, kWhite);
  const int width = client.right - client.left;
  // Centres a groove four pixels wide: a client width of 20 gives left 8, and Rectangle, which
  // leaves out its right edge, covers columns 8 to 11.
  const int left = (width - 1) / 2 - 1;
  HPEN pen = CreatePen(PS_SOLID, 1, IsWindowEnabled() ? RGB(0, 0, 0) : kGrey);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
  Rectangle(dc, left, frame.top + 4, left + 4, frame.bottom - 3);
  // The old objects go back first, since a pen must not be deleted while selected into a device
  // context. The stock brush needs no deletion.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

LRESULT CKGVolumeSlider::OnLeftDownMessage(WPARAM wParam, LPARAM lParam) {
  // Position and size are passed as zeros but ignored through the flags; the call changes just the
  // stacking order.
  if (CWnd* frame = GetParentFrame())
    frame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  return OnButtonDownMessage(wParam, lParam);
}

void CKGVolumeSlider::OnRButtonDown(UINT flags, CPoint point) {
  // A client-area click comes in client coordinates, unlike the non-client click of the time bar,
  // so it is converted before the menu is placed.
  ClientToScreen(&point);
  m_help.ShowMenu(this, GetParentFrame(), point);
  CWnd::OnRButtonDown(flags, point);
}

void CKGVolumeSlider::OnContextHelp() { m_help.OnContextHelp(GetParentFrame()); }
void CKGVolumeSlider::OnContextSearch() { CKGContextHelp::OnContextSearch(); }
