// The three providers as the broker calls them: their names and sources,
// and the failure table with the status each failure leaves.
#include <cstring>
#include <string>

#include <win16/faults.h>

#include "service_fixture.h"

namespace {

using namespace usernames;
using namespace usernames::testing;

// Drives the providers through their init, getUserName and term entries in a simulated session and
// compares return codes, record fields and status words. The base fixture loads the broker first,
// since a provider cannot load without it; the derived one adds the runtime and its two loaders
// before binding its provider. Records are pre-filled with 0x55 and many statuses with nines, so a
// field left alone looks different from one that was cleared. Hidden exports and refused loads are
// undone inside the test that set them, so one injected fault does not mask the next.
const UnsStatus kUntouched{9, 9, 9, 9};

// A value of 32 or less in module is a load error code, not a handle; the three entries then stay
// unbound and must not be called.
struct ProviderEntries {
  HINSTANCE module = 0;
  win16::Proc<UnsInitFn> init;
  win16::Proc<UnsTermFn> term;
  win16::Proc<UnsGetUserNameFn> getUserName;
};

class ProviderTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    InstallService(session);
    ASSERT_GT(LoadService("MRVNAMES.DLL"), 32);
  }
  // Uses EXPECT because gtest's fatal ASSERT needs a void function. The early return keeps an
  // error code from being passed to GetProcAddress as if it were a module.
  ProviderEntries Load(const char* file) {
    ProviderEntries p;
    p.module = LoadService(file);
    EXPECT_GT(p.module, 32) << file;
    if (p.module <= 32) return p;
    p.init = Entry<UnsInitFn>(p.module, kOrdProviderInit);
    p.term = Entry<UnsTermFn>(p.module, kOrdProviderTerm);
    p.getUserName = Entry<UnsGetUserNameFn>(p.module, kOrdProviderGetUserName);
    EXPECT_TRUE(p.init && p.term && p.getUserName);
    return p;
  }
  static UserNameRecord Fresh() {
    UserNameRecord r;
    std::memset(&r, 0x55, sizeof r);
    return r;
  }
};

TEST_F(ProviderTest, AProviderWithoutTheBrokerDoesNotLoad) {
  HINSTANCE broker = GetModuleHandle("MRVNAMES");
  // Gives back the reference taken in SetUp; the next check proves it was the last one and the
  // broker is really gone.
  FreeLibrary(broker);
  ASSERT_EQ(GetModuleHandle("MRVNAMES"), 0);
  EXPECT_LE(LoadService("MRVNMPST.DLL"), 32);
  EXPECT_LE(LoadService("MRVNMNET.DLL"), 32);
}

TEST_F(ProviderTest, NetworkNamesTheUserAndTheNetwork) {
  // 0x0301 differs from NetWare's 0x0300 only in its low byte and must still come out as unknown,
  // so comparing the high byte alone would fail here.
  struct Case {
    WORD type;
    const char* source;
  } cases[] = {{0x0200, "LAN Manager"}, {0x0300, "NetWare"}, {0x0400, "Vines"}, {0x0301, "Okänd"}};
  ProviderEntries net = Load("MRVNMNET.DLL");
  win16::user::SetNetworkUser("\xC5sa Berg");
  for (const Case& c : cases) {
    win16::user::SetNetwork(c.type);
    UnsStatus status{};
    ASSERT_EQ(net.init(&status), kUnsOk) << c.source;
    UserNameRecord r = Fresh();
    EXPECT_EQ(net.getUserName(&r), kUnsOk);
    EXPECT_STREQ(r.name, "\xC5sa Berg");
    std::string source = c.source;
    // The provider answers with the single byte E4, whatever encoding the compiler gives the
    // readable literal in the table.
    if (source == "Okänd") source = "Ok\xE4nd";
    EXPECT_EQ(std::string(r.source), source);
    EXPECT_EQ(r.fromDocumentDatabase, 0);
    EXPECT_EQ(r.status.kind, 0);
    EXPECT_EQ(net.term(&status), kUnsOk);
  }
}

