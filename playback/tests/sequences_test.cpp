// Records that span several records or chunks, saved screen areas, the
// iconic window and the black-on-white colours.
#include <gtest/gtest.h>

#include <vector>

#include "playback_fixture.h"

namespace {

using playtest::Bytes;
using playtest::PlaybackTest;

class SequencesTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    Reset();
  }

  // A polygon of n points on a circle-ish zigzag inside the surface, split
  // after every 256 points; a chunk ends after the points listed in cuts.
  std::vector<Bytes> PolygonChunks(BYTE op, int n, std::vector<int> cuts) {
    std::vector<Bytes> chunks;
    writer.Clear();
    for (int i = 0; i < n; ++i) {
      if (i == 0) {
        writer.BeginRecord(op);
        writer.PutSmall(WORD(n));
      } else if (i % 256 == 0) {
        writer.BeginRecord(op);
      }
      writer.PutPoint(Cache::Point, int16_t(10 + (i % 2) * 60), int16_t(5 + (i * 50) / n));
      if (!cuts.empty() && cuts.front() == i + 1) {
        cuts.erase(cuts.begin());
        chunks.emplace_back(writer.Chunk() + 2, writer.Chunk() + 2 + writer.RecordBytes());
        writer.Clear();
      }
    }
    if (!writer.Empty()) chunks.emplace_back(writer.Chunk() + 2, writer.Chunk() + 2 + writer.RecordBytes());
    writer.Clear();
    return chunks;
  }

  int Marked() {
    int n = 0;
    for (int y = 0; y < playtest::kHeight; ++y)
      for (int x = 0; x < playtest::kWidth; ++x)
        if (GetPixel(off, x, y) != RGB(255, 255, 255)) ++n;
    return n;
  }
};

TEST_F(SequencesTest, PolygonSplitOverChunksIsDrawnOnceAfterItsLastPoint) {
  auto chunks = PolygonChunks(19, 600, {256, 512});
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[1][0], 19);  // a follow-on record carries only points
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(PlayBytes(chunks[i]), kPlayOk);
    EXPECT_TRUE(Play().polyActive);
    EXPECT_EQ(Marked(), 0);
  }
  ASSERT_EQ(PlayBytes(chunks[2]), kPlayOk);
  EXPECT_FALSE(Play().polyActive);
  EXPECT_GT(Marked(), 0);
  // In one chunk the follow-ons fold into a repeat of the first record.
  auto whole = PolygonChunks(19, 600, {});
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0][0], 0x80 | 19);
  EXPECT_EQ(whole[0][1], 3);
  PatBlt(off, 0, 0, playtest::kWidth, playtest::kHeight, WHITENESS);
  ASSERT_EQ(PlayBytes(whole[0]), kPlayOk);
  EXPECT_GT(Marked(), 0);
}

TEST_F(SequencesTest, LongPolygonsUseALargeBuffer) {
  auto big = PolygonChunks(18, 1406, {256});
  ASSERT_EQ(PlayBytes(big[0]), kPlayOk);
  EXPECT_EQ(Play().largeSize, 5624u);
  EXPECT_EQ(Play().currentBits, Play().largeBits);
  ASSERT_EQ(PlayBytes(big[1]), kPlayOk);
  EXPECT_EQ(Play().largeBits, nullptr);
  auto fits = PolygonChunks(18, 1405, {256});
  ASSERT_EQ(PlayBytes(fits[0]), kPlayOk);
  EXPECT_EQ(Play().largeBits, nullptr);
  ASSERT_EQ(PlayBytes(fits[1]), kPlayOk);
}

TEST_F(SequencesTest, ResetDropsAnUnfinishedPolygon) {
  auto chunks = PolygonChunks(18, 300, {256});
  ASSERT_EQ(PlayBytes(chunks[0]), kPlayOk);
  Reset();
  EXPECT_FALSE(Play().polyActive);
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(18);
              w.PutSmall(3);
              w.PutPoint(Cache::Point, 5, 5);
              w.PutPoint(Cache::Point, 40, 5);
              w.PutPoint(Cache::Point, 5, 40);
            }),
            kPlayOk);
  EXPECT_EQ(GetPixel(off, 10, 10), RGB(255, 255, 255));  // the white stock brush inside
  EXPECT_EQ(GetPixel(off, 5, 5), RGB(0, 0, 0));
}

