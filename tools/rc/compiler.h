// Turns a script's tokens into resources in their Windows 3.1 byte layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script.h"

namespace rc {

struct Resource {
  uint16_t typeId = 0;   // RT_ number, or 0 with typeName
  std::string typeName;  // upper case
  uint16_t nameId = 0;   // number, or 0 with name
  std::string name;      // upper case
  std::vector<uint8_t> data;
};

std::vector<Resource> Compile(Script& script);

}  // namespace rc
