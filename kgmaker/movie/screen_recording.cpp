/*
 * Runs one screen and microphone recording at a time, with all of its state in a single global
 * context. The start writes a provisional header, creates the data items and registers the capture
 * client. From then on the movie file object stays closed while delivered chunks gather in a
 * buffer, which is appended through a separate handle opened by path. The stop reopens the file,
 * adds clip header, sound, info record and directory behind the stream, and goes back to the
 * beginning for the final header. Items belong to the item list once inserted, which decides who
 * deletes them.
 */
#include "screen_recording.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <foundation/image.h>
#include <foundation/kgexception.h>

#include "data_item.h"
#include "library_binding.h"
#include "picture_clip.h"
#include "resources/resource.h"
#include "session.h"
#include "shell/app.h"
#include "shell/server_view.h"
#include "sound_panel.h"
#include "sound_recorder.h"
#include "stage.h"
#include "win16/bytes.h"

namespace {

// Must stay below 0x10000, because the fill count is a WORD, and must hold at least one stamped
// chunk, 4 + 5622 = 5626 bytes.
constexpr DWORD kBufferSize = 0x8000;
constexpr int kThumbnailWidth = 180;
constexpr int kThumbnailHeight = 136;
// The timer's messages do no work; they only wake GetMessage in WaitForSoundDone.
constexpr UINT kSoundWaitTimer = 0x5344;

// FreeContext releases the resources in here but leaves the path, the header and the failure
// flags, which the next start sets again.
struct RecordingContext {
  HINSTANCE instance = 0;
  CaptureWriteProc callMe;
  int16_t clientId = 0;
  HGLOBAL bufferMemory = 0;
  LPBYTE buffer = nullptr;
  WORD fill = 0;
  // Bytes that reached the file since the last reset. It first measures the initial state, then
  // starts again from zero for the record stream.
  DWORD streamBytes = 0;
  // Owns the items inserted into it; the item pointers below are then only borrowed.
  CEKeyedList* itemList = nullptr;
  CKGPictureClip* clip = nullptr;
  kg::movie::PictureClipHeader clipHeader;
  CKGDataItem* initialState = nullptr;
  CKGDataItem* thumbnail = nullptr;
  CKGDataItem* recordStream = nullptr;
  CKGSoundRecorder* soundRecorder = nullptr;
  // Movie time when the clip header was filled in; the stop subtracts it to get the clip's
  // duration.
  DWORD startClock = 0;
  DWORD movieStart = 0;
  kg::movie::MovieHeader header;
  // Taken once when the recording starts.
  WORD recordMode = 2;
  // The capture ran and still has to be stopped.
  BOOL capturing = FALSE;
  // Keeps a second stop out while the first one pumps messages, and keeps a failed write during
  // the stop from posting another stop.
  BOOL stopping = FALSE;
  BOOL writeFailed = FALSE;
  // Limits a recording to one failure message, however many chunks still arrive.
  BOOL failurePosted = FALSE;
  CString path;
  CString failedPath;
  CKGMovieSession* session = nullptr;
};

RecordingContext g_rec;

CServerView* PanelView() {
  CKGStage* stage = CKGStage::GetCurrent();
  if (!stage) return nullptr;
  POSITION pos = stage->GetFirstViewPosition();
  while (pos) {
    CView* view = stage->GetNextView(pos);
    if (view && view->IsKindOf(RUNTIME_CLASS(CServerView))) return static_cast<CServerView*>(view);
  }
  return nullptr;
}

HWND PanelWindow() {
  CKGSoundPanelWnd* panel = CKGStage::GetPanelWnd();
  return panel ? panel->GetHandle() : 0;
}

// A current stage takes the state itself. Without one the session flags are set directly, for 5
// (recording) and 6 (recording, paused) only.
void SetState(CKGMovieSession& session, WORD state) {
  if (CKGStage* stage = CKGStage::GetCurrent()) {
    stage->SetPlayState(state);
    return;
  }
  if (state == 5) session.SetFlags(CKGMovieSession::kRecording);
  if (state == 6) session.SetFlags(CKGMovieSession::kRecording | CKGMovieSession::kPaused);
}

void SetCursor(int index) {
  if (CKGApp* app = GetKGApp()) app->SetAppCursor(index);
}

// The movie file's own GetLength is the playing time.
DWORD FileLength(CFile& file) { return file.CFile::GetLength(); }

void WriteBytes(CEFile& file, const void* data, size_t size) {
  if (size) file.Write(data, static_cast<UINT>(size));
}

// Items made for the recording but not yet in the list; the list's own go
// with it.
void FreeItem(CKGDataItem*& item) {
  // The list must hold this very object, not just one with the same id, for the delete to be left
  // to the list.
  if (item && !(g_rec.itemList && g_rec.itemList->FindById(item->GetId()) == item)) delete item;
  item = nullptr;
}

// Runs before a start as well as after a stop or a failure, so each member may already be empty.
// The single items go before the list, because FreeItem has to look them up in it.
void FreeContext() {
  RecordingContext& r = g_rec;
  if (r.callMe) FreeProcInstance(FARPROC(r.callMe));
  r.callMe = {};
  CKGDataItem* clip = r.clip;
  FreeItem(clip);
  r.clip = nullptr;
  FreeItem(r.initialState);
  FreeItem(r.thumbnail);
  FreeItem(r.recordStream);
  if (r.itemList) r.itemList->DeleteAll();
  delete r.itemList;
  r.itemList = nullptr;
  if (r.bufferMemory) {
    GlobalUnlock(r.bufferMemory);
    GlobalFree(r.bufferMemory);
  }
  r.bufferMemory = 0;
  r.buffer = nullptr;
  r.fill = 0;
  // A recorder that is still recording or already finished is not deleted here; only the pointer
  // to it is dropped.
  if (r.soundRecorder && !r.soundRecorder->IsRecording() && !r.soundRecorder->IsFinished()) delete r.soundRecorder;
  r.soundRecorder = nullptr;
  r.capturing = FALSE;
  r.session = nullptr;
}

// Appends the buffer to the file by its path. Only whole chunks stay: a
// write that fell short is cut back to the last chunk that reached the
// disk, and nothing more is stored.
void SpillBuffer() {
  RecordingContext& r = g_rec;
  if (r.fill == 0) return;
  // The fill count is cleared before anything can fail, so a lost buffer is dropped and the next
  // chunk again finds room.
  const WORD fill = r.fill;
  r.fill = 0;
  if (r.writeFailed) return;
  HFILE file = _lopen(r.path, OF_READWRITE);
  UINT written = 0;
  LONG end = -1;
  if (file != HFILE_ERROR) {
    end = _llseek(file, 0, 2);
    if (end >= 0) {
      written = _lwrite(file, r.buffer, fill);
      if (written == static_cast<UINT>(HFILE_ERROR)) written = 0;  // a failed write is nothing written
    }
  }
  if (written < fill) {
    // The last whole chunk that fits into what was written.
    DWORD whole = 0;
    // Walks the stored records: tick stamp, length word at offset 4, then the data. With records
    // of 100 and 60 bytes and 130 bytes written, the first fits, the second would end at 160, and
    // whole stays 100.
    while (whole + kg::movie::kRecordHeaderSize <= fill) {
      DWORD next = whole + kg::movie::kRecordHeaderSize + win16::bytes::GetU16(r.buffer + whole + 4);
      if (next > written) break;
      whole = next;
    }
    if (file != HFILE_ERROR && end >= 0) {
      // Writing zero bytes with _lwrite cuts the file off at the current position, which removes
      // the broken record.
      _llseek(file, end + static_cast<LONG>(whole), 0);
      _lwrite(file, r.buffer, 0);
    }
    // Only the bytes kept are counted, so the item sizes derived from this match the file.
    r.streamBytes += whole;
    r.writeFailed = TRUE;
    // Posted instead of stopping here, since this can run inside the capture library's call to
    // CALLME.
    if (!r.failurePosted && !r.stopping) {
      r.failurePosted = TRUE;
      r.failedPath = r.path;
      if (HWND panel = PanelWindow()) PostMessage(panel, WM_RECORDING_WRITE_FAILED, 0, 0);
    }
  } else {
    r.streamBytes += fill;
  }
  if (file != HFILE_ERROR) _lclose(file);
}

// Pumps messages until the sound library has finished the microphone
// recording, or gives up on it after the wait limit.
void WaitForSoundDone() {
  if (!soundBusy) return;
  HWND panel = PanelWindow();
  // GetMessage would block on an empty queue; a timer message each second lets the loop reach the
  // time check below.
  UINT timer = SetTimer(panel, kSoundWaitTimer, 1000, nullptr);
  const DWORD start = GetTickCount();
  BOOL quit = FALSE;
  WPARAM quitCode = 0;
  while (soundBusy) {
    MSG msg;
    if (GetMessage(&msg, 0, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else {
      // WM_QUIT is held back until the wait is over and then posted again, so the outer message
      // loop still gets to see it.
      quit = TRUE;
      quitCode = msg.wParam;
    }
    // The unsigned difference stays right when the tick count wraps. After the limit of 10000 ms
    // the sound is stopped and the busy flag cleared by hand, which ends the loop.
    if (soundBusy && GetTickCount() - start >= kSoundDoneWaitLimit) {
      if (pfnStopSndFile) pfnStopSndFile();
      soundBusy = FALSE;
    }
  }
  // A timer set without a window ignores the requested id, so it has to be killed by the value
  // SetTimer returned.
  if (timer) KillTimer(panel, panel ? kSoundWaitTimer : timer);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

// Brings the screen up to date before the first picture is taken. UpdateWindow paints pending
// areas at once instead of leaving them to a later WM_PAINT, which would otherwise come after the
// capture has begun.
void RepaintEverything(HINSTANCE instance) {
  HINSTANCE user = LoadLibrary("USER.EXE");
  // LoadLibrary reports errors as values up to 32; only larger ones are module handles that need
  // freeing.
  if (user > HINSTANCE(32)) {
    win16::Proc<void()> repaint(GetProcAddress(user, MAKEINTRESOURCE(275)));
    if (repaint) repaint();
    FreeLibrary(user);
  }
  InvalidateRect(GetDesktopWindow(), nullptr, TRUE);
  UpdateWindow(GetDesktopWindow());
  WNDENUMPROC each = MakeProcInstance(&PROCENUMWIN, instance);
  if (each) {
    EnumWindows(each, 0);
    FreeProcInstance(FARPROC(each));
  } else {
    EnumWindows(WNDENUMPROC(&PROCENUMWIN), 0);
  }
}

// Copies the top left 180 by 136 pixels of the screen unscaled and writes them as a BMP at the
// current file position. If the bitmap or the BMP block can't be made, nothing is written and the
// thumbnail item keeps its empty extent.
void WriteThumbnail(HDC screen, HDC memory, CEFile& file) {
  RecordingContext& r = g_rec;
  SetCursor(4);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kThumbnailWidth, kThumbnailHeight);
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, kThumbnailWidth, kThumbnailHeight, screen, 0, 0, SRCCOPY);
    // The bitmap has to be out of the DC before its bits are read, as GDI does not allow that
    // while it is selected.
    SelectObject(memory, old);
    CEImage image(bitmap, screen);
    HGLOBAL block = 0;
    DWORD size = 0;
    if (image.StoreAsBmpMemory(&block, &size) && block) {
      r.thumbnail->SetOffset(file.GetPosition());
      try {
        WriteBytes(file, GlobalLock(block), size);
      } catch (CException*) {
        // The block and the busy cursor are local to this function, so they are put right here
        // before the exception goes on.
        GlobalUnlock(block);
        GlobalFree(block);
        SetCursor(6);
        throw;
      }
      GlobalUnlock(block);
      GlobalFree(block);
      r.thumbnail->SetSize(size);
    }
  }
  SetCursor(6);
}

}  // namespace

