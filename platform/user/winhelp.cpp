// WinHelp: the session has no help viewer, so each request is kept for
// the tests and answered as a viewer that took it would answer.
#include <mutex>

#include "user_internal.h"
#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::user {
namespace {

std::mutex g_mutex;

std::vector<HelpCall>& Log() {
  static std::vector<HelpCall> log;
  return log;
}

void ResetHelp() {
  std::lock_guard lock(g_mutex);
  Log().clear();
}

[[maybe_unused]] const bool kResetRegistered = (kernel::AddSessionResetHook(&ResetHelp), true);

bool IsKeyCommand(UINT command) {
  return command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND ||
         command == HELP_MULTIKEY;
}

}  // namespace

std::vector<HelpCall>& HelpLog() { return Log(); }

}  // namespace win16::user

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data) {
  using namespace win16::user;
  HelpCall call{hwnd, helpFile ? helpFile : "", command, data, {}};
  // The key commands carry a far pointer to the key.
  if (IsKeyCommand(command) && HIWORD(data)) {
    if (auto* key = static_cast<const char*>(MAKELP(HIWORD(data), LOWORD(data)))) call.key = key;
  }
  std::lock_guard lock(g_mutex);
  Log().push_back(std::move(call));
  return TRUE;
}
