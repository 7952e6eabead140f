// The settings store over the registration database.
#include <gtest/gtest.h>

#include <string>

#include "foundation/regsettings.h"
#include "session_fixture.h"
#include "win16/drives.h"
#include "win16/task.h"

namespace {

// Writes settings through a CERegSettings and compares them with the registration database itself,
// and in places plants text there for the store to read. Raw looks beneath the store at
// HKEY_CLASSES_ROOT, so a test can tell what was stored from what the getters make of it. Access
// needs an Open first and ends with the matching Close, and the base key is set after opening.
// Restart begins a new session over the same drive C, to show what outlives the first one.
class RegSettingsTest : public win16::testing::SessionTest {
 protected:
  // A failed query gives a marker text, so an absent key differs from one with an empty value. The
  // buffer holds 255 characters and the NUL.
  std::string Raw(const char* path) {
    char buf[256];
    LONG size = sizeof buf;
    if (RegQueryValue(HKEY_CLASSES_ROOT, path, buf, &size) != ERROR_SUCCESS) return "<missing>";
    return buf;
  }
  // The reset comes first; then drive C is mapped to the fixture's directory again before it is
  // made current.
  void Restart() {
    win16::kernel::ResetSession();
    win16::dos::MapDrive('C', session.DriveC());
    win16::dos::SetCurrentDrive('C');
  }
};

TEST_F(RegSettingsTest, SettingsAreKeysUnderTheBaseKey) {
  CERegSettings store;
  ASSERT_TRUE(store.Open());
  store.SetBaseKey("KinoglyphMoviev2\\Preferences\\");
  CString path;
  // The path is the base key followed directly by the name; the separator here is the one that
  // ends the base key.
  store.MakeKeyPath("RecState", path);
  EXPECT_EQ(std::string(path), "KinoglyphMoviev2\\Preferences\\RecState");
  ASSERT_TRUE(store.SetString("RecState", "on"));
  EXPECT_EQ(Raw("KinoglyphMoviev2\\Preferences\\RecState"), "on");
  store.SetBaseKey(nullptr);  // keeps the base key
  store.MakeKeyPath("X", path);
  EXPECT_EQ(std::string(path), "KinoglyphMoviev2\\Preferences\\X");
  store.SetBaseKey("");
  ASSERT_TRUE(store.SetString("TopLevel", "t"));
  EXPECT_EQ(Raw("TopLevel"), "t");
  EXPECT_TRUE(store.Close());
}

TEST_F(RegSettingsTest, IntegersAreTheUnsignedDecimalTextOfTheir32Bits) {
  CERegSettings store;
  ASSERT_TRUE(store.Open());
  store.SetBaseKey("T\\");
  // A negative value is stored as itself plus 2^32: -5 becomes 4294967296 - 5 = 4294967291. The
  // lowest value is written as a subtraction because 2147483648 does not fit a signed 32-bit
  // literal.
  struct Case {
    LONG value;
    const char* stored;
  } cases[] = {{-1, "4294967295"}, {0, "0"}, {7, "7"}, {2147483647, "2147483647"},
               {-2147483647 - 1, "2147483648"}, {-5, "4294967291"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(store.SetInt("N", c.value));
    EXPECT_EQ(Raw("T\\N"), c.stored);
    // Neither 12345 nor the default 99 is an expected result, so a getter that wrote nothing or
    // fell back would be caught.
    LONG back = 12345;
    ASSERT_TRUE(store.GetInt("N", &back, 99));
    EXPECT_EQ(back, c.value) << c.stored;
  }
  // Texts written by hand: a sign is read, nothing is checked.
  struct Read {
    // Each character adds its code less that of '0', so "1a" gives 1 * 10 + (97 - 48) = 59, and
    // 4294967296 wraps round to 0.
    const char* text;
    LONG value;
  } reads[] = {{"-5", -5}, {"12", 12}, {"", 0}, {"4294967296", 0}, {"1a", 59}};
  for (const Read& r : reads) {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "T\\N", REG_SZ, r.text, 0), ERROR_SUCCESS);
    LONG back = 12345;
    ASSERT_TRUE(store.GetInt("N", &back, 99));
    EXPECT_EQ(back, r.value) << r.text;
  }
  store.Close();
}

