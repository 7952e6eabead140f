// CKGProgressMeter: a static control painting a two-colour bar with the
// percentage written across it as the inverse of the bar's colours. The
// wait dialog and the installer's file transfer both show one.
#pragma once

#include <framework/controls.h>
#include <framework/gdiobjects.h>
#include <win16.h>

class CKGProgressMeter : public CStatic {
 public:
  CKGProgressMeter() = default;
  ~CKGProgressMeter() override = default;

  // The bar fills the inside of a one-pixel border round the rectangle.
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(WORD range) { m_range = range ? range : 1; }
  void SetPos(WORD pos) { m_pos = pos; }
  WORD GetPos() const { return m_pos; }
  // Shows the position now, pumping no messages.
  void Update();
  void SetSize(WORD width, WORD height);
  void SetOrigin(int16_t x, int16_t y);
  void SetImmediateDraw(BOOL on) { m_immediateDraw = static_cast<WORD>(on ? 1 : 0); }
  BOOL GetImmediateDraw() const { return m_immediateDraw; }

  // Pixels of the bar's width the position fills.
  WORD FilledWidth() const;
  // The percentage shown, "0%" to "100%".
  int Percent() const;

  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void Draw(CDC& dc);

  COLORREF m_doneColor = RGB(0, 0, 255);
  COLORREF m_restColor = RGB(255, 255, 255);
  COLORREF m_textColor = RGB(127, 127, 0);
  COLORREF m_textBackground = RGB(0, 0, 0);
  WORD m_pos = 20;
  WORD m_range = 100;
  int16_t m_x = 0;
  int16_t m_y = 0;
  WORD m_width = 200;
  WORD m_height = 50;
  WORD m_immediateDraw = 1;
};
