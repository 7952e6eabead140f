// Wrappers of the standard controls: each is a CWnd whose methods send
// the control's messages (Win16 numbering, WM_USER based).
#pragma once

#include "window.h"

// Like the classes below, it adds no fields: the state lives in the control's window, so that
// window must exist before a method can send it a message.
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  // The default 0xFFFF is -1 in 16 bits, the usual id of a static text that no code looks up.
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Packs both ends, the start in the low word and the position after the last selected character
  // in the high: characters 2 to 4 give 0x00050002.
  DWORD GetSel() const;
  // 0 and -1 select the whole text.
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void LimitText(int max = 0);
  int GetLineCount() const;
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  void ReplaceSel(LPCSTR text);
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCSTR text);
  // Unlike AddString it ignores the list's sort order; index -1 appends.
  int InsertString(int index, LPCSTR text);
  // Later items move up one index, so delete several from the highest index down.
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  // The buffer needs GetTextLen(index) + 1 bytes, for the terminator.
  int GetText(int index, LPSTR buffer) const;
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const;
  // Matches the beginning of an item, ignoring case, and wraps at the end; -1 searches from the
  // first item.
  int FindString(int startAfter, LPCSTR text) const;
  int SelectString(int startAfter, LPCSTR text);
  DWORD GetItemData(int index) const;
  int SetItemData(int index, DWORD data);
  int GetTopIndex() const;
  int GetSel(int index) const;
  // For multiple-selection lists; a single-selection list uses SetCurSel.
  int SetSel(int index, BOOL select = TRUE);
  int GetSelCount() const;
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCSTR text);
  int InsertString(int index, LPCSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetLBText(int index, LPSTR buffer) const;
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const;
  int FindString(int startAfter, LPCSTR text) const;
  int SelectString(int startAfter, LPCSTR text);
  // An error gives -1, which stored data of 0xFFFFFFFF can't be told from.
  DWORD GetItemData(int index) const;
  int SetItemData(int index, DWORD data);
  BOOL LimitText(int max);
  void ShowDropDown(BOOL show = TRUE);
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
};
