// Drawing and state records: each scene is drawn straight onto a reference
// bitmap and, as records, replayed; the off-screen picture must match it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "playback_fixture.h"

namespace {

using playtest::kHeight;
using playtest::kWidth;
using playtest::PlaybackTest;

// draw and write must describe the same picture step by step, since the test compares their
// results pixel by pixel. The name serves to tell the scenes apart when one fails.
struct Scene {
  const char* name;
  std::function<void(HDC)> draw;
  std::function<void(RecordWriter&)> write;
};

void Pt(RecordWriter& w, int x, int y) { w.PutPoint(Cache::Point, int16_t(x), int16_t(y)); }
// Sizes such as pen widths, extents and corner sizes use the Extent cache and positions the Point
// cache, so a scene must pick the helper by the kind of value.
void Ext(RecordWriter& w, int x, int y) { w.PutPoint(Cache::Extent, int16_t(x), int16_t(y)); }
// Takes corners, as the GDI calls do, but writes the left top corner with width and height. The
// differences may be negative.
void Box(RecordWriter& w, int l, int t, int r, int b) {
  w.PutBox(int16_t(l), int16_t(t), int16_t(r - l), int16_t(b - t));
}

void RedPen3(RecordWriter& w) {
  w.BeginRecord(37);
  Ext(w, 3, 0);
  w.PutColorRef(RGB(255, 0, 0));
}

HGDIOBJ SelectNew(HDC dc, HGDIOBJ obj) { return SelectObject(dc, obj); }

// The list is a static inside the function because the test suite below asks for its size while
// the program is still setting up its globals. A plain global could be empty at that moment.
const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = {
      {"solid pen and lines",
       [](HDC dc) {
         SelectNew(dc, CreatePen(PS_SOLID, 3, RGB(255, 0, 0)));
         MoveTo(dc, 5, 5);
         LineTo(dc, 60, 30);
         LineTo(dc, 10, 50);
       },
       [](RecordWriter& w) {
         RedPen3(w);
         // Record 16 has both ends of the line, so it stands for MoveTo and LineTo together.
         w.BeginRecord(16);
         Pt(w, 5, 5);
         Pt(w, 60, 30);
         // Record 15 gives just the end point and goes on from the current position, (60, 30). The
         // line comes out wrong if the record before it did not leave the position there.
         w.BeginRecord(15);
         Pt(w, 10, 50);
       }},
      {"dashed pen polyline and null pen",
       [](HDC dc) {
         SelectNew(dc, CreatePen(PS_DASH, 1, RGB(0, 0, 255)));
         POINT p[4] = {{2, 2}, {80, 10}, {40, 60}, {3, 30}};
         Polyline(dc, p, 4);
         SelectNew(dc, CreatePen(PS_NULL, 1, RGB(0, 0, 255)));
         // The null pen draws no outline, but the default white brush still fills. It wipes the
         // part of the blue line that enters the rectangle near (56, 40), which makes the call
         // visible.
         Rectangle(dc, 50, 40, 90, 60);
       },
       [](RecordWriter& w) {
         // Record 36 states the pen's style, which record 37 leaves out for solid pens.
         w.BeginRecord(36);
         w.PutSmall(PS_DASH);
         Ext(w, 1, 0);
         w.PutColorRef(RGB(0, 0, 255));
         w.BeginRecord(19);
         w.PutSmall(4);
         Pt(w, 2, 2);
         Pt(w, 80, 10);
         Pt(w, 40, 60);
         Pt(w, 3, 30);
         // The null pen needs no operands.
         w.BeginRecord(38);
         w.BeginRecord(20);
         Box(w, 50, 40, 90, 60);
       }},
      {"hatched, solid and hollow brushes with shapes",
       [](HDC dc) {
         SelectNew(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0)));
         Rectangle(dc, 2, 2, 40, 30);
         LOGBRUSH lb{BS_SOLID, RGB(255, 255, 0), 0};
         SelectNew(dc, CreateBrushIndirect(&lb));
         Ellipse(dc, 30, 10, 90, 60);
         SelectNew(dc, GetStockObject(NULL_BRUSH));
         RoundRect(dc, 5, 35, 60, 62, 12, 8);
       },
       [](RecordWriter& w) {
         w.BeginRecord(43);
         w.PutColorRef(RGB(0, 128, 0));
         w.PutSmall(HS_DIAGCROSS);
         w.BeginRecord(20);
         Box(w, 2, 2, 40, 30);
         w.BeginRecord(40);
         w.PutSmall(BS_SOLID);
         w.PutColorRef(RGB(255, 255, 0));
         // The hatch value is written even for a solid brush, where it means nothing; the record
         // has the same fields for every style.
         w.PutSignedSmall(0);
         w.BeginRecord(13);
         Box(w, 30, 10, 90, 60);
         // The hollow brush leaves the hatched and yellow shapes visible inside the rounded
         // rectangle.
         w.BeginRecord(45);
         w.BeginRecord(21);
         Box(w, 5, 35, 60, 62);
         Ext(w, 12, 8);
       }},
      {"arc, chord and pie",
       [](HDC dc) {
         SelectNew(dc, CreateSolidBrush(RGB(0, 0, 255)));
         Arc(dc, 2, 2, 40, 40, 40, 20, 2, 2);
         Chord(dc, 40, 2, 90, 40, 90, 10, 40, 30);
         Pie(dc, 10, 30, 70, 63, 70, 40, 10, 40);
       },
       [](RecordWriter& w) {
         w.BeginRecord(40);
         w.PutSmall(BS_SOLID);
         w.PutColorRef(RGB(0, 0, 255));
         w.PutSignedSmall(0);
         w.BeginRecord(11);
         Box(w, 2, 2, 40, 40);
         // The two points that bound the arc go as a box as well: from (40, 20) to (2, 2) it is
         // written with width -38 and height -18, so the sizes have to be read as signed.
         Box(w, 40, 20, 2, 2);
         w.BeginRecord(12);
         Box(w, 40, 2, 90, 40);
         Box(w, 90, 10, 40, 30);
         w.BeginRecord(14);
         Box(w, 10, 30, 70, 63);
         Box(w, 70, 40, 10, 40);
       }},
      {"pixels, flood fills and pattern fills",
       [](HDC dc) {
         Rectangle(dc, 10, 10, 50, 40);
         SetPixel(dc, 70, 5, RGB(255, 0, 0));
         SelectNew(dc, CreateSolidBrush(RGB(255, 0, 255)));
         // FloodFill spreads until it meets black, which keeps it inside the outline. The next
         // call spreads over white instead and fills the area around it, leaving the red pixel as
         // it is.
         FloodFill(dc, 20, 20, RGB(0, 0, 0));
         ExtFloodFill(dc, 80, 50, RGB(255, 255, 255), FLOODFILLSURFACE);
         PatBlt(dc, 5, 45, 30, 10, PATINVERT);
         PatBlt(dc, 60, 20, 20, 20, PATCOPY);
       },
       [](RecordWriter& w) {
         w.BeginRecord(20);
         Box(w, 10, 10, 50, 40);
         w.BeginRecord(17);
         Pt(w, 70, 5);
         w.PutColorRef(RGB(255, 0, 0));
         w.BeginRecord(40);
         w.PutSmall(BS_SOLID);
         w.PutColorRef(RGB(255, 0, 255));
         w.PutSignedSmall(0);
         // Record 22 has no fill type, as it always means filling up to a border colour; record 23
         // adds the type.
         w.BeginRecord(22);
         Pt(w, 20, 20);
         w.PutColorRef(RGB(0, 0, 0));
         w.BeginRecord(23);
         Pt(w, 80, 50);
         w.PutColorRef(RGB(255, 255, 255));
         w.PutSmall(FLOODFILLSURFACE);
         w.BeginRecord(3);
         w.PutBox(5, 45, 30, 10);
         // 0x5A is the operation byte of PATINVERT. The magenta brush over the magenta just filled
         // in gives black.
         w.PutByte(0x5A);
         // Record 4 is the plain pattern copy and so has no operation byte.
         w.BeginRecord(4);
         w.PutBox(60, 20, 20, 20);
       }},
      {"screen copies and stretches",
       [](HDC dc) {
         SelectNew(dc, CreateHatchBrush(HS_CROSS, RGB(255, 0, 0)));
         Ellipse(dc, 0, 0, 30, 30);
         BitBlt(dc, 40, 5, 30, 30, dc, 0, 0, SRCCOPY);
         // Source and destination overlap here, so the result must be as if the source had been
         // read in full before writing.
         BitBlt(dc, 10, 10, 30, 30, dc, 0, 0, NOTSRCCOPY);
         // The source area already holds part of the inverted copy, so the order of the three
         // copies matters.
         StretchBlt(dc, 50, 30, 45, 30, dc, 0, 0, 30, 30, SRCCOPY);
       },
       [](RecordWriter& w) {
         w.BeginRecord(43);
         w.PutColorRef(RGB(255, 0, 0));
         w.PutSmall(HS_CROSS);
         w.BeginRecord(13);
         w.PutBox(0, 0, 30, 30);
         // The size is given once, with the destination; the source is just a point.
         w.BeginRecord(2);
         w.PutBox(40, 5, 30, 30);
         Pt(w, 0, 0);
         w.PutByte(0xCC);
         w.BeginRecord(2);
         w.PutBox(10, 10, 30, 30);
         Pt(w, 0, 0);
         // 0x33 is the operation byte of NOTSRCCOPY, as 0xCC is that of SRCCOPY.
         w.PutByte(0x33);
         w.BeginRecord(6);
         w.PutBox(50, 30, 45, 30);
         // Unlike record 2, the stretch needs a full source box.
         w.PutBox(0, 0, 30, 30);
         w.PutByte(0xCC);
       }},
      {"fonts, colours, modes and text",
       [](HDC dc) {
         HFONT f = CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 1, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "ARIAL");
         SelectNew(dc, f);
         SetTextColor(dc, RGB(0, 0, 255));
         SetBkColor(dc, RGB(255, 255, 0));
         TextOut(dc, 3, 3, "Hej", 3);
         SetBkMode(dc, TRANSPARENT);
         SetTextCharacterExtra(dc, 2);
         SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
         TextOut(dc, 90, 40, "p\xE5", 2);
         SetTextAlign(dc, TA_LEFT | TA_TOP);
         SetTextJustification(dc, 6, 1);
         TextOut(dc, 2, 44, "a b", 3);
       },
       [](RecordWriter& w) {
         w.BeginRecord(47);
         // The first five CreateFont arguments are signed numbers: the negative height asks for a
         // character height rather than a cell height.
         for (int16_t v : {int16_t(-14), int16_t(0), int16_t(0), int16_t(0), int16_t(FW_BOLD)}) w.PutSignedSmall(v);
         // The name's length comes before the eight single-byte fields and the name itself after
         // them, without a closing zero.
         w.PutSmall(5);
         const BYTE flags[8] = {0, 1, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS};
         w.PutRaw(flags, 8);
         w.PutRaw("ARIAL", 5);
         w.BeginRecord(25);
         w.PutColorRef(RGB(0, 0, 255));
         w.BeginRecord(24);
         w.PutColorRef(RGB(255, 255, 0));
         w.BeginRecord(9);
         // The length comes first, then the position, then the characters.
         w.PutSmall(3);
         Pt(w, 3, 3);
         w.PutRaw("Hej", 3);
         w.BeginRecord(26);
         w.PutSmall(TRANSPARENT);
         w.BeginRecord(48);
         w.PutSmall(2);
         w.BeginRecord(50);
         // With this alignment (90, 40) is the lower right corner of the text, so the extra
         // spacing moves its start to the left.
         w.PutSmall(TA_RIGHT | TA_BOTTOM);
         w.BeginRecord(9);
         w.PutSmall(2);
         Pt(w, 90, 40);
         w.PutRaw("p\xE5", 2);
         w.BeginRecord(50);
         w.PutSmall(TA_LEFT | TA_TOP);
         w.BeginRecord(49);
         // Record 49 has the number of break characters first and the extra space second, the
         // reverse of the SetTextJustification arguments.
         w.PutSmall(1);
         w.PutSmall(6);
         w.BeginRecord(9);
         w.PutSmall(3);
         Pt(w, 2, 44);
         w.PutRaw("a b", 3);
       }},
      {"ExtTextOut with an opaque rectangle and widths",
       [](HDC dc) {
         SetBkColor(dc, RGB(0, 255, 255));
         RECT r{4, 4, 70, 30};
         int widths[4] = {12, 9, 15, 8};
         ExtTextOut(dc, 6, 8, ETO_OPAQUE | ETO_CLIPPED, &r, "Film", 4, widths);
         ExtTextOut(dc, 6, 40, 0, nullptr, "ok", 2, nullptr);
       },
       [](RecordWriter& w) {
         w.BeginRecord(24);
         w.PutColorRef(RGB(0, 255, 255));
         w.BeginRecord(10);
         Pt(w, 6, 8);
         // The low bits are the ExtTextOut options, and the two top bits announce that a rectangle
         // and widths follow, one width per character.
         w.PutByte(0x80 | 0x40 | ETO_OPAQUE | ETO_CLIPPED);
         Box(w, 4, 4, 70, 30);
         w.PutSmall(4);
         for (int16_t v : {12, 9, 15, 8}) w.PutSignedSmall(v);
         w.PutRaw("Film", 4);
         w.BeginRecord(10);
         Pt(w, 6, 40);
         // With no bits set, the length follows the byte at once: there is neither rectangle nor
         // widths.
         w.PutByte(0);
         w.PutSmall(2);
         w.PutRaw("ok", 2);
       }},
      {"mapping records",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowOrg(dc, 10, 10);
         SetWindowExt(dc, 100, 100);
         SetViewportOrg(dc, 20, 5);
         SetViewportExt(dc, 50, 40);
         // Units are scaled by 50/100 across and 40/100 down from (20, 5), so (90, 90) lands at 20
         // + 40 = 60 and 5 + 32 = 37.
         Rectangle(dc, 10, 10, 90, 90);
         SetMapMode(dc, MM_TEXT);
         // Changing the mapping mode keeps the origins, so they are set back by hand. The
         // comparison reads pixels by logical coordinates and needs the plain mapping again.
         SetWindowOrg(dc, 0, 0);
         SetViewportOrg(dc, 0, 0);
         // This mode inverts what is there, so the line shows black on white and white where it
         // crosses the rectangle's outline.
         SetROP2(dc, R2_NOT);
         MoveTo(dc, 0, 30);
         LineTo(dc, 95, 30);
       },
       [](RecordWriter& w) {
         w.BeginRecord(30);
         // In the fixed mode named here the extents set below would have no effect.
         w.PutSmall(MM_LOENGLISH);  // replayed as anisotropic
         w.BeginRecord(34);
         Pt(w, 10, 10);
         w.BeginRecord(35);
         Ext(w, 100, 100);
         w.BeginRecord(32);
         Pt(w, 20, 5);
         w.BeginRecord(33);
         Ext(w, 50, 40);
         w.BeginRecord(20);
         Box(w, 10, 10, 90, 90);
         w.BeginRecord(30);
         w.PutSmall(MM_TEXT);
         w.BeginRecord(34);
         Pt(w, 0, 0);
         w.BeginRecord(32);
         Pt(w, 0, 0);
         w.BeginRecord(27);
         w.PutSmall(R2_NOT);
         w.BeginRecord(16);
         Pt(w, 0, 30);
         Pt(w, 95, 30);
       }},
      {"rectangular and complex clip regions",
       [](HDC dc) {
         HRGN r = CreateRectRgn(10, 10, 50, 40);
         SelectClipRgn(dc, r);
         PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
         // SelectClipRgn works with a copy, so the region can be reshaped at once without touching
         // the current clipping.
         SetRectRgn(r, 60, 5, 70, 60);
         HRGN b = CreateRectRgn(55, 20, 90, 30);
         CombineRgn(r, r, b, RGN_OR);
         SelectClipRgn(dc, r);
         SelectNew(dc, GetStockObject(GRAY_BRUSH));
         // The new region replaces the old one. The black box from the first fill must stay black,
         // as it now lies outside.
         PatBlt(dc, 0, 0, kWidth, kHeight, PATCOPY);
         DeleteObject(r);
         DeleteObject(b);
       },
       [](RecordWriter& w) {
         w.BeginRecord(52);
         Box(w, 10, 10, 50, 40);
         w.BeginRecord(3);
         w.PutBox(0, 0, kWidth, kHeight);
         w.PutByte(0x00);
         w.BeginRecord(72);
         // The cross is sent as three rectangles from top to bottom that do not overlap: the tall
         // bar above y = 20, the wide bar to 30, the tall bar again to 60.
         w.PutSmall(3);
         Box(w, 60, 5, 70, 20);
         Box(w, 55, 20, 90, 30);
         Box(w, 60, 30, 70, 60);
         w.BeginRecord(40);
         w.PutSmall(BS_SOLID);
         w.PutColorRef(RGB(128, 128, 128));
         w.PutSignedSmall(0);
         w.BeginRecord(4);
         w.PutBox(0, 0, kWidth, kHeight);
       }},
      {"region painting",
       [](HDC dc) {
         HRGN r = CreateRectRgn(5, 5, 40, 30);
         HRGN b = CreateRectRgn(20, 20, 70, 60);
         CombineRgn(r, r, b, RGN_OR);
         SelectNew(dc, CreateHatchBrush(HS_BDIAGONAL, RGB(255, 0, 0)));
         PaintRgn(dc, r);
         // The frame gets its own black brush here while the hatched one stays selected in the DC.
         FrameRgn(dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 3);
         SetRectRgn(b, 50, 2, 90, 15);
         InvertRgn(dc, b);
         DeleteObject(r);
         DeleteObject(b);
       },
       [](RecordWriter& w) {
         w.BeginRecord(43);
         w.PutColorRef(RGB(255, 0, 0));
         w.PutSmall(HS_BDIAGONAL);
         // Record 71 gives the region that the painting, framing and inverting records after it
         // work on. It stays until the next record 71, so it is sent once for the first two.
         w.BeginRecord(71);
         w.PutSmall(3);
         Box(w, 5, 5, 40, 20);
         Box(w, 5, 20, 70, 30);
         Box(w, 20, 30, 70, 60);
         w.BeginRecord(55);
         // Record 53 holds just the frame's width and height. Its brush is the selected one, so
         // black has to be selected first.
         w.BeginRecord(46);
         w.PutByte(0x80);
         w.BeginRecord(53);
         Ext(w, 2, 3);
         w.BeginRecord(71);
         w.PutSmall(1);
         Box(w, 50, 2, 90, 15);
         w.BeginRecord(54);
       }},
      {"polygons with both fill modes and PolyPolygon",
       [](HDC dc) {
         SelectNew(dc, CreateSolidBrush(RGB(0, 128, 128)));
         // The star's edges cross each other. The default mode leaves the middle pentagon empty,
         // WINDING fills it, so the two copies differ if the mode is replayed.
         POINT star[5] = {{20, 2}, {35, 50}, {2, 18}, {40, 18}, {5, 50}};
         Polygon(dc, star, 5);
         SetPolyFillMode(dc, WINDING);
         POINT moved[5];
         for (int i = 0; i < 5; ++i) moved[i] = {int16_t(star[i].x + 45), star[i].y};
         Polygon(dc, moved, 5);
         POINT two[7] = {{60, 52}, {90, 52}, {75, 63}, {2, 52}, {30, 52}, {30, 63}, {2, 63}};
         int counts[2] = {3, 4};
         PolyPolygon(dc, two, counts, 2);
       },
       [](RecordWriter& w) {
         w.BeginRecord(40);
         w.PutSmall(BS_SOLID);
         w.PutColorRef(RGB(0, 128, 128));
         w.PutSignedSmall(0);
         const int xs[5] = {20, 35, 2, 40, 5}, ys[5] = {2, 50, 18, 18, 50};
         w.BeginRecord(18);
         w.PutSmall(5);
         for (int i = 0; i < 5; ++i) Pt(w, xs[i], ys[i]);
         w.BeginRecord(28);
         w.PutSmall(WINDING);
         w.BeginRecord(18);
         w.PutSmall(5);
         for (int i = 0; i < 5; ++i) Pt(w, xs[i] + 45, ys[i]);
         w.BeginRecord(73);
         // The number of polygons comes first, then the number of points in each, then all points
         // in one run: 3 + 4 = 7.
         w.PutSmall(2);
         w.PutSmall(3);
         w.PutSmall(4);
         const int px[7] = {60, 90, 75, 2, 30, 30, 2}, py[7] = {52, 52, 63, 52, 52, 63, 63};
         for (int i = 0; i < 7; ++i) Pt(w, px[i], py[i]);
       }},
      {"brush origin",
       [](HDC dc) {
         SelectNew(dc, CreateHatchBrush(HS_FDIAGONAL, RGB(0, 0, 0)));
         SetBrushOrg(dc, 3, 5);
         PatBlt(dc, 0, 0, kWidth, kHeight, PATCOPY);
       },
       [](RecordWriter& w) {
         w.BeginRecord(43);
         w.PutColorRef(RGB(0, 0, 0));
         w.PutSmall(HS_FDIAGONAL);
         w.BeginRecord(31);
         // Both offsets share one byte, x in the high four bits and y in the low: 0x35. The hatch
         // repeats after 8 pixels, so 0 to 7 covers each distinct offset.
         w.PutByte((3 << 4) | 5);
         w.BeginRecord(4);
         w.PutBox(0, 0, kWidth, kHeight);
       }},
  };
  return scenes;
}

