// KGRENDR1's interface: starting and ending a playback, the host's drawing
// bracket, the window subclass and the event records.
#include <cstring>

#include "device_mapping.h"
#include "global_memory.h"
#include "playback_state.h"

namespace {

// The one playback of the library. StartPlay fills it and StopPlay clears it, and a non-zero offDc
// marks it as running.
PlaybackState g_play;
// Its timer entry is linked into g_play.timers by address, so it has to outlive its place in that
// list.
PlayTickBlock g_tick;

// The static colours of a 256-entry system palette are entries 0-9 and 246-255.
constexpr WORD kFullPalette = 256;
constexpr WORD kFirstFreeEntry = 10;
constexpr WORD kFreeEntries = 236;

// A palette takes 4 bytes of header and 4 per entry, so 256 entries need 1028 bytes. Returns null
// when memory runs out; the block is freed with GlobalFreeLocked.
LOGPALETTE* NewLogPalette(WORD entries) {
  auto* p = static_cast<LOGPALETTE*>(GlobalAllocLocked(4 + 4 * DWORD(entries)));
  if (!p) return nullptr;
  p->palVersion = 0x300;
  p->palNumEntries = entries;
  return p;
}

// A device that reports no palette entries counts as success and leaves both palette fields unset.
// On failure, what was already made stays in the state for StopPlay to free.
bool MakeSystemPaletteCopy(PlaybackState& s) {
  s.devicePaletteSize = static_cast<WORD>(GetDeviceCaps(s.displayDc, SIZEPALETTE));
  if (s.devicePaletteSize == 0) return true;
  s.sysPalCopy = NewLogPalette(s.devicePaletteSize);
  if (!s.sysPalCopy) return false;
  GetSystemPaletteEntries(s.displayDc, 0, s.devicePaletteSize, s.sysPalCopy->palPalEntry);
  // Clears entries 10 to 245 and keeps the static colours at both ends. Palettes of other sizes
  // are copied whole.
  if (s.devicePaletteSize == kFullPalette)
    std::memset(&s.sysPalCopy->palPalEntry[kFirstFreeEntry], 0, kFreeEntries * sizeof(PALETTEENTRY));
  s.sysPalette = CreatePalette(s.sysPalCopy);
  if (!s.sysPalette) return false;
  SelectPalette(s.displayDc, s.sysPalette, FALSE);
  return true;
}

// Stops at the first failure and leaves the finished objects in the state; StartPlay then calls
// StopPlay, which deletes those that exist.
bool MakeSurfaces(PlaybackState& s) {
  s.saveDc = CreateCompatibleDC(s.windowDc);
  if (!s.saveDc) return false;
  for (int i = 0; i < kWorkDcs; ++i) {
    s.workDc[i] = CreateCompatibleDC(s.windowDc);
    if (!s.workDc[i]) return false;
    // A bitmap compatible with a fresh memory DC is monochrome.
    HDC like = i < 3 ? s.workDc[i] : s.windowDc;
    // Work bitmaps 0 to 2 are monochrome, and number 3 has the colour format of the window.
    s.workBitmap[i] = CreateCompatibleBitmap(like, kCursorCell, kCursorCell);
    if (!s.workBitmap[i]) return false;
    SelectObject(s.workDc[i], s.workBitmap[i]);
  }
  s.offDc = CreateCompatibleDC(s.windowDc);
  if (!s.offDc) return false;
  s.offBitmap = CreateCompatibleBitmap(s.windowDc, s.movieWidth, s.movieHeight);
  if (!s.offBitmap) return false;
  s.scratchRgn = CreateRectRgn(0, 0, 0, 0);
  s.paintRgn = CreateRectRgn(0, 0, 0, 0);
  s.clipRgn = CreateRectRgn(0, 0, 0, 0);
  s.fullRgn = CreateRectRgn(-10000, -10000, 10000, 10000);
  if (!s.scratchRgn || !s.paintRgn || !s.clipRgn || !s.fullRgn) return false;
  s.fixedBits = static_cast<BYTE*>(GlobalAllocLocked(kFixedBitsSize));
  if (!s.fixedBits) return false;
  s.currentBits = s.fixedBits;
  return true;
}

// Zeroing the handle lets StopPlay run after a partial start, or twice, without deleting anything
// a second time.
void DeleteIf(HGDIOBJ& h) {
  if (h) DeleteObject(h);
  h = 0;
}

void DeleteDcIf(HDC& h) {
  if (h) DeleteDC(h);
  h = 0;
}

}  // namespace

PlaybackState& Play() { return g_play; }
PlayTickBlock& PlayTick() { return g_tick; }

