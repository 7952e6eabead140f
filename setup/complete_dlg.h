// CKGSetupCompleteDlg, step 110: how the installation ended and how to
// use the program. Its button, and Esc, end the installer.
#pragma once

#include <framework/cstring.h>

#include "foundation/dialog.h"

class CKGSetupCompleteDlg : public CEDialog {
 public:
  CKGSetupCompleteDlg();
  ~CKGSetupCompleteDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The outcome and advice texts of a transfer outcome.
  static void OutcomeTexts(WORD outcome, CString& outcomeText, CString& adviceText);

 protected:
  DECLARE_MESSAGE_MAP()
};
