// Chunk delivery: when the buffered records go to the clients.
#include <win16/bytes.h>

#include "capture_library.h"
#include "system_link.h"

namespace {

// The tick word moved on by more than one since the last delivery; a saved
// value of 0 (just delivered) first takes the current tick.
bool TickMoved(CaptureLibrary& lib) {
  WORD tick = Tick().tick;
  if (lib.savedTick == 0) {
    lib.savedTick = tick;
    return false;
  }
  return static_cast<WORD>(tick - lib.savedTick) > 1;
}

}  // namespace

void FlushChunk(WORD flag) {
  CaptureLibrary& lib = Lib();
  lib.writer.Seal();
  // An empty chunk is delivered with length 0, so no stale length word is
  // ever taken for records.
  WORD length = lib.writer.Empty() ? 0 : static_cast<WORD>(lib.writer.RecordBytes() + 2);
  for (int i = 0; i < lib.count; ++i) {
    const ClientEntry& c = lib.clients[i];
    if (c.writeProc) c.writeProc(c.clientData, lib.writer.Chunk(), length, flag);
  }
  lib.writer.Clear();
  lib.savedTick = flag == 1 ? 0 : Tick().tick;
}

BOOL BeginRecord(BYTE opcode, size_t maxBytes) { return Lib().writer.BeginRecord(opcode, maxBytes); }

void EndRecord() {
  CaptureLibrary& lib = Lib();
  if (lib.holdBack > 0) {
    if (lib.savedTick == 0) lib.savedTick = Tick().tick;
    return;
  }
  if (lib.flushAlways) {
    FlushChunk(1);
    return;
  }
  if (lib.writer.RecordBytes() > kFlushThreshold) {
    FlushChunk(0);
    return;
  }
  if (TickMoved(lib)) FlushChunk(1);
}

void HoldBack() { ++Lib().holdBack; }

void ReleaseHoldBack() {
  CaptureLibrary& lib = Lib();
  if (lib.holdBack > 0) --lib.holdBack;
  // An inner release must not split what an outer hold keeps together.
  if (lib.holdBack == 0 && lib.flushAlways) FlushChunk(1);
}

void CheckBroadcast() {
  CaptureLibrary& lib = Lib();
  if (lib.flushAlways || TickMoved(lib)) FlushChunk(1);
}

void SetFlushAlways() {
  Lib().flushAlways = true;
  CheckBroadcast();
}

void ResetFlushAlways() { Lib().flushAlways = false; }

void Notify(WORD code) {
  CaptureLibrary& lib = Lib();
  for (int i = 0; i < lib.count; ++i) {
    const ClientEntry& c = lib.clients[i];
    if (c.notifyProc) c.notifyProc(c.clientData, code);
  }
}

void CursorReport() {
  CaptureLibrary& lib = Lib();
  POINT p = CurrentCursorPos();
  if (p.x == lib.lastCursor.x && p.y == lib.lastCursor.y) return;
  lib.lastCursor = p;
  bool needRecord = false;
  for (int i = 0; i < lib.count; ++i) {
    const ClientEntry& c = lib.clients[i];
    if (c.cursorProc) {
      POINT q = p;
      c.cursorProc(c.clientData, &q);
    } else {
      needRecord = true;
    }
  }
  if (!needRecord || !BeginRecord(kOpCursorPosition)) return;
  BYTE raw[4];
  win16::bytes::PutU16(raw, static_cast<WORD>(p.x));
  win16::bytes::PutU16(raw + 2, static_cast<WORD>(p.y));
  lib.writer.PutRaw(raw, 4);
  EndRecord();
  // The position goes out at once, unless the record's end already sent it.
  if (!lib.writer.Empty()) FlushChunk(1);
}

void Periodic() {
  if (Lib().palette.pending && Lib().count > 0) PutPendingPalette();
  CursorReport();
  CheckBroadcast();
}

void TimerTick() {
  CaptureLibrary& lib = Lib();
  DWORD now = GetTickCount();
  DWORD elapsed = now - lib.lastCountDown;
  lib.lastCountDown = now;
  TimerCountDown(lib.timers, elapsed);
  Periodic();
}
