// Device contexts of windows and the visible regions behind them.
#include <algorithm>

#include "user_internal.h"

namespace win16::user {

// Windows above w in its parent's list that share its screen area clip it
// when it (or, for top-level windows, always) clips siblings; children
// clip it when asked.
Region VisibleRegion(Wnd* w, bool client, bool clipChildren, bool clipSiblings) {
  if (!ReallyVisible(w)) return Region();
  Region r(client ? w->client : w->rect);
  for (Wnd* c = w; c && !IsDesktop(c); c = W(c->parent)) {
    Wnd* p = W(c->parent);
    if (!p) break;
    r.Intersect(p->client);
    bool clip = IsTopLevel(c) || (c == w ? clipSiblings : (c->style & WS_CLIPSIBLINGS) != 0);
    if (clip) {
      for (HWND h : p->children) {
        if (h == c->handle) break;
        Wnd* s = W(h);
        if (s && (s->style & WS_VISIBLE)) r.Subtract(s->rect);
      }
    }
    if (r.Empty()) return r;
  }
  if (clipChildren) {
    for (HWND h : w->children) {
      Wnd* k = W(h);
      if (k && (k->style & WS_VISIBLE)) r.Subtract(k->rect);
    }
  }
  return r;
}

HDC AcquireDC(Wnd*, bool, const Region*) { return 0; }

void UpdateOwnDCs() {}

void FreeWindowDCs(Wnd*) {}

LRESULT EraseBackground(Wnd* w, HDC hdc) {
  if (!w->cls->background) return 0;
  (void)hdc;
  return 1;
}

void DrawTrackFrame(const RECT&) {}

void PaintDesktop() {
  Wnd* d = Desktop();
  d->update.Clear();
  d->erase = false;
  d->frameDirty = false;
}

void DrawNonClient(Wnd*) {}

int ReleaseDCImpl(HWND, HDC hdc) { return hdc ? 1 : 0; }

int ExcludeUpdateRgnImpl(HDC, HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  return w->update.Empty() ? 1 : w->update.IsRect() ? 2 : 3;
}

}  // namespace win16::user

using namespace win16::user;

HDC GetDC(HWND hwnd) {
  Wnd* w = hwnd ? W(hwnd) : Desktop();
  return w ? AcquireDC(w, false, nullptr) : 0;
}

HDC GetWindowDC(HWND hwnd) {
  Wnd* w = hwnd ? W(hwnd) : Desktop();
  return w ? AcquireDC(w, true, nullptr) : 0;
}

int ReleaseDC(HWND hwnd, HDC hdc) { return win16::CallExport<&ReleaseDCImpl>(hwnd, hdc); }

int ExcludeUpdateRgn(HDC hdc, HWND hwnd) {
  return win16::CallExport<&ExcludeUpdateRgnImpl>(hdc, hwnd);
}

HWND WindowFromDC(HDC) { return 0; }

BOOL LockWindowUpdate(HWND) { return TRUE; }
