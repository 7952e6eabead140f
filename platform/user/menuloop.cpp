// The menu loop: the menu bar, the system menu and TrackPopupMenu. The
// owner hears WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT and
// WM_ENTERIDLE while it runs; the closing WM_MENUSELECT comes before the
// chosen command, which is posted.
#include <algorithm>

#include "menu_internal.h"
#include "win16/charset.h"
#include "win16/gdi.h"

namespace win16::user {
namespace {

// Runs a modal message loop that drives a stack of open menu levels. RunMenuLoop prepares level 0,
// which is either the menu bar or a hidden holder menu whose single item opens the popup, and then
// Run pulls messages and hands them to OnMouse, OnKey or OnChar. These change the stack through
// Select, Open and CloseFrom, and a choice is merely noted until Run has closed the windows and
// cleared the highlights. Sent messages can let the application change or destroy menus and
// windows in the middle of a step, so handles are looked up again afterwards.
struct Level {
  HMENU menu = 0;
  HWND wnd = 0;  // the popup's window; 0 for the menu bar
  int sel = -1;
  RECT screen{};  // where the items are: the bar, or the popup's client
  bool bar = false;
};

// State of one run. The last level is the deepest open popup and receives the keyboard. Setting
// done ends the loop; command counts only when chosen is set as well. A press sets mouseDown and
// clears moved, which lets a release outside tell a drag from a plain click.
struct Loop {
  HWND owner = 0;
  std::vector<Level> levels;
  bool sys = false;
  bool done = false;
  bool chosen = false;
  UINT command = 0;
  bool mouseDown = false;
  bool moved = false;
  UINT tpm = 0;
  POINT lastPt{};
  bool popupMode = false;  // TrackPopupMenu and the system menu: level 0 holds the popup
};

int TextWidth(const std::string& s) { return SystemTextWidth(s); }

RECT ItemScreenRect(const Level& l, const MenuItem& it) {
  RECT r = it.rect;
  OffsetRect(&r, l.screen.left, l.screen.top);
  return r;
}

Wnd* BarWindow(const Loop& loop) { return W(loop.owner); }

RECT BarItemScreen(const Loop& loop, const MenuItem& it) {
  RECT r = it.rect;
  if (Wnd* w = BarWindow(loop)) OffsetRect(&r, w->rect.left, w->rect.top);
  return r;
}

// Bar items are stored relative to the window's corner and popup items relative to the popup's
// client area, so each kind needs its own offset to reach screen coordinates.
RECT ItemRect(const Loop& loop, const Level& l, const MenuItem& it) {
  return l.bar ? BarItemScreen(loop, it) : ItemScreenRect(l, it);
}

// Grey and disabled items can still be highlighted; Choose is what refuses them.
bool Selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }

// An item with a popup reports the popup's handle in place of an id. The flags travel in the low
// word and the menu handle in the high word.
void SendSelect(Loop& loop, const Level& l, int index, bool mouse) {
  Menu* m = MenuOf(l.menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const MenuItem& it = m->items[index];
  UINT flags = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_OWNERDRAW |
                            MF_POPUP | MF_SEPARATOR)) |
               MF_HILITE | (loop.sys ? MF_SYSMENU : 0) | (mouse ? MF_MOUSESELECT : 0);
  WPARAM id = it.popup ? it.popup : static_cast<WPARAM>(it.id);
  SendMessage(loop.owner, WM_MENUSELECT, id, MAKELPARAM(flags, l.menu));
}

void Redraw(const Loop& loop, const Level& l) {
  if (l.wnd) InvalidateRect(l.wnd, nullptr, TRUE);
  else DrawMenuBar(loop.owner);
}

void CloseFrom(Loop& loop, size_t keep) {
  while (loop.levels.size() > keep) {
    Level l = loop.levels.back();
    // Taken off the stack before its window is destroyed, so messages sent during the destruction
    // find the level already gone. The menu itself stays alive.
    loop.levels.pop_back();
    if (l.wnd && IsWindow(l.wnd)) DestroyWindow(l.wnd);
  }
}