TEST_F(SequencesTest, ClipListOf300RectanglesIsSelectedOnceAfterTheThirdRecord) {
  std::vector<Bytes> chunks;
  writer.Clear();
  for (int i = 0; i < 300; ++i) {
    if (i == 0) {
      writer.BeginRecord(72);
      writer.PutSmall(300);
    } else if (i % 128 == 0) {
      chunks.emplace_back(writer.Chunk() + 2, writer.Chunk() + 2 + writer.RecordBytes());
      writer.Clear();
      writer.BeginRecord(72);
    }
    // One-pixel columns at even x, rows of 3.
    int16_t x = int16_t(i % 40 * 2), y = int16_t(i / 40 * 8);
    writer.PutBox(x, y, 1, 3);
  }
  chunks.emplace_back(writer.Chunk() + 2, writer.Chunk() + 2 + writer.RecordBytes());
  writer.Clear();
  ASSERT_EQ(chunks.size(), 3u);
  RECT box;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(PlayBytes(chunks[size_t(i)]), kPlayOk);
    EXPECT_TRUE(Play().rgnActive);
    EXPECT_EQ(GetClipBox(off, &box), SIMPLEREGION);  // still the whole surface
  }
  ASSERT_EQ(PlayBytes(chunks[2]), kPlayOk);
  EXPECT_FALSE(Play().rgnActive);
  EXPECT_EQ(GetClipBox(off, &box), COMPLEXREGION);
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(3);
              w.PutBox(0, 0, playtest::kWidth, playtest::kHeight);
              w.PutByte(0x00);
            }),
            kPlayOk);
  SelectClipRgn(off, 0);
  EXPECT_EQ(Picture(off, 0, 0, 4, 4), "#.#.\n#.#.\n#.#.\n....\n");
}

TEST_F(SequencesTest, SavedAreaComesBackOnRestore) {
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(3);
              w.PutBox(10, 10, 20, 20);
              w.PutByte(0x00);
              w.BeginRecord(61);
              w.PutSmall(0);
              w.PutBox(5, 5, 30, 30);
              w.BeginRecord(3);
              w.PutBox(0, 0, 50, 50);
              w.PutByte(0xFF);
            }),
            kPlayOk);
  EXPECT_NE(Play().savedBitmap, 0);
  EXPECT_EQ(GetPixel(off, 15, 15), RGB(255, 255, 255));
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(61);
              w.PutSmall(1);
              w.PutBox(5, 5, 30, 30);
            }),
            kPlayOk);
  EXPECT_EQ(Play().savedBitmap, 0);
  EXPECT_EQ(GetPixel(off, 15, 15), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(off, 7, 7), RGB(255, 255, 255));
  EXPECT_TRUE(SameSurface(off, windowDc));
  // Discarding without an area, and unknown commands, do nothing.
  EXPECT_EQ(PlayBytes({61, 2, 61, 7}), kPlayOk);
}

