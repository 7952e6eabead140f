// CKGApp: KGMAKER's application object. It lives for the whole run of the
// program and holds its settings, hot keys, library bindings and the
// cursor table.
#pragma once

#include <memory>

#include <framework/app.h>

#include "dialogs/zubra_fields.h"
#include "foundation/dialogslib.h"

class CKGModuleLoader;

class CKGApp : public CWinApp {
 public:
  CKGApp();
  // Deletes the module loader, which frees the modules it loaded.
  ~CKGApp() override;

  // Loads the cursor table.
  BOOL InitApplication() override;

  // The common-dialogs library binding.
  CEDialogsLibrary& GetDialogsLibrary() { return m_dialogsLibrary; }
  // Made on first use with the instance handle and the product key.
  CKGModuleLoader* GetModuleLoader();
  // The field exchange with Zubra notes.
  CKGZubraFields& GetZubraFields() { return m_zubraFields; }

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

 private:
  CEDialogsLibrary m_dialogsLibrary;
  CKGZubraFields m_zubraFields;
  std::unique_ptr<CKGModuleLoader> m_pModuleLoader;
  HCURSOR m_cursors[kCursorCount] = {};
  HCURSOR m_replacedCursor = 0;
};

// The running program's application object, or null.
CKGApp* GetKGApp();
