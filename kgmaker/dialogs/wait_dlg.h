// CKGWaitDlg: a small modeless "Vänta" window with one line of text and a
// progress meter, shown while a long operation runs in the foreground.
#pragma once

#include "foundation/dialog.h"
#include "meter/progress_meter.h"

class CKGWaitDlg : public CEDialog {
  DECLARE_DYNAMIC(CKGWaitDlg)
 public:
  // Creates the (hidden) window at once.
  explicit CKGWaitDlg(CWnd* parent);
  ~CKGWaitDlg() override;

  void SetText(LPCSTR text);
  void SetRange(WORD range) { m_meter.SetRange(range); }
  void SetPos(WORD pos) { m_meter.SetPos(pos); }
  WORD GetPos() const { return m_meter.GetPos(); }
  void UpdateMeter() { m_meter.Update(); }

  BOOL OnInitDialog() override;
  // The window goes only with the operation that made it: Enter and Esc
  // neither end nor hide it.
  void OnOK() override {}
  void OnCancel() override {}

  CKGProgressMeter& GetMeter() { return m_meter; }

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CKGProgressMeter m_meter;
};
