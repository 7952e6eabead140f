// The common dialogs of COMMDLG as framework dialogs: CFileDialog over
// GetOpenFileName and GetSaveFileName, CFontDialog over ChooseFont. Each
// adds its hook, through which the dialog window becomes the object's and
// COMMDLG's notifications reach the virtual handlers.
#pragma once

#include <vector>

#include <win16/commdlg.h>

#include "dialog.h"

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // The filter uses '|' between its parts ("Filmer (*.kgm)|*.kgm||").
  explicit CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                       CWnd* parent = nullptr);

  // IDOK or IDCANCEL.
  int DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;  // without the directory
  CString GetFileExt() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

  OPENFILENAME m_ofn;

 protected:
  // COMMDLG does the work of the buttons.
  void OnOK() override;
  void OnCancel() override;
  // OFN_SHAREWARN, OFN_SHARENOWARN or OFN_SHAREFALLTHROUGH.
  virtual UINT OnShareViolation(LPCSTR pathName);
  // TRUE keeps the dialog open.
  virtual BOOL OnFileNameOK();
  virtual void OnLBSelChangedNotify(UINT listId, UINT index, UINT code);

  BOOL m_bOpenFileDialog;
  CString m_defExt;
  std::vector<char> m_filter;
  char m_szFileTitle[64] = {};
  char m_szFileName[260] = {};

  friend UINT FrameworkCommonDialogHook(HWND, UINT, WPARAM, LPARAM);
};

class CFontDialog : public CDialog {
  DECLARE_DYNAMIC(CFontDialog)
 public:
  explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                       CWnd* parent = nullptr);

  int DoModal() override;
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
  CString GetFaceName() const;

  CHOOSEFONT m_cf;
  LOGFONT m_lf;

 protected:
  void OnOK() override;
  void OnCancel() override;
};

// The hook both dialogs give COMMDLG.
UINT FrameworkCommonDialogHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
