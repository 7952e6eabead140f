#include "timer_list.h"

namespace {

constexpr UINT kQuietErrors = 0x8001;  // SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS

}  // namespace

void TimerInsert(TimerList& list, TimerEntry* entry) {
  if (entry->flags & kTimerInList) return;
  UINT previous = SetErrorMode(kQuietErrors);
  entry->flags |= kTimerInList;
  entry->remaining = entry->period;
  TimerEntry** link = &list.head;
  while (*link) {
    TimerEntry* e = *link;
    if (e->remaining >= entry->remaining) {
      e->remaining -= entry->remaining;
      break;
    }
    entry->remaining -= e->remaining;
    link = &e->next;
  }
  entry->next = *link;
  *link = entry;
  SetErrorMode(previous);
}

void TimerRemove(TimerList& list, TimerEntry* entry) {
  if (!(entry->flags & kTimerInList)) return;
  UINT previous = SetErrorMode(kQuietErrors);
  entry->flags &= static_cast<WORD>(~kTimerInList);
  for (TimerEntry** link = &list.head; *link; link = &(*link)->next) {
    if (*link != entry) continue;
    *link = entry->next;
    if (entry->next) entry->next->remaining += entry->remaining;
    break;
  }
  entry->next = nullptr;
  SetErrorMode(previous);
}

void TimerCountDown(TimerList& list, DWORD elapsed) {
  while (list.head && list.head->remaining <= elapsed) {
    TimerEntry* e = list.head;
    elapsed -= e->remaining;
    list.head = e->next;
    e->next = nullptr;
    e->remaining = 0;
    e->flags &= static_cast<WORD>(~kTimerInList);
    if (e->callback) e->callback(e);
    // An entry of period 0 would fall due again at once; it waits for the
    // next count-down instead.
    if (e->period == 0) return;
  }
  if (list.head) list.head->remaining -= elapsed;
}
