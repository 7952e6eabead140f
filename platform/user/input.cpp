// Input: the system queue of hardware events, key and button state, the
// cursor position and mouse capture. An event belongs to the task of the
// window it goes to and stays at the head of the queue until that task
// reads it, so input keeps its order across tasks.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "user_internal.h"
#include "win16/display.h"

namespace win16::user {
namespace {

// Turns the drivers' events into queued input and then into messages. keybd_event and mouse_event
// update asyncKeys and append to s.input through PostHardwareEvent, which wakes the task a new
// head event is for. TakeInputMessage works on the head alone: PrepareMouse finds its window once,
// an event for another live task stays where it is, and removal updates keys, journals the event
// and pops it. So asyncKeys runs ahead of keys until the messages have been read.
struct InputState {
  BYTE asyncKeys[256] = {};
  BYTE asyncPressed[256] = {};  // pressed since the last GetAsyncKeyState
  BYTE keys[256] = {};          // as the messages read so far leave it
  POINT cursor{};
  RECT clip{};
  bool clipped = false;
  UINT doubleClickTime = 500;
  bool swapped = false;
  // The last press, for double clicks.
  UINT lastButton = 0;
  DWORD lastClickTime = 0;
  POINT lastClickPos{};
  HWND lastClickWnd = 0;
  // The head event's window and hit-test code, so that peeking again does
  // not hit-test it again.
  bool headDone = false;
  // Ties the kept result to one event, by the number PostHardwareEvent stamps on it.
  DWORD headSerial = 0;
  DWORD nextSerial = 1;
  HWND headWnd = 0;
  LRESULT headHit = 0;
  UINT headMessage = 0;
};

InputState& I() {
  static InputState* i = new InputState;
  return *i;
}

bool IsMouse(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }

bool IsButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}

// Bit 0x80 says the key is down, and bit 0x01 flips on each new press but not on auto-repeat. From
// 0x00, press, release, press, release gives 0x81, 0x01, 0x80, 0x00.
void SetKey(BYTE* table, int vk, bool down) {
  if (down) {
    if (!(table[vk] & 0x80)) table[vk] ^= 0x01;
    table[vk] |= 0x80;
  } else {
    table[vk] &= static_cast<BYTE>(~0x80);
  }
}

// The window a keyboard event goes to and whether it is a system key.
Wnd* KeyTarget() {
  State& s = S();
  if (Wnd* f = W(s.focus)) return f;
  return W(s.active);
}

void WakeTargetOf(const HardwareEvent& e) {
  State& s = S();
  Wnd* target = nullptr;
  // Capture goes before the window under the cursor, the same choice TakeInputMessage makes.
  if (IsMouse(e.message)) target = W(s.capture) ? W(s.capture) : WindowAt(e.pt);
  else target = KeyTarget();
  if (target && target->task) WakeTask(target->task);
}

void Pop() {
  State& s = S();
  if (!s.input.empty()) s.input.pop_front();
  // The next event needs a hit test of its own. Its task may be a different one and asleep, so it
  // is woken here.
  I().headDone = false;
  if (!s.input.empty()) WakeTargetOf(s.input.front());
}

void Journal(const HardwareEvent& e) {
  if (!HooksInstalled(WH_JOURNALRECORD)) return;
  EVENTMSG em{};
  em.message = e.message;
  em.time = e.time;
  if (IsMouse(e.message)) {
    em.paramL = static_cast<UINT>(e.pt.x);
    em.paramH = static_cast<UINT>(e.pt.y);
  } else {
    // The virtual key goes in the low byte and the scan code above it: key 0x41 with scan code
    // 0x1E gives 0x1E41.
    em.paramL = static_cast<UINT>(e.vkey | (((e.keyData >> 16) & 0xFF) << 8));
    em.paramH = static_cast<UINT>(e.keyData & 0x7FFF);
  }
  CallHooks(WH_JOURNALRECORD, HC_ACTION, 0, reinterpret_cast<LPARAM>(&em));
}

bool ForFilter(HWND filter, HWND h) { return !filter || h == filter || IsChild(filter, h); }

bool InRange(UINT m, UINT first, UINT last) {
  // A range of 0 to 0 lets every message through.
  return (first == 0 && last == 0) || (m >= first && m <= last);
}

// Works out where the mouse event at the head goes: hit test, cursor,
// activation by a click. False when the event was eaten.
bool PrepareMouse(const HardwareEvent& e) {
  InputState& in = I();
  State& s = S();
  // With the mouse captured there is no hit test, no activation and no WM_SETCURSOR; the event
  // counts as a client one wherever the cursor is.
  if (Wnd* c = W(s.capture)) {
    in.headWnd = c->handle;
    in.headHit = HTCLIENT;
  } else {
    Wnd* w = WindowAt(e.pt);
    // A window that answers HTTRANSPARENT lets the one beneath it (of the
    // same task) have the event.
    std::vector<HWND> transparent;
    LRESULT hit = HTNOWHERE;
    HWND h = 0;
    for (;;) {
      if (!w || IsDesktop(w)) {
        // No window is not the same as eaten: the result is true, and TakeInputMessage discards
        // the event when it finds no window.
        in.headWnd = 0;
        return true;
      }
      h = w->handle;
      // Read before the send, since the handler may destroy the window.
      HTASK task = w->task;
      hit = Send(h, WM_NCHITTEST, 0, MAKELPARAM(e.pt.x, e.pt.y));
      if (!W(h)) {
        in.headWnd = 0;
        return true;
      }
      if (hit != HTTRANSPARENT) break;
      // WindowAt gets every window passed over so far, so that each round looks further down.
      transparent.push_back(h);
      w = WindowAt(e.pt, &transparent);
      if (w && w->task != task) w = nullptr;
    }
    in.headWnd = h;
    in.headHit = hit;
    if (IsButtonDown(e.message)) {
      Wnd* top = TopLevelOf(w);
      // Only a press on an inactive, enabled top-level window raises the question of activation.
      // The window that was hit is asked, and it may be a child.
      if (top && !IsDesktop(top) && s.active != top->handle && !(top->style & WS_DISABLED)) {
        LRESULT ma = Send(h, WM_MOUSEACTIVATE, top->handle, MAKELPARAM(hit, e.message));
        if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && W(top->handle))
          Activate(top, WA_CLICKACTIVE);
        // The window has been activated, but the press itself must not arrive, so the caller drops
        // it.
        if (ma == MA_ACTIVATEANDEAT) return false;
      }
    }
    if (W(h)) Send(h, WM_SETCURSOR, h, MAKELPARAM(hit, e.message));
    if (!W(h)) in.headWnd = 0;
    // A press in a child tells its parents, up to one that asked not to hear.
    if (IsButtonDown(e.message)) {
      for (Wnd* c = W(h); c && (c->style & WS_CHILD) && !(c->exStyle & WS_EX_NOPARENTNOTIFY);) {
        Wnd* p = W(c->parent);
        if (!p || IsDesktop(p)) break;
        // Each parent gets the position relative to its own client area.
        Send(p->handle, WM_PARENTNOTIFY, e.message,
             MAKELPARAM(e.pt.x - p->client.left, e.pt.y - p->client.top));
        c = W(c->parent);
      }
    }
  }
  // Presses become double clicks within the time and distance allowed.
  UINT m = e.message;
  if (IsButtonDown(m)) {
    // Button and window must match the last press, and the distance may be half the metric to
    // either side: with a metric of 4, up to 2 pixels.
    bool dbl = in.lastButton == m && in.lastClickWnd == in.headWnd &&
               e.time - in.lastClickTime <= in.doubleClickTime &&
               std::abs(e.pt.x - in.lastClickPos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
               std::abs(e.pt.y - in.lastClickPos.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    Wnd* w = W(in.headWnd);
    bool client = in.headHit == HTCLIENT;
    // In the client area the class must ask for double clicks with CS_DBLCLKS; elsewhere in the
    // window they are made regardless.
    if (dbl && w && (!client || (w->cls->style & CS_DBLCLKS))) {
      m = m + 2;  // WM_xBUTTONDBLCLK
      // Forgetting the button makes a third quick press a single click again, not a second double
      // click.
      in.lastButton = 0;
    } else {
      in.lastButton = m;
      in.lastClickTime = e.time;
      in.lastClickPos = e.pt;
      in.lastClickWnd = in.headWnd;
    }
  }
  in.headMessage = m;
  return true;
}

}  // namespace

POINT CursorPos() { return I().cursor; }

WORD MouseKeyFlags() {
  // These are the keys as of the messages read so far, not the present state of the hardware.
  const BYTE* k = I().keys;
  WORD f = 0;
  if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

void ResetInput() { I() = InputState{}; }

void PostHardwareEvent(const HardwareEvent& event) {
  State& s = S();
  HardwareEvent e = event;
  e.serial = I().nextSerial++;
  // Moves fold together while nobody has read them.
  if (e.message == WM_MOUSEMOVE && s.input.size() > 1 && s.input.back().message == WM_MOUSEMOVE) {
    // The size test spares the head, which may already have been hit-tested under its serial.
    // Behind it, a run of moves takes one entry holding the latest position.
    s.input.back() = e;
  } else {
    s.input.push_back(e);
  }
  // Only a new head needs a wake. Events behind it get theirs from Pop when they move up.
  if (s.input.size() == 1) {
    I().headDone = false;
    WakeTargetOf(e);
  }
}

// Gives true with msg filled in, or false when the queue is empty or its head is for another task
// or outside the filter. Events that no window can take are dropped on the way, and the loop goes
// on to the next.
bool TakeInputMessage(Queue* q, HWND filter, UINT first, UINT last, bool remove, MSG* msg) {
  State& s = S();
  InputState& in = I();
  while (!s.input.empty()) {
    HardwareEvent e = s.input.front();
    if (in.headDone && in.headSerial != e.serial) in.headDone = false;
    if (IsMouse(e.message)) {
      // Which task the event goes to is decided before any message is sent.
      Wnd* target = W(s.capture) ? W(s.capture) : WindowAt(e.pt);
      if (!in.headDone && target && !IsDesktop(target) && target->task != q->task &&
          target->task && IsTask(target->task)) {
        WakeTask(target->task);
        return false;
      }
      if (!in.headDone) {
        // Set before PrepareMouse runs, because a handler it calls may run a message loop that
        // meets the same event, which would then be hit-tested again.
        in.headDone = true;
        in.headSerial = e.serial;
        if (!PrepareMouse(e)) {
          // An eaten press is still shown to the journal.
          Journal(e);
          Pop();
          continue;
        }
        if (s.input.empty() || s.input.front().serial != e.serial)
          continue;  // a loop run meanwhile took it
      }
      Wnd* w = W(in.headWnd);
      // The window may have died since the hit test, for instance between a peek and the read. A
      // disabled top-level window gets no mouse input either, and the event is thrown away.
      if (!w || (TopLevelOf(w) && (TopLevelOf(w)->style & WS_DISABLED))) {
        Journal(e);
        Pop();
        continue;
      }
      // Asked again because the window settled on by PrepareMouse can differ from the first guess.
      if (w->task != q->task && w->task && IsTask(w->task)) {
        WakeTask(w->task);
        return false;
      }
      UINT m = in.headMessage;
      MSG out{w->handle, m, 0, 0, e.time, e.pt};
      if (in.headHit == HTCLIENT) {
        out.wParam = MouseKeyFlags();
        // The event's own button is put right by hand, since keys changes only on removal. A
        // WM_LBUTTONDOWN thus carries MK_LBUTTON while keys still shows the button up.
        if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) out.wParam |= MK_LBUTTON;
        if (m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK) out.wParam |= MK_RBUTTON;
        if (m == WM_MBUTTONDOWN || m == WM_MBUTTONDBLCLK) out.wParam |= MK_MBUTTON;
        if (m == WM_LBUTTONUP) out.wParam &= ~MK_LBUTTON;
        if (m == WM_RBUTTONUP) out.wParam &= ~MK_RBUTTON;
        if (m == WM_MBUTTONUP) out.wParam &= ~MK_MBUTTON;
        out.lParam = MAKELPARAM(e.pt.x - w->client.left, e.pt.y - w->client.top);
      } else {
        // The non-client messages run in the same order as the client ones: WM_LBUTTONDOWN, 0x201,
        // becomes 0x201 - 0x200 + 0xA0 = 0xA1. They carry the hit code and screen coordinates.
        out.message = m - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        out.wParam = static_cast<WPARAM>(in.headHit);
        out.lParam = MAKELPARAM(e.pt.x, e.pt.y);
      }
      // Tested after the translation, so a range of non-client messages works. A head that fails
      // the test blocks the events behind it, which keeps them in order.
      if (!InRange(out.message, first, last) || !ForFilter(filter, out.hwnd)) return false;
      if (remove) {
        Journal(e);
        // The switch looks at the event, not at headMessage, so the press of a double click is
        // recorded too.
        switch (e.message) {
          case WM_LBUTTONDOWN: SetKey(in.keys, VK_LBUTTON, true); break;
          case WM_LBUTTONUP: SetKey(in.keys, VK_LBUTTON, false); break;
          case WM_RBUTTONDOWN: SetKey(in.keys, VK_RBUTTON, true); break;
          case WM_RBUTTONUP: SetKey(in.keys, VK_RBUTTON, false); break;
          case WM_MBUTTONDOWN: SetKey(in.keys, VK_MBUTTON, true); break;
          case WM_MBUTTONUP: SetKey(in.keys, VK_MBUTTON, false); break;
          default: break;
        }
        q->lastExtra = e.extra;
        Pop();
      }
      *msg = out;
      return true;
    }
    // Keys go to the focus, or to the active window when nothing has it.
    Wnd* w = KeyTarget();
    if (!w) {
      // Nobody hears this key, but its down and toggle state must still follow the keyboard.
      SetKey(in.keys, e.vkey, e.message == WM_KEYDOWN || e.message == WM_SYSKEYDOWN);
      Journal(e);
      Pop();
      continue;
    }
    if (w->task != q->task && w->task && IsTask(w->task)) {
      WakeTask(w->task);
      return false;
    }
    UINT m = e.message;
    // Bit 29 marks a key struck with Alt down; F10 and Alt itself count as system keys as well.
    // With Ctrl down the next line leaves the message an ordinary one.
    bool sys = (e.keyData & (1u << 29)) || e.vkey == VK_F10 ||
               (e.vkey == VK_MENU && !(in.keys[VK_CONTROL] & 0x80));
    if (sys && !(in.keys[VK_CONTROL] & 0x80)) m = m == WM_KEYDOWN ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    // With no focus, keys come as system keys to the active window.
    if (!W(S().focus)) m = (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    MSG out{w->handle, m, e.vkey, static_cast<LPARAM>(e.keyData), e.time, in.cursor};
    if (!InRange(m, first, last) || !ForFilter(filter, out.hwnd)) return false;
    // The hook is asked on a peek too, with HC_NOREMOVE, and a nonzero answer removes the key even
    // then.
    if (HooksInstalled(WH_KEYBOARD) &&
        CallHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, e.vkey,
                  static_cast<LPARAM>(e.keyData))) {
      // The hook took the key.
      SetKey(in.keys, e.vkey, !(e.keyData & 0x80000000u));
      Journal(e);
      Pop();
      continue;
    }
    if (remove) {
      // Bit 31 of the key data is set on a release.
      SetKey(in.keys, e.vkey, !(e.keyData & 0x80000000u));
      Journal(e);
      q->lastExtra = e.extra;
      Pop();
    }
    *msg = out;
    return true;
  }
  return false;
}

}  // namespace win16::user

