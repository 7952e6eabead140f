// The recorded mouse cursor, drawn over the replayed picture on the window
// only; the off-screen picture never holds it.
#include <algorithm>
#include <cstring>

#include "device_mapping.h"
#include "replay.h"

namespace {

// One bit per pixel, so a 32-pixel row takes 4 bytes; NewShape rejects wider recorded rows.
constexpr int kMaskRowBytes = kCursorCell / 8;

// Both DCs in device coordinates without clipping while the cursor changes.
class FullAccess {
 public:
  // Drawing inside the bracket adds the window origin itself, since the recorded mapping is set
  // aside.
  FullAccess() {
    PlaybackState& s = Play();
    PushDeviceMapping(s.windowDc);
    PushDeviceMapping(s.offDc);
    SelectClipRgn(s.windowDc, s.fullRgn);
    SelectClipRgn(s.offDc, s.fullRgn);
  }
  // Pops in the reverse order of the pushes, then has SelectClipRegion replace fullRgn, so all
  // cursor drawing must finish before the bracket goes out of scope.
  ~FullAccess() {
    PlaybackState& s = Play();
    PopDeviceMapping(s.offDc);
    PopDeviceMapping(s.windowDc);
    SelectClipRegion();
  }
  // A copy would pop the same mappings a second time.
  FullAccess(const FullAccess&) = delete;
  FullAccess& operator=(const FullAccess&) = delete;
};

// Builds the image in workDc[3] from the off-screen background, the AND mask and the XOR mask,
// then copies it to the window in one step so no half-drawn cursor shows. An AND bit of 1 with an
// XOR bit of 0 keeps the background; 1 with 1 inverts it.
void Draw() {
  PlaybackState& s = Play();
  HDC compose = s.workDc[3];
  BitBlt(compose, s.trimLeft, s.trimTop, s.trimWidth, s.trimHeight, s.offDc, s.cursorX, s.cursorY, SRCCOPY);
  BitBlt(compose, s.trimLeft, s.trimTop, s.trimWidth, s.trimHeight, s.workDc[0], s.trimLeft, s.trimTop, SRCAND);
  BitBlt(compose, s.trimLeft, s.trimTop, s.trimWidth, s.trimHeight, s.workDc[1], s.trimLeft, s.trimTop, SRCINVERT);
  BitBlt(s.windowDc, s.cursorX + s.windowOrgX, s.cursorY + s.windowOrgY, s.trimWidth, s.trimHeight, compose,
         s.trimLeft, s.trimTop, SRCCOPY);
}

// Puts the off-screen picture back on the window over part of the image.
void Restore(int x, int y, int width, int height) {
  PlaybackState& s = Play();
  // A fully transparent shape is trimmed to zero size, and its strips end here.
  if (width <= 0 || height <= 0) return;
  BitBlt(s.windowDc, x + s.windowOrgX, y + s.windowOrgY, width, height, s.offDc, x, y, SRCCOPY);
}

void Erase() {
  PlaybackState& s = Play();
  Restore(s.cursorX, s.cursorY, s.trimWidth, s.trimHeight);
}

// Maps both points through the window DC's current mapping and sorts them, so corners may come in
// any order. Touching edges count: a cursor at 10 with width 5 is hit by a box starting at 15.
bool Hits(int x1, int y1, int x2, int y2) {
  PlaybackState& s = Play();
  if (!s.cursorShown) return false;
  POINT p[2] = {{static_cast<int16_t>(x1 - s.windowOrgX), static_cast<int16_t>(y1 - s.windowOrgY)},
                {static_cast<int16_t>(x2 - s.windowOrgX), static_cast<int16_t>(y2 - s.windowOrgY)}};
  LPtoDP(s.windowDc, p, 2);
  int left = std::min(p[0].x, p[1].x), right = std::max(p[0].x, p[1].x);
  int top = std::min(p[0].y, p[1].y), bottom = std::max(p[0].y, p[1].y);
  return right >= s.cursorX && s.cursorX + s.trimWidth >= left && bottom >= s.cursorY &&
         s.cursorY + s.trimHeight >= top;
}

// A mask of 0xFF tests eight pixels at once, a single bit tests one column.
bool Transparent(BYTE andBits, BYTE xorBits, BYTE mask) { return (andBits & mask) == mask && (xorBits & mask) == 0; }

}  // namespace

