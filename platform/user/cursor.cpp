// Cursors and icons: the system's shapes and the current cursor.
#include "user_internal.h"

namespace win16::user {
namespace {

// System cursors and icons are fixed handles keyed by their ids.
constexpr HCURSOR kSystemCursorBase = 0x7000;
constexpr HICON kSystemIconBase = 0x7100;

struct Cursors {
  HCURSOR current = 0;
  int showCount = 0;
};

Cursors& C() {
  static Cursors* c = new Cursors;
  return *c;
}

int SystemCursorIndex(WORD id) {
  static const WORD kIds[] = {32512, 32513, 32514, 32515, 32516, 32640,
                              32641, 32642, 32643, 32644, 32645};
  for (int i = 0; i < static_cast<int>(std::size(kIds)); ++i)
    if (kIds[i] == id) return i;
  return -1;
}

}  // namespace

HCURSOR ArrowCursor() { return kSystemCursorBase; }

void ResetCursors() { C() = Cursors{}; }

}  // namespace win16::user

using namespace win16::user;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (!instance && IS_INTRESOURCE(name)) {
    int i = SystemCursorIndex(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
    return i < 0 ? 0 : static_cast<HCURSOR>(kSystemCursorBase + i);
  }
  return 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  Cursors& c = C();
  HCURSOR old = c.current;
  c.current = cursor;
  return old;
}

HCURSOR GetCursor() { return C().current; }

int ShowCursor(BOOL show) {
  Cursors& c = C();
  c.showCount += show ? 1 : -1;
  return c.showCount;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!instance && IS_INTRESOURCE(name)) {
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    if (id >= 32512 && id <= 32516) return static_cast<HICON>(kSystemIconBase + id - 32512);
  }
  return 0;
}
