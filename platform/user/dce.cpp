// Device contexts of windows. A window DC is a display DC whose origin and
// visible region (screen coordinates, after z-order and the clipping
// styles) USER sets through GDI. Cache DCs are made for each GetDC and
// deleted by ReleaseDC; CS_OWNDC and CS_CLASSDC DCs stay, and their
// visible regions follow the window wherever it moves.
#include <algorithm>

#include "user_internal.h"
#include "win16/gdi.h"

namespace win16::user {
namespace {

enum class DcKind { Cache, Own, Class };

struct DcInfo {
  HWND hwnd;
  bool window;  // whole window rather than client
  DcKind kind;
};

std::map<HDC, DcInfo>& Dcs() {
  static auto* m = new std::map<HDC, DcInfo>;
  return *m;
}

// System colour brushes handed out by WM_CTLCOLOR; GDI drops them at the
// end of a session.
std::map<int, std::pair<COLORREF, HBRUSH>>& ColorBrushes() {
  static auto* m = new std::map<int, std::pair<COLORREF, HBRUSH>>;
  return *m;
}

void ResetDcs() {
  Dcs().clear();
  ColorBrushes().clear();
}

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetDcs);
  return true;
}();

HRGN ToGdi(const Region& r) {
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& rc : r.Rects()) {
    HRGN piece = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
    CombineRgn(rgn, rgn, piece, RGN_OR);
    DeleteObject(piece);
  }
  return rgn;
}

struct DcFlags {
  bool clipChildren;
  bool clipSiblings;
  bool parentClip;  // the parent's visible area, not the window's own
};

DcFlags DefaultFlags(Wnd* w) {
  return DcFlags{(w->style & WS_CLIPCHILDREN) != 0 || IsDesktop(w), (w->style & WS_CLIPSIBLINGS) != 0,
                 (w->cls->style & CS_PARENTDC) != 0 && (w->style & WS_CHILD)};
}

// Sets origin and visible region of a DC for w.
void Prepare(HDC hdc, Wnd* w, bool window, const Region* clip, DcFlags f) {
  Region vis;
  Wnd* p = W(w->parent);
  if (f.parentClip && p && ReallyVisible(w)) {
    vis = VisibleRegion(p, true, false, (p->style & WS_CLIPSIBLINGS) != 0);
  } else {
    vis = VisibleRegion(w, !window, f.clipChildren, f.clipSiblings);
  }
  if (clip) vis.Intersect(*clip);
  const RECT& o = window ? w->rect : w->client;
  SetDCOrg(hdc, o.left, o.top);
  HRGN rgn = ToGdi(vis);
  SelectVisRgn(hdc, rgn);
  DeleteObject(rgn);
}

void Prepare(HDC hdc, Wnd* w, bool window, const Region* clip) {
  Prepare(hdc, w, window, clip, DefaultFlags(w));
}

HDC NewDisplayDC() { return CreateDC("DISPLAY", nullptr, nullptr, nullptr); }

}  // namespace

// Windows above w in its parent's list clip it when it (or, for top-level
// windows, always) clips siblings; its children clip it when asked.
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

HDC AcquireDC(Wnd* w, bool window, const Region* clip) {
  UINT cs = w->cls->style;
  HDC hdc = 0;
  DcKind kind = DcKind::Cache;
  if (!window && (cs & CS_OWNDC)) {
    if (!w->ownDC) w->ownDC = NewDisplayDC();
    hdc = w->ownDC;
    kind = DcKind::Own;
  } else if (!window && (cs & CS_CLASSDC)) {
    if (!w->cls->classDC) w->cls->classDC = NewDisplayDC();
    hdc = w->cls->classDC;
    kind = DcKind::Class;
  } else {
    hdc = NewDisplayDC();
  }
  if (!hdc) return 0;
  Dcs()[hdc] = DcInfo{w->handle, window, kind};
  Prepare(hdc, w, window, clip);
  return hdc;
}

