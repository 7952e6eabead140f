// What the record handlers of one PLAYRECORD call share.
#pragma once

#include <win16.h>

#include "playback_state.h"
#include "record_reader.h"

struct Replay {
  RecordReader& in;
  bool iconic;
  PlayYieldProc yield;
  DWORD yieldArgument;
  bool redrawCursor = false;

  // The result for operands that could not be read: 0 while they could.
  WORD ReadResult() const;
  // Calls the yield procedure when the tick has come.
  void YieldIfDue();
};

// Each returns 0 or PLAYRECORD's error result for the record.
WORD ReplayDrawing(Replay& r, BYTE op);  // 2-4, 6, 9-23, 53-55, 61, 65, 73
WORD ReplayState(Replay& r, BYTE op);    // 24-52, 59, 71, 72
WORD ReplayBitmap(Replay& r, BYTE op);   // 0, 1, 5, 7, 8, 66-70
WORD ReplayCursor(Replay& r, BYTE op);   // 56-58

// Both DCs under plain device mapping for the length of a scope.
class DeviceMapping {
 public:
  explicit DeviceMapping(HDC dc);
  ~DeviceMapping();
  DeviceMapping(const DeviceMapping&) = delete;
  DeviceMapping& operator=(const DeviceMapping&) = delete;

 private:
  HDC dc_;
};

// The current DIB made into a device bitmap in the bits DC (records 0, 5,
// 41, 42); 0 or the error result.
WORD MakeBitsBitmap();
void DeleteBitsBitmap();
// True when the current DIB has no colour table and 1 bit per pixel.
bool DibIsPlainMono();
// True when the drawing records may read the current DIB's bytes.
bool DibReady();

// Forget an unfinished polygon; free a saved screen area.
void DropPolygon();
void DropSavedArea();
