/*
 * Takes the caption window's text, place and size into the current caption and passes an unlisted
 * caption to the working set. The m_bInList flag decides ownership: the dialog deletes its current
 * caption only while the flag is clear. On destruction the window goes first, then the caption it
 * shows.
 */
#include "captions_dlg.h"

#include "caption_window.h"
#include "shell/app.h"

IMPLEMENT_DYNAMIC(CKGCaptionsDlg, CEDialog)

BEGIN_MESSAGE_MAP(CKGCaptionsDlg, CEDialog)
END_MESSAGE_MAP()

CKGCaptionsDlg::CKGCaptionsDlg(CWnd* parent) : CEDialog(IDD_CAPTIONS, parent) {
  if (CKGApp* app = GetKGApp()) app->SetModalState(FALSE);
}

CKGCaptionsDlg::~CKGCaptionsDlg() {
  if (m_pCaptionWnd) {
    if (m_pCaptionWnd->m_hWnd) m_pCaptionWnd->DestroyWindow();
    delete m_pCaptionWnd;
    m_pCaptionWnd = nullptr;
  }
  DropOwnCaption();
}

void CKGCaptionsDlg::DropOwnCaption() {
  if (m_pCurrentCaption && !m_pCurrentCaption->m_bInList) delete m_pCurrentCaption;
  // Forgets a listed caption without deleting it, since the list still holds it.
  m_pCurrentCaption = nullptr;
}

void CKGCaptionsDlg::SetTextBox(int width, int height, int left, int top) {
  if (!m_pCurrentCaption) return;
  m_pCurrentCaption->SetTextBoxWidth(width);
  m_pCurrentCaption->SetTextBoxHeight(height);
  m_pCurrentCaption->SetTextBoxLeft(left);
  m_pCurrentCaption->SetTextBoxTop(top);
}

void CKGCaptionsDlg::StoreCurrentCaption() {
  if (!m_pCurrentCaption) return;
  if (m_pCaptionWnd && m_pCaptionWnd->m_hWnd) {
    // Must come before the text is read, because the typed text reaches the static when editing
    // ends.
    m_pCaptionWnd->EndEdit();
    CString text;
    m_pCaptionWnd->GetTextBox().GetWindowText(text);
    m_pCurrentCaption->SetText(text);
    RECT client;
    m_pCaptionWnd->GetClientRect(&client);
    m_pCaptionWnd->ClientToScreen(&client);
    m_pCurrentCaption->SetPosition(client.left, client.top);
    m_pCurrentCaption->SetWidth(client.right - client.left);
    m_pCurrentCaption->SetHeight(client.bottom - client.top);
  }
  // The test keeps a repeated store from appending the caption twice.
  if (!m_pCurrentCaption->m_bInList) m_workingSet.m_captions.AddCaption(m_pCurrentCaption);
  if (m_hWnd) {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CAPTIONS_SAVE), TRUE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CAPTIONS_SAVE_AS), TRUE);
  }
}

BOOL CKGCaptionsDlg::IsFirstCaption() const {
  // GetHead needs a non-empty list.
  return m_pCurrentCaption && !m_workingSet.m_captions.IsEmpty() &&
         m_workingSet.m_captions.GetHead() == m_pCurrentCaption;
}

BOOL CKGCaptionsDlg::IsLastCaption() const {
  return m_pCurrentCaption && !m_workingSet.m_captions.IsEmpty() &&
         m_workingSet.m_captions.GetTail() == m_pCurrentCaption;
}
