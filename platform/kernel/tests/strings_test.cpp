// Global atoms, Windows-1252 string calls and wsprintf.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "session_fixture.h"
#include "win16.h"
#include "win16/strings.h"

namespace {

// Checks atom and string calls against results written out by hand, with accented letters given as
// Windows-1252 escapes. The atom tests run inside a session, while the others use no fixture. Most
// formatting cases go through one local helper that also checks the returned length; the last
// calls wsprintf directly to reach the output limit.
class AtomsTest : public win16::testing::SessionTest {};

TEST_F(AtomsTest, StringAtomsAreCountedAndIgnoreCase) {
  ATOM a = GlobalAddAtom("Native");
  // String atoms start at 0xC000; smaller values are integer atoms.
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("NATIVE"), a);
  EXPECT_EQ(GlobalFindAtom("native"), a);
  char buf[32];
  EXPECT_EQ(GlobalGetAtomName(a, buf, sizeof(buf)), 6u);
  EXPECT_STREQ(buf, "Native");  // the first spelling stays
  EXPECT_EQ(GlobalGetAtomName(a, buf, 4), 3u);
  EXPECT_STREQ(buf, "Nat");

  ATOM b = GlobalAddAtom("ZubraDocInfo");
  EXPECT_NE(b, a);
  // Zero means success. The two adds above took two references, so the atom survives this call and
  // goes with the next.
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Native"), a);  // one reference left
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Native"), 0);
  EXPECT_EQ(GlobalGetAtomName(a, buf, sizeof(buf)), 0u);
  EXPECT_EQ(GlobalDeleteAtom(a), a);  // gone: the call fails
  EXPECT_EQ(GlobalFindAtom("zubradocinfo"), b);
  EXPECT_EQ(GlobalAddAtom(""), 0);
  // The longest name an atom can have is 255 characters.
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
}

// An integer atom is its own number, so it takes no reference and its name can be made from the
// value alone.
TEST_F(AtomsTest, IntegerAtomsNeedNoTable) {
  EXPECT_EQ(GlobalAddAtom("#123"), 123);
  EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(456)), 456);
  EXPECT_EQ(GlobalFindAtom("#123"), 123);
  char buf[16];
  EXPECT_EQ(GlobalGetAtomName(123, buf, sizeof(buf)), 4u);
  EXPECT_STREQ(buf, "#123");
  EXPECT_EQ(GlobalDeleteAtom(123), 0);
  EXPECT_EQ(GlobalAddAtom("#0"), 0);
  EXPECT_EQ(GlobalAddAtom("#49152"), 0);  // 0xC000 is no integer atom
  ATOM s = GlobalAddAtom("#12a");         // not a number: a string atom
  EXPECT_GE(s, 0xC000);
}

TEST(StringsTest, AnsiCaseOnStringsCharactersAndBuffers) {
  char s[] = "R\xE4ksm\xF6rg\xE5s \xFF!";
  EXPECT_EQ(AnsiUpper(s), s);
  // \xFF maps to \x9F, not to the byte 0x20 lower as the other letters here do, so clearing one
  // bit would not be enough.
  EXPECT_STREQ(s, "R\xC4KSM\xD6RG\xC5S \x9F!");
  AnsiLower(s);
  EXPECT_STREQ(s, "r\xE4ksm\xF6rg\xE5s \xFF!");
  auto ch = [](LPSTR r) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(r)); };
  // A pointer value with a zero high word is taken as one character, and the result comes back the
  // same way.
  EXPECT_EQ(ch(AnsiUpper(const_cast<LPSTR>(MAKEINTRESOURCE(0xE5)))), 0xC5u);
  EXPECT_EQ(ch(AnsiLower(const_cast<LPSTR>(MAKEINTRESOURCE(0x51)))), static_cast<unsigned>('q'));
  char buf[] = {'a', 'b', 0, 'c', 'd'};
  // The count rules here, not the NUL: 'c' after the NUL changes, while 'd' is out of range.
  EXPECT_EQ(AnsiUpperBuff(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("AB\0Cd", 5));
  EXPECT_TRUE(IsCharAlpha('\xE9'));
  EXPECT_FALSE(IsCharAlpha('1'));
  EXPECT_TRUE(IsCharAlphaNumeric('1'));
  EXPECT_TRUE(IsCharUpper('\xC5'));
  EXPECT_TRUE(IsCharLower('\xDF'));
  const char* t = "ab";
  EXPECT_EQ(AnsiNext(t), t + 1);
  EXPECT_EQ(AnsiNext(t + 2), t + 2);
  EXPECT_EQ(AnsiPrev(t, t + 1), t);
  EXPECT_EQ(AnsiPrev(t, t), t);
}

