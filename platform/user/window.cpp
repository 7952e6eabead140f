// Windows: the tree, creation and destruction, words, texts, properties.
#include <algorithm>
#include <cstring>

#include "user_internal.h"
#include "win16/charset.h"

namespace win16::user {
// Holds the window tree and the calls that build it, take it apart and read or change a window's
// own data. Records sit in S().windows under their handles, and parents, children and owners refer
// to each other by handle. Sending a message can run code that destroys windows, so a pointer is
// looked up again with W() after a send before it is used. Creation links a record first and then
// sends the creation messages; destruction sends WM_DESTROY from the top down and removes records
// from the bottom up.
void ClipboardOwnerGoing(HWND hwnd);  // clipboard.cpp
}  // namespace win16::user

namespace win16::user {
namespace {

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Empties the one shared state in place. With the desktop handle back at 0, the next call to
// Desktop() builds a new one, and handles are given out from the start again.
void ResetUser() {
  State& s = S();
  s.windows.clear();
  s.classes.clear();
  s.desktop = s.active = s.focus = s.capture = s.sysModal = 0;
  s.activeTask = 0;
  s.menuKeyAlone = s.f10Down = false;
  s.nextHandle = 0x0400;
  s.nextAtom = 0xC000;
  s.queues.clear();
  s.input.clear();
  ResetInput();
  ResetCursors();
}

// The windows go first, while the task still has its queue, because destroying them sends
// messages. The queue is erased last, after those who wait on it have been released.
void TaskEnding(HTASK task) {
  DestroyTaskWindows(task);
  KillTaskTimers(task);
  RemoveTaskHooks(task);
  State& s = S();
  auto it = s.queues.find(task);
  if (it == s.queues.end()) return;
  // Senders waiting on this task get 0.
  for (auto& m : it->second->sent) {
    m->done = true;
    WakeTask(m->sender);
  }
  s.queues.erase(it);
}

// The value is of no interest: initialising it registers the two hooks before any session runs.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetUser);
  kernel::AddTaskExitHook(&TaskEnding);
  return true;
}();

// Climbs from w and tells each ancestor, until it meets a window that is not a child or has
// WS_EX_NOPARENTNOTIFY, or reaches the desktop, which is not told. The message names w at every
// level, not the child just below the receiver.
void SendParentNotify(Wnd* w, UINT event) {
  for (Wnd* c = w; c && (c->style & WS_CHILD) && !(c->exStyle & WS_EX_NOPARENTNOTIFY);) {
    Wnd* p = W(c->parent);
    if (!p || IsDesktop(p)) break;
    Send(p->handle, WM_PARENTNOTIFY, event, MAKELPARAM(w->handle, w->id));
    c = p;
  }
}

}  // namespace

// Made on first use, so initialisers in other files may call it in any order, and not deleted, so
// it is still there while the program shuts down.
State& S() {
  static State* s = new State;
  return *s;
}

// The map owns each record through a pointer, so the result stays valid while other windows come
// and go, until this window's own record is erased.
Wnd* W(HWND hwnd) {
  if (!hwnd) return nullptr;
  State& s = S();
  auto it = s.windows.find(hwnd);
  return it == s.windows.end() ? nullptr : it->second.get();
}

// Builds the desktop the first time it is asked for. Its parent stays 0, which is where walks up
// the tree end.
Wnd* Desktop() {
  State& s = S();
  if (Wnd* d = W(s.desktop)) {
    // The display may have been booted in another mode since.
    RECT screen = MakeRect(0, 0, ScreenWidth(), ScreenHeight());
    if (!EqualRect(&d->rect, &screen)) d->rect = d->client = screen;
    return d;
  }
  auto c = std::make_unique<WndClass>();
  c->name = "#32769";
  c->atom = 32769;
  c->proc = &DesktopProc;
  c->system = true;
  c->background = COLOR_BACKGROUND + 1;
  WndClass* cls = c.get();
  s.classes.push_back(std::move(c));
  Wnd* w = NewWindowRecord();
  w->cls = cls;
  cls->windows++;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  w->rect = w->client = MakeRect(0, 0, ScreenWidth(), ScreenHeight());
  w->proc = cls->proc;
  // From here on Desktop() finds this record, so a call back into it from the steps below does not
  // build a second one.
  s.desktop = w->handle;
  w->update.Union(MakeRect(0, 0, ScreenWidth(), ScreenHeight()));
  PaintDesktop();
  EnableDrivers();
  return w;
}

