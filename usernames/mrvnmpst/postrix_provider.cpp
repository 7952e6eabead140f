// MRVNMPST: the user of the mail product Postrix, as WIN.INI names it.
#include <usernames/provider.h>

using namespace usernames;

namespace {

// Reads a user name from WIN.INI, asking the broker for the section and key to look under. Load
// fills the shared State with the broker module and its string entry, name requests use it, and
// WEP frees it; init and term only clear the status kind.
struct State {
  HINSTANCE broker = 0;
  win16::Proc<UnsGetResourceStringFn> brokerString;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

int ProviderLibMain(HINSTANCE, WORD, WORD, LPSTR) {
  State& s = S();
  HINSTANCE broker = LoadLibrary("MRVNAMES.DLL");
  // LoadLibrary reports errors as values up to 32.
  if (broker <= 32) return 0;
  s = State{};
  if (!BindOrdinal(s.brokerString, broker, kOrdGetResourceString)) {
    FreeLibrary(broker);
    return 0;
  }
  s.broker = broker;
  return 1;
}

int ProviderWep(int) {
  State& s = S();
  if (s.broker > 32) FreeLibrary(s.broker);
  s = State{};
  return 1;
}

DWORD ProviderInit(UnsStatus* status) {
  status->kind = kStatusNone;
  return kUnsOk;
}

DWORD ProviderTerm(UnsStatus* status) {
  status->kind = kStatusNone;
  return kUnsOk;
}

DWORD ProviderGetUserName(UserNameRecord* record) {
  State& s = S();
  record->status.kind = kStatusNone;
  char section[255], key[255];
  if (DWORD result = s.brokerString(kIdsPostrix, section)) return result;
  if (DWORD result = s.brokerString(kIdsNamn, key)) return result;
  // The result is the length copied, so a missing key and an empty value both end here.
  if (GetProfileString(section, key, "", record->name, 255) == 0) return kUnsNoName;
  record->fromDocumentDatabase = 0;
  return s.brokerString(kIdsSourcePostrix, record->source);
}
