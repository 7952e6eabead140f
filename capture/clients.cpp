// The client table: starting and stopping recordings.
#include "bitmap_capture.h"
#include "capture_library.h"
#include "system_link.h"

namespace {

void TickCallback(TimerEntry* entry) {
  ++Tick().tick;
  TimerInsert(Lib().timers, entry);
}

int16_t FreeId(const CaptureLibrary& lib) {
  for (int16_t id = 1; id <= kMaxClients; ++id) {
    bool taken = false;
    for (int i = 0; i < lib.count; ++i) taken = taken || lib.clients[i].id == id;
    if (!taken) return id;
  }
  return -1;
}

// Everything a first client starts from; the flush-always flag, the hold
// back and the saved tick keep their values.
void ResetForFirstClient(CaptureLibrary& lib) {
  lib.writer.Clear();
  lib.screenDC = 0;
  lib.workDC = 0;
  lib.colourBitmap = 0;
  lib.monoBitmap = 0;
  lib.workDCBitmap = 0;
  for (PatchSlot& s : lib.patches) s = PatchSlot{};
  lib.palette = PaletteCopy{};
  lib.mode2 = false;
  lib.lastCursor = {0, 0};
  lib.lastLineEnd = {0, 0};
  SetDefaultDrawingState(&lib.state);
}

BOOL SetUpFirstClient(CaptureLibrary& lib) {
  ResetForFirstClient(lib);
  if (!InstallHooksAndTimer(lib)) return FALSE;
  lib.handlerDepth = -1;
  if (!PatchAll()) return FALSE;
  return CreateScreenObjects(lib);
}

}  // namespace

CaptureLibrary& Lib() {
  // The module's own object: it goes with the library at its last free.
  static CaptureLibrary lib;
  static const bool wired = [] {
    // A record that does not fit what is left goes into the next chunk.
    lib.writer.SetMakeRoom([] { FlushChunk(0); });
    return true;
  }();
  (void)wired;
  return lib;
}

TickBlock& Tick() {
  static TickBlock block{0, {nullptr, 0, 0, nullptr, 0}};
  return block;
}

namespace {

int16_t StartClient(CaptureClient* client) {
  CaptureLibrary& lib = Lib();
  switch (LOWORD(GetVersion())) {
    case 0x0003: lib.faceNames = FaceNames::Windows30; break;
    case 0x0A03: lib.faceNames = FaceNames::Windows31; break;
    default: lib.faceNames = FaceNames::None; break;
  }
  lib.cursorShapeRecording = false;

  if (lib.count >= kMaxClients) return -1;
  bool first = lib.count == 0;
  // A new client receives nothing recorded before it.
  if (!first) FlushChunk(1);
  int16_t id = FreeId(lib);
  if (id < 0) return -1;
  lib.clients[lib.count] = {client->cursorProc, client->writeProc, client->notifyProc, id, client->clientData};
  if (first) {
    TickBlock& tick = Tick();
    tick.entry.period = kTickPeriod;
    tick.entry.callback = &TickCallback;
    lib.lastCountDown = GetTickCount();
    TimerInsert(lib.timers, &tick.entry);
  }
  ++lib.count;

  if (first) {
    if (!SetUpFirstClient(lib) || !CodecInit(&lib.codec)) {
      StopRecord(id);
      return -1;
    }
  } else {
    // The others go on with the codec state they have unless a fresh one
    // can be made; only then does the stream restart for everyone.
    RecordCodecState fresh;
    if (!CodecInit(&fresh)) {
      StopRecord(id);
      return -1;
    }
    CodecRelease(&lib.codec);
    lib.codec = fresh;
    SetDefaultDrawingState(&lib.state);
  }
  if (client->mode == 2) lib.mode2 = true;
  EmptySolidSlots(&lib.solid);

  BeginRecord(kOpReset);
  EndRecord();
  if (!TakePaletteSnapshot()) {
    StopRecord(id);
    return -1;
  }

  lib.cursorShapeRecording = true;
  CursorReport();
  RefreshCursorShape();
  return id;
}

}  // namespace

int16_t StartRecord(CaptureClient* client) {
  // Cursor shapes stay off while a client starts; a refused start leaves
  // them as the running clients had them.
  bool cursorShapes = Lib().cursorShapeRecording;
  int16_t id = StartClient(client);
  if (id < 0) Lib().cursorShapeRecording = cursorShapes;
  return id;
}

void StopRecord(int16_t id) {
  CaptureLibrary& lib = Lib();
  int at = -1;
  for (int i = 0; i < lib.count && at < 0; ++i)
    if (id == -1 || lib.clients[i].id == id) at = i;
  if (at < 0) return;
  for (int i = at; i + 1 < lib.count; ++i) lib.clients[i] = lib.clients[i + 1];
  --lib.count;
  lib.clients[lib.count] = {};
  if (lib.count > 0) return;

  TimerRemove(lib.timers, &Tick().entry);
  UnpatchAll();
  RemoveHooksAndTimer(lib);
  DeleteScreenObjects(lib);
  FreeWorkBuffer();
  DeletePaletteCopy();
  CodecRelease(&lib.codec);
}

void SetCursorRecord(int16_t flag) { Lib().cursorShapeRecording = flag != 0; }