bool IsDesktop(const Wnd* w) { return w && w->handle == S().desktop; }

// The test for a non-zero parent matters while there is no desktop yet: both handles are 0 then
// and would compare equal.
bool IsTopLevel(const Wnd* w) { return w && w->parent && w->parent == S().desktop; }

// A chain that ends without reaching the desktop counts as hidden.
bool ReallyVisible(const Wnd* w) {
  for (; w; w = W(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (IsDesktop(w)) return true;
  }
  return false;
}

Wnd* TopLevelOf(Wnd* w) {
  while (w && !IsTopLevel(w) && !IsDesktop(w)) w = W(w->parent);
  return w;
}

// The desktop's client area starts at 0,0, so for a top-level window parent coordinates are screen
// coordinates.
POINT ParentOrigin(const Wnd* w) {
  Wnd* p = W(w->parent);
  if (!p) return POINT{0, 0};
  return POINT{p->client.left, p->client.top};
}

void ForEachDescendant(Wnd* w, const std::function<void(Wnd*)>& fn) {
  // A copy, because fn may destroy windows or change the order while the list is being walked.
  std::vector<HWND> kids = w->children;
  for (HWND h : kids) {
    if (Wnd* c = W(h)) {
      fn(c);
      // fn may have destroyed the window it was given, and c would then point at nothing.
      if (W(h)) ForEachDescendant(c, fn);
    }
  }
}

// Handles are even numbers, the first being 0x0402, and start over before 0xFF00. Counting on from
// the last one, and not taking the lowest free number, keeps a destroyed window's handle out of
// use until the counter comes round.
Wnd* NewWindowRecord() {
  State& s = S();
  HWND h = s.nextHandle;
  do {
    h = static_cast<HWND>(h + 2);
    if (h < 0x0400 || h >= 0xFF00) h = 0x0402;
  } while (s.windows.count(h));
  s.nextHandle = h;
  auto w = std::make_unique<Wnd>();
  w->handle = h;
  Wnd* raw = w.get();
  s.windows.emplace(h, std::move(w));
  return raw;
}

void DestroyWindowRecord(Wnd* w) {
  State& s = S();
  if (w->cls) w->cls->windows--;
  s.windows.erase(w->handle);
}

// Topmost windows stay in a band above the others.
void LinkWindow(Wnd* w, Wnd* parent, HWND after) {
  // Must come first, since IsTopLevel reads the parent to decide whether the bands apply.
  w->parent = parent->handle;
  auto& kids = parent->children;
  // Taking the window out of the list first lets the same call move a sibling that is already
  // there.
  kids.erase(std::remove(kids.begin(), kids.end(), w->handle), kids.end());
  bool topBand = IsTopLevel(w) && (w->exStyle & WS_EX_TOPMOST);
  // Children have no bands, so any sibling will do for them.
  auto inBand = [&](HWND h) {
    Wnd* k = W(h);
    return !IsTopLevel(w) || (k && ((k->exStyle & WS_EX_TOPMOST) != 0) == topBand);
  };
  // The band's first and one-past-last positions.
  size_t first = 0, last = kids.size();
  if (IsTopLevel(w)) {
    // Counts the topmost windows at the front. In a list T1, T2, A, B the count is 2, so a topmost
    // window may go at positions 0 to 2 and an ordinary one at 2 to 4.
    size_t topCount = 0;
    while (topCount < kids.size() && W(kids[topCount]) &&
           (W(kids[topCount])->exStyle & WS_EX_TOPMOST))
      ++topCount;
    if (topBand) last = topCount;
    else first = topCount;
  }
  size_t pos = first;
  if (after == HWND_BOTTOM) {
    pos = last;
  } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    auto it = std::find(kids.begin(), kids.end(), after);
    // A window to follow that is unknown or lies in the other band leaves pos at the band's start.
    // With T1, T2, A, B, an ordinary window placed after T1 goes to position 2, and one placed
    // after A goes to 3.
    if (it != kids.end() && inBand(after)) pos = static_cast<size_t>(it - kids.begin()) + 1;
    pos = std::clamp(pos, first, last);
  }
  kids.insert(kids.begin() + static_cast<long>(pos), w->handle);
}

