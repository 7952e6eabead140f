#include "shell/app.h"

#include "module_loader.h"

CKGApp::CKGApp() = default;

CKGApp::~CKGApp() = default;

CKGModuleLoader* CKGApp::GetModuleLoader() {
  if (!m_pModuleLoader) m_pModuleLoader = std::make_unique<CKGModuleLoader>(m_hInstance, "KINOGLYPH");
  return m_pModuleLoader.get();
}

CKGApp* GetKGApp() { return dynamic_cast<CKGApp*>(AfxGetApp()); }
