// The hooks and the timer that keep deliveries and the cursor going while
// the recorded programs run.
#include "capture_library.h"
#include "exports.h"
#include "system_link.h"

namespace {

constexpr int kSysModalOn = 4;   // HC_SYSMODALON
constexpr int kSysModalOff = 5;  // HC_SYSMODALOFF

}  // namespace

LRESULT FilterFunc1(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) Periodic();
  return CallPreviousHook(0, code, wParam, lParam);
}

LRESULT FilterFunc2(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) Periodic();
  return CallPreviousHook(1, code, wParam, lParam);
}

// While a system-modal box is up, every record is delivered at once.
LRESULT FilterFunc3(int code, WPARAM wParam, LPARAM lParam) {
  if (code == kSysModalOn) Lib().flushAlways = true;
  if (code == kSysModalOff) Lib().flushAlways = false;
  if (code >= 0) Periodic();
  return CallPreviousHook(2, code, wParam, lParam);
}

void CaptureTimerProc(HWND, UINT, UINT, DWORD) { TimerTick(); }
