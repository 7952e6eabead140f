// CKGPanelIcon: a static picture on the panel, the sound icon shown when
// there is no wave-out device. The monochrome picture is drawn black on
// light grey, or grey when the control is disabled.
#pragma once

#include <framework/controls.h>
#include <foundation/image.h>

class CKGPanelIcon : public CStatic {
 public:
  virtual BOOL IsEnabled() const;
  virtual BOOL IsVisible() const;
  // Enable and disable repaint without erasing.
  virtual void Enable();
  virtual void Disable();
  virtual void Show();
  virtual void Hide();
  // Size or place only; the z-order stays.
  virtual void Resize(int width, int height);
  virtual void Move(int x, int y);

  // The picture, from the program's resources.
  BOOL SetBitmap(LPCSTR resource);
  BOOL SetBitmap(UINT id) { return SetBitmap(MAKEINTRESOURCE(id)); }

  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

  CEImage m_picture;
};
