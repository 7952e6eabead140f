// CDialog: a dialog box from a template, modal (DoModal) or modeless
// (Create). Its window runs through the message maps like any framework
// window; WM_INITDIALOG reaches OnInitDialog, the OK and Cancel buttons
// OnOK and OnCancel.
#pragma once

#include "window.h"

#define IDOK 1
#define IDCANCEL 2

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  CDialog(UINT templateId, CWnd* parent = nullptr);
  CDialog(LPCSTR templateName, CWnd* parent = nullptr);

  // The dialog's result (the EndDialog value), or -1 when it could not be made.
  virtual int DoModal();
  // A modeless dialog: FALSE when it could not be made.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
  void EndDialog(int result);

  // TRUE lets the system set the focus to the first control.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // A modeless dialog takes its keyboard navigation (Tab, Enter, Escape).
  BOOL PreTranslateMessage(MSG* msg) override;
  // The dialog colours of the application (SetDialogBkColor) for the
  // dialog, its message box, static texts and buttons.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

  UINT m_nIDHelp = 0;

 protected:
  DECLARE_MESSAGE_MAP()

  LPCSTR m_lpDialogTemplate = nullptr;
  CWnd* m_pParentWnd = nullptr;
  BOOL m_bModal = FALSE;

  friend BOOL FrameworkDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// The dialog procedure of the framework's dialogs.
BOOL FrameworkDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