BOOL IsRecordingStopping() { return g_rec.stopping; }
BOOL IsRecordingWriteFailed() { return g_rec.writeFailed; }
CKGSoundRecorder* GetCurrentSoundRecorder() { return g_rec.soundRecorder; }
void SetCurrentSoundRecorder(CKGSoundRecorder* recorder) { g_rec.soundRecorder = recorder; }
WORD GetRecordingMode() { return g_rec.recordMode; }

// ---- Start ------------------------------------------------------------------

void CKGStage::StartRecording() {
  // Refuses to start during playback or while a recording is already running.
  if ((m_movie.GetFlags() & CKGMovieSession::kPlaying) || (m_recorder.GetFlags() & CKGMovieSession::kRecording))
    return;
  try {
    m_recorder.Close();
    if (StartScreenRecordingSession(AfxGetInstanceHandle(), m_recorder)) {
      // Notes whether this recording did the registration itself; it stays FALSE for a document
      // that was registered before.
      m_registeredForRecording = FALSE;
      if (!IsRegistered()) {
        RegisterServerDoc(m_recorder.GetMovieFile().GetPath());
        m_registeredForRecording = TRUE;
      }
      SetModifiedFlag(TRUE);
    }
  } catch (CException* e) {
    if (CKGApp* app = GetKGApp()) app->ReportException(e);
    e->Delete();
  }
}

