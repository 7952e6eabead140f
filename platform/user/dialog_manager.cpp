// The dialog manager's keyboard: tab and arrow navigation, Enter and Esc,
// mnemonics.
#include "dialogs_internal.h"
#include "win16/charset.h"

namespace win16::user {
namespace {

// False for a zero or dead handle too. Only the window's own style bits count, not those of its
// parents.
bool Reachable(HWND h) {
  Wnd* w = W(h);
  return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// When the dialog has no control with this id, the command still goes out with a zero handle, so
// Esc sends IDCANCEL even without a Cancel button. A disabled button beeps and sends nothing.
void PressCommand(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
}

// A focused default push button wins over the id the dialog reports. Without DC_HASDEFID the
// command is IDOK.
void PressDefault(HWND dialog, HWND focus, LRESULT focusCode) {
  if (focus && (focusCode & DLGC_DEFPUSHBUTTON)) {
    PressCommand(dialog, GetDlgCtrlID(focus));
    return;
  }
  LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
  PressCommand(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

// The control a mnemonic names: a button with that letter, or the next
// control after a static text with it.
bool DoMnemonic(HWND dialog, char ch, HWND focus) {
  Wnd* d = W(dialog);
  if (!d || !ch) return false;
  ch = charset::AnsiUpperChar(ch);
  // A copy, because the messages sent below may run handlers that change the child list.
  const std::vector<HWND> kids = d->children;
  int n = static_cast<int>(kids.size());
  int at = -1;
  HWND cur = DialogChildOf(dialog, focus);
  for (int i = 0; i < n; ++i)
    if (kids[i] == cur) at = i;
  for (int k = 1; k <= n; ++k) {
    // The search starts after the focused control and wraps round to it last: with n = 4 and at =
    // 2 the order is 3, 0, 1, 2. With no focused child at is -1, and it starts at 0.
    int i = ((at + k) % n + n) % n;
    HWND h = kids[i];
    Wnd* c = W(h);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, 0);
    bool isStatic = (code & DLGC_STATIC) != 0;
    // The class is checked as well, since other classes may give the SS_NOPREFIX bit another
    // meaning.
    if (isStatic && (c->style & SS_NOPREFIX) && c->cls->name == "STATIC") continue;
    if (!isStatic && !(code & DLGC_BUTTON)) continue;
    if (MnemonicOf(c->text) != ch) continue;
    if (isStatic) {
      // Stops short of the static itself. If no control can take the focus, the letter still
      // counts as used.
      for (int j = 1; j < n; ++j) {
        HWND next = kids[(i + j) % n];
        if (!Reachable(next)) continue;
        LRESULT nc = SendMessage(next, WM_GETDLGCODE, 0, 0);
        if (nc & DLGC_STATIC) continue;
        DialogSetFocus(dialog, next);
        return true;
      }
      return true;
    }
    if (c->style & WS_DISABLED) continue;
    // Push buttons act without taking the focus; check boxes and radio buttons take it first.
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      PressCommand(dialog, c->id);
    } else {
      DialogSetFocus(dialog, h);
      ClickButton(h);
    }
    return true;
  }
  return false;
}

void Pass(LPMSG msg) {
  TranslateMessage(msg);
  DispatchMessage(msg);
}

}  // namespace
}  // namespace win16::user

using namespace win16::user;

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  HWND h = msg->hwnd;
  if (h != dialog && !IsChild(dialog, h)) return FALSE;
  UINT m = msg->message;
  // The message is dispatched here, so after TRUE the caller must not dispatch it again.
  if (m != WM_KEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) {
    Pass(msg);
    return TRUE;
  }
  // Passing the message lets a control claim this one key, as EditProc does for Return with
  // ES_WANTRETURN.
  LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg));
  if (code & DLGC_WANTMESSAGE) {
    Pass(msg);
    return TRUE;
  }
  HWND focus = GetFocus();
  if (m == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_TAB:
        if (code & DLGC_WANTTAB) break;
        DialogSetFocus(dialog, GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0));
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, focus, back);
        if (!next) return TRUE;
        LRESULT nc = SendMessage(next, WM_GETDLGCODE, 0, 0);
        DialogSetFocus(dialog, next);
        // A group with one reachable item leads back to itself, and that must not click again.
        if ((nc & DLGC_RADIOBUTTON) && next != DialogChildOf(dialog, focus)) ClickButton(next);
        return TRUE;
      }
      case VK_RETURN:
      case VK_EXECUTE:
        // The code in hand describes the message's window, so a different focus window is asked
        // for its own.
        PressDefault(dialog, focus, focus == h ? code : SendMessage(focus, WM_GETDLGCODE, 0, 0));
        return TRUE;
      case VK_ESCAPE:
      case VK_CANCEL:
        PressCommand(dialog, IDCANCEL);
        return TRUE;
      default:
        break;
    }
    Pass(msg);
    return TRUE;
  }
  char ch = static_cast<char>(msg->wParam);
  if (m == WM_CHAR) {
    // These keys have already acted at WM_KEYDOWN, so their characters stop here unless the
    // control wants them.
    if (ch == '\t' && !(code & DLGC_WANTTAB)) return TRUE;
    if ((ch == '\r' || ch == 27) && !(code & DLGC_WANTALLKEYS)) return TRUE;
    // Plain letters are typing here; a mnemonic then needs Alt, which arrives as WM_SYSCHAR and
    // skips this test.
    if (code & DLGC_WANTCHARS) {
      Pass(msg);
      return TRUE;
    }
    if (DoMnemonic(dialog, ch, focus)) return TRUE;
    Pass(msg);
    return TRUE;
  }
  // Alt and a letter.
  if (DoMnemonic(dialog, ch, focus)) return TRUE;
  Pass(msg);
  return TRUE;
}
