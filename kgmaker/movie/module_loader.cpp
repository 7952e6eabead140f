/*
 * Turns a module index into a file, a directory and finally a loaded handle. Lookups by name or
 * ordinal go through LoadModule, which returns the cached handle or takes a path from
 * GetModulePath, which in turn relies on ResolveDirectory. Handles and flags live in one table
 * shared by the whole program, while directories and load paths belong to the loader object.
 * UnloadAll, also run by the destructor, frees the libraries first and then deletes the copies
 * marked for deletion. A session reset hook clears the table's run-time fields.
 */
#include "module_loader.h"

#include <win16/dos.h>
#include <win16/task.h>

#include "foundation/stringutil.h"
#include "resources/resource.h"

namespace {

// All run-time fields start at 0.
ModuleTableEntry moduleTable[kModuleCount] = {
    {"KGVIEWER.EXE", 0, 0, 0, 0, 1, "", 0},
    {"SVCODEC.DLL", 0, 0, 0, 0, 1, "CMP1_DLL", 0},
    {"KGSOUND1.DLL", 0, 0, 0, 0, 1, "SNDDLLok", 0},
    {"KGRENDR1.DLL", 0, 0, 0, 0, 1, "TB2RPdll", 0},
    {"KGCAPTR1.DLL", 0, 0, 0, 0, 0, "", 0},
    {"KGAUDB1.DLL", 0, 0, 0, 0, 0, "CMP2_DLL", 0},
    {"KGAUDCC1.DLL", 0, 0, 0, 0, 0, "CMP3cDLL", 0},
    {"KGAUDCA1.DLL", 0, 0, 0, 0, 0, "", 0},
    {"KGAUDCB1.DLL", 0, 0, 0, 0, 0, "CMP3bDLL", 0},
};

// A session is one run of the program: its end forgets what the run loaded.
void ResetModuleTable() {
  for (ModuleTableEntry& e : moduleTable) {
    e.loaded = 0;
    e.handle = 0;
    e.deleteOnUnload = 0;
    e.messageShown = 0;
  }
}

[[maybe_unused]] const bool kResetAtSessionEnd = [] {
  win16::kernel::AddSessionResetHook(&ResetModuleTable);
  return true;
}();

// Guards the table and the loader's arrays, which have the same size; a bad index yields an empty
// or zero result.
bool ValidIndex(int n) { return n >= 0 && n < kModuleCount; }

bool HoldsBackslash(LPCSTR text) { return CString(text).Find('\\') >= 0; }

// Everything up to and including the last backslash; "" when there is none.
CString DirectoryPart(const CString& path) {
  // For "C:\KG\A.DLL" the last backslash is at 5, so Left(6) gives "C:\KG\", ready for a file name
  // to be appended.
  int slash = path.ReverseFind('\\');
  return slash < 0 ? CString() : path.Left(slash + 1);
}

}  // namespace

LPCSTR GetModuleTableFileName(int n) { return ValidIndex(n) ? moduleTable[n].fileName : ""; }
LPCSTR GetModuleTag(int n) { return ValidIndex(n) ? moduleTable[n].tag : ""; }
BOOL IsModulePacked(int n) { return ValidIndex(n) && moduleTable[n].packed; }
BOOL IsModuleLoaded(int n) { return ValidIndex(n) && moduleTable[n].loaded; }

void SetModuleDeleteOnUnload(int n, BOOL flag) {
  if (ValidIndex(n)) moduleTable[n].deleteOnUnload = flag ? 1 : 0;
}

// SetErrorMode returns the previous mode, which the destructor puts back, so guards can be nested.
CErrorModeGuard::CErrorModeGuard()
    : m_savedMode(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}

CErrorModeGuard::~CErrorModeGuard() { SetErrorMode(m_savedMode); }

CKGModuleLoader::CKGModuleLoader(HINSTANCE instance, LPCSTR productKey)
    : m_instance(instance), m_productKey(productKey) {}

CKGModuleLoader::~CKGModuleLoader() { UnloadAll(); }

void CKGModuleLoader::SetFallbackDirectory(LPCSTR dir) {
  m_fallbackDirectory = dir;
  // The empty test must come first, since the index would otherwise be -1.
  if (m_fallbackDirectory.IsEmpty() || m_fallbackDirectory[m_fallbackDirectory.GetLength() - 1] != '\\')
    m_fallbackDirectory += '\\';
}

// Reads the attributes without opening the file; any DOS error counts as absent.
BOOL CKGModuleLoader::FileExists(const CString& path) const {
  BYTE attributes = 0;
  return win16::dos::GetAttributes(path, &attributes) == win16::dos::kErrorNone;
}

