// Byte-string and path helpers.
#include <gtest/gtest.h>

#include <string>

#include "foundation/stringutil.h"

namespace {

TEST(StringUtilTest, ComparesAndFindsBytes) {
  // A buffer with NULs inside, searched over its first n bytes only.
  const char buffer[] = "ab\0cdKGVIEWERxyz";
  const int size = sizeof buffer - 1;
  struct Case {
    const char* text;
    int n;
    int exact;
    int noCase;
  } cases[] = {
      {"KGVIEWER", size, 5, 5},
      {"kgviewer", size, -1, 5},
      {"cd", size, 3, 3},
      {"ab", size, 0, 0},
      {"xyz", size, 13, 13},
      {"xyz", size - 1, -1, -1},       // a match running past n is not found
      {"abcdKGVIEWERxyzMORE", 5, -1, -1},  // longer than the buffer
      {"q", size, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CEStringUtil::FindBytes(buffer, c.n, c.text), c.exact) << c.text;
    EXPECT_EQ(CEStringUtil::FindBytesNoCase(buffer, c.n, c.text), c.noCase) << c.text;
  }
  EXPECT_TRUE(CEStringUtil::CompareBytes("RIFFxx", "RIFFyy", 4));
  EXPECT_FALSE(CEStringUtil::CompareBytes("RIFF", "riff", 4));
  EXPECT_TRUE(CEStringUtil::CompareBytesNoCase("RIFF", "riff", 4));
  EXPECT_FALSE(CEStringUtil::CompareBytesNoCase("RIFF", "riFX", 4));
  // Only ASCII letters change case.
  EXPECT_EQ(CEStringUtil::ToUpperAscii('q'), 'Q');
  EXPECT_EQ(CEStringUtil::ToUpperAscii('\xE4'), '\xE4');
  EXPECT_EQ(CEStringUtil::ToLowerAscii('Q'), 'q');
  EXPECT_EQ(CEStringUtil::ToLowerAscii('\xC4'), '\xC4');
  EXPECT_EQ(CEStringUtil::ToUpperAscii('{'), '{');
}

TEST(StringUtilTest, CutsAndExtendsPaths) {
  enum Op { Add, RemoveFile, RemoveDir };
  struct Case {
    Op op;
    const char* in;
    const char* out;
  } cases[] = {
      {Add, "", ""},
      {Add, "D:", "D:\\"},
      {Add, "D:\\", "D:\\"},
      {Add, "C:\\KG", "C:\\KG\\"},
      {RemoveFile, "D:\\DIR\\FILE.TXT", "D:\\DIR"},
      {RemoveFile, "D:\\FILE.TXT", "D:"},
      {RemoveFile, "\\FILE", "\\"},
      {RemoveFile, "FILE.TXT", "FILE.TXT"},
      {RemoveFile, "", ""},
      {RemoveDir, "D:\\A\\B.TXT", "B.TXT"},
      {RemoveDir, "B.TXT", "B.TXT"},
      {RemoveDir, "D:\\A\\", ""},
  };
  for (const Case& c : cases) {
    CString path = c.in;
    if (c.op == Add) CEStringUtil::AddBackslash(path);
    if (c.op == RemoveFile) CEStringUtil::RemoveFileName(path);
    if (c.op == RemoveDir) CEStringUtil::RemoveDirectory(path);
    EXPECT_EQ(std::string(path), c.out) << c.op << " " << c.in;
  }
}

}  // namespace
