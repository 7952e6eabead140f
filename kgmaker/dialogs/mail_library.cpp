/*
 * Finds the mail library's file, loads it and frees it with the object. Load relies on FindLibrary
 * for the full path, and m_bound makes repeated Load and Unload calls harmless.
 */
#include "dialogs/mail_library.h"

#include <cstring>

#include <foundation/stringutil.h>
#include <framework/exceptions.h>
#include <framework/resources.h>

CKGMailLibrary::~CKGMailLibrary() { Unload(); }

BOOL CKGMailLibrary::FindLibrary(CString* path, CString* directory) {
  try {
    // The buffers are zeroed and one byte longer than the size passed, so the text is always
    // terminated.
    char name[257] = {0};
    GetModuleFileName(AfxGetInstanceHandle(), name, 256);
    CString dir = name;
    CEStringUtil::RemoveFileName(dir);
    CEStringUtil::AddBackslash(dir);
    OFSTRUCT ofs{};
    if (OpenFile(dir + m_fileName, &ofs, OF_EXIST) == HFILE_ERROR) {
      char value[257] = {0};
      GetPrivateProfileString("Mervo Applications", "KINOGLYPH", "", value, 256, "MERVO.INI");
      if (!value[0]) return FALSE;
      // The value names the program file; arguments may follow a blank.
      if (char* blank = std::strchr(value, ' ')) *blank = 0;
      // A value of C:\APP\PROG.EXE /X is first cut at the blank and then reduced to C:\APP\, to
      // which the file name is added.
      dir = value;
      CEStringUtil::RemoveFileName(dir);
      CEStringUtil::AddBackslash(dir);
      if (OpenFile(dir + m_fileName, &ofs, OF_EXIST) == HFILE_ERROR) return FALSE;
    }
    if (path) *path = ofs.szPathName;
    if (directory) *directory = dir;
    return TRUE;
  } catch (CMemoryException* e) {
    e->Delete();
    return FALSE;
  }
}

void CKGMailLibrary::Load() {
  if (m_bound) return;
  CString path;
  if (!FindLibrary(&path, nullptr)) return;
  HINSTANCE library = LoadLibrary(path);
  // LoadLibrary reports failure by a value up to 32, not only by zero; m_bound then stays FALSE
  // and a later Load tries again.
  if (library <= HINSTANCE(32)) return;
  m_library = library;
  m_bound = TRUE;
}

void CKGMailLibrary::Unload() {
  if (!m_bound) return;
  if (m_library) FreeLibrary(m_library);
  m_library = 0;
  m_bound = FALSE;
}
