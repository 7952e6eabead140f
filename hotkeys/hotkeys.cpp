// KGKEYS01: the system-wide keyboard filter that turns the recorder's hot
// keys into commands for its main window, in whatever task has the focus.
// All state is the library's one data segment, so every task sees it.
#include <win16.h>
#include <win16/module.h>

namespace {

constexpr WORD ID_HOTKEY_RECORD = 0x8008;
constexpr WORD ID_HOTKEY_STOP = 0x8009;
constexpr WORD ID_HOTKEY_CLEAR = 0x800A;
constexpr WORD ID_HOTKEY_LOGO = 0x800B;
constexpr WORD ID_HOTKEY_NEXT = 0x8013;
constexpr WORD ID_HOTKEY_PREV = 0x8014;

struct HotKey {
  int virtualKey = 0;
  int alt = 0;
  // A key code of 0 is an unset hot key and never matches.
  bool Matches(WPARAM vk, int withAlt) const {
    // The filter passes 0 or 1 for withAlt, so a hot key stored with any other alt value never
    // matches.
    return virtualKey != 0 && virtualKey == vk && alt == withAlt;
  }
};

// The setters below write these fields and the filter reads them on each keystroke, so a new
// setting takes effect with the next key.
struct FilterState {
  HWND window = 0;
  HHOOK hook = 0;
  int recording = 0;
  int handling = 0;
  int recCtrlEnabled = 0;
  HotKey record, stop, logo, clear, previous, next;
};

FilterState state;

int LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }
int Wep(int) { return 1; }

// Overwrites the slot without checking the code. Setting a code of 0 turns the hot key off. The
// result is the alt just stored, not the previous setting.
int SetKey(HotKey& key, int virtualKey, int alt) {
  key.virtualKey = virtualKey;
  key.alt = alt;
  return alt;
}

int HKSetRecHotkey(int vk, int alt) { return SetKey(state.record, vk, alt); }
int HKSetStopHotkey(int vk, int alt) { return SetKey(state.stop, vk, alt); }
int HKSetLogoHotkey(int vk, int alt) { return SetKey(state.logo, vk, alt); }
int HKSetClearHotkey(int vk, int alt) { return SetKey(state.clear, vk, alt); }
int HKSetPrevHotkey(int vk, int alt) { return SetKey(state.previous, vk, alt); }
int HKSetNextHotkey(int vk, int alt) { return SetKey(state.next, vk, alt); }
int HKSetRecordingState(int flag) { return state.recording = flag; }
int HKSetHandlingState(int flag) { return state.handling = flag; }
int HKSetRecCtrlEnabled(int flag) { return state.recCtrlEnabled = flag; }
HWND HKSetWindowHandle(HWND window) { return state.window = window; }
// The filter hands this handle to CallNextHookEx, so the installer stores it here once
// SetWindowsHookEx has returned it.
HHOOK HKSetOldKbdHook(HHOOK hook) { return state.hook = hook; }

LRESULT HKKeyboardFilter(int code, WPARAM virtualKey, LPARAM keyData) {
  const DWORD data = static_cast<DWORD>(keyData);
  // A negative code must go straight on by the hook contract. Bit 31 of the key data is set on a
  // release, so only presses, including auto-repeats, can become commands.
  if (code < 0 || state.handling || (data & 0x80000000u))
    return CallNextHookEx(state.hook, code, virtualKey, keyData);
  // Bit 29 is set while Alt is down. It is reduced to 0 or 1 to compare with the stored alt.
  const int alt = (data & 0x20000000u) ? 1 : 0;
  WORD command = 0;
  // The first match wins, so the order decides when two commands share a key. With F5 set for both
  // record and stop, F5 posts 0x8008 while recording is 0; once it is nonzero this test fails and
  // the next one posts 0x8009.
  if (!state.recording && state.record.Matches(virtualKey, alt))
    command = ID_HOTKEY_RECORD;
  else if (state.stop.Matches(virtualKey, alt))
    command = ID_HOTKEY_STOP;
  else if (state.logo.Matches(virtualKey, alt))
    command = ID_HOTKEY_LOGO;
  else if (state.clear.Matches(virtualKey, alt))
    command = ID_HOTKEY_CLEAR;
  else if (state.previous.Matches(virtualKey, alt))
    command = ID_HOTKEY_PREV;
  else if (state.next.Matches(virtualKey, alt))
    command = ID_HOTKEY_NEXT;
  if (!command) return CallNextHookEx(state.hook, code, virtualKey, keyData);
  // Posting only queues the command, so the keystroke does not wait for the window to carry it
  // out.
  PostMessage(state.window, WM_COMMAND, command, 0);
  // A nonzero result swallows the key: the focused window gets no key-down message for it.
  return 1;
}

// Callers may bind by ordinal, so the numbers must stay as they are. Ordinal 8 is left out on
// purpose of numbering only: the entries after it keep 9 to 15.
const win16::ExportDef kExports[] = {
    win16::Export(1, "WEP", &Wep),
    win16::Export(2, "HKSETRECHOTKEY", &HKSetRecHotkey),
    win16::Export(3, "HKSETPREVHOTKEY", &HKSetPrevHotkey),
    win16::Export(4, "LIBMAIN", &LibMain),
    win16::Export(5, "HKSETRECCTRLENABLED", &HKSetRecCtrlEnabled),
    win16::Export(6, "HKSETLOGOHOTKEY", &HKSetLogoHotkey),
    win16::Export(7, "HKSETRECORDINGSTATE", &HKSetRecordingState),
    win16::Export(9, "HKSETNEXTHOTKEY", &HKSetNextHotkey),
    win16::Export(10, "HKSETCLEARHOTKEY", &HKSetClearHotkey),
    win16::Export(11, "HKSETWINDOWHANDLE", &HKSetWindowHandle),
    win16::Export(12, "HKSETSTOPHOTKEY", &HKSetStopHotkey),
    win16::Export(13, "HKSETHANDLINGSTATE", &HKSetHandlingState),
    win16::Export(14, "HKKEYBOARDFILTER", &HKKeyboardFilter),
    win16::Export(15, "HKSETOLDKBDHOOK", &HKSetOldKbdHook),
};

}  // namespace

WIN16_LIBRARY(kExports, &LibMain, &Wep)
