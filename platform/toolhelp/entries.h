// TOOLHELP's exports; the public calls in toolhelp.h reach these through
// their entries.
#pragma once

#include "win16/toolhelp.h"

namespace win16::toolhelp {

BOOL SystemHeapInfoImpl(LPSYSHEAPINFO info);

}  // namespace win16::toolhelp
