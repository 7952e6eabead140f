// The playback window: its place and size for a movie, the scroll deltas,
// the DC state its paint bracket leaves, and the close it refuses.
#include <gtest/gtest.h>

#include "playback_wnd.h"
#include "stage_fixture.h"

namespace kg::movie::testing {
namespace {

// Builds a playback window over a movie made for each case and checks it through Win16 calls and
// the window's own accessors. Window() puts a movie file of the asked size, loads it into the
// stage and hands the stage's movie to the new window. The window works on that movie to its end,
// so it must be destroyed before the stage. The 640 by 480 screen set here is the limit the
// expected rectangles are worked out from.
class PlaybackWndTest : public StageTest {
 protected:
  win16::display::Config Screen() const override { return {640, 480, win16::display::Mode::Palette8}; }
  std::unique_ptr<CKGPlaybackWnd> Window(WORD width, WORD height) {
    Put(PictureMovie({}, EmptyRecords({0}), 1000, {}, width, height));
    Stage().LoadTracks(kPath, FALSE);
    return std::make_unique<CKGPlaybackWnd>(&Movie());
  }
};

struct GeometryCase {
  WORD width, height;
  RECT expected;
};

TEST_F(PlaybackWndTest, TheWindowHasTheMovieSizeCentredAndAtMostTheScreen) {
  // Each side is first cut to the screen and then centred: 320 by 200 gives left (640 - 320) / 2 =
  // 160 and top (480 - 200) / 2 = 140, while 800 by 100 is cut to 640 wide and keeps top (480 -
  // 100) / 2 = 190.
  const GeometryCase cases[] = {
      {1024, 768, {0, 0, 640, 480}},
      {320, 200, {160, 140, 480, 340}},
      {640, 480, {0, 0, 640, 480}},
      {800, 100, {0, 190, 640, 290}},
  };
  for (const GeometryCase& c : cases) {
    auto wnd = Window(c.width, c.height);
    ASSERT_TRUE(IsWindow(wnd->GetHandle()));
    EXPECT_TRUE(IsWindowVisible(wnd->GetHandle()));
    RECT r;
    GetWindowRect(wnd->GetHandle(), &r);
    EXPECT_EQ(r.left, c.expected.left) << c.width;
    EXPECT_EQ(r.top, c.expected.top) << c.width;
    EXPECT_EQ(r.right, c.expected.right) << c.width;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.width;
    char title[64] = {};
    GetWindowText(wnd->GetHandle(), title, sizeof title);
    EXPECT_STREQ(title, kPath);
    // The scroll range is the size limit less the client size, so even a
    // movie larger than the screen shows its top-left part unscrolled.
    SendMessage(wnd->GetHandle(), WM_SIZE, 0, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    EXPECT_EQ(wnd->GetScrollX().range, 0);
    EXPECT_EQ(wnd->GetScrollY().range, 0);
    EXPECT_EQ(wnd->GetScrollX().page, r.right - r.left);
    // With a range of 0 even a page down has nowhere to go, so the origin must stay put.
    SendMessage(wnd->GetHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(wnd->GetOrigin().y, 0);
    wnd.reset();  // the window stops its movie, which the stage owns
    // The view leaves the stage while both still exist. Dropping the stage keeps the next case
    // from loading its movie into this one.
    stage_->RemoveView(view_.get());
    stage_.reset();
  }
}

struct ScrollCase {
  // pos is zero or negative: it is minus the distance already scrolled. A positive delta moves
  // further into the movie.
  int16_t pos, range, page;
  WORD code;
  int16_t thumb;
  int16_t delta;
};

TEST_F(PlaybackWndTest, ScrollDeltasStayInsideTheRange) {
  // At pos -80 of range 100 a page down of 50 has only 20 left to go. At pos -40 a thumb at 70
  // gives 70 - 40 = 30, and a thumb at 500 is held to 100 and gives 60.
  const ScrollCase cases[] = {
      {0, 100, 50, SB_LINEDOWN, 0, 8},    {0, 100, 50, SB_LINEUP, 0, 0},     {-40, 100, 50, SB_LINEUP, 0, -8},
      {0, 100, 50, SB_PAGEDOWN, 0, 50},   {-80, 100, 50, SB_PAGEDOWN, 0, 20}, {-30, 100, 50, SB_PAGEUP, 0, -30},
      {-40, 100, 50, SB_THUMBTRACK, 70, 30}, {-40, 100, 50, SB_THUMBTRACK, 500, 60},
      {-40, 100, 50, SB_TOP, 0, -40},     {-40, 100, 50, SB_BOTTOM, 0, 60},   {-40, 100, 50, SB_ENDSCROLL, 0, 0},
      {0, 0, 480, SB_LINEDOWN, 0, 0},
  };
  for (const ScrollCase& c : cases) {
    PlaybackScroll axis{c.pos, c.range, c.page};
    EXPECT_EQ(CKGPlaybackWnd::ScrollDelta(axis, c.code, c.thumb), c.delta) << c.pos << " code " << c.code;
  }
}

TEST_F(PlaybackWndTest, ThePaintBracketResetsTheDCAndPutsItBack) {
  auto wnd = Window(320, 200);
  HDC dc = wnd->GetDC();
  // Every attribute gets a value other than the one the bracket must set, so a missed reset and a
  // missed restore both show.
  SetBkColor(dc, RGB(255, 0, 0));
  SetTextColor(dc, RGB(0, 0, 255));
  SetROP2(dc, R2_XORPEN);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_UPDATECP);
  SetPolyFillMode(dc, WINDING);
  SetStretchBltMode(dc, COLORONCOLOR);
  SetTextCharacterExtra(dc, 3);
  SetMapMode(dc, MM_LOENGLISH);

  wnd->BeginPlaybackPaint(1);
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetTextAlign(dc), 0u);
  EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
  EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
  EXPECT_EQ(GetTextCharacterExtra(dc), 0);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  RECT clip;
  GetClipBox(dc, &clip);
  EXPECT_EQ(clip.right, 320);
  EXPECT_EQ(clip.bottom, 200);
  wnd->EndPlaybackPaint(0);

  EXPECT_EQ(GetBkColor(dc), RGB(255, 0, 0));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(GetTextAlign(dc), UINT(TA_UPDATECP));
  EXPECT_EQ(GetPolyFillMode(dc), WINDING);
  EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
  EXPECT_EQ(GetTextCharacterExtra(dc), 3);
  EXPECT_EQ(GetMapMode(dc), MM_LOENGLISH);
  // GetClipBox answers in logical units, so the mapping mode must be MM_TEXT again before the box
  // can be compared with pixels.
  SetMapMode(dc, MM_TEXT);
  // The movie area is left as the clip.
  GetClipBox(dc, &clip);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.right, 320);
  EXPECT_EQ(clip.bottom, 200);
}

TEST_F(PlaybackWndTest, CloseIsRefused) {
  auto wnd = Window(320, 200);
  EXPECT_EQ(SendMessage(wnd->GetHandle(), WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(wnd->GetHandle()));
  // The system menu's Close comes as WM_SYSCOMMAND, a different way in from the plain WM_CLOSE
  // above.
  SendMessage(wnd->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(wnd->GetHandle()));
  EXPECT_TRUE(GetClassWord(wnd->GetHandle(), GCW_STYLE) & CS_NOCLOSE);
}

}  // namespace
}  // namespace kg::movie::testing
