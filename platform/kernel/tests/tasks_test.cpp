// Tasks: one runs at a time, handing over only where Windows switched.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "session_fixture.h"
#include "win16.h"

namespace {

using win16::kernel::RunUntilIdle;
using win16::kernel::StartTask;

class TasksTest : public win16::testing::SessionTest {};

TEST_F(TasksTest, NewTaskRunsUntilItFirstYields) {
  std::string trace;
  StartTask("A", 0, [&] {
    trace += "a1 ";
    Yield();
    trace += "a2 ";
    return 0;
  });
  trace += "host ";
  RunUntilIdle();
  EXPECT_EQ(trace, "a1 host a2 ");
}

TEST_F(TasksTest, YieldHandsOverRoundRobinAndOnlyOneRunsAtATime) {
  std::string trace;
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  auto body = [&](char name) {
    return [&, name] {
      for (int i = 0; i < 3; ++i) {
        most = std::max(most.load(), ++running);
        trace += name;
        --running;
        Yield();
      }
      return 0;
    };
  };
  StartTask("A", 0, body('a'));
  StartTask("B", 0, body('b'));
  StartTask("C", 0, body('c'));
  RunUntilIdle();
  EXPECT_EQ(most.load(), 1);
  // Each started task ran first until its first Yield, then round robin.
  EXPECT_EQ(trace, "abcabcabc");
  EXPECT_EQ(GetNumTasks(), 1u);
}

TEST_F(TasksTest, WaitEventBlocksUntilPostEvent) {
  std::string trace;
  HTASK waiter = StartTask("W", 0, [&] {
    trace += "wait ";
    WaitEvent(0);
    trace += "woken ";
    return 0;
  });
  RunUntilIdle();
  EXPECT_EQ(trace, "wait ");
  EXPECT_TRUE(IsTask(waiter));
  PostEvent(waiter);
  RunUntilIdle();
  EXPECT_EQ(trace, "wait woken ");
  EXPECT_FALSE(IsTask(waiter));
}

TEST_F(TasksTest, BoundedRunStopsForPollersButFinishesWorkThatEnds) {
  using win16::kernel::RunUntilIdleBounded;
  using win16::kernel::TaskIsEnding;
  // Work that ends, however many turns it takes, is run to the end.
  int steps = 0;
  StartTask("STEPS", 0, [&] {
    for (int i = 0; i < 50; ++i) {
      ++steps;
      PostEvent(0);
      WaitEvent(0);
      Yield();
    }
    return 0;
  });
  EXPECT_TRUE(RunUntilIdleBounded(3, 1000));
  EXPECT_EQ(steps, 50);
  // A task that only yields stops the run after the quiet turns; one that
  // keeps posting to itself, after the turns in all.
  int polls = 0, chats = 0;
  HTASK poller = StartTask("POLL", 0, [&] {
    while (!TaskIsEnding(0)) {
      ++polls;
      Yield();
    }
    return 0;
  });
  EXPECT_FALSE(RunUntilIdleBounded(3, 1000));
  EXPECT_LE(polls, 5);
  HTASK chatter = StartTask("CHAT", 0, [&] {
    while (!TaskIsEnding(0)) {
      ++chats;
      PostEvent(0);
      WaitEvent(0);
      Yield();
    }
    return 0;
  });
  EXPECT_FALSE(RunUntilIdleBounded(3, 40));
  EXPECT_LE(chats, 45);
  EXPECT_TRUE(IsTask(poller));
  EXPECT_TRUE(IsTask(chatter));
  win16::kernel::EndAllTasks();
}

TEST_F(TasksTest, HostWaitingLetsTheClockRunToTheNextAlarm) {
  HTASK host = GetCurrentTask();
  win16::clock::AddAlarm(500, [host] { PostEvent(host); });
  WaitEvent(0);
  EXPECT_EQ(GetTickCount(), 500u);
}

TEST_F(TasksTest, EndingTasksAreWokenAndTheirDataIsFreedByExitHooks) {
  static int exits = 0;
  exits = 0;
  win16::kernel::AddTaskExitHook([](HTASK) { ++exits; });
  StartTask("E", 0, [] {
    while (WaitEvent(0)) {
    }
    return 0;
  });
  win16::kernel::EndAllTasks();
  EXPECT_GE(exits, 1);
  EXPECT_EQ(GetNumTasks(), 1u);
}

}  // namespace
