/*
 * Binds a DLL at run time and asks it for one name. Load finds the module and starts the service,
 * GetUserName queries it, and Unload ends it. m_bound is set only after a successful start and
 * gates the other two, so a UNSTerm follows only a UNSInit that succeeded.
 */
#include "user_name_library.h"

#include <cstring>

#include <framework/exceptions.h>

#include "foundation/stringutil.h"

CKGUserNameLibrary::CKGUserNameLibrary()
    : m_section("User Name Service"),
      m_key("Program Path"),
      m_emailKey("EMailUser"),
      m_iniFile("MERVO.INI"),
      m_libraryFile("MRVNAMES.DLL") {}

CKGUserNameLibrary::~CKGUserNameLibrary() { Unload(); }

void CKGUserNameLibrary::Load() {
  if (m_bound) return;
  OFSTRUCT of{};
  TRY {
    char dir[257] = {};
    GetPrivateProfileString(m_section, m_key, "", dir, sizeof dir, m_iniFile);
    CString path = dir;
    // A bare name would be looked for along the path; only the named
    // directory counts.
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\') path += "\\";
    path += m_libraryFile;
    if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR) return;
  }
  CATCH(CMemoryException, e) { return; }
  END_CATCH

  HINSTANCE module = LoadLibrary(of.szPathName);
  // LoadLibrary reports failure as a small number, not just null; up to 32 there is no module to
  // free.
  if (module <= 32) return;
  m_hModule = module;
  m_init = win16::Proc<usernames::UnsInitFn>(GetProcAddress(module, "UNSInit"));
  m_term = win16::Proc<usernames::UnsTermFn>(GetProcAddress(module, "UNSTerm"));
  m_getUserName = win16::Proc<usernames::UnsGetUserNameFn>(GetProcAddress(module, "UNSGetUserName"));
  m_setAliasName = win16::Proc<usernames::UnsSetAliasNameFn>(GetProcAddress(module, "UNSSetAliasName"));
  // The tests run left to right, so UNSInit is called only once all four entries are found.
  if (m_init && m_term && m_getUserName && m_setAliasName && m_init(&m_status) == usernames::kUnsOk) {
    m_bound = TRUE;
    return;
  }
  // No UNSTerm here: it would end a UNSInit that never succeeded and take
  // the service's count of users below zero.
  m_init = nullptr;
  m_term = nullptr;
  m_getUserName = nullptr;
  m_setAliasName = nullptr;
  FreeLibrary(m_hModule);
  m_hModule = 0;
}

// The record is cleared first and its name read with a bounded length, so a name filling the whole
// field without a terminator is not overrun.
void CKGUserNameLibrary::GetUserName(CString& name) {
  if (!m_bound) return;
  name = "";
  TRY {
    std::memset(&m_record, 0, sizeof m_record);
    if (m_getUserName(&m_record) == usernames::kUnsOk)
      name = CString(m_record.name, static_cast<int>(strnlen(m_record.name, sizeof m_record.name)));
  }
  CATCH_ALL(e) { name = ""; }
  END_CATCH_ALL
}

void CKGUserNameLibrary::Unload() {
  if (!m_bound) return;
  // UNSTerm lives in the module, so it must run before FreeLibrary.
  m_term(&m_status);
  m_init = nullptr;
  m_term = nullptr;
  m_getUserName = nullptr;
  m_setAliasName = nullptr;
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = 0;
  m_bound = FALSE;
}
