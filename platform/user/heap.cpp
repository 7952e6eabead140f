// What windows and classes take of USER's local heap, for TOOLHELP.
#include "user_internal.h"
#include "win16/toolhelp.h"

namespace win16 {

DWORD UserHeapInUse() {
  const user::State& s = user::S();
  DWORD bytes = 12 * 1024;
  for (const auto& [handle, wnd] : s.windows) {
    if (wnd) bytes += 64 + static_cast<DWORD>(wnd->text.size() + wnd->extra.size());
  }
  bytes += static_cast<DWORD>(s.classes.size()) * 40;
  return bytes;
}

}  // namespace win16
