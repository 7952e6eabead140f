// Line breaking and multi-line drawing, measured in a memory DC with the
// system font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/stringutil.h"
#include "session_fixture.h"

namespace {

class TextLayoutTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override { dc = CreateCompatibleDC(0); }
  void TearDown() override { DeleteDC(dc); }
  int Width(const char* s) { return LOWORD(GetTextExtent(dc, s, static_cast<int>(std::strlen(s)))); }
  // How many lines a text takes, by how far the rectangle's top moves.
  int Lines(const char* text, int width) {
    RECT r{10, 100, static_cast<int16_t>(10 + width), 400};
    CEStringUtil::DrawMultilineText(text, dc, &r, 12);
    return (r.top - 100) / 12;
  }
  HDC dc = 0;
};

TEST_F(TextLayoutTest, FindsTheEndOfTheNextLine) {
  struct Case {
    const char* text;
    int width;  // -1: the width of fitsUpTo
    const char* fitsUpTo;
    int expected;
  } cases[] = {
      {"ab\r\ncd", 0, nullptr, 2},                       // no width: up to the break
      {"ab\ncd", 1000, nullptr, 2},
      {"one two three", -1, "one two th", 8},            // the blank stays on the line
      {"one   two", -1, "one ", 6},                      // past the whole run of blanks
      {"abcdefghij", -1, "abcd", 4},                     // a word longer than the line
      {"one two", -1, "one two", 7},
  };
  for (const Case& c : cases) {
    int width = c.width >= 0 ? c.width : Width(c.fitsUpTo);
    EXPECT_EQ(CEStringUtil::FindLineEnd(c.text, dc, width, "\r\n"), c.expected) << c.text;
  }
  EXPECT_EQ(CEStringUtil::FindLineEnd("abc", dc, 1, "\r\n"), 0);  // narrower than a character
}

TEST_F(TextLayoutTest, DrawsLineByLine) {
  EXPECT_EQ(Lines("a\r\nb\r\n", 500), 2);   // no empty line after a final CR LF
  EXPECT_EQ(Lines("a\r\n\r\nb", 500), 3);   // one empty line in the middle
  EXPECT_EQ(Lines("a\n\rb\rc\nd", 500), 4);
  EXPECT_EQ(Lines("one two three", Width("one two th")), 2);
  EXPECT_EQ(Lines("abc", 1), 3);  // too narrow for one character: one per line
  EXPECT_EQ(Lines("", 500), 0);
}

}  // namespace
