// Lines and shapes against small hand-checked pictures ('#' black, '.' white).
#include <functional>

#include "gdi_test_util.h"

namespace {

using gditest::Rows;

// Draws shapes into small memory DCs and compares the pixels, read back as rows of characters,
// with the expected rows. A table of ShapeCase entries runs through Draw, which gives each case a
// fresh surface, so a pen or fill mode chosen by one case can't affect the next. The other tests
// cover drawing modes, clipping and flood fill on DCs of their own. The last test has no stored
// picture: it paints the same shape on a large and on a small surface and expects equal pixels
// where they overlap.
struct ShapeCase {
  const char* name;
  int w, h;
  // Starts with a black brush selected, so a case that wants a hollow or white inside must select
  // its own brush first.
  std::function<void(HDC)> draw;
  // Needs h rows of w characters, because Draw reads back the whole surface. Stray pixels beside
  // the shape therefore fail the case too.
  std::string want;
};

class ShapesTest : public win16::testing::SessionTest {
 protected:
  std::string Draw(const ShapeCase& c) {
    gditest::MemDc m(c.w, c.h);
    SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
    c.draw(m.dc);
    return gditest::Picture(m.dc, 0, 0, c.w, c.h);
  }
};

// The edges cross, so the middle of the star is enclosed twice. Alternate fill leaves it empty and
// winding fill paints it, which is why one point list serves both cases.
const POINT kStar[5] = {{5, 0}, {8, 9}, {0, 3}, {10, 3}, {2, 9}};

TEST_F(ShapesTest, PrimitivesMatchTheirPictures) {
  // The surfaces are mostly a little larger than the shapes, so that excluded edges show up as
  // white. The line to (7, 3), for example, stops at column 6 of the last row.
  const ShapeCase cases[] = {
      {"line leaves out its end point", 8, 4, [](HDC d) { MoveTo(d, 0, 0); LineTo(d, 7, 3); },
       Rows({"##......", "..##....", "....##..", "......#."})},
      {"rectangle: pen outside, brush inside, right and bottom excluded", 6, 5,
       [](HDC d) { SelectObject(d, GetStockObject(GRAY_BRUSH)); SelectObject(d, GetStockObject(WHITE_BRUSH));
                   // Right 5 and bottom 4 are excluded, so the outline covers columns 1 to 4 and
                   // rows 1 to 3. That leaves two pixels, (2, 2) and (3, 2), for the white brush.
                   Rectangle(d, 1, 1, 5, 4); },
       Rows({"......", ".####.", ".#..#.", ".####.", "......"})},
      {"rectangle with a null pen is one smaller", 6, 5,
       [](HDC d) { SelectObject(d, GetStockObject(NULL_PEN)); Rectangle(d, 1, 1, 5, 4); },
       Rows({"......", ".###..", ".###..", "......", "......"})},
      {"ellipse touches its box", 8, 6,
       [](HDC d) { SelectObject(d, GetStockObject(NULL_BRUSH)); Ellipse(d, 0, 0, 7, 5); },
       Rows({".#####..", "#.....#.", "#.....#.", "#.....#.", ".#####..", "........"})},
      {"round rectangle", 11, 8,
       [](HDC d) { SelectObject(d, GetStockObject(NULL_BRUSH)); RoundRect(d, 0, 0, 10, 7, 4, 4); },
       Rows({".########..", "#........#.", "#........#.", "#........#.", "#........#.", "#........#.",
             ".########..", "..........."})},
      {"star, alternate fill", 11, 10,
       [](HDC d) { SelectObject(d, GetStockObject(NULL_PEN)); Polygon(d, kStar, 5); },
       Rows({"...........", "....#......", "....##.....", ".###..###..", "..#...##...", "...........",
             "...####....", "..##..#....", "..#....#...", "..........."})},
      {"star, winding fill", 11, 10,
       [](HDC d) { SelectObject(d, GetStockObject(NULL_PEN)); SetPolyFillMode(d, WINDING); Polygon(d, kStar, 5); },
       Rows({"...........", "....#......", "....##.....", ".########..", "..######...", "...####....",
             "...####....", "..##..#....", "..#....#...", "..........."})},
      {"arc runs counter-clockwise from start to end", 11, 6, [](HDC d) { Arc(d, 0, 0, 10, 10, 10, 5, 5, 0); },
       Rows({".....##....", ".......##..", "........#..", ".........#.", ".........#.", "..........."})},
      {"pie joins the arc to the centre", 11, 6,
       [](HDC d) { SelectObject(d, GetStockObject(NULL_BRUSH)); Pie(d, 0, 0, 10, 10, 10, 5, 5, 0); },
       Rows({".....##....", ".....#.##..", ".....#..#..", ".....#...#.", ".....#...#.", ".....####.."})},
      {"wide pen is centred and round-ended", 11, 5,
       [](HDC d) {
         // Width 3 puts one row on each side of y = 2, and the round ends add one column beyond x
         // = 2 and x = 8. The result is rows 1 to 3 and columns 1 to 9.
         HPEN p = CreatePen(PS_SOLID, 3, 0);
         HGDIOBJ o = SelectObject(d, p);
         MoveTo(d, 2, 2);
         LineTo(d, 8, 2);
         // The pen must be out of the DC before it is deleted, since DeleteObject refuses an
         // object that is still selected.
         SelectObject(d, o);
         DeleteObject(p);
       },
       Rows({"...........", ".#########.", ".#########.", ".#########.", "..........."})},
  };
  // EXPECT_EQ lets the remaining cases run after a mismatch, and the name tells which picture
  // differed.
  for (const ShapeCase& c : cases) EXPECT_EQ(Draw(c), c.want) << c.name;
}

TEST_F(ShapesTest, XorPenDrawsEachPixelOnceAndTwiceRestores) {
  gditest::MemDc m(12, 12);
  // XOR is its own inverse: (d ^ p) ^ p gives d again, so drawing the same figure a second time
  // must bring back the first picture.
  SetROP2(m.dc, R2_XORPEN);
  SelectObject(m.dc, GetStockObject(WHITE_PEN));
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
  SelectObject(m.dc, wide);
  // Polyline doesn't close a figure by itself, so the first point is repeated at the end. This
  // also makes two wide segments overlap at (2, 2).
  POINT pts[4] = {{2, 2}, {9, 2}, {9, 9}, {2, 2}};
  std::string before = gditest::Picture(m.dc, 0, 0, 12, 12);
  Polyline(m.dc, pts, 4);
  std::string once = gditest::Picture(m.dc, 0, 0, 12, 12);
  EXPECT_NE(once, before);
  // The inverted pixels must still read back as plain black or white.
  EXPECT_EQ(once.find('?'), std::string::npos);
  Polyline(m.dc, pts, 4);
  EXPECT_EQ(gditest::Picture(m.dc, 0, 0, 12, 12), before);
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
}

TEST_F(ShapesTest, SetPixelOutsideTheClipReturnsMinusOne) {
  gditest::MemDc m(8, 8);
  // The clip covers 0 to 3 on both axes. The point (6, 6) lies on the 8 by 8 surface but outside
  // the clip, so the clip alone makes the calls below fail.
  IntersectClipRect(m.dc, 0, 0, 4, 4);
  EXPECT_EQ(SetPixel(m.dc, 2, 2, RGB(0, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(SetPixel(m.dc, 6, 6, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_EQ(GetPixel(m.dc, 6, 6), CLR_INVALID);
}

TEST_F(ShapesTest, FloodFillStopsAtTheBorderColour) {
  gditest::MemDc m(8, 6);
  // The null brush keeps the inside white. Otherwise the seed point (3, 2) would already have the
  // border colour.
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  Rectangle(m.dc, 1, 1, 6, 5);
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(FloodFill(m.dc, 3, 2, RGB(0, 0, 0)));
  EXPECT_EQ(gditest::Picture(m.dc, 0, 0, 8, 6),
            Rows({"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"}));
  EXPECT_FALSE(FloodFill(m.dc, 3, 2, RGB(0, 0, 0)));  // starts on the border colour
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  // A surface fill spreads over the colour given instead of stopping at it. The corner is still
  // white, so the call succeeds even though white on white changes nothing.
  EXPECT_TRUE(ExtFloodFill(m.dc, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
}

// A shape far larger than the surface: what shows must be exactly the
// part of the same shape drawn whole on a surface that holds it all.
TEST_F(ShapesTest, HugeShapesShowExactlyTheirVisiblePart) {
  // The view shows columns 700 to 763 and rows 30 to 93 of the big surface.
  const int kBig = 1600, kView = 64, kX = 700, kY = 30;  // the view's place in the big surface
  struct Shape {
    const char* name;
    std::function<void(HDC)> draw;
  } shapes[] = {
      {"ellipse", [](HDC dc) { Ellipse(dc, 10, 5, 1590, 1200); }},
      {"pie", [](HDC dc) { Pie(dc, 10, 5, 1590, 1200, 1590, 600, 10, 5); }},
      {"chord", [](HDC dc) { Chord(dc, 10, 5, 1590, 1200, 1500, 0, 100, 0); }},
      {"arc", [](HDC dc) { Arc(dc, 10, 5, 1590, 1200, 1590, 600, 10, 600); }},
      {"roundrect", [](HDC dc) { RoundRect(dc, 10, 5, 1590, 1200, 1400, 300); }},
      {"polyline", [](HDC dc) {
         const POINT line[3] = {{10, 5}, {1590, 300}, {200, 1200}};
         Polyline(dc, line, 3);
       }},
  };
  // A pen far wider than the view, too.
  for (int width : {1, 7, 301}) {
    for (const Shape& shape : shapes) {
      auto paint = [&](HDC dc, int dx, int dy) {
        HPEN pen = CreatePen(PS_SOLID, width, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        SelectObject(dc, GetStockObject(GRAY_BRUSH));
        // Window origin (700, 30) puts that logical point at device (0, 0), so the same drawing
        // calls land shifted in the view. The big surface uses (0, 0) and isn't shifted.
        SetWindowOrg(dc, dx, dy);
        shape.draw(dc);
        // The pictures are read with unshifted coordinates, so the origin has to go back first.
        SetWindowOrg(dc, 0, 0);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
      };
      gditest::MemDc whole(kBig, 1210);
      PatBlt(whole.dc, 0, 0, kBig, 1210, WHITENESS);
      paint(whole.dc, 0, 0);
      gditest::MemDc view(kView, kView);
      PatBlt(view.dc, 0, 0, kView, kView, WHITENESS);
      paint(view.dc, kX, kY);
      EXPECT_EQ(gditest::Picture(view.dc, 0, 0, kView, kView), gditest::Picture(whole.dc, kX, kY, kView, kView))
          << shape.name << " width " << width;
    }
  }
}

}  // namespace