// Moves a level's highlight and closes whatever was open below it, even when the index stays the
// same. An unchanged index sends no message, and -1 clears the highlight silently.
void Select(Loop& loop, size_t level, int index, bool mouse) {
  if (level >= loop.levels.size()) return;
  CloseFrom(loop, level + 1);
  Level& l = loop.levels[level];
  if (l.sel == index) return;
  Menu* m = MenuOf(l.menu);
  if (m && l.sel >= 0 && l.sel < static_cast<int>(m->items.size())) m->items[l.sel].flags &= ~MF_HILITE;
  l.sel = index;
  if (m && index >= 0 && index < static_cast<int>(m->items.size())) m->items[index].flags |= MF_HILITE;
  Redraw(loop, l);
  // Sent last, when flags and selection already agree, and the level is fetched again from the
  // stack.
  if (index >= 0) SendSelect(loop, loop.levels[level], index, mouse);
}

// Shows the popup a level's selected item opens.
void Open(Loop& loop, size_t level, bool selectFirst) {
  if (level >= loop.levels.size()) return;
  CloseFrom(loop, level + 1);
  Level& l = loop.levels[level];
  Menu* m = MenuOf(l.menu);
  if (!m || l.sel < 0 || l.sel >= static_cast<int>(m->items.size())) return;
  // A copy, because the owner may edit the menu while it handles WM_INITMENUPOPUP, which would
  // leave a reference dangling.
  MenuItem it = m->items[l.sel];
  if (!it.popup || (it.flags & (MF_GRAYED | MF_DISABLED))) return;
  RECT ir = ItemRect(loop, l, it);
  // Popups drop below a bar item but open to the right of a popup item.
  POINT at = l.bar ? POINT{ir.left, ir.bottom} : POINT{ir.right, ir.top};
  int index = l.sel;
  SendMessage(loop.owner, WM_INITMENUPOPUP, it.popup, MAKELPARAM(index, loop.sys && level == 0 && l.bar ? 0 : (loop.sys ? 1 : 0)));
  // The owner may have destroyed the popup or changed the stack while handling the message.
  if (!MenuOf(it.popup) || loop.levels.size() != level + 1) return;
  // Measured only after the message, so items the owner has just added or changed are counted.
  SIZE sz = LayoutPopup(it.popup, loop.owner);
  int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  int w = sz.cx + 2 * bx, h = sz.cy + 2 * by;
  // Pushed back onto the screen: on a 640 wide screen a 200 wide popup asked for at 500 lands at
  // 440. One larger than the screen starts at 0.
  int x = std::min<int>(at.x, GetSystemMetrics(SM_CXSCREEN) - w);
  int y = std::min<int>(at.y, GetSystemMetrics(SM_CYSCREEN) - h);
  x = std::max(0, x);
  y = std::max(0, y);
  HWND wnd = CreateWindowEx(WS_EX_TOPMOST, MAKEINTATOM(32768), "", WS_POPUP | WS_BORDER, x, y, w, h,
                            loop.owner, 0, 0, nullptr);
  Level child;
  child.menu = it.popup;
  child.wnd = wnd;
  // The client area without the border, matching the coordinates LayoutPopup gives the items.
  child.screen = RECT{static_cast<int16_t>(x + bx), static_cast<int16_t>(y + by),
                      static_cast<int16_t>(x + bx + sz.cx), static_cast<int16_t>(y + by + sz.cy)};
  if (wnd) {
    // Must precede showing the window, because PaintPopupMenu finds its menu here.
    SetWindowLong(wnd, 0, static_cast<LONG>(it.popup));
    // Shown without activation, so the owner remains the active window.
    SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UpdateWindow(wnd);
  }
  loop.levels.push_back(child);
  if (selectFirst) {
    Menu* pm = MenuOf(it.popup);
    for (size_t i = 0; pm && i < pm->items.size(); ++i)
      if (Selectable(pm->items[i])) {
        Select(loop, loop.levels.size() - 1, static_cast<int>(i), false);
        break;
      }
  }
}