class DrawingRecordsTest : public PlaybackTest, public ::testing::WithParamInterface<size_t> {};

// Both surfaces start white and get the same drawing by different ways. The off-screen picture
// must match the reference, and the window must match the off-screen picture.
TEST_P(DrawingRecordsTest, ReplayMatchesTheDrawingItself) {
  const Scene& scene = Scenes()[GetParam()];
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC ref = CreateCompatibleDC(screen);
  // Made from the screen's DC, so that the reference has its colours; the screen DC is not needed
  // afterwards.
  HBITMAP bm = CreateCompatibleBitmap(screen, kWidth, kHeight);
  DeleteDC(screen);
  SelectObject(ref, bm);
  PatBlt(ref, 0, 0, kWidth, kHeight, WHITENESS);
  scene.draw(ref);
  Reset();
  ASSERT_EQ(PlayWritten(scene.write), kPlayOk) << scene.name;
  // Differences are counted rather than asserted one by one, so a failure reports a single number
  // for the scene.
  int differ = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (GetPixel(ref, x, y) != GetPixel(off, x, y)) ++differ;
  EXPECT_EQ(differ, 0) << scene.name;
  EXPECT_TRUE(SameSurface(off, windowDc)) << scene.name;
  // Two blank pictures would match as well, so the scene must also have left at least one pixel
  // that is not white.
  int marked = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (GetPixel(off, x, y) != RGB(255, 255, 255)) ++marked;
  EXPECT_GT(marked, 0) << scene.name;
  // The bitmap is still selected, so its DC is deleted before it.
  DeleteDC(ref);
  DeleteObject(bm);
}

// The parameter is an index into the list, so a scene added there gets its test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Scenes, DrawingRecordsTest, ::testing::Range(size_t(0), Scenes().size()));

}  // namespace
