#include <win16.h>
#include <framework/controls.h>


IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

constexpr UINT kUser = 0x0400;
// Buttons.
constexpr UINT kBmGetCheck = kUser + 0, kBmSetCheck = kUser + 1, kBmGetState = kUser + 2,
               kBmSetState = kUser + 3, kBmSetStyle = kUser + 4;
// Edit controls.
constexpr UINT kEmGetSel = kUser + 0, kEmSetSel = kUser + 1, kEmGetLineCount = kUser + 10,
               kEmReplaceSel = kUser + 18, kEmLimitText = kUser + 21, kEmSetReadOnly = kUser + 31;
// List boxes.
constexpr UINT kLbAddString = kUser + 1, kLbInsertString = kUser + 2, kLbDeleteString = kUser + 3,
               kLbResetContent = kUser + 5, kLbSetSel = kUser + 6, kLbSetCurSel = kUser + 7,
               kLbGetSel = kUser + 8, kLbGetCurSel = kUser + 9, kLbGetText = kUser + 10,
               kLbGetTextLen = kUser + 11, kLbGetCount = kUser + 12, kLbSelectString = kUser + 13,
               kLbGetTopIndex = kUser + 15, kLbFindString = kUser + 16, kLbGetSelCount = kUser + 17,
               kLbGetItemData = kUser + 26, kLbSetItemData = kUser + 27;
// Combo boxes.
constexpr UINT kCbLimitText = kUser + 1, kCbAddString = kUser + 3, kCbDeleteString = kUser + 4,
               kCbGetCount = kUser + 6, kCbGetCurSel = kUser + 7, kCbGetLbText = kUser + 8,
               kCbGetLbTextLen = kUser + 9, kCbInsertString = kUser + 10,
               kCbResetContent = kUser + 11, kCbFindString = kUser + 12,
               kCbSelectString = kUser + 13, kCbSetCurSel = kUser + 14,
               kCbShowDropDown = kUser + 15, kCbGetItemData = kUser + 16,
               kCbSetItemData = kUser + 17;

LPARAM Text(LPCSTR s) { return reinterpret_cast<LPARAM>(s); }

BOOL MakeControl(CWnd* w, LPCSTR cls, LPCSTR text, DWORD style, const RECT& r, CWnd* parent,
                 UINT id) {
  return w->CreateEx(0, cls, text, style | WS_CHILD, r.left, r.top, r.right - r.left,
                     r.bottom - r.top, parent ? parent->m_hWnd : 0, static_cast<HMENU>(id));
}

}  // namespace

// The control messages go to the control's own procedure directly; the
// framework's map of a plain wrapper has nothing for them.
#define SEND(msg, w, l) (::SendMessage(m_hWnd, (msg), static_cast<WPARAM>(w), static_cast<LPARAM>(l)))

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "STATIC", text, style, rect, parent, id);
}

