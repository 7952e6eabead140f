/*
 * Steps the movie's picture clips one at a time and feeds their recorded streams to the playback
 * library. CKGPictureTrack::Tick picks the next clip and starts it with StartClip, then calls the
 * clip's own Tick on later passes until that returns FALSE. A recorded clip opens in StartReplay,
 * which plays the initial-state item at once; ReplayDueRecords then plays the stream records whose
 * time has come. The clips share the track's due time, which carries the timing from one clip to
 * the next. StopReplay sets m_finished on a normal end and on damage alike, and Tick acts on that
 * flag.
 */
#include "picture_clip.h"

#include <algorithm>
#include <cstring>

#include <foundation/kgexception.h>

#include "library_binding.h"
#include "playback_wnd.h"
#include "session.h"
#include "shell/app.h"
#include "sound_panel.h"
#include "stage.h"

namespace {

using kg::movie::kRecordHeaderSize;

// The playback library's record buffer holds this many bytes.
constexpr WORD kRecordBufferSize = 5620;
constexpr UINT ID_PAUSE_COMMAND = 32772;

// Takes over the exception: it is deleted here even when there is no application object to report
// it.
void Report(CException* e) {
  if (CKGApp* app = GetKGApp()) app->ReportException(e);
  e->Delete();
}

}  // namespace

// ---- CKGPictureClip ---------------------------------------------------------

CKGPictureClip::CKGPictureClip(CKGMovieSession* session, CEFile* file, DWORD offset, DWORD size)
    : CKGDataItem(file, offset, size, TRUE), m_session(session) {
  m_type = kg::movie::DIR_CLIP_HEADER;
  ClearState();
}

CKGPictureClip::CKGPictureClip(CKGMovieSession* session, CEFile* file)
    : CKGDataItem(file, kg::movie::kClipHeaderSize, TRUE), m_session(session) {
  m_type = kg::movie::DIR_CLIP_HEADER;
  ClearState();
}

// A clip destroyed in mid-replay still ends the library's play. m_replaying keeps the stop call
// from running twice, because StopReplay clears it.
CKGPictureClip::~CKGPictureClip() {
  if (m_replaying && pfnStopPlay) pfnStopPlay();
}

// The ratio stays 0 until StartReplay works it out from the header, so ScaleDelta has no meaning
// before that.
void CKGPictureClip::ClearState() {
  m_streamPos = 0;
  m_finished = 0;
  m_windowDC = 0;
  m_offscreenDC = 0;
  m_streamItem = nullptr;
  m_scratchPos = 0;
  m_recordBuffer = nullptr;
  m_playHandle = 0;
  m_windowOrigin = {0, 0};
  m_dueTime = 0;
  m_hasStream = 1;
  m_nextTime = 0;
  m_nextLength = 0;
  m_holdTime = 0;
  m_holdStart = 0;
  m_holding = FALSE;
  m_ratio = 0;
}

CKGPictureTrack& CKGPictureClip::Track() const { return *m_session->GetPictureTrack(); }

// The parse reads m_data and m_size, so the item has to be loaded and locked first. UnloadClip
// undoes the two steps in the opposite order.
void CKGPictureClip::LoadHeader() {
  Load();
  Lock();
  m_header = kg::movie::ReadClipHeader(std::span<const BYTE>(m_data, m_size));
}

void CKGPictureClip::UnloadClip() {
  Unlock();
  Unload();
}

// Leaves the position argument alone, so callers add the header size themselves: StartReplay right
// after the read, ReplayDueRecords only when the record is played. The time and length stay in
// m_nextTime and m_nextLength for PlayNextRecord and the next due time.
BOOL CKGPictureClip::ReadNextHeader(CKGDataItem& item, DWORD&) {
  BYTE bytes[kRecordHeaderSize];
  if (item.Read(bytes, kRecordHeaderSize) < kRecordHeaderSize) return FALSE;
  kg::movie::PictureRecordHeader h = kg::movie::ReadRecordHeader(std::span<const BYTE, kRecordHeaderSize>(bytes));
  m_nextTime = h.time;
  m_nextLength = h.length;
  return TRUE;
}

