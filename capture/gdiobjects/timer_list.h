// A list of timed callbacks. Each entry's remaining time is relative to the
// entry before it, so only the head needs counting down.
#pragma once

#include <win16.h>

struct TimerEntry;
using TimerCallback = win16::Proc<void(TimerEntry*)>;

struct TimerEntry {
  TimerEntry* next;
  DWORD period;
  DWORD remaining;
  TimerCallback callback;  // called with the entry once it is due
  WORD flags;
};

constexpr WORD kTimerInList = 0x0001;

// The list head lives in each library's data.
struct TimerList {
  TimerEntry* head = nullptr;
};

void TimerInsert(TimerList& list, TimerEntry* entry);
void TimerRemove(TimerList& list, TimerEntry* entry);
// Moves the list on by elapsed milliseconds: every entry that falls due is
// taken out and its callback called (which may insert it again).
void TimerCountDown(TimerList& list, DWORD elapsed);