bool CursorHitsBox(int x, int y, int width, int height) { return Hits(x, y, x + width, y + height); }
bool CursorHitsCorners(int x1, int y1, int x2, int y2) { return Hits(x1, y1, x2, y2); }

// Erases with the current position and trim, so those must still describe the image on the window.
void CursorHide() {
  {
    FullAccess bracket;
    Erase();
  }
  Play().cursorShown = false;
}

// Draw takes its background from the off-screen picture, so showing a cursor that is already shown
// does not blend it with itself.
void CursorShow() {
  {
    FullAccess bracket;
    Draw();
  }
  Play().cursorShown = true;
}

void CursorRedraw() { CursorShow(); }

// The given point is the hot spot; what is stored is the corner of the trimmed image. With x 100,
// hotX 5 and trimLeft 2, cursorX becomes 97.
void CursorMove(int16_t x, int16_t y) {
  PlaybackState& s = Play();
  int16_t oldX = s.cursorX, oldY = s.cursorY;
  auto newX = static_cast<int16_t>(x - s.hotX + s.trimLeft);
  auto newY = static_cast<int16_t>(y - s.hotY + s.trimTop);
  if (!s.cursorShown) {
    s.cursorX = newX;
    s.cursorY = newY;
    return;
  }
  if (IsIconic(s.window)) return;
  FullAccess bracket;
  s.cursorX = newX;
  s.cursorY = newY;
  // The new image goes up before the old one is cleared, so the cursor does not blink out between
  // the two.
  Draw();
  int dx = newX - oldX, dy = newY - oldY;
  int w = s.trimWidth, h = s.trimHeight;
  // Without overlap the whole old rectangle is put back.
  if (dx >= w || -dx >= w || dy >= h || -dy >= h) {
    Restore(oldX, oldY, w, h);
    return;
  }
  // With overlap, only the uncovered strips are restored: a column strip for dx, then a row strip
  // for dy. Restoring more would wipe the new image. For w 10 and dx -3, the column strip is 3
  // wide and the row strip is the remaining 7.
  int rowLeft = oldX, rowWidth = w;
  if (dx > 0) {
    Restore(oldX, oldY, dx, h);
  } else if (dx < 0) {
    Restore(newX + w, oldY, -dx, h);
    rowWidth = w + dx;
  }
  if (dy > 0)
    Restore(rowLeft, oldY, rowWidth, dy);
  else if (dy < 0)
    Restore(rowLeft, newY + h, rowWidth, -dy);
}