// Expects ReadNextHeader to have set m_nextLength and the item to stand at the record's body. The
// library returns 0 for success, so any other result counts as failure, as does a missing library
// function.
BOOL CKGPictureClip::PlayNextRecord(CKGDataItem& item, DWORD& pos) {
  // A record longer than the library's buffer, or one cut short by the
  // item's end, is damage: nothing of it is replayed.
  if (m_nextLength > kRecordBufferSize || !m_recordBuffer) return FALSE;
  DWORD got = item.Read(m_recordBuffer, m_nextLength);
  pos += m_nextLength;
  if (got < m_nextLength) return FALSE;
  return pfnPlayRecord && pfnPlayRecord(m_playHandle, m_nextLength, PlayYieldProc(), 0) == 0;
}

// Called with no window and no DC, it replays into the playback window and leaves the stream open
// for ReplayDueRecords. Called with a DC, as for the preview, it plays the initial state into that
// DC and closes the replay again before returning. FALSE means that the clip did not start.
BOOL CKGPictureClip::StartReplay(HWND hwnd, HDC hdc) {
  // The ratio is fixed point with 256 as normal speed. A clip recorded over 2000 ms and played
  // over 3000 ms gets 768000 / 2000 = 384, one and a half times as long. A recorded duration of 0
  // would divide by zero and takes normal speed instead.
  m_ratio = m_header.recordedDuration ? (m_header.playDuration << 8) / m_header.recordedDuration : 256;
  m_hasStream = m_header.replayable;
  m_finished = 0;
  if (m_hasStream == 0) return FALSE;
  if (m_hasStream != 1) {
    UnloadClip();
    return FALSE;
  }
  // The clock stands still while the initial state is loaded and drawn, so that this work uses up
  // no movie time. The movie time is set to the track's due time, where the timing of the earlier
  // clips left off.
  m_session->SetClockRunning(FALSE);
  m_dueTime = Track().GetDueTime();
  m_session->JumpTo(m_dueTime);

  HDC windowDC = hdc;
  if (!hwnd) {
    CKGPlaybackWnd* wnd = CKGStage::GetPlaybackWnd();
    if (!wnd) return FALSE;
    hwnd = wnd->GetHandle();
    windowDC = wnd->GetDC();
  }
  // Without the streams it names the clip cannot start.
  CKGDataItem* initial = m_session->FindItem(m_header.initialStateId);
  CKGDataItem* stream = m_session->FindItem(m_header.streamId);
  if (!initial || !stream || !pfnStartPlay) return FALSE;

  m_offscreenDC = pfnStartPlay(hwnd, static_cast<int16_t>(m_header.width), static_cast<int16_t>(m_header.height),
                               static_cast<int16_t>(m_header.bitsPerPixel), &m_playHandle, &m_recordBuffer, hdc);
  if (!m_offscreenDC) return FALSE;
  m_replaying = TRUE;
  m_windowDC = windowDC;
  RECT all{0, 0, 10000, 10000};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // Both surfaces start black, so whatever the initial state does not paint shows as black.
  if (m_windowDC) FillRect(m_windowDC, &all, black);
  FillRect(m_offscreenDC, &all, black);

  BOOL intact = TRUE;
  initial->Load();
  initial->Lock();
  m_scratchPos = 0;
  // The initial state ignores the record times: its records are all played in one go, header then
  // body, until the position reaches the item's size.
  while (m_scratchPos < initial->GetSize()) {
    if (!ReadNextHeader(*initial, m_scratchPos)) {
      intact = FALSE;
      break;
    }
    m_scratchPos += kRecordHeaderSize;
    if (!PlayNextRecord(*initial, m_scratchPos)) {
      intact = FALSE;
      break;
    }
  }
  initial->Unlock();
  initial->Unload();
  if (!intact) {
    // The stream item is not yet set here, so this only ends the library's play and clears the
    // handles.
    StopReplay();
    return FALSE;
  }

  m_streamItem = stream;
  m_streamItem->Load();
  m_streamItem->Lock();
  m_streamPos = 0;
  // A stream too short for its first header has nothing to replay.
  if (!ReadNextHeader(*m_streamItem, m_streamPos)) m_streamPos = m_streamItem->GetSize();
  m_session->SetClockRunning(TRUE);

  if (hdc) {
    m_session->SetClockRunning(FALSE);
    pfnStopPlay();
    m_replaying = FALSE;
    m_streamItem->Unlock();
    m_streamItem->Unload();
    m_streamItem = nullptr;
  }
  return TRUE;
}