TEST_F(ProviderTest, NetworkFailuresAndTheirStatus) {
  ProviderEntries net = Load("MRVNMNET.DLL");
  UnsStatus status = kUntouched;
  EXPECT_EQ(net.init(&status), kUnsNoNetwork);
  EXPECT_EQ(status, kUntouched);

  win16::user::SetNetwork(0x0300, false);
  EXPECT_EQ(net.init(&status), kUnsNoNetworkUser);
  EXPECT_EQ(status, kUntouched);

  // A name longer than the provider's buffer fails the call.
  win16::user::SetNetwork(0x0300);
  win16::user::SetNetworkUser(std::string(200, 'A'));
  ASSERT_EQ(net.init(&status), kUnsOk);
  UserNameRecord r = Fresh();
  EXPECT_EQ(net.getUserName(&r), kUnsMissing);
  // Init accepted the long name, so the failure surfaces only here, and its status arrives in the
  // record rather than through init's pointer.
  EXPECT_EQ(r.status, (UnsStatus{2, 3, 0, 234}));
  net.term(&status);

  win16::faults::RefuseLoad("USER.EXE");
  status = kUntouched;
  EXPECT_EQ(net.init(&status), kUnsMissing);
  EXPECT_EQ(status, (UnsStatus{3, 2, 0, 232}));
  win16::faults::RefuseLoad(nullptr);

  win16::faults::HideExport("USER", "WNETGETUSER");
  status = kUntouched;
  EXPECT_EQ(net.init(&status), kUnsMissing);
  // Both USER failures are kind 3; code and message separate them: 2 and 232 for the refused load,
  // 0 and 233 for the hidden export.
  EXPECT_EQ(status, (UnsStatus{3, 0, 0, 233}));
  win16::faults::ShowAllExports();
}

TEST_F(ProviderTest, PostrixNameComesFromWinIni) {
  ProviderEntries pst = Load("MRVNMPST.DLL");
  UnsStatus status = kUntouched;
  EXPECT_EQ(pst.init(&status), kUnsOk);
  EXPECT_EQ(status.kind, 0);
  UserNameRecord r = Fresh();
  EXPECT_EQ(pst.getUserName(&r), kUnsNoName);
  WriteProfileString("Postrix", "Namn", "Per Ek");
  r = Fresh();
  EXPECT_EQ(pst.getUserName(&r), kUnsOk);
  EXPECT_STREQ(r.name, "Per Ek");
  EXPECT_STREQ(r.source, "Mervo Postrix");
  EXPECT_EQ(r.fromDocumentDatabase, 0);
  // No write past the field, however long the profile's value.
  WriteProfileString("Postrix", "Namn", std::string(400, 'N').c_str());
  r = Fresh();
  EXPECT_EQ(pst.getUserName(&r), kUnsOk);
  EXPECT_EQ(std::strlen(r.name), 254u);
  // The flag sits directly behind the 255-byte name. 254 characters and the terminator fill that
  // field, so a zero flag shows that nothing spilled over.
  EXPECT_EQ(r.fromDocumentDatabase, 0);
  EXPECT_EQ(pst.term(&status), kUnsOk);
}

// MRVNMQRE with the runtime installed and the loaders loaded, as the
// broker leaves them before it loads the provider.
class ZubraProviderTest : public ProviderTest {
 protected:
  // The order matters: the runtime goes in first, because the second loader and the provider do
  // not load without it.
  void Install(int version, const std::string& user = "CN=Anna Berg/OU=Utveckling/O=Mervo") {
    zubra::testing::ZubraSetup setup;
    setup.version = version;
    setup.user = user;
    ASSERT_NE(zubra::testing::InstallZubra(session, setup), 0);
    ASSERT_GT(LoadService("MRVQLOAD.DLL"), 32);
    ASSERT_GT(LoadService("MRVQINIT.DLL"), 32);
    qre = Load("MRVNMQRE.DLL");
  }
  ProviderEntries qre;
};

