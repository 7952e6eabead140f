// Version, flags, error mode and the KERNEL module's own table.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "win16/kernel.h"
#include "win16/module.h"
#include "win16/task.h"

namespace win16::kernel {
namespace {

std::atomic<WORD> version{0x0A03};
std::atomic<UINT> errorMode{0};

void ResetSystem() {
  version = 0x0A03;
  errorMode = 0;
}

// KERNEL's exports that other modules look up by name.
const ExportDef kExports[] = {
    Export(3, "GETVERSION", &::GetVersion),
    Export(15, "GLOBALALLOC", &::GlobalAlloc),
    Export(17, "GLOBALFREE", &::GlobalFree),
    Export(18, "GLOBALLOCK", &::GlobalLock),
    Export(19, "GLOBALUNLOCK", &::GlobalUnlock),
    Export(20, "GLOBALSIZE", &::GlobalSize),
    Export(29, "YIELD", &::Yield),
    Export(36, "GETCURRENTTASK", &::GetCurrentTask),
    Export(95, "LOADLIBRARY", &::LoadLibrary),
    Export(96, "FREELIBRARY", &::FreeLibrary),
    Export(107, "SETERRORMODE", &::SetErrorMode),
    Export(132, "GETWINFLAGS", &::GetWinFlags),
};

const ResourceTable kNoResources{nullptr, 0};
const ModuleDef kKernel{"KERNEL", kExports, std::size(kExports), &kNoResources,
                        nullptr, nullptr, false};

[[maybe_unused]] const bool kRegistered = [] {
  AddSessionResetHook(&ResetSystem);
  AddSystemModule(&kKernel, "KRNL386.EXE");
  return true;
}();

}  // namespace

void SetWindowsVersion(WORD v) { version = v; }

}  // namespace win16::kernel

// Low word: major version in the low byte, minor in the high byte; high
// word: DOS 5.0.
DWORD GetVersion() { return MAKELONG(win16::kernel::version.load(), 0x0500); }

DWORD GetWinFlags() { return WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87; }

UINT SetErrorMode(UINT mode) { return win16::kernel::errorMode.exchange(mode); }

void FatalExit(int code) {
  std::fprintf(stderr, "win16: FatalExit(%d)\n", code);
  std::abort();
}

void FatalAppExit(UINT, LPCSTR message) {
  std::fprintf(stderr, "win16: FatalAppExit: %s\n", message ? message : "");
  std::abort();
}

void DebugBreak() {}

void OutputDebugString(LPCSTR) {}
