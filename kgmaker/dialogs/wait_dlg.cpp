/*
 * Builds the wait window inside the constructor, lays the meter over a marker control from the
 * dialog template, and takes the window down with the object.
 */
#include "wait_dlg.h"

#include "dialogs/look.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CKGWaitDlg, CEDialog)

BEGIN_MESSAGE_MAP(CKGWaitDlg, CEDialog)
END_MESSAGE_MAP()

CKGWaitDlg::CKGWaitDlg(CWnd* parent) : CEDialog(IDD_WAIT, parent) { Create(IDD_WAIT, parent); }

CKGWaitDlg::~CKGWaitDlg() {
  if (m_hWnd) DestroyWindow();
}

void CKGWaitDlg::SetText(LPCSTR text) {
  if (CWnd* item = GetDlgItem(IDC_WAIT_TEXT)) item->SetWindowText(text);
}

BOOL CKGWaitDlg::OnInitDialog() {
  // Without the marker control this stays an empty rectangle and the meter gets no size.
  RECT place{};
  if (CWnd* mark = GetDlgItem(IDC_WAIT_METER_PLACE)) {
    mark->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  m_meter.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER, place, this, IDC_WAIT_METER);
  m_meter.SetImmediateDraw(kgdialogs::DialogsLibraryBound());
  CEDialog::OnInitDialog();
  return TRUE;
}
