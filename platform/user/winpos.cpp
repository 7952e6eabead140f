// Window positions: SetWindowPos, ShowWindow, z-order and coordinates.
#include <algorithm>

#include "user_internal.h"
#include "win16/display.h"

using namespace win16::user;

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The part of the screen a window covers, within its ancestors' clients.
Region ScreenArea(Wnd* w) {
  // An empty region for a hidden window lets SetWindowPos compare the areas before and after in
  // the same way for showing, hiding and moving.
  if (!ReallyVisible(w)) return Region();
  Region r(w->rect);
  for (Wnd* p = W(w->parent); p; p = W(p->parent)) {
    r.Intersect(p->client);
    if (IsDesktop(p)) break;
  }
  return r;
}

POINT IconPosition(Wnd* w) {
  // Icons line up along the bottom of the screen, left to right.
  int index = 0;
  for (HWND h : Desktop()->children) {
    // ShowWindow sets WS_MINIMIZE before it asks for a position, so the window would otherwise
    // count itself.
    if (h == w->handle) continue;
    if (Wnd* o = W(h); o && (o->style & WS_MINIMIZE) && (o->style & WS_VISIBLE)) ++index;
  }
  int spacing = GetSystemMetrics(SM_CXICONSPACING);
  // Each icon is centred in its slot. With a spacing of 75 and an icon 32 wide, the third one
  // (index 2) goes to 21 + 150 = 171.
  int x = (spacing - GetSystemMetrics(SM_CXICON)) / 2 + index * spacing;
  int y = ScreenHeight() - GetSystemMetrics(SM_CYICON) - 8;
  return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// Turns screen coordinates into the parent-relative ones that SetWindowPos takes and
// WM_WINDOWPOSCHANGED reports.
RECT RelativeToParent(Wnd* w, const RECT& screen) {
  POINT o = ParentOrigin(w);
  return MakeRect(screen.left - o.x, screen.top - o.y, screen.right - o.x, screen.bottom - o.y);
}

}  // namespace

