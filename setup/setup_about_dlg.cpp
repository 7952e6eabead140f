/*
 * Fills the About box when it opens: one line for the free share of GDI's heap, one for free disk
 * space. Both are put together from a formatted number and a unit text from the resources.
 */
#include "setup_about_dlg.h"

#include <win16/toolhelp.h>

#include "foundation/diskutil.h"
#include "foundation/numberformat.h"
#include "resources/setup_ids.h"
#include "setup_steps.h"

BEGIN_MESSAGE_MAP(CKGSetupAboutDlg, CEDialog)
END_MESSAGE_MAP()

CKGSetupAboutDlg::CKGSetupAboutDlg() : CEDialog(IDD_SETUP_ABOUT) {}

CKGSetupAboutDlg::~CKGSetupAboutDlg() = default;

BOOL CKGSetupAboutDlg::OnInitDialog() {
  ApplyStepFont(*this, {IDC_RESOURCES, IDC_DISK_SPACE});
  CENumberFormat format;

  SYSHEAPINFO heaps{};
  // ToolHelp requires the structure's size to be set before the call.
  heaps.dwSize = sizeof heaps;
  CString resources;
  // If the call fails the line stays empty.
  if (SystemHeapInfo(&heaps)) {
    format.AppendUnsignedInt(resources, heaps.wGDIFreePercent);
    CString percent;
    percent.LoadString(IDS_PERCENT_FREE);
    resources += percent;
  }
  SetDlgItemText(m_hWnd, IDC_RESOURCES, resources);

  CString space;
  // Whole kilobytes, rounded down: 1500000 bytes show as 1464.
  format.AppendGroupedUnsignedLong(space, CEDiskUtil::GetFreeBytes(0) / 1024);
  CString kb;
  kb.LoadString(IDS_KB);
  SetDlgItemText(m_hWnd, IDC_DISK_SPACE, space + kb);

  CEDialog::OnInitDialog();
  return TRUE;
}
