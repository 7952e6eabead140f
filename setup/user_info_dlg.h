// CKGUserInfoDlg, step 113: the user's name and company. It proposes what
// an earlier installation left (the registration database, then
// KGMAKER.INI), else the user-name service's name, else MERVO.INI's
// e-mail user, and insists on both fields before it goes on.
#pragma once

#include "foundation/dialog.h"

class CKGUserInfoDlg : public CEDialog {
 public:
  static constexpr int kMaxField = 40;

  CKGUserInfoDlg();
  ~CKGUserInfoDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  DECLARE_MESSAGE_MAP()
};
