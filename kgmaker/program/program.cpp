#include "program/program.h"

#include <filesystem>
#include <optional>

#include <framework/app.h>
#include <win16/drives.h>
#include <win16/task.h>

#include "resources/resource.h"
#include "shell/app.h"

namespace kgmaker {

int ProgramMain(HINSTANCE instance, const char* cmdLine, int show) {
  // Copies of a Windows program had their own data; here they would share
  // one process and its application object, so a second copy stops at
  // once with the message the program gives a second copy.
  if (win16::kernel::PreviousInstance("KGMAKER", instance)) {
    char text[512] = {0}, title[128] = {0};
    LoadString(instance, IDS_ONE_COPY_ONLY, text, sizeof text);
    LoadString(instance, IDS_APP_TITLE, title, sizeof title);
    MessageBox(0, text, title, MB_OK | MB_ICONSTOP);
    return 0;
  }
  std::optional<CKGApp> app;
  app.emplace();
  return AfxWinMain(instance, 0, cmdLine, show);
}

bool SetUpProgramDirectory(const std::string& modulesFolder) {
  namespace fs = std::filesystem;
  std::string host;
  if (!win16::dos::HostPath("C:\\KINOGLYPH", &host)) return false;
  std::error_code ec;
  for (const char* sub : {"", "LOGOS", "CAPTIONS", "MOVIES"}) {
    fs::create_directories(fs::path(host) / sub, ec);
    if (ec) return false;
  }
  static const char* const kModules[] = {
      "KGCAPTR1.DLL", "KGRENDR1.DLL", "KGSOUND1.DLL", "SVCODEC.DLL", "KGKEYS01.DLL",
      "KGZUBRA1.DLL", "MRVPOST3.DLL", "MRVDIALG.DLL", "KGVIEWER.EXE", "KGAUDB1.DLL",
      "KGAUDCC1.DLL", "KGAUDCA1.DLL", "KGAUDCB1.DLL", "MRVHELPX.DLL",
  };
  for (const char* name : kModules) {
    fs::path from = fs::path(modulesFolder) / name;
    if (!fs::is_regular_file(from, ec)) continue;
    fs::path to = fs::path(host) / name;
    // A link left by an older start is replaced, never written through.
    fs::remove(to, ec);
    fs::copy_file(from, to, ec);
  }
  struct Picture {
    const char* built;
    const char* dir;
  };
  for (Picture p : {Picture{"KG_TM.BMP", "LOGOS"}, Picture{"1MERVO.BMP", "CAPTIONS"}}) {
    fs::path from = fs::path(modulesFolder) / p.built;
    fs::path to = fs::path(host) / p.dir / p.built;
    if (fs::is_regular_file(from, ec) && !fs::exists(to, ec)) fs::copy_file(from, to, ec);
  }
  return true;
}

void RegisterProgram() { win16::kernel::RegisterProgram("KGMAKER", ProgramModule(), &ProgramMain); }

}  // namespace kgmaker
