/*
 * Delivers device messages either to a replaceable function or to the window's message queue. The
 * function is shared by all devices and dropped at a session reset.
 */
#include "notify.h"

#include "win16/task.h"
#if __has_include("win16/user.h")
#include "win16/user.h"
#define WIN16_MMSYSTEM_POSTS 1
#endif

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
  // A device opened without a window sends nothing, not even to a sink.
  if (!window) return;
  if (Sink()) {
    Sink()(window, message, wParam, lParam);
    return;
  }
#ifdef WIN16_MMSYSTEM_POSTS
  PostMessage(window, message, wParam, lParam);
#endif
}

}  // namespace win16::mmsystem
