// Recording into a file and playing sound data from an offset of a file
// through one wave device at a time. The device reports through messages
// to the notify window, whose procedure hands them to ProcessFAVMessage;
// every refill and write happens there, in the caller's task.
#include <algorithm>
#include <cstring>

#include "kgsound.h"
#include "ui.h"

namespace kgsound {
namespace {

constexpr DWORD kWritePiece = 40000;
constexpr DWORD kDroppedTailMs = 150;

bool IsPlayback(const SoundContext& c) { return c.direction == kPlay; }

// Takes the one context; false when a recording or playback exists.
SoundContext* TakeContext() {
  Library& lib = Lib();
  if (lib.active) return nullptr;
  lib.context = SoundContext{};
  lib.active = &lib.context;
  return lib.active;
}

void ReleaseContext() { Lib().active = nullptr; }

// The device's format: PCM with 8-bit samples at the context's rate and
// channels, its byte rate and block align following from them.
PCMWAVEFORMAT DeviceFormat(const SoundContext& c) {
  PCMWAVEFORMAT f{};
  f.wf.wFormatTag = WAVE_FORMAT_PCM;
  f.wf.nChannels = c.format.channels;
  f.wf.nSamplesPerSec = c.format.compression == 2 ? 8000 : c.format.rate;
  f.wBitsPerSample = 8;
  f.wf.nBlockAlign = c.format.channels;
  f.wf.nAvgBytesPerSec = f.wf.nSamplesPerSec * f.wf.nBlockAlign;
  return f;
}

void FreeNodes(SoundContext& c) {
  for (BufferNode* n = c.first; n;) {
    BufferNode* next = n->next;
    if (IsPlayback(c))
      waveOutUnprepareHeader(c.device, &n->header, sizeof(WAVEHDR));
    else
      waveInUnprepareHeader(c.device, &n->header, sizeof(WAVEHDR));
    HGLOBAL data = n->dataHandle;
    HGLOBAL self = n->self;
    GlobalUnlock(data);
    GlobalFree(data);
    GlobalUnlock(self);
    GlobalFree(self);
    n = next;
  }
  c.first = c.last = nullptr;
}

// A node and its data block, locked for the context's life.
BufferNode* MakeNode(SoundContext& c, bool firstNode) {
  UINT flags = firstNode ? GMEM_DDESHARE : GMEM_DDESHARE | GMEM_MOVEABLE;
  DWORD size = Lib().bufferSize;
  HGLOBAL self = GlobalAlloc(flags, sizeof(BufferNode));
  if (!self) return nullptr;
  HGLOBAL data = GlobalAlloc(flags, size);
  if (!data) {
    GlobalFree(self);
    return nullptr;
  }
  auto* n = static_cast<BufferNode*>(GlobalLock(self));
  std::memset(n, 0, sizeof *n);
  n->self = self;
  n->selfPointer = n;
  n->dataHandle = data;
  n->data = static_cast<BYTE*>(GlobalLock(data));
  n->size = size;
  n->header.lpData = reinterpret_cast<LPSTR>(n->data);
  n->header.dwBufferLength = size;
  n->header.dwUser = win16::kernel::FarAddressOf(&c);
  return n;
}

BufferNode* NodeOf(const SoundContext& c, const WAVEHDR* header) {
  for (BufferNode* n = c.first; n; n = n->next)
    if (&n->header == header) return n;
  return nullptr;
}

bool AllDone(const SoundContext& c) {
  for (BufferNode* n = c.first; n; n = n->next)
    if (!(n->header.dwFlags & WHDR_DONE)) return false;
  return true;
}

// After the last piece of the file: the sound the converter still holds
// goes into the node, call after call until it gives nothing. Non-zero
// while the node got some.
DWORD Drain(SoundContext& c, BufferNode* node) {
  if (c.drained) return 0;
  BYTE* shared = c.sharedBuffer ? static_cast<BYTE*>(GlobalLock(c.sharedBuffer)) : nullptr;
  DWORD produced = shared ? ConvertTail(c, shared, node->data, Lib().bufferSize) : 0;
  if (shared) GlobalUnlock(c.sharedBuffer);
  if (produced == 0) {
    c.drained = TRUE;
    return 0;
  }
  node->header.dwBufferLength = std::min(produced, Lib().bufferSize);
  return produced;
}

// Reads the next piece of the file into the shared buffer and converts
// it into the node; the file bytes consumed, or after the end what the
// converter still gave; 0 when there is nothing more to play.
DWORD Fill(SoundContext& c, BufferNode* node) {
  if (c.remaining == 0) return Drain(c, node);
  HFILE f = _lopen(c.path, OF_READ);
  if (f == HFILE_ERROR) return 0;
  DWORD factor = IsUncompressed(c.format.compression) ? 1
                 : c.format.compression == 1          ? 4
                 : c.format.compression == 2          ? 8
                                                      : 16;
  DWORD r = c.format.compression == 2   ? 32
            : c.format.compression == 3 ? 12
                                        : std::min(c.remaining, kSharedBufferSize);
  DWORD size = Lib().bufferSize;
  r = std::min(r, size / factor);
  BYTE* shared = c.sharedBuffer ? static_cast<BYTE*>(GlobalLock(c.sharedBuffer)) : nullptr;
  if (!shared || GlobalSize(c.sharedBuffer) == 0) {
    ProblemBox("NULL buffer to read sound data");
    _lclose(f);
    return 0;
  }
  if (_llseek(f, static_cast<LONG>(c.position), 0) != static_cast<LONG>(c.position))
    ProblemBox("Seek problem");
  UINT got = _lread(f, shared, static_cast<UINT>(r));
  DWORD n = got == static_cast<UINT>(HFILE_ERROR) ? 0 : got;
  if (n != r || factor * n > size) ProblemBox("Buffer size problem");
  DWORD produced = n ? Convert(c, shared, n, node->data, size) : 0;
  if (n < r) ProblemBox("Problem compressing/reading sound");
  GlobalUnlock(c.sharedBuffer);
  _lclose(f);
  node->header.dwBufferLength = std::min(produced, size);
  // Advance by what was read, so that a short read never skips data.
  c.position += n;
  c.remaining = n >= c.remaining ? 0 : c.remaining - n;
  return n;
}

// Writes a recorded buffer at the file position; false when the file
// did not take it (the position then stays).
bool Write(SoundContext& c, BufferNode* node) {
  DWORD n = node->header.dwBytesRecorded;
  if (n == 0 || c.writeFailed) return true;
  HFILE f = _lopen(c.path, OF_WRITE);
  if (f == HFILE_ERROR) {
    ShowError(SNDERR_OPEN);
    return false;
  }
  bool ok = _llseek(f, static_cast<LONG>(c.position), 0) == static_cast<LONG>(c.position);
  WORD error = ok ? 0 : SNDERR_SEEK;
  for (DWORD done = 0; ok && done < n;) {
    UINT piece = static_cast<UINT>(std::min(n - done, kWritePiece));
    ok = _lwrite(f, node->data + done, piece) == piece;
    done += piece;
    if (!ok) error = SNDERR_NOWRITEACCESS;
  }
  _lclose(f);
  if (!ok) {
    ShowError(error);
    return false;
  }
  node->header.dwBytesRecorded = 0;
  c.position += n;
  return true;
}

// On stopping: the last buffer keeps the sound up to 150 ms before now,
// and never more than the device recorded into it.
void FinalLength(SoundContext& c, BufferNode* node) {
  DWORD elapsed = GetCurrentTime() - Lib().lastBufferTime;
  elapsed = elapsed < kDroppedTailMs ? 0 : elapsed - kDroppedTailMs;
  uint64_t perSecond = static_cast<uint64_t>(c.format.bits / 8) * c.format.channels * c.format.rate;
  uint64_t bytes = (elapsed * perSecond / 100 + 5) / 10;  // wide: a long pause must not wrap
  bytes = std::min<uint64_t>({bytes, node->header.dwBytesRecorded, node->header.dwBufferLength});
  node->header.dwBytesRecorded = static_cast<DWORD>(bytes);
}

void CloseDevice(SoundContext& c) {
  if (IsPlayback(c))
    waveOutClose(c.device);
  else
    waveInClose(c.device);
}

// Frees the nodes, releases the context and closes the device, whose
// close message then leads to WM_SOUND_DONE.
void EndContext(SoundContext& c) {
  FreeNodes(c);
  ReleaseContext();
  CloseDevice(c);
}

WORD OpenDevice(SoundContext& c) {
  PCMWAVEFORMAT f = DeviceFormat(c);
  DWORD callback = MAKELONG(c.notify, 0);
  if (IsPlayback(c)) {
    UINT count = waveOutGetNumDevs();
    if (count == 0) return SNDERR_NOOUTPUT;
    for (UINT i = 0; i < count; ++i) {
      if (waveOutOpen(nullptr, i, &f.wf, callback, 0, CALLBACK_WINDOW | WAVE_FORMAT_QUERY) != 0)
        continue;
      HWAVEOUT h = 0;
      if (waveOutOpen(&h, i, &f.wf, callback, 0, CALLBACK_WINDOW) != 0) return SNDERR_DEVICE;
      c.device = h;
      return 0;
    }
    return SNDERR_NODRIVER;
  }
  UINT count = waveInGetNumDevs();
  if (count == 0) return SNDERR_NOINPUT;
  for (UINT i = 0; i < count; ++i) {
    if (waveInOpen(nullptr, i, &f.wf, callback, 0, CALLBACK_WINDOW | WAVE_FORMAT_QUERY) != 0)
      continue;
    HWAVEIN h = 0;
    if (waveInOpen(&h, i, &f.wf, callback, 0, CALLBACK_WINDOW) != 0) return SNDERR_DEVICE;
    c.device = h;
    return 0;
  }
  return SNDERR_DEVICE;
}

WORD OpenFileRange(SoundContext& c) {
  if (IsPlayback(c)) {
    HFILE f = _lopen(c.path, OF_READ);
    if (f == HFILE_ERROR) return SNDERR_OPEN;
    LONG end = _llseek(f, 0, 2);
    _lclose(f);
    if (end < 0) return SNDERR_SEEK;
    DWORD size = static_cast<DWORD>(end);
    if (c.offset > size) return SNDERR_OFFSET;
    if (c.length > size - c.offset) return SNDERR_LENGTH;
    c.position = c.offset;
    if (c.length == 0) c.length = size - c.offset;
    c.remaining = c.length;
    return 0;
  }
  HFILE probe = _lopen(c.path, OF_READ);
  bool exists = probe != HFILE_ERROR;
  if (exists) _lclose(probe);
  if (!exists || c.offset == 0) {
    HFILE f = _lcreat(c.path, 0);
    if (f == HFILE_ERROR) return SNDERR_CREATE;
    _lclose(f);
    c.position = 0;
  } else {
    HFILE f = _lopen(c.path, OF_READWRITE);
    if (f == HFILE_ERROR) return SNDERR_OPEN;
    LONG end = _llseek(f, 0, 2);
    if (end < 0) {
      _lclose(f);
      return SNDERR_SEEK;
    }
    if (c.offset > static_cast<DWORD>(end)) {
      _lclose(f);
      return SNDERR_OFFSET;
    }
    if (_llseek(f, static_cast<LONG>(c.offset), 0) < 0) {
      _lclose(f);
      return SNDERR_SEEK;
    }
    _lclose(f);
    c.position = c.offset;
  }
  c.length = 0;
  return 0;
}

WORD MakeBuffers(SoundContext& c, const PCMWAVEFORMAT& f) {
  Library& lib = Lib();
  DWORD count = static_cast<DWORD>(lib.lockoutTime) * f.wf.nSamplesPerSec / lib.bufferSize;
  if (count == 1) count = 4;
  if (count == 0) count = 1;
  lib.bufferCount = static_cast<WORD>(std::min<DWORD>(count, 0xFFFF));
  for (WORD i = 0; i < lib.bufferCount; ++i) {
    BufferNode* n = MakeNode(c, i == 0);
    MMRESULT prepared = MMSYSERR_NOMEM;
    if (n) {
      if (c.last)
        c.last->next = n;
      else
        c.first = n;
      c.last = n;
      prepared = IsPlayback(c) ? waveOutPrepareHeader(c.device, &n->header, sizeof(WAVEHDR))
                               : waveInPrepareHeader(c.device, &n->header, sizeof(WAVEHDR));
    }
    if (prepared != MMSYSERR_NOERROR) {
      FreeNodes(c);
      return SNDERR_NOGLOBALMEM;
    }
    if (IsPlayback(c)) n->header.dwFlags |= WHDR_DONE;  // free for filling
  }
  return 0;
}

// Opens the file range and the device and sets the buffers going.
WORD Open(SoundContext& c) {
  if (c.path[0] == 0) return SNDERR_NOPATH;
  if (WORD e = OpenFileRange(c)) return e;
  if (!c.notify) ErrorBox(SNDERR_NOWINDOW);
  PCMWAVEFORMAT f = DeviceFormat(c);
  if (WORD e = OpenDevice(c)) return e;
  if (WORD e = MakeBuffers(c, f)) {
    // A device whose buffers cannot be prepared is closed again.
    CloseDevice(c);
    return e;
  }
  if (IsPlayback(c)) {
    waveOutPause(c.device);
    bool any = false;
    for (BufferNode* n = c.first; n; n = n->next) {
      if (Fill(c, n) == 0) break;
      waveOutWrite(c.device, &n->header, sizeof(WAVEHDR));
      any = true;
    }
    if (!any) {
      EndContext(c);
      return 0;
    }
    waveOutRestart(c.device);
  } else {
    for (BufferNode* n = c.first; n; n = n->next)
      waveInAddBuffer(c.device, &n->header, sizeof(WAVEHDR));
    waveInStart(c.device);
  }
  return 0;
}

// Copies a path into the context; false when it does not fit.
bool CopyPath(SoundContext& c, LPCSTR path) {
  size_t n = path ? std::strlen(path) : 0;
  if (n >= kPathSize) return false;
  if (n) std::memcpy(c.path, path, n);
  c.path[n] = 0;
  return true;
}

void OnWaveOutDone(SoundContext& c, WPARAM device, WAVEHDR* header) {
  BufferNode* node = NodeOf(c, header);
  // A header of another device, or one that is queued again, is stale.
  if (!node || device != c.device || (header->dwFlags & WHDR_INQUEUE)) return;
  if (Fill(c, node) > 0) {
    waveOutWrite(c.device, header, sizeof(WAVEHDR));
    return;
  }
  if (AllDone(c)) {
    c.state = kStopping;
    EndContext(c);
  }
}

void OnWaveInData(SoundContext& c, WPARAM device, WAVEHDR* header) {
  Library& lib = Lib();
  BufferNode* node = NodeOf(c, header);
  if (!node || device != c.device || (header->dwFlags & WHDR_INQUEUE)) return;
  if (c.state == kRecording || c.state == kPaused) {
    if (Write(c, node)) {
      lib.lastBufferTime = GetCurrentTime();
      waveInAddBuffer(c.device, header, sizeof(WAVEHDR));
      return;
    }
    // The recording ends here: this buffer counts as returned.
    c.writeFailed = TRUE;
    StopSndFile();
  } else if (c.state == kStopping) {
    FinalLength(c, node);
    if (!Write(c, node)) c.writeFailed = TRUE;
    lib.lastBufferTime = GetCurrentTime();
  } else {
    return;
  }
  if (lib.bufferCount > 0) --lib.bufferCount;
  if (lib.bufferCount == 0) {
    c.state = kFinished;
    EndContext(c);
  }
}

// The entries' guard: false (after the box) while the library is not loaded.
bool Loaded() {
  if (Lib().loaded) return true;
  ErrorBox(SNDERR_NOTLOADED);
  return false;
}

}  // namespace

WORD RecordSndFile(LPCSTR path, SoundFormat* out, HWND notify) {
  EntryScope scope;
  if (!Loaded()) return SNDERR_NOTLOADED;
  Library& lib = Lib();
  // The device records 8-bit samples, and that is the format reported.
  SoundFormat recorded = lib.current;
  recorded.bits = 8;
  if (out) *out = recorded;
  SoundContext* c = TakeContext();
  if (!c) return SNDERR_BUSY;
  c->state = kRecording;
  c->direction = kRecord;
  c->format = recorded;
  c->notify = notify;
  WORD e = CopyPath(*c, path) ? Open(*c) : WORD{SNDERR_CREATE};
  if (e) {
    ShowError(e);
    ReleaseContext();
    return e;
  }
  lib.closeNotices.push_back({MM_WIM_CLOSE, c->device, notify});
  return 0;
}

WORD PlaySndFile(LPCSTR path, DWORD offset, DWORD length, SoundFormat format, HWND notify,
                 FARPROC converter, DWORD converterHandle) {
  EntryScope scope;
  if (!Loaded()) return SNDERR_NOTLOADED;
  Library& lib = Lib();
  SoundContext* c = TakeContext();
  if (!c) return SNDERR_BUSY;
  c->state = kPlaying;
  c->direction = kPlay;
  c->format = format;
  c->notify = notify;
  c->offset = offset;
  c->length = length;
  c->converter = converter;
  c->converterHandle = converterHandle;
  if (!lib.sharedBuffer) lib.sharedBuffer = GlobalAlloc(GMEM_DDESHARE, kSharedBufferSize);
  c->sharedBuffer = lib.sharedBuffer;
  WORD e = CopyPath(*c, path) ? Open(*c) : WORD{SNDERR_OPEN};
  if (e) {
    ReleaseContext();
    return e;
  }
  lib.closeNotices.push_back({MM_WOM_CLOSE, c->device, notify});
  return 0;
}

void PauseSndFile() {
  EntryScope scope;
  if (!Loaded()) return;
  SoundContext* c = Lib().active;
  if (!c || (c->state != kPlaying && c->state != kRecording)) return;
  c->state = kPaused;
  if (IsPlayback(*c))
    waveOutPause(c->device);
  else
    waveInStop(c->device);
}

void ContinueSndFile() {
  EntryScope scope;
  if (!Loaded()) return;
  SoundContext* c = Lib().active;
  if (!c || c->state != kPaused) return;
  if (IsPlayback(*c)) {
    c->state = kPlaying;
    waveOutRestart(c->device);
  } else {
    c->state = kRecording;
    waveInStart(c->device);
  }
}

void StopSndFile() {
  EntryScope scope;
  if (!Loaded()) return;
  SoundContext* c = Lib().active;
  if (!c || (c->state != kPlaying && c->state != kRecording && c->state != kPaused)) return;
  bool paused = c->state == kPaused;
  c->state = kStopping;
  if (IsPlayback(*c)) {
    if (!paused) waveOutPause(c->device);
    c->remaining = 0;
    c->drained = TRUE;  // a stopped piece plays no tail
    waveOutReset(c->device);
  } else {
    waveInStop(c->device);
    waveInReset(c->device);
  }
}

DWORD GetSndPos() {
  EntryScope scope;
  if (!Loaded()) return 0;
  SoundContext* c = Lib().active;
  if (!c) return 0;
  MMTIME t{};
  t.wType = TIME_BYTES;
  MMRESULT r = IsPlayback(*c) ? waveOutGetPosition(c->device, &t, sizeof t)
                              : waveInGetPosition(c->device, &t, sizeof t);
  return r == MMSYSERR_NOERROR ? t.u.cb : 0;
}

WORD ProcessFAVMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  EntryScope scope;
  Library& lib = Lib();
  if (!lib.loaded) return 1;
  auto* header = reinterpret_cast<WAVEHDR*>(lParam);
  switch (msg) {
    case MM_WOM_OPEN:
      return 0;
    case MM_WOM_CLOSE:
    case MM_WIM_CLOSE: {
      auto& notices = lib.closeNotices;
      auto it = std::find_if(notices.begin(), notices.end(), [&](const Library::CloseNotice& n) {
        return n.closeMessage == msg && n.device == static_cast<WORD>(wParam);
      });
      if (it != notices.end()) {
        HWND window = it->window;
        notices.erase(it);
        PostSoundDone(window);
      }
      return 0;
    }
    case MM_WOM_DONE:
      if (lib.active && IsPlayback(*lib.active)) OnWaveOutDone(*lib.active, wParam, header);
      return 0;
    case MM_WIM_OPEN:
      lib.lastBufferTime = GetCurrentTime();
      return 0;
    case MM_WIM_DATA:
      if (lib.active && !IsPlayback(*lib.active)) OnWaveInData(*lib.active, wParam, header);
      return 0;
    default:
      return 1;
  }
}

void EndAtUnload() {
  SoundContext* c = Lib().active;
  if (!c) return;
  // The stop's messages would reach a library that is gone: finish here.
  if (!IsPlayback(*c))
    for (BufferNode* n = c->first; n; n = n->next)
      if ((n->header.dwFlags & WHDR_DONE) && !(n->header.dwFlags & WHDR_INQUEUE)) {
        FinalLength(*c, n);
        if (!Write(*c, n)) c->writeFailed = TRUE;
      }
  c->state = kFinished;
  EndContext(*c);
}

void FreeSharedBuffer() {
  Library& lib = Lib();
  if (lib.sharedBuffer) GlobalFree(lib.sharedBuffer);
  lib.sharedBuffer = 0;
}

}  // namespace kgsound
