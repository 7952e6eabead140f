// KGMAKER on the host: boots a session from the environment, sets up the
// program directory C:\KINOGLYPH with the modules built beside this
// executable, runs the program with the arguments as its command line and
// exits with its code. One process per drive C: a second one is refused.
#include <cstdio>
#include <filesystem>
#include <string>

#include <win16.h>
#include <win16/host.h>

#include "program/drive_lock.h"
#include "program/program.h"

int main(int argc, char** argv) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv[0]);
  win16::host::Options options = win16::host::OptionsFromEnvironment();
  kgmaker::DriveLock lock(options.driveC);
  if (!lock.Held()) {
    // Nothing of the drive is touched: the other process owns its files.
    std::fprintf(stderr,
                 "KGMAKER: Kan inte köra mer än en film eller kopia av Kinoglyph samtidigt.\n"
                 "(%s används av en annan process.)\n",
                 options.driveC.c_str());
    return 1;
  }
  win16::host::Session session(options);
  if (!kgmaker::SetUpProgramDirectory(self.parent_path().string())) {
    std::fprintf(stderr, "KGMAKER: cannot make C:\\KINOGLYPH in %s\n", options.driveC.c_str());
    return 1;
  }
  kgmaker::RegisterProgram();
  std::string commandLine = kgmaker::kProgramPath;
  for (int i = 1; i < argc; ++i) commandLine += std::string(" ") + argv[i];
  if (session.Start(commandLine) <= 32) return 1;
  return session.RunToEnd();
}
