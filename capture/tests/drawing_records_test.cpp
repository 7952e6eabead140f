// The records each intercepted drawing call writes, decoded with the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "intercept.h"
#include "recording_fixture.h"

namespace {

using namespace streamtest;

class DrawingRecordsTest : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    Boot(win16::display::Mode::Palette8);
  }
  // A recording in the given mode and a window at (20, 20) of 200 x 150.
  HDC Begin(int16_t mode) {
    // The window must exist before the recording starts and its DC be open before the drain, so
    // that what the start itself writes is not counted with a test's drawing. EXPECT is used since
    // a fatal assertion cannot stand in a function that returns a value.
    hwnd = Window(20, 20, 200, 150);
    EXPECT_TRUE(Start(mode));
    hdc = GetDC(hwnd);
    Drain();
    return hdc;
  }
  void TearDown() override {
    // The DC goes back before the base class takes the recording down. It is 0 when a test failed
    // before Begin had fetched one.
    if (hdc) ReleaseDC(hwnd, hdc);
    RecordingTest::TearDown();
  }
  HWND hwnd = 0;
  HDC hdc = 0;
};

// One drawing call with the opcode and the decoded operands expected from it. State records
// written ahead of it are not compared.
struct Case {
  const char* name;
  std::function<void(HDC)> draw;
  int op;
  std::vector<long> operands;
};

TEST_F(DrawingRecordsTest, EachRoutineWritesItsRecord) {
  // The point lists stay alive for the whole test, as some of the lambdas below hold them by
  // reference.
  const POINT tri[3] = {{10, 10}, {40, 10}, {25, 30}};
  const POINT line[3] = {{5, 5}, {50, 5}, {50, 40}};
  const POINT two[6] = {{0, 0}, {10, 0}, {5, 8}, {20, 20}, {30, 20}, {25, 28}};
  const int counts[2] = {3, 3};
  const int widths[3] = {7, 8, 9};
  // Recorded as origin and size: 60 - 5 = 55 wide and 26 - 6 = 20 high.
  const RECT opaque{5, 6, 60, 26};
  // Right and bottom edges become sizes: Rectangle to (50, 70) from (10, 20) is recorded as 40 by
  // 50. Arc, Chord and Pie give their end point relative to the start point, so 10 - 60 = -50 and
  // 30 - 30 = 0. A raster operation is cut to its one-byte code, 0xCC for SRCCOPY. In the
  // ExtTextOut rows, 0x82 is ETO_OPAQUE with 0x80 added where a rectangle follows, and an opaque
  // fill without text becomes the same record as PatBlt with PATCOPY.
  const Case cases[] = {
      {"PatBlt PATCOPY", [](HDC dc) { PatBlt(dc, 1, 2, 30, 40, PATCOPY); }, 4, {1, 2, 30, 40}},
      {"PatBlt other", [](HDC dc) { PatBlt(dc, 3, 4, 10, 20, DSTINVERT); }, 3, {3, 4, 10, 20, 0x55}},
      {"BitBlt within the screen", [](HDC dc) { BitBlt(dc, 50, 60, 20, 10, dc, 5, 6, SRCCOPY); }, 2,
       {50, 60, 20, 10, 5, 6, 0xCC}},
      {"BitBlt without source", [](HDC dc) { BitBlt(dc, 7, 8, 9, 10, 0, 0, 0, BLACKNESS); }, 2,
       {7, 8, 9, 10, 0, 0, 0x00}},
      {"StretchBlt within the screen", [](HDC dc) { StretchBlt(dc, 10, 10, 40, 20, dc, 0, 0, 20, 10, SRCCOPY); }, 6,
       {10, 10, 40, 20, 0, 0, 20, 10, 0xCC}},
      {"Rectangle", [](HDC dc) { Rectangle(dc, 10, 20, 50, 70); }, 20, {10, 20, 40, 50}},
      {"Ellipse", [](HDC dc) { Ellipse(dc, 11, 21, 51, 71); }, 13, {11, 21, 40, 50}},
      {"RoundRect", [](HDC dc) { RoundRect(dc, 5, 5, 45, 35, 8, 6); }, 21, {5, 5, 40, 30, 8, 6}},
      {"Arc", [](HDC dc) { Arc(dc, 10, 10, 60, 50, 60, 30, 10, 30); }, 11, {10, 10, 50, 40, 60, 30, -50, 0}},
      {"Chord", [](HDC dc) { Chord(dc, 10, 10, 60, 50, 60, 30, 10, 30); }, 12, {10, 10, 50, 40, 60, 30, -50, 0}},
      {"Pie", [](HDC dc) { Pie(dc, 10, 10, 60, 50, 60, 30, 10, 30); }, 14, {10, 10, 50, 40, 60, 30, -50, 0}},
      {"SetPixel", [](HDC dc) { SetPixel(dc, 12, 13, RGB(0, 0, 0)); }, 17, {12, 13, long(RGB(0, 0, 0))}},
      {"FloodFill", [](HDC dc) { FloodFill(dc, 100, 100, RGB(0, 0, 0)); }, 22, {100, 100, 0}},
      {"ExtFloodFill", [](HDC dc) { ExtFloodFill(dc, 100, 100, RGB(255, 255, 255), FLOODFILLSURFACE); }, 23,
       {100, 100, long(RGB(255, 255, 255)), FLOODFILLSURFACE}},
      {"Polygon", [&](HDC dc) { Polygon(dc, tri, 3); }, 18, {3, 10, 10, 40, 10, 25, 30}},
      {"Polyline", [&](HDC dc) { Polyline(dc, line, 3); }, 19, {3, 5, 5, 50, 5, 50, 40}},
      {"PolyPolygon", [&](HDC dc) { PolyPolygon(dc, two, counts, 2); }, 73,
       {2, 3, 3, 0, 0, 10, 0, 5, 8, 20, 20, 30, 20, 25, 28}},
      {"TextOut", [](HDC dc) { TextOut(dc, 30, 40, "Hej", 3); }, 9, {3, 30, 40}},
      {"ExtTextOut with widths", [&](HDC dc) { ExtTextOut(dc, 8, 9, 0, nullptr, "abc", 3, widths); }, 10,
       {8, 9, 0x40, 3, 7, 8, 9}},
      {"ExtTextOut opaque", [&](HDC dc) { ExtTextOut(dc, 8, 9, ETO_OPAQUE, &opaque, "ab", 2, nullptr); }, 10,
       {8, 9, 0x82, 5, 6, 55, 20, 2}},
      {"ExtTextOut fill without text", [&](HDC dc) { ExtTextOut(dc, 0, 0, ETO_OPAQUE, &opaque, "", 0, nullptr); }, 4,
       {5, 6, 55, 20}},
  };
  Begin(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rec> recs = During([&] { c.draw(hdc); });
    // Pens, brushes and fonts may be sent ahead of the drawing, so the record is looked up by
    // opcode and not by position.
    const Rec* r = Last(recs, c.op);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->v, c.operands);
  }
}