// The return value is TRUE in every case; the caller learns of the end through m_finished. On
// entry the header of the next record has already been read, but m_streamPos does not count it
// yet.
BOOL CKGPictureClip::ReplayDueRecords() {
  if (!m_streamItem || !m_replaying) {
    StopReplay();
    return TRUE;
  }
  if (CKGPlaybackWnd* wnd = CKGStage::GetPlaybackWnd()) m_windowOrigin = wnd->GetOrigin();
  DWORD now = m_session->GetMovieTime();
  DWORD spent = 0;
  const DWORD slice = timeSlice;
  const DWORD size = m_streamItem->GetSize();
  // A pass ends when the next record is not yet due, when the time slice is used up or when the
  // stream is finished. The slice lets other work run between passes if many records are due
  // together.
  while (m_dueTime <= now && spent < slice && m_streamPos < size) {
    DWORD prev = now;
    now = m_session->GetMovieTime();
    if (now != prev) spent += now - prev;
    // Counts the header read earlier, and PlayNextRecord then adds the body, so the position lands
    // on the next record's header.
    m_streamPos += kRecordHeaderSize;
    if (!PlayNextRecord(*m_streamItem, m_streamPos)) {
      StopReplay();
      return TRUE;
    }
    if (m_streamPos >= size) break;
    DWORD old = m_nextTime;
    if (!ReadNextHeader(*m_streamItem, m_streamPos)) {
      m_streamPos = size;
      break;
    }
    // Records with the same time stamp leave the due time unchanged and so are played in the same
    // pass if the slice allows.
    if (m_nextTime != old) {
      m_dueTime += ScaleDelta(m_nextTime, old);
      Track().SetDueTime(m_dueTime);
    }
  }
  if (m_streamPos >= size) StopReplay();
  return TRUE;
}

// Can be called again after a replay has ended: m_replaying and the null stream item keep the
// library stop and the unlock from being repeated. The buffer pointer came from the library's
// start call, so it is dropped with the replay.
void CKGPictureClip::StopReplay() {
  m_finished = 1;
  m_streamPos = 0;
  if (m_replaying && m_hasStream && pfnStopPlay) pfnStopPlay();
  m_replaying = FALSE;
  m_offscreenDC = 0;
  m_windowDC = 0;
  m_recordBuffer = nullptr;
  if (m_streamItem) {
    m_streamItem->Unlock();
    m_streamItem->Unload();
    m_streamItem = nullptr;
  }
}

// Turns the gap between two record stamps into movie time. With a ratio of 384, stamps 1000 and
// 1100 give 100 * 384 / 256 = 150 ms. It also moves the clock forward if the track's due time lies
// ahead of it.
DWORD CKGPictureClip::ScaleDelta(DWORD newTime, DWORD oldTime) {
  DWORD due = Track().GetDueTime();
  if (due > m_session->GetMovieTime()) m_session->JumpTo(due);
  // A stamp earlier than the one before it waits for nothing.
  if (newTime < oldTime) return 0;
  return static_cast<DWORD>((newTime - oldTime) * m_ratio) / 256;
}