void UnlinkWindow(Wnd* w) {
  if (Wnd* p = W(w->parent)) {
    auto& kids = p->children;
    kids.erase(std::remove(kids.begin(), kids.end(), w->handle), kids.end());
  }
}

// Rectangles are kept in screen coordinates, so moving a window means shifting everything below it
// by the same amount.
void MoveDescendants(Wnd* w, int dx, int dy) {
  ForEachDescendant(w, [&](Wnd* c) {
    OffsetRect(&c->rect, dx, dy);
    OffsetRect(&c->client, dx, dy);
  });
}

void DestroyTaskWindows(HTASK task) {
  // Looks the desktop up instead of calling Desktop(), so that an ending task does not cause one
  // to be built.
  Wnd* d = W(S().desktop);
  if (!d) return;
  // Destroying a window changes the desktop's list and may take owned windows with it, so a copy
  // is walked and each handle is looked up again.
  std::vector<HWND> tops = d->children;
  for (HWND h : tops)
    if (Wnd* w = W(h); w && w->task == task) DestroyWindow(h);
}

}  // namespace win16::user

using namespace win16::user;

namespace {

// For message structures with 16-bit fields. A value of 40000 becomes 32767, where a plain cast
// would turn it into -25536.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The first pass of destruction: a parent gets WM_DESTROY before its children, while the whole
// subtree still exists.
void SendDestroy(Wnd* w) {
  HWND h = w->handle;
  // Set before anything is sent, so that a handler calling DestroyWindow on the same window
  // returns at once.
  w->destroying = true;
  WindowGoing(w);
  Send(h, WM_DESTROY, 0, 0);
  if (!(w = W(h))) return;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids)
    if (Wnd* c = W(k)) SendDestroy(c);
}

// The second pass: children lose their records before their parent does, and WM_NCDESTROY is the
// last message a window gets here.
void FinalDestroy(HWND h) {
  Wnd* w = W(h);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) FinalDestroy(k);
  if (!(w = W(h))) return;
  Send(h, WM_NCDESTROY, 0, 0);
  if (!(w = W(h))) return;
  // Timers and DCs are released only after WM_NCDESTROY, so its handler can still use them.
  KillWindowTimers(h);
  FreeWindowDCs(w);
  State& s = S();
  // A handler may have given the dying window the focus or the capture again, so these are cleared
  // once no more messages will be sent.
  if (s.focus == h) s.focus = 0;
  if (s.capture == h) s.capture = 0;
  if (s.active == h) s.active = 0;
  if (s.sysModal == h) s.sysModal = 0;
  // Handle numbers come round again, and a link left behind could one day name a different window.
  for (auto& [k, other] : s.windows) {
    if (other->owner == h) other->owner = 0;
    if (other->lastActivePopup == h) other->lastActivePopup = 0;
  }
  UnlinkWindow(w);
  DestroyWindowRecord(w);
}

}  // namespace

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance,
                        param);
}