// Checks the raw bytes as well as the decoded operands, since the table test compares numbers
// only.
TEST_F(DrawingRecordsTest, TextCarriesItsCharactersAndTheFontBeforeIt) {
  Begin(1);
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(hdc, font);
  std::vector<Rec> recs = During([&] { TextOut(hdc, 30, 40, "Hej", 3); });
  const Rec* f = Last(recs, 47);
  ASSERT_NE(f, nullptr);
  // The face name starts after 8 bytes of other font data and is recorded in upper case.
  EXPECT_EQ(std::string(f->raw.begin() + 8, f->raw.end()), "ARIAL");
  EXPECT_EQ(f->v[0], -12);
  EXPECT_EQ(std::string(Last(recs, 9)->raw.begin(), Last(recs, 9)->raw.end()), "Hej");
  // The same font again sends no font record.
  EXPECT_EQ(Last(During([&] { TextOut(hdc, 30, 60, "då", 2); }), 47), nullptr);
  SelectObject(hdc, old);
  DeleteObject(font);
}

TEST_F(DrawingRecordsTest, MemoryDcsAndHiddenAreasWriteNothing) {
  Begin(1);
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP bm = CreateCompatibleBitmap(hdc, 50, 50);
  HGDIOBJ old = SelectObject(mem, bm);
  // Nothing at all is expected, not even the state records that would go before a drawing on the
  // screen.
  EXPECT_TRUE(During([&] { PatBlt(mem, 0, 0, 50, 50, BLACKNESS); }).empty());
  // A window on top covers the right part of ours.
  Window(120, 0, 200, 240);
  ReleaseDC(hwnd, hdc);
  // Fetched anew once the covering window is up. Ours starts at screen (20, 20), so x 110 in it is
  // screen 130, under the window that begins at 120, while x 10 to 60 is screen 30 to 80 and stays
  // visible.
  hdc = GetDC(hwnd);
  Drain();
  EXPECT_EQ(Last(During([&] { PatBlt(hdc, 110, 10, 50, 50, BLACKNESS); }), 3), nullptr);
  EXPECT_NE(Last(During([&] { PatBlt(hdc, 10, 10, 50, 50, BLACKNESS); }), 3), nullptr);
  // SetPixel outside the clip returns -1 and records nothing.
  EXPECT_EQ(Last(During([&] { SetPixel(hdc, 150, 10, 0); }), 17), nullptr);
  // RoundRect is recorded even where it cannot be seen.
  EXPECT_NE(Last(During([&] { RoundRect(hdc, 110, 10, 150, 40, 4, 4); }), 21), nullptr);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
}

