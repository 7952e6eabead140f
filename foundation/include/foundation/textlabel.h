// CETextLabel: a text that its parent window draws in a rectangle of its
// client area, with its own enabled, visible and colour state and no
// window of its own. Nothing happens before Create.
#pragma once

#include <framework/cstring.h>
#include <framework/gdiobjects.h>
#include <framework/window.h>
#include <win16.h>

class CETextLabel {
 public:
  CETextLabel();
  virtual ~CETextLabel() = default;
  CETextLabel(const CETextLabel&) = delete;
  CETextLabel& operator=(const CETextLabel&) = delete;

  virtual BOOL IsEnabled() const { return m_bEnabled; }
  virtual BOOL IsVisible() const { return m_bVisible; }
  virtual BOOL IsCreated() const { return m_bCreated; }
  virtual void Enable();
  virtual void Disable();
  virtual void Show();
  virtual void Hide();
  // Moves the top-left corner to (x, y), keeping the size.
  virtual void Move(int x, int y);
  // Called from the parent's paint code.
  virtual void Draw(HDC dc);
  virtual void SetFont(CFont* font) { m_pFont = font; }
  virtual void Invalidate(BOOL erase);
  // Visible with WS_VISIBLE, enabled without WS_DISABLED.
  virtual void Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The setters store the colour; the label is redrawn when next painted.
  virtual void SetTextColor(COLORREF color) { m_textColor = color; }
  virtual void SetDisabledColor(COLORREF color) { m_disabledColor = color; }
  virtual void SetBackgroundColor(COLORREF color) { m_backgroundColor = color; }

  const RECT& GetRect() const { return m_rect; }
  const CString& GetText() const { return m_text; }
  UINT GetId() const { return m_id; }

 private:
  COLORREF m_defaultTextColor = RGB(0, 0, 0);
  COLORREF m_defaultDisabledColor = RGB(0x7F, 0x7F, 0x7F);
  COLORREF m_defaultBackgroundColor = RGB(0xC0, 0xC0, 0xC0);
  RECT m_rect{};
  CString m_text;
  CFont* m_pFont = nullptr;
  CWnd* m_pParent = nullptr;
  UINT m_id = 0;
  DWORD m_style = 0;
  BOOL m_bEnabled = FALSE;
  BOOL m_bVisible = FALSE;
  BOOL m_bCreated = FALSE;
  COLORREF m_textColor;
  COLORREF m_disabledColor;
  COLORREF m_backgroundColor;
};