// Sets up the context and the new file, then hands over to PrepareScreenRecording. CExceptions end
// here: the recorder, the context and the file are released and the caller only sees FALSE.
BOOL StartScreenRecordingSession(HINSTANCE instance, CKGMovieSession& session) {
  RecordingContext& r = g_rec;
  try {
    FreeContext();
    r.instance = instance;
    r.session = &session;
    r.itemList = new CEKeyedList(CEKeyedList::kById);
    r.soundRecorder = nullptr;
    r.stopping = r.writeFailed = r.failurePosted = FALSE;
    r.streamBytes = 0;
    r.clientId = 0;
    CServerView* view = PanelView();
    r.recordMode = view ? view->GetActiveRecordMode() : 2;
    // The mode indexes the three entries of kModeFlags below, so anything larger becomes 2, sound
    // and picture.
    if (r.recordMode > 2) r.recordMode = 2;

    CKGMovieFile& file = session.GetMovieFile();
    file.Reset();
    file.OpenNew(CFile::modeReadWrite);
    // Reopened without the create flag, so the items' own opening for
    // writing keeps it open where it is.
    file.OpenMode(CFile::modeReadWrite);
    // SpillBuffer opens the file by this path while the file object is closed.
    r.path = file.GetPath();
    CKGDataItem::SetSharedItemFile(&file);
    file.SeekToBegin();
    r.movieStart = 0;
    // Reserves the place of the header and the empty description. FinishRecordingFile writes over
    // this stretch, so both must take up the same number of bytes then, or they would run into the
    // data behind them.
    auto header = kg::movie::WriteHeader(session.GetHeader());
    WriteBytes(file, header.data(), header.size());
    auto description = kg::movie::WriteDescription("");
    WriteBytes(file, description.data(), description.size());

    r.header = kg::movie::MovieHeader{};
    r.header.signature = kg::movie::kSignature;
    r.header.SetMagic(kg::movie::kMagicV2);
    static constexpr WORD kModeFlags[3] = {kg::movie::MOVIE_FLAG_SOUND, kg::movie::MOVIE_FLAG_PICTURE,
                                           kg::movie::MOVIE_FLAG_SOUND | kg::movie::MOVIE_FLAG_PICTURE};
    r.header.flags = static_cast<WORD>(kg::movie::MOVIE_FLAG_DESCRIPTION | kModeFlags[r.recordMode]);
    r.header.reserved28 = 1;
    r.header.displayWidth = static_cast<WORD>(GetSystemMetrics(SM_CXSCREEN));
    r.header.displayHeight = static_cast<WORD>(GetSystemMetrics(SM_CYSCREEN));
    r.header.reserved34 = 1;
    r.header.reserved36 = 0;
    r.header.reserved38 = 1;

    r.callMe = CaptureWriteProc(MakeProcInstance(&CALLME, instance));
    // CALLME can't be handed to the capture library without its instance thunk, so the start is
    // abandoned through the handler below.
    if (!r.callMe) ThrowKinoglyphException(KGERR_SILENT);
    session.SetClockRunning(FALSE);
    PrepareScreenRecording(session);
    return TRUE;
  } catch (CException* e) {
    session.SetClockRunning(FALSE);
    e->Delete();
    // Has to come before FreeContext, which would merely forget a recorder that is already
    // recording.
    if (r.soundRecorder) {
      delete r.soundRecorder;
      r.soundRecorder = nullptr;
    }
    FreeContext();
    session.GetMovieFile().Close();
    return FALSE;
  }
}

