// MRVNAMES: the user's name for a host, from the e-mail provider chosen at
// initialisation, the network provider, the names cached in MERVO.INI, an
// alias, or "Okänd". Providers and loaders are loaded from the broker's
// own directory and bound by ordinal.
#include <cstring>
#include <string>

#include <win16/profile.h>

#include "exports.h"

namespace {

using namespace usernames;

// Answers name queries by working down a list of sources until the caller's one or two records are
// filled. UnsInit counts its callers and, for the first, loads the chosen e-mail provider; Resolve
// loads the network provider when a query first needs it; UnsTerm ends both and unloads them when
// the count returns to 0. Modules, bound entries and count sit in one shared Broker. UnsLibMain
// must run first, as it sets the instance used to find strings and files.
struct Provider {
  HINSTANCE module = 0;  // 0: not loaded
  win16::Proc<UnsInitFn> init;
  win16::Proc<UnsTermFn> term;
  win16::Proc<UnsGetUserNameFn> getUserName;
  explicit operator bool() const { return module != 0; }
};

// One broker for all tasks.
struct Broker {
  int count = 0;
  Provider email, network;
  HINSTANCE loader = 0, initialiser = 0;
  win16::Proc<GetPathFn> getPath;
  win16::Proc<SetPathFn> setPath;
  win16::Proc<IsZubraLoadableFn> isZubraLoadable;
  HINSTANCE instance = 0;
};

Broker& B() {
  static Broker b;
  return b;
}

// The texts the broker works with, loaded at the start of every entry.
class Texts {
 public:
  // Stops at the first string that is missing or empty, so an incomplete table fails as a whole
  // instead of giving blank keys. The error messages from 231 on are not loaded here.
  bool Load(HINSTANCE instance) {
    for (WORD id = kIdsMervoMail; id <= kIdsUnknown; ++id) {
      char buffer[256];
      if (LoadString(instance, id, buffer, sizeof buffer) <= 0) return false;
      texts_[id - kIdsMervoMail] = buffer;
    }
    return true;
  }
  // id must lie between kIdsMervoMail and kIdsUnknown; 204, for example, reads slot 204 - 201 = 3.
  const char* operator[](WORD id) const { return texts_[id - kIdsMervoMail].c_str(); }

