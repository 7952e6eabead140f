/*
 * Shows a monochrome picture in a static control and paints it itself in one of two colours. The
 * enabled state of the window chooses the colour at paint time, so the methods that change the
 * state or the picture also invalidate the window.
 */
#include "shell/panel_icon.h"

#include <win16.h>

#include "shell/mono_bitmap.h"

BEGIN_MESSAGE_MAP(CKGPanelIcon, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CKGPanelIcon::IsEnabled() const { return m_hWnd && IsWindowEnabled(); }
BOOL CKGPanelIcon::IsVisible() const { return m_hWnd && IsWindowVisible(); }

void CKGPanelIcon::Enable() {
  if (!m_hWnd) return;
  EnableWindow(TRUE);
  InvalidateRect(nullptr, FALSE);
}

void CKGPanelIcon::Disable() {
  if (!m_hWnd) return;
  EnableWindow(FALSE);
  InvalidateRect(nullptr, FALSE);
}

void CKGPanelIcon::Show() {
  if (m_hWnd) ShowWindow(SW_SHOW);
}
void CKGPanelIcon::Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void CKGPanelIcon::Resize(int width, int height) {
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}
void CKGPanelIcon::Move(int x, int y) {
  if (m_hWnd) SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CKGPanelIcon::SetBitmap(LPCSTR resource) {
  // A failed load empties m_picture, and the next paint then shows only the framed grey box.
  BOOL loaded = LoadMonochromeBitmap(m_picture, resource);
  if (m_hWnd) InvalidateRect(nullptr, FALSE);
  return loaded;
}

void CKGPanelIcon::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  GetClientRect(&client);
  HBRUSH outlineBrush = static_cast<HBRUSH>(GetStockObject(IsWindowEnabled() ? BLACK_BRUSH : GRAY_BRUSH));
  HBRUSH lightGrey = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  LOGBRUSH outline{};
  // Reading the colour back from the brush gives the frame and the picture the same colour.
  GetObject(outlineBrush, sizeof outline, &outline);
  FillRect(dc, &client, lightGrey);
  FrameRect(dc, &client, outlineBrush);
  if (HDC picture = m_picture.GetMemoryDC()) {
    // A monochrome source takes the destination's colours: 0 bits get the text colour and 1 bits
    // the background colour.
    COLORREF oldText = SetTextColor(dc, outline.lbColor);
    COLORREF oldBack = SetBkColor(dc, RGB(192, 192, 192));
    StretchBlt(dc, 0, 0, client.right, client.bottom, picture, 0, 0, m_picture.GetWidth(),
               m_picture.GetHeight(), SRCCOPY);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
  }
  ::EndPaint(m_hWnd, &ps);
}
