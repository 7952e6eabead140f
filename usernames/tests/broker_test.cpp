// MRVNAMES end to end: a host loads it from the installed directory and
// binds it by name, with the real providers and loaders beside it and the
// platform's profiles, drives, network and the Zubra runtime behind them.
#include <cstring>
#include <string>

#include <win16/dos.h>
#include <win16/drives.h>
#include <win16/faults.h>

#include "service_fixture.h"

namespace {

using namespace usernames;
using namespace usernames::testing;

// Drives the broker as a host would and checks the records it returns. SetUp installs the service,
// makes C:\WORK current and binds the entries; each test then arranges profiles, network or faults
// and calls init, a name request and term. Which provider was chosen, and whether it was freed, is
// read from the modules loaded at that moment. Live names are expected to be stored in MERVO.INI,
// so some tests take the source away and run again to see the cached name.
class BrokerTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    InstallService(session);
    // Writing a file into it makes C:\WORK exist. It differs from Zubra's directory, so tests can
    // see whether init came back to it.
    session.WriteFile("C:\\WORK\\README", "");
    ASSERT_TRUE(win16::dos::SetCurrentDirectory("C:\\WORK"));
    broker = LoadService("MRVNAMES.DLL");
    // Handles up to 32 are load errors, and nothing could be bound from one.
    ASSERT_GT(broker, 32);
    // Bound the way the installer binds them: by name, in mixed case.
    init = win16::Proc<UnsInitFn>(GetProcAddress(broker, "UNSInit"));
    term = win16::Proc<UnsTermFn>(GetProcAddress(broker, "UNSTerm"));
    getUserName = win16::Proc<UnsGetUserNameFn>(GetProcAddress(broker, "UNSGetUserName"));
    setAlias = win16::Proc<UnsSetAliasNameFn>(GetProcAddress(broker, "UNSSetAliasName"));
    // Bound by number: ordinal 3 is UNSGET2USERNAMES in the export test's list.
    get2 = Entry<UnsGet2UserNamesFn>(broker, 3);
    ASSERT_TRUE(init && term && getUserName && setAlias && get2);
  }
  // One host run: init, one name, term.
  UserNameRecord Run() {
    UnsStatus status{};
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a record.
    EXPECT_EQ(init(&status), kUnsOk);
    UserNameRecord r = Ask();
    EXPECT_EQ(term(&status), kUnsOk);
    return r;
  }
  // Needs an init before it. The 0x55 fill makes a field that the broker leaves unwritten show up
  // as a wrong value and not as a lucky zero.
  UserNameRecord Ask() {
    UserNameRecord r;
    std::memset(&r, 0x55, sizeof r);
    EXPECT_EQ(getUserName(&r), kUnsOk);
    return r;
  }
  // The directory comes with its leading backslash: drive C and "\WORK" give "C:\WORK".
  static std::string Current() {
    char drive = win16::dos::CurrentDrive();
    return std::string(1, drive) + ":" + win16::dos::CurrentDirectory(drive);
  }
  HINSTANCE broker = 0;
  win16::Proc<UnsInitFn> init;
  win16::Proc<UnsTermFn> term;
  win16::Proc<UnsGetUserNameFn> getUserName;
  win16::Proc<UnsSetAliasNameFn> setAlias;
  win16::Proc<UnsGet2UserNamesFn> get2;
};

TEST_F(BrokerTest, ExportsCarryTheirNamesAndOrdinals) {
  // Kept in ordinal order, so that ordinal 3 is compared with names[2].
  const char* names[] = {"WEP",     "UNSGETUSERNAME",  "UNSGET2USERNAMES",     "UNSINIT",
                         "UNSTERM", "UNSQUERYMETRICS", "UNSGETRESOURCESTRING", "UNSSETALIASNAME"};
  for (WORD ordinal = 1; ordinal <= 8; ++ordinal)
    EXPECT_EQ(GetProcAddress(broker, names[ordinal - 1]), GetProcAddress(broker, MAKEINTRESOURCE(ordinal)))
        << names[ordinal - 1];
}

