/*
 * Turns method calls on the standard Windows controls into window messages. The Create methods
 * share MakeControl, which makes a child window of the system's class; the other methods use SEND
 * and cast the reply to their own return type. They send to m_hWnd, so a control must be created
 * or attached first. Errors come back as the control's own negative codes, not as exceptions.
 */
#include <framework/controls.h>

#include <win16.h>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// Text travels as a plain pointer in lParam, so it must stay valid until SendMessage returns.
LPARAM Text(LPCSTR s) { return reinterpret_cast<LPARAM>(s); }

BOOL MakeControl(CWnd* w, LPCSTR cls, LPCSTR text, DWORD style, const RECT& r, CWnd* parent,
                 UINT id) {
  // CreateEx takes width and height, not corners: a rectangle 10, 10, 110, 35 gives 100 by 25. For
  // a child window the menu argument carries the control's id. WS_CHILD is added for the caller,
  // and Windows refuses such a window without a parent.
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
int CButton::GetCheck() const { return static_cast<int>(SEND(BM_GETCHECK, 0, 0)); }
void CButton::SetCheck(int check) { SEND(BM_SETCHECK, check, 0); }
UINT CButton::GetState() const { return static_cast<UINT>(SEND(BM_GETSTATE, 0, 0)); }
void CButton::SetState(BOOL highlight) { SEND(BM_SETSTATE, highlight, 0); }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SEND(BM_SETSTYLE, style, redraw); }

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "EDIT", "", style, rect, parent, id);
}
// Both positions come packed in one value: the start in the low word, the end in the high word.
DWORD CEdit::GetSel() const { return static_cast<DWORD>(SEND(EM_GETSEL, 0, 0)); }
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  // MAKELONG keeps 16 bits of each position. A start of 0 with an end of -1 selects all the text.
  SEND(EM_SETSEL, noScroll, MAKELONG(start, end));
}
void CEdit::LimitText(int max) { SEND(EM_LIMITTEXT, max, 0); }
int CEdit::GetLineCount() const { return static_cast<int>(SEND(EM_GETLINECOUNT, 0, 0)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SEND(EM_SETREADONLY, readOnly, 0)); }
// Without a selection the text goes in at the caret.
void CEdit::ReplaceSel(LPCSTR text) { SEND(EM_REPLACESEL, 0, Text(text)); }

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "LISTBOX", "", style, rect, parent, id);
}
// Returns the new item's index. A list box with the sort style puts the item in its sorted place,
// so the index need not be the last.
int CListBox::AddString(LPCSTR text) { return static_cast<int>(SEND(LB_ADDSTRING, 0, Text(text))); }
int CListBox::InsertString(int index, LPCSTR text) {
  // Unlike AddString this does not sort; index -1 appends at the end.
  return static_cast<int>(SEND(LB_INSERTSTRING, index, Text(text)));
}
int CListBox::DeleteString(UINT index) { return static_cast<int>(SEND(LB_DELETESTRING, index, 0)); }
void CListBox::ResetContent() { SEND(LB_RESETCONTENT, 0, 0); }
int CListBox::GetCount() const { return static_cast<int>(SEND(LB_GETCOUNT, 0, 0)); }
// The cast to 16 bits turns an LB_ERR that arrives as 0xFFFF into -1, which callers can test for.
// It also limits the result to 32767.
int CListBox::GetCurSel() const { return static_cast<int16_t>(SEND(LB_GETCURSEL, 0, 0)); }
int CListBox::SetCurSel(int index) { return static_cast<int>(SEND(LB_SETCURSEL, index, 0)); }
// The buffer must have room for the text and its null; GetTextLen gives the length without the
// null.
int CListBox::GetText(int index, LPSTR buffer) const {
  return static_cast<int>(SEND(LB_GETTEXT, index, Text(buffer)));
}
void CListBox::GetText(int index, CString& text) const {
  int n = GetTextLen(index);
  // A bad index gives -1, which must not reach GetBuffer as a size.
  if (n < 0) n = 0;
  GetText(index, text.GetBuffer(n + 1));
  // Sets the string's length from the null that the control wrote.
  text.ReleaseBuffer();
}
int CListBox::GetTextLen(int index) const { return static_cast<int>(SEND(LB_GETTEXTLEN, index, 0)); }
// Looks for an item beginning with the text, from the one after startAfter, and wraps round at the
// end. Use -1 to search from the top.
int CListBox::FindString(int startAfter, LPCSTR text) const {
  return static_cast<int16_t>(SEND(LB_FINDSTRING, startAfter, Text(text)));
}
int CListBox::SelectString(int startAfter, LPCSTR text) {
  return static_cast<int16_t>(SEND(LB_SELECTSTRING, startAfter, Text(text)));
}
// An error reads as 0xFFFFFFFF, which cannot be told from an item that holds this value.
DWORD CListBox::GetItemData(int index) const {
  return static_cast<DWORD>(SEND(LB_GETITEMDATA, index, 0));
}
int CListBox::SetItemData(int index, DWORD data) {
  return static_cast<int>(SEND(LB_SETITEMDATA, index, data));
}
int CListBox::GetTopIndex() const { return static_cast<int>(SEND(LB_GETTOPINDEX, 0, 0)); }
int CListBox::GetSel(int index) const { return static_cast<int>(SEND(LB_GETSEL, index, 0)); }
int CListBox::SetSel(int index, BOOL select) {
  // Here the selection flag goes in wParam and the index in lParam, the reverse of what one might
  // expect from SetCurSel.
  return static_cast<int>(SEND(LB_SETSEL, select, MAKELONG(index, 0)));
}
// Meant for list boxes with multiple selection; one with single selection answers LB_ERR.
int CListBox::GetSelCount() const { return static_cast<int>(SEND(LB_GETSELCOUNT, 0, 0)); }

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "COMBOBOX", "", style, rect, parent, id);
}
int CComboBox::AddString(LPCSTR text) { return static_cast<int>(SEND(CB_ADDSTRING, 0, Text(text))); }
int CComboBox::InsertString(int index, LPCSTR text) {
  return static_cast<int>(SEND(CB_INSERTSTRING, index, Text(text)));
}
int CComboBox::DeleteString(UINT index) { return static_cast<int>(SEND(CB_DELETESTRING, index, 0)); }
void CComboBox::ResetContent() { SEND(CB_RESETCONTENT, 0, 0); }
int CComboBox::GetCount() const { return static_cast<int>(SEND(CB_GETCOUNT, 0, 0)); }
// Gives -1 when no list item is selected, also when the user has typed a text of his own. The cast
// works as in CListBox::GetCurSel.
int CComboBox::GetCurSel() const { return static_cast<int16_t>(SEND(CB_GETCURSEL, 0, 0)); }
int CComboBox::SetCurSel(int index) { return static_cast<int>(SEND(CB_SETCURSEL, index, 0)); }
int CComboBox::GetLBText(int index, LPSTR buffer) const {
  return static_cast<int>(SEND(CB_GETLBTEXT, index, Text(buffer)));
}
// Same steps as CListBox::GetText: ask for the length, lend the string's buffer, then set its
// length.
void CComboBox::GetLBText(int index, CString& text) const {
  int n = GetLBTextLen(index);
  if (n < 0) n = 0;
  GetLBText(index, text.GetBuffer(n + 1));
  text.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int index) const {
  return static_cast<int>(SEND(CB_GETLBTEXTLEN, index, 0));
}
int CComboBox::FindString(int startAfter, LPCSTR text) const {
  return static_cast<int16_t>(SEND(CB_FINDSTRING, startAfter, Text(text)));
}
// Besides selecting the item found, the control copies its text to the edit or static field.
int CComboBox::SelectString(int startAfter, LPCSTR text) {
  return static_cast<int16_t>(SEND(CB_SELECTSTRING, startAfter, Text(text)));
}
DWORD CComboBox::GetItemData(int index) const {
  return static_cast<DWORD>(SEND(CB_GETITEMDATA, index, 0));
}
int CComboBox::SetItemData(int index, DWORD data) {
  return static_cast<int>(SEND(CB_SETITEMDATA, index, data));
}
// Limits what the user can type in the edit field, not the length of the list's items.
BOOL CComboBox::LimitText(int max) { return static_cast<BOOL>(SEND(CB_LIMITTEXT, max, 0)); }
void CComboBox::ShowDropDown(BOOL show) { SEND(CB_SHOWDROPDOWN, show, 0); }

// The style decides the direction: SBS_VERT gives a vertical bar, and without it the bar is
// horizontal.
BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "SCROLLBAR", "", style, rect, parent, id);
}