// Besides describing the screen it fixes the start clock, so it belongs to the start of a
// recording. The initial state and thumbnail items must exist by now, or their ids are stored as
// 0.
void InitPictureClipHeader(kg::movie::PictureClipHeader& header) {
  RecordingContext& r = g_rec;
  header = {};
  header.replayable = 1;
  header.kind = kg::movie::CLIP_RECORDED;
  header.width = static_cast<WORD>(GetSystemMetrics(SM_CXSCREEN));
  header.height = static_cast<WORD>(GetSystemMetrics(SM_CYSCREEN));
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  // Devices with more than 8 bits per pixel report -1 colours. The 16-bit cast keeps the sign, so
  // 0xFFFF becomes 0xFFFFFFFF and not 65535.
  header.numColors = static_cast<DWORD>(static_cast<LONG>(static_cast<int16_t>(GetDeviceCaps(dc, NUMCOLORS))));
  // Colour depth is planes times bits per plane: 4 planes of 1 bit give 4, 1 plane of 8 bits gives
  // 8.
  header.bitsPerPixel = static_cast<WORD>(GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL));
  ReleaseDC(desktop, dc);
  header.startAction = header.endAction = kg::movie::CLIP_ACTION_NONE;
  header.initialStateId = r.initialState ? r.initialState->GetId() : 0;
  header.thumbnailId = r.thumbnail ? r.thumbnail->GetId() : 0;
  r.startClock = r.session ? r.session->GetMovieTime() : 0;
  header.recordingStartTick = GetCurrentTime();
}

