/*
 * Examines the command line for an embedding start and opens the file named after a short -e
 * switch.
 */
#include <framework/oleserver.h>

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether text begins with word followed by a blank or the end.
bool BeginsWithWord(LPCSTR text, LPCSTR word) {
  size_t n = std::strlen(word);
  // The boundary test keeps "/EmbeddingX" from matching "/Embedding".
  return std::strncmp(text, word, n) == 0 && (text[n] == 0 || IsBlank(text[n]));
}

}  // namespace

BOOL COleTemplateServer::RunEmbedded(CDocTemplate* tmpl, BOOL multiInstance, LPCSTR cmdLine) {
  m_pTemplate = tmpl;
  m_bMultiInstance = multiInstance;
  LPCSTR p = cmdLine ? cmdLine : "";
  while (IsBlank(*p)) ++p;
  if (BeginsWithWord(p, "/Embedding") || BeginsWithWord(p, "-Embedding")) return TRUE;
  if (p[0] == '-' && (p[1] == 'e' || p[1] == 'E') && (p[2] == 0 || IsBlank(p[2]))) {
    p += 2;
    while (IsBlank(*p)) ++p;
    // The whole rest of the line is the name, so blanks inside it survive. A missing name still
    // returns TRUE.
    CString file = p;
    file.TrimRight();
    if (tmpl && !file.IsEmpty()) tmpl->OpenDocumentFile(file);
    return TRUE;
  }
  return FALSE;
}
