// PLAYRECORD: the walk over one chunk's records.
#include "device_mapping.h"
#include "global_memory.h"
#include "replay.h"

WORD Replay::ReadResult() const {
  switch (in.Error()) {
    case ReadError::None: return kPlayOk;
    case ReadError::OutOfMemory: return kPlayOutOfMemory;
    default: return kPlayBadRecord;
  }
}

void Replay::YieldIfDue() {
  // The tick comes from the library's timer list, counted down by the
  // time that passed, as the capture side counts its own.
  PlaybackState& s = Play();
  DWORD now = GetTickCount();
  TimerCountDown(s.timers, now - s.lastCountDown);
  s.lastCountDown = now;
  PlayTickBlock& t = PlayTick();
  if (yield && t.tick) {
    yield(yieldArgument);
    t.tick = 0;
  }
}

DeviceMapping::DeviceMapping(HDC dc) : dc_(dc) { PushDeviceMapping(dc_); }
DeviceMapping::~DeviceMapping() { PopDeviceMapping(dc_); }

void SelectClipRegion() {
  PlaybackState& s = Play();
  OffsetRgn(s.clipRgn, s.windowOrgX, s.windowOrgY);
  SelectClipRgn(s.windowDc, s.clipRgn);
  OffsetRgn(s.clipRgn, -s.windowOrgX, -s.windowOrgY);
  SelectClipRgn(s.offDc, s.clipRgn);
}

void ReleaseLargeBuffer() {
  PlaybackState& s = Play();
  if (!s.largeBits) return;
  GlobalFreeLocked(s.largeBits);
  s.largeBits = nullptr;
  s.largeSize = 0;
  s.currentBits = s.fixedBits;
}

DWORD CurrentBitsCapacity() {
  PlaybackState& s = Play();
  if (!s.currentBits) return 0;
  return s.currentBits == s.largeBits ? s.largeSize : DWORD(kFixedBitsSize);
}

namespace {

enum class Group { None, Drawing, State, Bitmap, Cursor };

Group GroupOf(BYTE op) {
  switch (op) {
    case 0: case 1: case 5: case 7: case 8:
    case 66: case 67: case 68: case 69: case 70:
      return Group::Bitmap;
    case 2: case 3: case 4: case 6:
    case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17:
    case 18: case 19: case 20: case 21: case 22: case 23:
    case 53: case 54: case 55: case 61: case 65: case 73:
      return Group::Drawing;
    case 56: case 57: case 58:
      return Group::Cursor;
    case 59: case 71: case 72:
      return Group::State;
    default:
      return op >= 24 && op <= 52 ? Group::State : Group::None;
  }
}

}  // namespace

WORD PlayRecord(DWORD, WORD length, PlayYieldProc yield, DWORD yieldArgument) {
  PlaybackState& s = Play();
  if (length == 0) return kPlayOk;
  // The records can only be where the library keeps them, and only a
  // running playback has surfaces to draw on.
  if (length > kRecordBufferSize || !s.offDc) return kPlayBadRecord;
  RecordReader in(s.codec, s.recordBuffer, length);
  Replay r{in, s.window && IsIconic(s.window) != FALSE, yield, yieldArgument};
  while (!in.AtEnd()) {
    BYTE op = in.NextOpcode();
    if (WORD e = r.ReadResult()) return e;
    r.redrawCursor = false;
    WORD result = kPlayBadRecord;
    switch (GroupOf(op)) {
      case Group::Drawing: result = ReplayDrawing(r, op); break;
      case Group::State: result = ReplayState(r, op); break;
      case Group::Bitmap: result = ReplayBitmap(r, op); break;
      case Group::Cursor: result = ReplayCursor(r, op); break;
      case Group::None: break;
    }
    if (result == kPlayOk) result = r.ReadResult();
    if (result != kPlayOk) return result;
    if (r.redrawCursor) CursorShow();
    r.YieldIfDue();
  }
  // A repeat count that runs past the chunk's end is a record cut short.
  return in.Position() == length && in.RepeatsLeft() == 0 ? kPlayOk : kPlayBadRecord;
}
