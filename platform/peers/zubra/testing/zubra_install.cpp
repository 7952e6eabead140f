#include "zubra_install.h"

#include <win16/dos.h>
#include <win16/profile.h>

namespace zubra::testing {

WORD InstallZubra(win16::testing::TempSession& session, const ZubraSetup& setup) {
  for (const char* module : {"QRAPI.DLL", "QRCORE.DLL", "QRSTORE.DLL", "QRSECURE.DLL"})
    session.InstallModule(module, setup.directory);
  std::string dir = setup.directory;
  if (dir.back() != '\\') dir += '\\';
  if (setup.version == 1) session.WriteFile(dir + "_DBZUBRA.DLL", "");
  std::string path = win16::dos::GetEnvironmentVariable("PATH");
  win16::dos::SetEnvironmentVariable("PATH", path.empty() ? setup.directory : path + ";" + setup.directory);
  WritePrivateProfileString("Zubra", "UserName", setup.user.c_str(), "ZUBRA.INI");
  WritePrivateProfileString("Zubra", "Directory", setup.directory.c_str(), "ZUBRA.INI");
  WritePrivateProfileString("MERVO APPLICATIONS", "ZUBRA", (dir + "ZUBRA.EXE").c_str(), "MERVO.INI");
  size_t slash = setup.database.find_last_of('\\');
  if (slash != std::string::npos) win16::dos::MakeDirectory(setup.database.substr(0, slash).c_str());
  return OpenNote(setup.database);
}

}  // namespace zubra::testing
