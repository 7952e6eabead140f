// The recorded cursor: drawn on the window only, trimmed to its visible
// pixels, moved without flicker and redrawn after drawing that hits it.
#include <gtest/gtest.h>

#include <cstring>

#include "playback_fixture.h"

namespace {

using playtest::Bytes;
using playtest::PlaybackTest;

// A fresh pair of masks is fully transparent: AND 1 keeps the screen pixel and XOR 0 leaves it
// unchanged. The two arrays must stay in this order, since Shape sends them as one run of bytes.
struct Masks {
  BYTE andMask[32][4];
  BYTE xorMask[32][4];
  Masks() {
    std::memset(andMask, 0xFF, sizeof andMask);
    std::memset(xorMask, 0, sizeof xorMask);
  }
  // Pixels of a block set to black (AND 0, XOR 0) or inverting (AND 1, XOR 1).
  void Block(int left, int top, int w, int h, bool invert) {
    for (int y = top; y < top + h; ++y)
      for (int x = left; x < left + w; ++x) {
        // The leftmost pixel is the highest bit: x = 1 is 0x40 in byte 0. Blocks must stay within
        // 32 x 32, as nothing checks the range.
        auto bit = BYTE(0x80 >> (x % 8));
        if (!invert) andMask[y][x / 8] &= BYTE(~bit);
        if (invert) xorMask[y][x / 8] |= bit;
      }
  }
};

class CursorTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    Reset();
  }

  WORD Shape(const Masks& m, int hotX, int hotY) {
    return PlayWritten([&](RecordWriter& w) {
      w.BeginRecord(66);
      // The 256 bytes run through andMask and on into xorMask, 128 bytes each.
      w.PutBlob(&m.andMask[0][0], 256);
      w.BeginRecord(56);
      w.PutBox(int16_t(hotX), int16_t(hotY), 32, 32);
      w.PutSmall(4);
    });
  }

  WORD Position(int x, int y) {
    // Coordinates go out as two bytes each, low byte first.
    return PlayBytes({58, BYTE(x), BYTE(x >> 8), BYTE(y), BYTE(y >> 8)});
  }
};

// With no visible pixel the trimmed size is zero. The cursor still counts as shown, but nothing
// may appear on the window.
TEST_F(CursorTest, TransparentShapeHasNoSize) {
  ASSERT_EQ(Shape(Masks(), 3, 3), kPlayOk);
  EXPECT_EQ(Play().trimWidth, 0);
  EXPECT_EQ(Play().trimHeight, 0);
  EXPECT_TRUE(Play().cursorShown);
  EXPECT_TRUE(SameSurface(off, windowDc));
}

TEST_F(CursorTest, ArrowIsDrawnOnTheWindowFromItsFirstVisibleColumn) {
  Masks m;
  m.Block(1, 0, 4, 10, false);
  ASSERT_EQ(Shape(m, 0, 0), kPlayOk);
  PlaybackState& s = Play();
  EXPECT_EQ(s.trimLeft, 1);
  EXPECT_EQ(s.trimTop, 0);
  EXPECT_EQ(s.trimWidth, 4);
  EXPECT_EQ(s.trimHeight, 10);
  ASSERT_EQ(Position(20, 10), kPlayOk);
  // The position is the recorded one plus the trimmed columns: 20 + 1, with the hot spot at 0.
  EXPECT_EQ(s.cursorX, 21);
  EXPECT_EQ(s.cursorY, 10);
  EXPECT_EQ(Picture(windowDc, 19, 10, 8, 1), "..####..\n");
  EXPECT_EQ(Picture(off, 19, 10, 8, 1), "........\n");
  // Three pixels to the right: the band left behind is restored.
  ASSERT_EQ(Position(23, 10), kPlayOk);
  // The cursor moves from columns 21-24 to 24-27, so the two places overlap in column 24. Columns
  // 21 to 23 must get the picture back.
  EXPECT_EQ(Picture(windowDc, 19, 10, 10, 1), ".....####.\n");
  EXPECT_EQ(Picture(windowDc, 19, 19, 10, 2), ".....####.\n..........\n");
  // Down and left.
  ASSERT_EQ(Position(21, 14), kPlayOk);
  EXPECT_EQ(Picture(windowDc, 19, 13, 10, 1), "..........\n");
  EXPECT_EQ(Picture(windowDc, 19, 14, 10, 1), "...####...\n");
  ASSERT_EQ(PlayBytes({57}), kPlayOk);
  EXPECT_FALSE(s.cursorShown);
  EXPECT_TRUE(SameSurface(off, windowDc));
}