// Searches from the deepest level up, since later popups lie on top of earlier ones. A point
// inside a popup but on none of its items counts as a hit with index -1; the bar gives no such
// hit.
bool HitItem(const Loop& loop, POINT p, size_t* level, int* index) {
  for (size_t k = loop.levels.size(); k-- > 0;) {
    const Level& l = loop.levels[k];
    Menu* m = MenuOf(l.menu);
    if (!m) continue;
    for (size_t i = 0; i < m->items.size(); ++i) {
      RECT r = ItemRect(loop, l, m->items[i]);
      if (PtInRect(&r, p)) {
        *level = k;
        *index = static_cast<int>(i);
        return true;
      }
    }
    if (!l.bar && PtInRect(&l.screen, p)) {
      *level = k;
      *index = -1;
      return true;
    }
  }
  return false;
}

void Choose(Loop& loop, const MenuItem& it) {
  // Choosing a grey or disabled item does nothing and the menu stays open.
  if (it.flags & (MF_GRAYED | MF_DISABLED)) return;
  loop.done = true;
  loop.chosen = true;
  loop.command = it.id;
}

// Acts on the level's current selection, so callers must call Select first. A separator is
// ignored.
void Activate(Loop& loop, size_t level, bool byKey) {
  Level& l = loop.levels[level];
  Menu* m = MenuOf(l.menu);
  if (!m || l.sel < 0 || l.sel >= static_cast<int>(m->items.size())) return;
  const MenuItem& it = m->items[l.sel];
  if (it.popup) Open(loop, level, byKey);
  else if (Selectable(it)) Choose(loop, it);
}

// Walks round the ends and tries each item once. With five items, from 0 and step -1 the index is
// (-1 % 5 + 5) % 5 = 4; from -1 and step 1 it is 0. If there are only separators the result is -1.
int NextSelectable(Menu* m, int from, int step) {
  int n = static_cast<int>(m->items.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((from + step * k) % n + n) % n;
    if (Selectable(m->items[i])) return i;
  }
  return -1;
}

int FindMnemonic(Menu* m, char ch) {
  // The typed letter is raised to upper case for the comparison; of several items with the same
  // mnemonic the first is taken.
  ch = charset::AnsiUpperChar(ch);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (MnemonicOf(m->items[i].text) == ch) return static_cast<int>(i);
  return -1;
}

void OnChar(Loop& loop, char ch) {
  size_t level = loop.levels.size() - 1;
  Level& l = loop.levels[level];
  Menu* m = MenuOf(l.menu);
  if (!m) return;
  int i = FindMnemonic(m, ch);
  if (i < 0) {
    UINT flags = (l.bar ? 0 : MF_POPUP) | (loop.sys ? MF_SYSMENU : 0);
    // An unknown letter goes to the owner. MNC_EXECUTE returns an item index in the low word,
    // MNC_CLOSE ends the menu, and other answers cause a beep.
    LRESULT r = SendMessage(loop.owner, WM_MENUCHAR, static_cast<BYTE>(ch), MAKELPARAM(flags, l.menu));
    if (HIWORD(r) == MNC_EXECUTE) i = LOWORD(r);
    else if (HIWORD(r) == MNC_CLOSE) {
      loop.done = true;
      return;
    } else {
      MessageBeep(0);
      return;
    }
    // The index may come from the application, so it is checked before use.
    if (i < 0 || i >= static_cast<int>(m->items.size())) return;
  }
  Select(loop, level, i, false);
  Activate(loop, level, true);
}

