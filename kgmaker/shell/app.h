// CKGApp: the one application object of KGMAKER.
#pragma once

#include <memory>

#include <framework/app.h>

class CKGModuleLoader;

class CKGApp : public CWinApp {
 public:
  CKGApp();
  // Deletes the module loader, which frees the modules it loaded.
  ~CKGApp() override;

  // Made on first use with the instance handle and the product key.
  CKGModuleLoader* GetModuleLoader();

 private:
  std::unique_ptr<CKGModuleLoader> m_pModuleLoader;
};
