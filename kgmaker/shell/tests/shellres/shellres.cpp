// A library that only carries resources for the shell's tests: a glyph,
// a thumb and a layout template.
#include <win16.h>
#include <win16/module.h>

namespace {
const win16::ExportDef kExports[] = {win16::Export(1, "WEP", +[](int) { return 1; })};
}

WIN16_LIBRARY(kExports, nullptr, nullptr)