// Starts the picture first, then the microphone, and the session clock last, so the time spent on
// the setup does not count as movie time.
void PrepareScreenRecording(CKGMovieSession& session) {
  RecordingContext& r = g_rec;
  CKGMovieFile& file = session.GetMovieFile();
  if (!file.IsOpen() || file.GetOpenMode() != CFile::modeReadWrite) file.OpenMode(CFile::modeReadWrite);
  file.SeekToEnd();
  r.bufferMemory = CheckedGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBufferSize);
  r.buffer = static_cast<LPBYTE>(CheckedGlobalLock(r.bufferMemory));
  r.fill = 0;

  // A recording of the microphone alone lists no picture items at all.
  if (r.recordMode != 0) {
    r.clip = new CKGPictureClip(&session, &file);
    r.clip->SetStartTime(session.GetMovieTime());
    r.initialState = new CKGDataItem(&file, 0, TRUE);
    r.thumbnail = new CKGDataItem(&file, 0, TRUE);
    r.recordStream = new CKGDataItem(&file, 0, TRUE);
    InitPictureClipHeader(r.clipHeader);
    if (!StartScreenCapture(r.instance)) {
      // Without the display there is no picture: the recording keeps its sound.
      CKGDataItem* clip = r.clip;
      delete clip;
      r.clip = nullptr;
      FreeItem(r.initialState);
      FreeItem(r.thumbnail);
      FreeItem(r.recordStream);
      r.recordMode = 0;
      r.header.flags = static_cast<WORD>(kg::movie::MOVIE_FLAG_DESCRIPTION | kg::movie::MOVIE_FLAG_SOUND);
      if (!file.IsOpen()) file.OpenMode(CFile::modeReadWrite);
    } else {
      // The items enter the list only once the capture has been set up; from here on the list owns
      // them and they will appear in the directory.
      r.recordStream->SetType(kg::movie::DIR_RECORD_STREAM);
      r.recordStream->SetStartTime(kg::movie::kNoTime);
      r.recordStream->SetDuration(kg::movie::kNoTime);
      r.clipHeader.streamId = r.recordStream->GetId();
      r.itemList->Insert(r.clip);
      r.itemList->Insert(r.thumbnail);
      r.itemList->Insert(r.recordStream);
      r.itemList->Insert(r.initialState);
    }
  }

  CKGStage* stage = CKGStage::GetCurrent();
  if (soundBound && stage && stage->GetMicrophone()) {
    // The unique_ptr destroys a recorder that fails to start; the recording then goes on without
    // sound and the view is told.
    auto recorder = std::make_unique<CKGSoundRecorder>(&session, PanelWindow());
    if (recorder->Start()) {
      r.soundRecorder = recorder.release();
    } else if (CServerView* view = PanelView()) {
      view->SetSoundStartFailed(TRUE);
    }
  }
  session.SetClockRunning(TRUE);
  SetState(session, 5);
}