// Returns the off-screen DC, or 0 when a playback is already running or a resource is lacking. The
// caller writes its records into the buffer returned through outBuffer before each PlayRecord.
HDC StartPlay(HWND window, int16_t width, int16_t height, int16_t mono, DWORD* outValue,
              LPBYTE* outBuffer, HDC dc) {
  PlaybackState& s = g_play;
  if (s.offDc) return 0;
  s.movieWidth = width;
  s.movieHeight = height;
  g_tick.entry.period = kTickPeriod;
  g_tick.entry.callback = &PlayTickProc;
  TimerInsert(s.timers, &g_tick.entry);
  s.lastCountDown = GetTickCount();
  s.window = window;
  s.defaultPalette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  s.displayDc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  bool ok = s.displayDc != 0;
  if (ok && (GetDeviceCaps(s.displayDc, RASTERCAPS) & RC_PALETTE)) ok = MakeSystemPaletteCopy(s);
  if (ok) {
    s.windowDc = dc ? dc : GetDC(window);
    ok = s.windowDc != 0;
  }
  // A DC that keeps its state (a class or own DC) may still hold what the
  // last movie left in it; the stream starts from the recorded defaults.
  if (ok) {
    PutRecordedDefaults(s.windowDc);
    SetViewportOrg(s.windowDc, s.windowOrgX, s.windowOrgY);  // as record 32 places it
  }
  ok = ok && MakeSurfaces(s);
  if (!ok) {
    StopPlay();
    return 0;
  }
  // Mono means one bit in one plane: 1 x 1 = 1, while 8 x 1 or 1 x 4 is colour.
  s.displayMono = GetDeviceCaps(s.windowDc, BITSPIXEL) * GetDeviceCaps(s.windowDc, PLANES) == 1;
  s.monoRequested = mono == 1;
  s.blackBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  s.whiteBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  s.blackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  s.whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  SelectObject(s.offDc, s.offBitmap);
  PatBlt(s.workDc[0], 0, 0, kCursorCell, kCursorCell, WHITENESS);
  PatBlt(s.workDc[1], 0, 0, kCursorCell, kCursorCell, BLACKNESS);
  s.cursorX = 0;
  s.cursorY = 0;
  if (outValue) *outValue = 0;
  if (outBuffer) *outBuffer = s.recordBuffer;
  // Subclassing comes last, when nothing can fail any more, so a failed start never touches the
  // window procedure.
  if (window) s.oldWndProc = SetWindowLong(window, GWL_WNDPROC, WNDPROC(&PlayWndProc));
  return s.offDc;
}

