/*
 * This file dialog adds the date and size of the selected file, a check for 8.3 names and a Delete
 * button to the standard one. Selecting a file in the list fills the two fields, and a change of
 * the name enables or disables OK and Delete. Deleting compares the typed name with the files in
 * use by full path, asks twice, and then brings the list and the fields up to date. The dialog
 * also owns a list of extensions with their file types, which callers fill and search.
 */
#include "dialogs/file_dialog.h"

#include <framework/app.h>
#include <framework/file.h>
#include <win16.h>

#include "foundation/stringutil.h"
#include "resources/resource.h"

namespace {

CString DlgText(HWND dialog, int id) {
  char buffer[260] = {};
  ::GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return CString(buffer);
}

void ShowPathMessage(UINT id, const CString& path, UINT type) {
  CString text;
  AfxFormatString1(text, id, path);
  AfxMessageBox(text, type);
}

}  // namespace

CString CanonicalPath(LPCSTR name) {
  OFSTRUCT ofs{};
  // OF_PARSE only works out the full path; the file is not opened and need not exist. A null,
  // empty or unparsable name gives an empty string.
  if (!name || !*name || ::OpenFile(name, &ofs, OF_PARSE) == HFILE_ERROR) return CString();
  CString full = ofs.szPathName;
  // Upper case lets two spellings of one path compare equal with a plain ==.
  full.MakeUpper();
  return full;
}

BEGIN_MESSAGE_MAP(CEFileDialog, CFileDialog)
  ON_COMMAND(IDC_FILE_DELETE, OnDeleteFile)
  ON_CONTROL(EN_CHANGE, kCdFileName, OnFileNameChange)
  ON_COMMAND(IDC_DIALOG_HELP, OnHelp)
END_MESSAGE_MAP()

CEFileDialog::CEFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags,
                           LPCSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defExt, fileName, flags, filter, parent),
      m_bOpenFileDialog(static_cast<WORD>(openFileDialog)) {
  m_strByteSuffix.LoadString(IDS_BYTE);
}

CEFileDialog::~CEFileDialog() {
  // The items go too, also when the dialog never ran.
  RemoveAllExtensions();
}

void CEFileDialog::RemoveAllExtensions() {
  // The list holds bare pointers, so the items are deleted here before RemoveAll drops the
  // entries. GetNext has already moved p on when the item is deleted.
  for (POSITION p = m_extensions.GetHeadPosition(); p;) delete m_extensions.GetNext(p);
  m_extensions.RemoveAll();
}

void CEFileDialog::AddExtension(UINT stringId, WORD fileType) {
  TRY {
    CString text;
    text.LoadString(stringId);
    m_extensions.AddTail(new CENameItem(text, fileType));
  }
  // An extension that fails to load or to be stored is left out, and FindExtension then does not
  // find it.
  CATCH_ALL(e) {}
  END_CATCH_ALL
}

