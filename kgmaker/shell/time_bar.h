// CKGTimeBar: the play-time bar. A thumbless horizontal slider whose
// played part fills with a colour up to a black end mark. It answers its
// hit tests as the main window does, so where the main window can be
// dragged by its body, it can be dragged by the bar too.
#pragma once

#include "shell/contexthelp.h"
#include "shell/slider.h"

class CKGTimeBar : public CESlider {
 public:
  CKGTimeBar() = default;

  virtual BOOL IsEnabled() const;
  virtual BOOL IsVisible() const;
  virtual void Enable();
  virtual void Disable();
  virtual void Show();
  virtual void Hide();
  virtual void Resize(int width, int height);
  virtual void Move(int x, int y);
  virtual void SetHelpNameId(UINT id);
  virtual void SetHelpContext(UINT id);

  // Invalidates from the played part's end on, then moves to the value.
  void SetPos(LONG value);
  void SetPlayedColor(COLORREF color) { m_playedColor = color; }
  COLORREF GetPlayedColor() const { return m_playedColor; }
  const CKGContextHelp& GetContextHelp() const { return m_help; }

  void DrawTrack(HDC dc, const RECT& client) override;
  // The played part and its end mark.
  void DrawThumb(HDC dc, const RECT& client) override;
  void DrawPlayed(HDC dc, const RECT& client);

  UINT OnNcHitTest(CPoint point);
  void OnNcLButtonDown(UINT hitTest, CPoint point);
  void OnNcRButtonDown(UINT hitTest, CPoint point);
  LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
  void OnContextHelp();
  void OnContextSearch();

 protected:
  DECLARE_MESSAGE_MAP()

  COLORREF m_playedColor = RGB(255, 0, 0);
  uint16_t m_markWidth = 1;
  CKGContextHelp m_help;
};
