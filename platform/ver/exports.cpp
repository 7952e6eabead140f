// VER.DLL: its table of exports and the public calls, which go through
// the entries so that a patch diverts every caller.
#include <iterator>

#include "ver_internal.h"
#include "win16/kernel.h"
#include "win16/module.h"

namespace win16::ver {
namespace {

// Publishes four version calls under the module name VER and hands the module to the kernel during
// static initialization. The global functions below share their names with the implementations in
// win16::ver, but they only pass their arguments to CallExport, which is keyed by the address of
// the implementation. The namespace alias is therefore needed to tell the two sets apart.
const ExportDef kExports[] = {
    Export(6, "GETFILEVERSIONINFOSIZE", &GetFileVersionInfoSize),
    Export(7, "GETFILEVERSIONINFO", &GetFileVersionInfo),
    Export(9, "VERINSTALLFILE", &VerInstallFile),
    Export(11, "VERQUERYVALUE", &VerQueryValue),
};

const ResourceTable kNoResources{nullptr, 0};
const ModuleDef kVer{"VER", kExports, std::size(kExports), &kNoResources, nullptr, nullptr, false};

// The lambda runs for its side effect, and the bool merely gives static initialization something
// to initialize. kVer must outlive this call, as the kernel is given its address.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSystemModule(&kVer, "VER.DLL");
  return true;
}();

}  // namespace
}  // namespace win16::ver

namespace ver = win16::ver;
using win16::CallExport;

DWORD VerInstallFile(UINT flags, LPCSTR srcFile, LPCSTR destFile, LPCSTR srcDir, LPCSTR destDir,
                     LPCSTR curDir, LPSTR tmpFile, UINT* tmpFileLen) {
  return CallExport<&ver::VerInstallFile>(flags, srcFile, destFile, srcDir, destDir, curDir, tmpFile,
                                          tmpFileLen);
}
DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle) {
  return CallExport<&ver::GetFileVersionInfoSize>(fileName, handle);
}
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD length, void* data) {
  return CallExport<&ver::GetFileVersionInfo>(fileName, handle, length, data);
}
BOOL VerQueryValue(const void* block, LPCSTR subBlock, void** buffer, UINT* length) {
  return CallExport<&ver::VerQueryValue>(block, subBlock, buffer, length);
}
