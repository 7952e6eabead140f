// Texts from a module's string table: CString::LoadString, %1 formatting
// from string ids, and the template string.
#include <gtest/gtest.h>

#include <framework/app.h>

#include <win16.h>

#include "../../platform/kernel/tests/testres/testres.h"
#include "session_fixture.h"

namespace {

class StringTableTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    module = LoadLibrary(session.InstallModule("TESTRES.DLL", "C:\\KINO").c_str());
    ASSERT_GT(module, 32);
    AfxSetResourceHandle(module);
  }
  void TearDown() override {
    AfxSetResourceHandle(0);
    FreeLibrary(module);
  }
  HINSTANCE module = 0;
};

TEST_F(StringTableTest, LoadsStringsAsWindowsTextAndMissesCleanly) {
  CString s("old");
  EXPECT_TRUE(s.LoadString(IDS_HELLO));
  EXPECT_EQ(s, "Hej v\xE4rlden");
  EXPECT_TRUE(s.LoadString(IDS_FRAMEWORK));
  EXPECT_EQ(s, "&Uppdatera\tCtrl+S");
  EXPECT_FALSE(s.LoadString(4711));
  EXPECT_TRUE(s.IsEmpty());
}

TEST_F(StringTableTest, FormatsPlaceHoldersOfAStringResource) {
  // IDS_HELLO has no place holder: the text stands as it is.
  CString s;
  AfxFormatString1(s, IDS_HELLO, "A:\\FILM.KGM");
  EXPECT_EQ(s, "Hej v\xE4rlden");
  AfxFormatString2(s, 4711, "a", "b");
  EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
