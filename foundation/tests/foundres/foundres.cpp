// A library that only carries resources for the foundation tests.
#include <win16.h>
#include <win16/module.h>

static int Present() { return 1; }

static const win16::ExportDef kExports[] = {
    win16::Export(1, "PRESENT", &Present),
};

WIN16_LIBRARY(kExports, nullptr, nullptr)
