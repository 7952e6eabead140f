// Context help of the panel controls. A right click on a button, the
// volume slider or the play-time bar opens a two-item popup built from
// menu 215: the first item, which names the control, opens the control's
// help topic; the second opens the help search. Each control keeps one of
// these with the string id of its name and its help context.
#pragma once

#include <framework/window.h>

class CKGContextHelp {
 public:
  void SetHelpNameId(UINT id) { m_helpNameId = static_cast<uint16_t>(id); }
  void SetHelpContext(UINT id) { m_helpContext = static_cast<uint16_t>(id); }
  UINT GetHelpNameId() const { return m_helpNameId; }
  UINT GetHelpContext() const { return m_helpContext; }

  // The popup at a screen point, owned by control so that the control
  // gets the two commands. frame is made topmost first; with arrowCursor
  // the application's arrow is set while the menu is up. FALSE when the
  // menu could not be made.
  BOOL ShowMenu(CWnd* control, CWnd* frame, CPoint screenPoint, BOOL arrowCursor = FALSE) const;
  // Command 32816: frame leaves the topmost band, then the help topic.
  void OnContextHelp(CWnd* frame) const;
  // Command 32817: the help search.
  static void OnContextSearch();

  // The first item's text for a help name: "&Hjälp om " + name + "...".
  static CString MenuText(LPCSTR itemText, UINT helpNameId);

 private:
  uint16_t m_helpNameId = 1;
  uint16_t m_helpContext = 0;
};
