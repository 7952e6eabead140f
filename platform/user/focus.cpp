// Activation and the keyboard focus.
#include "user_internal.h"

namespace win16::user {
namespace {

// Moves activation and the keyboard focus between windows, kept in the shared State as s.active,
// s.activeTask and s.focus. Activate and SetFocus lean on each other: focusing a window under an
// inactive top-level window activates that one first, and activating nothing clears the focus. New
// state is stored before the messages announcing it go out. A handler may destroy windows or
// activate another, so handles are looked up again with W() between sends. ActivateOtherThan and
// WindowGoing find new holders when a window gives these up.
void SendToTaskWindows(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The child list is copied because a handler may create, destroy or reorder windows during the
  // loop. W(h) then skips handles that have died.
  std::vector<HWND> tops = Desktop()->children;
  for (HWND h : tops)
    if (Wnd* w = W(h); w && w->task == task) Send(h, msg, wParam, lParam);
}

}  // namespace

// Order: the old window hears WM_NCACTIVATE and WM_ACTIVATE, both tasks
// WM_ACTIVATEAPP when the task changes, then the new window comes to the
// top and hears WM_QUERYNEWPALETTE, WM_NCACTIVATE and WM_ACTIVATE; its
// DefWindowProc takes the focus.
void Activate(Wnd* w, int how) {
  State& s = S();
  HWND newH = w ? w->handle : 0;
  HWND oldH = s.active;
  if (newH == oldH) return;
  Wnd* old = W(oldH);
  s.active = newH;
  if (old) {
    Send(oldH, WM_NCACTIVATE, FALSE, 0);
    if (W(oldH)) Send(oldH, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(newH, IsIconic(oldH) ? 1 : 0));
  }
  if (s.active != newH) return;  // someone activated another window meanwhile
  HTASK oldTask = s.activeTask;
  HTASK newTask = w ? w->task : 0;
  if (oldTask != newTask) {
    s.activeTask = newTask;
    if (oldTask) SendToTaskWindows(oldTask, WM_ACTIVATEAPP, FALSE, newTask);
    if (newTask) SendToTaskWindows(newTask, WM_ACTIVATEAPP, TRUE, oldTask);
  }
  if (!newH) {
    if (s.focus && !s.active) SetFocus(0);
    return;
  }
  // The messages above may have destroyed the window, so the pointer is fetched again from the
  // handle.
  if (!(w = W(newH))) return;
  if (Wnd* owner = W(w->owner)) owner->lastActivePopup = newH;
  // A window already in front is left alone. SWP_NOACTIVATE keeps the reordering from starting
  // another activation.
  if (Wnd* p = W(w->parent); p && !p->children.empty() && p->children.front() != newH)
    SetWindowPos(newH, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!(w = W(newH)) || s.active != newH) return;
  // Active now, it may realise its palette in the foreground.
  Send(newH, WM_QUERYNEWPALETTE, 0, 0);
  if (!(w = W(newH)) || s.active != newH) return;
  Send(newH, WM_NCACTIVATE, TRUE, 0);
  if (W(newH)) Send(newH, WM_ACTIVATE, static_cast<WPARAM>(how), MAKELPARAM(oldH, IsIconic(newH) ? 1 : 0));
}

// A visible, enabled owner comes first, then the first top-level window in the desktop's list that
// is visible, enabled and not minimised. If there is none, activation is cleared only when w held
// it.
void ActivateOtherThan(Wnd* w) {
  State& s = S();
  Wnd* next = nullptr;
  if (Wnd* owner = W(w->owner); owner && (owner->style & WS_VISIBLE) && !(owner->style & WS_DISABLED))
    next = owner;
  if (!next) {
    for (HWND h : Desktop()->children) {
      Wnd* c = W(h);
      if (!c || c == w || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
      if (c->style & WS_MINIMIZE) continue;
      next = c;
      break;
    }
  }
  if (next) {
    Activate(next, WA_ACTIVE);
  } else if (s.active == w->handle) {
    Activate(nullptr, WA_ACTIVE);
  }
}

void WindowGoing(Wnd* w) {
  State& s = S();
  HWND h = w->handle;
  if (s.capture == h || IsChild(h, s.capture)) s.capture = 0;
  if (s.focus && (s.focus == h || IsChild(h, s.focus))) {
    // The focus goes to the parent of a child, or nowhere.
    Wnd* p = (w->style & WS_CHILD) ? W(w->parent) : nullptr;
    // A parent that is hidden or itself being destroyed cannot take the focus, so it is cleared
    // instead.
    if (p && !IsDesktop(p) && !p->destroying && ReallyVisible(p)) SetFocus(p->handle);
    else SetFocus(0);
  }
}

}  // namespace win16::user

using namespace win16::user;

HWND SetFocus(HWND hwnd) {
  State& s = S();
  HWND old = s.focus;
  if (hwnd == old) return old;
  Wnd* w = W(hwnd);
  if (hwnd && (!w || (w->style & WS_DISABLED))) return old;
  if (w) {
    Wnd* top = TopLevelOf(w);
    if (top && !IsDesktop(top) && s.active != top->handle) {
      Activate(top, WA_ACTIVE);
      if (!W(hwnd)) return old;
      // Activation may already have put the focus here through DefWindowProc, and then the focus
      // messages have been sent.
      if (s.focus == hwnd) return old;
      // Activation may also have moved the focus elsewhere, so the window to hear WM_KILLFOCUS is
      // read afresh.
      old = s.focus;
    }
  }
  s.focus = hwnd;
  if (W(old)) Send(old, WM_KILLFOCUS, hwnd, 0);
  // The WM_KILLFOCUS handler may move the focus again or destroy this window, and then WM_SETFOCUS
  // is not sent.
  if (s.focus == hwnd && W(hwnd)) Send(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetFocus() { return S().focus; }

HWND SetActiveWindow(HWND hwnd) {
  State& s = S();
  HWND old = s.active;
  Wnd* w = W(hwnd);
  if (!w) return old;
  Wnd* top = TopLevelOf(w);
  if (!top || IsDesktop(top)) return old;
  Activate(top, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return S().active; }

HWND SetSysModalWindow(HWND hwnd) {
  State& s = S();
  HWND old = s.sysModal;
  s.sysModal = W(hwnd) ? hwnd : 0;
  return old;
}

HWND GetSysModalWindow() { return S().sysModal; }
