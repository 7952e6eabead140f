// Menus: the handle table, building and editing menus, item state, menu
// resources and the system menu.
#include <algorithm>
#include <cstring>
#include <map>

#include "menu_internal.h"
#include "win16/charset.h"

namespace win16::user {
namespace {

// Keeps menus in a table keyed by handle, and builds, edits and queries them through that table. A
// popup is a table entry of its own, and the item that opens it stores just the handle, so taking
// an item out and destroying its popup are separate steps. New menus get their handle from
// NewMenu, new items are put together by MakeItem, and FindItem turns a position or command id
// into an item for the editing and state functions. Item pointers go stale once the vector that
// holds them is edited, so code looks the item up again or reads what it needs first.
struct Menus {
  std::map<HMENU, Menu> table;
  HMENU next = 0x2000;
};

// Created on first use and never freed, so it can be reached during static initialisation and at
// exit.
Menus& M() {
  static auto* m = new Menus;
  return *m;
}

// Drops the whole table and starts handles at 0x2000 again, so a handle kept across sessions may
// later name a different menu.
void ResetMenus() { M() = Menus{}; }

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetMenus);
  return true;
}();

// Handles go up in steps of two: 0x2000, 0x2002 and so on. Values still in the table are skipped,
// and so is zero, which stands for "no menu".
HMENU NewMenu(bool popup) {
  Menus& m = M();
  HMENU h = m.next;
  while (m.table.count(h) || h == 0) h = static_cast<HMENU>(h + 2);
  m.next = static_cast<HMENU>(h + 2);
  m.table[h].popup = popup;
  return h;
}

// An item as AppendMenu, InsertMenu and ModifyMenu describe it.
bool MakeItem(UINT flags, UINT idOrPopup, LPCSTR item, MenuItem* out) {
  // Filled in locally, so the caller's item stays as it was when the popup handle is refused.
  MenuItem it;
  // MF_APPEND shares its bit with MF_OWNERDRAW, so it stays.
  it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_DELETE | MF_REMOVE | MF_HILITE);
  if (flags & MF_POPUP) {
    if (!MenuOf(static_cast<HMENU>(idOrPopup))) return false;
    it.popup = static_cast<HMENU>(idOrPopup);
    // A menu made by CreateMenu becomes a popup once an item opens it.
    MenuOf(it.popup)->popup = true;
  } else {
    it.id = idOrPopup;
  }
  // The separator test comes first, so text passed along with MF_SEPARATOR is ignored and the id
  // ends up 0.
  if (flags & MF_SEPARATOR) {
    it.id = 0;
  } else if (flags & MF_OWNERDRAW) {
    // The pointer value itself is kept as the application's data; it is not read as a string.
    it.data = static_cast<DWORD>(reinterpret_cast<uintptr_t>(item));
  } else if (flags & MF_BITMAP) {
    it.data = static_cast<DWORD>(reinterpret_cast<uintptr_t>(item) & 0xFFFF);
  } else if (item) {
    it.text = item;
  }
  *out = std::move(it);
  return true;
}

// Recursive: a submenu is filled before it is attached, and it must exist by then because MakeItem
// rejects unknown popup handles.
void Build(HMENU menu, const std::vector<MenuItemTemplate>& items) {
  for (const MenuItemTemplate& t : items) {
    if (t.flags & MF_POPUP) {
      HMENU sub = NewMenu(true);
      Build(sub, t.popup);
      AppendMenu(menu, t.flags, sub, t.text.c_str());
    } else if (t.id == 0 && t.text.empty() && !(t.flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED))) {
      // Id 0, no text and no flags beyond grey, disabled or checked means a separator; one further
      // flag sends the item to the general case below.
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(menu, t.flags, t.id, t.text.c_str());
    }
  }
}

// One sizing style is enough for the full set: a window with just WS_MAXIMIZEBOX gets Restore,
// Size, Minimize and Maximize. Child windows lose the task list entry and its separator.
HMENU StandardSystemMenu(HWND hwnd) {
  HMENU m = CreatePopupMenu();
  DWORD style = GetWindowLong(hwnd, GWL_STYLE);
  bool sizable = (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
  if (sizable) AppendMenu(m, MF_STRING, SC_RESTORE, "&\xC5terst\xE4ll");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Flytta");
  if (sizable) {
    AppendMenu(m, MF_STRING, SC_SIZE, "&Storlek");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimera");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximera");
  }
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "&St\xE4ng\tAlt+F4");
  if (!(style & WS_CHILD)) {
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_TASKLIST, "&V\xE4xla till...\tCtrl+Esc");
  }
  // RunMenuLoop reads this mark to tell a system menu, whose choices go out as WM_SYSCOMMAND.
  MenuOf(m)->sysOwner = hwnd;
  return m;
}

}  // namespace