// Returns FALSE only when there is no display DC. If the capture library is absent or refuses the
// client, it still returns TRUE and capturing stays FALSE, so the stop won't call pfnStopRecord.
BOOL StartScreenCapture(HINSTANCE instance) {
  RecordingContext& r = g_rec;
  CKGMovieFile& file = r.session->GetMovieFile();
  r.initialState->SetType(kg::movie::DIR_INITIAL_STATE);
  r.thumbnail->SetType(kg::movie::DIR_THUMBNAIL);
  for (CKGDataItem* item : {r.initialState, r.thumbnail}) {
    item->SetStartTime(kg::movie::kNoTime);
    item->SetDuration(kg::movie::kNoTime);
  }
  RepaintEverything(instance);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (!screen) {
    AfxMessageBox(IDS_NO_DISPLAY_DC, MB_OK, 0);
    return FALSE;
  }
  HDC memory = CreateCompatibleDC(screen);
  try {
    if (memory) {
      // A thumbnail is made only up to 8 bits per pixel: 1 plane of 8 bits qualifies, 1 plane of
      // 16 does not.
      if (GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL) < 9) WriteThumbnail(screen, memory, file);
      // The initial state begins where the thumbnail ended. The file object is then closed,
      // because SpillBuffer appends through its own handle.
      r.initialState->SetOffset(file.GetPosition());
      file.Close();
      r.streamBytes = 0;
      CaptureClient client{nullptr, r.callMe, {}, {}, 2};
      SetCursor(9);
      MessageBeep(static_cast<UINT>(-1));
      r.clientId = pfnStartRecord ? pfnStartRecord(&client) : -1;
      r.capturing = r.clientId > 0;
      if (r.capturing && pfnScreenShot) pfnScreenShot();
      // Whatever was delivered up to here forms the initial state. Without this flush its tail
      // would be counted to the record stream.
      FlushRecordBuffer();
      r.initialState->SetSize(r.streamBytes);
      // The stream follows directly: an initial state of 4000 bytes at offset 25000 puts it at
      // 29000.
      r.recordStream->SetOffset(r.initialState->GetOffset() + r.initialState->GetSize());
      r.streamBytes = 0;
      SetCursor(1);
    }
  } catch (CException*) {
    if (memory) DeleteDC(memory);
    DeleteDC(screen);
    throw;
  }
  if (memory) DeleteDC(memory);
  DeleteDC(screen);
  return TRUE;
}

// ---- Delivery ---------------------------------------------------------------

void CALLME(LPVOID, LPBYTE chunk, WORD length, WORD) {
  RecordingContext& r = g_rec;
  // The buffer pointer is null before the start and after the stop, so chunks arriving then are
  // ignored.
  if (!r.buffer || r.writeFailed || !chunk) return;
  // The chunk is its length word and that many record bytes, nothing else.
  if (length < 2 || length > kMaxCaptureChunk) return;
  // A chunk of 12 bytes has to carry the length word 10; others are dropped, because SpillBuffer
  // later steps from record to record by this word.
  if (win16::bytes::GetU16(chunk) != length - 2) return;
  // Taken before a possible spill, so that the time of the disk write does not shift the stamp.
  const DWORD t = GetTickCount();
  // With 32000 bytes in use, a chunk of 800 and its stamp come to 32804, past 32768, so the buffer
  // is written out first. The DWORD keeps the sum from wrapping.
  if (DWORD(r.fill) + length + 4 >= kBufferSize) {
    SpillBuffer();
    if (r.writeFailed) return;
  }
  win16::bytes::PutU32(r.buffer + r.fill, t);
  r.fill = static_cast<WORD>(r.fill + 4);
  std::memcpy(r.buffer + r.fill, chunk, length);
  r.fill = static_cast<WORD>(r.fill + length);
}

