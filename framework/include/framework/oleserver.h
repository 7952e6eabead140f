// The OLE 1 server classes. So far the template server's start-up rule:
// which command lines are OLE starts.
#pragma once

#include "framework/document.h"

// The framework's texts for a server that cannot register itself.
#define AFX_IDP_FAILED_TO_REGISTER 61833
#define AFX_IDP_FAILED_TO_AUTO_REGISTER 61834

class COleTemplateServer {
 public:
  COleTemplateServer() = default;
  COleTemplateServer(const COleTemplateServer&) = delete;
  COleTemplateServer& operator=(const COleTemplateServer&) = delete;

  // Serves tmpl's documents. TRUE when the command line (after blanks)
  // begins with "/Embedding" or "-Embedding" (started by OLE), or with
  // "-e" or "-E" as a word, whose following file it opens through the
  // template; the program's start-up then ends there.
  BOOL RunEmbedded(CDocTemplate* tmpl, BOOL multiInstance, LPCSTR cmdLine);
  CDocTemplate* GetTemplate() const { return m_pTemplate; }
  BOOL IsMultiInstance() const { return m_bMultiInstance; }

 private:
  CDocTemplate* m_pTemplate = nullptr;
  BOOL m_bMultiInstance = FALSE;
};
