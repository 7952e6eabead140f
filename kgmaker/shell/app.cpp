#include "shell/app.h"

#include "module_loader.h"
#include "resources/resource.h"

CKGApp::CKGApp() = default;

CKGApp::~CKGApp() = default;

CKGModuleLoader* CKGApp::GetModuleLoader() {
  if (!m_pModuleLoader) m_pModuleLoader = std::make_unique<CKGModuleLoader>(m_hInstance, "KINOGLYPH");
  return m_pModuleLoader.get();
}

CKGApp* GetKGApp() { return dynamic_cast<CKGApp*>(AfxGetApp()); }

namespace {

// Part n of a text whose parts are separated by line ends; empty when the
// text has fewer parts.
CString SubString(const CString& text, int n) {
  int start = 0;
  for (; n > 0; --n) {
    int end = text.Mid(start).Find('\n');
    if (end < 0) return CString();
    start += end + 1;
  }
  CString rest = text.Mid(start);
  int end = rest.Find('\n');
  return end < 0 ? rest : rest.Left(end);
}

}  // namespace

void CKGApp::LoadDocumentTypeTexts() {
  CString templateText;
  templateText.LoadString(IDR_MOVIETYPE);
  m_fileTypeId = SubString(templateText, 5);
}
