// The network driver's face in USER: its capabilities and the user logged
// on. The session's network is a setting of the host, not a real network.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "user_internal.h"
#include "win16/strings.h"
#include "win16/task.h"

namespace win16::user {
namespace {

// Keeps one process-wide record of the network's type and user, and answers the WNet calls from
// it. The setters, the queries and the session reset all take its mutex. With type WNNC_NET_NONE,
// WNetGetCaps gives 0 for every index and WNetGetUser reports no support.
struct Network {
  std::mutex mutex;
  WORD type = WNNC_NET_NONE;
  bool givesUserNames = true;
  std::optional<std::string> user;  // unset: the host account's login name
};

Network& N() {
  static Network n;
  return n;
}

void ResetNetwork() {
  Network& n = N();
  std::lock_guard lock(n.mutex);
  n.type = WNNC_NET_NONE;
  n.givesUserNames = true;
  n.user.reset();
}

// Exists for its initialiser, which registers the reset hook during static initialisation.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetNetwork);
  return true;
}();

// Tries the account of the effective user id, then USER; an empty result counts as nobody logged
// on.
std::string HostLoginName() {
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

}  // namespace

void SetNetwork(WORD type, bool givesUserNames) {
  Network& n = N();
  std::lock_guard lock(n.mutex);
  n.type = type;
  n.givesUserNames = givesUserNames;
}

void SetNetworkUser(const std::string& user) {
  Network& n = N();
  std::lock_guard lock(n.mutex);
  n.user = user;
}

}  // namespace win16::user

using namespace win16::user;

UINT WNetGetCaps(UINT index) {
  Network& n = N();
  std::lock_guard lock(n.mutex);
  if (n.type == WNNC_NET_NONE) return 0;
  switch (index) {
    case WNNC_SPEC_VERSION: return 0x0310;
    case WNNC_NET_TYPE: return n.type;
    case WNNC_DRIVER_VERSION: return 0x0100;
    case WNNC_USER: return n.givesUserNames ? WNNC_USR_GETUSER : 0;
    default: return 0;
  }
}

UINT WNetGetUser(LPSTR user, UINT* size) {
  std::string name;
  {
    Network& n = N();
    std::lock_guard lock(n.mutex);
    if (n.type == WNNC_NET_NONE || !n.givesUserNames) return WN_NOT_SUPPORTED;
    // A user set to an empty string does not fall back to the host's name.
    name = n.user ? *n.user : HostLoginName();
  }
  if (!user || !size) return WN_BAD_POINTER;
  if (name.empty()) return WN_NET_ERROR;  // nobody logged on
  // The size counts the final zero: a five-letter name needs 6, and a caller offering 5 gets 6
  // back.
  if (name.size() + 1 > *size) {
    *size = static_cast<UINT>(name.size() + 1);
    return WN_MORE_DATA;
  }
  AnsiToOem(name.c_str(), user);
  return WN_SUCCESS;
}
