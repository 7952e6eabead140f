// CKGSetupSettingsDlg, step 106: a box asking the user to wait while it
// ties the installed program into the system: the movie type and KGMAKER's
// OLE server in the registration database, the defaults of KGMAKER's
// settings, the user's name and company, and the program's line in
// MERVO.INI. It goes on to the Program Manager group when icons were
// asked for, else to the completion step.
#pragma once

#include "foundation/dialog.h"

class CKGSetupSettingsDlg : public CEDialog {
 public:
  CKGSetupSettingsDlg();
  ~CKGSetupSettingsDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  // TRUE when every entry was written.
  BOOL WriteRegistrationEntries();

 protected:
  DECLARE_MESSAGE_MAP()
};
