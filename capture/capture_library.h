// KGCAPTR1's state and the operations its parts share: the client table,
// chunk delivery and its rules, hold back, notifications, the cursor report
// and the tick.
#pragma once

#include <win16.h>

#include "capture_client.h"
#include "codec_state.h"
#include "device_mapping.h"
#include "drawing_state.h"
#include "patching.h"
#include "record_writer.h"
#include "timer_list.h"

constexpr int kMaxClients = 4;
// Record bytes after which a record's end delivers the chunk (500 bytes
// with the length word).
constexpr WORD kFlushThreshold = 498;
// Period of the tick entry in the timer list, in milliseconds.
constexpr DWORD kTickPeriod = 54;
constexpr UINT kTimerInterval = 55;

constexpr BYTE kOpCursorPosition = 58;
constexpr BYTE kOpReset = 59;

struct ClientEntry {
  CaptureCursorProc cursorProc;
  CaptureWriteProc writeProc;
  CaptureNotifyProc notifyProc;
  int16_t id;  // 1 to 4; 0 when free
  LPVOID clientData;
};

enum class FaceNames { None, Windows30, Windows31 };

struct CaptureLibrary {
  ClientEntry clients[kMaxClients] = {};
  int count = 0;

  RecordCodecState codec = {};
  RecordWriter writer{codec};
  int holdBack = 0;  // nesting count; deliveries wait while above 0
  bool flushAlways = false;
  WORD savedTick = 0;
  int handlerDepth = -1;  // -1: no intercepted call is running
  bool cursorShapeRecording = false;
  FaceNames faceNames = FaceNames::None;
  bool mode2 = false;
  POINT lastCursor = {0, 0};

  UINT timerId = 0;
  FARPROC previousHooks[3] = {};

  HDC screenDC = 0;
  HDC workDC = 0;
  HBITMAP colourBitmap = 0;
  HBITMAP monoBitmap = 0;
  HGDIOBJ workDCBitmap = 0;  // what the work DC had before the colour bitmap
  WORD screenDevice = 0;     // device identity of the display

  // Entry-point patching. GDI's data selector is kept for the library's life.
  PatchSlot patches[kPatchSlots] = {};
  bool patchFailed = false;
  WORD gdiDataSelector = 0;

  // What the stream last said about the drawing state.
  DrawingState state = {};
  SolidSlots solid = {};
  PaletteCopy palette = {};
  POINT lastLineEnd = {0, 0};

  // The bitmap work buffer, grown to the largest size needed.
  BYTE* workBuffer = nullptr;
  DWORD workBufferSize = 0;
  // The working DIB header with room for 256 colour entries.
  alignas(4) BYTE dibHeader[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)] = {};

  // The library's timer list, counted down by the 55 ms timer.
  TimerList timers;
  DWORD lastCountDown = 0;

  FARPROC mouseEventProc;
  FARPROC keyboardEventProc;
};

// The tick word and its timer-list entry, kept apart from the rest.
struct TickBlock {
  WORD tick;
  TimerEntry entry;
};

CaptureLibrary& Lib();
TickBlock& Tick();

// Exported operations.
int16_t StartRecord(CaptureClient* client);
void StopRecord(int16_t id);
void Periodic();
void CheckBroadcast();
void SetFlushAlways();
void ResetFlushAlways();
void SetCursorRecord(int16_t flag);

// Internal operations of the library's other parts.
void FlushChunk(WORD flag);
// Begins a record in the chunk buffer (see RecordWriter::BeginRecord).
BOOL BeginRecord(BYTE opcode, size_t maxBytes = kSmallRecordBound);
// The end of a record: the delivery rules.
void EndRecord();
void HoldBack();
void ReleaseHoldBack();
void Notify(WORD code);
// Reports the cursor position when it moved since the last report.
void CursorReport();
// The 55 ms timer's work: counts the timer list down by the time elapsed
// since the last count, then the periodic work.
void TimerTick();