 private:
  std::string texts_[kIdsUnknown - kIdsMervoMail + 1];
};

void Fill(UnsStatus* status, WORD kind, WORD code, WORD message) {
  *status = UnsStatus{kind, code, 0, message};
}

DWORD StringFailure(UnsStatus* status) {
  Fill(status, kStatusWindowsCall, 0, kIdsErrString);
  return kUnsNoString;
}

void Release(HINSTANCE& module) {
  if (module) FreeLibrary(module);
  module = 0;
}

// Frees the module and clears the entries bound in it, without calling term; a caller that needs
// the provider ended does that first.
void Release(Provider& provider) {
  Release(provider.module);
  provider = Provider{};
}

void ReleaseLoaders(Broker& b) {
  Release(b.initialiser);
  Release(b.loader);
  b.getPath = nullptr;
  b.setPath = nullptr;
  b.isZubraLoadable = nullptr;
}

// A module of the service, by full path from the broker's own directory;
// LoadLibrary's result (> 32 on success).
HINSTANCE LoadOwn(const Broker& b, const char* file) {
  char path[130];
  int length = GetModuleFileName(b.instance, path, sizeof path);
  if (length <= 0) return 2;
  char* slash = std::strrchr(path, '\\');
  // With a module path of C:\APP\MRVNAMES.DLL, everything up to and including the last backslash
  // is kept, and file is appended to it.
  std::string full = slash ? std::string(path, slash + 1) + file : std::string(file);
  return LoadLibrary(full.c_str());
}

bool BindProvider(Provider& p) {
  return BindOrdinal(p.init, p.module, kOrdProviderInit) && BindOrdinal(p.term, p.module, kOrdProviderTerm) &&
         BindOrdinal(p.getUserName, p.module, kOrdProviderGetUserName);
}

enum class Choice { None, Zubra, Postrix };

// Reads the application named in WIN.INI first. A match with Zubra settles it; otherwise a Zubra
// entry in MERVO.INI overrides Postrix or None. Names are compared without regard to case.
Choice ChooseEMailProvider(const Texts& t) {
  char application[256];
  GetProfileString(t[kIdsMervoMail], t[kIdsApplication], "", application, sizeof application);
  Choice choice = Choice::None;
  if (lstrcmpi(application, t[kIdsZubra]) == 0) return Choice::Zubra;
  if (lstrcmpi(application, t[kIdsPostrixWin]) == 0) choice = Choice::Postrix;
  // An installed Zubra wins over Postrix.
  char zubra[256];
  GetPrivateProfileString(t[kIdsMervoApplications], t[kIdsZubraKey], "", zubra, sizeof zubra,
                          t[kIdsMervoIni]);
  return zubra[0] ? Choice::Zubra : choice;
}

// Loads and starts the chosen e-mail provider. For Zubra the runtime's
// directory is current while the provider loads, so that the runtime's
// libraries are found, and the caller's directory is restored after.
DWORD StartEMailProvider(Broker& b, const Texts& t, UnsStatus* status) {
  Choice choice = ChooseEMailProvider(t);
  // No choice, and further down a Zubra that cannot be loaded, count as success: the broker runs
  // on without an e-mail provider.
  if (choice == Choice::None) return kUnsOk;
  char saved[kPathSize] = "";
  if (choice == Choice::Zubra) {
    HINSTANCE loader = LoadOwn(b, t[kIdsFileLoader]);
    if (loader <= 32) return kUnsOk;
    b.loader = loader;
    if (!BindOrdinal(b.getPath, b.loader, kOrdGetPath) || !BindOrdinal(b.setPath, b.loader, kOrdSetPath) ||
        !BindOrdinal(b.isZubraLoadable, b.loader, kOrdIsZubraLoadable)) {
      Fill(status, kStatusWindowsCall, 0, kIdsErrGetProcAddress);
      ReleaseLoaders(b);
      return kUnsMissing;
    }
    char product[kPathSize] = "";
    // The order matters: getPath is asked only if Zubra is loadable, and it fills both the product
    // directory and saved, which the later setPath calls restore.
    if (b.isZubraLoadable() == 0 || b.getPath(product, saved) != 0) {
      ReleaseLoaders(b);
      return kUnsOk;
    }
    if (b.setPath(product) != 0) {
      b.setPath(saved);
      ReleaseLoaders(b);
      return kUnsOk;
    }
    HINSTANCE initialiser = LoadOwn(b, t[kIdsFileInitialiser]);
    if (initialiser <= 32) {
      b.setPath(saved);
      ReleaseLoaders(b);
      return kUnsOk;
    }
    b.initialiser = initialiser;
  }
  HINSTANCE module = LoadOwn(b, t[choice == Choice::Zubra ? kIdsFileZubraProvider : kIdsFilePostrixProvider]);
  // Restored before module is examined, so the caller's directory is put back whether or not the
  // provider loaded. A failed restore is an error even when the load failed too.
  WORD restored = choice == Choice::Zubra ? b.setPath(saved) : 0;
  if (module <= 32) {
    ReleaseLoaders(b);
    if (restored != 0) {
      Fill(status, kStatusDirectory, restored, kIdsErrDirectoryDos);
      return kUnsMissing;
    }
    return kUnsOk;
  }
  // p owns the module until it is copied to b.email; it has no destructor, so each early return
  // has to release it.
  Provider p;
  p.module = module;
  if (restored != 0) {
    Fill(status, kStatusDirectory, restored, kIdsErrDirectoryDos);
    Release(p);
    ReleaseLoaders(b);
    return kUnsMissing;
  }
  if (!BindProvider(p)) {
    Fill(status, kStatusWindowsCall, 0, kIdsErrGetProcAddress);
    Release(p);
    ReleaseLoaders(b);
    return kUnsMissing;
  }
  // A provider that cannot start leaves the broker without it.
  if (p.init(status) != kUnsOk) {
    Release(p);
    ReleaseLoaders(b);
    return kUnsOk;
  }
  b.email = p;
  return kUnsOk;
}

// Unlike in the e-mail provider's start, every failure here is returned. b.network is set only at
// the end, so after a failure Resolve tries again on the next query that gets this far.
DWORD StartNetworkProvider(Broker& b, const Texts& t, UnsStatus* status) {
  HINSTANCE module = LoadOwn(b, t[kIdsFileNetProvider]);
  if (module <= 32) {
    Fill(status, kStatusWindowsCall, module, kIdsErrLoadLibrary);
    return kUnsMissing;
  }
  Provider p;
  p.module = module;
  if (!BindProvider(p)) {
    Fill(status, kStatusWindowsCall, 0, kIdsErrGetProcAddress);
    Release(p);
    return kUnsMissing;
  }
  if (DWORD result = p.init(status)) {
    Release(p);
    return result;
  }
  b.network = p;
  return kUnsOk;
}

// A record's text fields hold 254 characters and the NUL.
void CopyText(char* field, const char* text) {
  size_t length = strnlen(text, 254);
  std::memmove(field, text, length);
  field[length] = 0;
}

void Remember(const Texts& t, WORD key, const char* value) {
  WritePrivateProfileString(t[kIdsUserNameService], t[key], value, t[kIdsMervoIni]);
}

// A cached name and its source; false unless both are there.
bool Recall(const Texts& t, WORD userKey, WORD sourceKey, char (&user)[129], char (&source)[255]) {
  GetPrivateProfileString(t[kIdsUserNameService], t[userKey], "", user, sizeof user, t[kIdsMervoIni]);
  GetPrivateProfileString(t[kIdsUserNameService], t[sourceKey], "", source, sizeof source, t[kIdsMervoIni]);
  return user[0] && source[0];
}

void Put(UserNameRecord* r, const char* name, const char* source, WORD fromZubra, WORD origin) {
  CopyText(r->name, name);
  CopyText(r->source, source);
  r->fromDocumentDatabase = fromZubra;
  r->origin = origin;
}

// Fills the wanted records one after the other, best source first.
DWORD Resolve(UserNameRecord* const* records, int wanted) {
  Broker& b = B();
  Texts t;
  if (!t.Load(b.instance)) {
    for (int i = 0; i < wanted; ++i) StringFailure(&records[i]->status);
    return kUnsNoString;
  }
  // found counts the filled records and is also the index of the next one, so a failed source
  // leaves its record to be overwritten by the next. With two wanted and both providers live,
  // e-mail fills record 0, the network record 1, and the caches and alias are skipped.
  int found = 0;
  bool liveEMail = false, liveNetwork = false;
  if (b.email) {
    UserNameRecord* r = records[found];
    if (b.email.getUserName(r) == kUnsOk) {
      Remember(t, kIdsEMailUser, r->name);
      Remember(t, kIdsEMailSource, r->source);
      r->origin = kOriginLive;
      ++found;
      liveEMail = true;
    }
  }
  char user[129], source[255];
  // The cached name is used only when the live provider gave none, or the same source could fill
  // both records.
  if (found < wanted && !liveEMail && Recall(t, kIdsEMailUser, kIdsEMailSource, user, source)) {
    Put(records[found], user, source, lstrcmpi(source, t[kIdsSourceZubra]) == 0 ? 1 : 0, kOriginCachedEMail);
    ++found;
  }
  if (found < wanted) {
    UserNameRecord* r = records[found];
    // The result is not needed: a failed start leaves b.network empty, which the next line tests.
    if (!b.network) StartNetworkProvider(b, t, &r->status);
    if (b.network && b.network.getUserName(r) == kUnsOk && r->name[0]) {
      Remember(t, kIdsNetUser, r->name);
      Remember(t, kIdsNetSource, r->source);
      r->origin = kOriginLive;
      ++found;
      liveNetwork = true;
    }
  }
  if (found < wanted && !liveNetwork && Recall(t, kIdsNetUser, kIdsNetSource, user, source)) {
    Put(records[found], user, source, 0, kOriginCachedNetwork);
    ++found;
  }
  if (found < wanted) {
    UserNameRecord* r = records[found];
    GetPrivateProfileString(t[kIdsUserNameService], t[kIdsAliasUser], "", r->name, 129, t[kIdsMervoIni]);
    // The unknown text is for a first record only; a second record without an alias stays
    // unfilled.
    if (!r->name[0] && found == 0) CopyText(r->name, t[kIdsUnknown]);
    if (r->name[0]) {
      CopyText(r->source, t[kIdsSourceAlias]);
      r->fromDocumentDatabase = 0;
      r->origin = kOriginAlias;
      ++found;
    }
  }
  // Clears what a failed source may have left, so an empty name tells the caller there is no
  // second one.
  if (wanted == 2 && found < 2) records[1]->name[0] = 0;
  return kUnsOk;
}

}  // namespace

int UnsLibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  B().instance = instance;
  return 1;
}

int UnsWep(int) { return 1; }

DWORD UnsGetUserName(UserNameRecord* record) {
  if (!record) return kUnsMissing;
  record->status.kind = kStatusNone;
  UserNameRecord* records[] = {record};
  return Resolve(records, 1);
}

DWORD UnsGet2UserNames(UserNameRecord* first, UserNameRecord* second) {
  if (!first || !second) return kUnsMissing;
  first->status.kind = kStatusNone;
  second->status.kind = kStatusNone;
  UserNameRecord* records[] = {first, second};
  return Resolve(records, 2);
}

DWORD UnsInit(UnsStatus* status) {
  Broker& b = B();
  UnsStatus scratch{};
  if (!status) status = &scratch;
  status->kind = kStatusNone;
  Texts t;
  if (!t.Load(b.instance)) return StringFailure(status);
  DWORD result = kUnsOk;
  // Later calls start the loaded providers again but ignore their results, so once the texts are
  // loaded only a first call can fail. It then leaves count at 0, and the next call tries the full
  // start again.
  if (b.count != 0) {
    if (b.email) b.email.init(status);
    if (b.network) b.network.init(status);
  } else {
    result = StartEMailProvider(b, t, status);
  }
  if (result == kUnsOk) ++b.count;
  return result;
}