namespace {

// Takes the masks from the current bits, pads them to the full cell, trims transparent edges and
// loads them into the work DCs that Draw reads.
WORD NewShape(Replay& r) {
  PlaybackState& s = Play();
  BoxValues box = r.in.ReadBox();
  WORD rowBytes = r.in.ReadSmall();
  if (WORD e = r.ReadResult()) return e;
  int height = box.d;
  // The masks must fit the 32 x 32 cell and the bytes assembled for them.
  DWORD need = 2 * DWORD(rowBytes) * DWORD(std::max(height, 0));
  // Both masks must lie inside the received bits before the copies below read them; 32 rows of 4
  // bytes need 256 bytes.
  if (height < 0 || height > kCursorCell || rowBytes > kMaskRowBytes || need > s.bitsOffset ||
      need > CurrentBitsCapacity())
    return kPlayBadRecord;
  // Must come before the trim and position change, because Erase uses the old rectangle.
  if (s.cursorShown && !r.iconic) CursorHide();

  // The masks as 32-pixel rows; what the shape leaves out is transparent.
  BYTE andMask[kCursorCell][kMaskRowBytes];
  BYTE xorMask[kCursorCell][kMaskRowBytes];
  std::memset(andMask, 0xFF, sizeof andMask);
  std::memset(xorMask, 0, sizeof xorMask);
  const BYTE* bits = s.currentBits;
  // All AND rows come first, followed by all XOR rows.
  for (int y = 0; y < height; ++y) {
    std::memcpy(andMask[y], bits + y * rowBytes, rowBytes);
    std::memcpy(xorMask[y], bits + (height + y) * rowBytes, rowBytes);
  }
  auto rowTransparent = [&](int y) {
    for (int i = 0; i < kMaskRowBytes; ++i)
      if (!Transparent(andMask[y][i], xorMask[y][i], 0xFF)) return false;
    return true;
  };
  int top = 0, bottom = height;
  while (top < height && rowTransparent(top)) ++top;
  while (bottom > top && rowTransparent(bottom - 1)) --bottom;
  BYTE andAll[kMaskRowBytes], xorAll[kMaskRowBytes];
  std::memset(andAll, 0xFF, sizeof andAll);
  std::memset(xorAll, 0, sizeof xorAll);
  // Folds the rows together, so a column counts as transparent only if it is so in every row.
  for (int y = top; y < bottom; ++y)
    for (int i = 0; i < kMaskRowBytes; ++i) {
      andAll[i] &= andMask[y][i];
      xorAll[i] |= xorMask[y][i];
    }
  auto columnTransparent = [&](int x) {
    // The high bit is the leftmost pixel: x 10 is bit 0x20 of byte 1.
    auto bit = static_cast<BYTE>(0x80 >> (x % 8));
    return Transparent(andAll[x / 8], xorAll[x / 8], bit);
  };
  int left = 0, right = rowBytes * 8;
  while (left < right && columnTransparent(left)) ++left;
  while (right > left && columnTransparent(right - 1)) --right;

  HBITMAP staging = s.workBitmap[2];
  PatBlt(s.workDc[2], 0, 0, kCursorCell, kCursorCell, WHITENESS);
  SetBitmapBits(staging, sizeof andMask, andMask);
  BitBlt(s.workDc[0], 0, 0, kCursorCell, kCursorCell, s.workDc[2], 0, 0, SRCCOPY);
  PatBlt(s.workDc[2], 0, 0, kCursorCell, kCursorCell, BLACKNESS);
  SetBitmapBits(staging, sizeof xorMask, xorMask);
  BitBlt(s.workDc[1], 0, 0, kCursorCell, kCursorCell, s.workDc[2], 0, 0, SRCCOPY);

  // Recovers the hot spot's position from the old values before they are overwritten, so the
  // pointer stays put when the shape changes.
  int pointX = s.cursorX + s.hotX - s.trimLeft;
  int pointY = s.cursorY + s.hotY - s.trimTop;
  s.hotX = box.a;
  s.hotY = box.b;
  s.trimLeft = static_cast<int16_t>(left);
  s.trimTop = static_cast<int16_t>(top);
  s.trimWidth = static_cast<int16_t>(right - left);
  s.trimHeight = static_cast<int16_t>(bottom - top);
  s.cursorX = static_cast<int16_t>(pointX - s.hotX + s.trimLeft);
  s.cursorY = static_cast<int16_t>(pointY - s.hotY + s.trimTop);
  if (!r.iconic) CursorShow();
  ReleaseLargeBuffer();
  return kPlayOk;
}

}  // namespace

WORD ReplayCursor(Replay& r, BYTE op) {
  PlaybackState& s = Play();
  switch (op) {
    case 56:
      return NewShape(r);
    case 57:
      if (!r.iconic && s.cursorShown) CursorHide();
      return kPlayOk;
    case 58: {
      BYTE raw[4];
      if (!r.in.ReadRaw(raw, sizeof raw)) return r.ReadResult();
      // Low byte first: 0x2C, 0x01 gives 300.
      auto x = static_cast<WORD>(raw[0] | raw[1] << 8);
      auto y = static_cast<WORD>(raw[2] | raw[3] << 8);
      PbSetCursorPos(MAKELONG(x, y));
      return kPlayOk;
    }
  }
  return kPlayBadRecord;
}
