// Dialogs whose face is a bitmap: the window takes the picture's size and
// the picture is its whole client area. CEBitmapDialog is modal,
// CEModelessBitmapDialog its modeless twin (draggable by any point), and
// CETimedBitmapDialog closes itself after some seconds or on a click.
#pragma once

#include "foundation/dialog.h"
#include "foundation/image.h"

class CEBitmapDialog : public CEDialog {
  DECLARE_DYNAMIC(CEBitmapDialog)
 public:
  CEBitmapDialog(UINT templateId, CWnd* parent);
  ~CEBitmapDialog() override;

  BOOL LoadBitmapResource(UINT id) { return m_image.LoadResource(id); }
  BOOL LoadBitmapFile(LPCSTR path) { return m_image.LoadBmpFile(path); }
  CEImage& GetImage() { return m_image; }

  // Sizes the window to the picture, then places it.
  BOOL OnInitDialog() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

  CEImage m_image;
};

class CEModelessBitmapDialog : public CEModelessDialog {
  DECLARE_DYNAMIC(CEModelessBitmapDialog)
 public:
  // The window is made at once.
  CEModelessBitmapDialog(UINT templateId, CWnd* parent);
  ~CEModelessBitmapDialog() override;

  BOOL LoadBitmapResource(UINT id) { return m_image.LoadResource(id); }
  // Resizes the window to the picture at once; FALSE for a file that
  // cannot be read.
  BOOL LoadBitmapFile(LPCSTR path);

  BOOL OnInitDialog() override;
  void OnPaint();
  UINT OnNcHitTest(CPoint point);
  BOOL OnQueryNewPalette();

 protected:
  DECLARE_MESSAGE_MAP()

  CEImage m_image;
};

class CETimedBitmapDialog : public CEBitmapDialog {
 public:
  static constexpr UINT kCloseTimer = 77;

  CETimedBitmapDialog(UINT templateId, CWnd* parent);
  ~CETimedBitmapDialog() override;

  // 0 to 60 seconds.
  void SetSeconds(int seconds);
  int GetSeconds() const { return m_seconds; }

  BOOL OnInitDialog() override;
  void OnTimer(UINT id);
  void OnLButtonDown(UINT flags, CPoint point);

 protected:
  DECLARE_MESSAGE_MAP()

  int16_t m_seconds = 1;
};
