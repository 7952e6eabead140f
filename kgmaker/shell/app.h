// CKGApp: the one application object of KGMAKER. It owns what lives as
// long as the program; the other parts reach it through AfxGetApp.
#pragma once

#include <framework/app.h>

class CKGApp : public CWinApp {
 public:
  CKGApp();

  // Loads the cursor table.
  BOOL InitApplication() override;

  // The cursor table: 0 the panel's cursor, 1 the system arrow, 2-11 the
  // program's other cursors.
  static constexpr int kCursorCount = 12;
  // Makes entry index the current cursor when it is loaded, keeping the
  // cursor it replaced.
  void SetAppCursor(int index);
  HCURSOR GetAppCursor(int index) const;

  // Help search (partial key, empty), with the main window out of the
  // topmost band so that the help window can come in front of it.
  void OnHelpSearch();

 protected:
  HCURSOR m_cursors[kCursorCount] = {};
  HCURSOR m_replacedCursor = 0;
};

// The application object as KGMAKER's own class, or null.
inline CKGApp* KGGetApp() { return dynamic_cast<CKGApp*>(AfxGetApp()); }
