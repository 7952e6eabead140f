// USER's network functions, reached as a caller does: USER.EXE loaded by
// name and its entries found by ordinal.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstring>

#include "session_fixture.h"
#include "win16.h"
#include "win16/host.h"

namespace {

using GetCapsFn = UINT(UINT);
using GetUserFn = UINT(LPSTR, UINT*);

// Both tested entries are looked up again for each test, and calls go through these pointers, not
// through directly linked functions.
class NetworkTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    HINSTANCE user = LoadLibrary("USER.exe");
    // LoadLibrary gives an instance handle above 32 on success; smaller values are error codes.
    ASSERT_GT(user, 32);
    getCaps = win16::Proc<GetCapsFn>(GetProcAddress(user, MAKEINTRESOURCE(513)));
    getUser = win16::Proc<GetUserFn>(GetProcAddress(user, MAKEINTRESOURCE(516)));
    ASSERT_TRUE(getCaps && getUser);
    // The same entry must come back by name and by ordinal, so 513 and 516 are checked against the
    // export names here.
    EXPECT_EQ(GetProcAddress(user, "WNetGetCaps"), FARPROC(getCaps));
    EXPECT_EQ(GetProcAddress(user, "WNetGetUser"), FARPROC(getUser));
  }
  win16::Proc<GetCapsFn> getCaps;
  win16::Proc<GetUserFn> getUser;
};

TEST_F(NetworkTest, ASessionStartsWithoutANetwork) {
  EXPECT_EQ(getCaps(WNNC_NET_TYPE), 0u);
  EXPECT_EQ(getCaps(WNNC_USER), 0u);
  char name[64];
  UINT size = sizeof name;
  EXPECT_EQ(getUser(name, &size), WN_NOT_SUPPORTED);
}

TEST_F(NetworkTest, TheUserIsTheHostLoginUnlessSetAndComesInOem) {
  win16::user::SetNetwork(WNNC_NET_NETWARE);
  EXPECT_EQ(getCaps(WNNC_NET_TYPE), 0x0300u);
  EXPECT_EQ(getCaps(WNNC_USER) & WNNC_USR_GETUSER, 1u);
  char name[128];
  UINT size = sizeof name;
  ASSERT_EQ(getUser(name, &size), WN_SUCCESS);
  // No user has been set yet, so the host login is expected. It is compared byte for byte, which
  // holds for a plain ASCII login, as the OEM conversion leaves ASCII alone.
  EXPECT_STREQ(name, getpwuid(geteuid())->pw_name);

  win16::user::SetNetworkUser("\xC5sa \xD6");  // "Åsa Ö" in Windows-1252
  size = sizeof name;
  ASSERT_EQ(getUser(name, &size), WN_SUCCESS);
  EXPECT_STREQ(name, "\x8Fsa \x99");  // the same in code page 850
}

TEST_F(NetworkTest, AShortBufferGetsTheSizeNeeded) {
  win16::user::SetNetwork(WNNC_NET_LANMAN);
  win16::user::SetNetworkUser("ANNA");
  char name[4];
  // The fill makes a partial write visible: after the refusal the first byte must still be 'x'.
  std::memset(name, 'x', sizeof name);
  UINT size = sizeof name;
  EXPECT_EQ(getUser(name, &size), WN_MORE_DATA);
  // Four letters and the terminator make 5, one more than name holds.
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(name[0], 'x');
  win16::user::SetNetworkUser("");
  // The refused call left 5 in size, which is more than the buffer has, so it must be set again
  // before the next call.
  size = sizeof name;
  EXPECT_EQ(getUser(name, &size), WN_NET_ERROR);
}

TEST_F(NetworkTest, ANetworkWithoutUserNamesSaysSo) {
  // With false as second argument the type is still reported, but the user capability is 0 and the
  // name call is refused.
  win16::user::SetNetwork(WNNC_NET_VINES, false);
  EXPECT_EQ(getCaps(WNNC_NET_TYPE), 0x0400u);
  EXPECT_EQ(getCaps(WNNC_USER), 0u);
  char name[64];
  UINT size = sizeof name;
  EXPECT_EQ(getUser(name, &size), WN_NOT_SUPPORTED);
}

TEST(NetworkOptionTest, HostSettingNamesTheType) {
  struct Case {
    const char* text;
    bool ok;
    WORD type;
  } cases[] = {{"", true, 0},         {"none", true, 0},         {"NetWare", true, 0x0300},
               {"lanman", true, 0x0200}, {"vines", true, 0x0400}, {"0x0301", true, 0x0301},
               {"token ring", false, 0}, {"0x10000", false, 0}};
  for (const Case& c : cases) {
    // No case expects 0xFFFF, so a parse that reports success without storing a type fails the
    // comparison.
    WORD type = 0xFFFF;
    EXPECT_EQ(win16::host::ParseNetworkType(c.text, &type), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(type, c.type) << c.text;
    }
  }
}

}  // namespace
