// KGSETUP.EXE on the host: boots a session from the environment and runs
// the installer in it until it ends. The folder the program file lies in
// is the distribution medium; when no drive of the session holds it, it
// becomes drive A:.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include <win16.h>
#include <win16/drives.h>
#include <win16/host.h>

#include "program.h"

int main(int, char** argv) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv[0]);
  win16::host::Session session(win16::host::OptionsFromEnvironment());
  std::string dosPath;
  if (!win16::dos::DosPathOfHost(self.string(), &dosPath)) {
    win16::dos::MapDrive('A', self.parent_path().string());
    dosPath = "A:\\" + self.filename().string();
  }
  setup::RegisterProgram();
  if (session.Start(dosPath) <= 32) return 1;
  return session.RunToEnd();
}