// Works in a fixed order: ask the window, record the old state, relink and resize, change
// visibility, then repair the screen, activate and report. A message handler can destroy the
// window, so w is looked up again from the handle after such calls before it is used.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Wnd* w = W(hwnd);
  if (!w || IsDesktop(w)) return FALSE;
  State& s = S();
  // Showing wins over hiding, and a request for the state the window already has is dropped. What
  // remains of the two flags stands for a real change.
  if (flags & SWP_SHOWWINDOW) flags &= ~SWP_HIDEWINDOW;
  if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) flags &= ~SWP_HIDEWINDOW;
  if (!IsTopLevel(w)) flags |= SWP_NOACTIVATE;

  WINDOWPOS wp{hwnd, insertAfter, static_cast<int16_t>(x), static_cast<int16_t>(y),
               static_cast<int16_t>(cx), static_cast<int16_t>(cy), flags};
  // The handler may edit wp, so from here on the position, size, flags and insertion point are
  // read from it and not from the arguments.
  Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!(w = W(hwnd))) return FALSE;
  flags = wp.flags;
  bool wasVisible = ReallyVisible(w);
  // These copies must be taken before the rectangle, z-order and style change, as the repainting
  // below depends on the difference.
  Region before = ScreenArea(w);
  RECT oldRect = w->rect;
  RECT oldClient = w->client;
  // What is on the screen of the window and valid may move with it.
  Region valid;
  if (wasVisible && !(flags & SWP_NOCOPYBITS) && !w->frameDirty) {
    valid = VisibleRegion(w, false, false, true);
    // The update region is in client coordinates and is shifted to the screen before it is
    // subtracted. A window with a dirty frame loses its whole rectangle.
    auto dropInvalid = [&](Wnd* c) {
      Region u = c->update;
      u.Offset(c->client.left, c->client.top);
      valid.Subtract(u);
      if (c->frameDirty) valid.Subtract(c->rect);
    };
    dropInvalid(w);
    ForEachDescendant(w, dropInvalid);
  }

  POINT po = ParentOrigin(w);
  RECT nr = oldRect;
  if (!(flags & SWP_NOMOVE)) {
    // The requested position is relative to the parent. With a parent origin of 100, x = 20 and an
    // old left edge of 150, the shift is -30 and the new left edge 120.
    OffsetRect(&nr, po.x + wp.x - nr.left, po.y + wp.y - nr.top);
  }
  if (!(flags & SWP_NOSIZE)) {
    // A negative size counts as 0, so the right edge never falls left of the left edge through the
    // request.
    nr.right = static_cast<int16_t>(nr.left + std::max<int>(wp.cx, 0));
    nr.bottom = static_cast<int16_t>(nr.top + std::max<int>(wp.cy, 0));
  }
  // Judged by the rectangles, so a request for the present place or size is treated as no change
  // and reported with the matching SWP_NO flag.
  bool moved = nr.left != oldRect.left || nr.top != oldRect.top;
  bool sized = Width(nr) != Width(oldRect) || Height(nr) != Height(oldRect);
  if (!moved) flags |= SWP_NOMOVE;
  if (!sized) flags |= SWP_NOSIZE;

  Region uncovered;
  if (!(flags & SWP_NOZORDER)) {
    HWND after = wp.hwndInsertAfter;
    if (IsTopLevel(w)) {
      if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    }
    Wnd* p = W(w->parent);
    // LinkWindow changes the live list; this copy keeps the former order for the owned windows
    // below.
    std::vector<HWND> order = p->children;
    // Children are listed front to back, so everything before the window lies above it.
    auto visibleAbove = [&] {
      std::vector<HWND> above;
      for (HWND h : p->children) {
        if (h == hwnd) break;
        if (Wnd* o = W(h); o && (o->style & WS_VISIBLE)) above.push_back(h);
      }
      return above;
    };
    std::vector<HWND> aboveBefore = visibleAbove();
    LinkWindow(w, p, after);
    // Owned windows stay above their owner.
    if (IsTopLevel(w) && (after == HWND_TOP || after == HWND_TOPMOST)) {
      std::vector<HWND> owned;
      // Walking from the back keeps the owned windows in order: for A in front of B, B goes to the
      // top first and A then lands above it.
      for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (Wnd* o = W(*it); o && o->owner == hwnd) owned.push_back(*it);
      for (HWND o : owned) LinkWindow(W(o), p, HWND_TOP);
    }

    // What covered the window and now lies below it shows the window there.
    std::vector<HWND> aboveAfter = visibleAbove();
    for (HWND h : aboveBefore)
      if (std::find(aboveAfter.begin(), aboveAfter.end(), h) == aboveAfter.end())
        uncovered.Union(Intersection(W(h)->rect, oldRect));
  }

  bool frameChanged = (flags & SWP_FRAMECHANGED) != 0;
  // Stored before WM_NCCALCSIZE is sent, so a handler that asks for the window rectangle gets the
  // new one.
  w->rect = nr;
  if (moved || sized || frameChanged) {
    if (w->style & WS_MINIMIZE) {
      // An icon has no separate frame, so its client area is the whole rectangle.
      w->client = nr;
    } else {
      NCCALCSIZE_PARAMS params{};
      // The first rectangle goes in as the new window rectangle and comes back as the client area;
      // the other two give the handler the old window and client.
      params.rgrc[0] = nr;
      params.rgrc[1] = oldRect;
      params.rgrc[2] = oldClient;
      params.lppos = &wp;
      Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
      if (!(w = W(hwnd))) return FALSE;
      w->client = params.rgrc[0];
    }
    // Descendants hold screen coordinates too, so they must follow the client origin, even when
    // only the frame changed.
    int dx = w->client.left - oldClient.left, dy = w->client.top - oldClient.top;
    if (dx || dy) MoveDescendants(w, dx, dy);
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  bool nowVisible = ReallyVisible(w);
  UpdateOwnDCs();

  // A CS_SAVEBITS window keeps the pixels beneath it while nothing else
  // changes; hiding it puts them back instead of repainting.
  bool restored = false;
  bool screenChanged = moved || sized || !uncovered.Empty() || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW));
  if (screenChanged) {
    // Saved pixels go stale once something else changes on the screen. The window's own survive
    // being shown or hidden, but not a move or resize, since they belong to the old rectangle.
    for (auto& [h, other] : s.windows)
      if (other->bitsSaved && (other.get() != w || moved || sized)) {
        other->bitsSaved = false;
        DisplaySaveScreenBitmap(nullptr, SSB_DISCARD);
      }
  }
  // Comes after the discarding above, so a window that moves while it hides restores nothing and
  // the area is repainted instead.
  if ((flags & SWP_HIDEWINDOW) && w->bitsSaved) {
    w->bitsSaved = false;
    // The driver is told which area goes back, as it was told when saving.
    restored = DisplaySaveScreenBitmap(&w->rect, SSB_RESTORE) != 0;
  }
  // Must happen before the window is erased or painted, or its own pixels would be saved instead
  // of those beneath.
  if ((flags & SWP_SHOWWINDOW) && IsTopLevel(w) && (w->cls->style & CS_SAVEBITS) && nowVisible)
    w->bitsSaved = DisplaySaveScreenBitmap(&w->rect, SSB_SAVE) != 0;

  Region copied;
  // Pixels are reused for a pure move only; a new size or frame can change what belongs at each
  // place.
  if (nowVisible && moved && !sized && !frameChanged && !valid.Empty() && !(flags & SWP_NOREDRAW)) {
    int dx = w->rect.left - oldRect.left, dy = w->rect.top - oldRect.top;
    copied = valid;
    copied.Offset(dx, dy);
    // Clipped to what is visible at the new place, so the copy does not draw over windows in
    // front. This relies on the new rectangle and z-order being stored already.
    copied.Intersect(VisibleRegion(w, false, false, true));
    CopyScreenBits(copied, dx, dy);
  }

  if (!(flags & SWP_NOREDRAW)) {
    Region after = ScreenArea(w);
    // What the window covered before and no longer does: moving one that spans 0 to 100 right by
    // 30 exposes 0 to 30. After a restore those pixels are already back.
    Region exposed = before;
    exposed.Subtract(after);
    if (!exposed.Empty() && !restored) InvalidateScreenArea(W(w->parent), exposed, w);
    if (nowVisible) {
      bool clientSizeChanged = Width(w->client) != Width(oldClient) ||
                               Height(w->client) != Height(oldClient);
      UINT cs = w->cls->style;
      // The cases run from least to most specific reuse: keep the copied pixels, repaint
      // everything, repaint only what was uncovered, or repaint the frame and the added client
      // area.
      if (!copied.Empty()) {
        Region rest(w->rect);
        rest.Subtract(copied);
        if (!rest.Empty()) InvalidateScreenArea(w, rest, nullptr);
      } else if (!wasVisible || moved ||
                 (clientSizeChanged && (cs & (CS_HREDRAW | CS_VREDRAW)))) {
        InvalidateWindow(w, true, true, true);
      } else if (!uncovered.Empty() && !sized && !frameChanged) {
        // Only the z-order changed here, so the part that was already showing is left alone.
        InvalidateScreenArea(w, uncovered, nullptr);
      } else if (sized || frameChanged) {
        InvalidateWindow(w, true, false, false);
        if (clientSizeChanged) {
          // Growing from 100 by 50 to 120 by 50 adds just the strip from 100 to 120. When the
          // client shrinks, the region is empty and no erase is requested.
          Region grown(MakeRect(0, 0, Width(w->client), Height(w->client)));
          grown.Subtract(MakeRect(0, 0, Width(oldClient), Height(oldClient)));
          w->update.Union(grown);
          if (!grown.Empty()) w->erase = true;
        }
      }
    }
  }
  // Reports the rectangle the window really has, not the one requested. It uses w by reference, so
  // w must be looked up again before the call if messages were sent.
  auto changed = [&] {
    RECT rel = RelativeToParent(w, w->rect);
    WINDOWPOS done{hwnd, wp.hwndInsertAfter, rel.left, rel.top,
                   static_cast<int16_t>(Width(w->rect)), static_cast<int16_t>(Height(w->rect)),
                   flags};
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  };
  if (flags & SWP_HIDEWINDOW) {
    // A hidden window hands on the activation, then the focus.
    changed();
    // The change has been made even if the handler destroyed the window, so the result is still
    // TRUE.
    if (!(w = W(hwnd))) return TRUE;
    if (s.active == hwnd) ActivateOtherThan(w);
    if ((w = W(hwnd))) WindowGoing(w);
    return TRUE;
  }
  // A move or resize that keeps the z-order does not activate, unless it also shows the window.
  if (nowVisible && !(flags & SWP_NOACTIVATE) && IsTopLevel(w) &&
      (!(flags & SWP_NOZORDER) || (flags & SWP_SHOWWINDOW)))
    Activate(w, WA_ACTIVE);
  if (!(w = W(hwnd))) return TRUE;
  // Activation comes first and may destroy the window; the erase follows, and the final message is
  // sent last.
  if (nowVisible && !(flags & SWP_NOREDRAW)) EraseNow(w);
  if (!(w = W(hwnd))) return TRUE;
  changed();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns whether the window was visible before, not whether the call succeeded. Changes between
