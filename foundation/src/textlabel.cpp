/*
 * Draws centred text straight into a parent window, with no window of its own. Create records the
 * text, style bits, rectangle and parent; before it, the state changes and Draw return without
 * effect. A change of state paints nothing itself but marks the rectangle invalid in the parent,
 * and the new look appears when Draw is next called with a device context.
 */
#include "foundation/textlabel.h"

CETextLabel::CETextLabel()
    : m_textColor(m_defaultTextColor),
      m_disabledColor(m_defaultDisabledColor),
      m_backgroundColor(m_defaultBackgroundColor) {}

void CETextLabel::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  m_text = text;
  m_style = style;
  m_rect = rect;
  m_pParent = parent;
  m_id = id;
  m_bVisible = (style & WS_VISIBLE) != 0;
  m_bEnabled = (style & WS_DISABLED) == 0;
  m_bCreated = TRUE;
}

void CETextLabel::Enable() {
  if (!m_bCreated || m_bEnabled) return;
  m_bEnabled = TRUE;
  Invalidate(FALSE);
}

void CETextLabel::Disable() {
  if (!m_bCreated || !m_bEnabled) return;
  m_bEnabled = FALSE;
  Invalidate(FALSE);
}

void CETextLabel::Show() {
  if (!m_bCreated) return;
  m_bVisible = TRUE;
  Invalidate(FALSE);
}

void CETextLabel::Hide() {
  if (!m_bCreated) return;
  m_bVisible = FALSE;
  // Erasing is needed here, since Draw paints nothing while the label is hidden and the old text
  // would stay.
  Invalidate(TRUE);
}

void CETextLabel::Move(int x, int y) {
  if (!m_bCreated) return;
  int width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
  m_rect = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + width),
                static_cast<int16_t>(y + height)};
  Invalidate(TRUE);
}

void CETextLabel::Invalidate(BOOL erase) {
  if (!m_bCreated || !m_pParent || !m_pParent->m_hWnd) return;
  ::InvalidateRect(m_pParent->m_hWnd, &m_rect, erase);
}

void CETextLabel::Draw(HDC dc) {
  if (!m_bCreated || !m_bVisible || !dc) return;
  ::SetTextColor(dc, m_bEnabled ? m_textColor : m_disabledColor);
  ::SetBkColor(dc, m_backgroundColor);
  HGDIOBJ oldFont = m_pFont && m_pFont->m_hObject ? SelectObject(dc, m_pFont->m_hObject) : 0;
  RECT rect = m_rect;
  DrawText(dc, m_text, -1, &rect, DT_CENTER);
  if (oldFont) SelectObject(dc, oldFont);
}
