// MRVNMQRE: the user of the Zubra document database. A version 1 runtime
// gives a full name that QRNAMESPLIT splits into its common name; version 2
// gives the name itself.
#include <cstring>

#include <zubra/runtime.h>
#include <usernames/provider.h>

using namespace usernames;

namespace {

constexpr WORD kFullNameSize = 512;
constexpr WORD kNameLimit = 254;  // characters that fit a record's field

// What the import table binds at load.
struct Imports {
  HINSTANCE broker = 0, loader = 0, initialiser = 0, secure = 0;
  win16::Proc<UnsGetResourceStringFn> brokerString;
  win16::Proc<IsZubraV2Fn> isZubraV2;
  win16::Proc<AppZubraInitFn> appZubraInit;
  win16::Proc<AppZubraTermFn> appZubraTerm;
  win16::Proc<zubra::QrUserNameFn> userName;
};

struct State {
  Imports imports;
  HINSTANCE core = 0;  // QRCORE.DLL while names are split
  int coreUsers = 0;    // starts not yet ended: a repeated start keeps splitting
  win16::Proc<zubra::QrNameSplitFn> nameSplit;
};

State& S() {
  static State s;
  return s;
}

void FreeImports(Imports& i) {
  for (HINSTANCE* m : {&i.secure, &i.initialiser, &i.loader, &i.broker})
    if (*m > 32) FreeLibrary(*m);
  i = Imports{};
}

bool BindImports(Imports& i) {
  i.broker = LoadLibrary("MRVNAMES.DLL");
  i.loader = i.broker > 32 ? LoadLibrary("MRVQLOAD.DLL") : 0;
  i.initialiser = i.loader > 32 ? LoadLibrary("MRVQINIT.DLL") : 0;
  i.secure = i.initialiser > 32 ? LoadLibrary("QRSECURE.DLL") : 0;
  bool ok = i.secure > 32 && BindOrdinal(i.brokerString, i.broker, kOrdGetResourceString) &&
            BindOrdinal(i.isZubraV2, i.loader, kOrdIsZubraV2) &&
            BindOrdinal(i.appZubraInit, i.initialiser, kOrdAppZubraInit) &&
            BindOrdinal(i.appZubraTerm, i.initialiser, kOrdAppZubraTerm) &&
            BindOrdinal(i.userName, i.secure, 19);
  if (!ok) FreeImports(i);
  return ok;
}

void ReleaseCore(State& s) {
  if (s.core > 32) FreeLibrary(s.core);
  s.core = 0;
  s.coreUsers = 0;
  s.nameSplit = nullptr;
}

// The common name out of QRNAMESPLIT's parts record: a length and a far
// pointer into the full name. Copied, never ended in place: the text is
// the runtime's.
void CopyCommonName(const BYTE* parts, const char* full, char* name) {
  const BYTE* at = parts + zubra::kNamePartCommon;
  size_t length = at[0] | at[1] << 8;
  DWORD address = at[2] | at[3] << 8 | at[4] << 16 | static_cast<DWORD>(at[5]) << 24;
  const char* text = static_cast<const char*>(win16::kernel::PointerFromFarAddress(address));
  if (!text) length = 0;
  if (length > kNameLimit) length = kNameLimit;
  // A part inside the full name ends with it.
  if (text >= full && text < full + kFullNameSize) {
    size_t room = static_cast<size_t>(full + kFullNameSize - text);
    if (length > room) length = room;
  }
  if (length) std::memcpy(name, text, length);
  name[length] = 0;
}

}  // namespace

int ProviderLibMain(HINSTANCE, WORD, WORD, LPSTR) {
  State& s = S();
  Imports imports;
  if (!BindImports(imports)) return 0;
  s = State{};
  s.imports = imports;
  return 1;
}

int ProviderWep(int) {
  State& s = S();
  ReleaseCore(s);
  FreeImports(s.imports);
  return 1;
}

DWORD ProviderInit(UnsStatus*) {
  State& s = S();
  // A version 2 runtime gives the name as it is.
  bool splits = s.imports.isZubraV2() == 0;
  if (splits && !s.core) {
    s.core = LoadLibrary("QRCORE.DLL");
    if (s.core <= 32) {
      s.core = 0;
      return kUnsNoRuntime;
    }
    s.nameSplit = win16::Proc<zubra::QrNameSplitFn>(GetProcAddress(s.core, "QRNAMESPLIT"));
    if (!s.nameSplit) {
      ReleaseCore(s);
      return kUnsNoRuntime;
    }
  }
  if (s.imports.appZubraInit() != 0) {
    if (s.coreUsers == 0) ReleaseCore(s);
    return kUnsNoRuntime;
  }
  if (s.core) ++s.coreUsers;
  return kUnsOk;
}

DWORD ProviderTerm(UnsStatus*) {
  State& s = S();
  if (s.coreUsers <= 1) ReleaseCore(s);
  else --s.coreUsers;
  return s.imports.appZubraTerm() != 0 ? kUnsRuntimeEnd : kUnsOk;
}

DWORD ProviderGetUserName(UserNameRecord* record) {
  State& s = S();
  record->status.kind = kStatusNone;
  char full[kFullNameSize] = "";
  WORD status = s.imports.userName(1, full, 0, 0);
  if (status != 0) {
    record->status = UnsStatus{kStatusDocumentDatabase, status, 0, kIdsErrZubraApi};
    return kUnsMissing;
  }
  full[kFullNameSize - 1] = 0;
  if (s.nameSplit) {
    BYTE parts[zubra::kNamePartsSize] = {};
    status = s.nameSplit(nullptr, nullptr, full, parts, zubra::kNamePartsSize);
    if (status != 0) {
      record->status = UnsStatus{kStatusDocumentDatabase, status, 0, kIdsErrZubraApi};
      return kUnsMissing;
    }
    CopyCommonName(parts, full, record->name);
  } else {
    size_t length = strnlen(full, kNameLimit);
    std::memcpy(record->name, full, length);
    record->name[length] = 0;
  }
  record->fromDocumentDatabase = 1;
  return s.imports.brokerString(kIdsSourceZubra, record->source);
}
