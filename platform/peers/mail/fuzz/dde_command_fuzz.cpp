// Any bytes as one DDE execute command: the parser must not fault and
// what it accepts must be one clean line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dde_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  win16::mail::DdeCommand c = win16::mail::ParseDdeCommand(text);
  if (c.kind == win16::mail::DdeCommand::Invalid && !c.argument.empty()) std::abort();
  if (c.argument.find_first_of("\r\n") != std::string::npos) std::abort();
  if (c.argument.find('\0') != std::string::npos) std::abort();
  return 0;
}