// The pointer survives the creation of other menus, since map nodes do not move, but not the
// destruction of this one.
Menu* MenuOf(HMENU h) {
  auto& t = M().table;
  auto it = t.find(h);
  return it == t.end() ? nullptr : &it->second;
}

// By position just this menu is looked at; by command the search goes depth first and the first
// match wins. Both outputs are written only on success, and the holder may be a nested popup.
MenuItem* FindItem(HMENU menu, UINT which, UINT flags, HMENU* holder, int* index) {
  Menu* m = MenuOf(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (which >= m->items.size()) return nullptr;
    if (holder) *holder = menu;
    if (index) *index = static_cast<int>(which);
    return &m->items[which];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!it.popup && it.id == which && !(it.flags & MF_SEPARATOR)) {
      if (holder) *holder = menu;
      if (index) *index = static_cast<int>(i);
      return &it;
    }
    if (it.popup) {
      // The popup's contents are searched before its own handle is compared, so a command id
      // inside it wins over an equal handle value.
      if (MenuItem* found = FindItem(it.popup, which, flags, holder, index)) return found;
      // A popup can be named by its handle too.
      if (it.popup == which) {
        if (holder) *holder = menu;
        if (index) *index = static_cast<int>(i);
        return &MenuOf(menu)->items[i];
      }
    }
  }
  return nullptr;
}

// "&Save && &exit\tCtrl+S" becomes "Save & exit": single marks vanish, a doubled one leaves one,
// and the tab ends the label.
std::string MenuLabel(const MenuItem& item) {
  std::string s;
  const std::string& t = item.text;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\t' || t[i] == '\b') break;
    if (t[i] == '&') {
      if (i + 1 < t.size() && t[i + 1] == '&') s += '&';
      if (i + 1 < t.size() && t[i + 1] == '&') ++i;
      continue;
    }
    s += t[i];
  }
  return s;
}

std::string MenuAccelText(const MenuItem& item) {
  size_t tab = item.text.find_first_of("\t\b");
  return tab == std::string::npos ? "" : item.text.substr(tab + 1);
}

}  // namespace win16::user

using namespace win16::user;

HMENU CreateMenu() { return NewMenu(false); }

HMENU CreatePopupMenu() { return NewMenu(true); }

// The popup handles are copied out and the entry erased before the recursion. A menu that contains
// itself is then no longer found, which ends the recursion.
BOOL DestroyMenu(HMENU menu) {
  Menu* m = MenuOf(menu);
  if (!m) return FALSE;
  std::vector<HMENU> subs;
  for (auto& it : m->items)
    if (it.popup) subs.push_back(it.popup);
  M().table.erase(menu);
  for (HMENU s : subs) DestroyMenu(s);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return MenuOf(menu) != nullptr; }

HMENU LoadMenuIndirect(const void* menuTemplate) {
  if (!menuTemplate) return 0;
  // The caller gives no length, so the parser gets 0x10000 bytes as its upper bound.
  auto items = ParseMenuTemplate(std::span<const BYTE>(static_cast<const BYTE*>(menuTemplate), 0x10000));
  if (!items) return 0;
  HMENU m = CreateMenu();
  Build(m, *items);
  return m;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  HRSRC r = FindResource(instance, name, RT_MENU);
  if (!r) return 0;
  HGLOBAL g = LoadResource(instance, r);
  if (!g) return 0;
  const BYTE* p = static_cast<const BYTE*>(LockResource(g));
  HMENU m = 0;
  if (p) {
    // The resource's own size bounds the parser here. If parsing fails, the handle stays 0 and the
    // resource is still released below.
    if (auto items = ParseMenuTemplate(std::span<const BYTE>(p, SizeofResource(instance, r)))) {
      m = CreateMenu();
      Build(m, *items);
    }
  }
  GlobalUnlock(g);
  FreeResource(g);
  return m;
}

