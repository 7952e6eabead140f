// The virtual clock: time moves only when told, alarms run at their time.
#include <gtest/gtest.h>

#include <vector>

#include "session_fixture.h"
#include "win16.h"

namespace {

class ClockTest : public win16::testing::SessionTest {};

TEST_F(ClockTest, AlarmsRunInOrderWithTheClockAtTheirDueTime) {
  std::vector<DWORD> seen;
  // Records the time seen inside the callback, which shows that the clock stands at the due time
  // and not yet at the end of the Advance.
  auto note = [&] { seen.push_back(GetTickCount()); };
  win16::clock::AddAlarm(300, note);
  win16::clock::AddAlarm(100, note);
  auto cancelled = win16::clock::AddAlarm(200, note);
  win16::clock::CancelAlarm(cancelled);
  EXPECT_EQ(GetTickCount(), 0u);
  win16::clock::Advance(250);
  EXPECT_EQ(seen, (std::vector<DWORD>{100}));
  EXPECT_EQ(GetTickCount(), 250u);
  win16::clock::Advance(1000);
  EXPECT_EQ(seen, (std::vector<DWORD>{100, 300}));
  EXPECT_EQ(GetCurrentTime(), 1250u);
}

// The clock starts 0x100 ticks before the wrap. The alarm at 0xFFFFFF80 is 0x80 ticks away and the
// one at 0x10 is 0x110 away, so the numerically smaller time must run second.
TEST_F(ClockTest, AlarmsOrderAcrossTheWrapOfTheTickCount) {
  win16::clock::UseVirtualClock(true, 0xFFFFFF00u);
  std::vector<DWORD> seen;
  win16::clock::AddAlarm(0x00000010u, [&] { seen.push_back(GetTickCount()); });
  win16::clock::AddAlarm(0xFFFFFF80u, [&] { seen.push_back(GetTickCount()); });
  win16::clock::Advance(0x200);
  EXPECT_EQ(seen, (std::vector<DWORD>{0xFFFFFF80u, 0x00000010u}));
}

TEST_F(ClockTest, AlarmCanScheduleTheNext) {
  int fired = 0;
  std::function<void()> tick = [&] {
    ++fired;
    win16::clock::AddAlarm(GetTickCount() + 55, tick);
  };
  win16::clock::AddAlarm(55, tick);
  // One Advance must also run alarms added during it, including the one due exactly at its end: 55
  // times 10 is 550.
  win16::clock::Advance(550);
  EXPECT_EQ(fired, 10);
}

TEST_F(ClockTest, VersionIsWindows310UnlessTold) {
  // Major version 3 is in the low byte and minor version 10, 0x0A, in the high byte.
  EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);
  win16::kernel::SetWindowsVersion(0x0003);
  EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 3);
  EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 0);
}

}  // namespace