void OnKey(Loop& loop, WPARAM key) {
  size_t deepest = loop.levels.size() - 1;
  Level& l = loop.levels[deepest];
  Menu* m = MenuOf(l.menu);
  // The menu was destroyed while it was open, so there is nothing left to steer.
  if (!m) {
    loop.done = true;
    return;
  }
  bool barBelow = loop.levels[0].bar;
  switch (key) {
    case VK_ESCAPE:
      // In popup mode level 0 is the hidden holder, so leaving level 1 already ends the menu.
      if (deepest == 0 || (loop.popupMode && deepest == 1)) {
        loop.done = true;
      } else {
        CloseFrom(loop, deepest);
        Redraw(loop, loop.levels.back());
      }
      return;
    case VK_MENU:
    case VK_F10:
      loop.done = true;
      return;
    case VK_UP:
    case VK_DOWN:
      if (l.bar) {
        Open(loop, deepest, true);
        return;
      }
      // Without a selection, Down starts from -1 and finds the first item, while Up starts from 0
      // and wraps to the last.
      Select(loop, deepest, NextSelectable(m, l.sel < 0 ? (key == VK_DOWN ? -1 : 0) : l.sel, key == VK_DOWN ? 1 : -1), false);
      return;
    case VK_LEFT:
    case VK_RIGHT: {
      if (!l.bar && key == VK_RIGHT && l.sel >= 0 && m->items[l.sel].popup) {
        Open(loop, deepest, true);
        return;
      }
      // Left closes a nested popup only from level 2 on; in the first popup it moves along the bar
      // instead.
      if (!l.bar && key == VK_LEFT && deepest > 1) {
        CloseFrom(loop, deepest);
        return;
      }
      if (!barBelow) return;
      Level& bar = loop.levels[0];
      Menu* bm = MenuOf(bar.menu);
      // Read before Select, which closes the open popup. The neighbour's popup opens only if one
      // was open before.
      bool wasOpen = loop.levels.size() > 1;
      int next = NextSelectable(bm, bar.sel, key == VK_RIGHT ? 1 : -1);
      if (next < 0) return;
      Select(loop, 0, next, false);
      if (wasOpen) Open(loop, 0, true);
      return;
    }
    case VK_RETURN:
      Activate(loop, deepest, true);
      return;
    default:
      return;
  }
}

void OnMouse(Loop& loop, UINT msg, POINT p) {
  // The right button counts only when the caller passed TPM_RIGHTBUTTON.
  bool down = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
              ((loop.tpm & TPM_RIGHTBUTTON) && (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK));
  bool up = msg == WM_LBUTTONUP || ((loop.tpm & TPM_RIGHTBUTTON) && msg == WM_RBUTTONUP);
  size_t level = 0;
  int index = -1;
  bool hit = HitItem(loop, p, &level, &index);
  if (msg == WM_MOUSEMOVE) {
    if (p.x != loop.lastPt.x || p.y != loop.lastPt.y) loop.moved = true;
    loop.lastPt = p;
    if (!hit || index < 0) return;
    Level& l = loop.levels[level];
    // With just the bar showing and no button held, moving over it does not change the selection.
    if (l.bar && loop.levels.size() == 1 && !loop.mouseDown) return;
    // The pointer is back on the item whose popup is open; selecting it again would close that
    // popup.
    if (l.sel == index && loop.levels.size() > level + 1) return;
    Select(loop, level, index, true);
    Menu* m = MenuOf(loop.levels[level].menu);
    if (m && m->items[index].popup) Open(loop, level, false);
    return;
  }
  if (down) {
    loop.mouseDown = true;
    loop.moved = false;
    loop.lastPt = p;
    // A press outside the menu ends it.
    if (!hit) {
      loop.done = true;
      return;
    }
    if (index < 0) return;
    Level& l = loop.levels[level];
    if (l.bar && l.sel == index && loop.levels.size() > 1) {
      // A press on the open bar item closes the menu.
      loop.done = true;
      return;
    }
    Select(loop, level, index, true);
    Menu* m = MenuOf(loop.levels[level].menu);
    if (m && m->items[index].popup) Open(loop, level, false);
    return;
  }
  if (up) {
    bool wasDown = loop.mouseDown;
    loop.mouseDown = false;
    if (!hit) {
      // A release outside ends the menu only after a press and a real move, so a click that opened
      // it leaves it open.
      if (wasDown && loop.moved) loop.done = true;
      return;
    }
    if (index < 0) return;
    Level& l = loop.levels[level];
    // On the bar only an item without a popup is chosen by the release; one with a popup keeps it
    // open.
    if (l.bar) {
      Menu* m = MenuOf(l.menu);
      if (m && !m->items[index].popup && Selectable(m->items[index])) Choose(loop, m->items[index]);
      return;
    }
    Menu* m = MenuOf(l.menu);
    if (m && !m->items[index].popup && Selectable(m->items[index])) {
      Select(loop, level, index, true);
      Choose(loop, m->items[index]);
    }
  }
}