BOOL CKGPictureClip::RunEndAction() {
  if (m_header.endAction == kg::movie::CLIP_ACTION_PAUSE) {
    m_session->Pause();
  } else if (m_header.endAction == kg::movie::CLIP_ACTION_HOLD) {
    m_holdStart = m_session->GetMovieTime();
    m_holdTime = m_header.endHold;
    m_holding = TRUE;
  }
  // The clip's own act follows the pause or hold once.
  m_finished = 1;
  return TRUE;
}

// Most kinds need two passes: the first runs the end action and sets m_finished, and a later one,
// after any hold, performs the clip's own act and unloads it. TRUE asks for another call; FALSE
// tells the track that the clip is done.
BOOL CKGPictureClip::Tick() {
  DWORD t = m_session->GetMovieTime();
  if (m_holding) {
    // The due time follows the clock during a hold, so the next clip is timed from the hold's end.
    // A hold of 300 begun at 5000 lasts until the time reaches 5300.
    Track().SetDueTime(t);
    if (t - m_holdStart < m_holdTime) return TRUE;
    m_holding = FALSE;
  }
  CKGStage* stage = CKGStage::GetCurrent();
  switch (m_header.kind) {
    case kg::movie::CLIP_RECORDED:
      if (!m_finished) {
        if (t >= m_startTime) ReplayDueRecords();
        if (m_finished) {
          RunEndAction();
          return TRUE;
        }
      }
      break;
    case kg::movie::CLIP_COLOUR_FRAME:
      if (!m_finished) return RunEndAction();
      break;
    case kg::movie::CLIP_FLUSH_QUEUE:
      if (!m_finished) return RunEndAction();
      if (stage) stage->FlushPlayQueue();
      break;
    case kg::movie::CLIP_SEGMENT_START:
      if (!m_finished) return RunEndAction();
      Track().GoToSegmentStart();
      break;
    case kg::movie::CLIP_PLAY_SEGMENT:
    case kg::movie::CLIP_PLAY_SEGMENT_ALSO:
      // The movie goes on after this clip when the segment is done.
      m_finished = 1;
      if (stage) stage->PlaySegment(m_header.segmentId, TRUE);
      break;
    case kg::movie::CLIP_NEXT_QUEUED:
      if (!m_finished) return RunEndAction();
      if (stage) stage->PlayNextQueued(TRUE);
      break;
    default:
      m_finished = 1;
      break;
  }
  if (m_finished) {
    UnloadClip();
    return FALSE;
  }
  return TRUE;
}

