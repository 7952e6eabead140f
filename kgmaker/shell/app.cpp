#include "shell/app.h"

#include <win16.h>

#include <framework/window.h>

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

BOOL CKGApp::InitApplication() {
  static constexpr UINT kProgramCursors[kCursorCount] = {207, 0,   199, 200, 201, 202,
                                                         203, 204, 205, 206, 218, 221};
  for (int i = 0; i < kCursorCount; ++i)
    m_cursors[i] = i == 1 ? LoadStandardCursor(IDC_ARROW) : LoadCursor(kProgramCursors[i]);
  return TRUE;
}

void CKGApp::SetAppCursor(int index) {
  if (index < 0 || index >= kCursorCount || !m_cursors[index]) return;
  m_replacedCursor = ::SetCursor(m_cursors[index]);
}

HCURSOR CKGApp::GetAppCursor(int index) const {
  return index >= 0 && index < kCursorCount ? m_cursors[index] : HCURSOR(0);
}

void CKGApp::OnHelpSearch() {
  if (m_pMainWnd)
    m_pMainWnd->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
  static const char kEmptyKey[] = "";
  WinHelp(win16::kernel::FarAddressOf(kEmptyKey), HELP_PARTIALKEY);
}
