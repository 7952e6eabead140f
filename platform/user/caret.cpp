// The caret: one for the whole system, owned by the window that made it.
#include "dialogs_internal.h"
#include "win16/gdi.h"

namespace win16::user {
namespace {

struct Caret {
  HWND owner = 0;
  HBITMAP bitmap = 0;
  int width = 0, height = 0;
  POINT pos{};
  int hideLevel = 1;  // a new caret is hidden until shown
  UINT blinkTime = 530;
  bool on = false;  // inverted on the screen now
};

Caret& C() {
  static Caret c;
  return c;
}

void ResetCaret() { C() = Caret{}; }

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetCaret);
  return true;
}();

// The caret is the inverse of what is under it: drawing it twice takes it
// away. It stays on while shown (no blinking, so screens repeat).
void Invert(Caret& c) {
  if (!c.owner || !IsWindow(c.owner)) return;
  HDC dc = GetDC(c.owner);
  if (!dc) return;
  PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  ReleaseDC(c.owner, dc);
}

void Off(Caret& c) {
  if (!c.on) return;
  c.on = false;
  Invert(c);
}

void On(Caret& c) {
  if (c.on || !c.owner || c.hideLevel != 0 || !IsWindowVisible(c.owner)) return;
  c.on = true;
  Invert(c);
}

}  // namespace

CaretState GetCaretState() {
  Caret& c = C();
  if (c.owner && !IsWindow(c.owner)) c = Caret{0, 0, 0, 0, {}, 1, c.blinkTime};
  return CaretState{c.owner, c.width, c.height, c.pos, c.owner ? c.hideLevel : 1};
}

}  // namespace win16::user

using namespace win16::user;

void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(hwnd)) return;
  Caret& c = C();
  Off(c);
  UINT blink = c.blinkTime;
  c = Caret{};
  c.blinkTime = blink;
  c.owner = hwnd;
  c.bitmap = bitmap;
  // Zero sizes mean the border's width and height.
  c.width = width ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height ? height : GetSystemMetrics(SM_CYBORDER);
}

void DestroyCaret() {
  Caret& c = C();
  Off(c);
  UINT blink = c.blinkTime;
  c = Caret{};
  c.blinkTime = blink;
}

void HideCaret(HWND hwnd) {
  Caret& c = C();
  if (!c.owner || (hwnd && hwnd != c.owner)) return;
  Off(c);
  ++c.hideLevel;
}

void ShowCaret(HWND hwnd) {
  Caret& c = C();
  if (!c.owner || (hwnd && hwnd != c.owner) || c.hideLevel == 0) return;
  --c.hideLevel;
  On(c);
}

void SetCaretPos(int x, int y) {
  Caret& c = C();
  if (!c.owner) return;
  bool was = c.on;
  Off(c);
  c.pos = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  if (was) On(c);
}

void GetCaretPos(LPPOINT point) {
  if (point) *point = C().pos;
}

void SetCaretBlinkTime(UINT ms) { C().blinkTime = ms; }

UINT GetCaretBlinkTime() { return C().blinkTime; }