BOOL CKGPictureClip::StartClip(BOOL preview) {
  try {
    LoadHeader();
    const kg::movie::MovieHeader& movie = m_session->GetHeader();
    switch (m_header.kind) {
      case kg::movie::CLIP_RECORDED:
        if (preview) {
          HDC screen = GetDC(0);
          int bits = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
          ReleaseDC(0, screen);
          // Only screens of up to 8 bits per pixel get a preview. Planes count as well: 4 planes
          // of 1 bit make 4 and pass, 1 plane of 24 bits does not.
          if (bits >= 9) ThrowKinoglyphException(KGERR_SILENT);
          int w = movie.displayWidth, h = movie.displayHeight;
          // The window has no WS_VISIBLE and is never shown; it gives the library a window handle
          // and supplies a DC that the bitmaps are made to match.
          HWND window = CreateWindow("PlayBack", "FirstFrame", WS_POPUP, 0, 0, w, h, 0, 0, 0, nullptr);
          HDC windowDC = window ? GetDC(window) : 0;
          HDC mem = windowDC ? CreateCompatibleDC(windowDC) : 0;
          HBITMAP bitmap = mem ? CreateCompatibleBitmap(windowDC, w, h) : 0;
          HGDIOBJ old = bitmap ? SelectObject(mem, bitmap) : 0;
          BOOL ok = bitmap && StartReplay(window, mem);
          HBITMAP copy = 0;
          if (ok) {
            HDC copyDC = CreateCompatibleDC(windowDC);
            // The replay's own bitmap is deleted below, so the picture is copied into a second one
            // that can outlive it.
            copy = CreateCompatibleBitmap(windowDC, w, h);
            if (copyDC && copy) {
              HGDIOBJ oldCopy = SelectObject(copyDC, copy);
              BitBlt(copyDC, 0, 0, w, h, mem, 0, 0, SRCCOPY);
              SelectObject(copyDC, oldCopy);
            }
            if (copyDC) DeleteDC(copyDC);
          }
          // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
          // first. The rest is released in the reverse order of its creation, with each handle
          // tested because any step above may have failed.
          if (old) SelectObject(mem, old);
          if (bitmap) DeleteObject(bitmap);
          if (mem) DeleteDC(mem);
          if (windowDC) ReleaseDC(window, windowDC);
          if (window) DestroyWindow(window);
          if (!ok || !copy || !m_session->GetPreview().Attach(copy)) {
            // A bitmap that the preview did not take still belongs to this function.
            if (copy) DeleteObject(copy);
            ThrowKinoglyphException(KGERR_SILENT);
          }
        } else {
          if (!StartReplay(0, 0)) return FALSE;
          CKGApp* app = GetKGApp();
          if (app && app->GetPauseAfterFirstFrame() && app->m_pMainWnd)
            PostMessage(app->m_pMainWnd->m_hWnd, WM_COMMAND, ID_PAUSE_COMMAND, 0);
        }
        break;
      case kg::movie::CLIP_COLOUR_FRAME: {
        // A colour frame has no replay of its own: it goes to the playback
        // window and to the picture of a replay still running.
        RECT r{0, 0, static_cast<int16_t>(std::min<int>(movie.displayWidth, 0x7FFF)),
               static_cast<int16_t>(std::min<int>(movie.displayHeight, 0x7FFF))};
        HBRUSH brush = CreateSolidBrush(m_header.colour);
        CKGPlaybackWnd* wnd = CKGStage::GetPlaybackWnd();
        if (brush && wnd && wnd->GetDC()) FillRect(wnd->GetDC(), &r, brush);
        if (brush) DeleteObject(brush);
        break;
      }
      default:
        break;
    }
    if (m_header.startAction == kg::movie::CLIP_ACTION_PAUSE) {
      m_session->Pause();
    } else if (m_header.startAction == kg::movie::CLIP_ACTION_HOLD) {
      m_holdStart = m_session->GetMovieTime();
      m_holdTime = m_header.startHold;
      m_holding = TRUE;
    }
  } catch (CException* e) {
    Report(e);
    return FALSE;
  }
  return TRUE;
}

// Bytes handed out here advance the same position that the replay checks against the stream's
// size.
DWORD CKGPictureClip::ReadStream(LPBYTE buffer, WORD count) {
  if (!m_streamItem || !buffer) return 0;
  DWORD got = m_streamItem->Read(buffer, count);
  m_streamPos += got;
  return got;
}

// ---- CKGPictureTrack --------------------------------------------------------

CKGPictureTrack::CKGPictureTrack(CKGMovieSession* session) : CEKeyedList(kByStartTime), m_session(session) {}

CKGPictureTrack::~CKGPictureTrack() { DeleteAll(); }

CKGPictureClip* CKGPictureTrack::GetFirstClip() const { return static_cast<CKGPictureClip*>(PeekHead()); }

CKGPictureClip* CKGPictureTrack::GetLastClip() const {
  CKGPictureClip* clip = GetFirstClip();
  while (clip) {
    CKGPictureClip* next = GetNextClip(clip);
    if (!next) break;
    clip = next;
  }
  return clip;
}

CKGPictureClip* CKGPictureTrack::GetNextClip(const CKGPictureClip* clip) const {
  return static_cast<CKGPictureClip*>(GetNext(clip));
}

CKGPictureClip* CKGPictureTrack::GetPreviousClip(const CKGPictureClip* clip) const {
  return static_cast<CKGPictureClip*>(GetPrevious(clip));
}

CKGPictureClip* CKGPictureTrack::FindClipById(DWORD id) const {
  return static_cast<CKGPictureClip*>(FindById(id));
}

