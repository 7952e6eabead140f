// VIM.DLL on its own: capabilities per post office, sessions checked
// against the directory, address books and their enumeration.
#include <gtest/gtest.h>

#include <cstring>

#include "mail_install.h"
#include "session_fixture.h"
#include "win16.h"
#include "win16/mailsys.h"

using namespace win16::mail;

namespace {

// Each test gets a loaded VIM.DLL, an open session for Anna Berg and the open book "Personal" with
// its three entries.
class VimStandInTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    office = InstallMailSystem(session, MailSystem::Pxi);
    vim = LoadLibrary("C:\\WINDOWS\\SYSTEM\\VIM.DLL");
    // Win16 LoadLibrary reports errors as small numbers below 32, so a test against zero would
    // miss them.
    ASSERT_GT(vim, 32);
    // This has to come before VIMOpenSession, which refuses to work until the library is
    // initialized.
    ASSERT_EQ(Fn<VimInitializeFn>("VIMInitialize")(), 0u);
    ASSERT_EQ(Fn<VimOpenSessionFn>("VIMOpenSession")("", "Anna Berg", InstalledUsers::kPassword, 100, 16, &s), 0u);
    DWORD book = 0;
    ASSERT_EQ(Fn<VimOpenAddressBookFn>("VIMOpenAddressBook")(s, "personal", &book), 0u);
    this->book = book;
  }
  // Unloading the library runs its Wep, which drops the sessions and books a test left open.
  void TearDown() override { FreeLibrary(vim); }

  // Gives an export the signature of its typedef. The names are in mixed case while the export
  // table has capitals; the Win16 look-up ignores case.
  template <class Sig>
  win16::Proc<Sig> Fn(const char* name) {
    return win16::Proc<Sig>(GetProcAddress(vim, name));
  }

  struct Batch {
    DWORD status;
    std::vector<std::string> names;
    std::vector<DWORD> totals;
    DWORD position;
    WORD more;
  };
  // Reads one batch and collects the rows. The buffers hold eight rows, so wanted must not exceed
  // 8. The position is updated in place, which lets a second call go on where the first stopped.
  Batch Read(BYTE* position, int32_t skip, WORD wanted) {
    char names[8][1024] = {};
    BYTE refs[8][8] = {};
    char types[8][256] = {};
    DWORD totals[8] = {};
    VimDescriptor d[4] = {{VIMSEL_ENTRY_REF, 8, refs}, {VIMSEL_NAME, 1024, names},
                          {VIMSEL_ENTRY_TYPE, 256, types}, {VIMSEL_TOTAL_ENTRIES, 4, totals}};
    // The 9 is neither 0 nor 1, so a flag the call failed to set would show.
    WORD count = wanted, more = 9;
    Batch b;
    b.status = Fn<VimEnumerateAddressBookEntriesFn>("VIMEnumerateAddressBookEntries")(
        book, 0, 0, 0, position, skip, 4, d, &count, 0, 26, 0, 0, &more);
    for (WORD i = 0; i < count; ++i) b.names.push_back(names[i]), b.totals.push_back(totals[i]);
    std::memcpy(&b.position, position, 4);
    b.more = more;
    return b;
  }

  PostOffice office{""};
  HINSTANCE vim = 0;
  DWORD s = 0, book = 0;
};

