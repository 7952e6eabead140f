// CKGSetupAboutDlg, the About box of the installer (template 100), opened
// modally from the frame's system menu: the program's name and version,
// the free share of GDI's heap and the free space of the current drive.
#pragma once

#include "foundation/dialog.h"

class CKGSetupAboutDlg : public CEDialog {
 public:
  CKGSetupAboutDlg();
  ~CKGSetupAboutDlg() override;

  BOOL OnInitDialog() override;

 protected:
  DECLARE_MESSAGE_MAP()
};