// The menu is checked before MakeItem runs, so a bad handle does not turn the passed popup's flag
// on.
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR item) {
  Menu* m = MenuOf(menu);
  MenuItem it;
  if (!m || !MakeItem(flags, idOrPopup, item, &it)) return FALSE;
  MenuOf(menu)->items.push_back(std::move(it));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR item) {
  MenuItem it;
  if (!MenuOf(menu) || !MakeItem(flags, idOrPopup, item, &it)) return FALSE;
  HMENU holder = menu;
  int index = -1;
  if (flags & MF_BYPOSITION) {
    Menu* m = MenuOf(menu);
    // Positions past the end append: with three items, position 7 gives index 3.
    index = (position == 0xFFFF || position >= m->items.size()) ? static_cast<int>(m->items.size())
                                                                : static_cast<int>(position);
  } else if (!FindItem(menu, position, MF_BYCOMMAND, &holder, &index)) {
    return FALSE;
  }
  // By command the match may sit in a nested popup, and the new item then goes in there, before
  // the match.
  Menu* h = MenuOf(holder);
  h->items.insert(h->items.begin() + index, std::move(it));
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR item) {
  MenuItem* old = FindItem(menu, position, flags & MF_BYPOSITION);
  MenuItem it;
  if (!old || !MakeItem(flags, idOrPopup, item, &it)) return FALSE;
  old = FindItem(menu, position, flags & MF_BYPOSITION);
  // Read before the assignment overwrites it. Passing the same popup again keeps it alive.
  HMENU oldPopup = old->popup;
  *old = std::move(it);
  // The popup an item opened goes with it.
  if (oldPopup && oldPopup != old->popup) DestroyMenu(oldPopup);
  return TRUE;
}

// Only detaches: a popup the item opened stays in the table and its handle can be used again.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU holder = 0;
  int index = -1;
  if (!FindItem(menu, position, flags & MF_BYPOSITION, &holder, &index)) return FALSE;
  Menu* h = MenuOf(holder);
  h->items.erase(h->items.begin() + index);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  MenuItem* it = FindItem(menu, position, flags & MF_BYPOSITION);
  if (!it) return FALSE;
  // Saved first, because RemoveMenu erases the item this pointer refers to.
  HMENU popup = it->popup;
  if (!RemoveMenu(menu, position, flags)) return FALSE;
  if (popup) DestroyMenu(popup);
  return TRUE;
}

int EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem* it = FindItem(menu, id, flags & MF_BYPOSITION);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so flags with neither of them enable the item.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

int CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem* it = FindItem(menu, id, flags & MF_BYPOSITION);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & MF_CHECKED);
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT flags) {
  MenuItem* it = FindItem(menu, id, flags & MF_BYPOSITION);
  if (!it) return FALSE;
  // The flag has to change before the redraw, as the painter reads it.
  it->flags = (it->flags & ~MF_HILITE) | (flags & MF_HILITE);
  DrawMenuBar(hwnd);
  return TRUE;
}

int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags) {
  MenuItem* it = FindItem(menu, id, flags & MF_BYPOSITION);
  if (!it || !buffer || size <= 0) return 0;
  // One byte is kept for the terminator: with size 5, "Mi&nimera" yields "Mi&n" and 4. Marks and
  // accelerator text count as text.
  int n = std::min<int>(static_cast<int>(it->text.size()), size - 1);
  std::memcpy(buffer, it->text.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = MenuOf(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = MenuOf(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFF;
  const MenuItem& it = m->items[position];
  // Popups have no command id and report 0xFFFF, the same as a bad position; separators report 0.
  if (it.popup) return 0xFFFF;
  return it.id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  MenuItem* it = FindItem(menu, id, flags & MF_BYPOSITION);
  if (!it) return 0xFFFF;
  // Low byte flags, high byte item count: MF_POPUP with three items gives 0x0310.
  if (it->popup) return MAKEWORD(it->flags & 0xFF, GetMenuItemCount(it->popup));
  return it->flags & ~MF_POPUP;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = MenuOf(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
  return m->items[position].popup;
}

// Only the frame is drawn again: the client area keeps its pixels.
void DrawMenuBar(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w || !GetMenu(hwnd)) return;
  w->frameDirty = true;
  SendNcPaint(w);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  // Reverting just discards the menu; the next call without revert builds a fresh standard one.
  if (revert) {
    if (w->sysMenu) DestroyMenu(w->sysMenu);
    w->sysMenu = 0;
    return 0;
  }
  // The IsMenu test catches a handle that was destroyed elsewhere, and builds a replacement.
  if (!w->sysMenu || !IsMenu(w->sysMenu)) w->sysMenu = StandardSystemMenu(hwnd);
  return w->sysMenu;
}
