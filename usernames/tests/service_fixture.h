// The user-name service installed in a test's session: the broker, its
// providers and the loaders in C:\MERVO, bound the way callers bind them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <session_fixture.h>
#include <usernames/records.h>
#include <win16.h>
#include <zubra_install.h>

namespace usernames {

// Statuses compare and print whole in test failures.
inline bool operator==(const UnsStatus& a, const UnsStatus& b) {
  return a.kind == b.kind && a.code == b.code && a.reserved == b.reserved && a.message == b.message;
}
inline std::ostream& operator<<(std::ostream& os, const UnsStatus& s) {
  return os << "{" << s.kind << ", " << s.code << ", " << s.reserved << ", " << s.message << "}";
}


}  // namespace usernames

namespace usernames::testing {

inline const char* const kServiceModules[] = {"MRVNAMES.DLL", "MRVNMNET.DLL", "MRVNMQRE.DLL",
                                              "MRVNMPST.DLL", "MRVQLOAD.DLL", "MRVQINIT.DLL"};
inline const std::string kServiceDir = "C:\\MERVO";

inline void InstallService(win16::testing::TempSession& session) {
  for (const char* m : kServiceModules) session.InstallModule(m, kServiceDir);
}

// Loads a module of the service by full path (freed by the session's end).
inline HINSTANCE LoadService(const char* file) { return LoadLibrary((kServiceDir + "\\" + file).c_str()); }

template <class Sig>
win16::Proc<Sig> Entry(HINSTANCE module, WORD ordinal) {
  return win16::Proc<Sig>(GetProcAddress(module, MAKEINTRESOURCE(ordinal)));
}

inline std::string MervoIni(const char* key) {
  char value[256];
  GetPrivateProfileString("User Name Service", key, "", value, sizeof value, "MERVO.INI");
  return value;
}

}  // namespace usernames::testing
