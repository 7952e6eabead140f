// How the framework reads the resources of the program's module.
#pragma once

#include <string>

#include <win16/types.h>

namespace fw::detail {
// The string resource id of the resource module; false when absent.
bool LoadStringResource(UINT id, std::string* text);
}  // namespace fw::detail
