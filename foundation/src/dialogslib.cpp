/*
 * Loads a dialog DLL at run time and calls it through function pointers. Load finds the file,
 * resolves the entry points and registers the program; Unload takes this back in reverse.
 * m_bLoaded is set only once every pointer is valid, so the other methods test it and do nothing
 * while it is FALSE.
 */
#include "foundation/dialogslib.h"

#include <framework/resources.h>

#include "foundation/stringutil.h"

CEDialogsLibrary::CEDialogsLibrary()
    : m_section("Mervo Dialogs"),
      m_key("Program Path"),
      m_profileFile("MERVO.INI"),
      m_fileName("MRVDIALG.DLL") {}

void CEDialogsLibrary::ClearEntries() {
  m_pfnRegister = nullptr;
  m_pfnUnregister = nullptr;
  m_pfnSetOptions = nullptr;
  m_pfnGetOptions = nullptr;
  m_pfnSetWindowHelpMessage = nullptr;
}

// The program's own directory is tried first. With searchProfile the directory named in the
// profile file follows, and then the bare file name, which leaves the search to OpenFile. OF_EXIST
// only tests for the file, and the full path it leaves in found is the one loaded below.
void CEDialogsLibrary::Load(BOOL searchProfile) {
  if (m_bLoaded) return;
  OFSTRUCT found{};
  BOOL exists = FALSE;
  TRY {
    char buffer[256];
    GetModuleFileName(AfxGetInstanceHandle(), buffer, sizeof buffer);
    CString path = buffer;
    CEStringUtil::RemoveFileName(path);
    CEStringUtil::AddBackslash(path);
    path += m_fileName;
    exists = OpenFile(path, &found, OF_EXIST) != HFILE_ERROR;
    if (!exists && searchProfile) {
      GetPrivateProfileString(m_section, m_key, "", buffer, sizeof buffer, m_profileFile);
      path = buffer;
      CEStringUtil::AddBackslash(path);
      path += m_fileName;
      exists = OpenFile(path, &found, OF_EXIST) != HFILE_ERROR;
      if (!exists) exists = OpenFile(m_fileName, &found, OF_EXIST) != HFILE_ERROR;
    }
  }
  // An exception while the path is being built counts as "not found", so it does not reach the
  // caller.
  CATCH_ALL(e) { exists = FALSE; }
  END_CATCH_ALL
  if (!exists) return;

  HINSTANCE library = LoadLibrary(found.szPathName);
  if (library <= 32) return;  // an error number, not a module
  m_hLibrary = library;
  m_pfnRegister = RegisterProc(GetProcAddress(library, "MervoDialogRegister"));
  m_pfnUnregister = UnregisterProc(GetProcAddress(library, "MervoDialogUnregister"));
  m_pfnSetOptions = SetOptionsProc(GetProcAddress(library, "MervoDialogSetOptions"));
  m_pfnGetOptions = GetOptionsProc(GetProcAddress(library, "MervoDialogGetOptions"));
  m_pfnSetWindowHelpMessage =
      SetWindowHelpMessageProc(GetProcAddress(library, "MervoDialogSetWindowHelpMessage"));
  // It is all or nothing: if one entry is missing, the pointers are cleared and the library is
  // released. m_bLoaded is still FALSE then, so a later Load can try again.
  if (!m_pfnRegister || !m_pfnUnregister || !m_pfnSetOptions || !m_pfnGetOptions ||
      !m_pfnSetWindowHelpMessage) {
    ClearEntries();
    FreeLibrary(library);
    m_hLibrary = 0;
    return;
  }
  m_bLoaded = TRUE;
  m_pfnRegister(AfxGetInstanceHandle());
  m_pfnSetOptions(0, 2);
}

void CEDialogsLibrary::Unload() {
  if (!m_bLoaded) return;
  // This call needs the DLL still in memory, so it comes before FreeLibrary; the pointers are
  // cleared because they would lead into released code.
  m_pfnUnregister();
  ClearEntries();
  if (m_hLibrary) FreeLibrary(m_hLibrary);
  m_hLibrary = 0;
  m_bLoaded = FALSE;
}

void CEDialogsLibrary::SetWindowOptions(HWND window, BOOL on) {
  if (!m_bLoaded) return;
  DWORD options = m_pfnGetOptions(window);
  WORD low = LOWORD(options);
  // Only the kWindowOptions bits change; the other low bits and the high word go back as they were
  // read.
  low = on ? WORD(low | kWindowOptions) : WORD(low & ~kWindowOptions);
  m_pfnSetOptions(window, MAKELONG(low, HIWORD(options)));
}

void CEDialogsLibrary::SetWindowHelpMessage(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (!m_bLoaded) return;
  // The options are switched on before the message is set, and they stay on afterwards.
  SetWindowOptions(window, TRUE);
  m_pfnSetWindowHelpMessage(window, message, wParam, lParam);
}