TEST_F(SequencesTest, IconicWindowGetsOnlyLinesAndPositionedText) {
  ShowWindow(window, SW_SHOWMINIMIZED);
  ASSERT_TRUE(IsIconic(window));
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(16);
              w.PutPoint(Cache::Point, 0, 2);
              w.PutPoint(Cache::Point, 50, 2);
              w.BeginRecord(20);
              w.PutBox(5, 10, 20, 20);
              w.BeginRecord(9);
              w.PutSmall(2);
              w.PutPoint(Cache::Point, 40, 40);
              w.PutRaw("ab", 2);
              w.BeginRecord(50);
              w.PutSmall(TA_UPDATECP);
              w.BeginRecord(9);
              w.PutSmall(2);
              w.PutPoint(Cache::Point, 0, 0);
              w.PutRaw("cd", 2);
            }),
            kPlayOk);
  EXPECT_EQ(GetPixel(windowDc, 10, 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(off, 10, 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(windowDc, 5, 15), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(off, 5, 15), RGB(0, 0, 0));
  // The window's current position moved on with the text.
  EXPECT_EQ(GetCurrentPosition(windowDc), GetCurrentPosition(off));
  EXPECT_NE(LOWORD(GetCurrentPosition(off)), 50);
  int textOnWindow = 0;
  for (int y = 38; y < 60; ++y)
    for (int x = 38; x < 60; ++x)
      if (GetPixel(windowDc, x, y) != RGB(255, 255, 255)) ++textOnWindow;
  EXPECT_EQ(textOnWindow, 0);
}

TEST_F(SequencesTest, MetricMappingModesAreReplayedAnisotropic) {
  for (WORD mode : {MM_LOMETRIC, MM_HIMETRIC, MM_TWIPS}) {
    ASSERT_EQ(PlayBytes({30, BYTE(mode)}), kPlayOk);
    EXPECT_EQ(GetMapMode(off), MM_ANISOTROPIC);
    EXPECT_EQ(GetMapMode(windowDc), MM_ANISOTROPIC);
  }
  ASSERT_EQ(PlayBytes({30, MM_ISOTROPIC}), kPlayOk);
  EXPECT_EQ(GetMapMode(off), MM_ISOTROPIC);
}

TEST_F(SequencesTest, WindowOriginShiftsTheWindowDcOnly) {
  SetPlayWindowOrg(-10, -4);
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(32);
              w.PutPoint(Cache::Point, 20, 10);
              w.BeginRecord(3);
              w.PutBox(0, 0, 4, 4);
              w.PutByte(0x00);
            }),
            kPlayOk);
  // The host's bracket: device coordinates without clipping, then back.
  PlayBeginPaint();
  EXPECT_EQ(GetViewportOrg(off), 0u);
  EXPECT_EQ(GetPixel(off, 20, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(windowDc, 10, 6), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(windowDc, 20, 10), RGB(255, 255, 255));
  PlayEndPaint();
  EXPECT_EQ(GetViewportOrg(off), MAKELONG(20, 10));
  EXPECT_EQ(GetViewportOrg(windowDc), MAKELONG(10, 6));
}

class MonoSequencesTest : public SequencesTest {
  win16::display::Mode DisplayMode() const override { return win16::display::Mode::Mono; }
};

TEST_F(MonoSequencesTest, BackgroundColourWaitsWhileBlackOnWhiteIsInForce) {
  ASSERT_TRUE(Play().displayMono);
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(25);
              w.PutColorRef(RGB(255, 255, 255));
              w.BeginRecord(24);
              w.PutColorRef(RGB(255, 255, 255));
              // A solid brush from its 8 x 8 image: 1 bit, no table.
              w.BeginRecord(66);
              BYTE bits[32] = {};
              w.PutBlob(bits, 32);
              w.BeginRecord(69);
              w.PutSmall(0x81);
              w.PutSmall(0);
              w.PutSmall(8);
              w.BeginRecord(42);
              w.PutByte(0);
              w.BeginRecord(4);
              w.PutBox(0, 0, 8, 8);
            }),
            kPlayOk);
  EXPECT_TRUE(Play().blackOnWhite);
  EXPECT_EQ(GetTextColor(off), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(off), RGB(255, 255, 255));
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(24);
              w.PutColorRef(RGB(0, 0, 0));
            }),
            kPlayOk);
  EXPECT_EQ(Play().bkColour, RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(off), RGB(255, 255, 255));
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(9);
              w.PutSmall(1);
              w.PutPoint(Cache::Point, 30, 30);
              w.PutRaw("x", 1);
            }),
            kPlayOk);
  EXPECT_FALSE(Play().blackOnWhite);
  EXPECT_EQ(GetTextColor(off), RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(windowDc), RGB(0, 0, 0));
}

}  // namespace
