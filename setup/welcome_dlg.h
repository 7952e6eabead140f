// CKGWelcomeDlg, step 101: the first box of the installer, with the terms
// the software is used under. OK goes on to the user information step;
// "Avsluta" ends the installer.
#pragma once

#include "foundation/dialog.h"

class CKGWelcomeDlg : public CEDialog {
 public:
  CKGWelcomeDlg();
  ~CKGWelcomeDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  DECLARE_MESSAGE_MAP()
};
