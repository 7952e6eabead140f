// KGRENDR1's single playback state and the operations its parts share.
#pragma once

#include <win16.h>

#include <cstddef>
#include <vector>

#include "codec_state.h"
#include "stream_limits.h"
#include "timer_list.h"

constexpr size_t kRecordBufferSize = 5620;
constexpr size_t kFixedBitsSize = 5620;
constexpr int kCachedBrushes = 12;
constexpr int kWorkDcs = 4;
constexpr int kCursorCell = 32;
constexpr DWORD kTickPeriod = 50;

// PLAYRECORD's results.
constexpr WORD kPlayOk = 0;
constexpr WORD kPlayOutOfMemory = 201;
constexpr WORD kPlayNoObject = 202;
constexpr WORD kPlayBadRecord = 203;

// Largest DIB, saved area or bits bitmap a record may ask for, in pixels.
// Larger ones come only from damaged movies and would exhaust memory.

// The yield procedure PLAYRECORD calls between records when the tick is set.
using PlayYieldProc = win16::Proc<void(DWORD argument)>;

// The current DIB: header, colour table and what the header records said.
struct DibHeader {
  BITMAPINFOHEADER header;
  BYTE colours[256 * 4];
};

struct PlaybackState {
  // Surfaces.
  HWND window;
  HDC windowDc;
  HDC offDc;  // non-zero while a playback runs
  HBITMAP offBitmap;
  HDC saveDc;
  HBITMAP savedBitmap;
  HBITMAP saveDisplaced;
  HDC bitsDc;
  HBITMAP bitsBitmap;
  HDC workDc[kWorkDcs];
  HBITMAP workBitmap[kWorkDcs];
  HDC displayDc;
  int16_t movieWidth;
  int16_t movieHeight;
  int16_t windowOrgX;
  int16_t windowOrgY;

  // Palettes.
  WORD devicePaletteSize;
  LOGPALETTE* sysPalCopy;
  HPALETTE sysPalette;
  LOGPALETTE* moviePalCopy;
  HPALETTE moviePalette;
  HPALETTE defaultPalette;

  // Regions.
  HRGN scratchRgn;
  HRGN paintRgn;
  HRGN clipRgn;
  HRGN fullRgn;

  // Buffers. The record buffer lives as long as the library.
  BYTE recordBuffer[kRecordBufferSize];
  BYTE* fixedBits;
  BYTE* largeBits;
  DWORD largeSize;
  BYTE* currentBits;
  DWORD bitsOffset;
  DibHeader dib;
  WORD dibUsage;
  WORD dibColourCount;
  WORD dibBitCount;
  DWORD dibImageBytes;  // what the drawing records read from the bits buffer
  bool dibValid;

  // Drawing objects and colours.
  HFONT font;
  bool penShared;
  bool brushShared;
  HBRUSH cachedBrush[kCachedBrushes];
  HBRUSH blackBrush;
  HBRUSH whiteBrush;
  HPEN blackPen;
  HPEN whitePen;
  LOGPEN penTemplate;
  LOGBRUSH brushTemplate;
  COLORREF textColour;
  COLORREF bkColour;
  bool displayMono;
  bool monoRequested;
  bool needsBlackOnWhite;
  bool blackOnWhite;
  int16_t fontEscapement;
  POINT currentPos;

  // Polygon accumulation (records 18, 19, 73).
  bool polyActive;
  WORD polyTotal;
  WORD polyReceived;
  RECT polyBounds;
  BYTE polyOpcode;
  std::vector<int> polyCounts;  // points per polygon of record 73
  // Region-list accumulation (records 71, 72).
  bool rgnActive;
  BYTE rgnOpcode;
  WORD rgnTotal;
  WORD rgnReceived;

  // Recorded cursor.
  bool cursorShown;
  int16_t cursorX;  // image position, movie coordinates
  int16_t cursorY;
  int16_t hotX;
  int16_t hotY;
  int16_t trimLeft;
  int16_t trimTop;
  int16_t trimWidth;
  int16_t trimHeight;

  // Host binding.
  LONG oldWndProc;

  RecordCodecState codec;
  TimerList timers;
  DWORD lastCountDown = 0;  // when the timer list was last counted down
};

// The tick word and its timer-list entry, with the event procedures of
// PLAYCONTROLRECORD.
struct PlayTickBlock {
  WORD tick;
  FARPROC keyboardEventProc;
  FARPROC mouseEventProc;
  TimerEntry entry;
};

PlaybackState& Play();
PlayTickBlock& PlayTick();

// Exports.
HDC StartPlay(HWND window, int16_t width, int16_t height, int16_t mono, DWORD* outValue,
              LPBYTE* outBuffer, HDC dc);
void StopPlay();
void PbSetCursorPos(DWORD point);
WORD PlayRecord(DWORD chunk, WORD length, PlayYieldProc yield, DWORD yieldArgument);
void PlayBeginPaint();
void PlayEndPaint();
WORD PlayControlRecord(WORD type, const WORD* words);
void SetPlayWindowOrg(int16_t x, int16_t y);
LRESULT PlayWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int PlaybackLibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine);
int PlaybackWep(int exitType);
void PlayTickProc(TimerEntry* entry);

// Shared steps of the records.
// Offsets the clip region by the window origin into the window DC, and
// selects it into the off-screen DC.
void SelectClipRegion();
// The fill form and the restore form of the black-on-white step.
void BlackOnWhiteFill();
// Puts a DC into the state a recording starts from.
void PutRecordedDefaults(HDC dc);
void RestoreRecordedColours();
// Frees the large buffer; the fixed buffer becomes current again.
void ReleaseLargeBuffer();
DWORD CurrentBitsCapacity();

// Recorded cursor.
bool CursorHitsBox(int x, int y, int width, int height);
bool CursorHitsCorners(int x1, int y1, int x2, int y2);
void CursorHide();
void CursorShow();
void CursorMove(int16_t x, int16_t y);
void CursorRedraw();