BOOL CButton::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "BUTTON", text, style, rect, parent, id);
}
int CButton::GetCheck() const { return static_cast<int>(SEND(kBmGetCheck, 0, 0)); }
void CButton::SetCheck(int check) { SEND(kBmSetCheck, check, 0); }
UINT CButton::GetState() const { return static_cast<UINT>(SEND(kBmGetState, 0, 0)); }
void CButton::SetState(BOOL highlight) { SEND(kBmSetState, highlight, 0); }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SEND(kBmSetStyle, style, redraw); }

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "EDIT", "", style, rect, parent, id);
}
DWORD CEdit::GetSel() const { return static_cast<DWORD>(SEND(kEmGetSel, 0, 0)); }
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  SEND(kEmSetSel, noScroll, MAKELONG(start, end));
}
void CEdit::LimitText(int max) { SEND(kEmLimitText, max, 0); }
int CEdit::GetLineCount() const { return static_cast<int>(SEND(kEmGetLineCount, 0, 0)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SEND(kEmSetReadOnly, readOnly, 0)); }
void CEdit::ReplaceSel(LPCSTR text) { SEND(kEmReplaceSel, 0, Text(text)); }

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "LISTBOX", "", style, rect, parent, id);
}
int CListBox::AddString(LPCSTR text) { return static_cast<int>(SEND(kLbAddString, 0, Text(text))); }
int CListBox::InsertString(int index, LPCSTR text) {
  return static_cast<int>(SEND(kLbInsertString, index, Text(text)));
}
int CListBox::DeleteString(UINT index) { return static_cast<int>(SEND(kLbDeleteString, index, 0)); }
void CListBox::ResetContent() { SEND(kLbResetContent, 0, 0); }
int CListBox::GetCount() const { return static_cast<int>(SEND(kLbGetCount, 0, 0)); }
int CListBox::GetCurSel() const { return static_cast<int16_t>(SEND(kLbGetCurSel, 0, 0)); }
int CListBox::SetCurSel(int index) { return static_cast<int>(SEND(kLbSetCurSel, index, 0)); }
int CListBox::GetText(int index, LPSTR buffer) const {
  return static_cast<int>(SEND(kLbGetText, index, Text(buffer)));
}
void CListBox::GetText(int index, CString& text) const {
  int n = GetTextLen(index);
  if (n < 0) n = 0;
  GetText(index, text.GetBuffer(n + 1));
  text.ReleaseBuffer();
}
int CListBox::GetTextLen(int index) const { return static_cast<int>(SEND(kLbGetTextLen, index, 0)); }
int CListBox::FindString(int startAfter, LPCSTR text) const {
  return static_cast<int16_t>(SEND(kLbFindString, startAfter, Text(text)));
}
int CListBox::SelectString(int startAfter, LPCSTR text) {
  return static_cast<int16_t>(SEND(kLbSelectString, startAfter, Text(text)));
}
DWORD CListBox::GetItemData(int index) const {
  return static_cast<DWORD>(SEND(kLbGetItemData, index, 0));
}
int CListBox::SetItemData(int index, DWORD data) {
  return static_cast<int>(SEND(kLbSetItemData, index, data));
}
int CListBox::GetTopIndex() const { return static_cast<int>(SEND(kLbGetTopIndex, 0, 0)); }
int CListBox::GetSel(int index) const { return static_cast<int>(SEND(kLbGetSel, index, 0)); }
int CListBox::SetSel(int index, BOOL select) {
  return static_cast<int>(SEND(kLbSetSel, select, MAKELONG(index, 0)));
}
int CListBox::GetSelCount() const { return static_cast<int>(SEND(kLbGetSelCount, 0, 0)); }

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "COMBOBOX", "", style, rect, parent, id);
}
int CComboBox::AddString(LPCSTR text) { return static_cast<int>(SEND(kCbAddString, 0, Text(text))); }
int CComboBox::InsertString(int index, LPCSTR text) {
  return static_cast<int>(SEND(kCbInsertString, index, Text(text)));
}
int CComboBox::DeleteString(UINT index) { return static_cast<int>(SEND(kCbDeleteString, index, 0)); }
void CComboBox::ResetContent() { SEND(kCbResetContent, 0, 0); }
int CComboBox::GetCount() const { return static_cast<int>(SEND(kCbGetCount, 0, 0)); }
int CComboBox::GetCurSel() const { return static_cast<int16_t>(SEND(kCbGetCurSel, 0, 0)); }
int CComboBox::SetCurSel(int index) { return static_cast<int>(SEND(kCbSetCurSel, index, 0)); }
int CComboBox::GetLBText(int index, LPSTR buffer) const {
  return static_cast<int>(SEND(kCbGetLbText, index, Text(buffer)));
}
void CComboBox::GetLBText(int index, CString& text) const {
  int n = GetLBTextLen(index);
  if (n < 0) n = 0;
  GetLBText(index, text.GetBuffer(n + 1));
  text.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int index) const {
  return static_cast<int>(SEND(kCbGetLbTextLen, index, 0));
}
int CComboBox::FindString(int startAfter, LPCSTR text) const {
  return static_cast<int16_t>(SEND(kCbFindString, startAfter, Text(text)));
}
int CComboBox::SelectString(int startAfter, LPCSTR text) {
  return static_cast<int16_t>(SEND(kCbSelectString, startAfter, Text(text)));
}
DWORD CComboBox::GetItemData(int index) const {
  return static_cast<DWORD>(SEND(kCbGetItemData, index, 0));
}
int CComboBox::SetItemData(int index, DWORD data) {
  return static_cast<int>(SEND(kCbSetItemData, index, data));
}
BOOL CComboBox::LimitText(int max) { return static_cast<BOOL>(SEND(kCbLimitText, max, 0)); }
void CComboBox::ShowDropDown(BOOL show) { SEND(kCbShowDropDown, show, 0); }

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "SCROLLBAR", "", style, rect, parent, id);
}