// Returns 0 for an unknown class, a child without a living parent, or an owner that cannot be
// found. The messages run in a fixed order: WM_GETMINMAXINFO for sizable windows, WM_NCCREATE,
// WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, then the notice to the parent. Any handler may
// destroy the window, so its existence is checked after each.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param) {
  Wnd* desktop = Desktop();
  WndClass* cls = FindClass(className, instance);
  if (!cls) return 0;
  Wnd* parentWnd = nullptr;
  Wnd* owner = nullptr;
  if (style & WS_CHILD) {
    parentWnd = W(parent);
    if (!parentWnd) return 0;
  } else {
    parentWnd = desktop;
    if (parent) {
      // Only top-level windows own others, so when a child is given, the top-level window that
      // holds it becomes the owner.
      owner = TopLevelOf(W(parent));
      if (!owner || IsDesktop(owner)) return 0;
    }
  }
  bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  if (overlapped) style |= WS_CLIPSIBLINGS | WS_CAPTION;
  if (overlapped && x == CW_USEDEFAULT) {
    static int cascade = 0;
    // Each default position is 22 pixels further in, from 0 to 154, and the ninth window starts at
    // 0 again. The caller's y is ignored once x is CW_USEDEFAULT.
    x = y = 22 * (cascade++ % 8);
  } else if (x == CW_USEDEFAULT) {
    x = y = 0;
  }
  if (overlapped && width == CW_USEDEFAULT) {
    // Three quarters of the screen: 640 by 480 gives a window of 480 by 360. The height passed in
    // is ignored here too.
    width = ScreenWidth() * 3 / 4;
    height = ScreenHeight() * 3 / 4;
  } else if (width == CW_USEDEFAULT) {
    width = height = 0;
  }

  Wnd* w = NewWindowRecord();
  HWND h = w->handle;
  w->cls = cls;
  cls->windows++;
  // Visibility is held back, so the creation messages reach a hidden window, and ShowWindow at the
  // end does the showing.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->owner = owner ? owner->handle : 0;
  w->task = GetCurrentTask();
  w->instance = instance;
  w->proc = cls->proc;
  w->extra.assign(cls->wndExtra, 0);
  // For a child the menu argument carries its control id.
  if (style & WS_CHILD) w->id = menu;
  else w->menu = menu;
  // A new child goes below its siblings, so that the first one made stays
  // first in the list and on top; a new top-level window goes on top.
  LinkWindow(w, parentWnd, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
  POINT origin = ParentOrigin(w);

  if (!(style & WS_CHILD) && ((style & WS_THICKFRAME) || overlapped)) {
    MINMAXINFO mmi{};
    // A maximised window is larger than the screen by a frame on each side. With a frame of 4 on a
    // screen 640 wide, that is 648 pixels starting at -4.
    mmi.ptMaxSize = POINT{Clamp16(ScreenWidth() + 2 * GetSystemMetrics(SM_CXFRAME)),
                          Clamp16(ScreenHeight() + 2 * GetSystemMetrics(SM_CYFRAME))};
    mmi.ptMaxPosition = POINT{Clamp16(-GetSystemMetrics(SM_CXFRAME)),
                              Clamp16(-GetSystemMetrics(SM_CYFRAME))};
    mmi.ptMinTrackSize = POINT{Clamp16(GetSystemMetrics(SM_CXMINTRACK)),
                               Clamp16(GetSystemMetrics(SM_CYMINTRACK))};
    mmi.ptMaxTrackSize = POINT{Clamp16(ScreenWidth() + 2 * GetSystemMetrics(SM_CXFRAME)),
                               Clamp16(ScreenHeight() + 2 * GetSystemMetrics(SM_CYFRAME))};
    // The procedure may change the limits. Only ptMaxTrackSize is used afterwards, to cap the size
    // asked for.
    Send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!W(h)) return 0;
    width = std::min<int>(width, mmi.ptMaxTrackSize.x);
    height = std::min<int>(height, mmi.ptMaxTrackSize.y);
  }
  // A negative size would give a rectangle whose right edge lies left of its left edge.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  w->rect = MakeRect(origin.x + x, origin.y + y, origin.x + x + width, origin.y + y + height);
  // Provisional: until WM_NCCALCSIZE answers, the client area is taken to be the whole window.
  w->client = w->rect;

  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = Clamp16(width);
  cs.cy = Clamp16(height);
  cs.x = Clamp16(x);
  cs.y = Clamp16(y);
  // This is the full style, with the WS_VISIBLE held back from the record and the bits added for
  // overlapped windows.
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // Clears away a half-made window when a handler refuses it, unless that handler has destroyed it
  // already.
  auto fail = [&]() -> HWND {
    if (W(h)) DestroyWindow(h);
    return 0;
  };
  // A zero answer to WM_NCCREATE refuses the window, whereas WM_CREATE refuses with -1 and accepts
  // with 0.
  if (!Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !W(h)) return fail();
  // The rectangle goes in as the window's and comes back as the client area, both in screen
  // coordinates.
  RECT rc = w->rect;
  Send(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  if (!(w = W(h))) return 0;
  w->client = rc;
  if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !W(h)) return fail();
  w = W(h);
  // Read again, because the parent may have moved while the messages above were handled.
  POINT po = ParentOrigin(w);
  Send(h, WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  if (!(w = W(h))) return 0;
  Send(h, WM_MOVE, 0, MAKELPARAM(w->client.left - po.x, w->client.top - po.y));
  if (!(w = W(h))) return 0;
  SendParentNotify(w, WM_CREATE);
  if (!(w = W(h))) return 0;
  if (style & WS_MINIMIZE) {
    // The bit is taken off so that ShowWindow meets a normal window and carries out the change
    // itself.
    w->style &= ~WS_MINIMIZE;
    ShowWindow(h, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
  } else if (style & WS_MAXIMIZE) {
    w->style &= ~WS_MAXIMIZE;
    ShowWindow(h, SW_SHOWMAXIMIZED);
  } else if (style & WS_VISIBLE) {
    ShowWindow(h, SW_SHOW);
  }
  return W(h) ? h : 0;
}

// Goes in stages: the clipboard and the parent are told, owned windows are destroyed, the window
// is hidden, and then the two passes run. A window that vanishes on the way counts as destroyed,
// so the answer is still TRUE.
BOOL DestroyWindow(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w || IsDesktop(w)) return FALSE;
  if (w->destroying) return TRUE;
  ClipboardOwnerGoing(hwnd);
  if (!(w = W(hwnd)) || w->destroying) return TRUE;
  SendParentNotify(w, WM_DESTROY);
  if (!(w = W(hwnd))) return TRUE;
  // Owned windows go first.
  std::vector<HWND> owned;
  // The handles are gathered first, because destroying a window erases entries from the map being
  // walked.
  for (auto& [h, other] : S().windows)
    if (other->owner == hwnd) owned.push_back(h);
  for (HWND o : owned) DestroyWindow(o);
  if (!(w = W(hwnd))) return TRUE;
  // Hidden while it still has its place in the tree. SWP_NOACTIVATE is dropped only for the active
  // window, whose activation has to go elsewhere.
  if (w->style & WS_VISIBLE)
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     (S().active == hwnd ? 0 : SWP_NOACTIVATE));
  if (!(w = W(hwnd))) return TRUE;
  SendDestroy(w);
  FinalDestroy(hwnd);
  UpdateOwnDCs();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return W(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) { return ReallyVisible(W(hwnd)); }

