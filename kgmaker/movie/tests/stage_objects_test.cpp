// Stage objects: the record and picture layouts against hand-laid bytes,
// the line geometry as plain point lists, the stage's bookkeeping by the
// movie clock, and hand-built movies played in the playback window with
// the objects checked in pixels, clicked through the mouse driver and
// their actions run on the movie.
#include <gtest/gtest.h>

#include <cstring>

#include "playback_wnd.h"
#include "stage_fixture.h"
#include "stage_objects.h"
#include "win16/host.h"

namespace kg::movie::testing {
namespace {

constexpr WORD kPictureType = 20;
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kYellow = RGB(255, 255, 0);

Item Object(WORD kind, DWORD id, const StageObjectRecord& r, DWORD start, DWORD duration) {
  auto b = WriteStageObjectRecord(kind, r);
  return {kind, id, Bytes(b.begin(), b.end()), start, duration};
}

StageObjectRecord Box(int left, int top, int right, int bottom) {
  StageObjectRecord r;
  r.left = static_cast<int16_t>(left);
  r.top = static_cast<int16_t>(top);
  r.right = static_cast<int16_t>(right);
  r.bottom = static_cast<int16_t>(bottom);
  return r;
}

// A solid rectangle in one colour.
StageObjectRecord Solid(int left, int top, int right, int bottom, COLORREF colour, DWORD layer = 0) {
  StageObjectRecord r = Box(left, top, right, bottom);
  r.pattern = 2;
  r.foreground = colour;
  r.frameColour = colour;
  r.width = 1;
  r.layer = layer;
  return r;
}

Bytes Picture(WORD width, WORD height, WORD bytesPerRow, WORD bitCount, const Bytes& colours, const Bytes& rows,
              WORD planes = 1) {
  auto h = WriteStagePictureHeader({width, height, bytesPerRow, bitCount, planes, 0});
  Bytes b(h.begin(), h.end());
  b.insert(b.end(), colours.begin(), colours.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// ---- Layouts ----------------------------------------------------------------

TEST(StageObjectFormat, FieldsComeFromTheirOffsets) {
  Bytes b(kStageObjectRecordSize, 0);
  auto put16 = [&](size_t at, WORD v) { b[at] = BYTE(v), b[at + 1] = BYTE(v >> 8); };
  auto put32 = [&](size_t at, DWORD v) { put16(at, WORD(v)), put16(at + 2, WORD(v >> 16)); };
  put16(2, 0xFFF6);  // -10
  put16(4, 20);
  put16(6, 300);
  put16(8, 400);
  put32(10, 0x01020304);
  put16(14, 21);
  put16(16, 3);
  put32(18, 0x00112233);
  put32(22, 0x00445566);
  put32(26, 0x00778899);
  std::memcpy(&b[30], "Spela", 5);
  put16(62, 12);
  put16(64, 3);
  put16(68, 2);
  put32(70, 0xAABBCCDD);
  put32(74, 77);
  StageObjectRecord r = ReadStageObjectRecord(std::span<const BYTE, kStageObjectRecordSize>(b.data(), b.size()));
  EXPECT_EQ(r.left, -10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 400);
  EXPECT_EQ(r.layer, 0x01020304u);
  EXPECT_EQ(r.pattern, 21);
  EXPECT_EQ(r.width, 3);
  EXPECT_EQ(r.frameColour, 0x00112233u);
  EXPECT_EQ(r.foreground, 0x00445566u);
  EXPECT_EQ(r.background, 0x00778899u);
  EXPECT_EQ(r.label, "Spela");
  EXPECT_EQ(r.action, 12);
  EXPECT_EQ(r.style, 3);
  EXPECT_EQ(r.borderStyle, 2);
  EXPECT_EQ(r.targetId, 0xAABBCCDDu);
  EXPECT_EQ(r.framedPictureId, 77u);
  // The same bytes at 30 are a line's first end point and a picture id.
  EXPECT_EQ(r.x1, 'S' | 'p' << 8);
  EXPECT_EQ(r.pictureId, DWORD('S' | 'p' << 8 | 'e' << 16 | 'l' << 24));

  // A label filling its 32 bytes ends at the field.
  std::memset(&b[30], 'A', 32);
  r = ReadStageObjectRecord(std::span<const BYTE, kStageObjectRecordSize>(b.data(), b.size()));
  EXPECT_EQ(r.label, std::string(32, 'A'));
}

TEST(StageObjectFormat, EachKindRoundTripsItsOwnFields) {
  StageObjectRecord line = Box(1, 2, 3, 4);
  line.x1 = -5, line.y1 = 6, line.x2 = 7, line.y2 = 8;
  line.headLength = 10, line.headHalfWidth = 4, line.headAtFirst = 1, line.headAtSecond = 0, line.plainHead = 1;
  StageObjectRecord button = Box(5, 6, 7, 8);
  button.label = "Vidare";
  button.action = 5, button.style = 4, button.targetId = 99;
  StageObjectRecord framed = Box(0, 0, 10, 10);
  framed.borderStyle = 2, framed.framedPictureId = 1234;
  StageObjectRecord rounded = Box(0, 0, 10, 10);
  rounded.cornerSize = 6;
  StageObjectRecord picture = Box(0, 0, 10, 10);
  picture.pictureId = 0x12345678;
  const std::pair<WORD, StageObjectRecord> cases[] = {
      {DIR_STAGE_ARROW, line}, {DIR_STAGE_BUTTON, button}, {DIR_STAGE_FRAMED_PICTURE, framed},
      {DIR_STAGE_ROUNDRECT, rounded}, {DIR_STAGE_PICTURE, picture}};
  for (const auto& [kind, record] : cases) {
    auto bytes = WriteStageObjectRecord(kind, record);
    StageObjectRecord back = ReadStageObjectRecord(bytes);
    EXPECT_EQ(WriteStageObjectRecord(kind, back), bytes) << kind;
    EXPECT_EQ(back.left, record.left) << kind;
  }
  EXPECT_EQ(ReadStageObjectRecord(WriteStageObjectRecord(DIR_STAGE_BUTTON, button)).label, "Vidare");
  EXPECT_EQ(ReadStageObjectRecord(WriteStageObjectRecord(DIR_STAGE_ARROW, line)).x1, -5);
  EXPECT_EQ(ReadStageObjectRecord(WriteStageObjectRecord(DIR_STAGE_PICTURE, picture)).pictureId, 0x12345678u);
}

TEST(StageObjectFormat, APictureMustFitItsItem) {
  struct Case {
    StagePictureHeader header;
    size_t size;
    bool drawn;
  };
  const Case cases[] = {
      {{2, 2, 1, 1, 1, 0}, 12 + 6 + 2, true},
      {{2, 2, 1, 1, 1, 0}, 12 + 6 + 1, false},    // rows past the item
      {{2, 2, 1, 1, 2, 0}, 100, false},            // two planes
      {{2, 2, 1, 2, 1, 0}, 100, false},            // two bits a pixel
      {{0, 2, 1, 1, 1, 0}, 100, false},            // no width
      {{2, 0x8000, 1, 1, 1, 0}, 0x20000, false},   // too tall
      {{9, 1, 1, 1, 1, 0}, 100, false},            // a row of nine pixels needs two bytes
      {{3, 2, 12, 24, 1, 0}, 12 + 24, true},       // 24 bits have no colour table
      {{4, 1, 4, 8, 1, 0}, 12 + 768 + 3, false},   // the table counts
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckStagePicture(c.header, c.size).has_value(), c.drawn) << c.header.width << "x" << c.header.height;
  auto bytes = WriteStagePictureHeader({1, 2, 3, 4, 5, 6});
  const Bytes expected = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(ReadStagePictureHeader(bytes), (StagePictureHeader{1, 2, 3, 4, 5, 6}));
  // Numbers past the table fill as pattern 0.
  EXPECT_EQ(FillPattern(99), FillPattern(0));
  EXPECT_EQ(FillPattern(35)[7], 0xFE);
  EXPECT_EQ(FillPattern(9)[3], 0xC1);
}

// ---- Geometry ---------------------------------------------------------------

bool Same(const std::vector<POINT>& got, std::initializer_list<POINT> want) {
  if (got.size() != want.size()) return false;
  size_t i = 0;
  for (const POINT& p : want) {
    if (got[i].x != p.x || got[i].y != p.y) return false;
    ++i;
  }
  return true;
}

std::vector<POINT> Points(const ArrowHead& head) { return {head.polygon.begin(), head.polygon.end()}; }

TEST(StageLineGeometry, HeadsGrowWithTheLineWidth) {
  EXPECT_EQ(ArrowHeadSizeFor(1, 10, 4).length, 10);
  EXPECT_EQ(ArrowHeadSizeFor(1, 10, 4).halfWidth, 4);
  EXPECT_EQ(ArrowHeadSizeFor(4, 10, 4).length, 24);
  EXPECT_EQ(ArrowHeadSizeFor(4, 10, 4).halfWidth, 12);
  EXPECT_EQ(ArrowHeadSizeFor(0, 10, 4).length, 0);
}

TEST(StageLineGeometry, PlainAndBarbedHeads) {
  auto plain = ArrowHeadPolygon({100, 50}, {0, 50}, {10, 4}, true);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(Same(Points(*plain), {{90, 50}, {90, 46}, {100, 50}, {90, 54}, {90, 50}}));
  // The notch of a barbed head lies two thirds of the length behind the tip.
  auto barbed = ArrowHeadPolygon({100, 50}, {0, 50}, {10, 4}, false);
  ASSERT_TRUE(barbed);
  EXPECT_TRUE(Same(Points(*barbed), {{94, 50}, {90, 46}, {100, 50}, {90, 54}, {94, 50}}));
  // A 3-4-5 diagonal, each product truncated.
  auto diagonal = ArrowHeadPolygon({30, 40}, {0, 0}, {10, 4}, false);
  ASSERT_TRUE(diagonal);
  EXPECT_TRUE(Same(Points(*diagonal), {{26, 35}, {27, 30}, {30, 40}, {21, 34}, {26, 35}}));
  // Far ends and long heads stay exact in 64 bits.
  auto far = ArrowHeadPolygon({32000, 0}, {-32000, 0}, {70000, 4}, true);
  ASSERT_TRUE(far);
  EXPECT_EQ(far->notch.x, int16_t(32000 - 70000));
  // Coincident ends make no head.
  EXPECT_FALSE(ArrowHeadPolygon({5, 5}, {5, 5}, {10, 4}, true));
}

TEST(StageLineGeometry, BodiesOfADiagonalAndAVerticalLine) {
  auto diagonal = LineBodyPolygon({10, 10}, {50, 30}, 1);
  EXPECT_TRUE(Same({diagonal.begin(), diagonal.end()},
                   {{10, 10}, {11, 10}, {51, 30}, {51, 31}, {50, 31}, {10, 11}, {10, 10}}));
  // Drawn upwards, so the ends swap; width 4 moves them by half the width.
  auto vertical = LineBodyPolygon({20, 40}, {20, 10}, 4);
  EXPECT_TRUE(Same({vertical.begin(), vertical.end()},
                   {{18, 8}, {22, 8}, {22, 12}, {22, 42}, {18, 42}, {18, 38}, {18, 8}}));
}

TEST(StageLineGeometry, TheBodyEndsAtTheHeadsNotches) {
  StageObjectRecord r;
  r.x1 = 0, r.y1 = 50, r.x2 = 100, r.y2 = 50, r.width = 1;
  r.headLength = 10, r.headHalfWidth = 4, r.headAtFirst = 1, r.headAtSecond = 1;
  auto polygons = LinePolygons(r);
  ASSERT_EQ(polygons.size(), 3u);
  EXPECT_TRUE(Same(polygons[0], {{6, 50}, {7, 50}, {95, 50}, {95, 51}, {94, 51}, {6, 51}, {6, 50}}));
  EXPECT_TRUE(Same(polygons[1], {{6, 50}, {10, 54}, {0, 50}, {10, 46}, {6, 50}}));
  EXPECT_TRUE(Same(polygons[2], {{94, 50}, {90, 46}, {100, 50}, {90, 54}, {94, 50}}));
  // A line without length keeps its body and draws no heads.
  r.x2 = 0, r.y2 = 50;
  polygons = LinePolygons(r);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_TRUE(Same(polygons[0], {{0, 50}, {1, 50}, {1, 51}, {1, 51}, {0, 51}, {0, 50}, {0, 50}}));
}

// ---- The stage --------------------------------------------------------------

class StageObjectsTest : public StageTest {
 protected:
  // A black movie of 320 x 240 that plays for ten seconds.
  TestMovie Movie10s(std::vector<Item> objects) {
    TestMovie m = PictureMovie({}, EmptyRecords({0, 9000}), 10000);
    m.items.insert(m.items.end(), objects.begin(), objects.end());
    return m;
  }
  static void Settle() {
    for (int i = 0; i < 4; ++i) {
      win16::kernel::RunUntilIdle();
      MSG m;
      while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
  }
  // Steps the play on the virtual clock until the movie time reaches t.
  void PlayTo(DWORD t) {
    for (int i = 0; i < 10000 && Movie().IsPlaying() && !Movie().IsPaused() && Movie().GetMovieTime() < t; ++i) {
      win16::clock::Advance(10);
      Movie().Step();
      Settle();
    }
    Settle();
  }
  void Open(const TestMovie& m) {
    Put(m);
    ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  }
  void OpenAndPlay(const TestMovie& m, DWORD until) {
    Open(m);
    Stage().OnPlay();
    ASSERT_NE(CKGStage::GetPlaybackWnd(), nullptr);
    PlayTo(until);
  }
  static COLORREF At(int x, int y) { return win16::display::ReadPixel(x, y) & 0xFFFFFF; }
  CKGStageObjectList& Objects() { return *Movie().GetStageObjects(); }
  std::vector<DWORD> Ids(CKGStageObjectList* list) {
    std::vector<DWORD> ids;
    KeyedListNode* node = nullptr;
    for (list->PeekHead(&node); node; node = node->next) ids.push_back(node->element->GetId());
    return ids;
  }
  static void Mouse(int x, int y, DWORD buttons) {
    win16::drivers::MouseInput(x, y, buttons);
    Settle();
  }
};

TEST_F(StageObjectsTest, ObjectsComeAndGoByTheMovieClock) {
  Open(Movie10s({
      Object(DIR_STAGE_RECTANGLE, 40, Solid(0, 0, 10, 10, kRed, 5), 0, 300),     // ends after 41
      Object(DIR_STAGE_RECTANGLE, 41, Solid(0, 0, 10, 10, kRed, 5), 10, 90),     // same layer, ends first
      Object(DIR_STAGE_RECTANGLE, 42, Solid(0, 0, 10, 10, kRed, 1), 20, 20),     // passed before it is reached
      Object(DIR_STAGE_RECTANGLE, 43, Solid(0, 0, 10, 10, kRed, 9), 500, 0),     // ends where it starts
      Object(DIR_STAGE_RECTANGLE, 44, Solid(0, 0, 10, 10, kRed, 2), 500, 100),
      Object(DIR_STAGE_RECTANGLE, 45, Solid(0, 0, 10, 10, kRed, 2), 4000, 0xFFFFFF00),  // ends at the clock's end
  }));
  CKGStageObjectList& list = Objects();
  ASSERT_EQ(list.GetCount(), 6u);
  auto at = [&](DWORD t) {
    Movie().SetTime(t);
    return list.Update();
  };
  list.Reset();
  // Nothing is due yet: an empty stage has no more work.
  Movie().SetTime(0);
  EXPECT_TRUE(list.Update());
  EXPECT_EQ(Ids(list.GetDrawingList()), (std::vector<DWORD>{40}));
  EXPECT_TRUE(at(50));
  // 42 ended before the clock reached it and never comes.
  EXPECT_EQ(Ids(list.GetDrawingList()), (std::vector<DWORD>{40, 41}));
  EXPECT_EQ(Ids(list.GetEndList()), (std::vector<DWORD>{41, 40}));
  // At its end time an object is still on the stage.
  EXPECT_TRUE(at(100));
  EXPECT_EQ(Ids(list.GetDrawingList()), (std::vector<DWORD>{40, 41}));
  // The one that ended goes, not the first of its layer.
  EXPECT_TRUE(at(101));
  EXPECT_EQ(Ids(list.GetDrawingList()), (std::vector<DWORD>{40}));
  EXPECT_TRUE(at(301));
  EXPECT_TRUE(list.GetDrawingList()->IsEmpty());
  EXPECT_FALSE(at(400));
  // 43 ends at the clock when first reached and does not come in.
  EXPECT_TRUE(at(500));
  EXPECT_EQ(Ids(list.GetDrawingList()), (std::vector<DWORD>{44}));
  EXPECT_TRUE(at(601));
  EXPECT_FALSE(at(700));
  // An end past the clock's range saturates instead of wrapping.
  auto* last = static_cast<CKGStageShape*>(list.FindById(45));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetEndTime(), 0xFFFFFFFFu);
  EXPECT_TRUE(at(5000));
  EXPECT_EQ(Ids(list.GetDrawingList()), (std::vector<DWORD>{45}));
  // Reset empties the stage and starts again from the first object.
  list.Reset();
  EXPECT_TRUE(list.GetDrawingList()->IsEmpty());
  EXPECT_TRUE(list.GetEndList()->IsEmpty());
  EXPECT_TRUE(at(50));
  EXPECT_EQ(Ids(list.GetDrawingList()), (std::vector<DWORD>{40, 41}));
}

TEST_F(StageObjectsTest, ShapesDrawOverThePlayingPicture) {
  StageObjectRecord frame = Solid(10, 10, 50, 40, kGreen);
  frame.foreground = kRed;
  frame.background = kBlue;
  frame.width = 2;
  StageObjectRecord hollow = Box(60, 10, 100, 40);
  hollow.frameColour = kWhite;
  hollow.width = 1;
  hollow.foreground = kRed;
  StageObjectRecord checks = Box(112, 8, 144, 40);
  checks.pattern = 21;
  checks.foreground = kRed;
  checks.background = kBlue;
  checks.frameColour = kRed;
  checks.width = 1;
  StageObjectRecord ellipse = Solid(10, 50, 50, 90, kGreen);
  ellipse.foreground = kRed;
  StageObjectRecord rounded = Solid(60, 50, 100, 90, kGreen);
  rounded.foreground = kRed;
  rounded.cornerSize = 20;
  StageObjectRecord line;
  line.x1 = 10, line.y1 = 100, line.x2 = 100, line.y2 = 100;
  line.width = 4, line.pattern = 2, line.frameColour = kYellow, line.background = kBlue;
  line.left = 0, line.top = 90, line.right = 110, line.bottom = 110;
  OpenAndPlay(Movie10s({
                  Object(DIR_STAGE_RECTANGLE, 40, frame, 100, 5000),
                  Object(DIR_STAGE_RECTANGLE, 41, hollow, 100, 5000),
                  Object(DIR_STAGE_RECTANGLE, 42, checks, 100, 5000),
                  Object(DIR_STAGE_ELLIPSE, 43, ellipse, 100, 5000),
                  Object(DIR_STAGE_ROUNDRECT, 44, rounded, 100, 5000),
                  Object(DIR_STAGE_ARROW, 45, line, 100, 5000),
              }),
              50);
  // Before their time the picture is the movie's own.
  EXPECT_EQ(At(30, 25), kBlack);
  PlayTo(200);
  // A frame of two pixels in the frame colour, then the fill.
  EXPECT_EQ(At(10, 10), kGreen);
  EXPECT_EQ(At(11, 11), kGreen);
  EXPECT_EQ(At(12, 12), kRed);
  EXPECT_EQ(At(49, 39), kGreen);
  EXPECT_EQ(At(50, 40), kBlack);
  // Pattern 0: the frame alone.
  EXPECT_EQ(At(60, 10), kWhite);
  EXPECT_EQ(At(80, 25), kBlack);
  // 0F rows over F0 rows: 0 bits in the foreground, the top bit leftmost.
  EXPECT_EQ(At(121, 9), kRed);
  EXPECT_EQ(At(125, 9), kBlue);
  EXPECT_EQ(At(121, 13), kBlue);
  EXPECT_EQ(At(125, 13), kRed);
  // The ellipse and the rounded corners leave the corners alone.
  EXPECT_EQ(At(30, 70), kRed);
  EXPECT_EQ(At(11, 51), kBlack);
  EXPECT_EQ(At(80, 70), kRed);
  EXPECT_EQ(At(80, 50), kGreen);
  EXPECT_EQ(At(61, 51), kBlack);
  // The line body is four pixels wide around its end points' row.
  EXPECT_EQ(At(50, 98), kYellow);
  EXPECT_EQ(At(50, 101), kYellow);
  EXPECT_EQ(At(50, 97), kBlack);
  EXPECT_EQ(At(50, 102), kBlack);

  // The movie's clip outside the paints leaves out the stage region.
  HDC dc = CKGStage::GetPlaybackWnd()->GetDC();
  RECT all{0, 0, 320, 240};
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  CKGStage::GetPlaybackWnd()->SetClipRegions(0, 0);
  FillRect(dc, &all, white);
  EXPECT_EQ(At(12, 12), kRed);
  EXPECT_EQ(At(30, 70), kRed);
  EXPECT_EQ(At(200, 200), kWhite);
  EXPECT_EQ(At(11, 51), kWhite);

  // Their time over, they leave and the picture shows again.
  PlayTo(5200);
  EXPECT_NE(At(12, 12), kRed);
  EXPECT_NE(At(50, 100), kYellow);
}

TEST_F(StageObjectsTest, PicturesStretchIntoTheirRectangles) {
  // Two by two, one bit: rows bottom first; white is 1, black 0.
  Bytes mono = Picture(2, 2, 1, 1, {0, 0, 0, 255, 255, 255}, {0x40, 0x80});
  StageObjectRecord framed = Solid(120, 50, 160, 90, kGreen, 5);
  framed.pattern = 0;
  framed.width = 2;
  framed.borderStyle = 2;
  framed.framedPictureId = 30;
  framed.foreground = kRed;
  framed.background = kBlue;
  // Two by one, eight bits, rows two bytes apart (not four).
  Bytes colours(768, 0);
  colours[0] = 255;                  // 0: red
  colours[3 + 1] = 255;              // 1: green
  Bytes eight = Picture(2, 1, 2, 8, colours, {0, 1});
  StageObjectRecord plain = Box(170, 50, 190, 70);
  plain.pictureId = 31;
  StageObjectRecord missing = Box(200, 50, 220, 70);
  missing.framedPictureId = 99;
  missing.borderStyle = 1;
  missing.width = 1;
  missing.frameColour = kYellow;
  missing.layer = 5;
  TestMovie m = Movie10s({
      Object(DIR_STAGE_RECTANGLE, 40, Solid(110, 45, 240, 120, kWhite, 0), 100, 5000),
      Object(DIR_STAGE_FRAMED_PICTURE, 41, framed, 100, 5000),
      Object(DIR_STAGE_PICTURE, 42, plain, 100, 5000),
      Object(DIR_STAGE_FRAMED_PICTURE, 43, missing, 100, 5000),
  });
  m.items.push_back({kPictureType, 30, mono});
  m.items.push_back({kPictureType, 31, eight});
  OpenAndPlay(m, 200);
  EXPECT_EQ(At(120, 50), kGreen);
  EXPECT_EQ(At(121, 51), kGreen);
  // The picture fills what the frame leaves: 36 x 36 from 2 x 2.
  EXPECT_EQ(At(131, 61), kBlue);
  EXPECT_EQ(At(149, 61), kRed);
  EXPECT_EQ(At(131, 79), kRed);
  EXPECT_EQ(At(149, 79), kBlue);
  // The shadow below and right of the frame.
  EXPECT_EQ(At(140, 91), kBlack);
  EXPECT_EQ(At(161, 70), kBlack);
  EXPECT_EQ(At(140, 95), kWhite);
  EXPECT_EQ(At(175, 60), kRed);
  EXPECT_EQ(At(185, 60), kGreen);
  // A picture id naming no item: the frame alone.
  EXPECT_EQ(At(200, 50), kYellow);
  EXPECT_EQ(At(210, 60), kWhite);
}

StageObjectRecord Button(int left, int top, int right, int bottom, WORD style, WORD action = 10) {
  StageObjectRecord r = Box(left, top, right, bottom);
  r.style = style;
  r.action = action;
  r.pattern = 2;
  r.foreground = kBlue;
  r.background = kRed;
  r.width = 2;
  r.label = "OK";
  r.layer = 3;
  return r;
}

TEST_F(StageObjectsTest, ButtonStylesDrawTheirFaces) {
  OpenAndPlay(Movie10s({
                  Object(DIR_STAGE_RECTANGLE, 40, Solid(0, 120, 320, 240, kWhite, 0), 100, 5000),
                  Object(DIR_STAGE_BUTTON, 41, Button(10, 150, 70, 180, 1), 100, 5000),
                  Object(DIR_STAGE_BUTTON, 42, Button(80, 150, 140, 180, 2), 100, 5000),
                  Object(DIR_STAGE_BUTTON, 43, Button(150, 150, 210, 180, 3), 100, 5000),
                  Object(DIR_STAGE_BUTTON, 44, Button(220, 150, 280, 180, 4), 100, 5000),
                  Object(DIR_STAGE_BUTTON, 45, Button(10, 190, 70, 220, 0), 100, 5000),
              }),
              200);
  // Style 1: the pattern face and a black label in its middle.
  EXPECT_EQ(At(11, 151), kBlue);
  bool label = false;
  for (int x = 30; x < 50; ++x)
    for (int y = 158; y < 172; ++y) label = label || At(x, y) == kBlack;
  EXPECT_TRUE(label);
  // Style 2: framed in black, two pixels.
  EXPECT_EQ(At(80, 150), kBlack);
  EXPECT_EQ(At(81, 151), kBlack);
  EXPECT_EQ(At(83, 153), kBlue);
  // Style 3: the face loses three pixels to a black shadow.
  EXPECT_EQ(At(153, 153), kBlue);
  EXPECT_EQ(At(208, 178), kBlack);
  EXPECT_EQ(At(151, 178), kWhite);
  // Style 4: rounded, with its shadow.
  EXPECT_EQ(At(220, 150), kWhite);
  EXPECT_EQ(At(226, 164), kBlue);
  EXPECT_EQ(At(278, 165), kBlack);
  // Style 0 shows nothing.
  EXPECT_EQ(At(10, 190), kWhite);
  EXPECT_EQ(At(40, 205), kWhite);
}

TEST_F(StageObjectsTest, AClickRunsTheActionOnlyWhenReleasedOverTheButton) {
  OpenAndPlay(Movie10s({
                  Object(DIR_STAGE_RECTANGLE, 40, Solid(0, 120, 320, 240, kWhite, 0), 100, 8000),
                  Object(DIR_STAGE_BUTTON, 41, Button(100, 150, 160, 180, 1, 0), 100, 8000),
                  Object(DIR_STAGE_BUTTON, 42, Button(200, 150, 260, 180, 0, 0), 100, 8000),
              }),
              200);
  ASSERT_EQ(At(105, 155), kBlue);
  Mouse(130, 165, 0);
  Mouse(130, 165, MOUSEEVENTF_LEFTDOWN);
  const COLORREF pressed = At(105, 155);
  EXPECT_NE(pressed, kBlue);
  Mouse(130, 165, MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(At(105, 155), kBlue);
  EXPECT_TRUE(Movie().IsPaused());

  // Out and back while pressed; released outside, nothing runs.
  Mouse(130, 165, MOUSEEVENTF_LEFTDOWN);
  EXPECT_EQ(At(105, 155), pressed);
  Mouse(300, 100, 0);
  EXPECT_EQ(At(105, 155), kBlue);
  Mouse(120, 160, 0);
  EXPECT_EQ(At(105, 155), pressed);
  Mouse(300, 100, 0);
  Mouse(300, 100, MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(At(105, 155), kBlue);
  EXPECT_TRUE(Movie().IsPaused());
  EXPECT_EQ(Movie().GetStageObjects()->FindButtonAt({300, 100}), nullptr);

  // The invisible button: an inverted one-pixel frame while pressed.
  EXPECT_EQ(At(200, 150), kWhite);
  Mouse(230, 165, 0);
  Mouse(230, 165, MOUSEEVENTF_LEFTDOWN);
  EXPECT_NE(At(200, 150), kWhite);
  EXPECT_NE(At(259, 179), kWhite);
  EXPECT_EQ(At(201, 151), kWhite);
  EXPECT_EQ(At(230, 165), kWhite);
  Mouse(230, 165, MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(At(200, 150), kWhite);
  EXPECT_FALSE(Movie().IsPaused());
}

TEST_F(StageObjectsTest, TheButtonThatEndsFirstTakesTheClick) {
  // Kept as the list is built: the end order decides, not the layer.
  StageObjectRecord low = Button(100, 150, 160, 180, 1, 0);
  low.layer = 1;
  StageObjectRecord high = Button(100, 150, 160, 180, 1, 1);
  high.layer = 9;
  OpenAndPlay(Movie10s({
                  Object(DIR_STAGE_BUTTON, 41, high, 100, 8000),
                  Object(DIR_STAGE_BUTTON, 42, low, 100, 4000),
              }),
              200);
  CKGStageButton* found = Objects().FindButtonAt({130, 165});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetId(), 42u);
}

// Three clips at 0, 200 and 400 ms, the items the jump and segment buttons
// name, and one button per action.
TestMovie ActionMovie() {
  PictureClipHeader h;
  h.width = 320;
  h.height = 240;
  h.initialStateId = 2;
  h.streamId = 3;
  h.recordedDuration = h.playDuration = 100;
  TestMovie m = PictureMovie({}, EmptyRecords({0}), 1000);
  m.items[0].duration = 100;
  m.items.push_back({DIR_CLIP_HEADER, 10, ClipBytes(h), 200, 100});
  m.items.push_back({DIR_CLIP_HEADER, 11, ClipBytes(h), 400, 100});
  m.items.push_back({kPictureType, 50, {11, 0, 0, 0}});  // jump to clip 11
  m.items.push_back({kPictureType, 51, {77, 0, 0, 0}});  // a clip that is not there
  m.items.push_back({kPictureType, 52, {11, 0, 0}});     // too short
  auto segment = WriteSegmentItem({10, 10, SEGMENT_PLAY_THROUGH});
  m.items.push_back({kPictureType, 60, Bytes(segment.begin(), segment.end())});
  return m;
}

void AddButton(TestMovie& m, DWORD id, WORD action, DWORD target = 0) {
  StageObjectRecord r = Button(10, 10, 50, 30, 1, action);
  r.targetId = target;
  m.items.push_back(Object(DIR_STAGE_BUTTON, id, r, 0, 1000));
}

TEST_F(StageObjectsTest, ButtonActionsSteerThePlay) {
  TestMovie m = ActionMovie();
  struct Case {
    DWORD id;
    WORD action;
    DWORD target;
    bool paused;        // before the action
    bool playing;       // after it
    DWORD time;         // the movie time after it
    int depth;          // play segments after it
  };
  const Case cases[] = {
      {100, 0, 0, false, true, 0, 1},     // pauses
      {101, 0, 0, true, true, 0, 1},      // continues
      {102, 1, 0, true, true, 0, 1},
      {103, 2, 0, false, false, 0, 1},    // the queue is flushed, the play ends
      {104, 5, 0, false, true, 200, 1},   // next clip
      {105, 6, 0, false, true, 0, 1},     // the segment's start
      {106, 8, 60, false, true, 200, 2},  // plays the segment
      {107, 9, 60, false, true, 200, 2},
      {108, 10, 0, false, true, 0, 1},
      {109, 11, 0, false, true, 0, 1},
      {110, 13, 0, false, true, 0, 1},
      {111, 12, 50, false, true, 400, 1},  // jumps to the clip
      {112, 12, 51, false, true, 0, 1},    // no such clip
      {113, 12, 52, false, true, 0, 1},    // the item is too short
      {114, 12, 53, false, true, 0, 1},    // no such item
  };
  for (const Case& c : cases) AddButton(m, c.id, c.action, c.target);
  AddButton(m, 120, 4);
  AddButton(m, 121, 12, 50);
  Open(m);
  auto button = [&](DWORD id) { return static_cast<CKGStageButton*>(Objects().FindById(id)); };
  auto fresh = [&] {
    Movie().Stop();
    Stage().FlushPlayQueue();
    Stage().OnPlay();
    Movie().Step();
  };
  for (const Case& c : cases) {
    fresh();
    if (c.paused) Movie().Pause();
    ASSERT_NE(button(c.id), nullptr) << c.id;
    button(c.id)->DoAction();
    EXPECT_EQ(Movie().IsPlaying() != 0, c.playing) << c.id;
    if (c.playing) {
      EXPECT_EQ(Movie().IsPaused() != 0, c.action == 0 && !c.paused) << c.id;
      EXPECT_EQ(Movie().GetMovieTime(), c.time) << c.id;
    }
    EXPECT_EQ(Stage().GetSegmentDepth(), c.depth) << c.id;
  }
  // Back from clip 10 to the first; inside the segment of clip 10 alone
  // the jump to clip 11 lies outside the play range.
  fresh();
  button(104)->DoAction();
  Movie().Step();
  button(120)->DoAction();
  EXPECT_EQ(Movie().GetMovieTime(), 0u);
  fresh();
  button(106)->DoAction();
  button(121)->DoAction();
  EXPECT_EQ(Movie().GetMovieTime(), 200u);
}

TEST_F(StageObjectsTest, EndingTheDocumentWaitsForTheHandlerToReturn) {
  TestMovie m = ActionMovie();
  AddButton(m, 100, 3);
  Put(m);
  auto* tmpl = new CSingleDocTemplate(0, RUNTIME_CLASS(CKGStage), RUNTIME_CLASS(CFrameWnd), nullptr);
  App().AddDocTemplate(tmpl);
  auto* stage = new CKGStage;
  tmpl->AddDocument(stage);
  ASSERT_TRUE(stage->OnOpenDocument(kPath));
  stage->SetModifiedFlag(FALSE);
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Kinoglyph", WS_OVERLAPPEDWINDOW, RECT{0, 0, 100, 100}));
  HintView view;
  stage->AddView(&view);
  frame->SetActiveView(&view, FALSE);
  App().m_pMainWnd = frame;
  stage->OnPlay();
  stage->GetMovieSession().Step();
  auto* button = static_cast<CKGStageButton*>(stage->GetMovieSession().GetStageObjects()->FindById(100));
  ASSERT_NE(button, nullptr);
  button->DoAction();
  // Still there: the close waits in the main window's queue.
  EXPECT_EQ(CKGStage::GetCurrent(), stage);
  EXPECT_TRUE(stage->GetMovieSession().IsPlaying());
  stage->RunPlayLoop();
  EXPECT_EQ(CKGStage::GetCurrent(), nullptr);
  EXPECT_FALSE(CKGStage::IsAlive());
  EXPECT_EQ(CKGStage::GetPlaybackWnd(), nullptr);
  App().m_pMainWnd = nullptr;
}

TEST_F(StageObjectsTest, DamagedRecordsPlayWithoutFault) {
  StageObjectRecord odd = Solid(10, 10, 50, 40, kGreen);
  odd.pattern = 99;
  odd.foreground = kRed;
  StageObjectRecord longLabel = Button(60, 10, 120, 40, 1);
  longLabel.label = std::string(32, 'W');
  // Says 2 x 20 rows at one byte each; the item holds two of them.
  Bytes cut = Picture(2, 20, 1, 1, {0, 0, 0, 255, 255, 255}, {0x40, 0x80});
  StageObjectRecord tooBig = Box(130, 10, 170, 50);
  tooBig.borderStyle = 1;
  tooBig.width = 1;
  tooBig.frameColour = kYellow;
  tooBig.framedPictureId = 30;
  tooBig.layer = 1;
  StageObjectRecord missing = Box(180, 10, 220, 50);
  missing.pictureId = 99;
  StageObjectRecord backdrop = Solid(125, 5, 230, 60, kWhite, 0);
  TestMovie m = Movie10s({
      Object(DIR_STAGE_RECTANGLE, 40, odd, 100, 5000),
      Object(DIR_STAGE_BUTTON, 41, longLabel, 100, 5000),
      Object(DIR_STAGE_RECTANGLE, 42, backdrop, 100, 5000),
      Object(DIR_STAGE_FRAMED_PICTURE, 43, tooBig, 100, 5000),
      Object(DIR_STAGE_PICTURE, 44, missing, 100, 5000),
  });
  Item shortItem = Object(DIR_STAGE_RECTANGLE, 45, Solid(0, 100, 100, 200, kBlue), 100, 5000);
  shortItem.data.resize(kStageObjectRecordSize - 1);
  m.items.push_back(shortItem);
  m.items.push_back({kPictureType, 30, cut});
  OpenAndPlay(m, 200);
  ASSERT_TRUE(Movie().IsPlaying());
  // The short item made no object.
  EXPECT_EQ(Objects().GetCount(), 5u);
  EXPECT_EQ(Objects().FindById(45), nullptr);
  EXPECT_EQ(At(50, 150), kBlack);
  // Pattern 99 fills nothing; the frame draws.
  EXPECT_EQ(At(10, 10), kGreen);
  EXPECT_EQ(At(30, 25), kBlack);
  // The label too wide for its button starts at its left edge.
  EXPECT_EQ(At(119, 39), kBlue);
  bool label = false;
  for (int y = 15; y < 35; ++y) label = label || At(61, y) == kBlack || At(62, y) == kBlack;
  EXPECT_TRUE(label);
  // A picture past its item is not drawn; its frame is.
  EXPECT_EQ(At(130, 10), kYellow);
  EXPECT_EQ(At(150, 30), kWhite);
  EXPECT_EQ(At(200, 30), kWhite);
  PlayTo(5200);
  EXPECT_EQ(At(10, 10), kBlack);
}

}  // namespace
}  // namespace kg::movie::testing
