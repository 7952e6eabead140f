// Starting and ending a playback, the record loop, the window subclass and
// the event records.
#include <gtest/gtest.h>

#include <algorithm>

#include "playback_fixture.h"
#include "win16/faults.h"

namespace {

using playtest::Bytes;
using playtest::PlaybackTest;
using playtest::kHeight;
using playtest::kWidth;
using playtest::PlainProc;

TEST_F(PlaybackTest, StartHandsOutTheRecordBufferAndRefusesASecondStart) {
  EXPECT_EQ(buffer, Play().recordBuffer);
  EXPECT_EQ(playValue, 0u);
  LPBYTE other = nullptr;
  EXPECT_EQ(StartPlay(window, 10, 10, 0, nullptr, &other, windowDc), 0);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(Play().offDc, off);
  BITMAP bm{};
  GetObject(Play().offBitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, playtest::kWidth);
  EXPECT_EQ(bm.bmHeight, playtest::kHeight);
}

TEST_F(PlaybackTest, StopFreesEverythingAndMayBeRepeated) {
  Reset();
  StopPlay();
  size_t blocks = win16::faults::LiveGlobalBlocks();
  StopPlay();
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), blocks);
  EXPECT_EQ(Play().offDc, 0);
  EXPECT_EQ(Play().codec.subHeap, nullptr);
  // A fresh start after the stop works, with the same buffer.
  LPBYTE again = nullptr;
  EXPECT_NE(StartPlay(window, 20, 20, 0, nullptr, &again, windowDc), 0);
  EXPECT_EQ(again, buffer);
}

TEST_F(PlaybackTest, StartFailureLeavesNothingBehind) {
  StopPlay();
  size_t blocks = win16::faults::LiveGlobalBlocks();
  win16::faults::FailNthGlobalAlloc(1);
  EXPECT_EQ(StartPlay(window, 20, 20, 0, nullptr, &buffer, windowDc), 0);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), blocks);
  EXPECT_EQ(Play().offDc, 0);
  // A movie too large for a bitmap fails the same way.
  EXPECT_EQ(StartPlay(window, 30000, 30000, 0, nullptr, &buffer, windowDc), 0);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), blocks);
}

TEST_F(PlaybackTest, SystemPaletteCopyKeepsOnlyTheStaticColours) {
  PlaybackState& s = Play();
  ASSERT_NE(s.sysPalCopy, nullptr);
  ASSERT_EQ(s.sysPalCopy->palNumEntries, 256);
  const PALETTEENTRY* e = s.sysPalCopy->palPalEntry;
  EXPECT_EQ(e[7].peRed | e[7].peGreen | e[7].peBlue, 0xC0);  // light grey
  EXPECT_EQ(e[255].peRed & e[255].peGreen & e[255].peBlue, 0xFF);
  for (int i = 10; i < 246; ++i) EXPECT_EQ(e[i].peRed | e[i].peGreen | e[i].peBlue, 0) << i;
}

class PlaybackRgbTest : public PlaybackTest {
  win16::display::Mode DisplayMode() const override { return win16::display::Mode::Rgb24; }
};

TEST_F(PlaybackRgbTest, NoPaletteCopyWithoutADevicePalette) {
  EXPECT_EQ(Play().devicePaletteSize, 0);
  EXPECT_EQ(Play().sysPalCopy, nullptr);
  EXPECT_EQ(Play().sysPalette, 0);
}

TEST_F(PlaybackTest, ControlRecordsWithoutEventProcedures) {
  WORD words[4] = {0x41, 0x1E, 0, 0};
  EXPECT_EQ(PlayControlRecord(62, words), 0);
  EXPECT_EQ(PlayControlRecord(63, words), 0);
  EXPECT_EQ(PlayControlRecord(64, words), 1);
  EXPECT_EQ(PlayControlRecord(60, words), 65533);
}

WORD g_mouseState, g_mouseButtons;
WORD FakeMouseEvent(WORD state, WORD, WORD, WORD buttons, DWORD) {
  g_mouseState = state;
  g_mouseButtons = buttons;
  return 7;
}

TEST_F(PlaybackTest, MouseRecordSetsTheCursorAndDropsTheMoveFlag) {
  PlayTick().mouseEventProc = win16::Proc<WORD(WORD, WORD, WORD, WORD, DWORD)>(&FakeMouseEvent);
  WORD words[4] = {0x0003, 40, 30, 2};
  EXPECT_EQ(PlayControlRecord(63, words), 7);
  PlayTick().mouseEventProc = nullptr;
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 30);
  EXPECT_EQ(g_mouseState, 0x0002);
  EXPECT_EQ(g_mouseButtons, 2);
}

