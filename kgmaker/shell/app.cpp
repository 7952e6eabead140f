#include "shell/app.h"

#include "module_loader.h"
#include "resources/resource.h"

CKGApp::CKGApp() {
  m_playHotkey.SetKey(IDS_KEY_SPACE, FALSE);
  m_pauseHotkey.SetKey(IDS_KEY_SPACE, FALSE);
  m_recordHotkey.SetKey(IDS_KEY_F12, FALSE);
  m_stopHotkey.SetKey(IDS_KEY_ESC, FALSE);
  m_logoHotkey.SetKey(IDS_KEY_F12, TRUE);
  m_clearHotkey.SetKey(IDS_KEY_F3, FALSE);
  m_prevHotkey.SetKey(IDS_KEY_F5, FALSE);
  m_nextHotkey.SetKey(IDS_KEY_F2, FALSE);
}

CKGApp::~CKGApp() = default;

CKGModuleLoader* CKGApp::GetModuleLoader() {
  if (!m_pModuleLoader) m_pModuleLoader = std::make_unique<CKGModuleLoader>(m_hInstance, "KINOGLYPH");
  return m_pModuleLoader.get();
}

CKGApp* GetKGApp() { return dynamic_cast<CKGApp*>(AfxGetApp()); }
