// MRVQLOAD's exports, in ordinal order.
#include <win16/module.h>

#include "exports.h"

namespace {

// Ties ordinals 1 to 5 to the loader's functions; other modules bind by these numbers, so they
// must not be reordered.
const win16::ExportDef kExports[] = {
    win16::Export(1, "WEP", &MqlWep),
    win16::Export(2, "GETPATH", &GetPath),
    win16::Export(3, "SETPATH", &SetPath),
    win16::Export(4, "ISZUBRALOADABLE", &IsZubraLoadable),
    win16::Export(5, "ISZUBRAV2", &IsZubraV2),
};

}  // namespace

WIN16_LIBRARY(kExports, &MqlLibMain, &MqlWep)
