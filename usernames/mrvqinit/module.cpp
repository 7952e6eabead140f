// MRVQINIT's exports, in ordinal order.
#include <win16/module.h>

#include "exports.h"

namespace {

// Ties each ordinal to its MRVQINIT entry; callers bind by number, so the numbers must stay put.
const win16::ExportDef kExports[] = {
    win16::Export(1, "WEP", &MqiWep),
    win16::Export(2, "APPZUBRAINIT", &AppZubraInit),
    win16::Export(3, "APPZUBRATERM", &AppZubraTerm),
};

}  // namespace

WIN16_LIBRARY(kExports, &MqiLibMain, &MqiWep)
