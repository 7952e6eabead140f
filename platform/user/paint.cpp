// Update regions and painting: WM_PAINT comes from the update region when
// the queue has nothing else; BeginPaint sends WM_NCPAINT and
// WM_ERASEBKGND as needed and validates.
#include <algorithm>

#include "user_internal.h"
#include "win16/gdi.h"
#include "win16/gdiview.h"

namespace win16::user {
namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Adds a screen area to a window: the client part to its update region,
// the rest marks its frame; then its visible children when asked.
void AddScreenArea(Wnd* w, const Region& area, bool erase, bool children) {
  // The copy leaves the caller's area intact for the siblings that share it. When nothing of it
  // falls inside the window the walk stops here, so descendants of an untouched window are not
  // visited.
  Region inWindow = area;
  inWindow.Intersect(w->rect);
  if (inWindow.Empty()) return;
  Region client = inWindow;
  client.Intersect(w->client);
  Region frame = inWindow;
  // The frame has no region of its own, just a flag. With rect (10,10,110,110), client
  // (14,30,106,106) and area (10,10,50,50), the top and left edges set frameDirty and
  // (14,30,50,50) goes to the update region.
  frame.Subtract(w->client);
  if (!frame.Empty()) w->frameDirty = true;
  if (!client.Empty()) {
    // w->update is kept in client coordinates while rect, client and area are screen ones, so
    // (14,30,50,50) is stored as (0,0,36,20).
    client.Offset(-w->client.left, -w->client.top);
    w->update.Union(client);
    if (erase) w->erase = true;
  }
  // The desktop does not pass the area down; callers that want the top-level windows too walk them
  // themselves.
  if (IsDesktop(w)) return;
  if (children) {
    for (HWND h : w->children) {
      Wnd* c = W(h);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      // A child cannot show outside its parent's client area, so damage to the parent's frame must
      // not reach it.
      Region part = inWindow;
      part.Intersect(w->client);
      // Below the first level the flag stays true, so WS_CLIPCHILDREN on a deeper window does not
      // stop the walk.
      AddScreenArea(c, part, erase, true);
    }
  }
}

void ClientToScreenRegion(Wnd* w, Region* r) { r->Offset(w->client.left, w->client.top); }

// Invalidates a screen region of w with the RedrawWindow rules: children
// share it unless the window clips them.
void Invalidate(Wnd* w, const Region& screen, bool erase, bool allChildren, bool noChildren) {
  // noChildren beats allChildren; with neither, the WS_CLIPCHILDREN style decides.
  bool children = !noChildren && (allChildren || !(w->style & WS_CLIPCHILDREN));
  AddScreenArea(w, screen, erase, children);
  if (IsDesktop(w)) PaintDesktop();
}

// clientArea is in client coordinates; null means the whole window and also cancels a pending
// internal paint, which a partial validation leaves alone.
void ValidateWindow(Wnd* w, const Region* clientArea) {
  if (!clientArea) {
    w->update.Clear();
    w->internalPaint = false;
  } else {
    w->update.Subtract(*clientArea);
  }
  // The erase request belongs to the update region and would otherwise survive into a later,
  // unrelated invalidation.
  if (w->update.Empty()) w->erase = false;
}

// Depth-first search in child order for the next window owed a WM_PAINT. The window passed in is
// not tested itself, just what lies below it.
Wnd* FindPaint(Wnd* w, HTASK task, HWND filter) {
  for (HWND h : w->children) {
    Wnd* c = W(h);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    bool mine = c->task == task && (!filter || h == filter || IsChild(filter, h));
    // A window with a dirty frame but nothing to paint inside would get no WM_PAINT, and so no
    // BeginPaint to draw its frame; WM_NCPAINT is sent from here instead.
    if (mine && c->frameDirty && c->update.Empty() && !c->internalPaint) SendNcPaint(c);
    // The WM_NCPAINT handler may have destroyed the window, so the handle is looked up again
    // before use.
    if (!(c = W(h))) continue;
    if (mine && (!c->update.Empty() || c->internalPaint)) return c;
    // Children are searched even when this window is not a match, since a descendant may belong to
    // the task or be the filter window.
    if (Wnd* d = FindPaint(c, task, filter)) return d;
  }
  return nullptr;
}

void ToGdi(const Region& r, HRGN rgn) {
  // The caller's region object is refilled in place so its handle stays good: it is emptied first,
  // then the rectangles are ORed in.
  SetRectRgn(rgn, 0, 0, 0, 0);
  for (const RECT& rc : r.Rects()) {
    HRGN piece = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
    CombineRgn(rgn, rgn, piece, RGN_OR);
    DeleteObject(piece);
  }
}

int RegionType(const Region& r) {
  return r.Empty() ? NULLREGION : r.IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

void InvalidateWindow(Wnd* w, bool frame, bool erase, bool children) {
  Region r(frame ? w->rect : w->client);
  AddScreenArea(w, r, erase, children);
  // A window whose client fills its whole rect leaves no frame part for AddScreenArea to find, so
  // the flag is set here regardless.
  if (frame) w->frameDirty = true;
  if (IsDesktop(w)) PaintDesktop();
}

void InvalidateScreenArea(Wnd* scope, const Region& area, Wnd* below) {
  if (!scope) return;
  // With below null all visible children take the area; otherwise just those after it in the child
  // list do. If below is not in the list, no child is touched.
  bool after = below == nullptr;
  for (HWND h : scope->children) {
    if (!after) {
      after = below && h == below->handle;
      continue;
    }
    Wnd* c = W(h);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    AddScreenArea(c, area, true, true);
  }
  // The children were dealt with above, so scope takes the area for itself alone.
  Invalidate(scope, area, true, false, true);
}

void SendNcPaint(Wnd* w) {
  if (!w->frameDirty) return;
  // Cleared before sending, so a handler that dirties the frame again is not overruled and a
  // nested call does not send twice.
  w->frameDirty = false;
  Send(w->handle, WM_NCPAINT, 1, 0);
}

// The frame and background of a window that just appeared or moved are
// drawn at once; its client waits for WM_PAINT.
void EraseNow(Wnd* w) {
  // Another task's window is left alone together with its children; that task draws it when it
  // reads its own queue.
  if (w->task && w->task != GetCurrentTask()) return;
  HWND h = w->handle;
  SendNcPaint(w);
  // Any Send may run code that destroys the window, hence the fresh lookup after each one here.
  if (!(w = W(h))) return;
  if (w->erase && !w->update.Empty()) {
    // Cleared first so that an invalidation made by the handler can set it again. The update
    // region stays, so WM_PAINT still follows.
    w->erase = false;
    Region clip = w->update;
    ClientToScreenRegion(w, &clip);
    HDC hdc = AcquireDC(w, false, &clip);
    bool erased = Send(h, WM_ERASEBKGND, hdc, 0) != 0;
    if (hdc) ReleaseDC(h, hdc);
    // A handler that returned zero did not erase; the flag goes back so that BeginPaint asks once
    // more.
    if ((w = W(h)) && !erased) w->erase = true;
  }
  if (!(w = W(h))) return;
  // Handlers may create, destroy or reorder children, so the walk uses a copy of the list and
  // looks up each handle.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids)
    if (Wnd* c = W(k); c && (c->style & WS_VISIBLE)) EraseNow(c);
}

bool TakePaintMessage(Queue* q, HWND filter, MSG* msg) {
  // Nothing is taken off a queue: the same window is found again until its update region and
  // internalPaint are cleared, which is why there is no remove argument.
  Wnd* w = FindPaint(Desktop(), q->task, filter);
  if (!w) return false;
  *msg = MSG{w->handle, WM_PAINT, 0, 0, win16::clock::Now(), CursorPos()};
  return true;
}

void InvalidateRectImpl(HWND hwnd, LPCRECT rect, BOOL erase) {
  RedrawWindow(hwnd, rect, 0, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

void EndPaintImpl(HWND hwnd, const PAINTSTRUCT* ps) {
  // BeginPaint has already validated the window, so the DC is all that is left to give back.
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
}

void RepaintScreenImpl() {
  Wnd* d = Desktop();
  InvalidateWindow(d, true, true, false);
  // Two passes over a copied list: first the windows are marked, then they are painted. Painting
  // runs window procedures, which may change the desktop's children.
  std::vector<HWND> tops = d->children;
  for (HWND h : tops)
    if (Wnd* w = W(h); w && (w->style & WS_VISIBLE)) InvalidateWindow(w, true, true, true);
  for (HWND h : tops)
    if (W(h) && (W(h)->style & WS_VISIBLE)) UpdateWindow(h);
}

}  // namespace win16::user

using namespace win16::user;

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  win16::CallExport<&InvalidateRectImpl>(hwnd, rect, erase);
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) { win16::CallExport<&EndPaintImpl>(hwnd, ps); }

void RepaintScreen() { win16::CallExport<&RepaintScreenImpl>(); }

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags) {
  Wnd* w = hwnd ? W(hwnd) : Desktop();
  if (!w) return FALSE;
  // This path returns early, so rect, region and the remaining flags have no effect on it.
  // Children of the desktop are marked one by one because AddScreenArea does not descend from it.
  if (!hwnd && (flags & RDW_INVALIDATE)) {
    // Every window, as InvalidateRect(NULL) asks.
    InvalidateWindow(w, true, (flags & RDW_ERASE) != 0, false);
    for (HWND h : w->children)
      if (Wnd* c = W(h); c && (c->style & WS_VISIBLE))
        InvalidateWindow(c, true, (flags & RDW_ERASE) != 0, true);
    return TRUE;
  }
  // Held in screen coordinates. A region takes precedence over a rectangle, and both arrive in
  // client coordinates: with the client at x = 100, a rectangle from 0 to 20 becomes 100 to 120,
  // then is clipped to the client.
  Region area;
  if (region) {
    area = RegionFromGdi(region);
    area.Offset(w->client.left, w->client.top);
    area.Intersect(w->client);
  } else if (rect) {
    RECT r = *rect;
    OffsetRect(&r, w->client.left, w->client.top);
    area = Region(Intersection(r, w->client));
  } else {
    area = Region((flags & RDW_FRAME) ? w->rect : w->client);
  }
  bool all = (flags & RDW_ALLCHILDREN) != 0, none = (flags & RDW_NOCHILDREN) != 0;
  if (flags & RDW_INVALIDATE) {
    if (ReallyVisible(w) || !IsDesktop(w)) Invalidate(w, area, (flags & RDW_ERASE) != 0, all, none);
    // Needed when the area lies wholly in the client, where AddScreenArea would not mark the
    // frame.
    if (flags & RDW_FRAME) w->frameDirty = true;
  }
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
  if (flags & RDW_VALIDATE) {
    Region c = area;
    c.Offset(-w->client.left, -w->client.top);
    // Without a rectangle or region this passes null, so internalPaint is dropped along with the
    // whole update region.
    ValidateWindow(w, (rect || region) ? &c : nullptr);
    if (flags & RDW_NOFRAME) w->frameDirty = false;
    if (!none && (all || !(w->style & WS_CLIPCHILDREN)))
      ForEachDescendant(w, [&](Wnd* d) {
        // The area goes back to screen form for each descendant because each has its own client
        // origin.
        Region dc = area;
        dc.Offset(-d->client.left, -d->client.top);
        ValidateWindow(d, &dc);
      });
  }
  // Comes after invalidation, so RDW_NOERASE wins over RDW_ERASE in the same call.
  if (flags & RDW_NOERASE) w->erase = false;
  // Painting comes last because it runs window procedures, after which w may be gone. UpdateWindow
  // takes precedence over EraseNow when both flags are given.
  if (flags & RDW_UPDATENOW) UpdateWindow(w->handle);
  else if (flags & RDW_ERASENOW) EraseNow(w);
  return TRUE;
}

void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  // A null region invalidates the whole client area.
  RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

void ValidateRect(HWND hwnd, LPCRECT rect) {
  Wnd* w = W(hwnd);
  if (!w) return;
  if (!rect) {
    ValidateWindow(w, nullptr);
    return;
  }
  // The rectangle is already in client coordinates, as the update region is, so no offset is
  // applied.
  Region r(*rect);
  ValidateWindow(w, &r);
}

void ValidateRgn(HWND hwnd, HRGN region) {
  if (!region) ValidateRect(hwnd, nullptr);
  else RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE);
}

