// CKGApp: KGMAKER's application object. It lives for the whole run of the
// program and holds its settings, hot keys and library bindings.
#pragma once

#include <framework/app.h>

#include "foundation/dialogslib.h"

class CKGApp : public CWinApp {
 public:
  CKGApp();
  ~CKGApp() override;

  // The common-dialogs library binding.
  CEDialogsLibrary& GetDialogsLibrary() { return m_dialogsLibrary; }

 private:
  CEDialogsLibrary m_dialogsLibrary;
};

// The running program's application object, or null.
CKGApp* GetKGApp();
