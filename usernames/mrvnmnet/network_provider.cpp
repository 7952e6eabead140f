// MRVNMNET: the user logged on to the network, through USER's network
// functions, with the network's name as the source.
#include <usernames/provider.h>

using namespace usernames;

namespace {

using WNetGetCapsFn = UINT(UINT index);
using WNetGetUserFn = UINT(LPSTR user, UINT* size);

// Asks the network for the logged-on user and hands the broker the name with a source text.
// ProviderLibMain binds the broker's string entry, which the later calls depend on; ProviderInit
// loads the USER library, checks what the network offers and notes its type; ProviderGetUserName
// uses both. The shared State holds the two library references, given back by ProviderTerm and
// ProviderWep.
struct State {
  HINSTANCE broker = 0;
  win16::Proc<UnsGetResourceStringFn> brokerString;
  HINSTANCE user = 0;
  win16::Proc<WNetGetCapsFn> getCaps;
  win16::Proc<WNetGetUserFn> getUser;
  UINT networkType = 0;
};

State& S() {
  static State s;
  return s;
}

// Clearing getUser matters: ProviderGetUserName tests it to tell whether a successful init is in
// force.
void ReleaseUser(State& s) {
  if (s.user > 32) FreeLibrary(s.user);
  s.user = 0;
  s.getCaps = nullptr;
  s.getUser = nullptr;
}

WORD SourceOf(UINT type) {
  switch (type) {
    case 0x0200: return kIdsSourceLanManager;
    case 0x0300: return kIdsSourceNetWare;
    case 0x0400: return kIdsSourceVines;
    default: return kIdsUnknown;
  }
}

}  // namespace

int ProviderLibMain(HINSTANCE, WORD, WORD, LPSTR) {
  State& s = S();
  HINSTANCE broker = LoadLibrary("MRVNAMES.DLL");
  if (broker <= 32) return 0;
  s = State{};
  s.broker = broker;
  if (!BindOrdinal(s.brokerString, broker, kOrdGetResourceString)) {
    FreeLibrary(broker);
    s.broker = 0;
    return 0;
  }
  return 1;
}

int ProviderWep(int) {
  State& s = S();
  ReleaseUser(s);
  if (s.broker > 32) FreeLibrary(s.broker);
  s.broker = 0;
  return 1;
}

DWORD ProviderInit(UnsStatus* status) {
  State& s = S();
  char file[255];
  if (DWORD result = s.brokerString(kIdsFileUser, file)) return result;
  // The broker may call init again without a term between, so the earlier reference is freed
  // before a new one is taken.
  ReleaseUser(s);
  HINSTANCE user = LoadLibrary(file);
  if (user <= 32) {
    *status = UnsStatus{kStatusWindowsCall, user, 0, kIdsErrLoadLibrary};
    return kUnsMissing;
  }
  s.user = user;
  if (!BindOrdinal(s.getCaps, user, 513) || !BindOrdinal(s.getUser, user, 516)) {
    ReleaseUser(s);
    *status = UnsStatus{kStatusWindowsCall, 0, 0, kIdsErrGetProcAddress};
    return kUnsMissing;
  }
  // Type 0 means no network. This result and the next leave status untouched.
  s.networkType = s.getCaps(2);
  if (s.networkType == 0) {
    ReleaseUser(s);
    return kUnsNoNetwork;
  }
  if (!(s.getCaps(4) & 1)) {
    ReleaseUser(s);
    return kUnsNoNetworkUser;
  }
  return kUnsOk;
}

DWORD ProviderTerm(UnsStatus*) {
  ReleaseUser(S());
  return kUnsOk;
}

DWORD ProviderGetUserName(UserNameRecord* record) {
  State& s = S();
  record->status.kind = kStatusNone;
  if (!s.getUser) {
    record->status = UnsStatus{kStatusWindowsCall, 0, 0, kIdsErrGetProcAddress};
    return kUnsMissing;
  }
  char user[128] = "";
  UINT size = sizeof user;
  UINT result = s.getUser(user, &size);
  if (result != 0) {
    record->status = UnsStatus{kStatusNetwork, static_cast<WORD>(result), 0, kIdsErrNetwork};
    return kUnsMissing;
  }
  // Ends the text at 127 characters at most, so the conversion stops inside user and fits the
  // 255-byte name.
  user[sizeof user - 1] = 0;
  // The network speaks the OEM character set.
  OemToAnsi(user, record->name);
  record->fromDocumentDatabase = 0;
  return s.brokerString(SourceOf(s.networkType), record->source);
}