void UpdateWindow(HWND hwnd) {
  Wnd* w = W(hwnd);
  // Painting straight away makes no sense for a window that cannot be seen; its update region is
  // kept for later.
  if (!w || !ReallyVisible(w)) return;
  SendNcPaint(w);
  if (!(w = W(hwnd))) return;
  // Sent directly, bypassing the queue and its order. A handler that does not validate leaves the
  // region in place, and WM_PAINT will come again from the queue.
  if (!w->update.Empty() || w->internalPaint) Send(hwnd, WM_PAINT, 0, 0);
  if (!(w = W(hwnd))) return;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids)
    if (Wnd* c = W(k); c && (c->style & WS_VISIBLE)) UpdateWindow(k);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Wnd* w = W(hwnd);
  if (!w) return FALSE;
  // EraseNow also sends a pending WM_NCPAINT and goes on to the visible children; the window may
  // not survive it.
  if (erase && w->erase) EraseNow(w);
  if (!(w = W(hwnd))) return FALSE;
  // The bounding box in client coordinates, all zeros when nothing is invalid, which makes the
  // result FALSE.
  RECT box = w->update.Box();
  if (rect) *rect = box;
  return !RectEmpty(box);
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  Wnd* w = W(hwnd);
  if (!w) return ERROR;
  if (erase && w->erase) EraseNow(w);
  if (!(w = W(hwnd))) return ERROR;
  // With no region to fill, the caller still learns the type of the update region.
  if (region) ToGdi(w->update, region);
  return RegionType(w->update);
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Wnd* w = W(hwnd);
  if (!w || !ps) return 0;
  *ps = PAINTSTRUCT{};
  SendNcPaint(w);
  if (!(w = W(hwnd))) return 0;
  // Region and erase flag are copied because ValidateWindow clears both. Validating before
  // WM_ERASEBKGND means that whatever the handler invalidates is kept for the next WM_PAINT.
  Region update = w->update;
  bool erase = w->erase;
  ValidateWindow(w, nullptr);
  ps->rcPaint = update.Box();
  Region clip = update;
  // rcPaint is reported in client coordinates, but the DC is clipped by a screen region.
  clip.Offset(w->client.left, w->client.top);
  HDC hdc = AcquireDC(w, false, &clip);
  ps->hdc = hdc;
  // fErase is TRUE when an erase was due and the handler did not do it, leaving the background to
  // the caller.
  if (erase) ps->fErase = Send(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
  return hdc;
}

