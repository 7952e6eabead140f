// COMBOBOX: a list with an edit field (simple, drop-down) or a drop-down
// list alone. The list is a COMBOLBOX window: a child for the simple kind,
// a popup shown under the field for the others.
#include <algorithm>
#include <cstring>

#include "dialogs_internal.h"

namespace win16::user {
namespace {

constexpr int kEditId = 1001;
constexpr int kListId = 1000;
// Two codes beyond the list box's own notifications. In WM_COMMAND both close the drop-down: this
// one keeps the new selection, kListCancelled brings back the one from before the drop.
constexpr WORD kListReleased = 0xFFFF;
constexpr WORD kListCancelled = 0xFFFE;

// Hangs on the window's control pointer from WM_NCCREATE to WM_NCDESTROY. A message or
// notification can run program code that destroys the window, so after one the code fetches the
// state again with Data() and stops if it is gone, rather than use the old pointer.
struct ComboState {
  DWORD kind = CBS_SIMPLE;
  HWND edit = 0;
  HWND list = 0;
  bool dropped = false;
  // Height of the list when open. The closed window is only as tall as its field, so this can't be
  // read back from the window's size.
  int droppedHeight = 0;
  int fieldHeight = 0;
  bool extendedUi = false;
  bool quiet = false;  // the edit field changes because the list did
  bool settingText = false;  // the edit field changes because a program set it
  HFONT font = 0;
  int selAtDrop = -1;
  DWORD listBars = 0;
};

ComboState* Data(HWND h) { return ControlData<ComboState>(h); }

void Notify(HWND combo, int code) { NotifyParent(combo, static_cast<WORD>(code)); }

// The list's answer goes back unchanged, which works because LB_ERR and CB_ERR are both -1.
// Without a list the answer is CB_ERR too.
LRESULT ToList(HWND combo, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState* c = Data(combo);
  return c && c->list ? SendMessage(c->list, msg, wParam, lParam) : CB_ERR;
}

std::string ItemText(HWND combo, int index) {
  ComboState* c = Data(combo);
  LRESULT len = SendMessage(c->list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (len < 0) return "";
  // One byte more than the length, for the terminator LB_GETTEXT writes; the resize below then
  // cuts the string at that terminator.
  std::string s(static_cast<size_t>(len) + 1, '\0');
  SendMessage(c->list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(std::strlen(s.c_str()));
  return s;
}

// The field shows the list's selection.
void ShowSelection(HWND combo) {
  ComboState* c = Data(combo);
  if (!c) return;
  int sel = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
  if (c->edit) {
    // The edit reports this change like any other, and the EN_CHANGE branch would answer by
    // clearing the very selection being shown. The flag makes WM_COMMAND ignore the edit until the
    // text is in.
    c->quiet = true;
    SetWindowText(c->edit, sel >= 0 ? ItemText(combo, sel).c_str() : "");
    if ((c = Data(combo))) {
      c->quiet = false;
      SendMessage(c->edit, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
    }
  }
  InvalidateRect(combo, nullptr, FALSE);
}

// Does nothing for the simple kind or when the list is already in the wanted state, so callers may
// ask without checking. accept matters only on closing: false restores the selection saved at the
// drop.
void Drop(HWND combo, bool show, bool accept) {
  ComboState* c = Data(combo);
  if (!c || c->kind == CBS_SIMPLE || c->dropped == show) return;
  if (show) {
    // The parent hears first, so a program that fills or changes the list at this point has done
    // so before the selection is saved and the list appears.
    Notify(combo, CBN_DROPDOWN);
    if (!(c = Data(combo))) return;
    c->selAtDrop = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
    RECT r;
    GetWindowRect(combo, &r);
    // The popup takes screen coordinates: it starts at the combo box's bottom edge, has the same
    // width and is at least 16 pixels high.
    SetWindowPos(c->list, HWND_TOP, r.left, r.bottom, r.right - r.left, std::max(c->droppedHeight, 16),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    c->dropped = true;
    // With the capture the list also gets mouse clicks made outside it.
    SetCapture(c->list);
    return;
  }
  // Cleared before the capture is released and the window hidden, so a nested call to close
  // returns at once instead of notifying twice.
  c->dropped = false;
  if (GetCapture() == c->list) ReleaseCapture();
  ShowWindow(c->list, SW_HIDE);
  if (!(c = Data(combo))) return;
  if (!accept) {
    // If nothing was selected at the drop, selAtDrop is -1, which clears the selection again.
    SendMessage(c->list, LB_SETCURSEL, static_cast<WPARAM>(c->selAtDrop), 0);
    ShowSelection(combo);
  }
  Notify(combo, CBN_CLOSEUP);
}

// The list tells the combo box of the change (LBN_SELCHANGE).
void Step(HWND combo, WPARAM key) {
  ComboState* c = Data(combo);
  SendMessage(c->list, WM_KEYDOWN, key, 0);
}

// Takes the full height, field and list together. With characters 16 high the field gets 22, so a
// height of 100 leaves 78 for the list. The simple kind places its list there at once; the others
// store the number for Drop.
void Layout(HWND combo, int width, int height) {
  ComboState* c = Data(combo);
  CharCell cell = WindowCharCell(combo);
  c->fieldHeight = cell.cy + 6;
  int button = c->kind == CBS_SIMPLE ? 0 : GetSystemMetrics(SM_CXVSCROLL);
  // The field's frame shows round the edit.
  if (c->edit) MoveWindow(c->edit, 1, 1, std::max(0, width - button - 2), c->fieldHeight - 2, FALSE);
  if (c->kind == CBS_SIMPLE) {
    MoveWindow(c->list, 0, c->fieldHeight, width, std::max(0, height - c->fieldHeight), FALSE);
  } else {
    c->droppedHeight = std::max(0, height - c->fieldHeight);
  }
}

// A down arrow over a short bar, centred in the button.
void DrawDropArrow(HDC dc, const RECT& r) {
  int cx = (r.left + r.right) / 2 - 1, top = (r.top + r.bottom) / 2 - 4;
  // The four rows are 7, 5, 3 and 1 pixels wide, narrowing by one on each side; the bar below is
  // again 7 wide, two rows further down.
  for (int i = 0; i < 4; ++i) FillBox(dc, cx - 3 + i, top + i, cx + 4 - i, top + i + 1, COLOR_BTNTEXT);
  FillBox(dc, cx - 3, top + 6, cx + 4, top + 7, COLOR_BTNTEXT);
}

void Paint(HWND hwnd, HDC dc) {
  Wnd* w = W(hwnd);
  ComboState* c = Data(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  // Asked for before any text is drawn, since it also sets the text colour; the focus and disabled
  // colours below must come later to replace it.
  HBRUSH brush = ControlColors(hwnd, dc, CTLCOLOR_EDIT);
  // The edit and the list are child windows that paint themselves, so only the field's frame is
  // left to draw.
  if (c->kind == CBS_SIMPLE) {
    RECT field = MakeRect(0, 0, r.right, c->fieldHeight);
    FrameSys(dc, field, COLOR_WINDOWFRAME);
    return;
  }
  int button = GetSystemMetrics(SM_CXVSCROLL);
  // The extra pixel makes the field's right frame and the button's left frame fall on one line.
  // With a width of 100 and a button of 17 the field ends at 84 and the button starts at 83.
  RECT field = MakeRect(0, 0, r.right - button + 1, c->fieldHeight);
  FrameSys(dc, field, COLOR_WINDOWFRAME);
  if (c->kind == CBS_DROPDOWNLIST) {
    RECT in = field;
    InflateRect(&in, -1, -1);
    FillRect(dc, &in, brush);
    int sel = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
    bool focus = GetFocus() == hwnd;
    RECT t = in;
    InflateRect(&t, -1, -1);
    if (focus) FillSys(dc, t, COLOR_HIGHLIGHT);
    if (sel >= 0) {
      std::string text = ItemText(hwnd, sel);
      HGDIOBJ oldFont = SelectControlFont(hwnd, dc);
      SetBkMode(dc, TRANSPARENT);
      if (focus) SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      else if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      RECT tt = MakeRect(t.left + 1, t.top, t.right, t.bottom);
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tt, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      SelectObject(dc, oldFont);
    }
    if (focus) DrawFocusRect(dc, &t);
  }
  RECT b = MakeRect(r.right - button, 0, r.right, c->fieldHeight);
  FrameSys(dc, b, COLOR_WINDOWFRAME);
  InflateRect(&b, -1, -1);
  DrawRaised(dc, b, c->dropped);
  // The arrow moves with the pressed face.
  if (c->dropped) OffsetRect(&b, 1, 1);
  DrawDropArrow(dc, b);
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) {
    auto c = std::make_shared<ComboState>();
    // The scroll bars the style asks for belong to the list.
    c->listBars = w->style & (WS_VSCROLL | WS_HSCROLL);
    // Taken off the combo box once saved, or the bars would appear on its own window as well.
    w->style &= ~(WS_VSCROLL | WS_HSCROLL);
    // The low two bits hold the kind: 1 simple, 2 drop-down, 3 drop-down list. A style that names
    // none is treated as simple.
    c->kind = w->style & 0x03;
    if (!c->kind) c->kind = CBS_SIMPLE;
    w->control = c;
  }
  ComboState* c = Data(hwnd);
  if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The owner-draw bits can be passed straight on because they have the same values in the
      // combo box and list box styles.
      DWORD listStyle = LBS_NOTIFY | WS_VSCROLL | c->listBars | WS_BORDER | (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
      if (w->style & CBS_SORT) listStyle |= LBS_SORT;
      if (w->style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
      if (c->kind != CBS_DROPDOWNLIST) {
        c->edit = CreateWindow("EDIT", cs ? cs->lpszName : "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               0, 0, 0, 0, hwnd, kEditId, cs ? cs->hInstance : 0, nullptr);
        // Returning -1 from WM_CREATE makes the creation of the combo box fail.
        if (!c->edit) return -1;
      }
      if (!(c = Data(hwnd))) return -1;
      // A child is clipped to its parent, which suits the simple kind; a list that opens below the
      // field has to be a popup. It is made without WS_VISIBLE, so it stays hidden until Drop
      // shows it.
      if (c->kind == CBS_SIMPLE)
        c->list = CreateWindow("COMBOLBOX", "", WS_CHILD | WS_VISIBLE | listStyle, 0, 0, 0, 0, hwnd,
                               kListId, cs ? cs->hInstance : 0, nullptr);
      else
        c->list = CreateWindowEx(WS_EX_TOPMOST, "COMBOLBOX", "", WS_POPUP | listStyle, 0, 0, 0, 0,
                                 hwnd, 0, cs ? cs->hInstance : 0, nullptr);
      if (!(c = Data(hwnd)) || !c->list) return -1;
      RECT r;
      GetClientRect(hwnd, &r);
      // Must run before the window shrinks, because the height given at creation is the only
      // source for droppedHeight.
      Layout(hwnd, r.right, r.bottom);
      if (c->kind != CBS_SIMPLE) {
        // The closed drop-down shows only its field.
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // The difference between window and client height is added so that the client area comes
        // out exactly as tall as the field.
        SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, c->fieldHeight + (wr.bottom - wr.top - r.bottom),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      auto* m = reinterpret_cast<const MSG*>(lParam);
      // Enter and Escape are claimed only while the list is open, to close it. Otherwise they stay
      // with the dialog and its default and cancel buttons.
      if (c->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case CB_ADDSTRING: return ToList(hwnd, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return ToList(hwnd, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return ToList(hwnd, LB_DELETESTRING, wParam, lParam);
    case CB_DIR: return ToList(hwnd, LB_DIR, wParam, lParam);
    case CB_GETCOUNT: return ToList(hwnd, LB_GETCOUNT, wParam, lParam);
    case CB_GETCURSEL: return ToList(hwnd, LB_GETCURSEL, wParam, lParam);
    case CB_GETLBTEXT: return ToList(hwnd, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(hwnd, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return ToList(hwnd, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(hwnd, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA: return ToList(hwnd, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return ToList(hwnd, LB_SETITEMDATA, wParam, lParam);
    case CB_RESETCONTENT:
      ToList(hwnd, LB_RESETCONTENT, 0, 0);
      ShowSelection(hwnd);
      return CB_OKAY;
    case CB_SETCURSEL: {
      LRESULT r = ToList(hwnd, LB_SETCURSEL, wParam, lParam);
      // Done even when the answer is an error: an index of -1 clears the selection and still
      // returns LB_ERR, and the field must follow.
      ShowSelection(hwnd);
      return r;
    }
    case CB_SELECTSTRING: {
      LRESULT r = ToList(hwnd, LB_SELECTSTRING, wParam, lParam);
      // A failed search leaves the selection as it was, so text typed in the field is kept.
      if (r != CB_ERR) ShowSelection(hwnd);
      return r;
    }
    case CB_SETITEMHEIGHT:
      // Index -1 means the field, not a list item. The cast to 16 bits makes a wParam of 0xFFFF
      // count as -1.
      if (static_cast<int16_t>(wParam) == -1) {
        c->fieldHeight = LOWORD(lParam);
        return CB_OKAY;
      }
      return ToList(hwnd, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      if (static_cast<int16_t>(wParam) == -1) return c->fieldHeight;
      return ToList(hwnd, LB_GETITEMHEIGHT, wParam, lParam);
    case CB_LIMITTEXT:
      if (!c->edit) return FALSE;
      SendMessage(c->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      return c->edit ? SendMessage(c->edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL:
      if (!c->edit) return CB_ERR;
      SendMessage(c->edit, EM_SETSEL, 0, lParam);
      return TRUE;
    case CB_SHOWDROPDOWN:
      Drop(hwnd, wParam != 0, true);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT r;
      GetWindowRect(hwnd, &r);
      if (c->kind != CBS_SIMPLE) r.bottom = static_cast<int16_t>(r.bottom + c->droppedHeight);
      *reinterpret_cast<RECT*>(lParam) = r;
      return CB_OKAY;
    }
    case CB_SETEXTENDEDUI:
      c->extendedUi = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return c->extendedUi;
    case WM_SETTEXT:
      if (c->edit) {
        // Weaker than quiet: the parent still gets CBN_EDITCHANGE, but the list keeps its
        // selection.
        c->settingText = true;
        LRESULT r = SendMessage(c->edit, WM_SETTEXT, wParam, lParam);
        if ((c = Data(hwnd))) c->settingText = false;
        return r;
      }
      {
        // Without an edit field the text can only be that of an item, so setting it selects the
        // exact match. The search begins at the top; if nothing matches, the selection stays.
        LRESULT i = ToList(hwnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (i == CB_ERR) return CB_ERR;
        ToList(hwnd, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ShowSelection(hwnd);
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (c->edit) return SendMessage(c->edit, msg, wParam, lParam);
      int sel = static_cast<int>(ToList(hwnd, LB_GETCURSEL, 0, 0));
      std::string t = sel >= 0 ? ItemText(hwnd, sel) : "";
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // wParam counts the terminator. "Monday" with a wParam of 5 copies 4 characters, adds the
      // zero and returns 4.
      size_t n = std::min<size_t>(t.size(), wParam - 1u);
      std::memcpy(buf, t.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_COMMAND: {
      // In 16-bit messages wParam is the control's id alone; the notification code sits in the
      // high word of lParam, above the window handle.
      WORD code = HIWORD(lParam);
      if (wParam == kEditId) {
        if (c->quiet) return 0;
        switch (code) {
          case EN_CHANGE:
            // What the user types is no longer the list's item.
            if (!c->settingText && !c->dropped) ToList(hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            Notify(hwnd, CBN_EDITCHANGE);
            break;
          case EN_UPDATE: Notify(hwnd, CBN_EDITUPDATE); break;
          case EN_SETFOCUS: Notify(hwnd, CBN_SETFOCUS); break;
          case EN_KILLFOCUS:
            Drop(hwnd, false, true);
            if (Data(hwnd)) Notify(hwnd, CBN_KILLFOCUS);
            break;
          default: break;
        }
        return 0;
      }
      if (wParam == kListId) {
        switch (code) {
          case LBN_SELCHANGE:
            // The field is updated before the parent is told, so a parent that reads the text
            // while handling CBN_SELCHANGE gets the new item.
            ShowSelection(hwnd);
            if (Data(hwnd)) Notify(hwnd, CBN_SELCHANGE);
            break;
          case LBN_DBLCLK: Notify(hwnd, CBN_DBLCLK); break;
          case kListReleased:
            // Drop sends CBN_CLOSEUP itself, so the parent sees that first and CBN_SELENDOK after
            // it.
            if (c->dropped) {
              Drop(hwnd, false, true);
              if (Data(hwnd)) Notify(hwnd, CBN_SELENDOK);
            }
            break;
          case kListCancelled:
            if (c->dropped) {
              Drop(hwnd, false, false);
              if (Data(hwnd)) Notify(hwnd, CBN_SELENDCANCEL);
            }
            break;
          default: break;
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_F4:
          Drop(hwnd, !c->dropped, true);
          return 0;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
          // With the extended interface the down arrow opens a closed list instead of moving its
          // selection.
          if (wParam == VK_DOWN && c->extendedUi && !c->dropped) {
            Drop(hwnd, true, true);
            return 0;
          }
          // In a combo box with an edit field these two keys are not taken for the list and go on
          // to the default handling.
          if (c->edit && (wParam == VK_HOME || wParam == VK_END)) break;
          Step(hwnd, wParam);
          return 0;
        case VK_RETURN:
          if (c->dropped) {
            Drop(hwnd, false, true);
            if (Data(hwnd)) Notify(hwnd, CBN_SELENDOK);
          }
          return 0;
        case VK_ESCAPE:
          if (c->dropped) {
            Drop(hwnd, false, false);
            if (Data(hwnd)) Notify(hwnd, CBN_SELENDCANCEL);
          }
          return 0;
        default:
          break;
      }
      break;
    case WM_SYSKEYDOWN:
      // The arrows arrive here when pressed with Alt, and either one opens or closes the list.
      if (wParam == VK_DOWN || wParam == VK_UP) {
        Drop(hwnd, !c->dropped, true);
        return 0;
      }
      break;
    case WM_CHAR:
      if (!c->edit) {
        SendMessage(c->list, WM_CHAR, wParam, lParam);
        return 0;
      }
      return SendMessage(c->edit, WM_CHAR, wParam, lParam);
    case WM_LBUTTONDOWN: {
      if (c->kind == CBS_SIMPLE) break;
      RECT r;
      GetClientRect(hwnd, &r);
      int x = static_cast<int16_t>(LOWORD(lParam));
      bool onButton = x >= r.right - GetSystemMetrics(SM_CXVSCROLL);
      // Changing the focus sends notifications, hence the new look at the state before the list is
      // opened.
      if (c->kind == CBS_DROPDOWNLIST && GetFocus() != hwnd) SetFocus(hwnd);
      if (!(c = Data(hwnd))) return 0;
      // The whole field works as a button when it can't be edited; otherwise only the button
      // itself does, from x = 83 on for a width of 100 and a button of 17.
      if (c->kind == CBS_DROPDOWNLIST || onButton) Drop(hwnd, !c->dropped, true);
      return 0;
    }
    case WM_SETFOCUS:
      if (c->edit) {
        // The edit takes the focus and its EN_SETFOCUS becomes the parent's CBN_SETFOCUS, so no
        // notification is sent here. WM_KILLFOCUS returns early for the same reason and leaves it
        // to EN_KILLFOCUS.
        SetFocus(c->edit);
        if ((c = Data(hwnd))) SendMessage(c->edit, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
        return 0;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (c->edit) return 0;
      // Focus going to the combo box's own list does not count as leaving, so the list stays open.
      if (reinterpret_cast<HWND>(wParam) != c->list) Drop(hwnd, false, true);
      if (Data(hwnd)) Notify(hwnd, CBN_KILLFOCUS);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SIZE:
      // For a drop-down the client height covers just the field, so the stored list height is
      // added before Layout subtracts the field again: 22 + 78 gives 100, and droppedHeight stays
      // 78. Without this the first resize would lose the list's height.
      if (c->list) Layout(hwnd, LOWORD(lParam), HIWORD(lParam) + (c->kind == CBS_SIMPLE ? 0 : c->droppedHeight));
      return 0;
    case WM_SETFONT:
      c->font = static_cast<HFONT>(wParam);
      if (c->edit) SendMessage(c->edit, WM_SETFONT, wParam, lParam);
      if ((c = Data(hwnd)) && c->list) SendMessage(c->list, WM_SETFONT, wParam, lParam);
      return 0;
    case WM_GETFONT:
      return c->font;
    case WM_ENABLE:
      if (c->edit) EnableWindow(c->edit, wParam != 0);
      if ((c = Data(hwnd)) && c->list) EnableWindow(c->list, wParam != 0);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      if (c->list && c->kind != CBS_SIMPLE) {
        HWND list = c->list;
        // Cleared first, so that anything sent to the combo box during the destruction finds no
        // list and ToList answers CB_ERR. The simple kind's list is a child and goes with its
        // parent.
        c->list = 0;
        DestroyWindow(list);
      }
      break;
    case WM_NCDESTROY:
      // Releases the state, so c must not be used after this.
      w->control.reset();
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace win16::user
