/*
 * Wraps menu handles in CMenu objects and forwards menu calls to the platform. Menus that are
 * created or loaded pass through Attach, and the object destroys its menu in its destructor.
 * Handles the platform hands back, such as submenus and window menus, get temporary wrappers from
 * FromHandle, held in one shared map until DeleteTempMap clears it.
 */
#include <map>

#include <framework/menu.h>
#include <framework/resources.h>
#include <framework/window.h>

#include <win16.h>

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {
std::map<HMENU, CMenu*>& TempMenus() {
  static std::map<HMENU, CMenu*> map;
  return map;
}
using namespace fw::detail;
}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

// Attach does not enter an object in this map, so the handle of an attached menu yields a separate
// wrapper here, not the CMenu that owns it.
CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return nullptr;
  // The index inserts a null slot for a new handle, and the reference lets the wrapper be stored
  // in it.
  CMenu*& temp = TempMenus()[menu];
  if (!temp) {
    temp = new CMenu;
    temp->m_hMenu = menu;
  }
  return temp;
}

// Pointers obtained from FromHandle dangle after this call.
void CMenu::DeleteTempMap() {
  for (auto& [h, m] : TempMenus()) {
    m->m_hMenu = 0;  // not ours to destroy
    delete m;
  }
  TempMenus().clear();
}

BOOL CMenu::Attach(HMENU menu) {
  // An object holds one menu at a time, so a second menu needs Detach first. The zero handle of a
  // failed create or load also ends here as FALSE.
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = 0;
  return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCE(id)); }
BOOL CMenu::LoadMenu(LPCSTR name) { return Attach(::LoadMenu(AfxGetResourceHandle(), name)); }
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detach clears the member before the menu is destroyed, so a second call finds no handle and
  // returns FALSE.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, LPCSTR text) {
  return ::AppendMenu(m_hMenu, flags, id, text);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT id, LPCSTR text) {
  return ::InsertMenu(m_hMenu, position, flags, id, text);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT id, LPCSTR text) {
  return ::ModifyMenu(m_hMenu, position, flags, id, text);
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
UINT CMenu::EnableMenuItem(UINT id, UINT flags) {
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, flags));
}
UINT CMenu::CheckMenuItem(UINT id, UINT flags) {
  return static_cast<UINT>(::CheckMenuItem(m_hMenu, id, flags));
}
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
int CMenu::GetMenuString(UINT id, LPSTR text, int size, UINT flags) const {
  return ::GetMenuString(m_hMenu, id, text, size, flags);
}
int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  // The zeroed buffer leaves text empty if the call writes nothing; text that does not fit is cut.
  char buf[256] = {};
  int n = GetMenuString(id, buf, sizeof buf, flags);
  text = buf;
  return n;
}
UINT CMenu::GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
// The parent menu still owns the submenu; the result is a temporary wrapper, or null when there is
// none.
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : HWND(0), rect);
}

// The window's menus.
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
// A null menu passes handle 0, which takes the menu off the window.
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : HMENU(0)); }
CMenu* CWnd::GetSystemMenu(BOOL revert) const {
  return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert));
}
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }

namespace fw::detail {
CMenu* Menu(HMENU menu) { return CMenu::FromHandle(menu); }
}  // namespace fw::detail