BOOL IsWindowEnabled(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

// Climbs through WS_CHILD windows only, so an owned popup is not a child of its owner, nor is a
// window its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  Wnd* w = W(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = W(w->parent);
  }
  return FALSE;
}

// Returns whether the window was disabled before, not whether the call worked. WM_ENABLE is sent
// only on a real change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Wnd* w = W(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    w->style |= WS_DISABLED;
    State& s = S();
    // Focus leaves when it is on the window or on anything below it, as neither should go on
    // getting keys.
    if (s.focus == hwnd || IsChild(hwnd, s.focus)) SetFocus(0);
    if (s.capture == hwnd) s.capture = 0;
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

HWND GetParent(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  if (w->style & WS_CHILD) return w->parent;
  return w->owner;
}

HWND SetParent(HWND child, HWND parent) {
  Wnd* w = W(child);
  Wnd* p = parent ? W(parent) : Desktop();
  if (!w || !p || IsDesktop(w)) return 0;
  HWND old = w->parent;
  bool visible = (w->style & WS_VISIBLE) != 0;
  // Hidden around the change, then shown again with SW_SHOWNA so that the move does not activate
  // it.
  if (visible) ShowWindow(child, SW_HIDE);
  POINT before = ParentOrigin(w);
  LinkWindow(w, p, HWND_TOP);
  POINT after = ParentOrigin(w);
  // The window keeps its offset inside the parent's client area. If the new parent's client begins
  // at 300,80 and the old one's at 100,50, everything shifts by 200,30.
  int dx = after.x - before.x, dy = after.y - before.y;
  OffsetRect(&w->rect, dx, dy);
  OffsetRect(&w->client, dx, dy);
  MoveDescendants(w, dx, dy);
  UpdateOwnDCs();
  if (visible) ShowWindow(child, SW_SHOWNA);
  return old == S().desktop ? 0 : old;
}