// The depth rests at -1, and only an intercepted call made from that level is recorded. That keeps
// the calls GDI makes within its own routines from being recorded a second time.
TEST_F(DrawingRecordsTest, HandlerDepthKeepsNestedAndOwnCallsOut) {
  Begin(1);
  // FillRect is GDI's own use of SelectObject and PatBlt: one record 4.
  RECT r{10, 10, 40, 40};
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
  std::vector<Rec> recs = During([&] { FillRect(hdc, &r, brush); });
  std::vector<int> ops = Ops(recs);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 4), 1);
  // The library's own drawing of the brush image left no PatBlt behind it,
  // and the driver's blit inside PatBlt was not grabbed.
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 3), 0);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 1), 0);
  // The solid brush was new, so its own record must be there even though the drawing that produced
  // its image is not.
  EXPECT_NE(std::find(ops.begin(), ops.end(), 42), ops.end());
  DeleteObject(brush);
  // A call made while another intercepted call runs is not recorded.
  Lib().handlerDepth = 0;
  recs = During([&] { PatBlt(hdc, 0, 0, 5, 5, BLACKNESS); });
  Lib().handlerDepth = -1;
  EXPECT_EQ(Last(recs, 3), nullptr);
}

// Record 16 holds both ends of a line. Record 15 holds only the new end, and is used when the line
// starts where the last one stopped: the second LineTo begins at (50, 5), so (50, 40) is enough.
TEST_F(DrawingRecordsTest, LinesContinueFromTheLastEnd) {
  Begin(1);
  MoveTo(hdc, 5, 5);
  std::vector<Rec> recs = During([&] {
    LineTo(hdc, 50, 5);
    LineTo(hdc, 50, 40);
  });
  ASSERT_EQ(Last(recs, 16)->v, (std::vector<long>{5, 5, 50, 5}));
  EXPECT_EQ(Last(recs, 15)->v, (std::vector<long>{50, 40}));
  // A line elsewhere is a MoveTo and LineTo again.
  MoveTo(hdc, 0, 100);
  EXPECT_EQ(Last(During([&] { LineTo(hdc, 10, 100); }), 16)->v, (std::vector<long>{0, 100, 10, 100}));
}

// Polygon closes its figure by itself, so a last point equal to the first adds nothing: four
// points go in and three are recorded.
TEST_F(DrawingRecordsTest, PolygonDropsItsRepeatedLastPoint) {
  Begin(1);
  const POINT closed[4] = {{10, 10}, {40, 10}, {25, 30}, {10, 10}};
  EXPECT_EQ(Last(During([&] { Polygon(hdc, closed, 4); }), 18)->v, (std::vector<long>{3, 10, 10, 40, 10, 25, 30}));
}

// In mode 2 this polygon is sent as pixels, records 70 and 1, in place of the polygon record 18.
// The position in record 1 is in screen coordinates: the window's 20 plus the polygon's 10.
TEST_F(DrawingRecordsTest, WindingPolygonInModeTwoIsGrabbedOverItsWholeBounds) {
  Begin(2);
  SetPolyFillMode(hdc, WINDING);
  // The first point has the largest x: it makes the right edge.
  const POINT pts[3] = {{60, 10}, {10, 10}, {10, 40}};
  std::vector<Rec> recs = During([&] { Polygon(hdc, pts, 3); });
  EXPECT_EQ(Last(recs, 18), nullptr);
  ASSERT_NE(Last(recs, 28), nullptr);
  const Rec* header = Last(recs, 70);
  const Rec* block = Last(recs, 1);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->v, (std::vector<long>{20 + 10, 20 + 10}));
  EXPECT_EQ(header->v[3], 51);  // 10 to 60 inclusive
}

