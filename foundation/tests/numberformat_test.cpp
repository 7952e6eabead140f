// CENumberFormat: digits over the whole 32-bit range, grouping, decimals,
// the parsers, and the separators from WIN.INI "intl".
#include <gtest/gtest.h>

#include "foundation/numberformat.h"
#include "session_fixture.h"

namespace {

class NumberFormatTest : public win16::testing::SessionTest {
 protected:
  // Replaces the whole WIN.INI. A format that already exists keeps its separators until Refresh,
  // so the order of writing and constructing matters.
  void Intl(const std::string& lines) { session.WriteFile("C:\\WINDOWS\\WIN.INI", "[intl]\r\n" + lines); }
};

TEST_F(NumberFormatTest, DigitsAreExactOverTheWholeRange) {
  CENumberFormat f;
  struct {
    DWORD value;
    const char* text;
  } unsignedCases[] = {{0, "0"}, {7, "7"}, {1000000005, "1000000005"}, {4294967295u, "4294967295"}};
  for (auto c : unsignedCases) {
    // Starts with text in it to show that the functions append and don't overwrite.
    CString s = "x";
    f.AppendUnsignedLong(s, c.value);
    EXPECT_EQ(s.str(), std::string("x") + c.text);
  }
  struct {
    LONG value;
    // The lowest LONG is written as a subtraction because 2147483648 itself doesn't fit. Its
    // magnitude has no positive LONG either, which makes it the edge case for printing the sign.
    const char* text;
  } signedCases[] = {{-5, "-5"}, {0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (auto c : signedCases) {
    CString s;
    f.AppendLong(s, c.value);
    EXPECT_EQ(s.str(), c.text);
  }
  CString s;
  // Both go into one string with nothing between them: "-32768" followed by "65535".
  f.AppendInt(s, -32768);
  f.AppendUnsignedInt(s, 65535);
  EXPECT_EQ(s.str(), "-3276865535");
}

TEST_F(NumberFormatTest, GroupingByThreesFromTheRight) {
  CENumberFormat f;  // no WIN.INI: ","
  // The minus sign isn't counted as a digit: "-123" stays as it is and doesn't become "-,123". An
  // empty string stays empty.
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"999", "999"},         {"1000", "1,000"},         {"1234", "1,234"},
               {"123456", "123,456"}, {"-123", "-123"},          {"-1234", "-1,234"},
               {"-1234567", "-1,234,567"}, {"4294967295", "4,294,967,295"}, {"", ""}};
  for (auto c : cases) {
    CString s = c.in;
    f.InsertThousandsSeparators(s);
    EXPECT_EQ(s.str(), c.out) << c.in;
  }
  // Only the newly added digits are grouped. The 1000 joins the earlier 648 as "6481,000", so text
  // already in the string doesn't shift the groups.
  CString s = "[";
  f.AppendGroupedLong(s, -2147483647 - 1);
  f.AppendGroupedUnsignedLong(s, 1000);
  EXPECT_EQ(s.str(), "[-2,147,483,6481,000");
}

TEST_F(NumberFormatTest, SeparatorsComeFromTheIntlSection) {
  // Constructed before WIN.INI is written, so it holds the default point until a Refresh that
  // applies to it.
  CENumberFormat us;
  CString s;
  us.AppendDecimal(s, 12, 5);
  EXPECT_EQ(s.str(), "12.5");

  Intl("sThousand=.\r\nsDecimal=,\r\n");
  CENumberFormat swedish;
  s.Empty();
  swedish.AppendDecimal(s, 12, 5);
  s += ' ';
  swedish.AppendGroupedLong(s, 1234567);
  EXPECT_EQ(s.str(), "12,5 1.234.567");

  // The old object reads again only for its own section.
  us.Refresh("windows");
  EXPECT_EQ(us.GetDecimalSeparator().str(), ".");
  us.Refresh("intl");
  EXPECT_EQ(us.GetDecimalSeparator().str(), ",");

  // Values are cut to 9 characters.
  Intl("sDecimal=abcdefghijkl\r\n");
  us.Refresh("");
  EXPECT_EQ(us.GetDecimalSeparator().str(), "abcdefghi");
}

// No character is rejected. Decimal digits count as their code minus that of '0', so "1:" is 1 *
// 10 + 10 = 20. In hex, letters count as their code minus 55: 'F' (70) is 15, but 'f' (102) is 47.
TEST_F(NumberFormatTest, ParsersTakeEveryCharacterAsADigit) {
  EXPECT_EQ(CENumberFormat::ParseLong("1234"), 1234);
  EXPECT_EQ(CENumberFormat::ParseLong("-42"), -42);
  EXPECT_EQ(CENumberFormat::ParseLong("4294967295"), -1);  // modulo 2^32
  EXPECT_EQ(CENumberFormat::ParseLong("1:"), 20);          // ':' counts 10
  // Cut to 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(CENumberFormat::ParseInt("70000"), static_cast<SHORT>(70000));
  EXPECT_EQ(CENumberFormat::ParseHexLong("FF"), 255);
  EXPECT_EQ(CENumberFormat::ParseHexLong("-1A"), -26);
  EXPECT_EQ(CENumberFormat::ParseHexLong("ff"), 47 * 16 + 47);  // lower case is not hex
}

}  // namespace
