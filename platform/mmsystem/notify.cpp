#include "notify.h"

#include "win16/task.h"

namespace win16::mmsystem {
namespace {

NotifySink& Sink() {
  static NotifySink* sink = new NotifySink;
  return *sink;
}

void ResetSink() { Sink() = nullptr; }

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetSink);
  return true;
}();

}  // namespace

void SetNotifySink(NotifySink sink) { Sink() = std::move(sink); }

void Notify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return;
  if (Sink()) Sink()(window, message, wParam, lParam);
}

}  // namespace win16::mmsystem