void UpdateOwnDCs() {
  for (auto& [hdc, info] : Dcs()) {
    if (info.kind == DcKind::Cache) continue;
    if (Wnd* w = W(info.hwnd)) Prepare(hdc, w, info.window, nullptr);
  }
}

void FreeWindowDCs(Wnd* w) {
  auto& dcs = Dcs();
  for (auto it = dcs.begin(); it != dcs.end();) {
    if (it->second.hwnd != w->handle) {
      ++it;
      continue;
    }
    if (it->second.kind == DcKind::Class) {
      it->second.hwnd = 0;  // stays with the class
      ++it;
      continue;
    }
    DeleteDC(it->first);
    it = dcs.erase(it);
  }
  w->ownDC = 0;
}

int ReleaseDCImpl(HWND, HDC hdc) {
  auto& dcs = Dcs();
  auto it = dcs.find(hdc);
  if (it == dcs.end()) return 0;
  if (it->second.kind == DcKind::Cache) {
    DeleteDC(hdc);
    dcs.erase(it);
  } else if (Wnd* w = W(it->second.hwnd)) {
    // An own DC gets its whole visible region back after painting.
    Prepare(hdc, w, it->second.window, nullptr);
  }
  return 1;
}

int ExcludeUpdateRgnImpl(HDC hdc, HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w) return ERROR;
  for (const RECT& r : w->update.Rects()) ExcludeVisRect(hdc, r.left, r.top, r.right, r.bottom);
  RECT box;
  return GetClipBox(hdc, &box);
}

HBRUSH BrushFor(HBRUSH brush, bool* temporary) {
  *temporary = false;
  if (brush && brush <= COLOR_ENDCOLORS + 1) {
    *temporary = true;
    return CreateSolidBrush(GetSysColor(brush - 1));
  }
  return brush;
}

HBRUSH SysColorBrush(int index) {
  COLORREF c = GetSysColor(index);
  auto& [color, brush] = ColorBrushes()[index];
  if (!brush || color != c) {
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(c);
    color = c;
  }
  return brush;
}

LRESULT EraseBackground(Wnd* w, HDC hdc) {
  if (!w->cls->background || !hdc) return 0;
  bool temporary;
  HBRUSH brush = BrushFor(w->cls->background, &temporary);
  RECT r = MakeRect(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
  FillRect(hdc, &r, brush);
  if (temporary) DeleteObject(brush);
  return 1;
}

// The outline of a window being moved or sized, inverted on the screen.
void DrawTrackFrame(const RECT& r) {
  HDC hdc = NewDisplayDC();
  if (!hdc) return;
  const int t = 3;
  HGDIOBJ old = SelectObject(hdc, GetStockObject(GRAY_BRUSH));
  // The driver's fast frame first; without one, four pattern blits.
  if (!FastWindowFrame(hdc, &r, t, t, PATINVERT)) {
    int w = r.right - r.left, h = r.bottom - r.top;
    PatBlt(hdc, r.left, r.top, w, t, PATINVERT);
    PatBlt(hdc, r.left, r.bottom - t, w, t, PATINVERT);
    PatBlt(hdc, r.left, r.top + t, t, h - 2 * t, PATINVERT);
    PatBlt(hdc, r.right - t, r.top + t, t, h - 2 * t, PATINVERT);
  }
  SelectObject(hdc, old);
  DeleteDC(hdc);
}

void CopyScreenBits(const Region& dest, int dx, int dy) {
  if (dest.Empty()) return;
  HDC hdc = NewDisplayDC();
  if (!hdc) return;
  HRGN rgn = ToGdi(dest);
  SelectVisRgn(hdc, rgn);
  DeleteObject(rgn);
  RECT b = dest.Box();
  BitBlt(hdc, b.left, b.top, b.right - b.left, b.bottom - b.top, hdc, b.left - dx, b.top - dy, SRCCOPY);
  DeleteDC(hdc);
}

void PaintDesktop() {
  Wnd* d = Desktop();
  if (d->update.Empty()) return;
  Region clip = d->update;
  d->update.Clear();
  d->erase = false;
  d->frameDirty = false;
  HDC hdc = AcquireDC(d, false, &clip);
  if (!hdc) return;
  Send(d->handle, WM_ERASEBKGND, hdc, 0);
  ReleaseDC(d->handle, hdc);
}

}  // namespace win16::user