BOOL PROCENUMWIN(HWND hwnd, LPARAM) {
  UpdateWindow(hwnd);
  // EnumWindows stops at the first FALSE.
  return TRUE;
}

void FlushRecordBuffer() { SpillBuffer(); }

void PulseCaptureFlush() {
  if (pfnSetFlushAlways) pfnSetFlushAlways();
  if (pfnResetFlushAlways) pfnResetFlushAlways();
}

// ---- Stop -------------------------------------------------------------------

void StopScreenCapture(CKGMovieSession& session) {
  RecordingContext& r = g_rec;
  SetState(session, 6);
  CKGMovieFile& file = session.GetMovieFile();
  if (r.clip) {
    if (r.capturing) {
      // What the capture library still holds reaches the file before it stops.
      PulseCaptureFlush();
      if (pfnStopRecord) pfnStopRecord(r.clientId);
      r.capturing = FALSE;
    }
    // Must come after the capture has stopped, so that the last chunks are included in the stream
    // size set below.
    FlushRecordBuffer();
  }
  if (r.soundRecorder) {
    r.soundRecorder->Stop();
    // A recorder that never started stays out of the list: it goes now.
    if (!r.soundRecorder->IsFinished()) delete r.soundRecorder;
    r.soundRecorder = nullptr;
  }
  // Freezes the movie time, which gives both the clip's duration and later the movie's length.
  session.SetClockRunning(FALSE);
  if (!file.IsOpen() || file.GetOpenMode() != CFile::modeReadWrite) file.OpenMode(CFile::modeReadWrite);
  if (r.clip) {
    r.recordStream->SetSize(r.streamBytes);
    r.recordStream->Unload();
    const DWORD duration = session.GetMovieTime() - r.startClock;
    r.clipHeader.recordedDuration = r.clipHeader.playDuration = duration;
    r.clip->SetDuration(duration);
    // The clip header goes to the end of the file, behind the finished record stream.
    r.clip->SetOffset(FileLength(file));
    auto bytes = kg::movie::WriteClipHeader(r.clipHeader);
    r.clip->Lock();
    r.clip->Seek(0);
    r.clip->Write(bytes.data(), static_cast<DWORD>(bytes.size()));
    r.clip->SetFlags(CKGDataItem::kDirty);
    r.clip->Unload();
  }
  // Pumps messages, so other handlers run here; the stopping flag turns away a second stop. The
  // finished recordings are collected only afterwards.
  WaitForSoundDone();
  CEKeyedList& finished = FinishedRecordings();
  while (CEKeyedItem* head = finished.RemoveHead()) {
    // The recorder has left the list, so this pointer must delete it, also when appending throws.
    std::unique_ptr<CKGSoundRecorder> recorder(static_cast<CKGSoundRecorder*>(head));
    auto format = std::make_unique<CKGDataItem>(&file, 0, TRUE);
    format->SetEntryFields({kg::movie::DIR_SOUND_FORMAT, format->GetId(), 0, 0, 0, 0});
    auto data = std::make_unique<CKGDataItem>(&file, 0, TRUE);
    data->SetEntryFields({kg::movie::DIR_SOUND_DATA, data->GetId(), 0, 0, kg::movie::kNoTime, kg::movie::kNoTime});
    recorder->AppendToMovie(*format, *data, file);
    // Ownership passes to the item list; f and d stay usable because the list keeps the objects.
    CKGDataItem* f = format.release();
    CKGDataItem* d = data.release();
    r.itemList->Insert(f);
    r.itemList->Insert(d);
    f->Unload();
    d->Unload();
  }
  file.Close();
  // These are only let go, since the list still owns the objects and needs them for the directory.
  r.clip = nullptr;
  r.initialState = r.thumbnail = r.recordStream = nullptr;
  if (r.bufferMemory) {
    GlobalUnlock(r.bufferMemory);
    GlobalFree(r.bufferMemory);
  }
  r.bufferMemory = 0;
  r.buffer = nullptr;
  r.fill = 0;
}

