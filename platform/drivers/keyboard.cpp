// KEYBOARD.DRV: hands keys to the event procedure USER enabled it with,
// and translates keys to characters for TranslateMessage.
#include "win16.h"
#include "win16/host.h"
#include "win16/module.h"
#include "win16/task.h"

namespace win16::drivers {
namespace {

using KeyEventProc = win16::Proc<void(BYTE, BYTE, DWORD, DWORD)>;

struct Keyboard {
  FARPROC eventProc;
};

Keyboard& K() {
  // Allocated on first use and not deleted, so it works during static initialisation and does not
  // depend on destruction order at exit.
  static Keyboard* k = new Keyboard;
  return *k;
}

// Forgets the event procedure, so that one set in an ended session is not called in the next.
void ResetKeyboard() { K() = Keyboard{}; }

int Inquire() { return 1; }

const ExportDef kExports[] = {
    Export(1, "INQUIRE", &Inquire),
    Export(2, "ENABLE", &KeyboardEnable),
    Export(3, "DISABLE", &KeyboardDisable),
    Export(4, "TOASCII", &::ToAscii),
};

const ResourceTable kNoResources{nullptr, 0};
const ModuleDef kKeyboard{"KEYBOARD", kExports, std::size(kExports), &kNoResources,
                          nullptr, nullptr, false};

// Runs during static initialisation, so the module and its reset hook are registered without a
// call from elsewhere.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetKeyboard);
  kernel::AddSystemModule(&kKeyboard, "KEYBOARD.DRV");
  return true;
}();

}  // namespace

int KeyboardEnable(FARPROC eventProc, BYTE*) {
  K().eventProc = eventProc;
  return 1;
}

void KeyboardDisable() { K().eventProc = FARPROC(); }

void KeyboardInput(BYTE vkey, BYTE scan, bool up) {
  if (!K().eventProc) GetDesktopWindow();  // USER enables the drivers as it starts
  DWORD flags = up ? KEYEVENTF_KEYUP : 0;
  // Tested again because the call above may have set it; if it is still null the key goes straight
  // to keybd_event.
  if (K().eventProc) KeyEventProc(K().eventProc)(vkey, scan, flags, 0);
  else keybd_event(vkey, scan, flags, 0);
}

}  // namespace win16::drivers

// Returns 1 with one character stored, or 0 with the result left untouched. A null keyState counts
// as no modifier held.
int ToAscii(UINT vkey, UINT, const BYTE* keyState, DWORD* result, UINT) {
  if (!result) return 0;
  bool shift = keyState && (keyState[VK_SHIFT] & 0x80);
  bool ctrl = keyState && (keyState[VK_CONTROL] & 0x80);
  // The high bit of a key state means held down; bit 0 is the toggle, which is what counts for
  // Caps Lock.
  bool caps = keyState && (keyState[VK_CAPITAL] & 0x01);
  int c = 0;
  if (vkey >= 'A' && vkey <= 'Z') {
    // Ctrl+A gives 1 and Ctrl+Z gives 26, whatever Shift and Caps Lock say. Without Ctrl, Shift
    // and Caps Lock cancel each other.
    if (ctrl) c = static_cast<int>(vkey - 'A' + 1);
    else c = (shift != caps) ? static_cast<int>(vkey) : static_cast<int>(vkey - 'A' + 'a');
  } else if (ctrl) {
    // Ctrl with a key other than A to Z gives no character, Enter and Tab included.
    return 0;
  } else if (vkey >= '0' && vkey <= '9') {
    // Indexed by the digit: Shift+2 gives '@', Shift+0 gives '('.
    static const char kShifted[] = ")!@#$%^&*(";
    c = shift ? kShifted[vkey - '0'] : static_cast<int>(vkey);
  } else if (vkey >= VK_NUMPAD0 && vkey <= VK_NUMPAD0 + 9) {
    c = static_cast<int>('0' + vkey - VK_NUMPAD0);
  } else {
    // The Swedish letters sit where a Swedish keyboard has them.
    struct Key {
      UINT vk;
      BYTE plain, shifted;
    };
    static const Key kKeys[] = {
        {VK_SPACE, ' ', ' '}, {VK_RETURN, '\r', '\r'}, {VK_BACK, '\b', '\b'},
        {VK_TAB, '\t', '\t'}, {VK_ESCAPE, 0x1B, 0x1B}, {0xBA, ';', ':'},
        {0xBB, '=', '+'},     {0xBC, ',', '<'},        {0xBD, '-', '_'},
        {0xBE, '.', '>'},     {0xBF, '/', '?'},        {0xDB, '[', '{'},
        {0xDC, '\\', '|'},    {0xDD, 0xE5, 0xC5},      {0xC0, 0xF6, 0xD6},
        {0xDE, 0xE4, 0xC4},   {VK_MULTIPLY, '*', '*'}, {VK_ADD, '+', '+'},
        {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'}, {VK_DIVIDE, '/', '/'},
    };
    for (const Key& k : kKeys)
      if (k.vk == vkey) {
        bool upper = shift;
        // Caps Lock acts on letters only, and in this table those are the codes from 0xC0 up. Key
        // 0xDD with Caps Lock gives 0xC5, with Shift as well 0xE5 again, while ';' ignores Caps
        // Lock.
        if (k.plain >= 0xC0 && caps) upper = !upper;
        c = upper ? k.shifted : k.plain;
      }
  }
  if (!c) return 0;
  *result = static_cast<DWORD>(c);
  return 1;
}