// Neither the string nor its font is sent. The block starts at (50, 60), the text position (30,
// 40) moved by the window's origin (20, 20).
TEST_F(DrawingRecordsTest, TextInModeTwoArrivesAsPixels) {
  Begin(2);
  std::vector<Rec> recs = During([&] { TextOut(hdc, 30, 40, "Hej", 3); });
  EXPECT_EQ(Last(recs, 9), nullptr);
  EXPECT_EQ(Last(recs, 47), nullptr);
  ASSERT_NE(Last(recs, 1), nullptr);
  EXPECT_EQ(Last(recs, 1)->v, (std::vector<long>{50, 60}));
}

// Record 71 holds the number of rectangles and then origin and size for each: (10, 10, 30, 20)
// becomes 10, 10, 20, 10. The operation's own record comes last, so the region is known when it is
// replayed.
TEST_F(DrawingRecordsTest, RegionsAreSentAsRectanglesBeforeTheirRecord) {
  Begin(1);
  HRGN rgn = CreateRectRgn(10, 10, 30, 20);
  HRGN two = CreateRectRgn(40, 10, 50, 20);
  CombineRgn(rgn, rgn, two, RGN_OR);
  std::vector<Rec> recs = During([&] { InvertRgn(hdc, rgn); });
  ASSERT_EQ(Ops(recs).back(), 54);
  EXPECT_EQ(Last(recs, 71)->v, (std::vector<long>{2, 10, 10, 20, 10, 40, 10, 10, 10}));
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  recs = During([&] { FrameRgn(hdc, rgn, brush, 2, 3); });
  // Carries just the frame's width and height; the region goes in a record 71 and the black stock
  // brush in record 46.
  EXPECT_EQ(Last(recs, 53)->v, (std::vector<long>{2, 3}));
  EXPECT_EQ(Last(recs, 46)->v, (std::vector<long>{0x80}));
  EXPECT_EQ(Ops(During([&] { PaintRgn(hdc, rgn); })).back(), 55);
  DeleteObject(rgn);
  DeleteObject(two);
}

TEST_F(DrawingRecordsTest, DriverRoutinesAndBeep) {
  Begin(1);
  std::vector<Rec> recs = During([] { MessageBeep(0); });
  ASSERT_EQ(Ops(recs), (std::vector<int>{65}));
  EXPECT_EQ(recs[0].v, (std::vector<long>{0}));
  // Recorded as origin and size after the operation code: 10, 20, then 60 - 10 = 50 and 50 - 20 =
  // 30. A discard carries its code alone.
  RECT area{10, 20, 60, 50};
  recs = During([&] {
    DisplaySaveScreenBitmap(&area, SSB_SAVE);
    DisplaySaveScreenBitmap(&area, SSB_DISCARD);
  });
  ASSERT_EQ(Ops(recs), (std::vector<int>{61, 61}));
  EXPECT_EQ(recs[0].v, (std::vector<long>{0, 10, 20, 50, 30}));
  EXPECT_EQ(recs[1].v, (std::vector<long>{2}));
  // FastWindowFrame is refused without drawing.
  EXPECT_FALSE(FastWindowFrame(hdc, &area, 2, 2, PATINVERT));
}

// A window that saves the pixels under it puts them back where they were:
// the restore names the same area as the save, so the replay can too.
TEST_F(DrawingRecordsTest, SavedScreenAreaIsRestoredWhereItWasSaved) {
  Begin(1);
  WNDCLASS wc{};
  // This style asks Windows to keep the pixels the window covers, which is what leads to the save
  // and the restore checked here.
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = &DefWindowProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "KGSAVER";
  RegisterClass(&wc);
  HWND saver = 0;
  // Creation happens within the recorded stretch because the window is visible from the start, and
  // the pixels under it are saved as it appears.
  std::vector<Rec> shown = During([&] {
    saver = CreateWindow("KGSAVER", "", WS_POPUP | WS_VISIBLE, 30, 40, 50, 20, 0, 0, 0, nullptr);
    Pump();
  });
  std::vector<Rec> hidden = During([&] { ShowWindow(saver, SW_HIDE); });
  const Rec* save = Last(shown, 61);
  const Rec* restore = Last(hidden, 61);
  ASSERT_NE(save, nullptr);
  ASSERT_NE(restore, nullptr);
  EXPECT_EQ(save->v, (std::vector<long>{0, 30, 40, 50, 20}));
  // The first operand tells the operations apart, 0 for the save and 1 for the restore. The other
  // four must be equal in both, or a replay would put the pixels back in the wrong place.
  EXPECT_EQ(restore->v, (std::vector<long>{1, 30, 40, 50, 20}));
  DestroyWindow(saver);
}