BOOL CEFileDialog::FindExtension(LPCSTR extension, WORD* fileType) const {
  CString wanted = extension ? extension : "";
  // Only the wanted text is put in upper case here; the stored name is compared as it stands.
  wanted.MakeUpper();
  for (POSITION p = m_extensions.GetHeadPosition(); p;) {
    auto* item = static_cast<CENameItem*>(const_cast<CObList&>(m_extensions).GetNext(p));
    if (item->m_name == wanted) {
      if (fileType) *fileType = item->m_kind;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CEFileDialog::OnInitDialog() {
  CFileDialog::OnInitDialog();
  m_placement.Apply(m_hWnd);
  return TRUE;
}

BOOL CEFileDialog::OnFileNameOK() {
  // TRUE means the name is refused and the dialog stays open.
  if (CFileDialog::OnFileNameOK()) return TRUE;
  CString name = DlgText(m_hWnd, kCdFileName);
  CEStringUtil::RemoveDirectory(name);
  int dot = name.ReverseFind('.');
  CString extension = dot < 0 ? CString() : name.Mid(dot);
  int stem = dot < 0 ? name.GetLength() : dot;
  // The extension counts its dot, so 4 allows three letters: SCENE.TXT passes with a stem of 5,
  // README.TEXT fails with an extension of 5. The last test refuses an empty name and one that is
  // nothing but an extension, such as .TXT.
  if (extension.GetLength() <= 4 && stem <= 8 && name != extension) return FALSE;
  AfxMessageBox(IDS_INVALID_FILENAME, MB_OK);
  return TRUE;
}

void CEFileDialog::OnLBSelChangedNotify(UINT listId, UINT index, UINT code) {
  CFileDialog::OnLBSelChangedNotify(listId, index, code);
  if (listId != kCdFileList) return;
  TRY {
    char name[260] = {};
    if (::SendDlgItemMessage(m_hWnd, kCdFileList, LB_GETTEXT, index, reinterpret_cast<LPARAM>(name)) < 0)
      return;
    // The dialog keeps the current directory at the one it shows.
    CFileStatus status;
    if (!CFile::GetStatus(name, status)) return;
    CString date;
    m_dateTimeFormat.AppendDate(date, status.m_mtime.GetTime());
    date += "  ";
    m_dateTimeFormat.AppendTime(date, status.m_mtime.GetTime(), FALSE);
    ::SetDlgItemText(m_hWnd, IDC_FILE_DATE, date);
    CString size;
    m_numberFormat.AppendGroupedLong(size, status.m_size);
    size += m_strByteSuffix;
    ::SetDlgItemText(m_hWnd, IDC_FILE_SIZE, size);
  }
  // A failure here costs no more than the date or size display; the selection itself stands.
  CATCH_ALL(e) {}
  END_CATCH_ALL
}

void CEFileDialog::OnDeleteFile() {
  CString typed = DlgText(m_hWnd, kCdFileName);
  CString full = CanonicalPath(typed);
  // A name that cannot be parsed is still needed for the messages, so the typed text stands in for
  // the path.
  if (full.IsEmpty()) {
    full = typed;
    full.MakeUpper();
  }
  // A pattern names no single file: nothing is expanded or deleted.
  if (typed.FindOneOf("*?") >= 0) {
    ShowPathMessage(IDS_FILE_DELETE_FAILED, full, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_pFilesInUse) {
    for (POSITION p = m_pFilesInUse->GetHeadPosition(); p;) {
      auto* item = static_cast<CENameItem*>(m_pFilesInUse->GetNext(p));
      // Both sides are full paths in upper case, so a file in use is recognised even if it was
      // typed without its directory.
      if (CanonicalPath(item->m_name) == full) {
        ShowPathMessage(IDS_FILE_IN_USE, full, MB_OK);
        return;
      }
    }
  }
  CString text;
  AfxFormatString1(text, IDS_FILE_DELETE_ASK, full);
  // Both questions have the refusing button as default, so pressing Enter twice deletes nothing.
  if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  AfxFormatString1(text, IDS_FILE_DELETING, full);
  if (AfxMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDOK) return;
  BOOL deleted = FALSE;
  TRY {
    CFile::Remove(full);
    deleted = TRUE;
  }
  CATCH_ALL(e) {}
  END_CATCH_ALL
  if (!deleted) {
    ShowPathMessage(IDS_FILE_DELETE_FAILED, full, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CString name = full;
  CEStringUtil::RemoveDirectory(name);
  // The search covers the whole list and ignores case, so the upper-case name finds its row. A
  // file from another directory may have none, and then nothing is removed.
  LRESULT at = ::SendDlgItemMessage(m_hWnd, kCdFileList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(static_cast<LPCSTR>(name)));
  if (at >= 0) ::SendDlgItemMessage(m_hWnd, kCdFileList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  ::SetDlgItemText(m_hWnd, kCdFileName, "");
  ::SetDlgItemText(m_hWnd, IDC_FILE_DATE, "");
  ::SetDlgItemText(m_hWnd, IDC_FILE_SIZE, "");
  ::SetFocus(::GetDlgItem(m_hWnd, IDCANCEL));
}

void CEFileDialog::OnFileNameChange() {
  HWND edit = ::GetDlgItem(m_hWnd, kCdFileName);
  // Clearing the edit field in OnDeleteFile also sends EN_CHANGE, so both buttons are disabled
  // after a deletion.
  BOOL any = edit && ::GetWindowTextLength(edit) > 0;
  if (HWND ok = ::GetDlgItem(m_hWnd, IDOK)) ::EnableWindow(ok, any);
  if (HWND del = ::GetDlgItem(m_hWnd, IDC_FILE_DELETE)) ::EnableWindow(del, any);
}

void CEFileDialog::OnHelp() { m_placement.ShowHelp(m_hWnd); }
