// A library that only carries a program's own templates for COMMDLG's tests.
#include <win16.h>
#include <win16/module.h>

namespace {
const win16::ExportDef kExports[] = {win16::Export(1, "WEP", +[](int) { return 1; })};
}

WIN16_LIBRARY(kExports, nullptr, nullptr)
