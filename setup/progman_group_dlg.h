// CKGProgmanGroupDlg, step 107: puts the program's icons into the Program
// Manager group chosen in step 103. Two seconds after the box shows, it
// opens a DDE conversation with Program Manager (starting it when it
// does not answer), makes or opens the group, adds the main program, the
// player and the release notes, and asks Program Manager to exit.
#pragma once

#include "foundation/dialog.h"

#define GROUP_TIMER 77

class CKGProgmanGroupDlg : public CEDialog {
 public:
  CKGProgmanGroupDlg();
  ~CKGProgmanGroupDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnTimer(UINT id);
  // The group work; FALSE when Program Manager did not carry out every
  // command (or none could be sent).
  virtual BOOL MakeGroup();

 protected:
  DECLARE_MESSAGE_MAP()
};
