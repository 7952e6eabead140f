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

namespace {

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A window whose client area is exactly as wide as the given text in the
// system font (the font of a window that answers no WM_GETFONT).
class ShortenPathTest : public TextLayoutTest {
 protected:
  void SetUp() override {
    TextLayoutTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = WNDPROC(&PlainProc);
    wc.lpszClassName = "PathLabel";
    RegisterClass(&wc);
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    TextLayoutTest::TearDown();
  }
  std::string Shorten(const char* path, const char* fitting) {
    if (window) DestroyWindow(window);
    window = CreateWindow("PathLabel", "", WS_POPUP, 0, 0, Width(fitting), 20, 0, 0, 0, nullptr);
    CString s = path;
    CEStringUtil::ShortenPathToFit(window, s);
    return static_cast<LPCSTR>(s);
  }
  HWND window = 0;
};

TEST_F(ShortenPathTest, FoldsDirectoriesIntoDotsUntilThePathFits) {
  struct Case {
    const char* path;
    const char* fitting;  // the window is as wide as this text
    const char* expected;
  } cases[] = {
      {"C:\\A\\B\\FILE.TXT", "C:\\A\\B\\FILE.TXT", "C:\\A\\B\\FILE.TXT"},  // fits as it is
      {"C:\\AAA\\BBB\\CCC\\FILE.TXT", "C:\\AAA\\BBB\\...\\FILE.TXT",
       "C:\\AAA\\BBB\\...\\FILE.TXT"},                                      // the last directory
      {"C:\\AAA\\BBB\\CCC\\FILE.TXT", "C:\\AAA\\...\\FILE.TXT", "C:\\AAA\\...\\FILE.TXT"},
      {"C:\\AAA\\BBB\\CCC\\FILE.TXT", "C:\\...\\FILE.TXT", "C:\\...\\FILE.TXT"},
      {"C:\\AAA\\BBB\\CCC\\FILE.TXT", "C:", "C:\\AAA\\BBB\\CCC\\FILE.TXT"},  // cannot fit
      {"AVERYLONGFILENAME.TXT", "A", "AVERYLONGFILENAME.TXT"},               // no "\"
      {"C:\\AVERYLONGFILENAME.TXT", "A", "C:\\AVERYLONGFILENAME.TXT"},      // only one
  };
  for (const Case& c : cases) EXPECT_EQ(Shorten(c.path, c.fitting), c.expected) << c.fitting;
}

}  // namespace