void Run(Loop& loop) {
  HWND owner = loop.owner;
  // With the capture, mouse messages reach this loop even when the pointer is outside the owner.
  SetCapture(owner);
  bool idleSent = false;
  while (!loop.done && IsWindow(owner)) {
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      if (kernel::TaskIsEnding(0)) break;
      if (!idleSent) {
        // WM_ENTERIDLE is sent once per quiet spell. The queue is then checked again before
        // waiting, in case the handler posted something.
        idleSent = true;
        HWND popup = loop.levels.back().wnd;
        SendMessage(owner, WM_ENTERIDLE, MSGF_MENU, popup);
        continue;
      }
      WaitMessage();
      idleSent = false;
      continue;
    }
    idleSent = false;
    if (m.message == WM_QUIT) {
      // Put back for the application's own message loop, which would otherwise never see it.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (CallMsgFilter(&m, MSGF_MENU)) continue;
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
      OnMouse(loop, m.message, m.pt);
    } else if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) {
      // Shifts non-client messages onto their client twins: WM_NCLBUTTONDOWN 0x00A1 - 0x00A0 +
      // 0x0200 = 0x0201, WM_LBUTTONDOWN.
      OnMouse(loop, m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE, m.pt);
    } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      OnKey(loop, m.wParam);
      // Makes the character message that brings mnemonics to OnChar.
      TranslateMessage(&m);
    } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      OnChar(loop, static_cast<char>(m.wParam));
    } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
    } else {
      // Timers, paints and the like go on as usual; key releases were swallowed by the empty
      // branch above.
      DispatchMessage(&m);
    }
    if (GetCapture() != owner && !loop.done) {
      // Something took the mouse away: the menu gives up.
      break;
    }
  }
  // Highlights are cleared while the levels still exist, because the menus outlive the loop and
  // would keep the flag.
  for (Level& l : loop.levels) {
    if (Menu* mm = MenuOf(l.menu); mm && l.sel >= 0 && l.sel < static_cast<int>(mm->items.size()))
      mm->items[l.sel].flags &= ~MF_HILITE;
  }
  // Has to be read before CloseFrom empties the stack.
  bool hadBar = !loop.levels.empty() && loop.levels[0].bar;
  CloseFrom(loop, 0);
  if (GetCapture() == owner) ReleaseCapture();
  if (hadBar) DrawMenuBar(owner);
  if (!IsWindow(owner)) return;
  SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
  // The window is tested again, as the owner may have destroyed it while handling the message just
  // sent.
  if (loop.chosen && IsWindow(owner)) {
    if (loop.sys) PostMessage(owner, WM_SYSCOMMAND, loop.command, MAKELPARAM(loop.lastPt.x, loop.lastPt.y));
    else PostMessage(owner, WM_COMMAND, loop.command, 0);
  }
}

}  // namespace

int SystemTextWidth(const std::string& s) {
  if (s.empty()) return 0;
  // A fallback for when no DC or extent is available: five characters at a cell width of 8 give
  // 40.
  int width = static_cast<int>(s.size()) * SystemCharCell().cx;
  if (HDC dc = GetDC(0)) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    if (DWORD ext = GetTextExtent(dc, s.c_str(), static_cast<int>(s.size()))) width = LOWORD(ext);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
  }
  return width;
}

// Places the items in a single row, each with one character cell of space on both sides. Without a
// window or menu the height is 0.
int LayoutMenuBar(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  Menu* m = MenuOf(w->menu);
  if (!m) return 0;
  CharCell c = SystemCharCell();
  int h = GetSystemMetrics(SM_CYMENU);
  // Counted up from the client area: client top 140, window top 100, height 18 and border 1 give
  // 21.
  int top = w->client.top - w->rect.top - h - GetSystemMetrics(SM_CYBORDER);
  int x = w->client.left - w->rect.left;
  for (MenuItem& it : m->items) {
    int width = TextWidth(MenuLabel(it)) + 2 * c.cx;
    it.rect = RECT{static_cast<int16_t>(x), static_cast<int16_t>(top), static_cast<int16_t>(x + width),
                   static_cast<int16_t>(top + h)};
    x += width;
  }
  return h;
}

