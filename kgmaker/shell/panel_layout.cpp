/*
 * Reads sizes, positions and texts out of a dialog made from a template, for use in placing other
 * controls. Create must come first; until then the rectangles are zero and the texts empty.
 */
#include "shell/panel_layout.h"

#include <win16.h>

namespace {

// Turns right and bottom into width and height in place: left 10 and right 50 give a width of 40.
// A zero rectangle stays zero.
void ToPlacement(RECT* r) {
  r->right = static_cast<int16_t>(r->right - r->left);
  r->bottom = static_cast<int16_t>(r->bottom - r->top);
}

}  // namespace

BOOL CKGPanelLayout::Create(UINT templateId) { return CDialog::Create(templateId, nullptr); }

void CKGPanelLayout::Destroy() { DestroyWindow(); }

void CKGPanelLayout::GetFormRect(RECT* rect) const {
  *rect = RECT{};
  if (m_hWnd) GetWindowRect(rect);
}

void CKGPanelLayout::GetFormPlacement(RECT* placement) const {
  GetFormRect(placement);
  ToPlacement(placement);
}

void CKGPanelLayout::GetItemRect(UINT itemId, RECT* rect) const {
  *rect = RECT{};
  HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, static_cast<int>(itemId)) : HWND(0);
  if (!item) return;
  ::GetWindowRect(item, rect);
  // Converts both corners, so the size is unchanged.
  ScreenToClient(rect);
}

void CKGPanelLayout::GetItemPlacement(UINT itemId, RECT* placement) const {
  GetItemRect(itemId, placement);
  ToPlacement(placement);
}

int CKGPanelLayout::GetItemTextLength(UINT itemId) const {
  HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, static_cast<int>(itemId)) : HWND(0);
  return item ? ::GetWindowTextLength(item) : 0;
}

int CKGPanelLayout::GetItemText(UINT itemId, LPSTR buffer, int size) const {
  HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, static_cast<int>(itemId)) : HWND(0);
  if (!item) {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  return ::GetWindowText(item, buffer, size);
}

void CKGPanelLayout::GetItemString(UINT itemId, CString& text) const {
  int n = GetItemTextLength(itemId);
  // The extra character holds the terminator. For a missing item n is 0, and the one-character
  // buffer receives just that, giving an empty string.
  GetItemText(itemId, text.GetBuffer(n + 1), n + 1);
  text.ReleaseBuffer();
}