// GW_OWNER and GW_CHILD look at the window itself, the other relations at its parent's list, where
// the next window is the one below in z-order. At either end the answer is 0.
HWND GetWindow(HWND hwnd, UINT relation) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  Wnd* p = W(w->parent);
  if (!p) return 0;
  auto& kids = p->children;
  auto it = std::find(kids.begin(), kids.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return kids.front();
    case GW_HWNDLAST: return kids.back();
    case GW_HWNDNEXT: return (it == kids.end() || it + 1 == kids.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == kids.begin() || it == kids.end()) ? 0 : *(it - 1);
    default: return 0;
  }
}

HWND GetTopWindow(HWND hwnd) {
  Wnd* w = hwnd ? W(hwnd) : Desktop();
  return (w && !w->children.empty()) ? w->children.front() : 0;
}

HWND GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

HWND GetDesktopWindow() { return Desktop()->handle; }

HWND GetLastActivePopup(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  // The remembered popup counts only while it exists and is visible; otherwise the window itself
  // is the answer.
  if (W(w->lastActivePopup) && IsWindowVisible(w->lastActivePopup)) return w->lastActivePopup;
  return hwnd;
}

HTASK GetWindowTask(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w ? w->task : 0;
}

int GetDlgCtrlID(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

// Looks at direct children only, and the topmost wins when ids repeat. The id is cut to 16 bits,
// so -1 matches 0xFFFF.
HWND GetDlgItem(HWND dialog, int id) {
  Wnd* d = W(dialog);
  if (!d) return 0;
  for (HWND h : d->children)
    if (Wnd* c = W(h); c && c->id == static_cast<WORD>(id)) return h;
  return 0;
}

namespace {

// The list comes by value, since the callback may create or destroy windows; those gone by their
// turn are skipped. One FALSE from the callback ends the walk at every level.
BOOL EnumList(std::vector<HWND> list, WNDENUMPROC proc, LPARAM lParam, bool recurse) {
  for (HWND h : list) {
    Wnd* w = W(h);
    if (!w) continue;
    // Copied before the callback runs, because w may not exist afterwards.
    std::vector<HWND> kids = w->children;
    if (!proc(h, lParam)) return FALSE;
    if (recurse && !EnumList(kids, proc, lParam, true)) return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  return EnumList(Desktop()->children, proc, lParam, false);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Wnd* p = W(parent);
  if (!p) return FALSE;
  return EnumList(p->children, proc, lParam, true);
}

BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  for (HWND h : Desktop()->children)
    if (W(h)->task == task) list.push_back(h);
  return EnumList(list, proc, lParam, false);
}

// A null class or title matches anything. The search goes from the top of the z-order and reads
// the stored text, without sending WM_GETTEXT.
HWND FindWindow(LPCSTR className, LPCSTR title) {
  for (HWND h : Desktop()->children) {
    Wnd* w = W(h);
    if (className) {
      if (IS_INTRESOURCE(className)) {
        if (w->cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))) continue;
      } else if (win16::charset::AnsiUpperString(w->cls->name) != win16::charset::AnsiUpperString(className)) {
        continue;
      }
    }
    if (title && w->text != title) continue;
    return h;
  }
  return 0;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!W(hwnd) || !buffer || size <= 0) return 0;
  // Asked by message, so a procedure that keeps its text elsewhere can answer for itself.
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                      reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!W(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

void SetWindowText(HWND hwnd, LPCSTR text) {
  if (W(hwnd)) SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

LONG GetWindowLong(HWND hwnd, int index) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return static_cast<LONG>(w->proc.Address());
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    default: break;
  }
  // All four bytes must lie inside the extra bytes: with eight of them, index 4 is the last that
  // works.
  if (index >= 0 && index + 4 <= static_cast<int>(w->extra.size())) {
    const BYTE* p = &w->extra[index];
    // The top byte is widened to DWORD before the shift, since a value of 0x80 or more would run
    // into the sign of an int.
    return static_cast<LONG>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24));
  }
  return 0;
}