TEST(StringsTest, OemConversionKeepsSwedishLetters) {
  char s[] = "C:\\\xC5\xC4\xD6\xE5\xE4\xF6\xE9\\NAMNL\xD6S";
  char oem[sizeof(s)];
  AnsiToOem(s, oem);
  EXPECT_STREQ(oem, "C:\\\x8F\x8E\x99\x86\x84\x94\x82\\NAMNL\x99S");
  // Source and target can be the same buffer, as each byte maps to one byte.
  OemToAnsi(oem, oem);
  EXPECT_STREQ(oem, s);
}

TEST(StringsTest, LstrCopiesAndCompares) {
  char buf[16];
  EXPECT_EQ(lstrcpy(buf, "abc"), buf);
  lstrcat(buf, "def");
  EXPECT_STREQ(buf, "abcdef");
  EXPECT_EQ(lstrlen(buf), 6);
  EXPECT_EQ(lstrlen(nullptr), 0);
  lstrcpyn(buf, "abcdef", 4);
  EXPECT_STREQ(buf, "abc");

  // Results are exactly -1, 0 or 1. With equal letters, lstrcmp puts lower case first and the
  // earliest case difference decides: the last row gives 1 at its first letter, although "s"
  // against "S" alone would give -1.
  struct Case {
    const char* a;
    const char* b;
    int cmp;
    int cmpi;
  } cases[] = {
      {"abc", "abc", 0, 0},
      {"abc", "ABC", -1, 0},
      {"a", "B", -1, -1},   // alphabetical, not by code
      {"Zebra", "apple", 1, 1},
      {"ab", "abc", -1, -1},
      {"9", "A", -1, -1},   // digits before letters
      {"-", "0", -1, -1},   // other characters before digits
      {"resume", "r\xE9sum\xE9", -1, -1},
      {"r\xE9sum\xE9", "resumf", -1, -1},  // the accent counts only after the letters
      {"\xC5sa", "\xE5SA", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi) << c.a << " " << c.b;
    EXPECT_EQ(lstrcmpi(c.b, c.a), -c.cmpi) << c.b << " " << c.a;
  }
}

// The buffer is larger than the 1024 bytes wvsprintf can write, so a full-length result still
// fits.
std::string Format(const char* format, ...) {
  char buf[1100];
  va_list args;
  va_start(args, format);
  int n = wvsprintf(buf, format, args);
  va_end(args);
  EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
  return buf;
}

TEST(StringsTest, WsprintfFollowsWin16Conversions) {
  EXPECT_EQ(Format("%d|%i|%u|%x|%X", -5, 42, 65535, 0xBEEF, 0xbeef), "-5|42|65535|beef|BEEF");
  // Without 'l' the value is a 16-bit int.
  EXPECT_EQ(Format("%d %u %x", 40000, -1, 0x12345), "-25536 65535 2345");
  EXPECT_EQ(Format("%ld %lu %lx %li", LONG(-100000), DWORD(4000000000u), DWORD(0x12345678), LONG(70000)),
            "-100000 4000000000 12345678 70000");
  // Zeros go between the sign and the digits, and they count towards the width together with the
  // sign.
  EXPECT_EQ(Format("[%5d][%-5d][%05d][%2i][%05d]", 42, 42, 42, 7, -42), "[   42][42   ][00042][ 7][-0042]");
  EXPECT_EQ(Format("[%s][%8s][%-8s][%.3s][%c]", "film", "film", "film", "kinoglyph", 'K'),
            "[film][    film][film    ][kin][K]");
  EXPECT_EQ(Format("%#x %.4u 100%%", 255, 7), "0xff 0007 100%");
  EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(Format("Sk\xE5p %s", "\xF6"), "Sk\xE5p \xF6");

  std::string big(2000, 'x');
  char out[1100];
  EXPECT_EQ(wsprintf(out, "%s", big.c_str()), 1023);
  EXPECT_EQ(std::strlen(out), 1023u);
}

}  // namespace
