// The title screens: CKGSplashDlg shows the title picture with the legal
// and usage notices while the program starts; CKGHiddenSplashDlg takes
// the same path at a silent start without showing anything.
#pragma once

#include <framework/cstring.h>

#include "dialogs/bitmap_dialog.h"

class CKGSplashDlg : public CETimedBitmapDialog {
 public:
  explicit CKGSplashDlg(CWnd* parent);
  ~CKGSplashDlg() override;

  BOOL OnInitDialog() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CString m_usageNotice;
  CString m_legalNotice;
};

class CKGHiddenSplashDlg : public CETimedBitmapDialog {
 public:
  explicit CKGHiddenSplashDlg(CWnd* parent);
  ~CKGHiddenSplashDlg() override;

  BOOL OnInitDialog() override;
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()
};