// normal, minimised and maximised set the style bits first and then let SetWindowPos recompute the
// frame; other commands fall through to the shared end.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Wnd* w = W(hwnd);
  if (!w || IsDesktop(w)) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  UINT swp = SWP_NOMOVE | SWP_NOSIZE;
  // Showing a child keeps its place among its siblings; only a maximised
  // one comes to the top.
  UINT keepPlace = (w->style & WS_CHILD) && cmd != SW_SHOWMAXIMIZED ? SWP_NOZORDER : 0;
  bool activate = false;
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
      if (!W(hwnd)) return wasVisible;
      // The comma expression discards the result of SetWindowPos and returns the earlier
      // visibility.
      return SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | swp | SWP_NOZORDER | SWP_NOACTIVATE),
             wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      if (!(w->style & WS_MINIMIZE)) {
        // The normal place is saved only when leaving the normal state. A maximised window that is
        // minimised keeps the one saved earlier, so restoring does not give it the maximised size.
        if (!(w->style & WS_MAXIMIZE)) w->normal = RelativeToParent(w, w->rect);
        w->style &= ~WS_MAXIMIZE;
        w->style |= WS_MINIMIZE;
        POINT p = IconPosition(w);
        RECT r = RelativeToParent(w, MakeRect(p.x, p.y, p.x + GetSystemMetrics(SM_CXICON),
                                              p.y + GetSystemMetrics(SM_CYICON)));
        if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = W(hwnd))) return wasVisible;
        bool act = cmd == SW_SHOWMINIMIZED;
        // Only SW_SHOWMINIMIZED raises and activates the icon; for the other two commands the
        // insertion point is ignored because of SWP_NOZORDER.
        SetWindowPos(hwnd, act ? HWND_TOP : 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | keepPlace |
                         (act ? 0 : SWP_NOACTIVATE | SWP_NOZORDER));
        if (!(w = W(hwnd))) return wasVisible;
        if (cmd == SW_MINIMIZE && S().active == hwnd) ActivateOtherThan(w);
        // An icon must not keep the keyboard focus, whether the window itself or one of its
        // children holds it.
        if (S().focus == hwnd || IsChild(hwnd, S().focus)) SetFocus(0);
        return wasVisible;
      }
      // Already an icon: the shared end then only shows it if it was hidden.
      swp |= SWP_NOZORDER | SWP_NOACTIVATE;
      break;
    }
    case SW_SHOWMAXIMIZED:
      if (!(w->style & WS_MAXIMIZE)) {
        if (!(w->style & WS_MINIMIZE)) w->normal = RelativeToParent(w, w->rect);
        w->style &= ~WS_MINIMIZE;
        w->style |= WS_MAXIMIZE;
        int fx = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 0;
        int fy = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CYFRAME) : 0;
        Wnd* p = W(w->parent);
        MINMAXINFO mmi{};
        // The sizing border is pushed outside the parent's client area. With a border of 4 and a
        // client 640 wide, the window is 648 wide and starts at -4.
        mmi.ptMaxSize = POINT{static_cast<int16_t>(Width(p->client) + 2 * fx),
                              static_cast<int16_t>(Height(p->client) + 2 * fy)};
        mmi.ptMaxPosition = POINT{static_cast<int16_t>(-fx), static_cast<int16_t>(-fy)};
        mmi.ptMinTrackSize = POINT{static_cast<int16_t>(GetSystemMetrics(SM_CXMINTRACK)),
                                   static_cast<int16_t>(GetSystemMetrics(SM_CYMINTRACK))};
        mmi.ptMaxTrackSize = mmi.ptMaxSize;
        // The values above are defaults; the handler's answers are the ones passed to
        // SetWindowPos.
        Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!(w = W(hwnd))) return wasVisible;
        if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!W(hwnd)) return wasVisible;
        SetWindowPos(hwnd, HWND_TOP, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x,
                     mmi.ptMaxSize.y, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
        return wasVisible;
      }
      activate = true;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        // Cleared before SetWindowPos, which would otherwise still treat the window as an icon and
        // skip WM_NCCALCSIZE.
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        // Copied now, because the handler of the next message may destroy the window.
        RECT r = w->normal;
        if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!W(hwnd)) return wasVisible;
        bool act = cmd != SW_SHOWNOACTIVATE;
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | keepPlace | (act ? 0 : SWP_NOACTIVATE));
        return wasVisible;
      }
      activate = cmd != SW_SHOWNOACTIVATE;
      break;
    case SW_SHOW: activate = true; break;
    case SW_SHOWNA:
    default: break;
  }
  // Commands that do not activate leave the z-order alone as well.
  if (!activate) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
  swp |= keepPlace;
  if (!wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!W(hwnd)) return wasVisible;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, swp | SWP_SHOWWINDOW);
  } else if (activate && IsTopLevel(w)) {
    // A visible window has no state to change here; it is only raised and activated.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, swp);
  }
  return wasVisible;
}