// Clips lie in order of start time, so the first one that starts later ends the search. The end is
// exclusive: a clip at 1000 lasting 500 covers 1000 to 1499. The sum is made in 64 bits so that a
// late start plus a long duration cannot wrap.
CKGPictureClip* CKGPictureTrack::FindClipAt() {
  DWORD t = m_session->GetMovieTime();
  for (CKGPictureClip* clip = GetFirstClip(); clip; clip = GetNextClip(clip)) {
    if (clip->GetStartTime() > t) return nullptr;
    if (uint64_t(t) < uint64_t(clip->GetStartTime()) + clip->GetDuration()) return clip;
  }
  return nullptr;
}

BOOL CKGPictureTrack::Tick(BOOL preview) {
  CKGStage* stage = CKGStage::GetCurrent();
  if (!m_current) {
    // The movie time chooses the clip only when none has been played since the last stop. After
    // that the list order decides, whatever the time, and a recorded clip waits in its own Tick
    // for its start time.
    CKGPictureClip* clip = m_last ? GetNextClip(m_last) : FindClipAt();
    if (!clip) {
      m_session->SetFreeRun(1);
      return FALSE;
    }
    m_last = m_current = clip;
    if (stage) stage->SetLastPlayedClipId(clip->GetId());
    if (!clip->StartClip(preview)) {
      // A clip that cannot start is passed over, never stepped.
      m_current = nullptr;
      clip->StopReplay();
      clip->Unlock();
      clip->Unload();
      if (preview) {
        m_last = nullptr;
        if (stage) stage->SetLastPlayedClipId(0);
      }
      return FALSE;
    }
    if (preview) {
      m_current = m_last = nullptr;
      if (stage) stage->SetLastPlayedClipId(0);
      return TRUE;
    }
  }
  CKGPictureClip* clip = m_current;
  // A clip's Tick can restart the session through GoToSegmentStart, and the current clip may then
  // be a different one. It is cleared only if it is still the clip that was stepped.
  if (!clip->Tick() && m_current == clip) m_current = nullptr;
  return TRUE;
}

void CKGPictureTrack::Stop() {
  if (m_current) {
    m_current->StopReplay();
    m_current->Unlock();
    m_current->Unload();
  }
  m_current = m_last = nullptr;
  if (CKGStage* stage = CKGStage::GetCurrent()) stage->SetLastPlayedClipId(0);
}

// A null clip, or one outside the stage's play range, leads to the next queued segment.
// PlayPrevious, PlayNext and GoToSegmentStart rely on this and pass their search result on without
// testing it.
void CKGPictureTrack::PlayClipOrNextSegment(CKGPictureClip* clip) {
  CKGStage* stage = CKGStage::GetCurrent();
  if (clip && stage && stage->IsInPlayRange(clip->GetStartTime())) {
    DWORD t = clip->GetStartTime();
    m_session->Stop();
    m_session->StartAt(t);
  } else if (stage) {
    stage->PlayNextQueued(TRUE);
  }
}

// Counts from the last started clip, which stays set between clips when there is no current one.
void CKGPictureTrack::PlayPrevious() { PlayClipOrNextSegment(m_last ? GetPreviousClip(m_last) : nullptr); }

void CKGPictureTrack::PlayNext() { PlayClipOrNextSegment(m_last ? GetNextClip(m_last) : nullptr); }

void CKGPictureTrack::GoToSegmentStart() {
  CKGStage* stage = CKGStage::GetCurrent();
  if (!stage) return;
  PlayClipOrNextSegment(FindClipById(stage->GetSegmentFirstClipId()));
}

// ---- READDATA ---------------------------------------------------------------

WORD READDATA(LPBYTE buffer, WORD count) {
  CKGStage* stage = CKGStage::GetCurrent();
  if (!stage) return 0;
  CKGPictureTrack* track = stage->GetMovieSession().GetPictureTrack();
  CKGPictureClip* clip = track ? track->GetCurrent() : nullptr;
  return clip ? static_cast<WORD>(clip->ReadStream(buffer, count)) : 0;
}
