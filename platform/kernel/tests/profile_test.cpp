// Profile files: lookups, enumeration, writes and deletions on real INI text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "session_fixture.h"
#include "win16.h"
#include "win16/dos.h"
#include "win16/faults.h"
#include "win16/profile.h"

namespace {

// Runs the profile calls on a known INI text and checks both the values returned and the exact
// bytes left in the file. Every test starts with that text written afresh to the Windows
// directory, where bare file names are looked up. Writes are judged by reading the whole file
// back, since a change must leave the other lines, their order and their spacing alone.
class ProfileTest : public win16::testing::SessionTest {
 protected:
  // The text mixes the forms a parser has to accept: a comment, spaces around "=", quotes, blank
  // lines, a unit after a number, signs and an empty value. Later tests compare whole files, so
  // changing a line here changes their expected text.
  void SetUp() override {
    session.WriteFile("C:\\WINDOWS\\MERVO.INI",
                      "; Mervo settings\r\n"
                      "[Mervo Applications]\r\n"
                      "KINOGLYPH = C:\\KINO\\KGMAKER.EXE\r\n"
                      "Quoted=\"  spaced  \"\r\n"
                      "\r\n"
                      "[Numbers]\r\n"
                      "TimeSlice=250 ms\r\n"
                      "Negative=-12\r\n"
                      "Plus=+7\r\n"
                      "Word=abc\r\n"
                      "Empty=\r\n");
  }
  // Also checks that the returned count equals the string's length. That makes it unfit for key or
  // section lists, which hold NULs inside. The size must not exceed the 256 bytes of the buffer.
  std::string Get(LPCSTR section, LPCSTR key, LPCSTR def, int size = 256) {
    char buf[256];
    int n = GetPrivateProfileString(section, key, def, buf, size, "MERVO.INI");
    EXPECT_EQ(n, static_cast<int>(strlen(buf)));
    return buf;
  }
  // Takes the length explicitly, because building a string from the pointer alone would stop at
  // the first NUL.
  static std::string List(const char* buf, int n) { return std::string(buf, n); }
};

TEST_F(ProfileTest, LookupsIgnoreCaseAndFallBackToTheDefault) {
  EXPECT_EQ(Get("mervo applications", "kinoglyph", "none"), "C:\\KINO\\KGMAKER.EXE");
  // The enclosing quotes are removed and protect the spaces inside them.
  EXPECT_EQ(Get("Mervo Applications", "Quoted", ""), "  spaced  ");
  EXPECT_EQ(Get("Mervo Applications", "Missing", "none"), "none");
  // A null default counts as an empty one.
  EXPECT_EQ(Get("No Section", "KINOGLYPH", nullptr), "");
  EXPECT_EQ(Get("Numbers", "Empty", "default"), "");  // present but empty

  char buf[8];
  // Truncated to the buffer less one, the result counting what was copied.
  EXPECT_EQ(GetPrivateProfileString("Mervo Applications", "KINOGLYPH", "", buf, 8, "mervo.ini"), 7);
  EXPECT_STREQ(buf, "C:\\KINO");
  // The default is cut by the same rule: a buffer of 4 takes "lon" and a NUL.
  EXPECT_EQ(GetPrivateProfileString("x", "y", "longdefault", buf, 4, "MERVO.INI"), 3);
  EXPECT_STREQ(buf, "lon");
  // A path names the file itself.
  EXPECT_EQ(GetPrivateProfileString("Numbers", "Word", "", buf, 8, "C:\\WINDOWS\\MERVO.INI"), 3);
  // No such file exists in the root, so the default "d" comes back with length 1. A full path is
  // not searched for elsewhere.
  EXPECT_EQ(GetPrivateProfileString("Numbers", "Word", "d", buf, 8, "C:\\MERVO.INI"), 1);
}

TEST_F(ProfileTest, IntegersParseLeadingSignAndDigits) {
  // Parsing stops at the first character that isn't a digit, so "250 ms" gives 250. A key that is
  // present without digits gives 0; the default is for missing keys. A negative value comes back
  // wrapped into the unsigned result.
  struct Case {
    const char* key;
    int def;
    UINT want;
  } cases[] = {
      {"TimeSlice", 100, 250}, {"Negative", 0, static_cast<UINT>(-12)}, {"Plus", 0, 7},
      {"Word", 5, 0},          {"Empty", 5, 0},                         {"Missing", 100, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileInt("numbers", c.key, c.def, "MERVO.INI"), c.want) << c.key;
  EXPECT_EQ(GetPrivateProfileInt("Numbers", "TimeSlice", 1, "C:\\WINDOWS\\NOFILE.INI"), 1u);
}

TEST_F(ProfileTest, NullKeyListsKeysAndNullSectionListsSections) {
  char buf[64];
  int n = GetPrivateProfileString("NUMBERS", nullptr, "", buf, sizeof(buf), "MERVO.INI");
  // The count leaves out the closing NUL, hence n + 1. The five keys with their own NULs take 10 +
  // 9 + 5 + 5 + 6 = 35 bytes, and the closing one makes 36. The literal needs its length given, or
  // it would end at its first NUL.
  EXPECT_EQ(List(buf, n + 1), std::string("TimeSlice\0Negative\0Plus\0Word\0Empty\0\0", 36));
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof(buf), "MERVO.INI");
  EXPECT_EQ(List(buf, n + 1), std::string("Mervo Applications\0Numbers\0\0", 28));
  // Cut to fit: still two NULs at the end, and size - 2 for a result.
  n = GetPrivateProfileString("Numbers", nullptr, "", buf, 14, "MERVO.INI");
  EXPECT_EQ(n, 12);
  // Of 14 bytes, 12 carry data: "TimeSlice", its NUL and "Ne". The last key is cut in the middle
  // rather than left out.
  EXPECT_EQ(List(buf, 14), std::string("TimeSlice\0Ne\0\0", 14));
  // When keys are listed, an unknown section gives an empty list and the default "def" is not
  // used.
  n = GetPrivateProfileString("Nothing", nullptr, "def", buf, sizeof(buf), "MERVO.INI");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(ProfileTest, WritesAddReplaceAndDelete) {
  // The key is matched without case and keeps the file's spelling, so the line becomes
  // TimeSlice=300 in its old place.
  EXPECT_TRUE(WritePrivateProfileString("numbers", "timeslice", "300", "MERVO.INI"));
  // A new key goes after the section's last key, before the blank line that sets off the next
  // section.
  EXPECT_TRUE(WritePrivateProfileString("Numbers", "New", "1", "MERVO.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Mervo Applications", "Quoted", nullptr, "MERVO.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Fresh", "Key", "v\xE5rde", "MERVO.INI"));
  EXPECT_EQ(session.ReadFile("C:\\WINDOWS\\MERVO.INI"),
            "; Mervo settings\r\n"
            "[Mervo Applications]\r\n"
            "KINOGLYPH = C:\\KINO\\KGMAKER.EXE\r\n"
            "\r\n"
            "[Numbers]\r\n"
            "TimeSlice=300\r\n"
            "Negative=-12\r\n"
            "Plus=+7\r\n"
            "Word=abc\r\n"
            "Empty=\r\n"
            "New=1\r\n"
            "\r\n"
            "[Fresh]\r\n"
            "Key=v\xE5rde\r\n");
  // A null key removes the whole section, header included.
  EXPECT_TRUE(WritePrivateProfileString("NUMBERS", nullptr, nullptr, "MERVO.INI"));
  char buf[64];
  int n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof(buf), "MERVO.INI");
  EXPECT_EQ(List(buf, n + 1), std::string("Mervo Applications\0Fresh\0\0", 26));
  EXPECT_EQ(Get("Numbers", "TimeSlice", "gone"), "gone");
  // Deleting what is not there changes nothing and succeeds.
  EXPECT_TRUE(WritePrivateProfileString("Nothing", nullptr, nullptr, "MERVO.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Fresh", "Nothing", nullptr, "MERVO.INI"));
  // No temporary file with this suffix may remain beside the profile after the writes.
  EXPECT_FALSE(std::filesystem::exists(session.Host("C:\\WINDOWS\\MERVO.INI") + ".~new"));
}

TEST_F(ProfileTest, WinIniLivesInTheWindowsDirectory) {
  EXPECT_EQ(GetProfileInt("QWIX", "TimeSlice", 100), 100u);
  EXPECT_TRUE(WriteProfileString("QWIX", "TimeSlice", "50"));
  // The first write creates the section without a blank line in front, as nothing precedes it.
  EXPECT_EQ(session.ReadFile("C:\\WINDOWS\\WIN.INI"), "[QWIX]\r\nTimeSlice=50\r\n");
  EXPECT_EQ(GetProfileInt("qwix", "timeslice", 100), 50u);
  char buf[16];
  EXPECT_EQ(GetProfileString("intl", "sDecimal", ",", buf, sizeof(buf)), 1);
  EXPECT_STREQ(buf, ",");
}

TEST_F(ProfileTest, ReadOnlyOrUnreachableFileRefusesWrites) {
  ASSERT_EQ(win16::dos::SetAttributes("C:\\WINDOWS\\MERVO.INI", win16::dos::kAttrReadOnly), 0);
  std::string before = session.ReadFile("C:\\WINDOWS\\MERVO.INI");
  EXPECT_FALSE(WritePrivateProfileString("Numbers", "Word", "x", "MERVO.INI"));
  EXPECT_EQ(session.ReadFile("C:\\WINDOWS\\MERVO.INI"), before);
  // A write may create a missing file but not a missing folder.
  EXPECT_FALSE(WritePrivateProfileString("A", "B", "C", "C:\\NO\\DIR\\X.INI"));
  EXPECT_FALSE(WritePrivateProfileString("A", "B", "C", "C:\\..\\X.INI"));
}

TEST_F(ProfileTest, LineEndsInNamesOrValuesAreRefused) {
  std::string before = session.ReadFile("C:\\WINDOWS\\WIN.INI");
  // A line end within a section, key or value would split the entry, and the rest would be read as
  // lines of its own, such as a new [boot] section. A lone CR counts as well, not just the CR LF
  // pair.
  const char* cases[][3] = {
      {"windows", "x", "a\r\n[boot]\r\nshell=evil.exe"},
      {"windows", "x\nshell", "evil.exe"},
      {"boot]\r\n[windows", "x", "1"},
      {"windows", "x", "a\rb"},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(WriteProfileString(c[0], c[1], c[2])) << c[1];
    EXPECT_FALSE(WritePrivateProfileString(c[0], c[1], c[2], "MERVO.INI")) << c[1];
  }
  // The refusal comes before anything is written, so the file stays byte for byte the same.
  EXPECT_EQ(session.ReadFile("C:\\WINDOWS\\WIN.INI"), before);
  char buf[32];
  EXPECT_EQ(GetPrivateProfileString("boot", "shell", "", buf, sizeof(buf), "MERVO.INI"), 0);
}

TEST_F(ProfileTest, AFileThatCannotBeReadIsNeverRewritten) {
  std::string before = session.ReadFile("C:\\WINDOWS\\MERVO.INI");
  // A write reads the whole file, changes it and puts it back. If a failed read passed for an
  // empty file, every other setting would be lost, so the write must give up.
  win16::faults::SetReadFailure(true);
  EXPECT_FALSE(WritePrivateProfileString("Numbers", "Word", "x", "MERVO.INI"));
  EXPECT_EQ(Get("Mervo Applications", "KINOGLYPH", "none"), "none");
  // Switched off before the comparison, so that the file can be read again.
  win16::faults::SetReadFailure(false);
  EXPECT_EQ(session.ReadFile("C:\\WINDOWS\\MERVO.INI"), before);

  // Nor is a directory in the file's place.
  std::filesystem::create_directory(session.Host("C:\\WINDOWS\\BROKEN.INI"));
  EXPECT_FALSE(WritePrivateProfileString("A", "B", "C", "BROKEN.INI"));
  EXPECT_TRUE(std::filesystem::is_directory(session.Host("C:\\WINDOWS\\BROKEN.INI")));
  char buf[16];
  // Reading falls back to the default, here the four characters of "none", even though a write to
  // the same name is refused.
  EXPECT_EQ(GetPrivateProfileString("A", "B", "none", buf, sizeof(buf), "BROKEN.INI"), 4);
  EXPECT_EQ(GetPrivateProfileInt("A", "B", 7, "BROKEN.INI"), 7u);
}

}  // namespace