CString CKGModuleLoader::ResolveDirectory(int n) {
  if (!ValidIndex(n)) return CString();
  // An empty result is never taken from the cache, so a file that appears later is still found.
  if (m_resolved[n] && !m_directories[n].IsEmpty()) return m_directories[n];
  const ModuleTableEntry& e = moduleTable[n];
  CString found;
  if (HoldsBackslash(e.fileName)) {
    found = DirectoryPart(e.fileName);
  } else if (!e.skipProgramDir) {
    char buffer[256] = {};
    GetModuleFileName(m_instance, buffer, sizeof buffer);
    CString dir = DirectoryPart(buffer);
    // A directory counts only if the file is really in it. The program's own directory is tried
    // first, then the one from the INI file, then the fallback.
    if (!dir.IsEmpty() && FileExists(dir + e.fileName)) found = dir;
    if (found.IsEmpty() && !m_productKey.IsEmpty()) {
      // The value is the program's path, possibly followed by a title.
      char value[256] = {};
      GetPrivateProfileString("Mervo Applications", m_productKey, "", value, sizeof value,
                              "MERVO.INI");
      dir = DirectoryPart(value);
      if (!dir.IsEmpty() && FileExists(dir + e.fileName)) found = dir;
    }
    if (found.IsEmpty() && !m_fallbackDirectory.IsEmpty() &&
        FileExists(m_fallbackDirectory + e.fileName))
      found = m_fallbackDirectory;
  }
  m_directories[n] = found;
  m_resolved[n] = TRUE;
  return found;
}

LPCSTR CKGModuleLoader::GetModulePath(int n) {
  if (!ValidIndex(n)) {
    m_pathBuffer.Empty();
    return m_pathBuffer;
  }
  const ModuleTableEntry& e = moduleTable[n];
  if (HoldsBackslash(e.fileName))
    m_pathBuffer = e.fileName;
  else
    m_pathBuffer = ResolveDirectory(n) + e.fileName;
  return m_pathBuffer;
}

BOOL CKGModuleLoader::IsModuleLocated(int n) { return HoldsBackslash(GetModulePath(n)); }

HINSTANCE CKGModuleLoader::LoadModule(int n, BOOL report) {
  if (!ValidIndex(n)) return 0;
  ModuleTableEntry& e = moduleTable[n];
  // Repeated calls take no further reference, so the single FreeLibrary in FreeModule balances the
  // single LoadLibrary.
  if (e.handle > 32) return e.handle;
  HINSTANCE handle = 0;
  if (e.loaded) handle = GetModuleHandle(e.fileName);
  if (handle <= 32) {
    CString path = GetModulePath(n);
    // A bare name would make LoadLibrary search places the program does not mean.
    if (path.Find('\\') >= 0) {
      CErrorModeGuard guard;
      handle = LoadLibrary(path);
      if (handle > 32) {
        e.loaded = 1;
        m_loadPaths[n] = path;
      }
      // The x87 exception masks that a library may change need no restoring
      // on this machine.
    }
  }
  if (handle > 32) {
    // A failure gives 0 when it is reported here, but otherwise may give the raw error code.
    // Callers must compare with 32, not with 0.
    e.handle = handle;
  } else if (report && !e.messageShown) {
    handle = 0;
    ReportLoadFailure(n);
  }
  return handle;
}

void CKGModuleLoader::ReportLoadFailure(int n) {
  ModuleTableEntry& e = moduleTable[n];
  CString format, title;
  if (!format.LoadString(IDS_CANNOT_LOAD_LIBRARY) || !title.LoadString(IDS_APP_TITLE)) return;
  CString text;
  LPCSTR name = e.fileName;
  AfxFormatStrings(text, format, &name, 1);
  MessageBox(GetActiveWindow(), text, title, MB_OK);
  // Set only once the box has been shown; if the strings cannot be loaded, the next failure tries
  // again.
  e.messageShown = 1;
}

FARPROC CKGModuleLoader::GetProcByName(int n, LPCSTR name) {
  HINSTANCE handle = LoadModule(n, TRUE);
  return handle > 32 ? GetProcAddress(handle, name) : FARPROC();
}

FARPROC CKGModuleLoader::GetProcByOrdinal(int n, WORD ordinal) {
  HINSTANCE handle = LoadModule(n, TRUE);
  // MAKEINTRESOURCE puts the ordinal in the low word under a zero high word, which GetProcAddress
  // takes as an ordinal and not as a name.
  return handle > 32 ? GetProcAddress(handle, MAKEINTRESOURCE(ordinal)) : FARPROC();
}

// Leaves m_loadPaths alone, so UnloadAll can still delete the copy of a module that was freed
// earlier.
void CKGModuleLoader::FreeModule(int n) {
  if (!ValidIndex(n)) return;
  ModuleTableEntry& e = moduleTable[n];
  if (e.handle <= 32) return;
  FreeLibrary(e.handle);
  e.handle = 0;
  e.loaded = 0;
}

void CKGModuleLoader::UnloadAll() {
  // Starts at 1 because index 0 is the player program, not a library. Freeing comes before
  // deleting, as the file is in use while loaded.
  for (int n = 1; n < kModuleCount; ++n) {
    FreeModule(n);
    if (!moduleTable[n].deleteOnUnload || m_loadPaths[n].IsEmpty()) continue;
    // The copy goes from where it was loaded, never from a directory that
    // merely shares its name.
    CString path = m_loadPaths[n];
    // Cleared before the deletion, so a second UnloadAll does not delete at this path again.
    m_loadPaths[n].Empty();
    CErrorModeGuard guard;
    // A read-only copy is refused with access denied; its attributes are reset and the deletion is
    // tried once more.
    if (win16::dos::DeleteFile(path) == win16::dos::kErrorAccessDenied) {
      win16::dos::SetAttributes(path, win16::dos::kAttrNormal);
      win16::dos::DeleteFile(path);
    }
  }
}
