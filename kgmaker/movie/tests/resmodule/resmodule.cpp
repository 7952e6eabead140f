// A library holding KGMAKER's resources, so that tests read the program's
// own texts without starting the program.
#include <win16.h>
#include <win16/module.h>

static int Version() { return 1; }

static const win16::ExportDef kExports[] = {
    win16::Export(1, "VERSION", &Version),
};

WIN16_LIBRARY(kExports, nullptr, nullptr)