// Success and failure both leave the try block by exception, KGERR_NONE meaning success, so they
// share the cleanup below. A call with nothing to stop returns TRUE.
BOOL FinishRecordingFile(CKGMovieSession& session) {
  RecordingContext& r = g_rec;
  // A stop that arrives while one waits for the sound leaves it to that one.
  if (r.stopping || !r.itemList) return TRUE;
  r.stopping = TRUE;
  BOOL result = FALSE;
  CKGMovieFile& file = session.GetMovieFile();
  try {
    StopScreenCapture(session);
    SetState(session, 5);
    if (!file.IsOpen() || file.GetOpenMode() != CFile::modeReadWrite) { CFileException fe; BOOL ok = file.OpenMode(CFile::modeReadWrite, &fe); fprintf(stderr, "DBG ok %d cause %d os %ld\n", ok, fe.m_cause, (long)fe.m_lOsError); }
    file.SeekToEnd();

    CKGApp* app = GetKGApp();
    kg::movie::MovieInfoRecord info;
    if (app) {
      info.author = static_cast<LPCSTR>(app->GetAuthorText());
      info.company = static_cast<LPCSTR>(app->GetCompanyText());
      info.captionsShown = app->GetCaptionWindowShownOnRecord();
    }
    auto infoItem = std::make_unique<CKGDataItem>(&file, 0, TRUE);
    infoItem->SetOffset(FileLength(file));
    std::vector<BYTE> infoBytes = kg::movie::WriteInfoRecord(info);
    file.SeekToEnd();
    WriteBytes(file, infoBytes.data(), infoBytes.size());
    // The size is the growth of the file: from 50000 to 50120 bytes makes 120.
    infoItem->SetSize(FileLength(file) - infoItem->GetOffset());
    infoItem->SetEntryFields({kg::movie::DIR_INFO, infoItem->GetId(), 0, 0, kg::movie::kNoTime, kg::movie::kNoTime});
    infoItem->Unload();
    r.itemList->Insert(infoItem.release());

    std::vector<kg::movie::DirectoryEntry> entries;
    // Empties the list into plain directory entries; each item is deleted once its entry has been
    // copied.
    while (CEKeyedItem* head = r.itemList->RemoveHead()) {
      std::unique_ptr<CKGDataItem> item(static_cast<CKGDataItem*>(head));
      kg::movie::DirectoryEntry entry;
      item->FillEntry(entry);
      entries.push_back(entry);
    }
    std::vector<BYTE> directory = kg::movie::WriteDirectory(entries);
    // Taken before the directory is written, while the file still ends where the directory will
    // begin.
    r.header.directoryOffset = FileLength(file);
    file.SeekToEnd();
    WriteBytes(file, directory.data(), directory.size());
    r.header.length = session.GetMovieTime();
    r.header.directorySize = static_cast<DWORD>(directory.size());
    // The header comes last because the directory's offset and size and the movie's length are
    // known only now.
    file.Seek(static_cast<LONG>(r.movieStart), CFile::begin);
    auto header = kg::movie::WriteHeader(r.header);
    WriteBytes(file, header.data(), header.size());
    auto description = kg::movie::WriteDescription("");
    WriteBytes(file, description.data(), description.size());
    ThrowKinoglyphException(KGERR_NONE);
  } catch (CException* e) {
    result = e->IsKindOf(RUNTIME_CLASS(CKinoglyphException)) &&
             static_cast<CKinoglyphException*>(e)->m_code == KGERR_NONE;
    e->Delete();
  }
  // Microphone stretches that never reached the file still go.
  FinishedRecordings().DeleteAll();
  FreeContext();
  if (file.IsOpen()) file.Close();
  r.stopping = FALSE;
  return result;
}

// Reports the error after the stop has completed the file with the chunks that were saved, so the
// message doesn't hold up the stop.
void OnRecordingWriteFailed() {
  RecordingContext& r = g_rec;
  CString path = r.failedPath;
  if (CKGStage* stage = CKGStage::GetCurrent()) stage->StopRecording();
  if (CKGApp* app = GetKGApp()) {
    CFileException error(CFileException::diskFull);
    app->ReportException(&error, path);
  }
  r.failurePosted = FALSE;
}
