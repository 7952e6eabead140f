// The per-task records of the viewer's API callback, and the viewer's
// library messages that make them.
#include <win16/task.h>

#include "mrvhelpx.h"

namespace mrvhelpx {
namespace {

// Message 1 asks which messages the library wants; 16 is the callback table.
constexpr WORD kWhichMessages = 1;
constexpr WORD kCallbackTable = 10;
constexpr LONG kWantsCallbacks = 16;
constexpr int kApiEntry = 16;

// In global memory, as the far heap hands it out; the newest is the head.
struct TaskRecord {
  TaskRecord* next;
  HTASK task;
  DWORD api;  // code address of the viewer's API function
};

TaskRecord* g_head = nullptr;

TaskRecord* RecordOf(HTASK task) {
  for (TaskRecord* r = g_head; r; r = r->next)
    if (r->task == task) return r;
  return nullptr;
}

void FreeRecord(TaskRecord* r) {
  HGLOBAL h = GlobalPtrHandle(r);
  GlobalUnlock(h);
  GlobalFree(h);
}

// A task that ends takes its records along, so that a later task given
// the same handle cannot reach a dead callback.
void ForgetTask(HTASK task) {
  for (TaskRecord** link = &g_head; *link;) {
    TaskRecord* r = *link;
    if (r->task == task) {
      *link = r->next;
      FreeRecord(r);
    } else {
      link = &r->next;
    }
  }
}

}  // namespace

void WatchTaskExits() {
  g_head = nullptr;
  win16::kernel::AddTaskExitHook(&ForgetTask);
}

void FreeAllRecords() {
  win16::kernel::RemoveTaskExitHook(&ForgetTask);
  while (g_head) {
    TaskRecord* r = g_head;
    g_head = r->next;
    FreeRecord(r);
  }
}

HelpApi CallbackOfCurrentTask() {
  TaskRecord* r = RecordOf(GetCurrentTask());
  return r ? HelpApi::FromAddress(r->api) : HelpApi();
}

LONG WINAPI LDLLHANDLER(WORD message, LONG param1, LONG) {
  switch (message) {
    case kWhichMessages:
      return kWantsCallbacks;
    case kCallbackTable: {
      auto* table = static_cast<const FARPROC*>(
          MAKELP(HIWORD(static_cast<DWORD>(param1)), LOWORD(static_cast<DWORD>(param1))));
      if (!table) return 1;
      auto* r = static_cast<TaskRecord*>(GlobalLock(GlobalAlloc(GMEM_FIXED, sizeof(TaskRecord))));
      // The viewer is told yes even without a record: the routines then
      // do nothing for this task.
      if (!r) return 1;
      r->next = g_head;
      r->task = GetCurrentTask();
      r->api = table[kApiEntry].address;
      g_head = r;
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace mrvhelpx