TEST_F(PlaybackTest, WindowProcedureRealisesTheMoviePaletteOnlyForOthers) {
  EXPECT_EQ(GetWindowLong(window, GWL_WNDPROC), LONG(WNDPROC(&PlayWndProc).Address()));
  // No movie palette yet.
  EXPECT_EQ(SendMessage(window, WM_QUERYNEWPALETTE, 0, 0), 0);
  Reset();
  ASSERT_EQ(PlayWritten([](RecordWriter& w) {
              w.BeginRecord(51);
              w.PutSmall(0);
              w.PutSmall(19);
              for (int i = 0; i < 20; ++i) {
                BYTE c[4] = {BYTE(i * 10), BYTE(i * 5), BYTE(i * 12), 0};
                w.PutColour(c);
              }
            }),
            kPlayOk);
  EXPECT_EQ(SendMessage(window, WM_PALETTECHANGED, window, 0), 0);
  SendMessage(window, WM_PALETTECHANGED, 1, 0);
  EXPECT_EQ(SelectPalette(off, Play().moviePalette, FALSE), Play().moviePalette);
  // Other messages reach the old procedure.
  SetWindowText(window, "Film");
  char text[8] = {};
  GetWindowText(window, text, sizeof text);
  EXPECT_STREQ(text, "Film");
  StopPlay();
  EXPECT_EQ(GetWindowLong(window, GWL_WNDPROC), LONG(WNDPROC(&playtest::PlainProc).Address()));
}

TEST_F(PlaybackTest, LoopResults) {
  Reset();
  EXPECT_EQ(PlayRecord(0, 0, nullptr, 0), kPlayOk);
  struct Case {
    const char* what;
    Bytes records;
    WORD result;
  };
  const Case cases[] = {
      {"null pen", {38}, kPlayOk},
      {"unused opcode 60", {60}, kPlayBadRecord},
      {"unused opcode 62", {62}, kPlayBadRecord},
      {"unused opcode 63", {63}, kPlayBadRecord},
      {"unused opcode 64", {64}, kPlayBadRecord},
      {"opcode above 73", {74}, kPlayBadRecord},
      {"record cut short", {26}, kPlayBadRecord},
      {"repeat without its operand sets", {0x80 | 26, 3, 1, 2}, kPlayBadRecord},
      {"repeat count 0", {0x80 | 38, 0}, kPlayBadRecord},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayBytes(c.records), c.result) << c.what;
  // A length beyond the record buffer is refused.
  EXPECT_EQ(PlayRecord(0, kRecordBufferSize + 1, nullptr, 0), kPlayBadRecord);
}

TEST_F(PlaybackTest, NothingIsReplayedWithoutAPlayback) {
  StopPlay();
  buffer[0] = 59;
  EXPECT_EQ(PlayRecord(0, 1, nullptr, 0), kPlayBadRecord);
}

int g_yields;
void CountYield(DWORD argument) { g_yields += static_cast<int>(argument); }

TEST_F(PlaybackTest, YieldsAfterARecordWhenTheTickCame) {
  Reset();
  g_yields = 0;
  PlayTick().tick = 1;
  buffer[0] = 38;
  buffer[1] = 38;
  EXPECT_EQ(PlayRecord(0, 2, &CountYield, 5), kPlayOk);
  EXPECT_EQ(g_yields, 5);
  EXPECT_EQ(PlayTick().tick, 0);
  // The tick procedure sets the flag and puts its entry back.
  PlayTickProc(&PlayTick().entry);
  EXPECT_EQ(PlayTick().tick, 1);
  EXPECT_TRUE(PlayTick().entry.flags & kTimerInList);
  PlayTick().tick = 0;
}

int g_clockYields;
void YieldAndWait(DWORD ms) {
  ++g_clockYields;
  win16::clock::Advance(ms);
}

TEST_F(PlaybackTest, TheTickComesFromTheClock) {
  Reset();
  PlayTick().tick = 0;
  g_clockYields = 0;
  Bytes pens(6, 38);
  // No time has passed: no yield.
  EXPECT_EQ(PlayBytes(pens), kPlayOk);
  std::memcpy(buffer, pens.data(), pens.size());
  EXPECT_EQ(PlayRecord(0, 6, &YieldAndWait, 0), kPlayOk);
  EXPECT_EQ(g_clockYields, 0);
  // 50 ms later the tick is due once.
  win16::clock::Advance(50);
  EXPECT_EQ(PlayRecord(0, 6, &YieldAndWait, 0), kPlayOk);
  EXPECT_EQ(g_clockYields, 1);
  // A yield that itself takes 50 ms is due again after the next record.
  g_clockYields = 0;
  win16::clock::Advance(50);
  EXPECT_EQ(PlayRecord(0, 6, &YieldAndWait, 50), kPlayOk);
  EXPECT_EQ(g_clockYields, 6);
}