using namespace win16::user;

void keybd_event(BYTE vkey, BYTE scan, DWORD flags, DWORD extraInfo) {
  InputState& in = I();
  bool up = (flags & KEYEVENTF_KEYUP) != 0;
  bool wasDown = (in.asyncKeys[vkey] & 0x80) != 0;
  SetKey(in.asyncKeys, vkey, !up);
  if (!up) in.asyncPressed[vkey] = 1;
  // Builds the lParam of the key message: repeat count 1 in the low word and the scan code above
  // it. With scan code 0x1E a first press gives 0x001E0001 and its release 0xC01E0001.
  DWORD data = 1 | (static_cast<DWORD>(scan) << 16);
  if (flags & KEYEVENTF_EXTENDEDKEY) data |= 1u << 24;
  // Tested after SetKey, so a press of Alt itself has bit 29 set and its release has not.
  if ((in.asyncKeys[VK_MENU] & 0x80) && !(in.asyncKeys[VK_CONTROL] & 0x80)) data |= 1u << 29;
  // Bit 30 says the key was down before, which marks auto-repeat and holds for every release.
  if (wasDown || up) data |= 1u << 30;
  if (up) data |= 1u << 31;
  HardwareEvent e{static_cast<UINT>(up ? WM_KEYUP : WM_KEYDOWN), in.cursor, vkey, data,
                  win16::clock::Now(), static_cast<LONG>(extraInfo)};
  PostHardwareEvent(e);
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD, DWORD extraInfo) {
  InputState& in = I();
  if (flags & MOUSEEVENTF_MOVE) {
    int x, y;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
      // Absolute positions run from 0 to 65535 across the screen: at a width of 640, 32768 becomes
      // 320.
      x = static_cast<int>((dx & 0xFFFF) * ScreenWidth() / 65536);
      y = static_cast<int>((dy & 0xFFFF) * ScreenHeight() / 65536);
    } else {
      // The cast makes the step signed, so 0xFFFFFFFF moves by -1.
      x = in.cursor.x + static_cast<int32_t>(dx);
      y = in.cursor.y + static_cast<int32_t>(dy);
    }
    // The move comes before the buttons, so their events carry the new position.
    SetCursorPos(x, y);
  }
  DWORD now = win16::clock::Now();
  auto button = [&](DWORD bit, UINT msg, int vk, bool down) {
    if (!(flags & bit)) return;
    // Swapping happens before the state is set, so the key table and the message name the same
    // button.
    if (in.swapped) {
      if (vk == VK_LBUTTON) vk = VK_RBUTTON, msg = msg - WM_LBUTTONDOWN + WM_RBUTTONDOWN;
      else if (vk == VK_RBUTTON) vk = VK_LBUTTON, msg = msg - WM_RBUTTONDOWN + WM_LBUTTONDOWN;
    }
    SetKey(in.asyncKeys, vk, down);
    if (down) in.asyncPressed[vk] = 1;
    PostHardwareEvent(HardwareEvent{msg, in.cursor, 0, 0, now, static_cast<LONG>(extraInfo)});
  };
  button(MOUSEEVENTF_LEFTDOWN, WM_LBUTTONDOWN, VK_LBUTTON, true);
  button(MOUSEEVENTF_LEFTUP, WM_LBUTTONUP, VK_LBUTTON, false);
  button(MOUSEEVENTF_RIGHTDOWN, WM_RBUTTONDOWN, VK_RBUTTON, true);
  button(MOUSEEVENTF_RIGHTUP, WM_RBUTTONUP, VK_RBUTTON, false);
  button(MOUSEEVENTF_MIDDLEDOWN, WM_MBUTTONDOWN, VK_MBUTTON, true);
  button(MOUSEEVENTF_MIDDLEUP, WM_MBUTTONUP, VK_MBUTTON, false);
}

