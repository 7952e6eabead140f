// MessageBox: a modal dialog made on the spot with the text, an icon and
// the buttons the type asks for.
#include <algorithm>

#include "dialogs_internal.h"

namespace win16::user {
namespace {

// Sizes a dialog template in dialog units around the wrapped text, the optional icon and the
// button row, creates it with BoxProc as its procedure, runs it modally and returns the id that
// ended it. The type word is the state that ties the two halves together: MessageBox passes it as
// the creation parameter, and BoxProc keeps it in DWL_USER and derives the buttons from it again
// for each command. Layout and command handling agree because both go through ButtonsOf and
// IconOf. A box that has run is recorded in MessageBoxLog.
constexpr WORD kTextId = 0xFFFF;
// The icon has an id of its own because BoxProc addresses the control by id to set its picture.
constexpr WORD kIconId = 0xFFFE;

struct Button {
  int id;
  const char* text;
};

// The order is both the order on screen from left to right and the one MB_DEFMASK counts in. The
// list is never empty, which lets BoxProc subtract one from its size.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Avbryt"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Avbryt"}, {IDRETRY, "&F\xF6rs\xF6k igen"}, {IDIGNORE, "&Ignorera"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Ja"}, {IDNO, "&Nej"}, {IDCANCEL, "Avbryt"}};
    case MB_YESNO: return {{IDYES, "&Ja"}, {IDNO, "&Nej"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&F\xF6rs\xF6k igen"}, {IDCANCEL, "Avbryt"}};
    default: return {{IDOK, "OK"}};
  }
}

// Null means no icon; MessageBox then reserves no room and adds no icon control.
LPCSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

BOOL BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      UINT type = static_cast<UINT>(lParam);
      // Kept for WM_COMMAND, which gets no type of its own.
      SetWindowLong(hwnd, DWL_USER, static_cast<LONG>(type));
      if (LPCSTR icon = IconOf(type))
        SendDlgItemMessage(hwnd, kIconId, STM_SETICON, LoadIcon(0, icon), 0);
      auto buttons = ButtonsOf(type);
      // Clamped to the last button: MB_DEFBUTTON3 gives index 2, which in a two-button MB_YESNO
      // box becomes 1, the No button.
      size_t def = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
      SendMessage(hwnd, DM_SETDEFID, static_cast<WPARAM>(buttons[def].id), 0);
      DialogSetFocus(hwnd, GetDlgItem(hwnd, buttons[def].id));
      // FALSE tells the dialog manager that the focus is already placed, so it does not move it to
      // the first tab stop.
      return FALSE;
    }
    case WM_COMMAND: {
      UINT type = static_cast<UINT>(GetWindowLong(hwnd, DWL_USER));
      auto buttons = ButtonsOf(type);
      int id = wParam;
      bool present = std::any_of(buttons.begin(), buttons.end(), [&](const Button& b) { return b.id == id; });
      // Esc: Cancel where there is one, OK in a box with OK alone.
      if (!present && id == IDCANCEL && buttons.size() == 1) {
        id = IDOK;
        present = true;
      }
      if (!present) {
        // Esc in a Yes/No box has no answer to stand for, so it beeps and the box stays open.
        if (id == IDCANCEL) MessageBeep(0);
        return TRUE;
      }
      EndDialog(hwnd, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Lines of the text as the box shows them, wrapped at the box's width.
std::vector<std::string> Lines(const std::string& text, int maxChars) {
  // Empty text still gives one empty line, so the height worked out from the count is at least one
  // row.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    while (static_cast<int>(para.size()) > maxChars) {
      // The search includes index maxChars itself, so with a limit of 20 a word ending in column
      // 20 stays whole. Without a usable space the word is broken at the limit.
      size_t cut = para.rfind(' ', maxChars);
      if (cut == std::string::npos || cut == 0) cut = maxChars;
      out.push_back(para.substr(0, cut));
      para.erase(0, cut);
      while (!para.empty() && para.front() == ' ') para.erase(0, 1);
    }
    out.push_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace

// Allocated once and not freed, so references to it hold even while statics are being destroyed at
// exit.
std::vector<MessageBoxRecord>& MessageBoxLog() {
  static auto* log = new std::vector<MessageBoxRecord>;
  return *log;
}

}  // namespace win16::user

using namespace win16::user;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string body = text ? text : "";
  std::string title = caption ? caption : "Fel";
  // A stale owner handle counts as no owner.
  if (owner && !IsWindow(owner)) owner = 0;
  auto buttons = ButtonsOf(type);
  bool icon = IconOf(type) != nullptr;

  // Laid out in dialog units of the system font (4 per character across,
  // 8 per line down).
  CharCell cell = SystemCharCell();
  // On a 640-pixel screen with 8-pixel characters this gives 400 / 8 = 50 characters a line.
  int maxChars = std::max(20, (GetSystemMetrics(SM_CXSCREEN) * 5 / 8) / cell.cx);
  auto lines = Lines(body, maxChars);
  int widest = 0;
  for (auto& l : lines) widest = std::max<int>(widest, static_cast<int>(l.size()));
  int textW = std::max(4, widest * 4), textH = static_cast<int>(lines.size()) * 8;
  // Pixels to dialog units, rounded up so the icon is not cut: with a cell 7 wide, 128 / 7 becomes
  // 19.
  int iconW = icon ? (32 * 4 + cell.cx - 1) / cell.cx : 0;
  int iconH = icon ? (32 * 8 + cell.cy - 1) / cell.cy : 0;
  int buttonW = 38, buttonH = 14, gap = 6;
  int buttonsW = static_cast<int>(buttons.size()) * buttonW + (static_cast<int>(buttons.size()) - 1) * gap;
  int left = 8 + (icon ? iconW + 8 : 0);
  int width = std::max(left + textW + 8, buttonsW + 16);
  width = std::max<int>(width, static_cast<int>(title.size()) * 4 + 24);
  int bodyH = std::max(textH, iconH);
  int height = 8 + bodyH + 8 + buttonH + 8;

  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN |
            ((type & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
  t.cx = static_cast<int16_t>(width);
  t.cy = static_cast<int16_t>(height);
  int screenW = GetSystemMetrics(SM_CXSCREEN) * 4 / cell.cx;
  int screenH = GetSystemMetrics(SM_CYSCREEN) * 8 / cell.cy;
  t.x = static_cast<int16_t>(std::max(0, (screenW - width) / 2));
  t.y = static_cast<int16_t>(std::max(0, (screenH - height) / 2));
  t.caption = title;
  if (icon) {
    DialogItemTemplate i;
    i.x = 8;
    i.y = 8;
    i.cx = static_cast<int16_t>(iconW);
    i.cy = static_cast<int16_t>(iconH);
    i.id = kIconId;
    i.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    i.className = "STATIC";
    t.items.push_back(i);
  }
  DialogItemTemplate s;
  s.x = static_cast<int16_t>(left);
  s.y = static_cast<int16_t>(8 + (bodyH - textH) / 2);
  s.cx = static_cast<int16_t>(textW);
  s.cy = static_cast<int16_t>(textH);
  s.id = kTextId;
  // SS_NOPREFIX keeps an ampersand in the message from turning into an underline.
  s.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  s.className = "STATIC";
  // The control gets the whole text; the result of Lines serves for measuring only.
  s.text.name = body;
  t.items.push_back(s);
  int bx = (width - buttonsW) / 2;
  for (size_t k = 0; k < buttons.size(); ++k) {
    DialogItemTemplate b;
    b.x = static_cast<int16_t>(bx + static_cast<int>(k) * (buttonW + gap));
    b.y = static_cast<int16_t>(8 + bodyH + 8);
    b.cx = static_cast<int16_t>(buttonW);
    b.cy = static_cast<int16_t>(buttonH);
    b.id = static_cast<WORD>(buttons[k].id);
    b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (k == 0 ? WS_GROUP : 0) | BS_PUSHBUTTON;
    b.className = "BUTTON";
    b.text.name = buttons[k].text;
    t.items.push_back(b);
  }

  HWND ownerTop = 0;
  if (owner) {
    Wnd* top = TopLevelOf(W(owner));
    ownerTop = top && !IsDesktop(top) ? top->handle : 0;
  }
  HWND box = CreateDialogFromTemplate(0, t, ownerTop, DLGPROC(&BoxProc), static_cast<LPARAM>(type));
  if (!box) return 0;
  MessageBeep(type & MB_ICONMASK);
  // A task-modal box without an owner holds every window of the task.
  std::vector<HWND> held;
  if ((type & MB_TASKMODAL) && !ownerTop) {
    for (HWND h : Desktop()->children) {
      Wnd* w = W(h);
      // Windows already disabled are left out, so they stay disabled afterwards. Collecting first
      // keeps EnableWindow's messages from disturbing the walk over the children.
      if (w && h != box && w->task == GetCurrentTask() && !(w->style & WS_DISABLED)) held.push_back(h);
    }
    for (HWND h : held) EnableWindow(h, FALSE);
  }
  int result = RunModalDialog(box, ownerTop, (type & MB_SYSTEMMODAL) != 0);
  for (HWND h : held)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  MessageBoxLog().push_back(MessageBoxRecord{owner, body, title, type, result});
  return result;
}
