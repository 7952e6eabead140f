// CKGProgmanIconsDlg, step 103: the Program Manager group the icons go to
// (one of Program Manager's groups, or a name typed in) and which of the
// two programs get an icon. Each item of the group list carries its group
// file's path, owned by the dialog until its window goes.
#pragma once

#include "foundation/dialog.h"

class CKGProgmanIconsDlg : public CEDialog {
 public:
  // The group name's longest length.
  static constexpr int kMaxGroupName = 80;

  CKGProgmanIconsDlg();
  ~CKGProgmanIconsDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy();

 protected:
  DECLARE_MESSAGE_MAP()
};
