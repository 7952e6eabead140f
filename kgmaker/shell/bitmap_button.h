// CEBitmapButton: an owner-drawn push button showing a small monochrome
// glyph on a light-grey three-dimensional face. It draws its two faces
// (normal and pressed) itself and behaves like a system push button
// towards its parent: it posts WM_COMMAND clicks and answers the button
// messages from its state bits.
#pragma once

#include <framework/window.h>
#include <foundation/image.h>

class CEBitmapButton : public CWnd {
 public:
  CEBitmapButton();
  ~CEBitmapButton() override;

  // Repaints now.
  virtual void Update();
  // A child window with the framework's default class; secondId, when
  // not 0, is posted when the button goes down. FALSE when no window.
  virtual BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      UINT secondId = 0);
  // Presses or releases; notify posts the click of a release. Returns
  // whether the button is pressed afterwards.
  virtual BOOL SetPressed(BOOL press, BOOL notify);
  // Renders both faces from the glyph and the state bits.
  virtual void DrawFace();
  // Invalidates the whole window without erasing.
  virtual void Refresh();

  // The glyph, from the program's resources (a name or MAKEINTRESOURCE).
  void SetBitmap(LPCSTR resource);
  void SetBitmap(UINT id) { SetBitmap(MAKEINTRESOURCE(id)); }
  // The colour the glyph takes; 0 for black.
  void SetBackgroundColor(COLORREF color);
  void SetAutoRepeat(BOOL on);
  void DrawItem(LPDRAWITEMSTRUCT item);

  UINT GetState() const { return m_drawItem.itemState; }
  BOOL IsPressed() const { return (m_drawItem.itemState & ODS_SELECTED) != 0; }
  UINT GetSecondId() const { return m_secondId; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  void OnEnable(BOOL enable);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);

 protected:
  DECLARE_MESSAGE_MAP()

  // Draws the current face into a DC of the window with that action.
  void Redraw(UINT action);
  void PostCommand(UINT id);
  void SetStateBit(UINT bit, bool on);
  void SizeFaces();

  HBRUSH m_backgroundBrush = 0;  // the glyph's colour, or 0 for black
  CEImage m_glyph;
  CEImage m_normalFace;
  CEImage m_pressedFace;
  BOOL m_autoRepeat = FALSE;
  uint16_t m_initialDelay = 0;
  uint16_t m_repeatInterval = 0;
  int16_t m_faceWidth = 0;
  int16_t m_faceHeight = 0;
  uint16_t m_facesStale = 1;
  DRAWITEMSTRUCT m_drawItem{};
  uint16_t m_secondId = 0;
};