// Works in two passes: the first finds the widest label, accelerator and owner-drawn item, the
// second stacks the rectangles using that common width.
SIZE LayoutPopup(HMENU menu, HWND owner) {
  Menu* m = MenuOf(menu);
  SIZE s{0, 0};
  if (!m) return s;
  CharCell c = SystemCharCell();
  int label = 0, accel = 0, drawn = 0;
  std::vector<SIZE> measured(m->items.size(), SIZE{0, 0});
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if ((it.flags & MF_OWNERDRAW) && owner) {
      // The owner says how big its item is.
      MEASUREITEMSTRUCT mis{};
      mis.CtlType = ODT_MENU;
      mis.itemID = it.id;
      mis.itemData = it.data;
      SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      // The owner can change the menu while measuring, so the pointer is fetched anew. If the item
      // is gone, the size returned is empty.
      if (!(m = MenuOf(menu)) || i >= m->items.size()) return s;
      measured[i] = SIZE{static_cast<int16_t>(mis.itemWidth), static_cast<int16_t>(mis.itemHeight)};
      drawn = std::max<int>(drawn, measured[i].cx + 2 * c.cx);
      continue;
    }
    label = std::max(label, TextWidth(MenuLabel(it)));
    accel = std::max(accel, TextWidth(MenuAccelText(it)));
  }
  // With label 60, accelerator 40 and cell width 8: 60 + 40 + 16 + 32 = 148, unless an owner-drawn
  // item is wider.
  int width = std::max(label + (accel ? accel + 2 * c.cx : 0) + 4 * c.cx, drawn);
  int y = 0, itemH = GetSystemMetrics(SM_CYMENU);
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // A separator takes half a row: 9 for a row of 18.
    int h = (it.flags & MF_SEPARATOR) ? itemH / 2 : itemH;
    if ((it.flags & MF_OWNERDRAW) && owner) h = measured[i].cy;
    it.rect = RECT{0, static_cast<int16_t>(y), static_cast<int16_t>(width), static_cast<int16_t>(y + h)};
    y += h;
  }
  s.cx = static_cast<int16_t>(width);
  s.cy = static_cast<int16_t>(y);
  return s;
}

void RunMenuLoop(HWND owner, HMENU bar, HMENU popup, POINT at, UINT tpmFlags, int barItem,
                 bool keyboard, char mnemonic) {
  Loop loop;
  loop.owner = owner;
  loop.tpm = tpmFlags;
  loop.lastPt = at;
  if (bar) {
    LayoutMenuBar(owner);
    SendMessage(owner, WM_INITMENU, bar, 0);
    if (!IsWindow(owner) || !MenuOf(bar)) return;
    Level l;
    l.menu = bar;
    l.bar = true;
    loop.levels.push_back(l);
    if (barItem >= 0) {
      Select(loop, 0, barItem, !keyboard);
      // By keyboard without a mnemonic the bar item is only highlighted; its popup waits for a
      // further key.
      if (!keyboard || mnemonic) Open(loop, 0, keyboard);
    }
    // A menu opened by mouse starts with the button held, so press, drag and release works as one
    // gesture.
    loop.mouseDown = !keyboard;
  } else {
    Menu* pm = MenuOf(popup);
    if (!pm) return;
    loop.sys = pm->sysOwner != 0;
    loop.popupMode = true;
    SendMessage(owner, WM_INITMENU, popup, 0);
    if (!IsWindow(owner) || !MenuOf(popup)) return;
    // The popup hangs from an invisible bar level of one item.
    HMENU holder = CreatePopupMenu();
    AppendMenu(holder, MF_POPUP, popup, "");
    MenuOf(holder)->items[0].rect = RECT{0, 0, 0, 0};
    Level l;
    l.menu = holder;
    l.sel = 0;
    l.screen = RECT{at.x, at.y, at.x, at.y};
    loop.levels.push_back(l);
    // Alignment of TrackPopupMenu.
    SIZE sz = LayoutPopup(popup, owner);
    int x = at.x;
    if (tpmFlags & TPM_CENTERALIGN) x -= sz.cx / 2;
    else if (tpmFlags & TPM_RIGHTALIGN) x -= sz.cx;
    // The holder item becomes one pixel wide and ends at x: for x = 200 it spans 199 to 200, so
    // Open puts the popup at 200. Its height is zero, so no mouse position can hit it.
    loop.levels[0].screen = RECT{static_cast<int16_t>(x - 1), at.y, static_cast<int16_t>(x - 1), at.y};
    MenuOf(holder)->items[0].rect = RECT{0, 0, 1, 0};
    Open(loop, 0, keyboard);
    // The real button state is asked for, since the popup may be opened while a button is held or
    // long after.
    loop.mouseDown = !keyboard && (GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0);
    Run(loop);
    // The popup goes back to its owner untouched.
    if (Menu* hm = MenuOf(holder)) hm->items.clear();
    // DestroyMenu also destroys the popups of its items, which is why the holder is emptied first.
    DestroyMenu(holder);
    return;
  }
  Run(loop);
}

