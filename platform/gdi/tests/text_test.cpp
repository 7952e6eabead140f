// Fonts, text alignment and extents.
#include <cstring>

#include "gdi_test_util.h"

namespace {

// Checks fonts and text output by asking for metrics and extents and by looking at where the
// pixels land. Ink turns a painted surface into a bounding box, which the placement and clipping
// tests compare with positions worked out from the measured extent. Several tests create fonts,
// and these are swapped out of the DC before they are deleted. Some expected values hold only for
// the system font, which is 16 high with an ascent of 13.
class TextTest : public win16::testing::SessionTest {};

// The bounding box of non-white pixels.
RECT Ink(HDC dc, int w, int h) {
  // Starts inside out, so the first inked pixel sets all four sides. A blank surface gives left =
  // w, top = h and zero for right and bottom, not an empty box at the origin.
  RECT r{int16_t(w), int16_t(h), 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
        r.left = std::min<int16_t>(r.left, int16_t(x));
        r.top = std::min<int16_t>(r.top, int16_t(y));
        // One past the pixel, so right minus left is the width in pixels.
        r.right = std::max<int16_t>(r.right, int16_t(x + 1));
        r.bottom = std::max<int16_t>(r.bottom, int16_t(y + 1));
      }
  return r;
}

TEST_F(TextTest, SystemFontHasFixedMetrics) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent, 13);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmAveCharWidth, 7);
  EXPECT_EQ(HIWORD(GetTextExtent(dc, "Hej", 3)), 16);
  char face[32];
  // The count leaves out the terminating null: "System" gives 6.
  EXPECT_EQ(GetTextFace(dc, sizeof face, face), 6);
  EXPECT_STREQ(face, "System");
  DeleteDC(dc);
}

TEST_F(TextTest, StandardFacesAreCreatableAndMapped) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  const char* faces[] = {"COURIER", "HELV", "MODERN", "ROMAN", "SCRIPT", "SYMBOL", "SYSTEM", "TERMINAL",
                         "TMS RMN", "ARIAL", "COURIER NEW", "FENCES", "MS LINEDRAW", "MS SANS SERIF",
                         "MS SERIF", "MT EXTRA", "SMALL FONTS", "TIMES NEW ROMAN", "WINGDINGS"};
  for (const char* f : faces) {
    // A negative height asks for a character height of 12 rather than a cell height, so the cell
    // may come out taller.
    HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, f);
    ASSERT_NE(font, 0) << f;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_GT(tm.tmHeight, 10) << f;
    EXPECT_GT(LOWORD(GetTextExtent(dc, "Mm", 2)), 10) << f;
    SelectObject(dc, old);
    DeleteObject(font);
  }
  // Courier New is fixed pitch, Arial is not.
  auto widths = [&](const char* f) {
    HFONT font = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, f);
    HGDIOBJ old = SelectObject(dc, font);
    int w[2];
    // First and last are the same character, so exactly one int is written.
    GetCharWidth(dc, 'i', 'i', &w[0]);
    GetCharWidth(dc, 'M', 'M', &w[1]);
    // Each call puts the old font back before deleting its own, so the two measurements don't
    // affect each other.
    SelectObject(dc, old);
    DeleteObject(font);
    return std::make_pair(w[0], w[1]);
  };
  auto mono = widths("Courier New");
  auto prop = widths("Arial");
  EXPECT_EQ(mono.first, mono.second);
  EXPECT_LT(prop.first, prop.second);
  DeleteDC(dc);
}

TEST_F(TextTest, AlignmentPlacesTheCellAroundTheReferencePoint) {
  struct Case {
    UINT align;
    int x, y;
  } cases[] = {{TA_LEFT | TA_TOP, 10, 10}, {TA_RIGHT | TA_BOTTOM, 60, 30}, {TA_CENTER | TA_BASELINE, 40, 25}};
  for (const Case& c : cases) {
    gditest::MemDc m(80, 40);
    SetBkColor(m.dc, RGB(0, 0, 0));  // the opaque cell shows where the text went
    SetTextAlign(m.dc, c.align);
    DWORD ext = GetTextExtent(m.dc, "Abc", 3);
    int w = LOWORD(ext), h = HIWORD(ext);
    TextOut(m.dc, c.x, c.y, "Abc", 3);
    RECT r = Ink(m.dc, 80, 40);
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the full value
    // is compared first. Testing for TA_RIGHT first would treat centred text as right-aligned.
    int left = (c.align & TA_CENTER) == TA_CENTER ? c.x - w / 2 : (c.align & TA_RIGHT) ? c.x - w : c.x;
    // 13 is the system font's ascent, so a baseline at y = 25 puts the top of the cell at 12.
    int top = (c.align & TA_BASELINE) == TA_BASELINE ? c.y - 13 : (c.align & TA_BOTTOM) ? c.y - h : c.y;
    EXPECT_EQ(r.left, left) << c.align;
    EXPECT_EQ(r.top, top) << c.align;
    EXPECT_EQ(r.right - r.left, w) << c.align;
    EXPECT_EQ(r.bottom - r.top, h) << c.align;
  }
}

