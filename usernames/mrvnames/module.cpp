// MRVNAMES's exports, in ordinal order.
#include <win16/module.h>

#include "exports.h"

namespace {

// Publishes the broker's entries under fixed ordinals. Callers bind by number, as the network
// provider does with 7 for the string table, so a number must not be changed or reused.
const win16::ExportDef kExports[] = {
    win16::Export(1, "WEP", &UnsWep),
    win16::Export(2, "UNSGETUSERNAME", &UnsGetUserName),
    win16::Export(3, "UNSGET2USERNAMES", &UnsGet2UserNames),
    win16::Export(4, "UNSINIT", &UnsInit),
    win16::Export(5, "UNSTERM", &UnsTerm),
    win16::Export(6, "UNSQUERYMETRICS", &UnsQueryMetrics),
    win16::Export(7, "UNSGETRESOURCESTRING", &UnsGetResourceString),
    win16::Export(8, "UNSSETALIASNAME", &UnsSetAliasName),
};

}  // namespace

WIN16_LIBRARY(kExports, &UnsLibMain, &UnsWep)
