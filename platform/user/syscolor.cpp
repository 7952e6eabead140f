// System colours: the default Windows 3.1 scheme.
#include <array>

#include "user_internal.h"

namespace win16::user {
namespace {

constexpr std::array<COLORREF, COLOR_ENDCOLORS + 1> kDefaults = {
    RGB(192, 192, 192),  // scroll bar
    RGB(192, 192, 192),  // background
    RGB(0, 0, 128),      // active caption
    RGB(255, 255, 255),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(255, 255, 255),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
};

std::array<COLORREF, COLOR_ENDCOLORS + 1>& Colors() {
  static auto* c = new std::array<COLORREF, COLOR_ENDCOLORS + 1>(kDefaults);
  return *c;
}

std::vector<UINT>& Beeps() {
  static auto* b = new std::vector<UINT>;
  return *b;
}

void ResetColors() {
  Colors() = kDefaults;
  Beeps().clear();
}

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetColors);
  return true;
}();

}  // namespace

void MessageBeepImpl(UINT type) { Beeps().push_back(type); }

std::vector<UINT> BeepLog() { return Beeps(); }

}  // namespace win16::user

using namespace win16::user;

COLORREF GetSysColor(int index) {
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return Colors()[index];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] <= COLOR_ENDCOLORS) Colors()[indexes[i]] = colors[i];
  SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  InvalidateRect(0, nullptr, TRUE);
}

void MessageBeep(UINT type) { win16::CallExport<&MessageBeepImpl>(type); }

UINT GetFreeSystemResources(UINT) { return 80; }

BOOL ExitWindows(DWORD, UINT) { return FALSE; }