// With no mail product, network or stored name, a fixed name is expected, and it counts as an
// alias.
TEST_F(BrokerTest, NothingConfiguredGivesOkand) {
  UserNameRecord r = Run();
  // \xE4 is the Windows code for ä. The escape ends at the n, which is no hex digit; a letter from
  // a to f there would be read as part of it.
  EXPECT_STREQ(r.name, "Ok\xE4nd");
  EXPECT_STREQ(r.source, "ALIAS");
  EXPECT_EQ(r.origin, kOriginAlias);
  EXPECT_EQ(r.fromDocumentDatabase, 0);
  EXPECT_EQ(r.status.kind, 0);
  EXPECT_EQ(Current(), "C:\\WORK");
}

TEST_F(BrokerTest, MetricsAndResourceStrings) {
  auto metrics = Entry<UnsQueryMetricsFn>(broker, 6);
  // Starts at 7, 7 so that the 0 expected in the second word proves it was written.
  WORD pair[2] = {7, 7};
  EXPECT_EQ(metrics(0, pair), kUnsOk);
  EXPECT_EQ(pair[0], 100);
  EXPECT_EQ(pair[1], 0);
  EXPECT_EQ(metrics(1, pair), kUnsBadQuery);
  auto text = Entry<UnsGetResourceStringFn>(broker, 7);
  char buffer[255];
  EXPECT_EQ(text(234, buffer), kUnsOk);
  EXPECT_STREQ(buffer, "N\xE4tverksfel n\xE4r N\xE4tverksanv\xE4ndarnamn h\xE4mtades");
  EXPECT_EQ(text(238, buffer), kUnsOk);
  // The leading space belongs to the stored text.
  EXPECT_STREQ(buffer, " Windows-fel vid skrivning till .ini-fil");
  EXPECT_EQ(text(999, buffer), kUnsNoString);
}

class BrokerZubraTest : public BrokerTest, public ::testing::WithParamInterface<int> {};

// Runs once for each runtime version, in three stages: a live name with everything loaded, a term
// that must unload it all, and a second run that has only the stored name.
TEST_P(BrokerZubraTest, ZubraGivesItsUserAndCachesIt) {
  zubra::testing::ZubraSetup setup;
  setup.version = GetParam();
  ASSERT_NE(zubra::testing::InstallZubra(session, setup), 0);
  // The runtime is found only because its directory is current while the
  // provider loads.
  win16::dos::SetEnvironmentVariable("PATH", "");
  UnsStatus status{};
  ASSERT_EQ(init(&status), kUnsOk);
  EXPECT_EQ(Current(), "C:\\WORK");
  EXPECT_NE(GetModuleHandle("MRVNMQRE"), 0);
  UserNameRecord r = Ask();
  // Version 1 gives a full name, from which the provider cuts the common part; version 2's name
  // passes through unchanged.
  std::string expected = GetParam() == 1 ? "Anna Berg" : setup.user;
  EXPECT_EQ(std::string(r.name), expected);
  EXPECT_STREQ(r.source, "Mervo Zubra");
  EXPECT_EQ(r.fromDocumentDatabase, 1);
  EXPECT_EQ(r.origin, kOriginLive);
  // The window is expected only from version 1, and must be looked for before term takes it down.
  if (GetParam() == 1) {
    EXPECT_NE(FindWindow("QrConsoleWindow", ""), 0);
  }
  EXPECT_EQ(term(&status), kUnsOk);
  EXPECT_EQ(FindWindow("QrConsoleWindow", ""), 0);
  // The provider's start and end must balance in the task table as well, or the runtime would
  // still count this task.
  EXPECT_EQ(zubra::InitialisedTasks(), 0);
  EXPECT_EQ(GetModuleHandle("MRVNMQRE"), 0);
  EXPECT_EQ(GetModuleHandle("MRVQINIT"), 0);
  EXPECT_EQ(GetModuleHandle("MRVQLOAD"), 0);
  // The live name and its source were stored, which is what the second run falls back on.
  EXPECT_EQ(MervoIni("EMailUser"), expected);
  EXPECT_EQ(MervoIni("EMailSource"), "Mervo Zubra");

  // Without Zubra the cached name comes back, still marked as Zubra's.
  WritePrivateProfileString("MERVO APPLICATIONS", "ZUBRA", nullptr, "MERVO.INI");
  r = Run();
  EXPECT_EQ(std::string(r.name), expected);
  EXPECT_STREQ(r.source, "Mervo Zubra");
  EXPECT_EQ(r.fromDocumentDatabase, 1);
  EXPECT_EQ(r.origin, kOriginCachedEMail);
}

