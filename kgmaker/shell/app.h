// CKGApp: KGMAKER's application object. It lives for the whole run of the
// program and holds its settings, hot keys and library bindings.
#pragma once

#include <memory>

#include <framework/app.h>

#include "foundation/dialogslib.h"
#include "foundation/regsettings.h"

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

  // The settings in the registration database; users set the base key
  // before each group of reads.
  CERegSettings& GetSettings() { return m_settings; }
  // Takes the movie type's texts from the document-template string.
  void LoadDocumentTypeTexts();
  // The movie type's name in the registration database, the root of every
  // settings key; empty until the texts are loaded.
  const CString& GetFileTypeId() const { return m_fileTypeId; }

 private:
  CEDialogsLibrary m_dialogsLibrary;
  std::unique_ptr<CKGModuleLoader> m_pModuleLoader;
  CERegSettings m_settings;
  CString m_fileTypeId;
};

// The running program's application object, or null.
CKGApp* GetKGApp();
