// CKGApp: KGMAKER's application object. It lives for the whole run of the
// program and holds its settings, hot keys and library bindings.
#pragma once

#include <memory>

#include <framework/app.h>

#include "foundation/dialogslib.h"

class CKGModuleLoader;

class CKGApp : public CWinApp {
 public:
  CKGApp();
  // Deletes the module loader, which frees the modules it loaded.
  ~CKGApp() override;

  // The common-dialogs library binding.
  CEDialogsLibrary& GetDialogsLibrary() { return m_dialogsLibrary; }
  // Made on first use with the instance handle and the product key.
  CKGModuleLoader* GetModuleLoader();

 private:
  CEDialogsLibrary m_dialogsLibrary;
  std::unique_ptr<CKGModuleLoader> m_pModuleLoader;
};

// The running program's application object, or null.
CKGApp* GetKGApp();