// The values are runtime versions, which the test reads with GetParam.
INSTANTIATE_TEST_SUITE_P(Versions, BrokerZubraTest, ::testing::Values(1, 2));

TEST_F(BrokerTest, PostrixNameIsLiveThenCached) {
  WriteProfileString("MervoMail", "Application", "PostrixWin");
  // The section and key that the Postrix provider reads, by way of the broker's strings.
  WriteProfileString("Postrix", "Namn", "Per Ek");
  UserNameRecord r = Run();
  EXPECT_STREQ(r.name, "Per Ek");
  EXPECT_STREQ(r.source, "Mervo Postrix");
  EXPECT_EQ(r.origin, kOriginLive);
  EXPECT_EQ(r.fromDocumentDatabase, 0);
  EXPECT_EQ(MervoIni("EMailUser"), "Per Ek");

  // A null value deletes the entry. Postrix is then no longer the mail product in use, though its
  // name is still in WIN.INI, so the answer has to come from the stored copy.
  WriteProfileString("MervoMail", "Application", nullptr);
  r = Run();
  EXPECT_STREQ(r.name, "Per Ek");
  EXPECT_STREQ(r.source, "Mervo Postrix");
  EXPECT_EQ(r.origin, kOriginCachedEMail);
  EXPECT_EQ(r.fromDocumentDatabase, 0);
}

// Application names Postrix, yet Zubra is still found, because GETPATH turns to MERVO.INI when
// WIN.INI names another product.
TEST_F(BrokerTest, AnInstalledZubraWinsOverPostrix) {
  ASSERT_NE(zubra::testing::InstallZubra(session), 0);
  WriteProfileString("MervoMail", "Application", "PostrixWin");
  WriteProfileString("Postrix", "Namn", "Per Ek");
  UnsStatus status{};
  ASSERT_EQ(init(&status), kUnsOk);
  EXPECT_NE(GetModuleHandle("MRVNMQRE"), 0);
  // The losing provider must not even be loaded.
  EXPECT_EQ(GetModuleHandle("MRVNMPST"), 0);
  EXPECT_STREQ(Ask().source, "Mervo Zubra");
  term(&status);
}

// The network name is stored under keys of its own, NetUser and NetSource, apart from the mail
// name's EMailUser and EMailSource.
TEST_F(BrokerTest, NetworkUserIsLiveThenCached) {
  win16::user::SetNetwork(0x0300);
  win16::user::SetNetworkUser("nils");
  UserNameRecord r = Run();
  EXPECT_STREQ(r.name, "nils");
  EXPECT_STREQ(r.source, "NetWare");
  EXPECT_EQ(r.origin, kOriginLive);
  EXPECT_EQ(MervoIni("NetUser"), "nils");
  EXPECT_EQ(MervoIni("NetSource"), "NetWare");
  EXPECT_EQ(GetModuleHandle("MRVNMNET"), 0);  // freed by the last term

  // With no network the stored name answers, and only its origin shows that it is not live.
  win16::user::SetNetwork(0);
  r = Run();
  EXPECT_STREQ(r.name, "nils");
  EXPECT_STREQ(r.source, "NetWare");
  EXPECT_EQ(r.origin, kOriginCachedNetwork);
  EXPECT_EQ(r.fromDocumentDatabase, 0);
}

// Both sources are live here, so the order of the two records shows the ranking: mail first,
// network second.
TEST_F(BrokerTest, EMailComesBeforeTheNetwork) {
  win16::user::SetNetwork(0x0200);
  win16::user::SetNetworkUser("nils");
  WriteProfileString("MervoMail", "Application", "PostrixWin");
  WriteProfileString("Postrix", "Namn", "Per Ek");
  UnsStatus status{};
  ASSERT_EQ(init(&status), kUnsOk);
  UserNameRecord first, second;
  ASSERT_EQ(get2(&first, &second), kUnsOk);
  EXPECT_STREQ(first.name, "Per Ek");
  EXPECT_STREQ(second.name, "nils");
  EXPECT_STREQ(second.source, "LAN Manager");
  EXPECT_EQ(second.origin, kOriginLive);
  term(&status);
}

