// Window classes.
#include <algorithm>
#include <cstring>

#include "user_internal.h"
#include "win16/charset.h"

namespace win16::user {
namespace {

// Compares without regard to case, by the ANSI character set. Equal lengths are checked first, so
// the loop cannot run past the end of b.
bool SameName(const std::string& a, LPCSTR b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (win16::charset::AnsiUpperChar(a[i]) != win16::charset::AnsiUpperChar(b[i]))
      return false;
  return true;
}

// A class can be named by string or by its atom carried in the pointer's low word, so an atom must
// never be read as a string.
bool Matches(const WndClass& c, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return SameName(c.name, name);
}

}  // namespace

// A program's own classes first, then global ones, then the system's.
WndClass* FindClass(LPCSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  EnsureControlClasses();
  // Each pass goes over the whole list, so the order of the passes decides between classes of the
  // same name, not the order of registration.
  auto& classes = S().classes;
  for (auto& c : classes)
    if (!c->system && !(c->style & CS_GLOBALCLASS) && c->instance == instance && Matches(*c, name))
      return c.get();
  for (auto& c : classes)
    if (!c->system && (c->style & CS_GLOBALCLASS) && Matches(*c, name)) return c.get();
  for (auto& c : classes)
    if (c->system && Matches(*c, name)) return c.get();
  // A class registered by another instance of the same module is visible
  // too, the way a program's classes outlive its first instance.
  for (auto& c : classes)
    if (!c->system && Matches(*c, name)) return c.get();
  return nullptr;
}

}  // namespace win16::user

using namespace win16::user;

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc)
    return 0;
  // Extra bytes are limited to 0 to 40, for the class and for each window.
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40 || wc->cbWndExtra > 40)
    return 0;
  // Only this instance's own classes clash. A program may reuse a system class's name, and
  // FindClass then finds the program's class first.
  for (auto& c : S().classes)
    if (!c->system && c->instance == wc->hInstance && Matches(*c, wc->lpszClassName)) return 0;
  auto c = std::make_unique<WndClass>();
  c->name = wc->lpszClassName;
  c->atom = S().nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // A numeric menu name is kept as text: resource 5 becomes "#5", and GetClassInfo hands it back
  // in that form.
  if (wc->lpszMenuName)
    c->menuName = IS_INTRESOURCE(wc->lpszMenuName)
                      ? "#" + std::to_string(reinterpret_cast<uintptr_t>(wc->lpszMenuName))
                      : wc->lpszMenuName;
  c->extra.assign(wc->cbClsExtra, 0);
  // Read before the move below leaves c empty.
  ATOM atom = c->atom;
  S().classes.push_back(std::move(c));
  return atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
  auto& classes = S().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    WndClass& c = **it;
    if (c.system || c.instance != instance || !Matches(c, className)) continue;
    // Windows point at their class through cls, so it cannot go while one of them exists.
    if (c.windows > 0) return FALSE;
    classes.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc) {
  WndClass* c = FindClass(className, instance);
  if (!c || !wc) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // Both names point into the class's own strings and are good only while the class stays
  // registered.
  wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
  wc->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  Wnd* w = W(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // Cuts the name to leave room for the terminator: "BUTTON" with size 5 gives "BUTT" and returns
  // 4.
  int n = static_cast<int>(std::min<size_t>(w->cls->name.size(), size - 1));
  std::memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return n;
}

namespace {

// Gives the field's address so that reading and writing share one table. The style and the two
// sizes are handled by the callers, and SetClassWord leaves the sizes unchanged.
WORD* ClassWordField(WndClass* c, int index) {
  switch (index) {
    case GCW_HBRBACKGROUND: return &c->background;
    case GCW_HCURSOR: return &c->cursor;
    case GCW_HICON: return &c->icon;
    case GCW_HMODULE: return &c->instance;
    case GCW_ATOM: return &c->atom;
    default: return nullptr;
  }
}

}  // namespace

WORD GetClassWord(HWND hwnd, int index) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  if (index >= 0) {
    // The whole word must fit: with 4 extra bytes the last valid index is 2.
    if (index + 2 > c->clsExtra) return 0;
    return MAKEWORD(c->extra[index], c->extra[index + 1]);
  }
  if (index == GCW_STYLE) return static_cast<WORD>(c->style);
  if (index == GCW_CBWNDEXTRA) return static_cast<WORD>(c->wndExtra);
  if (index == GCW_CBCLSEXTRA) return static_cast<WORD>(c->clsExtra);
  WORD* f = ClassWordField(c, index);
  return f ? *f : 0;
}

// Changes the class itself, so every window of the class sees the new value. An index that is not
// accepted changes nothing.
WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  WORD old = GetClassWord(hwnd, index);
  if (index >= 0) {
    if (index + 2 > c->clsExtra) return 0;
    c->extra[index] = LOBYTE(value);
    c->extra[index + 1] = HIBYTE(value);
  } else if (index == GCW_STYLE) {
    c->style = value;
  } else if (WORD* f = ClassWordField(c, index)) {
    *f = value;
  }
  return old;
}

LONG GetClassLong(HWND hwnd, int index) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  if (index == GCL_WNDPROC) return static_cast<LONG>(w->cls->proc.Address());
  // The low word comes first: bytes 78 56 34 12 read as 0x12345678.
  if (index >= 0 && index + 4 <= w->cls->clsExtra)
    return static_cast<LONG>(MAKELONG(GetClassWord(hwnd, index), GetClassWord(hwnd, index + 2)));
  return 0;
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  LONG old = GetClassLong(hwnd, index);
  if (index == GCL_WNDPROC) {
    // Code that tells a control by its class procedure, such as IsPushButton, no longer recognises
    // the class once this is replaced.
    w->cls->proc = WNDPROC::FromAddress(static_cast<DWORD>(value));
  } else if (index >= 0 && index + 4 <= w->cls->clsExtra) {
    SetClassWord(hwnd, index, LOWORD(value));
    SetClassWord(hwnd, index + 2, HIWORD(value));
  }
  return old;
}
