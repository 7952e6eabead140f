// MRVNMPST's exports, in ordinal order.
#include <win16/module.h>

#include <usernames/provider.h>

namespace {

// Ties ordinals 1 to 4 to the provider's functions and hands the load and unload entries to the
// library macro below.
const win16::ExportDef kExports[] = {
    win16::Export(1, "WEP", &ProviderWep),
    win16::Export(2, "UNSINIT", &ProviderInit),
    win16::Export(3, "UNSTERM", &ProviderTerm),
    win16::Export(4, "UNSGETUSERNAME", &ProviderGetUserName),
};

}  // namespace

WIN16_LIBRARY(kExports, &ProviderLibMain, &ProviderWep)