TEST_F(BrokerTest, AnAliasIsFoundLast) {
  UnsStatus status{};
  // Called before any init, so storing an alias must not need a loaded provider.
  EXPECT_EQ(setAlias("Kalle", &status), kUnsOk);
  UserNameRecord r = Run();
  EXPECT_STREQ(r.name, "Kalle");
  EXPECT_STREQ(r.source, "ALIAS");
  EXPECT_EQ(r.origin, kOriginAlias);

  // Stored by hand, with no network present. The alias is still set, so this shows that even a
  // cached network name goes before it.
  WritePrivateProfileString("User Name Service", "NetUser", "nils", "MERVO.INI");
  WritePrivateProfileString("User Name Service", "NetSource", "NetWare", "MERVO.INI");
  r = Run();
  EXPECT_STREQ(r.name, "nils");
  EXPECT_EQ(r.origin, kOriginCachedNetwork);
}

// An alias with line breaks must be refused whole. Written as it is, it would end its own line and
// open a new section in MERVO.INI, changing where Zubra is looked for.
TEST_F(BrokerTest, AnAliasCannotAddProfileLines) {
  UnsStatus status{};
  EXPECT_EQ(setAlias("Kalle\r\n[MERVO APPLICATIONS]\r\nZUBRA=C:\\EVIL\\ZUBRA.EXE", &status), kUnsIniWrite);
  // String 238 is the one about writing the .ini file, as the resource test shows.
  EXPECT_EQ(status, (UnsStatus{3, 0, 0, 238}));
  char value[64];
  GetPrivateProfileString("MERVO APPLICATIONS", "ZUBRA", "", value, sizeof value, "MERVO.INI");
  EXPECT_STREQ(value, "");
  // The part before the line break must not have been stored either, or "Kalle" would come back.
  EXPECT_STREQ(Run().name, "Ok\xE4nd");
}

// With a single name known, it goes into the first record and the second is emptied.
TEST_F(BrokerTest, TwoNamesWithOnlyACachedNetworkName) {
  WritePrivateProfileString("User Name Service", "NetUser", "nils", "MERVO.INI");
  WritePrivateProfileString("User Name Service", "NetSource", "NetWare", "MERVO.INI");
  UnsStatus status{};
  ASSERT_EQ(init(&status), kUnsOk);
  UserNameRecord first, second;
  // Filled so that the empty name checked below must have been written by the call.
  std::memset(&second, 0x55, sizeof second);
  ASSERT_EQ(get2(&first, &second), kUnsOk);
  EXPECT_STREQ(first.name, "nils");
  EXPECT_EQ(first.origin, kOriginCachedNetwork);
  EXPECT_STREQ(second.name, "");

  // Set between init and term: the next request must see it without a new init.
  ASSERT_EQ(setAlias("Kalle", &status), kUnsOk);
  ASSERT_EQ(get2(&first, &second), kUnsOk);
  EXPECT_STREQ(first.name, "nils");
  EXPECT_STREQ(second.name, "Kalle");
  EXPECT_STREQ(second.source, "ALIAS");
  EXPECT_EQ(second.origin, kOriginAlias);
  term(&status);
}

// A network provider without its UNSINIT is passed over. Init and the name request both succeed,
// and only the status in the record tells what went wrong.
TEST_F(BrokerTest, ProviderFailuresLeaveTheirStatusButNotTheResult) {
  win16::user::SetNetwork(0x0300);
  win16::faults::HideExport("MRVNMNET", "UNSINIT");
  UnsStatus status{};
  ASSERT_EQ(init(&status), kUnsOk);
  UserNameRecord r = Ask();
  EXPECT_STREQ(r.name, "Ok\xE4nd");
  EXPECT_EQ(r.status, (UnsStatus{3, 0, 0, 233}));
  term(&status);
  win16::faults::ShowAllExports();
}

TEST_F(BrokerTest, AMissingNetworkProviderIsNotedAndPassedOver) {
  win16::faults::RefuseLoad("MRVNMNET.DLL");
  UnsStatus status{};
  ASSERT_EQ(init(&status), kUnsOk);
  UserNameRecord r = Ask();
  EXPECT_STREQ(r.name, "Ok\xE4nd");
  // Message 232 stands for a library that did not load, where 233 above stands for a missing
  // export.
  EXPECT_EQ(r.status, (UnsStatus{3, 2, 0, 232}));
  term(&status);
}

