// Dialogs from templates: the dialog class, creation, the modal loop and
// the item helpers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>

#include "dialogs_internal.h"
#include "win16/charset.h"

namespace win16::user {
namespace {

// State kept for one dialog in its window's control pointer. It is made at WM_NCCREATE by
// DefDlgProc, or by CreateDialogFromTemplate for a class that did not get there, and dropped at
// WM_NCDESTROY. A sent message can destroy the dialog, so code that goes on afterwards fetches the
// record again with Info instead of keeping the pointer.
struct DialogInfo {
  CharCell cell;
  // What WM_GETFONT reports. WM_SETFONT may replace it with a font of the program's, so it is not
  // deleted from here.
  HFONT font = 0;
  HFONT ownedFont = 0;  // made from the template; goes with the dialog
  // The control that gets the focus when the dialog is activated again. It can be gone by then, so
  // RestoreFocus checks it first.
  HWND savedFocus = 0;
  // Id of the default push button; 0 means there is none.
  WORD defId = 0;
  // Set by EndDialog and polled by RunModalDialog, which is what leaves the loop and destroys the
  // window.
  bool ended = false;
  int result = 0;
};

// The procedure and font a dialog being created adopts at WM_NCCREATE.
struct Pending {
  DLGPROC proc;
  CharCell cell;
  HFONT font = 0;
  // True from just before CreateWindowEx until the first WM_NCCREATE that reaches DefDlgProc.
  // Clearing it there keeps a dialog created further in from adopting the same procedure and font.
  bool active = false;
};
Pending& PendingDialog() {
  static Pending p;
  return p;
}

// Scripted answers, first in, first out. The modal loop takes one when its message queue runs
// empty.
std::deque<DialogAnswer>& Answers() {
  static std::deque<DialogAnswer>* a = new std::deque<DialogAnswer>;
  return *a;
}

bool& ClassesAdded() {
  static bool added = false;
  return added;
}

// Clearing the flag makes the next EnsureControlClasses add the classes to the new session.
void ResetDialogs() {
  ClassesAdded() = false;
  Answers().clear();
  MessageBoxLog().clear();
  PendingDialog() = Pending{};
}

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetDialogs);
  return true;
}();

// Null for a dead handle or a window without a record. The cast is unchecked: other window classes
// may keep their own data in control, so the caller must know that this is a dialog or test the
// class before using the result.
DialogInfo* Info(HWND dialog) {
  Wnd* w = W(dialog);
  if (!w || !w->control) return nullptr;
  return static_cast<DialogInfo*>(w->control.get());
}

void AddClass(const char* name, ATOM atom, WNDPROC proc, UINT style, int wndExtra,
              HCURSOR cursor, HBRUSH background) {
  auto c = std::make_unique<WndClass>();
  c->name = name;
  c->atom = atom ? atom : S().nextAtom++;
  c->style = style | CS_GLOBALCLASS;
  c->proc = proc;
  c->wndExtra = wndExtra;
  c->cursor = cursor;
  c->background = background;
  c->system = true;
  S().classes.push_back(std::move(c));
}

// Dialog units to pixels: a quarter of the cell's width across, an eighth of its height down.
// Multiplying first keeps the precision: 50 units at a width of 7 give 350 / 4 = 87, where
// dividing first would give 84. The fraction is dropped.
int16_t Px(int units, int cell, int divisor) {
  return static_cast<int16_t>(units * cell / divisor);
}