TEST_F(PlaybackTest, EachMovieStartsFromTheRecordedDefaultsInADcThatKeepsItsState) {
  StopPlay();
  WNDCLASS wc{};
  wc.style = CS_CLASSDC;
  wc.lpfnWndProc = &PlainProc;
  wc.lpszClassName = "CLASSDCPLAY";
  RegisterClass(&wc);
  HWND shown = CreateWindow("CLASSDCPLAY", "", WS_POPUP | WS_VISIBLE, 200, 200, kWidth, kHeight, 0, 0, 0,
                            nullptr);
  ASSERT_TRUE(shown);
  auto playMovie = [&](const std::function<void(RecordWriter&)>& body) {
    off = StartPlay(shown, kWidth, kHeight, 0, &playValue, &buffer, 0);
    ASSERT_NE(off, 0);
    HDC dc = GetDC(shown);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    PatBlt(off, 0, 0, kWidth, kHeight, WHITENESS);
    ReleaseDC(shown, dc);
    Reset();
    ASSERT_EQ(PlayWritten(body), kPlayOk);
  };
  // The first movie leaves XOR drawing and a transparent background.
  playMovie([](RecordWriter& w) {
    w.BeginRecord(27);
    w.PutSmall(R2_XORPEN);
    w.BeginRecord(26);
    w.PutSmall(TRANSPARENT);
  });
  StopPlay();
  // The second draws a white-filled rectangle with the stock objects.
  playMovie([](RecordWriter& w) {
    w.BeginRecord(20);
    w.PutBox(10, 10, 40, 30);
  });
  HDC dc = GetDC(shown);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetPixel(off, 20, 20), RGB(255, 255, 255));
  EXPECT_TRUE(SameSurface(off, dc));
  ReleaseDC(shown, dc);
  StopPlay();
  DestroyWindow(shown);
  off = StartPlay(window, kWidth, kHeight, 0, &playValue, &buffer, windowDc);  // for TearDown
}

// Bytes as the stream tables give them: reset; black stock pen; MoveTo
// (10, 20) and LineTo (30, 20); text colour red; Rectangle (5, 40)-(15, 50).
TEST_F(PlaybackTest, HandBuiltChunk) {
  const Bytes chunk = {
      59,
      39, 0x80,
      16, 0x05, 0x0A, 0x14, 0x01, 0x14,
      25, 0x04, 0xFF,
      20, 0x00, 0x55, 0x05, 0x28, 0x0A, 0x0A,
  };
  ASSERT_EQ(PlayBytes(chunk), kPlayOk);
  EXPECT_EQ(Picture(off, 8, 19, 24, 3),
            "........................\n"
            "..####################..\n"
            "........................\n");
  EXPECT_EQ(GetPixel(off, 30, 20), RGB(255, 255, 255));  // the end point is left out
  EXPECT_EQ(GetTextColor(off), RGB(255, 0, 0));
  EXPECT_EQ(Picture(off, 4, 39, 12, 3),
            "............\n"
            ".##########.\n"
            ".#........#.\n");
  EXPECT_EQ(Play().currentPos.x, 30);
  // Both surfaces got the drawing.
  EXPECT_TRUE(SameSurface(off, windowDc));
}

TEST_F(PlaybackTest, RepeatedRecordReadsAFreshOperandSetEachTime) {
  Reset();
  // Three LineTo records folded into one: 0x8F, 3, three points.
  Bytes chunk = Write([](RecordWriter& w) {
    w.BeginRecord(16);
    w.PutPoint(Cache::Point, 2, 2);
    w.PutPoint(Cache::Point, 10, 2);
    for (int16_t y : {10, 20, 30}) {
      w.BeginRecord(15);
      w.PutPoint(Cache::Point, 10, y);
    }
  });
  ASSERT_EQ(chunk[0], 16);
  EXPECT_NE(std::find(chunk.begin(), chunk.end(), BYTE(0x8F)), chunk.end());
  ASSERT_EQ(PlayBytes(chunk), kPlayOk);
  EXPECT_EQ(GetPixel(off, 10, 25), RGB(0, 0, 0));
  EXPECT_EQ(Play().currentPos.y, 30);
}

// The library as KGMAKER binds it: each export by ordinal is the one of its name.
TEST(PlaybackModule, ExportsByOrdinalAreTheNamedOnes) {
  win16::testing::TempSession session;
  HINSTANCE lib = LoadLibrary(session.InstallModule("KGRENDR1.DLL", "C:\\KINOGLYPH").c_str());
  ASSERT_GT(lib, 32);
  const std::pair<WORD, const char*> exports[] = {
      {1, "LIBMAIN"},         {5, "STARTPLAY"},      {6, "STOPPLAY"},           {7, "PBSETCURSORPOS"},
      {8, "PLAYRECORD"},      {9, "WEP"},            {15, "PLAYBEGINPAINT"},    {16, "PLAYENDPAINT"},
      {19, "PLAYCONTROLRECORD"}, {20, "SETPLAYWINDOWORG"}, {22, "PLAYWNDPROC"},
  };
  for (auto [ordinal, name] : exports) {
    FARPROC byOrdinal = GetProcAddress(lib, MAKEINTRESOURCE(ordinal));
    EXPECT_TRUE(byOrdinal) << name;
    EXPECT_EQ(byOrdinal, GetProcAddress(lib, name)) << name;
  }
  EXPECT_FALSE(GetProcAddress(lib, MAKEINTRESOURCE(2)));
  FreeLibrary(lib);
}

}  // namespace
