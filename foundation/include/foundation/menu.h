// CEMenu: a popup menu filled with a copy of the top-level items of a
// menu resource; the panel's right-click help menus are made this way.
#pragma once

#include <framework/menu.h>

class CEMenu : public CMenu {
 public:
  // Makes this an empty popup and appends the resource's items (texts up
  // to 128 bytes, ids, separators). FALSE when the popup cannot be made or
  // the resource is missing; the popup is then destroyed again.
  BOOL AppendMenuResource(UINT resourceId);
};