bool HasTabStop(Wnd* c) {
  return c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

// Like HasTabStop but without WS_TABSTOP, because the arrow keys move through group members that
// Tab passes over.
bool Reachable(Wnd* c) {
  return c && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

}  // namespace

// Adds the built-in classes once per session. The flag is set before any work, so a nested call
// returns at once. Dialogs and menus get fixed atoms, which WindowCharCell and
// CreateDialogFromTemplate rely on; the others take the session's next free one. A background such
// as COLOR_WINDOW + 1 is a colour index plus one, which BrushFor turns into a brush.
void EnsureControlClasses() {
  if (ClassesAdded()) return;
  ClassesAdded() = true;
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  AddClass("BUTTON", 0, &ButtonProc, CS_DBLCLKS | CS_PARENTDC, 4, arrow, 0);
  AddClass("EDIT", 0, &EditProc, CS_DBLCLKS, 4, LoadCursor(0, IDC_IBEAM), 0);
  AddClass("STATIC", 0, &StaticProc, CS_PARENTDC, 4, arrow, 0);
  AddClass("LISTBOX", 0, &ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 4, arrow, 0);
  AddClass("COMBOBOX", 0, &ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, 4, arrow, 0);
  AddClass("COMBOLBOX", 0, &ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, 4, arrow, 0);
  AddClass("SCROLLBAR", 0, &ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, 4, arrow, 0);
  AddClass("#32770", 32770, &DialogClassProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, arrow,
           COLOR_WINDOW + 1);
  AddClass("#32768", 32768, &MenuWindowProc, CS_DBLCLKS | CS_SAVEBITS, 4, arrow, COLOR_MENU + 1);
}

CharCell SystemCharCell() { return CharCell{7, 16}; }

// The negative height asks for a character height, without internal leading. At 96 dpi, 8 points
// give MulDiv(8, 96, 72) = 11, so the height passed is -11. A size of zero or less counts as 8
// points, and 96 dpi stands in when the screen cannot be asked. The caller owns the font.
HFONT CreateTemplateFont(const std::string& face, int points) {
  if (points <= 0) points = 8;
  HDC screen = GetDC(0);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(0, screen);
  if (dpi <= 0) dpi = 96;
  // Dialog fonts are bold, as the system font is.
  return CreateFont(-MulDiv(points, dpi, 72), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// Measures on a screen DC, and keeps the system cell if there is no DC or the metrics are not
// positive. The old font goes back before the DC is released, so the caller's font is not left
// selected. Font 0 measures whatever the DC starts with.
CharCell FontCharCell(HFONT font) {
  CharCell c = SystemCharCell();
  HDC screen = GetDC(0);
  if (!screen) return c;
  HGDIOBJ old = font ? SelectObject(screen, font) : 0;
  TEXTMETRIC tm{};
  if (GetTextMetrics(screen, &tm) && tm.tmAveCharWidth > 0 && tm.tmHeight > 0) {
    c.cx = tm.tmAveCharWidth;
    c.cy = tm.tmHeight;
  }
  if (old) SelectObject(screen, old);
  ReleaseDC(0, screen);
  return c;
}

// Climbs from a control to the dialog around it. The class test is needed because a control on the
// way may have a record of another type. The climb ends at the first window that is not a child,
// so an owner's cell is not picked up.
CharCell WindowCharCell(HWND hwnd) {
  for (Wnd* w = W(hwnd); w && !IsDesktop(w); w = W(w->parent)) {
    if (DialogInfo* d = Info(w->handle); d && w->cls && (w->cls->atom == 32770 || w->cls->wndExtra >= DLGWINDOWEXTRA))
      return d->cell;
    if (!(w->style & WS_CHILD)) break;
  }
  return SystemCharCell();
}

void NotifyParent(HWND control, WORD code) {
  Wnd* w = W(control);
  if (!w || !(w->style & WS_CHILD)) return;
  Send(w->parent, WM_COMMAND, w->id, MAKELPARAM(control, code));
}

// Finds the direct child of the dialog that is or contains hwnd; for the edit field inside a combo
// box that is the combo box. Returns 0 when the climb meets a window that is not a child first.
HWND DialogChildOf(HWND dialog, HWND hwnd) {
  for (Wnd* w = W(hwnd); w; w = W(w->parent)) {
    if (w->parent == dialog) return w->handle;
    if (!(w->style & WS_CHILD)) break;
  }
  return 0;
}

// "Save &As" gives 'A'. A doubled ampersand is a literal one and is skipped as a pair, so "R&&D"
// gives 0, and so does a lone ampersand at the end.
char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return charset::AnsiUpperChar(text[i + 1]);
  }
  return 0;
}

bool TakeDialogAnswer(DialogAnswer* answer) {
  auto& a = Answers();
  if (a.empty()) return false;
  *answer = std::move(a.front());
  // The answer leaves the queue before the caller runs it, so if it opens another box, that box
  // takes the next answer.
  a.pop_front();
  return true;
}

void QueueDialogAnswer(DialogAnswer answer) { Answers().push_back(std::move(answer)); }

void AnswerNextBox(int buttonId) {
  QueueDialogAnswer([buttonId](HWND dialog) { ClickDlgItem(dialog, buttonId); });
}

size_t PendingDialogAnswers() { return Answers().size(); }

void ClearDialogAnswers() { Answers().clear(); }

// Clicks the middle of the control in its client coordinates. The press alone can destroy the
// control, hence the check before the release is sent.
void ClickDlgItem(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  // The mouse does not reach a disabled control.
  if (!c || !IsWindowEnabled(c)) return;
  RECT r;
  GetClientRect(c, &r);
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (IsWindow(c)) SendMessage(c, WM_LBUTTONUP, 0, at);
}

// Moves the focus as the keyboard does: selects the text of an edit field, settles which push
// button has the thick border, then sets the focus. A control that no longer exists changes
// nothing.
void DialogSetFocus(HWND dialog, HWND control) {
  if (!control || !IsWindow(control)) return;
  HWND old = GetFocus();
  LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
  if (code & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
  // The thick border follows the focus among push buttons and goes back
  // to the default one when the focus leaves them.
  HWND def = 0;
  if (DialogInfo* d = Info(dialog); d && d->defId) def = GetDlgItem(dialog, d->defId);
  HWND target = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? control : def;
  Wnd* dw = W(dialog);
  if (dw) {
    // Iterates over a copy, because the messages run window procedures that may add or destroy
    // children and so change the live list.
    std::vector<HWND> kids = dw->children;
    for (HWND k : kids) {
      if (k == target || !IsPushButton(k)) continue;
      if (SendMessage(k, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
        SendMessage(k, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
  }
  if (target && IsPushButton(target) && !(SendMessage(target, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
    SendMessage(target, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  (void)old;
  SetFocus(control);
}

// Creates the dialog hidden, then its items, sends WM_INITDIALOG, and shows it last if the
// template asked for that. Program code runs at many of these steps and may destroy the dialog, so
// the window is checked again and 0 is returned if it has gone.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent,
                              DLGPROC proc, LPARAM param) {
  HFONT font = (t.style & DS_SETFONT) ? CreateTemplateFont(t.faceName, t.pointSize) : 0;
  CharCell cell = font ? FontCharCell(font) : SystemCharCell();
  DWORD style = t.style;
  DWORD exStyle = (style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  HMENU menu = 0;
  if (!t.menu.Empty()) {
    menu = t.menu.isId ? LoadMenu(instance, MAKEINTRESOURCE(t.menu.id)) : LoadMenu(instance, t.menu.name.c_str());
  }
  // The far edges are scaled from the sum, not from the size, so the size can differ by a pixel
  // from a scaled cx. With x 10, cx 101 and a width of 7, left is 17 and right is 194: 177 pixels,
  // where 101 alone would give 176.
  RECT r{Px(t.x, cell.cx, 4), Px(t.y, cell.cy, 8), Px(t.x + t.cx, cell.cx, 4), Px(t.y + t.cy, cell.cy, 8)};
  AdjustWindowRectEx(&r, style & ~WS_CHILD, menu != 0, exStyle);
  int x = r.left, y = r.top;
  // A popup dialog's place is counted from its owner's client area.
  if (!(style & WS_CHILD) && !(style & DS_ABSALIGN) && parent) {
    POINT o{0, 0};
    ClientToScreen(parent, &o);
    x += o.x;
    y += o.y;
  }
  LPCSTR cls = t.className.empty() ? MAKEINTATOM(32770) : t.className.c_str();
  // Must be filled before CreateWindowEx, since WM_NCCREATE arrives inside that call and
  // DefDlgProc takes the procedure, cell and font from here.
  Pending& p = PendingDialog();
  p.proc = proc;
  p.cell = cell;
  p.font = font;
  p.active = true;
  HWND dlg = CreateWindowEx(exStyle, cls, t.caption.c_str(), style & ~WS_VISIBLE, x, y,
                            r.right - r.left, r.bottom - r.top, parent, menu, instance, nullptr);
  p.active = false;
  // A font still here was not adopted, so it is still this function's: deleted if creation failed,
  // otherwise handed to the record made below. An adopted font belongs to the dialog, and the
  // local handle is cleared.
  if (p.font) {
    // The class did not go through DefDlgProc at creation.
    if (!dlg) DeleteObject(p.font);
    else font = p.font;
    p.font = 0;
  } else {
    font = 0;
  }
  if (!dlg) {
    if (menu) DestroyMenu(menu);
    return 0;
  }
  DialogInfo* info = Info(dlg);
  if (!info) {
    // A class of the program's own that does not hand its messages to
    // DefDlgProc: give it the record now.
    Wnd* w = W(dlg);
    auto d = std::make_shared<DialogInfo>();
    d->cell = cell;
    d->font = d->ownedFont = font;
    w->control = d;
    SetWindowLong(dlg, DWL_DLGPROC, static_cast<LONG>(proc.Address()));
    info = d.get();
  }
  if (style & DS_SETFONT) SendMessage(dlg, WM_SETFONT, info->font, 0);
  // Text given as a resource id becomes "#" and the number, the string form of an integer name.
  // One item that cannot be created takes the whole dialog down.
  for (const DialogItemTemplate& item : t.items) {
    std::string text = item.text.isId ? "#" + std::to_string(item.text.id) : item.text.name;
    DWORD cs = item.style | WS_CHILD;
    HWND c = CreateWindowEx(0, item.className.c_str(), text.c_str(), cs, Px(item.x, cell.cx, 4),
                            Px(item.y, cell.cy, 8), Px(item.cx, cell.cx, 4), Px(item.cy, cell.cy, 8),
                            dlg, item.id, instance, nullptr);
    if (!IsWindow(dlg)) return 0;
    if (!c) {
      DestroyWindow(dlg);
      return 0;
    }
    if (style & DS_SETFONT) SendMessage(c, WM_SETFONT, info->font, 0);
    // Only the first default button counts. The class is compared too, because the low four style
    // bits mean something else in other classes.
    if (!info->defId && (cs & 0x0F) == BS_DEFPUSHBUTTON && item.className == "BUTTON")
      info->defId = item.id;
  }
  HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
  // A nonzero result asks for the focus to be set here; zero means the procedure has placed it
  // itself. The first tab stop is looked up again afterwards, since the procedure may have
  // disabled, hidden or added controls.
  LRESULT setFocus = SendMessage(dlg, WM_INITDIALOG, first, param);
  if (!IsWindow(dlg)) return 0;
  info = Info(dlg);
  if (setFocus && info) {
    first = GetNextDlgTabItem(dlg, 0, FALSE);
    info->savedFocus = first;
    // A popup is normally still hidden here, so its focus is only remembered, and RestoreFocus
    // applies it on activation.
    if (IsWindowVisible(dlg) || (style & WS_CHILD)) DialogSetFocus(dlg, first);
  }
  if (style & WS_VISIBLE) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return IsWindow(dlg) ? dlg : 0;
}

// Runs until EndDialog marks the dialog, the window disappears, WM_QUIT arrives or the task is
// ending. Whenever the queue is empty it tries, in this order, a scripted answer, one
// WM_ENTERIDLE, the host's default button, and waiting. The result stays 0 unless EndDialog set
// it.
int RunModalDialog(HWND dialog, HWND owner, bool systemModal) {
  // Remembered so that an owner already disabled, by an outer modal dialog for instance, stays
  // disabled when this one ends.
  bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  HWND oldSysModal = 0;
  if (systemModal) {
    oldSysModal = SetSysModalWindow(dialog);
    NotifySystemModal(true);
  }
  DialogInfo* info = Info(dialog);
  // A dialog ended during WM_INITDIALOG is not shown at all.
  if (info && !info->ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  bool idleSent = false;
  bool noIdle = (GetWindowLong(dialog, GWL_STYLE) & DS_NOIDLEMSG) != 0;
  for (;;) {
    info = Info(dialog);
    if (!info || info->ended) break;
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      if (kernel::TaskIsEnding(0)) break;
      DialogAnswer answer;
      if (TakeDialogAnswer(&answer)) {
        answer(dialog);
        continue;
      }
      // Sent once per idle stretch; a message or a wait starts a new one. The loop then goes round
      // again, because the owner's handler may have posted something.
      if (!idleSent && owner && !noIdle) {
        idleSent = true;
        SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, dialog);
        continue;
      }
      if (kernel::IsHostTask()) {
        // Nobody can answer a box on the host's own thread but the script:
        // let the other tasks run, then take the default button.
        kernel::RunUntilIdle();
        // The other tasks may have posted a message or queued an answer, and either goes before
        // the default button.
        if (PeekMessage(&m, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD) || PendingDialogAnswers()) continue;
        LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        // Without a default button the dialog gets IDOK, even if it has no such control; the
        // handle in lParam is then 0.
        int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dialog, id), BN_CLICKED));
        continue;
      }
      WaitMessage();
      idleSent = false;
      continue;
    }
    idleSent = false;
    if (m.message == WM_QUIT) {
      // Posted again so that the program's outer loop sees the quit as well.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (CallMsgFilter(&m, MSGF_DIALOGBOX)) continue;
    if (!IsDialogMessage(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  info = Info(dialog);
  int result = info ? info->result : 0;
  // Enabled before the dialog is destroyed, because a disabled window cannot take the activation
  // and it would go to another window.
  if (ownerEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (systemModal) {
    SetSysModalWindow(IsWindow(oldSysModal) ? oldSysModal : 0);
    NotifySystemModal(false);
  }
  if (IsWindow(dialog)) {
    // The owner gets the activation back before the box goes.
    if (GetActiveWindow() == dialog && ownerEnabled && IsWindow(owner)) SetActiveWindow(owner);
    DestroyWindow(dialog);
  }
  return result;
}

LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

}  // namespace win16::user

using namespace win16::user;

namespace {

// Messages whose dialog-procedure result is the message's own result.
bool ReturnsDirectly(UINT msg) {
  switch (msg) {
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

// Keeps the earlier value when the focus is outside the dialog, so a late call does not lose it.
void SaveFocus(HWND dlg, DialogInfo* info) {
  HWND f = GetFocus();
  if (f && IsChild(dlg, f)) info->savedFocus = f;
}

// Falls back to the first tab stop. It sets the focus directly, leaving the selection and the
// default border as they were, unlike DialogSetFocus.
void RestoreFocus(HWND dlg, DialogInfo* info) {
  HWND f = info->savedFocus;
  if (!f || !IsWindow(f) || !IsChild(dlg, f)) f = GetNextDlgTabItem(dlg, 0, FALSE);
  if (f) {
    SetFocus(f);
  }
}

// The parser is bounded by the resource's size. The block is unlocked and freed before returning,
// so the result must not point into it.
std::optional<DialogTemplate> TemplateFromResource(HINSTANCE instance, LPCSTR name) {
  HRSRC r = FindResource(instance, name, RT_DIALOG);
  if (!r) return std::nullopt;
  HGLOBAL g = LoadResource(instance, r);
  if (!g) return std::nullopt;
  const BYTE* p = static_cast<const BYTE*>(LockResource(g));
  std::optional<DialogTemplate> t;
  if (p) t = ParseDialogTemplate(std::span<const BYTE>(p, SizeofResource(instance, r)));
  GlobalUnlock(g);
  FreeResource(g);
  return t;
}

std::optional<DialogTemplate> TemplateFromBlock(HGLOBAL block) {
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
  if (!p) return std::nullopt;
  auto t = ParseDialogTemplate(std::span<const BYTE>(p, GlobalSize(block)));
  GlobalUnlock(block);
  return t;
}

// An owner has to be a top-level window, so a child passed as parent is replaced by the top-level
// window around it. Nothing or the desktop gives 0, and no window is then disabled.
HWND OwnerOf(HWND parent) {
  Wnd* w = W(parent);
  if (!w) return 0;
  Wnd* top = TopLevelOf(w);
  return top && !IsDesktop(top) ? top->handle : 0;
}

// Returns -1 when the template or the window cannot be made. WS_CHILD is removed because a modal
// dialog stands on its own while its owner is disabled.
int RunModal(HINSTANCE instance, const std::optional<DialogTemplate>& t, HWND parent, DLGPROC proc,
             LPARAM param) {
  if (!t) return -1;
  HWND owner = OwnerOf(parent);
  DialogTemplate copy = *t;
  copy.style &= ~WS_CHILD;
  HWND dlg = CreateDialogFromTemplate(instance, copy, owner, proc, param);
  if (!dlg) return -1;
  return RunModalDialog(dlg, owner, (copy.style & DS_SYSMODAL) != 0);
}

}  // namespace

// Each message goes to the dialog procedure first, and what it leaves gets the dialog's own
// handling or DefWindowProc. At WM_NCCREATE the pending record is adopted before that, so the
// procedure already sees this first message.
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) {
    Pending& p = PendingDialog();
    auto d = std::make_shared<DialogInfo>();
    d->cell = p.active ? p.cell : SystemCharCell();
    w->control = d;
    if (p.active && p.font) {
      d->font = d->ownedFont = p.font;
      p.font = 0;
    }
    if (p.active) {
      SetWindowLong(hwnd, DWL_DLGPROC, static_cast<LONG>(p.proc.Address()));
      p.active = false;
    }
  }
  // Read anew for each message, so a procedure changed with SetWindowLong takes effect from the
  // next one.
  DLGPROC proc = DLGPROC::FromAddress(static_cast<DWORD>(GetWindowLong(hwnd, DWL_DLGPROC)));
  if (proc) {
    BOOL handled = proc(hwnd, msg, wParam, lParam);
    // The procedure may have destroyed the window, and w and its record must not be touched after
    // that.
    if (!IsWindow(hwnd)) return handled;
    if (ReturnsDirectly(msg)) {
      // Zero from WM_INITDIALOG is an answer in itself, so it is returned too. For the other
      // direct messages zero means unhandled and falls through.
      if (handled || msg == WM_INITDIALOG) return handled;
    } else if (handled) {
      // The procedure's return value only says that it handled the message; the result proper is
      // what it stored in DWL_MSGRESULT.
      return GetWindowLong(hwnd, DWL_MSGRESULT);
    }
  }
  DialogInfo* info = Info(hwnd);
  switch (msg) {
    case WM_INITDIALOG:
      return 0;
    case WM_ACTIVATE:
      if (!info) break;
      if (LOWORD(wParam) == WA_INACTIVE) SaveFocus(hwnd, info);
      else RestoreFocus(hwnd, info);
      return 0;
    case WM_SETFOCUS:
      if (info) RestoreFocus(hwnd, info);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam && info) SaveFocus(hwnd, info);
      break;
    // Closing acts as Cancel: the command is posted even if there is no such button, with a handle
    // of 0. A disabled Cancel button refuses with a beep.
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      // With a nonzero low word in lParam, wParam is the control itself; otherwise wParam tells
      // whether to go backwards from the focus.
      if (LOWORD(lParam)) target = static_cast<HWND>(wParam);
      else target = GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
      DialogSetFocus(hwnd, target);
      return 0;
    }
    case DM_GETDEFID:
      if (info && info->defId) return MAKELRESULT(info->defId, DC_HASDEFID);
      return 0;
    // The old button loses the thick border before the new one gets it. The id is stored even if
    // no control has it.
    case DM_SETDEFID: {
      if (!info) return 0;
      HWND old = info->defId ? GetDlgItem(hwnd, info->defId) : 0;
      HWND now = GetDlgItem(hwnd, wParam);
      if (old && old != now && IsPushButton(old)) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (now && IsPushButton(now)) SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      info->defId = wParam;
      return TRUE;
    }
    case WM_SETFONT:
      if (info) info->font = static_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return info ? info->font : 0;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // Tells the list box to carry out its default action for the key.
      return -1;
    case WM_ERASEBKGND: {
      // The dialog's procedure picks the background.
      HDC dc = static_cast<HDC>(wParam);
      HBRUSH brush = static_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, CTLCOLOR_DLG)));
      if (!brush || !IsWindow(hwnd)) break;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, brush);
      return 1;
    }
    case WM_NCDESTROY:
      // Only the template's font is deleted; one set through WM_SETFONT belongs to its sender. The
      // record goes after this, so info is invalid from here on.
      if (info && info->ownedFont) DeleteObject(info->ownedFont);
      w->control.reset();
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc) {
  return CreateDialogParam(instance, templateName, parent, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM param) {
  auto t = TemplateFromResource(instance, templateName);
  if (!t) return 0;
  return CreateDialogFromTemplate(instance, *t, parent, proc, param);
}

HWND CreateDialogIndirect(HINSTANCE instance, const void* dialogTemplate, HWND parent,
                          DLGPROC proc) {
  return CreateDialogIndirectParam(instance, dialogTemplate, parent, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND parent,
                               DLGPROC proc, LPARAM param) {
  if (!dialogTemplate) return 0;
  // The template's size is not given; it is read up to its last item.
  auto t = ParseDialogTemplate(
      std::span<const BYTE>(static_cast<const BYTE*>(dialogTemplate), 0x10000));
  if (!t) return 0;
  return CreateDialogFromTemplate(instance, *t, parent, proc, param);
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc) {
  return DialogBoxParam(instance, templateName, parent, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                   LPARAM param) {
  return RunModal(instance, TemplateFromResource(instance, templateName), parent, proc, param);
}

int DialogBoxIndirect(HINSTANCE instance, HGLOBAL dialogTemplate, HWND parent, DLGPROC proc) {
  return DialogBoxIndirectParam(instance, dialogTemplate, parent, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dialogTemplate, HWND parent, DLGPROC proc,
                           LPARAM param) {
  return RunModal(instance, TemplateFromBlock(dialogTemplate), parent, proc, param);
}

// Only marks the dialog and keeps the result. The window lives on until the modal loop sees the
// mark, and a modeless dialog is not destroyed by this.
void EndDialog(HWND dialog, int result) {
  DialogInfo* info = Info(dialog);
  if (!info) return;
  info->ended = true;
  info->result = result;
  // Wakes the modal loop when the call came from elsewhere.
  PostMessage(dialog, WM_NULL, 0, 0);
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  if (HWND c = GetDlgItem(dialog, id)) SetWindowText(c, text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return GetWindowText(c, buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char buf[16];
  // Only the low 16 bits count when signed: 65535 is written as "-1".
  if (isSigned) std::snprintf(buf, sizeof buf, "%d", static_cast<int16_t>(value));
  else std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(value));
  SetDlgItemText(dialog, id, buf);
}

// Accepts blanks around one number and nothing else. " -12 " works when signed, "12a" fails, and
// "40000" works only when unsigned. Failure returns 0, so a caller needs translated to tell it
// from a real zero.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char buf[64];
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemText(dialog, id, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ') ++p;
  bool negative = false;
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // Checked after each digit, so v cannot overflow however long the text is.
    if (v > 65535) return 0;
    ++p;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (negative) v = -v;
  if (isSigned && (v < -32768 || v > 32767)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
  SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  return static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0));
}

// Goes by the id range, both ends included, and not by WS_GROUP. A checkId outside the range
// clears all the buttons in it.
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  Wnd* d = W(dialog);
  if (!d) return;
  std::vector<HWND> kids = d->children;
  for (HWND k : kids) {
    Wnd* c = W(k);
    if (!c || c->id < firstId || c->id > lastId) continue;
    SendMessage(k, BM_SETCHECK, c->id == checkId ? 1 : 0, 0);
  }
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

void MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect) return;
  // A window without a record of its own takes the cell of the dialog around it, or the system
  // cell. With 7 by 16, the point 8, 16 becomes 14, 32.
  CharCell c = WindowCharCell(dialog);
  if (DialogInfo* d = Info(dialog)) c = d->cell;
  rect->left = Px(rect->left, c.cx, 4);
  rect->right = Px(rect->right, c.cx, 4);
  rect->top = Px(rect->top, c.cy, 8);
  rect->bottom = Px(rect->bottom, c.cy, 8);
}

DWORD GetDialogBaseUnits() {
  CharCell c = SystemCharCell();
  return MAKELONG(c.cx, c.cy);
}

// The order is that of the child list. A control nested in a child counts as that child, and a
// null or foreign control starts from the beginning, or from the end when going backwards.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Wnd* d = W(dialog);
  if (!d) return 0;
  const std::vector<HWND>& kids = d->children;
  if (kids.empty()) return 0;
  int n = static_cast<int>(kids.size());
  HWND start = control ? DialogChildOf(dialog, control) : 0;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[i] == start) at = i;
  if (at < 0) {
    // From the beginning (or the end, backwards).
    for (int k = 0; k < n; ++k) {
      int i = previous ? n - 1 - k : k;
      if (HasTabStop(W(kids[i]))) return kids[i];
    }
    return 0;
  }
  for (int k = 1; k <= n; ++k) {
    // The second modulo keeps the index positive: from 0 backwards among 5 children, -1 % 5 is -1,
    // and adding 5 gives 4. Since k runs up to n, the start itself is tried last, so a sole tab
    // stop returns itself.
    int i = ((previous ? at - k : at + k) % n + n) % n;
    if (HasTabStop(W(kids[i]))) return kids[i];
  }
  return start;
}

// A group runs from a child with WS_GROUP up to the next one that has it, and the search wraps
// inside it. With no other reachable member, the start is returned.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  Wnd* d = W(dialog);
  if (!d) return 0;
  const std::vector<HWND>& kids = d->children;
  HWND start = DialogChildOf(dialog, control);
  int n = static_cast<int>(kids.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[i] == start) at = i;
  if (at < 0) return 0;
  int first = at;
  while (first > 0 && !(W(kids[first])->style & WS_GROUP)) --first;
  int last = at + 1;
  while (last < n && !(W(kids[last])->style & WS_GROUP)) ++last;
  int size = last - first;
  for (int k = 1; k < size; ++k) {
    // For a group at 2 to 4 and a start at 4, one step forward gives (2 + 1) % 3 = 0, which is
    // child 2.
    int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
    if (Reachable(W(kids[i]))) return kids[i];
  }
  return start;
}
