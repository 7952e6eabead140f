/*
 * Fills a new popup menu with the top-level entries of a menu resource, copied by position as
 * plain strings and separators.
 */
#include "foundation/menu.h"

#include <win16.h>

BOOL CEMenu::AppendMenuResource(UINT resourceId) {
  if (!CreatePopupMenu()) return FALSE;
  CMenu resource;
  if (!resource.LoadMenu(resourceId)) {
    DestroyMenu();
    return FALSE;
  }
  UINT count = resource.GetMenuItemCount();
  // The 16-bit form of -1, which reports failure, counts as an empty menu.
  if (count == 0xFFFF) count = 0;
  for (UINT i = 0; i < count; ++i) {
    UINT id = resource.GetMenuItemID(i);
    // Separators have id 0.
    if (id == 0) {
      AppendMenu(MF_SEPARATOR);
      continue;
    }
    char text[128] = {};
    resource.GetMenuString(i, text, sizeof text, MF_BYPOSITION);
    AppendMenu(MF_STRING, id, text);
  }
  resource.DestroyMenu();
  return TRUE;
}
