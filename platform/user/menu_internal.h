// The menu model the menu functions, the menu bar and the menu loop share.
#pragma once

#include <string>
#include <vector>

#include "dialogs_internal.h"

namespace win16::user {

struct MenuItem {
  UINT flags = 0;  // MF_ state and kind bits, without MF_BYPOSITION
  UINT id = 0;
  HMENU popup = 0;
  std::string text;
  DWORD data = 0;  // owner-drawn items: the application's value
  RECT rect{};     // bar items: window coordinates; popup items: popup client
};

struct Menu {
  std::vector<MenuItem> items;
  bool popup = false;
  HWND sysOwner = 0;  // a window's system menu
};

Menu* MenuOf(HMENU h);
// The item by position or by command (searching popups), with the menu
// that holds it.
MenuItem* FindItem(HMENU menu, UINT which, UINT flags, HMENU* holder = nullptr, int* index = nullptr);
// Text of an item without '&' marks, split at its tab.
std::string MenuLabel(const MenuItem& item);
std::string MenuAccelText(const MenuItem& item);
// Lays out the menu bar of a window (window coordinates) and returns its
// height.
int LayoutMenuBar(HWND hwnd);
// Lays out a popup's items (owner-drawn ones measured by the owner);
// returns its client size.
SIZE LayoutPopup(HMENU menu, HWND owner);
// Drawing: the bar in a window DC, a popup window's items.
void PaintMenuBar(HWND hwnd, HDC hdc, const RECT& bar);
void PaintPopupMenu(HWND hwnd, HDC hdc);
// Runs the menu loop of a window's bar, its system menu, or a popup.
void RunMenuLoop(HWND owner, HMENU bar, HMENU popup, POINT at, UINT tpmFlags, int barItem,
                 bool keyboard, char mnemonic);

}  // namespace win16::user
