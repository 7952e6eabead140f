// CKGProgramDirDlg, step 102: where the program goes. On opening it finds
// the shared components, the document database and the word processor
// through their INI files (writing the shared components' entries that
// are missing), proposes a program directory and shows the space the
// installation needs. Its OK chooses the script sections, checks the
// typed directory and creates it with its subdirectories and the shared
// directories, and hands on to step 103.
#pragma once

#include <framework/cstring.h>

#include "foundation/dialog.h"

class CKGSetupApp;

class CKGProgramDirDlg : public CEDialog {
 public:
  CKGProgramDirDlg();
  ~CKGProgramDirDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Completes a typed path (upper case) to a full DOS directory path; FALSE
  // when a component is too long or the drive's directory is unknown.
  static BOOL NormalizePath(CString& path);
  // TRUE when the path names a directory.
  static BOOL DirectoryExists(LPCSTR path);
  // Makes every missing level of the path; FALSE when one cannot be made.
  static BOOL CreateDirectoryPath(LPCSTR path);

  DWORD GetSpaceNeeded() const { return m_spaceNeeded; }
  WORD GetFileCount() const { return m_fileCount; }

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void FindSharedDirectories(CKGSetupApp& app);
  // The directory MERVO.INI's product key points to, or the bare INI name.
  CString FindProductIni(CKGSetupApp& app, LPCSTR productKey, LPCSTR iniName);
  void CountFiles(CKGSetupApp& app);
  void SelectEdit();

  DWORD m_spaceNeeded = 0;
  WORD m_fileCount = 0;
  WORD m_counted = 0;
};