TEST_F(RegSettingsTest, MissingKeysGiveTheDefault) {
  CERegSettings store;
  ASSERT_TRUE(store.Open());
  LONG n = 0;
  // A missing key still counts as success for GetInt and GetString, which hand out the default;
  // QueryString and HasValue are the calls that report it.
  EXPECT_TRUE(store.GetInt("Nothing", &n, 42));
  EXPECT_EQ(n, 42);
  CString s = "old";
  EXPECT_TRUE(store.GetString("Nothing", s, "fallback"));
  EXPECT_EQ(std::string(s), "fallback");
  EXPECT_FALSE(store.QueryString("Nothing", s));
  EXPECT_FALSE(store.HasValue("Nothing"));
  store.SetString("Something", "");
  EXPECT_TRUE(store.HasValue("Something"));
  store.Close();
}

TEST_F(RegSettingsTest, ValuesAreReadBackCutTo127Characters) {
  CERegSettings store;
  ASSERT_TRUE(store.Open());
  std::string longText(300, 'k');
  ASSERT_TRUE(store.SetString("Long", longText.c_str()));
  // 255 is the most that Raw can return, so this shows that the cut to 127 happens in reading, not
  // in writing.
  EXPECT_EQ(Raw("Long").size(), 255u);  // written whole
  CString s;
  ASSERT_TRUE(store.GetString("Long", s, ""));
  EXPECT_EQ(std::string(s), std::string(127, 'k'));
  store.Close();
}

TEST_F(RegSettingsTest, AClosedStoreReadsAndWritesNothing) {
  CERegSettings store;
  CString s = "untouched";
  LONG n = 5;
  // Captures by reference and runs both before the first Open and after the last Close; the
  // outputs must keep their old values, without even the default.
  auto allRefused = [&] {
    EXPECT_FALSE(store.SetString("A", "1"));
    EXPECT_FALSE(store.SetInt("B", 2));
    EXPECT_FALSE(store.GetString("A", s, "d"));
    EXPECT_FALSE(store.GetInt("B", &n, 9));
    EXPECT_FALSE(store.QueryString("A", s));
    EXPECT_FALSE(store.HasValue("A"));
    EXPECT_EQ(std::string(s), "untouched");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(Raw("A"), "<missing>");
  };
  allRefused();
  EXPECT_FALSE(store.Close());
  ASSERT_TRUE(store.Open());
  EXPECT_TRUE(store.IsOpen());
  // Uses a name other than "A", which the second allRefused still expects to be missing.
  ASSERT_TRUE(store.SetString("C", "3"));
  EXPECT_TRUE(store.Close());
  EXPECT_FALSE(store.IsOpen());
  allRefused();
}

TEST_F(RegSettingsTest, ANestedOpenAndCloseLeavesTheStoreOpen) {
  CERegSettings store;
  ASSERT_TRUE(store.Open());  // the application
  ASSERT_TRUE(store.Open());  // the caption handling around its reads
  CString s;
  EXPECT_TRUE(store.GetString("Caption", s, "d"));
  // Opens are paired with closes: after two opens the first Close leaves one outstanding, and only
  // the second shuts the store.
  EXPECT_TRUE(store.Close());
  EXPECT_TRUE(store.IsOpen());
  EXPECT_TRUE(store.SetInt("LastUse", 1));  // the application's last writes
  EXPECT_TRUE(store.Close());
  EXPECT_FALSE(store.IsOpen());
}

TEST_F(RegSettingsTest, SettingsSurviveARestartOfTheSession) {
  {
    // The inner block destroys this store before the session is reset.
    CERegSettings store;
    ASSERT_TRUE(store.Open());
    store.SetBaseKey("KinoglyphMoviev2\\Preferences\\");
    ASSERT_TRUE(store.SetInt("Volume", -1));
    ASSERT_TRUE(store.SetString("LastDir", "C:\\FILMER\\\xC5R 1994"));
    store.Close();
  }
  Restart();
  CERegSettings store;
  ASSERT_TRUE(store.Open());
  // The base key belongs to the store object, not to the database, so a new store must be given it
  // again.
  store.SetBaseKey("KinoglyphMoviev2\\Preferences\\");
  LONG volume = 0;
  ASSERT_TRUE(store.GetInt("Volume", &volume, 0));
  EXPECT_EQ(volume, -1);
  CString dir;
  ASSERT_TRUE(store.GetString("LastDir", dir, ""));
  EXPECT_EQ(std::string(dir), "C:\\FILMER\\\xC5R 1994");
  store.Close();
}

}  // namespace