// Also cleans up after a failed StartPlay, so each step must cope with fields that were never set.
// The memory DCs go before their bitmaps, because a bitmap still selected into a DC cannot be
// deleted.
void StopPlay() {
  PlaybackState& s = g_play;
  TimerRemove(s.timers, &g_tick.entry);
  DeleteDcIf(s.saveDc);
  for (HDC& d : s.workDc) DeleteDcIf(d);
  DeleteDcIf(s.offDc);
  DeleteDcIf(s.bitsDc);
  DeleteDcIf(s.displayDc);
  if (s.windowDc) {
    // Stock objects push the movie's brush, pen and font out of the window DC. The displaced brush
    // and pen are deleted here unless marked shared; the font is deleted through s.font below.
    HGDIOBJ brush = SelectObject(s.windowDc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ pen = SelectObject(s.windowDc, GetStockObject(BLACK_PEN));
    SelectObject(s.windowDc, GetStockObject(SYSTEM_FONT));
    if (brush && !s.brushShared) DeleteObject(brush);
    if (pen && !s.penShared) DeleteObject(pen);
  }
  DeleteIf(s.font);
  for (HBITMAP& b : s.workBitmap) DeleteIf(b);
  DeleteIf(s.offBitmap);
  DeleteIf(s.savedBitmap);
  s.saveDisplaced = 0;
  DeleteIf(s.bitsBitmap);
  DeleteIf(s.scratchRgn);
  DeleteIf(s.paintRgn);
  DeleteIf(s.clipRgn);
  DeleteIf(s.fullRgn);
  GlobalFreeLocked(s.fixedBits);
  s.fixedBits = nullptr;
  ReleaseLargeBuffer();
  s.currentBits = nullptr;
  GlobalFreeLocked(s.sysPalCopy);
  s.sysPalCopy = nullptr;
  GlobalFreeLocked(s.moviePalCopy);
  s.moviePalCopy = nullptr;
  // The default palette replaces the movie's in the window DC before the movie palette is deleted.
  if (s.windowDc) SelectPalette(s.windowDc, s.defaultPalette, FALSE);
  DeleteIf(s.moviePalette);
  DeleteIf(s.sysPalette);
  if (s.window && s.oldWndProc) SetWindowLong(s.window, GWL_WNDPROC, s.oldWndProc);
  s.oldWndProc = 0;
  s.window = 0;
  s.windowDc = 0;
  s.defaultPalette = 0;
  s.devicePaletteSize = 0;
  s.blackBrush = s.whiteBrush = 0;
  s.blackPen = s.whitePen = 0;
  for (HBRUSH& b : s.cachedBrush) DeleteIf(b);
  s.penShared = false;
  s.brushShared = false;
  s.polyCounts.clear();
  s.polyActive = false;
  s.rgnActive = false;
  s.bitsOffset = 0;
  s.dibValid = false;
  CodecRelease(&s.codec);
  s.codec.subHeap = nullptr;
  s.codec.scratch = nullptr;
}

// Only stores the origin; StartPlay and PlayEndPaint apply it. StopPlay leaves it alone, so it may
// be set before a playback starts.
void SetPlayWindowOrg(int16_t x, int16_t y) {
  g_play.windowOrgX = x;
  g_play.windowOrgY = y;
}

// Opens the host's drawing bracket: saves the mapping of both DCs and widens their clipping.
// PlayEndPaint must follow, or the mapping stack stays unbalanced.
void PlayBeginPaint() {
  PlaybackState& s = g_play;
  if (!s.offDc) return;
  PushDeviceMapping(s.windowDc);
  PushDeviceMapping(s.offDc);
  SelectClipRgn(s.windowDc, s.fullRgn);
  SelectClipRgn(s.offDc, s.fullRgn);
}

void PlayEndPaint() {
  PlaybackState& s = g_play;
  if (!s.offDc) return;
  // Popped in the reverse order of the pushes.
  PopDeviceMapping(s.offDc);
  PopDeviceMapping(s.windowDc);
  SelectClipRegion();
  // The window follows the off-screen origin, shifted by the window origin: (-10, 5) with (20, 30)
  // gives (10, 35). The casts keep negative halves negative, as 65526 stands for -10.
  DWORD org = GetViewportOrg(s.offDc);
  SetViewportOrg(s.windowDc, static_cast<int16_t>(LOWORD(org)) + s.windowOrgX,
                 static_cast<int16_t>(HIWORD(org)) + s.windowOrgY);
  if (s.cursorShown) CursorRedraw();
}

void PbSetCursorPos(DWORD point) {
  CursorMove(static_cast<int16_t>(LOWORD(point)), static_cast<int16_t>(HIWORD(point)));
}

LRESULT PlayWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PlaybackState& s = g_play;
  // For WM_PALETTECHANGED, wParam names the window that caused the change. Answering its own
  // change would make the window realize its palette again and again.
  if (message == WM_QUERYNEWPALETTE || (message == WM_PALETTECHANGED && wParam != hwnd)) {
    if (!s.moviePalette) return 0;
    SelectPalette(s.offDc, s.moviePalette, FALSE);
    SelectPalette(s.windowDc, s.moviePalette, FALSE);
    return static_cast<LRESULT>(RealizePalette(s.windowDc));
  }
  if (message == WM_PALETTECHANGED) return 0;
  return CallWindowProc(s.oldWndProc, hwnd, message, wParam, lParam);
}

namespace {

using KeyboardEventProc = win16::Proc<WORD(WORD key, WORD scan, DWORD extra)>;
using MouseEventProc = win16::Proc<WORD(WORD state, WORD dx, WORD dy, WORD buttons, DWORD extra)>;

constexpr WORD kKeyboardRecord = 62;
constexpr WORD kMouseRecord = 63;
constexpr WORD kMoveFlag = 0x0001;

}  // namespace

// Returns 0 if no event procedure is set, otherwise that procedure's result. Other types give type
// - 63 as a WORD: 64 gives 1, and 10 wraps to 65483.
WORD PlayControlRecord(WORD type, const WORD* words) {
  if (type == kKeyboardRecord) {
    if (!g_tick.keyboardEventProc) return 0;
    return KeyboardEventProc(g_tick.keyboardEventProc)(words[0], words[1], 0);
  }
  if (type == kMouseRecord) {
    if (!g_tick.mouseEventProc) return 0;
    POINT now;
    GetCursorPos(&now);
    auto x = static_cast<int16_t>(words[1]);
    auto y = static_cast<int16_t>(words[2]);
    // The recorded position is absolute, so the cursor is placed directly. The event then goes out
    // with no movement and its move flag cleared: a state of 3 becomes 2.
    if (now.x != x || now.y != y) SetCursorPos(x, y);
    return MouseEventProc(g_tick.mouseEventProc)(static_cast<WORD>(words[0] & ~kMoveFlag), 0, 0, words[3], 0);
  }
  return static_cast<WORD>(type - 63);
}

// Puts its own entry back into the list, so that the tick comes round again.
void PlayTickProc(TimerEntry* entry) {
  g_tick.tick = 1;
  TimerInsert(g_play.timers, entry);
}

int PlaybackLibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }
int PlaybackWep(int) { return 1; }
