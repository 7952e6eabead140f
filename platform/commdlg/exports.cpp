// COMMDLG.DLL: its table of exports and the public calls, which go through
// the entries so that a patch diverts every caller.
#include "commdlg_internal.h"
#include "win16/kernel.h"
#include "win16/module.h"

extern "C" const win16::ResourceTable win16_resources_COMMDLG;

namespace win16::commdlg {
namespace {

const ExportDef kExports[] = {
    Export(1, "GETOPENFILENAME", &GetOpenFileNameImpl),
    Export(2, "GETSAVEFILENAME", &GetSaveFileNameImpl),
    Export(15, "CHOOSEFONT", &ChooseFontImpl),
    Export(26, "COMMDLGEXTENDEDERROR", &CommDlgExtendedErrorImpl),
};

const ModuleDef kCommdlg{"COMMDLG", kExports, std::size(kExports), &win16_resources_COMMDLG,
                         nullptr, nullptr, false};

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSystemModule(&kCommdlg, "COMMDLG.DLL");
  return true;
}();

}  // namespace

HINSTANCE Instance() { return GetModuleHandle("COMMDLG"); }

}  // namespace win16::commdlg

namespace cd = win16::commdlg;
using win16::CallExport;

BOOL GetOpenFileName(OPENFILENAME* ofn) { return CallExport<&cd::GetOpenFileNameImpl>(ofn); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return CallExport<&cd::GetSaveFileNameImpl>(ofn); }
BOOL ChooseFont(CHOOSEFONT* cf) { return CallExport<&cd::ChooseFontImpl>(cf); }
DWORD CommDlgExtendedError() { return CallExport<&cd::CommDlgExtendedErrorImpl>(); }