// Returns the value before the change, and 0 also stands for failure. Storing a style sends no
// message and redraws nothing.
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  LONG old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_WNDPROC:
      w->proc = WNDPROC::FromAddress(static_cast<DWORD>(value));
      return old;
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      return old;
    default: break;
  }
  if (index >= 0 && index + 4 <= static_cast<int>(w->extra.size())) {
    DWORD v = static_cast<DWORD>(value);
    for (int i = 0; i < 4; ++i) w->extra[index + i] = static_cast<BYTE>(v >> (8 * i));
    return old;
  }
  return 0;
}

LONG SetWindowLong(HWND hwnd, int index, FARPROC value) {
  return SetWindowLong(hwnd, index, static_cast<LONG>(value.address));
}

WORD GetWindowWord(HWND hwnd, int index) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWW_ID: return w->id;
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return GetParent(hwnd);
    default: break;
  }
  if (index >= 0 && index + 2 <= static_cast<int>(w->extra.size()))
    return MAKEWORD(w->extra[index], w->extra[index + 1]);
  return 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  WORD old = GetWindowWord(hwnd, index);
  switch (index) {
    case GWW_ID: w->id = value; return old;
    case GWW_HINSTANCE: w->instance = value; return old;
    case GWW_HWNDPARENT:
      // For a child the call changes nothing but still reports the parent.
      if (!(w->style & WS_CHILD)) w->owner = value;
      return old;
    default: break;
  }
  if (index >= 0 && index + 2 <= static_cast<int>(w->extra.size())) {
    w->extra[index] = LOBYTE(value);
    w->extra[index + 1] = HIBYTE(value);
    return old;
  }
  return 0;
}

namespace {

// Property names compare without regard to case; an atom is its number.
std::string PropKey(LPCSTR name) {
  // The # keeps atoms apart from names made of digits: atom 5 becomes #5, while the string "5"
  // stays 5.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return win16::charset::AnsiUpperString(name);
}

}  // namespace

// Setting a name that exists overwrites its value in place, so a key occurs once in the list at
// most.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Wnd* w = W(hwnd);
  if (!w || !name) return FALSE;
  std::string key = PropKey(name);
  for (auto& [k, v] : w->props)
    if (k == key) {
      v = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  Wnd* w = W(hwnd);
  if (!w || !name) return 0;
  std::string key = PropKey(name);
  for (auto& [k, v] : w->props)
    if (k == key) return v;
  return 0;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  Wnd* w = W(hwnd);
  if (!w || !name) return 0;
  std::string key = PropKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      HANDLE v = it->second;
      w->props.erase(it);
      return v;
    }
  return 0;
}

HMENU GetMenu(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menu : 0;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Wnd* w = W(hwnd);
  // A child has a control id where other windows have a menu.
  if (!w || (w->style & WS_CHILD)) return FALSE;
  w->menu = menu;
  // A menu bar takes height from the client area, so the frame is worked out again without moving,
  // resizing or restacking the window.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// Calls the procedure directly in the running task, without passing through Send.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProc(FARPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProc(WNDPROC(proc), hwnd, msg, wParam, lParam);
}

// Takes the number that GetWindowLong gives for GWL_WNDPROC and turns it back into a procedure.
LRESULT CallWindowProc(LONG proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProc(WNDPROC::FromAddress(static_cast<DWORD>(proc)), hwnd, msg, wParam, lParam);
}