// The pixels move with ScrollDC; what it uncovers becomes invalid.
void ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip) {
  Wnd* w = W(hwnd);
  if (!w) return;
  RECT area = scroll ? *scroll : MakeRect(0, 0, Width(w->client), Height(w->client));
  if (clip) area = Intersection(area, *clip);
  // Pending updates inside the area move with the pixels.
  Region moved = w->update;
  // With an area 100 high and dy = -20, a pending (0,50,10,60) becomes (0,30,10,40). It is removed
  // from its old place first, and what moves out of the area is dropped.
  moved.Intersect(area);
  w->update.Subtract(area);
  moved.Offset(dx, dy);
  moved.Intersect(area);
  w->update.Union(moved);
  HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  if (HDC hdc = GetDC(hwnd)) {
    ScrollDC(hdc, dx, dy, scroll, clip, uncovered, nullptr);
    ReleaseDC(hwnd, hdc);
  }
  Region bare = RegionFromGdi(uncovered);
  DeleteObject(uncovered);
  // A window that is not visible has no pixels to move, so the whole area must be drawn anew.
  if (!ReallyVisible(w)) bare = Region(area);
  w->update.Union(bare);
  if (!bare.Empty()) w->erase = true;
  // Children move just when the whole window scrolls. Rectangles are stored in screen coordinates,
  // so their descendants have to be shifted too.
  if (!scroll) {
    for (HWND h : w->children)
      if (Wnd* c = W(h)) {
        OffsetRect(&c->rect, dx, dy);
        OffsetRect(&c->client, dx, dy);
        MoveDescendants(c, dx, dy);
      }
    UpdateOwnDCs();
  }
}