TEST_F(ZubraProviderTest, Version1GivesTheCommonNameAndVersion2TheFullName) {
  for (int version : {1, 2}) {
    Install(version);
    UnsStatus status = kUntouched;
    ASSERT_EQ(qre.init(&status), kUnsOk) << version;
    UserNameRecord r = Fresh();
    EXPECT_EQ(qre.getUserName(&r), kUnsOk);
    EXPECT_STREQ(r.name, version == 1 ? "Anna Berg" : "CN=Anna Berg/OU=Utveckling/O=Mervo");
    EXPECT_STREQ(r.source, "Mervo Zubra");
    EXPECT_EQ(r.fromDocumentDatabase, 1);
    EXPECT_EQ(r.status.kind, 0);
    EXPECT_EQ(qre.term(&status), kUnsOk);
    EXPECT_EQ(zubra::InitialisedTasks(), 0);
    // Unloading the provider and deleting the runtime's file lets the next round install the other
    // version from a clean start.
    FreeLibrary(qre.module);
    std::remove(session.Host("C:\\ZUBRA\\_DBZUBRA.DLL").c_str());
  }
}

TEST_F(ZubraProviderTest, ARepeatedStartKeepsSplittingUntilItsTerm) {
  Install(1);
  UnsStatus status{};
  ASSERT_EQ(qre.init(&status), kUnsOk);
  ASSERT_EQ(qre.init(&status), kUnsOk);
  // Starts are counted: after two inits and one term the task is still initialised and names are
  // still split. Only the second term brings the count to 0.
  EXPECT_EQ(qre.term(&status), kUnsOk);
  UserNameRecord r = Fresh();
  EXPECT_EQ(qre.getUserName(&r), kUnsOk);
  EXPECT_STREQ(r.name, "Anna Berg");
  EXPECT_EQ(zubra::InitialisedTasks(), 1);
  EXPECT_EQ(qre.term(&status), kUnsOk);
  EXPECT_EQ(zubra::InitialisedTasks(), 0);
}

TEST_F(ZubraProviderTest, LongNamesAreCutToTheField) {
  for (int version : {1, 2}) {
    // Both forms overflow the field: the common name has 300 characters, the full name 3 + 300 + 8
    // = 311.
    Install(version, "CN=" + std::string(300, 'a') + "/O=Mervo");
    UnsStatus status{};
    ASSERT_EQ(qre.init(&status), kUnsOk);
    UserNameRecord r = Fresh();
    EXPECT_EQ(qre.getUserName(&r), kUnsOk);
    EXPECT_EQ(std::strlen(r.name), 254u) << version;
    EXPECT_EQ(r.fromDocumentDatabase, 1);
    qre.term(&status);
    FreeLibrary(qre.module);
    std::remove(session.Host("C:\\ZUBRA\\_DBZUBRA.DLL").c_str());
  }
}

TEST_F(ZubraProviderTest, FailuresAndTheirStatus) {
  Install(1);
  UnsStatus status = kUntouched;
  // Ending without a start: the task has no slot.
  EXPECT_EQ(qre.term(&status), kUnsRuntimeEnd);

  zubra::SetInitTaskStatus(zubra::kErrNotInitialised);
  EXPECT_EQ(qre.init(&status), kUnsNoRuntime);
  EXPECT_EQ(status, kUntouched);
  zubra::SetInitTaskStatus(zubra::kOk);

  win16::faults::HideExport("QRCORE", "QRNAMESPLIT");
  EXPECT_EQ(qre.init(&status), kUnsNoRuntime);
  EXPECT_EQ(status, kUntouched);
  win16::faults::ShowAllExports();

  ASSERT_EQ(qre.init(&status), kUnsOk);
  // A null value deletes the key. It happens after init, so the missing user is reported by
  // getUserName.
  WritePrivateProfileString("Zubra", "UserName", nullptr, "ZUBRA.INI");
  UserNameRecord r = Fresh();
  EXPECT_EQ(qre.getUserName(&r), kUnsMissing);
  EXPECT_EQ(r.status, (UnsStatus{1, zubra::kErrNoUser, 0, 231}));
  EXPECT_EQ(qre.term(&status), kUnsOk);
}

TEST_F(ZubraProviderTest, WithoutTheRuntimeTheProviderDoesNotLoad) {
  ASSERT_GT(LoadService("MRVQLOAD.DLL"), 32);
  EXPECT_LE(LoadService("MRVQINIT.DLL"), 32);
  EXPECT_LE(LoadService("MRVNMQRE.DLL"), 32);
}

}  // namespace