void OnMenuBarEvent(HWND hwnd, UINT hitMessage, POINT p) {
  Wnd* w = W(hwnd);
  if (!w) return;
  // Events on a child window are handled by the top-level window it belongs to.
  Wnd* top = TopLevelOf(w);
  if (!top || IsDesktop(top)) return;
  hwnd = top->handle;
  w = top;
  if (hitMessage == WM_NCLBUTTONDOWN || hitMessage == SC_MOUSEMENU) {
    LRESULT hit = HitTest(w, p);
    if (hit == HTSYSMENU && (w->style & WS_SYSMENU)) {
      HMENU sys = GetSystemMenu(hwnd, FALSE);
      int bx = w->client.left - w->rect.left;
      POINT at{static_cast<int16_t>(w->rect.left + bx),
               static_cast<int16_t>(w->rect.top + bx + GetSystemMetrics(SM_CYCAPTION) - 1)};
      RunMenuLoop(hwnd, 0, sys, at, 0, -1, false, 0);
      return;
    }
    if (hit != HTMENU || !MenuOf(w->menu)) return;
    // The rectangles must be current before the point is tested against them.
    LayoutMenuBar(hwnd);
    Menu* m = MenuOf(w->menu);
    int item = -1;
    for (size_t i = 0; i < m->items.size(); ++i) {
      RECT r = m->items[i].rect;
      OffsetRect(&r, w->rect.left, w->rect.top);
      if (PtInRect(&r, p)) item = static_cast<int>(i);
    }
    if (item < 0) return;
    RunMenuLoop(hwnd, w->menu, 0, p, 0, item, false, 0);
    return;
  }
  if (hitMessage != SC_KEYMENU) return;
  // For SC_KEYMENU the point carries a typed character in x, with 0 for none.
  char ch = static_cast<char>(p.x);
  Menu* m = MenuOf(w->menu);
  // The space bar opens the system menu, and so does a letter when the window has no menu bar.
  if (ch == ' ' || (!m && ch)) {
    if (!(w->style & WS_SYSMENU)) return;
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    POINT at{w->rect.left, static_cast<int16_t>(w->rect.top + GetSystemMetrics(SM_CYCAPTION))};
    RunMenuLoop(hwnd, 0, sys, at, 0, -1, true, 0);
    return;
  }
  if (!m || m->items.empty()) return;
  // Without a character the first item is highlighted and no popup opens.
  int item = 0;
  if (ch) {
    item = FindMnemonic(m, ch);
    if (item < 0) {
      MessageBeep(0);
      return;
    }
  }
  RunMenuLoop(hwnd, w->menu, 0, POINT{0, 0}, 0, item, true, ch);
}

LRESULT MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintPopupMenu(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erase as done, because PaintPopupMenu fills the whole client area itself and a
      // separate erase would flicker.
      return 1;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace win16::user

using namespace win16::user;

// Returns once the menu has closed, with TRUE even if nothing was chosen; a choice arrives later
// as a posted message.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
  if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
  RunMenuLoop(owner, 0, menu, POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}, flags, -1, false, 0);
  return TRUE;
}

namespace {
// Static initialisation plugs the event handler and the painter into the window code, so no
// explicit call is needed.
[[maybe_unused]] const bool kMenuBarHooked = [] {
  win16::user::SetMenuBarHandler(&win16::user::OnMenuBarEvent);
  win16::user::SetMenuBarPainter(&win16::user::PaintMenuBar);
  return true;
}();
}  // namespace
