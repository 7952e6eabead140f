// CKGFileTransferDlg, step 109: copies every file of the selected script
// sections from the distribution to its directory with VerInstallFile. One
// script entry per TRANSFER_STEP command; after a file is copied or a
// question answered the next command waits for timer 72 (250 ms), so the
// dialog stays responsive and "Avbryt" is heard between files. It shows
// the disk, the file group and the file, asks for diskettes, and asks
// what to do with a file that is newer, write-protected, in use or cannot
// be copied.
#pragma once

#include <framework/cstring.h>

#include "foundation/dialog.h"
#include "progress_meter.h"

#define TRANSFER_STEP 2001
#define TRANSFER_TIMER 72

class CKGSetupApp;

class CKGFileTransferDlg : public CEDialog {
 public:
  // The retry modes: read the next entry, handle the current one again
  // forcing the installation, or handle it again.
  enum RetryMode : DWORD { kNextEntry = 0, kRetryForced = 1, kRetry = 2 };

  CKGFileTransferDlg();
  ~CKGFileTransferDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTransferStep();
  void OnTimer(UINT id);

  DWORD GetRetryMode() const { return m_retryMode; }
  void SetRetryMode(DWORD mode) { m_retryMode = mode; }
  WORD GetPendingCommand() const { return m_pendingCommand; }
  void SetPendingCommand(WORD command) { m_pendingCommand = command; }

  CKGProgressMeter& GetMeter() { return m_meter; }

  // Where a file of the open sections goes.
  static CString DestinationDir(const CKGSetupApp& app);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  // Whether entries of section s are handled at all.
  BOOL IsSectionInstalled(const CKGSetupApp& app, int section) const;
  void InstallFile(CKGSetupApp& app, const CString& name);
  // Asks about a failure with Abort, Retry and Ignore and acts on the answer.
  void AskAbortRetryIgnore(CKGSetupApp& app, const CString& text);
  // The outcome bookkeeping.
  void Copied(CKGSetupApp& app);
  void SkippedAfterNo(CKGSetupApp& app);
  void Ignored(CKGSetupApp& app);
  void Aborted(CKGSetupApp& app);
  void UpdateMeter(CKGSetupApp& app);

  CKGProgressMeter m_meter;
  DWORD m_retryMode = kNextEntry;
  WORD m_pendingCommand = TRANSFER_STEP;
};
