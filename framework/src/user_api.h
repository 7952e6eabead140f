// The platform calls the window classes make, and those that later
// platform modules bring.
#pragma once

#include <win16.h>



// Calls of USER's message boxes, help, dialogs, menus and accelerators and
// of SHELL's file dropping: each runs once the platform declares it, and
// otherwise gives the value a failed call gives.
#define FW_OPTIONAL_CALL(name, fallback)                  \
  namespace fw::detail {                                  \
  template <class... A>                                   \
  auto Optional##name(A... a) {                           \
    if constexpr (requires { name(a...); })               \
      return name(a...);                                  \
    else                                                  \
      return fallback;                                    \
  }                                                       \
  }

FW_OPTIONAL_CALL(MessageBox, int(0))
FW_OPTIONAL_CALL(WinHelp, BOOL(FALSE))
FW_OPTIONAL_CALL(LoadBitmap, HBITMAP(0))
FW_OPTIONAL_CALL(DialogBoxParam, int(-1))
FW_OPTIONAL_CALL(CreateDialogParam, HWND(0))
FW_OPTIONAL_CALL(EndDialog, (void)0)
FW_OPTIONAL_CALL(IsDialogMessage, BOOL(FALSE))
FW_OPTIONAL_CALL(CreateMenu, HMENU(0))
FW_OPTIONAL_CALL(CreatePopupMenu, HMENU(0))
FW_OPTIONAL_CALL(LoadMenu, HMENU(0))
FW_OPTIONAL_CALL(DestroyMenu, BOOL(FALSE))
FW_OPTIONAL_CALL(AppendMenu, BOOL(FALSE))
FW_OPTIONAL_CALL(InsertMenu, BOOL(FALSE))
FW_OPTIONAL_CALL(ModifyMenu, BOOL(FALSE))
FW_OPTIONAL_CALL(RemoveMenu, BOOL(FALSE))
FW_OPTIONAL_CALL(DeleteMenu, BOOL(FALSE))
FW_OPTIONAL_CALL(EnableMenuItem, BOOL(-1))
FW_OPTIONAL_CALL(CheckMenuItem, DWORD(0xFFFFFFFF))
FW_OPTIONAL_CALL(GetMenuItemCount, int(-1))
FW_OPTIONAL_CALL(GetMenuItemID, UINT(0xFFFF))
FW_OPTIONAL_CALL(GetMenuString, int(0))
FW_OPTIONAL_CALL(GetMenuState, UINT(0xFFFF))
FW_OPTIONAL_CALL(GetSubMenu, HMENU(0))
FW_OPTIONAL_CALL(TrackPopupMenu, BOOL(FALSE))
FW_OPTIONAL_CALL(GetSystemMenu, HMENU(0))
FW_OPTIONAL_CALL(DrawMenuBar, (void)0)
FW_OPTIONAL_CALL(LoadAccelerators, HACCEL(0))
FW_OPTIONAL_CALL(TranslateAccelerator, int(0))
FW_OPTIONAL_CALL(DragAcceptFiles, (void)0)
FW_OPTIONAL_CALL(DragQueryFile, UINT(0))
FW_OPTIONAL_CALL(DragFinish, (void)0)