TEST_F(DrawingRecordsTest, CursorShapesAndHiding) {
  Begin(1);
  // Room for the header and two masks of 32 rows with 4 bytes each, so 128 bytes per mask.
  BYTE shape[sizeof(CURSORSHAPE) + 2 * 32 * 4] = {};
  auto* cs = reinterpret_cast<CURSORSHAPE*>(shape);
  *cs = CURSORSHAPE{3, 4, 32, 32, 4, 1, 1};
  for (size_t i = 0; i < 128; ++i) shape[sizeof(CURSORSHAPE) + i] = 0xFF;
  // A single odd byte in the second mask. Finding it at 128 + 5 in the record shows that both
  // masks arrive whole and in this order.
  shape[sizeof(CURSORSHAPE) + 128 + 5] = 0x3C;
  std::vector<Rec> recs = During([&] {
    DisplaySetCursor(cs);
    DisplaySetCursor(nullptr);
  });
  const Rec* r = Last(recs, 56);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->v, (std::vector<long>{3, 4, 32, 32, 4}));
  ASSERT_EQ(r->bits.size(), 256u);
  EXPECT_EQ(r->bits[0], 0xFF);
  EXPECT_EQ(r->bits[128 + 5], 0x3C);
  EXPECT_EQ(Ops(recs).back(), 57);
  // With cursor recording off, hiding the cursor writes no record either.
  SetCursorRecord(0);
  EXPECT_TRUE(During([&] { DisplaySetCursor(nullptr); }).empty());
}

// Drawing into the metafile happens before During and is not looked at. Playing it makes GDI call
// the drawing routines on the window's DC, and the records are the ones direct calls would give,
// with the rectangle as 50, 50, 10, 10.
TEST_F(DrawingRecordsTest, MetafilePolygonsAreRecordedThroughTheirRoutines) {
  Begin(1);
  HDC meta = CreateMetaFile(nullptr);
  const POINT tri[3] = {{10, 10}, {40, 10}, {25, 30}};
  Polygon(meta, tri, 3);
  Rectangle(meta, 50, 50, 60, 60);
  HMETAFILE mf = CloseMetaFile(meta);
  std::vector<Rec> recs = During([&] { EXPECT_TRUE(PlayMetaFile(hdc, mf)); });
  EXPECT_EQ(Last(recs, 18)->v, (std::vector<long>{3, 10, 10, 40, 10, 25, 30}));
  EXPECT_EQ(Last(recs, 20)->v, (std::vector<long>{50, 50, 10, 10}));
  DeleteMetaFile(mf);
}

}  // namespace

namespace {

// The record has a single coordinate system, that of the destination, so the source point is
// carried over by way of the screen: 150 + 10 - 20 = 140 and 100 + 10 - 20 = 90.
TEST_F(DrawingRecordsTest, BlitBetweenTwoDcsTakesItsSourceThroughTheScreen) {
  Begin(1);
  HWND other = Window(150, 100, 100, 80);
  HDC src = GetDC(other);
  // Screen (160, 110) is (10, 10) of the other window and (140, 90) of ours.
  std::vector<Rec> recs = During([&] { BitBlt(hdc, 5, 6, 20, 10, src, 10, 10, SRCCOPY); });
  ReleaseDC(other, src);
  ASSERT_NE(Last(recs, 2), nullptr);
  EXPECT_EQ(Last(recs, 2)->v, (std::vector<long>{5, 6, 20, 10, 140, 90, 0xCC}));
}

TEST_F(DrawingRecordsTest, TextTooLongForAChunkArrivesAsPixels) {
  Begin(1);
  HFONT font = CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(hdc, font);
  // Longer than one record may be. The face is Arial, whose text is recorded in the other tests,
  // so it is the length that turns this text into pixels.
  std::string text(6000, 'i');
  std::vector<Rec> recs = During([&] { TextOut(hdc, 0, 10, text.data(), int(text.size())); });
  EXPECT_EQ(Last(recs, 9), nullptr);
  EXPECT_NE(Last(recs, 1), nullptr);
  // The pixels of so long a line are themselves large, so they too must have been split to keep
  // within the limit.
  for (const Bytes& c : Chunks()) EXPECT_LE(c.size(), kMaxRecordBytes);
  SelectObject(hdc, old);
  DeleteObject(font);
}

}  // namespace
