// A recording driven by USER: the 55 ms timer and the message hooks keep
// deliveries and the cursor position going.
#include <gtest/gtest.h>

#include <vector>

#include "capture_library.h"
#include "session_fixture.h"
#include "win16/display.h"
#include "win16/task.h"

namespace {

using Bytes = std::vector<BYTE>;

struct Delivery {
  Bytes records;
  WORD flag;
};
std::vector<Delivery> g_deliveries;
std::vector<POINT> g_cursor;

void Collect(LPVOID, LPBYTE chunk, WORD length, WORD flag) {
  WORD n = length ? static_cast<WORD>(length - 2) : 0;
  g_deliveries.push_back({Bytes(chunk + 2, chunk + 2 + n), flag});
}

void Cursor(LPVOID, POINT* p) { g_cursor.push_back(*p); }

void Pump() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&m);
}

class CaptureUserTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    // A display without palette: the stream starts with the reset alone.
    win16::display::Boot({640, 480, win16::display::Mode::Rgb24});
    g_deliveries.clear();
    g_cursor.clear();
  }
  void TearDown() override {
    while (Lib().count > 0) StopRecord(-1);
    Tick().tick = 0;
    Lib().savedTick = 0;
  }
};

TEST_F(CaptureUserTest, TimerDeliversSmallDrawingsWithinAFewTicks) {
  CaptureClient c{nullptr, &Collect, nullptr, nullptr, 2};
  ASSERT_EQ(StartRecord(&c), 1);
  EXPECT_NE(Lib().timerId, 0u);
  ASSERT_TRUE(BeginRecord(20));
  Lib().writer.PutBox(1, 2, 3, 4);
  EndRecord();
  for (int i = 0; i < 3 && g_deliveries.empty(); ++i) {
    win16::clock::Advance(55);
    Pump();
  }
  ASSERT_EQ(g_deliveries.size(), 1u);
  EXPECT_EQ(g_deliveries[0].flag, 1);
  EXPECT_EQ(g_deliveries[0].records[0], 59);
  StopRecord(1);
  EXPECT_EQ(Lib().timerId, 0u);
  // The timer is gone with the last client.
  win16::clock::Advance(500);
  Pump();
  EXPECT_EQ(g_deliveries.size(), 1u);
}

TEST_F(CaptureUserTest, MessageHookReportsTheMovedCursor) {
  CaptureClient c{nullptr, &Collect, nullptr, nullptr, 2};
  CaptureClient d{nullptr, &Collect, &Cursor, nullptr, 2};
  ASSERT_EQ(StartRecord(&c), 1);
  ASSERT_EQ(StartRecord(&d), 2);
  g_deliveries.clear();
  SetCursorPos(100, 50);
  // A task reading its messages runs the hooks.
  win16::kernel::StartTask("READER", 0, [] {
    MSG m;
    PostMessage(0, WM_USER, 0, 0);
    PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    return 0;
  });
  win16::kernel::RunUntilIdle();
  ASSERT_FALSE(g_cursor.empty());
  EXPECT_EQ(g_cursor[0].x, 100);
  EXPECT_EQ(g_cursor[0].y, 50);
  // The client without a cursor procedure makes the library write record 58.
  // It is delivered at once, behind the reset still buffered.
  ASSERT_EQ(g_deliveries.size(), 2u);  // one chunk, to each client
  EXPECT_EQ(g_deliveries[0].records, (Bytes{59, 58, 100, 0, 50, 0}));
  EXPECT_EQ(g_deliveries[0].flag, 1);
}

}  // namespace
