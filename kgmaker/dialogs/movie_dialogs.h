// The dialogs in which the user picks a movie to open, to combine with the
// current movie or to read into an embedded movie, or a file to save the
// movie into. On OK they check the choice against the current movie and
// leave what was chosen in the movie document's file request.
#pragma once

#include "dialogs/file_dialog.h"

// The file types the dialogs know.
enum MovieFileType : WORD { kTypeMovie = 0, kTypeStandalone = 1, kTypeWave = 2 };

class CKGMovieOpenDlg : public CEFileDialog {
 public:
  CKGMovieOpenDlg(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                  CWnd* parent);

  BOOL OnInitDialog() override;

 protected:
  BOOL OnFileNameOK() override;
  void OnLBSelChangedNotify(UINT listId, UINT index, UINT code) override;
  void OnOK() override;

  void OnPaint();
  void OnCombine();
  void OnDeleteFile();
  void OnFileNameChange();

  DECLARE_MESSAGE_MAP()

  CString m_strDefExt;
  CString m_strPreviewPath;
  WORD m_bImport = 0;

 private:
  // The checks of an accepted name; a refusal throws.
  void CheckChoice(const CString& path);
  void CheckCombinedLength(DWORD currentTenths, DWORD chosenTenths);
  void ShowImportNotice();
  void ShowInfo(const CString& path);
};

class CKGMovieSaveDlg : public CEFileDialog {
 public:
  CKGMovieSaveDlg(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                  CWnd* parent);

  BOOL OnInitDialog() override;

 protected:
  BOOL OnFileNameOK() override;
  void OnOK() override;

  void OnPaint();
  void OnCompress();

  DECLARE_MESSAGE_MAP()

  CString m_strDefExt;

 private:
  void CheckChoice();
};

class CKGMovieReadDlg : public CKGMovieOpenDlg {
 public:
  CKGMovieReadDlg(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                  CWnd* parent);

 protected:
  DECLARE_MESSAGE_MAP()

  CString m_strReadFilter;
  CString m_strTitle;
  CString m_strInitialDir;
};

// The file type that the file-type combo's selection stands for, and the
// default extension for it ("kgm", "exe", "wav").
WORD ComboFileType(HWND dialog);
