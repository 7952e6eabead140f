// MOUSE.DRV: hands mouse events to the event procedure USER enabled it with.
#include "win16.h"
#include "win16/host.h"
#include "win16/module.h"
#include "win16/task.h"

namespace win16::drivers {
namespace {

using MouseEventProc = win16::Proc<void(DWORD, DWORD, DWORD, DWORD, DWORD)>;

struct Mouse {
  FARPROC eventProc;
};

Mouse& M() {
  // Allocated on first use and not deleted, so registration during static initialisation can rely
  // on it.
  static Mouse* m = new Mouse;
  return *m;
}

// Drops the procedure of the ended session.
void ResetMouse() { M() = Mouse{}; }

int Inquire() { return 1; }

const ExportDef kExports[] = {
    Export(1, "INQUIRE", &Inquire),
    Export(2, "ENABLE", &MouseEnable),
    Export(3, "DISABLE", &MouseDisable),
};

const ResourceTable kNoResources{nullptr, 0};
const ModuleDef kMouse{"MOUSE", kExports, std::size(kExports), &kNoResources, nullptr, nullptr, false};

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetMouse);
  kernel::AddSystemModule(&kMouse, "MOUSE.DRV");
  return true;
}();

}  // namespace

int MouseEnable(FARPROC eventProc) {
  M().eventProc = eventProc;
  return 1;
}

void MouseDisable() { M().eventProc = FARPROC(); }

void MouseInput(int x, int y, DWORD buttons) {
  if (!M().eventProc) GetDesktopWindow();  // USER enables the drivers as it starts
  // Absolute coordinates span 0..65535 over the screen.
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // Clamping to the last pixel keeps the scaled value within 16 bits.
  x = x < 0 ? 0 : x >= w ? w - 1 : x;
  y = y < 0 ? 0 : y >= h ? h - 1 : y;
  // Rounded up, so that scaling back down lands on the same pixel. With w = 640, x = 1 gives
  // 131071 / 640 = 204, and 204 * 640 / 65536 is 1 again; x = 639 gives 65535. The product fits an
  // int up to x = 32767.
  DWORD ax = static_cast<DWORD>((x * 65536 + 65535) / w) & 0xFFFF;
  DWORD ay = static_cast<DWORD>((y * 65536 + 65535) / h) & 0xFFFF;
  DWORD flags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  // Without a procedure even now, the event goes directly to mouse_event.
  if (M().eventProc) MouseEventProc(M().eventProc)(flags, ax, ay, 0, 0);
  else mouse_event(flags, ax, ay, 0, 0);
}

}  // namespace win16::drivers
