// CKGUserNameLibrary: the installer's binding of the user-name broker
// MRVNAMES, found through MERVO.INI [User Name Service] "Program Path".
// The broker is bound only when it has all four entries the installer
// knows and its UNSInit succeeds; a missing or failing service is silent.
#pragma once

#include <framework/cstring.h>
#include <usernames/records.h>
#include <win16.h>

class CKGUserNameLibrary {
 public:
  CKGUserNameLibrary();
  ~CKGUserNameLibrary();
  CKGUserNameLibrary(const CKGUserNameLibrary&) = delete;
  CKGUserNameLibrary& operator=(const CKGUserNameLibrary&) = delete;

  // Binds the service; IsBound tells whether it worked.
  void Load();
  BOOL IsBound() const { return m_bound; }
  // The service's name for the user, empty when it has none; unchanged
  // while the service is not bound.
  void GetUserName(CString& name);
  void Unload();

 private:
  CString m_section;     // "User Name Service"
  CString m_key;         // "Program Path"
  CString m_emailKey;    // "EMailUser"
  CString m_iniFile;     // "MERVO.INI"
  CString m_libraryFile; // "MRVNAMES.DLL"
  HINSTANCE m_hModule = 0;
  usernames::UnsStatus m_status{};
  usernames::UserNameRecord m_record{};
  WORD m_bound = FALSE;
  win16::Proc<usernames::UnsInitFn> m_init;
  win16::Proc<usernames::UnsTermFn> m_term;
  win16::Proc<usernames::UnsGetUserNameFn> m_getUserName;
  win16::Proc<usernames::UnsSetAliasNameFn> m_setAliasName;
};