namespace win16::user {
// Enables the keyboard and mouse drivers through their ENABLE entries,
// handing them USER's event procedures.
void EnableDrivers() {
  using KeyEvent = win16::Proc<void(BYTE, BYTE, DWORD, DWORD)>;
  using MouseEvent = win16::Proc<void(DWORD, DWORD, DWORD, DWORD, DWORD)>;
  // Static, so that the buffer outlives this call.
  static BYTE keyState[256];
  // A driver that is not loaded, or has no ENABLE entry, is passed over.
  if (FARPROC e = GetProcAddress(GetModuleHandle("KEYBOARD"), "ENABLE")) {
    win16::Proc<int(FARPROC, BYTE*)> enable(e);
    enable(KeyEvent(&keybd_event), keyState);
  }
  if (FARPROC e = GetProcAddress(GetModuleHandle("MOUSE"), "ENABLE")) {
    win16::Proc<int(FARPROC)> enable(e);
    enable(MouseEvent(&mouse_event));
  }
}
}  // namespace win16::user

// Takes the screen and the input devices back after a full-screen DOS
// session: the drivers are enabled again and every window repaints.
void EnableOEMLayer() {
  EnableDrivers();
  InvalidateRect(0, nullptr, TRUE);
}

void DisableOEMLayer() {
  for (const char* name : {"KEYBOARD", "MOUSE"})
    if (FARPROC e = GetProcAddress(GetModuleHandle(name), "DISABLE")) {
      win16::Proc<void()> disable(e);
      disable();
    }
}