// The book has entries 0 to 2. The first batch delivers 0 and 1 and leaves position 2, the next
// delivers 2 and leaves 3.
TEST_F(VimStandInTest, EntriesAreReadForwardAndBackwardByPositionAndSkip) {
  BYTE pos[8] = {};
  Batch b = Read(pos, 1, 2);  // from the start
  EXPECT_EQ(b.names, (std::vector<std::string>{"Anna Berg", "Bo \xC5kesson"}));
  EXPECT_EQ(b.totals, (std::vector<DWORD>{3, 3}));
  EXPECT_EQ(b.position, 2u);
  EXPECT_EQ(b.more, 1);
  b = Read(pos, 1, 5);  // on from there
  EXPECT_EQ(b.names, (std::vector<std::string>{"Cecilia Dahl"}));
  EXPECT_EQ(b.position, 3u);
  EXPECT_EQ(b.more, 0);
  // Position 3 with skip -1 starts at entry 2 and goes down to entry 1. Entry 0 remains, so more
  // is set.
  b = Read(pos, -1, 2);  // backward from the position
  EXPECT_EQ(b.names, (std::vector<std::string>{"Cecilia Dahl", "Bo \xC5kesson"}));
  EXPECT_EQ(b.position, 1u);
  EXPECT_EQ(b.more, 1);
  BYTE zero[8] = {};
  b = Read(zero, -1, 1);  // from the end of the book
  EXPECT_EQ(b.names, (std::vector<std::string>{"Cecilia Dahl"}));
  BYTE mid[8] = {1};
  // Position 1 with skip 2 starts at entry 1 + 2 - 1 = 2.
  b = Read(mid, 2, 1);  // a skip moves past entries
  EXPECT_EQ(b.names, (std::vector<std::string>{"Cecilia Dahl"}));
  // The start would be entry 3 + 9 - 1 = 11, beyond the three there are.
  b = Read(mid, 9, 1);  // past the end: nothing, the position stays
  EXPECT_TRUE(b.names.empty());
  EXPECT_EQ(b.position, 3u);
}

TEST_F(VimStandInTest, BooksSessionsAndStatusTexts) {
  BYTE pos[8] = {};
  char names[5][256] = {}, shown[5][256] = {};
  VimDescriptor d[2] = {{VIMSEL_NAME, 256, names}, {VIMSEL_DISPLAY_NAME, 256, shown}};
  // There is room for five books but only two exist, so count must come back lowered.
  WORD count = 5, more = 9;
  ASSERT_EQ(Fn<VimEnumerateAddressBooksFn>("VIMEnumerateAddressBooks")(s, pos, 0, 1, 2, d, &count, &more), 0u);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(more, 0);
  EXPECT_STREQ(names[1], "Externa");
  DWORD other = 0;
  auto open = Fn<VimOpenSessionFn>("VIMOpenSession");
  // Only the low word holds the status code; the high word can mark an extended text.
  EXPECT_EQ(LOWORD(open("", "Anna Berg", "fel", 100, 16, &other)), VIMSTS_INVALID_PASSWORD);
  EXPECT_EQ(LOWORD(open("C:\\ANNAN", "Anna Berg", InstalledUsers::kPassword, 100, 16, &other)), 9);
  EXPECT_EQ(LOWORD(open("", "Okänd", InstalledUsers::kPassword, 100, 16, &other)), VIMSTS_NAME_NOT_FOUND);
  DWORD status = open("", "Anna Berg", "fel", 100, 16, &other);
  EXPECT_NE(HIWORD(status), 0);
  char text[64], extended[256];
  ASSERT_EQ(Fn<VimStatusTextFn>("VIMStatusText")(s, status, sizeof text, text, sizeof extended, extended), 0u);
  EXPECT_STREQ(text, "The password is not correct");
  EXPECT_STREQ(extended, "post office C:\\POSTOFF");
  // The library asks for the current post office on each call, so the change shows without a new
  // session.
  office.SetNeeds({false, true, false});
  WORD value = 9;
  ASSERT_EQ(Fn<VimQueryCapabilityFn>("VIMQueryCapability")(VIMSEL_PATH_REQUIRED, 2, &value), 0u);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(Fn<VimQueryCapabilityFn>("VIMQueryCapability")(VIMSEL_PASSWORD_REQUIRED, 2, &value), 0u);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Fn<VimCloseAddressBookFn>("VIMCloseAddressBook")(book), 0u);
  EXPECT_EQ(Fn<VimCloseSessionFn>("VIMCloseSession")(s), 0u);
  // The first close removed the handle, so a second one is refused.
  EXPECT_EQ(Fn<VimCloseSessionFn>("VIMCloseSession")(s), static_cast<DWORD>(VIMSTS_INVALID_SESSION));
}

}  // namespace