using namespace win16::user;

namespace {

// The screen's DC, GetDC(NULL): the whole screen, over every window.
HDC ScreenDC() {
  Wnd* d = Desktop();
  HDC hdc = NewDisplayDC();
  if (!hdc) return 0;
  Dcs()[hdc] = DcInfo{d->handle, false, DcKind::Cache};
  Prepare(hdc, d, false, nullptr, DcFlags{false, false, false});
  return hdc;
}

}  // namespace

HDC GetDC(HWND hwnd) {
  if (!hwnd) return ScreenDC();
  Wnd* w = W(hwnd);
  return w ? AcquireDC(w, false, nullptr) : 0;
}

HDC GetDCEx(HWND hwnd, HRGN clipRgn, DWORD flags) {
  Wnd* w = hwnd ? W(hwnd) : Desktop();
  if (!w) return 0;
  bool window = (flags & DCX_WINDOW) != 0;
  if (!(flags & DCX_CACHE) && !(flags & (DCX_EXCLUDERGN | DCX_INTERSECTRGN)))
    return AcquireDC(w, window, nullptr);
  HDC hdc = NewDisplayDC();
  if (!hdc) return 0;
  Dcs()[hdc] = DcInfo{w->handle, window, DcKind::Cache};
  Region clip;
  const Region* limit = nullptr;
  if (clipRgn && (flags & (DCX_EXCLUDERGN | DCX_INTERSECTRGN))) {
    // The region is in the window's (or client's) coordinates.
    clip = RegionFromGdi(clipRgn);
    const RECT& o = window ? w->rect : w->client;
    clip.Offset(o.left, o.top);
    if (flags & DCX_EXCLUDERGN) {
      Region all(window ? w->rect : w->client);
      all.Subtract(clip);
      clip = all;
    }
    limit = &clip;
  }
  DcFlags f{(flags & DCX_CLIPCHILDREN) != 0, (flags & DCX_CLIPSIBLINGS) != 0,
            (flags & DCX_PARENTCLIP) != 0 && (w->style & WS_CHILD)};
  Prepare(hdc, w, window, limit, f);
  return hdc;
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return ScreenDC();
  Wnd* w = W(hwnd);
  return w ? AcquireDC(w, true, nullptr) : 0;
}

int ReleaseDC(HWND hwnd, HDC hdc) { return win16::CallExport<&ReleaseDCImpl>(hwnd, hdc); }

int ExcludeUpdateRgn(HDC hdc, HWND hwnd) {
  return win16::CallExport<&ExcludeUpdateRgnImpl>(hdc, hwnd);
}

HWND WindowFromDC(HDC hdc) {
  auto it = Dcs().find(hdc);
  return it == Dcs().end() ? 0 : it->second.hwnd;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

void win16::user::SystemPaletteChanged(HDC hdc) {
  // Only a window's realisation is news; the others learn which one it was.
  HWND hwnd = WindowFromDC(hdc);
  if (W(hwnd)) SendMessage(HWND_BROADCAST, WM_PALETTECHANGED, hwnd, 0);
}

namespace {

// The active window and its children realise in the foreground; DCs of no
// window choose for themselves.
bool MayTakeForeground(HDC hdc) {
  HWND hwnd = WindowFromDC(hdc);
  if (!W(hwnd)) return true;
  HWND active = S().active;
  return active && (hwnd == active || IsChild(active, hwnd));
}

[[maybe_unused]] const bool kPaletteHooks = [] {
  win16::gdi::PaletteHooks hooks;
  hooks.mayTakeForeground = &MayTakeForeground;
  hooks.systemPaletteChanged = &win16::user::SystemPaletteChanged;
  win16::gdi::SetPaletteHooks(hooks);
  return true;
}();

}  // namespace
