// The control panel's buttons: CKGPanelButton adds the context help and
// operations that are harmless before the window exists; CKGModeButton
// latches (the record modes); CKGTwoStateButton switches between an "on"
// and an "off" glyph.
#pragma once

#include "shell/bitmap_button.h"
#include "shell/contexthelp.h"

class CKGPanelButton : public CEBitmapButton {
 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId = 0) override;

  // FALSE before the window exists.
  virtual BOOL IsEnabled() const;
  virtual BOOL IsVisible() const;
  virtual BOOL IsCreated() const;
  // Nothing before the window exists or when it is already so.
  virtual void Enable();
  virtual void Disable();
  virtual void Show();
  virtual void Hide();
  // To (x, y) at the face size, repainting.
  virtual void Move(int x, int y);
  virtual void SetHelpNameId(UINT id);
  virtual void SetHelpContext(UINT id);

  const CKGContextHelp& GetContextHelp() const { return m_help; }

  void OnRButtonDown(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnContextHelp();
  void OnContextSearch();

 protected:
  DECLARE_MESSAGE_MAP()

  // The main window goes topmost when a panel control is pressed.
  static void MakeFrameTopmost();

  uint16_t m_created = 0;
  CKGContextHelp m_help;
};

class CKGModeButton : public CKGPanelButton {
 public:
  // Pressing turns the glyph dark red and, with notify, posts the click;
  // releasing posts nothing. Nothing happens before the window exists.
  BOOL SetPressed(BOOL press, BOOL notify) override;

  // The click is posted as the button goes down; only the owner releases it.
  void OnLButtonDown(UINT flags, CPoint point);
  void OnKeyDown(UINT, UINT, UINT) {}
  void OnKeyUp(UINT, UINT, UINT) {}
  void OnMouseMove(UINT, CPoint) {}
  void OnLButtonUp(UINT, CPoint) {}

 protected:
  DECLARE_MESSAGE_MAP()
};

class CKGTwoStateButton : public CKGPanelButton {
 public:
  virtual void SetBitmaps(LPCSTR on, LPCSTR off);
  void SetBitmaps(UINT on, UINT off) { SetBitmaps(MAKEINTRESOURCE(on), MAKEINTRESOURCE(off)); }
  virtual void SetOn();
  virtual void SetOff();
  BOOL IsOn() const { return m_on != 0; }

 protected:
  LPCSTR m_onBitmap = nullptr;
  LPCSTR m_offBitmap = nullptr;
  uint16_t m_on = 1;
};
