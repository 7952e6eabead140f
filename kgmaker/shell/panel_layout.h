// CKGPanelLayout: a hidden modeless dialog whose template gives the size
// of a panel form and, through its items, the rectangles and texts of the
// controls placed on it. It has no parent and is never shown.
#pragma once

#include <framework/dialog.h>

class CKGPanelLayout : public CDialog {
 public:
  // FALSE when the dialog could not be made from the template.
  BOOL Create(UINT templateId);
  void Destroy();

  // The dialog's window rectangle on the screen; the placement form gives
  // left, top, width and height.
  void GetFormRect(RECT* rect) const;
  void GetFormPlacement(RECT* placement) const;
  // An item's window rectangle in the dialog's client coordinates; the
  // placement form gives x, y, width and height. Empty for a missing item.
  void GetItemRect(UINT itemId, RECT* rect) const;
  void GetItemPlacement(UINT itemId, RECT* placement) const;
  // An item's window text.
  int GetItemTextLength(UINT itemId) const;
  int GetItemText(UINT itemId, LPSTR buffer, int size) const;
  void GetItemString(UINT itemId, CString& text) const;
};
