// The program's component libraries and the player program, by their index
// in one fixed table of nine modules. CKGModuleLoader finds each module's
// directory once, loads a module on first use, reports a module that cannot
// be loaded once per run and, at exit, frees the modules and deletes the
// copies that were extracted for this run.
#pragma once

#include <array>

#include <framework/cstring.h>
#include <win16.h>

// One row of the module table. The tags name the modules' copies inside a
// standalone movie program, so they are part of that file format.
struct ModuleTableEntry {
  LPCSTR fileName;      // a file name, or a path when it holds a backslash
  WORD skipProgramDir;  // only a path in fileName counts
  WORD loaded;          // this run loaded the module with LoadLibrary
  HINSTANCE handle;     // valid when above 32
  WORD deleteOnUnload;  // an extracted copy: deleted when unloaded
  WORD packed;          // carried inside a standalone movie program
  LPCSTR tag;           // 8 characters, or empty
  WORD messageShown;    // the load failure was reported
};

constexpr int kModuleCount = 9;

enum : int {
  MODULE_PLAYER = 0,
  MODULE_SOUND_CODEC = 1,
  MODULE_SOUND = 2,
  MODULE_PLAYBACK = 3,
  MODULE_CAPTURE = 4,
};

LPCSTR GetModuleTableFileName(int n);
LPCSTR GetModuleTag(int n);
BOOL IsModulePacked(int n);
void SetModuleDeleteOnUnload(int n, BOOL flag);
BOOL IsModuleLoaded(int n);

// Sets SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX for its lifetime, so
// that loading and deleting never bring up the system's own boxes.
class CErrorModeGuard {
 public:
  CErrorModeGuard();
  ~CErrorModeGuard();
  CErrorModeGuard(const CErrorModeGuard&) = delete;
  CErrorModeGuard& operator=(const CErrorModeGuard&) = delete;

 private:
  UINT m_savedMode;
};

class CKGModuleLoader {
 public:
  CKGModuleLoader(HINSTANCE instance, LPCSTR productKey);
  ~CKGModuleLoader();
  CKGModuleLoader(const CKGModuleLoader&) = delete;
  CKGModuleLoader& operator=(const CKGModuleLoader&) = delete;

  // Appends "\" when dir does not end in one.
  void SetFallbackDirectory(LPCSTR dir);
  // The module's directory with its trailing "\", or "" when it is found
  // nowhere. A found directory is kept for the run; a module that was not
  // found is looked for again on the next call.
  CString ResolveDirectory(int n);
  // The full path, or the bare file name when the directory is unknown.
  // The text stays valid until the next call.
  LPCSTR GetModulePath(int n);
  BOOL IsModuleLocated(int n);
  // The module handle; 0 or an error value at or below 32 on failure.
  HINSTANCE LoadModule(int n, BOOL report);
  FARPROC GetProcByName(int n, LPCSTR name);
  FARPROC GetProcByOrdinal(int n, WORD ordinal);
  void FreeModule(int n);
  // Frees modules 1-8 and deletes those marked delete-on-unload.
  void UnloadAll();

 private:
  BOOL FileExists(const CString& path) const;
  void ReportLoadFailure(int n);

  std::array<CString, kModuleCount> m_directories;
  std::array<BOOL, kModuleCount> m_resolved{};
  // Where each module was loaded from; an extracted copy is deleted there.
  std::array<CString, kModuleCount> m_loadPaths;
  CString m_pathBuffer;
  HINSTANCE m_instance;
  CString m_productKey;
  CString m_fallbackDirectory;
};
