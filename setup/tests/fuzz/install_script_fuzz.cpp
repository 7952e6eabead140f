// Feeds arbitrary texts to the install script reader: a walk must end, at
// "EF" or at the end of the text, within one entry per character.
#include <cstddef>
#include <cstdint>

#include "install_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CKGInstallScript script;
  if (!script.Load(reinterpret_cast<const char*>(data), static_cast<DWORD>(size))) return 0;
  for (int pass = 0; pass < 2; ++pass) {
    script.Rewind();
    size_t entries = 0;
    for (script.ReadNext(); script.GetKind() != kScriptEnd; script.ReadNext()) {
      CString value;
      script.GetValue(value);
      if (script.GetLine().GetLength() > CKGInstallScript::kMaxLine) __builtin_trap();
      if (++entries > size + 1) __builtin_trap();
    }
  }
  return 0;
}