void BringWindowToTop(HWND hwnd) {
  // Without SWP_NOACTIVATE this also activates a visible top-level window.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Minimises the window and does not destroy it; child windows are ignored.
void CloseWindow(HWND hwnd) {
  if (Wnd* w = W(hwnd); w && !(w->style & WS_CHILD)) ShowWindow(hwnd, SW_MINIMIZE);
}

BOOL OpenIcon(HWND hwnd) {
  if (!IsIconic(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return TRUE;
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
  Wnd* w = W(hwnd);
  if (w && rect) *rect = w->rect;
}

void GetClientRect(HWND hwnd, LPRECT rect) {
  Wnd* w = W(hwnd);
  // The client area's own origin is its zero point, so left and top are 0 and the other two give
  // the size.
  if (w && rect) *rect = MakeRect(0, 0, Width(w->client), Height(w->client));
}

void ClientToScreen(HWND hwnd, LPPOINT point) {
  Wnd* w = W(hwnd);
  if (!w || !point) return;
  point->x = static_cast<int16_t>(point->x + w->client.left);
  point->y = static_cast<int16_t>(point->y + w->client.top);
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
  Wnd* w = W(hwnd);
  if (!w || !point) return;
  point->x = static_cast<int16_t>(point->x - w->client.left);
  point->y = static_cast<int16_t>(point->y - w->client.top);
}

void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  // A zero handle stands for the desktop, that is, screen coordinates.
  Wnd* a = from ? W(from) : Desktop();
  Wnd* b = to ? W(to) : Desktop();
  if (!a || !b || !points) return;
  // One shift serves all points: from a client starting at 50 to one starting at 20, 30 is added
  // to x.
  int dx = a->client.left - b->client.left, dy = a->client.top - b->client.top;
  for (UINT i = 0; i < count; ++i) {
    points[i].x = static_cast<int16_t>(points[i].x + dx);
    points[i].y = static_cast<int16_t>(points[i].y + dy);
  }
}

void AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  AdjustWindowRectEx(rect, style, menu, 0);
}

void AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return;
  // The client rectangle of a window at 0, 0 of size 1000 gives the frame.
  RECT big = MakeRect(0, 0, 1000, 1000);
  // If the client comes out as 4, 23 to 996, 996, the frame takes 4, 23, 4 and 4. A wanted client
  // of 0, 0 to 100, 100 then becomes -4, -23 to 104, 104.
  RECT c = CalcClientRect(style, exStyle, menu != 0, big);
  *rect = MakeRect(rect->left - c.left, rect->top - c.top, rect->right + (big.right - c.right),
                   rect->bottom + (big.bottom - c.bottom));
}