TEST_F(TextTest, UpdateCpMovesTheCurrentPositionAndExtrasWidenTheText) {
  gditest::MemDc m(200, 20);
  DWORD plain = GetTextExtent(m.dc, "a b c", 5);
  SetTextCharacterExtra(m.dc, 2);
  // Each of the five characters, spaces included, gets 2 extra: 5 * 2 = 10.
  EXPECT_EQ(LOWORD(GetTextExtent(m.dc, "a b c", 5)), LOWORD(plain) + 10);
  SetTextJustification(m.dc, 7, 2);
  // The 7 units are shared by the two spaces as 4 and 3 and come on top of the 10.
  EXPECT_EQ(LOWORD(GetTextExtent(m.dc, "a b c", 5)), LOWORD(plain) + 17);
  // Both extras go back to zero because the check of the current position compares with the plain
  // width.
  SetTextJustification(m.dc, 0, 0);
  SetTextCharacterExtra(m.dc, 0);
  SetTextAlign(m.dc, TA_UPDATECP);
  MoveTo(m.dc, 5, 0);
  TextOut(m.dc, 100, 100, "a b c", 5);  // the point is ignored
  EXPECT_EQ(LOWORD(GetCurrentPosition(m.dc)), 5 + LOWORD(plain));
  int dx[3] = {20, 20, 20};
  // TA_LEFT is zero, so this also turns TA_UPDATECP off and the coordinates passed to ExtTextOut
  // count again.
  SetTextAlign(m.dc, TA_LEFT);
  RECT clip{0, 0, 30, 20};
  SetBkMode(m.dc, TRANSPARENT);
  // Wipes the earlier text, which Ink would otherwise include in its box.
  PatBlt(m.dc, 0, 0, 200, 20, WHITENESS);
  ExtTextOut(m.dc, 0, 0, ETO_CLIPPED, &clip, "WWW", 3, dx);
  RECT r = Ink(m.dc, 200, 20);
  EXPECT_LE(r.right, 30);
  EXPECT_GT(r.right, 20);  // the second W starts at 20 and is cut at 30
  SetBkColor(m.dc, RGB(0, 0, 0));
  RECT box{50, 2, 60, 9};
  // An empty string still fills the rectangle, and does so in the background colour although the
  // mode is TRANSPARENT. The right and bottom edges are excluded, so (59, 8) is the last pixel
  // painted.
  ExtTextOut(m.dc, 0, 0, ETO_OPAQUE, &box, "", 0, nullptr);
  EXPECT_EQ(GetPixel(m.dc, 50, 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 59, 8), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 60, 8), RGB(255, 255, 255));
}

// Glyphs that reach above the ascent (rings and accents on capitals) or
// below the descent are cut at the character cell, as Windows does, so
// the cell bounds everything a line of text paints.
TEST_F(TextTest, GlyphsStayInsideTheCharacterCell) {
  for (const char* face : {"Arial", "Times New Roman", "Courier New"})
    for (int height : {-16, -11, 23}) {
      gditest::MemDc m(200, 60);
      HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
      HGDIOBJ old = SelectObject(m.dc, font);
      SetBkMode(m.dc, TRANSPARENT);
      TEXTMETRIC tm;
      // The cell height comes from the font actually selected, as it needn't equal the height
      // asked for.
      GetTextMetrics(m.dc, &tm);
      // With the default top alignment the cell starts at row 20, which leaves blank rows above
      // and below where uncut glyph parts would show.
      TextOut(m.dc, 10, 20, "\xC5\xC4\xD6\xC9\xE5gjpq|", 10);
      RECT r = Ink(m.dc, 200, 60);
      EXPECT_GE(r.top, 20) << face << " " << height;
      EXPECT_LE(r.bottom, 20 + tm.tmHeight) << face << " " << height;
      SelectObject(m.dc, old);
      DeleteObject(font);
    }
}

}  // namespace