TEST_F(CursorTest, OverlapTestCountsTouchingEdges) {
  Masks m;
  m.Block(0, 0, 4, 4, false);
  ASSERT_EQ(Shape(m, 0, 0), kPlayOk);
  ASSERT_EQ(Position(30, 30), kPlayOk);
  // The cursor covers x = 30 to 33, so its right edge is 34. A box starting there counts as hit,
  // one starting at 35 does not.
  EXPECT_TRUE(CursorHitsBox(34, 30, 5, 5));
  EXPECT_FALSE(CursorHitsBox(35, 30, 5, 5));
  EXPECT_TRUE(CursorHitsCorners(20, 20, 30, 30));
  EXPECT_FALSE(CursorHitsCorners(20, 20, 29, 29));
}

// An inverting cursor shows the opposite of what lies under it, so a stale or doubled drawing of
// it gives the wrong colour.
TEST_F(CursorTest, DrawingOverTheCursorDrawsItAgain) {
  Masks m;
  m.Block(0, 0, 6, 6, true);
  ASSERT_EQ(Shape(m, 0, 0), kPlayOk);
  ASSERT_EQ(Position(10, 10), kPlayOk);
  EXPECT_EQ(GetPixel(windowDc, 12, 12), RGB(0, 0, 0));  // white inverted
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(3);
              w.PutBox(0, 0, 40, 40);
              w.PutByte(0x00);
            }),
            kPlayOk);
  EXPECT_EQ(GetPixel(off, 12, 12), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(windowDc, 12, 12), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(windowDc, 20, 20), RGB(0, 0, 0));
  // A flood fill hides it first, and it comes back afterwards.
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(46);
              w.PutByte(0x81);
              // The fill stops at white. An inverting cursor left on the black window would itself
              // look white and act as a border, so the window would fill differently from the
              // off-screen picture.
              w.BeginRecord(22);
              w.PutPoint(Cache::Point, 30, 30);
              w.PutColorRef(RGB(255, 255, 255));
            }),
            kPlayOk);
  EXPECT_EQ(GetPixel(off, 12, 12), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(windowDc, 12, 12), RGB(0, 0, 0));
  // The host's bracket redraws it too.
  PlayBeginPaint();
  // The host paints over the cursor between the two calls, and the closing call has to draw it
  // again on the new white.
  PatBlt(windowDc, 0, 0, 40, 40, WHITENESS);
  PlayEndPaint();
  EXPECT_EQ(GetPixel(windowDc, 12, 12), RGB(0, 0, 0));
}

// While the window is minimised a position record still succeeds but does not move the cursor.
TEST_F(CursorTest, MovingWhileIconicLeavesThePositionAlone) {
  Masks m;
  m.Block(0, 0, 4, 4, false);
  ASSERT_EQ(Shape(m, 0, 0), kPlayOk);
  ASSERT_EQ(Position(30, 30), kPlayOk);
  ShowWindow(window, SW_SHOWMINIMIZED);
  ASSERT_EQ(Position(50, 50), kPlayOk);
  EXPECT_EQ(Play().cursorX, 30);
  // Hidden, it only takes the position.
  Play().cursorShown = false;
  // The low word is x and the high word y. They are stored unchanged here, as the hot spot and the
  // trimmed margins are all 0.
  PbSetCursorPos(MAKELONG(5, 6));
  EXPECT_EQ(Play().cursorX, 5);
  EXPECT_EQ(Play().cursorY, 6);
}

}  // namespace