DWORD UnsTerm(UnsStatus* status) {
  Broker& b = B();
  UnsStatus scratch{};
  if (!status) status = &scratch;
  // A term without its init has nothing to end.
  if (b.count == 0) return kUnsOk;
  --b.count;
  // Both providers are ended before a result is chosen, so a failing e-mail provider does not keep
  // the network one from ending. This must come before the release below, since term lies in the
  // module being freed.
  DWORD emailResult = b.email ? b.email.term(status) : kUnsOk;
  DWORD networkResult = b.network ? b.network.term(status) : kUnsOk;
  if (b.count == 0) {
    Release(b.email);
    Release(b.network);
    ReleaseLoaders(b);
  }
  return emailResult != kUnsOk ? emailResult : networkResult;
}

DWORD UnsQueryMetrics(WORD flag, WORD* pair) {
  if (flag != 0 || !pair) return kUnsBadQuery;
  pair[0] = 100;
  pair[1] = 0;
  return kUnsOk;
}

DWORD UnsGetResourceString(WORD id, LPSTR buffer) {
  if (!buffer) return kUnsNoString;
  // Every caller's field holds 255 bytes.
  return LoadString(B().instance, id, buffer, 255) > 0 ? kUnsOk : kUnsNoString;
}

DWORD UnsSetAliasName(LPCSTR name, UnsStatus* status) {
  UnsStatus scratch{};
  if (!status) status = &scratch;
  status->kind = kStatusNone;
  Texts t;
  if (!t.Load(B().instance)) return StringFailure(status);
  // Nothing is kept in memory: Resolve reads the alias from the file at each query that gets that
  // far.
  if (!WritePrivateProfileString(t[kIdsUserNameService], t[kIdsAliasUser], name, t[kIdsMervoIni])) {
    Fill(status, kStatusWindowsCall, 0, kIdsErrIniWrite);
    return kUnsIniWrite;
  }
  return kUnsOk;
}
