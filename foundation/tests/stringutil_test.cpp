// Byte-string and path helpers, as one table of cases.
#include <gtest/gtest.h>

#include <string>

#include "foundation/stringutil.h"

namespace {

// A buffer with a NUL inside, searched over its first n bytes only.
const char kBuffer[] = "ab\0cdKGVIEWERxyz";
constexpr int kSize = sizeof kBuffer - 1;

enum Op { Find, FindNoCase, Compare, CompareNoCase, Upper, Lower, AddSlash, RemoveFile, RemoveDir };

struct Case {
  Op op;
  const char* a;  // the text sought, the first side, the character or the path
  const char* b;  // the second side of a comparison
  int n;
  std::string expected;
};

std::string Apply(const Case& c) {
  CString path = c.a;
  switch (c.op) {
    case Find: return std::to_string(CEStringUtil::FindBytes(kBuffer, c.n, c.a));
    case FindNoCase: return std::to_string(CEStringUtil::FindBytesNoCase(kBuffer, c.n, c.a));
    case Compare: return CEStringUtil::CompareBytes(c.a, c.b, c.n) ? "equal" : "different";
    case CompareNoCase: return CEStringUtil::CompareBytesNoCase(c.a, c.b, c.n) ? "equal" : "different";
    case Upper: return std::string(1, CEStringUtil::ToUpperAscii(c.a[0]));
    case Lower: return std::string(1, CEStringUtil::ToLowerAscii(c.a[0]));
    case AddSlash: CEStringUtil::AddBackslash(path); break;
    case RemoveFile: CEStringUtil::RemoveFileName(path); break;
    case RemoveDir: CEStringUtil::RemoveDirectory(path); break;
  }
  return path.str();
}

TEST(StringUtilTest, Cases) {
  const Case cases[] = {
      {Find, "KGVIEWER", nullptr, kSize, "5"},
      {Find, "kgviewer", nullptr, kSize, "-1"},
      {FindNoCase, "kgviewer", nullptr, kSize, "5"},
      {Find, "cd", nullptr, kSize, "3"},  // past the NUL
      {Find, "xyz", nullptr, kSize, "13"},
      {Find, "xyz", nullptr, kSize - 1, "-1"},  // would run past the n bytes
      {FindNoCase, "XYZ", nullptr, kSize - 1, "-1"},
      {Find, "abcdKGVIEWERxyzMORE", nullptr, 5, "-1"},  // longer than the buffer
      {Find, "q", nullptr, kSize, "-1"},
      {Compare, "RIFFxx", "RIFFyy", 4, "equal"},
      {Compare, "RIFF", "riff", 4, "different"},
      {CompareNoCase, "RIFF", "riff", 4, "equal"},
      {CompareNoCase, "RIFF", "riFX", 4, "different"},
      {Upper, "q", nullptr, 0, "Q"},
      {Upper, "\xE4", nullptr, 0, "\xE4"},  // only ASCII letters change
      {Upper, "{", nullptr, 0, "{"},
      {Lower, "Q", nullptr, 0, "q"},
      {Lower, "\xC4", nullptr, 0, "\xC4"},
      {AddSlash, "", nullptr, 0, ""},
      {AddSlash, "D:", nullptr, 0, "D:\\"},
      {AddSlash, "D:\\", nullptr, 0, "D:\\"},
      {RemoveFile, "D:\\DIR\\FILE.TXT", nullptr, 0, "D:\\DIR"},
      {RemoveFile, "D:\\FILE.TXT", nullptr, 0, "D:"},
      {RemoveFile, "\\FILE", nullptr, 0, "\\"},
      {RemoveFile, "FILE.TXT", nullptr, 0, "FILE.TXT"},
      {RemoveFile, "", nullptr, 0, ""},
      {RemoveDir, "D:\\A\\B.TXT", nullptr, 0, "B.TXT"},
      {RemoveDir, "B.TXT", nullptr, 0, "B.TXT"},
      {RemoveDir, "D:\\A\\", nullptr, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(c), c.expected) << c.op << " " << c.a;
}

}  // namespace
