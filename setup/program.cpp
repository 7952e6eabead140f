#include "program.h"

#include <optional>

#include <win16/module.h>
#include <win16/task.h>

#include "setup_app.h"

extern "C" const win16::ResourceTable win16_resources_KGSETUP;

namespace setup {
namespace {

// KGSETUP exports nothing.
const win16::ModuleDef kModule{"KGSETUP", nullptr, 0, &win16_resources_KGSETUP,
                               nullptr,   nullptr, true};

}  // namespace

int ProgramMain(HINSTANCE instance, const char* cmdLine, int show) {
  // Every copy of a Windows program had its own data; here the copies
  // share one process, so a second copy stops before it would make a
  // second application object.
  HINSTANCE previous = win16::kernel::PreviousInstance("KGSETUP", instance);
  if (previous) return 0;
  std::optional<CKGSetupApp> app;
  app.emplace();
  return AfxWinMain(instance, previous, cmdLine, show);
}

void RegisterProgram() { win16::kernel::RegisterProgram("KGSETUP", &kModule, &ProgramMain); }

}  // namespace setup
