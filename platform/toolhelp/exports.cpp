// TOOLHELP.DLL: its table of exports and the public calls, which go
// through the entries so that a patch diverts every caller.
#include <iterator>

#include "entries.h"
#include "win16/kernel.h"
#include "win16/module.h"

namespace win16::toolhelp {
namespace {

const ExportDef kExports[] = {
    Export(71, "SYSTEMHEAPINFO", &SystemHeapInfoImpl),
};

const ResourceTable kNoResources{nullptr, 0};
const ModuleDef kToolhelp{"TOOLHELP", kExports, std::size(kExports), &kNoResources,
                          nullptr, nullptr, false};

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSystemModule(&kToolhelp, "TOOLHELP.DLL");
  return true;
}();

}  // namespace
}  // namespace win16::toolhelp

BOOL SystemHeapInfo(LPSYSHEAPINFO info) {
  return win16::CallExport<&win16::toolhelp::SystemHeapInfoImpl>(info);
}
