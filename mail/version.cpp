// MAILVERSION: the file version of the library's own module file.
#include <vector>

#include "mail.h"
#include "win16/ver.h"

namespace mrvpost3 {

WORD MAILVERSION(DWORD* high, DWORD* low) {
  // The library's own file, wherever it was loaded from.
  char file[260] = {};
  if (!GetModuleFileName(LibraryInstance(), file, sizeof file)) return kErrVersion;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSize(file, &handle);
  if (size == 0) return kErrVersion;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfo(file, handle, size, block.data())) return kErrVersion;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValue(block.data(), "\\", &value, &length) || length == 0 ||
      length < sizeof(VS_FIXEDFILEINFO))
    return kErrVersion;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  if (high) *high = info->dwFileVersionMS;
  if (low) *low = info->dwFileVersionLS;
  return kOk;
}

}  // namespace mrvpost3