namespace {

bool Skipped(const std::vector<HWND>* skip, HWND h) {
  return skip && std::find(skip->begin(), skip->end(), h) != skip->end();
}

// Expects p to lie in the client area of w. The first match is the frontmost child, and the search
// goes deeper only while p is in a child's client area; on a frame or an icon it stops there.
Wnd* DeepestAt(Wnd* w, POINT p, const std::vector<HWND>* skip) {
  for (HWND h : w->children) {
    Wnd* c = W(h);
    if (!c || !(c->style & WS_VISIBLE) || !InRect(c->rect, p) || Skipped(skip, h)) continue;
    // A disabled child passes the event to its parent, and siblings behind it are not tried.
    if (c->style & WS_DISABLED) return w;
    if (c->style & WS_MINIMIZE) return c;
    if (InRect(c->client, p)) return DeepestAt(c, p, skip);
    return c;
  }
  return w;
}

}  // namespace

namespace win16::user {
// The window a mouse event at p goes to: the deepest visible, enabled one,
// passing over the windows in skip (those that answered HTTRANSPARENT).
Wnd* WindowAt(POINT p, const std::vector<HWND>* skip) {
  Wnd* d = Desktop();
  for (HWND h : d->children) {
    Wnd* c = W(h);
    if (!c || !(c->style & WS_VISIBLE) || !InRect(c->rect, p) || Skipped(skip, h)) continue;
    // Unlike a disabled child, a disabled top-level window is returned itself, as there is no
    // parent window to take its place.
    if ((c->style & WS_DISABLED) || (c->style & WS_MINIMIZE) || !InRect(c->client, p)) return c;
    return DeepestAt(c, p, skip);
  }
  return d;
}

}  // namespace win16::user

HWND WindowFromPoint(POINT point) {
  Wnd* w = WindowAt(point);
  return w ? w->handle : 0;
}

// Looks at direct children only and, unlike WindowAt, also finds hidden and disabled ones. A point
// outside the parent gives 0; one inside it but on no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  Wnd* p = W(parent);
  if (!p) return 0;
  // The point arrives in client coordinates, while window rectangles are kept in screen
  // coordinates.
  POINT s{static_cast<int16_t>(point.x + p->client.left),
          static_cast<int16_t>(point.y + p->client.top)};
  if (!InRect(p->rect, s)) return 0;
  for (HWND h : p->children)
    if (Wnd* c = W(h); c && InRect(c->rect, s)) return h;
  return parent;
}