// The expected count after each call is 0, 1, 2, 1, 0, 0, 1, 0. The provider stays loaded while it
// is above 0 and is freed each time it comes down to 0.
TEST_F(BrokerTest, ReferenceCountingOverRepeatedInitAndTerm) {
  WriteProfileString("MervoMail", "Application", "PostrixWin");
  UnsStatus status{};
  EXPECT_EQ(term(&status), kUnsOk);  // nothing to end: the count stays at 0
  EXPECT_EQ(init(&status), kUnsOk);
  EXPECT_EQ(init(&status), kUnsOk);
  EXPECT_EQ(term(&status), kUnsOk);
  EXPECT_NE(GetModuleHandle("MRVNMPST"), 0);
  EXPECT_EQ(term(&status), kUnsOk);
  EXPECT_EQ(GetModuleHandle("MRVNMPST"), 0);
  EXPECT_EQ(term(&status), kUnsOk);
  // A later init starts afresh rather than counting on a negative count.
  EXPECT_EQ(init(&status), kUnsOk);
  EXPECT_NE(GetModuleHandle("MRVNMPST"), 0);
  EXPECT_EQ(term(&status), kUnsOk);
  EXPECT_EQ(GetModuleHandle("MRVNMPST"), 0);
}

// Two failures that init does report, unlike those of the network provider: a mail provider that
// lacks an entry, and a directory that cannot be restored.
TEST_F(BrokerTest, InitFailuresNameTheStep) {
  WriteProfileString("MervoMail", "Application", "PostrixWin");
  win16::faults::HideExport("MRVNMPST", "UNSGETUSERNAME");
  UnsStatus status{};
  EXPECT_EQ(init(&status), kUnsMissing);
  EXPECT_EQ(status, (UnsStatus{3, 0, 0, 233}));
  // A provider that was loaded but not fully bound must be freed again.
  EXPECT_EQ(GetModuleHandle("MRVNMPST"), 0);
  win16::faults::ShowAllExports();

  // The caller's directory cannot be made current again after the
  // provider loaded from Zubra's.
  WriteProfileString("MervoMail", "Application", nullptr);
  ASSERT_NE(zubra::testing::InstallZubra(session), 0);
  // Only the way back fails; the change to Zubra's directory still works, so the provider gets
  // loaded first.
  win16::faults::SetDirectoryChangeFailure("C:\\WORK");
  // Cleared so that the first failure's status cannot pass for this one's.
  status = UnsStatus{};
  EXPECT_EQ(init(&status), kUnsMissing);
  // The 3 is also SETPATH's result for a directory that cannot be made current.
  EXPECT_EQ(status, (UnsStatus{4, 3, 0, 237}));
  // The provider brings in the other two, so all three must be gone after the failure.
  for (const char* m : {"MRVNMQRE", "MRVQINIT", "MRVQLOAD"}) EXPECT_EQ(GetModuleHandle(m), 0) << m;
  win16::faults::SetDirectoryChangeFailure("");
}

// Each fault strikes at a different step, but the outcome must be the same: init succeeds, no
// Zubra module stays loaded, the fixed name is given and C:\WORK is current.
TEST_F(BrokerTest, ZubraThatCannotBePreparedLeavesNoProvider) {
  ASSERT_NE(zubra::testing::InstallZubra(session), 0);
  struct Case {
    const char* what;
    void (*arrange)();
    void (*undo)();
  } cases[] = {
      {"directory refused", [] { win16::faults::SetDirectoryChangeFailure("C:\\ZUBRA"); },
       [] { win16::faults::SetDirectoryChangeFailure(""); }},
      {"runtime refuses to start", [] { zubra::SetInitTaskStatus(zubra::kErrNotInitialised); },
       [] { zubra::SetInitTaskStatus(zubra::kOk); }},
      {"loader missing", [] { win16::dos::DeleteFile("C:\\MERVO\\MRVQLOAD.DLL"); }, [] {}},
  };
  // Each undo runs before the next case, so one fault acts at a time. The missing loader comes
  // last because its undo does not put the file back.
  for (const Case& c : cases) {
    c.arrange();
    UnsStatus status{};
    EXPECT_EQ(init(&status), kUnsOk) << c.what;
    EXPECT_EQ(GetModuleHandle("MRVNMQRE"), 0) << c.what;
    EXPECT_EQ(GetModuleHandle("MRVQLOAD"), 0) << c.what;
    EXPECT_STREQ(Ask().name, "Ok\xE4nd") << c.what;
    EXPECT_EQ(Current(), "C:\\WORK") << c.what;
    EXPECT_EQ(term(&status), kUnsOk);
    c.undo();
  }
}

}  // namespace