int GetKeyState(int vkey) {
  BYTE k = I().keys[vkey & 0xFF];
  // The cast makes the result negative while the key is down: 0x81 gives 0x8001, that is -32767.
  // Bit 0 is the toggle.
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int GetAsyncKeyState(int vkey) {
  InputState& in = I();
  int v = vkey & 0xFF;
  int r = ((in.asyncKeys[v] & 0x80) ? 0x8000 : 0) | (in.asyncPressed[v] ? 1 : 0);
  // Reading uses up the pressed mark, so a second call no longer reports that press.
  in.asyncPressed[v] = 0;
  return static_cast<int16_t>(r);
}

void GetKeyboardState(BYTE* state) {
  if (state) std::memcpy(state, I().keys, 256);
}

void SetKeyboardState(const BYTE* state) {
  if (state) std::memcpy(I().keys, state, 256);
}

void GetCursorPos(LPPOINT point) {
  if (point) *point = I().cursor;
}

void SetCursorPos(int x, int y) {
  InputState& in = I();
  RECT limit = in.clipped ? in.clip : MakeRect(0, 0, ScreenWidth(), ScreenHeight());
  // The right edge is outside the limit, so a 640 wide screen allows 0 to 639. std::max keeps the
  // upper bound from falling below the lower for an empty clip rectangle, which std::clamp
  // requires.
  x = std::clamp(x, static_cast<int>(limit.left), std::max<int>(limit.left, limit.right - 1));
  y = std::clamp(y, static_cast<int>(limit.top), std::max<int>(limit.top, limit.bottom - 1));
  // A cursor that stays put, for example one pushed against the edge, posts no move.
  if (x == in.cursor.x && y == in.cursor.y) return;
  in.cursor = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  win16::display::MoveCursor(x, y);
  PostHardwareEvent(HardwareEvent{WM_MOUSEMOVE, in.cursor, 0, 0, win16::clock::Now(), 0});
}

void ClipCursor(LPCRECT rect) {
  InputState& in = I();
  in.clipped = rect != nullptr;
  if (rect) {
    in.clip = *rect;
    // Pulls the cursor into the new rectangle at once; a move is posted only if it was outside.
    SetCursorPos(in.cursor.x, in.cursor.y);
  }
}

void GetClipCursor(LPRECT rect) {
  if (!rect) return;
  InputState& in = I();
  *rect = in.clipped ? in.clip : MakeRect(0, 0, ScreenWidth(), ScreenHeight());
}

UINT GetDoubleClickTime() { return I().doubleClickTime; }
// Zero brings back the default of 500 milliseconds.
void SetDoubleClickTime(UINT ms) { I().doubleClickTime = ms ? ms : 500; }

BOOL SwapMouseButton(BOOL swap) {
  BOOL old = I().swapped;
  I().swapped = swap != 0;
  return old;
}

HWND SetCapture(HWND hwnd) {
  State& s = S();
  HWND old = s.capture;
  // A handle that names no window releases the capture.
  s.capture = W(hwnd) ? hwnd : 0;
  return old;
}

void ReleaseCapture() { S().capture = 0; }

HWND GetCapture() { return S().capture; }
