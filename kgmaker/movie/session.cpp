/*
 * Holds a movie's items, its clock and its play state. Loading sorts the directory entries into
 * picture track, sound track, stage objects and a list for the rest. The clock has no timer of its
 * own: each time query adds the ticks since the last one, scaled by the speed. Playback moves on
 * through repeated calls of Step, which advances pictures, sound and stage objects and reloads the
 * movie once all have ended. State changes go through the current stage if there is one, otherwise
 * straight into the flags.
 */
#include "session.h"

#include <foundation/kgexception.h>

#include "picture_clip.h"
#include "shell/server_view.h"
#include "sound_track.h"
#include "stage.h"
#include "stage_objects.h"
#include "wave_formats.h"

namespace {

// The clock's divisors by speed index + 4; 64 is normal speed.
constexpr int16_t kSpeedDivisors[9] = {256, 192, 128, 96, 64, 48, 32, 21, 16};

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

BOOL PanelSoundOn() {
  CServerView* view = PanelView();
  return view && view->IsSoundOn();
}

// Looks at the first wave device only. The answer decides whether silenced sound plays on at
// volume zero or is stopped.
BOOL HasVolumeControl() {
  if (waveOutGetNumDevs() == 0) return FALSE;
  WAVEOUTCAPS caps{};
  if (waveOutGetDevCaps(0, &caps, sizeof caps) != 0) return FALSE;
  return (caps.dwSupport & WAVECAPS_VOLUME) != 0;
}

}  // namespace

// Indexes outside -4 to 4 are clamped. Index -4 gives 256, a quarter of normal speed, and 4 gives
// 16, four times normal speed.
int16_t CKGMovieSession::SpeedDivisor(int16_t index) {
  if (index < -4) index = -4;
  if (index > 4) index = 4;
  return kSpeedDivisors[index + 4];
}

CKGMovieSession::CKGMovieSession() { Reset(); }

CKGMovieSession::~CKGMovieSession() {
  FreeItems();
  m_movieFile.Reset();
}

// Clears each pointer after the delete, because Close, Reload and Reset call this several times in
// a row.
void CKGMovieSession::FreeItems() {
  if (m_items) m_items->DeleteAll();
  delete m_items;
  m_items = nullptr;
  delete m_pictureTrack;
  m_pictureTrack = nullptr;
  delete m_soundTrack;
  m_soundTrack = nullptr;
  delete m_stageObjects;
  m_stageObjects = nullptr;
}

// Returns to an idle, empty session with fresh lists. The movie file is left alone, which lets
// Reload read the same file again.
void CKGMovieSession::Reset() {
  FreeItems();
  m_speedIndex = 0;
  m_flags = kIdle;
  m_movieTime = 0;
  m_soundState = kSoundInStep;
  m_preview.DeleteBitmap();
  m_header = kg::movie::MovieHeader{};
  m_header.SetMagic(kg::movie::kMagicV2);
  m_header.displayWidth = static_cast<WORD>(GetSystemMetrics(SM_CXSCREEN));
  m_header.displayHeight = static_cast<WORD>(GetSystemMetrics(SM_CYSCREEN));
  m_clockOrigin = 0;
  m_lastTick = 0;
  m_clockRunning = 0;
  try {
    m_pictureTrack = new CKGPictureTrack(this);
    m_items = new CEKeyedList(CEKeyedList::kById);
    m_soundTrack = new CKGSoundTrack(CEKeyedList::kByStartTime);
    m_soundTrack->SetSession(this);
    m_stageObjects = new CKGStageObjectList(CEKeyedList::kByStartTime, this);
  } catch (...) {
    FreeItems();
    throw;
  }
}

void CKGMovieSession::Close() {
  m_movieFile.Reset();
  FreeItems();
  Reset();
}

void CKGMovieSession::Reload() {
  FreeItems();
  Reset();
  LoadItems();
}

// Expects the empty lists that Reset leaves. After a CException the session is emptied again, so
// no half-loaded movie remains, and the exception goes on to the caller.
void CKGMovieSession::LoadItems() {
  try {
    if (!m_movieFile.Load()) ThrowKinoglyphException(KGERR_BAD_FILE);
    m_header = m_movieFile.GetHeader();
    if (CServerView* view = PanelView()) {
      if (m_movieFile.HasSound())
        view->EnableSoundControl();
      else
        view->DisableSoundControl();
    }
    if (m_header.flags & kg::movie::MOVIE_FLAG_DESCRIPTION) m_movieFile.ReadDescriptionBlock(m_description);
    if (m_header.directorySize != 0) {
      const DWORD start = m_movieFile.GetStartOffset();
      for (const kg::movie::DirectoryEntry& entry : m_movieFile.GetDirectory()) {
        // Directory offsets count from the start of the movie: with the movie at 1000, an entry at
        // 250 lies at 1250 in the file.
        const DWORD offset = entry.offset + start;
        CKGDataItem* item = nullptr;
        switch (entry.type) {
          case kg::movie::DIR_CLIP_HEADER: {
            auto* clip = new CKGPictureClip(this, &m_movieFile, offset, entry.size);
            clip->SetEntryFields(entry);
            m_pictureTrack->Add(clip);
            continue;
          }
          case kg::movie::DIR_SOUND_FORMAT: {
            auto* chunk = new CKGSoundChunk(this, &m_movieFile, offset, entry.size);
            chunk->SetEntryFields(entry);
            m_soundTrack->Add(chunk);
            continue;
          }
          default:
            if (kg::movie::IsStageObjectType(entry.type)) {
              // An item too short for its record makes no object.
              if (CKGStageShape* object = CKGStageShape::Create(this, &m_movieFile, offset, entry))
                m_stageObjects->Add(object);
              continue;
            }
            item = new CKGDataItem(&m_movieFile, offset, entry.size, FALSE);
            item->SetEntryFields(entry);
            m_items->Insert(item);
        }
      }
    }
  } catch (CException*) {
    Reset();
    throw;
  }
}

CKGDataItem* CKGMovieSession::FindItem(DWORD id) const {
  return m_items ? static_cast<CKGDataItem*>(m_items->FindByKey(id)) : nullptr;
}

void CKGMovieSession::SendPosition(int16_t percent) {
  if (CKGStage* stage = CKGStage::GetCurrent())
    stage->UpdateAllViews(nullptr, MakeHint(UPDATE_HINT_POSITION, static_cast<WORD>(percent)));
}

void CKGMovieSession::RefreshPanelVolume() {
  if (!HasVolumeControl()) return;
  if (CServerView* view = PanelView()) view->ApplyVolume();
}

void CKGMovieSession::StartAt(DWORD t) {
  SetClockOrigin(t);
  if (CKGStage* stage = CKGStage::GetCurrent())
    stage->SetPlayState(3);
  else
    m_flags = kPlaying;
  m_freeRun = 0;
  SetClockRunning(TRUE);
  if (PanelSoundOn()) {
    m_soundState = kSoundInStep;
    RefreshPanelVolume();
  } else {
    m_soundState = kSoundOff;
  }
}

// Moves the last tick to now, so time that passed before the start is not added to the movie.
void CKGMovieSession::SetClockOrigin(DWORD t) {
  m_clockOrigin = m_lastTick = GetCurrentTime();
  SetTime(t);
}

void CKGMovieSession::SetTime(DWORD t) {
  m_movieTime = t;
  if (m_pictureTrack) m_pictureTrack->SetDueTime(t);
  SendPosition(GetPercentPlayed());
}

// Unlike SetTime, this leaves the picture track's due time as it is.
void CKGMovieSession::JumpTo(DWORD t) {
  m_movieTime = t;
  SendPosition(GetPercentPlayed());
}

void CKGMovieSession::SetClockRunning(BOOL on) {
  // Books the time so far under the old state: stopping keeps the last stretch, and starting skips
  // the time the clock stood still.
  GetMovieTime();
  m_clockRunning = on ? 1 : 0;
}

void CKGMovieSession::SetSpeedIndex(int16_t index) {
  m_speedIndex = index < -4 ? -4 : index > 4 ? 4 : index;
}

DWORD CKGMovieSession::GetMovieTime() {
  DWORD now = GetCurrentTime();
  if (!m_clockRunning) {
    m_lastTick = now;
    return m_movieTime;
  }
  DWORD delta = now - m_lastTick;
  if (delta == 0) return m_movieTime;
  // At normal speed 55 ticks give 3520 / 64 = 55; at index 4 they give 3520 / 16 = 220, at index
  // -4 only 13.
  DWORD scaled = (delta << 6) / static_cast<DWORD>(SpeedDivisor(m_speedIndex));
  m_lastTick = now;
  m_movieTime += scaled;
  // The exact comparison leaves out a paused movie, whose flags also hold kPaused.
  if (m_flags == kPlaying && CKGStage::GetCurrent()) SendPosition(GetPercentPlayed());
  return m_movieTime;
}

int16_t CKGMovieSession::GetPercentPlayed() const {
  // A movie without a length counts as 0 percent and avoids the division by zero. Otherwise 1500
  // of 6000 gives 25.
  if (m_header.length == 0) return 0;
  return static_cast<int16_t>(static_cast<DWORD>(m_movieTime * 100u) / m_header.length);
}

// Free running, the pictures' due time follows the clock. Otherwise the earlier of the two counts,
// so sound waits for late pictures: clock 5000 and due time 4800 give 4800.
DWORD CKGMovieSession::GetSoundClock() {
  DWORD t = m_movieTime;
  if (m_freeRun) {
    if (m_pictureTrack) m_pictureTrack->SetDueTime(t);
    return t;
  }
  DWORD due = m_pictureTrack ? m_pictureTrack->GetDueTime() : t;
  return t < due ? t : due;
}

void CKGMovieSession::Pause() {
  SetClockRunning(FALSE);
  // Saved before the state changes, so that Resume can bring back exactly these flags.
  m_savedFlags = m_flags;
  if (CKGSoundChunk* chunk = m_soundTrack ? m_soundTrack->GetCurrent() : nullptr)
    if (!(m_flags & kPaused)) chunk->PauseSound();
  CKGStage* stage = CKGStage::GetCurrent();
  if (stage)
    stage->SetPlayState(stage->GetPlayState() == 5 ? 6 : 4);
  else
    m_flags = kPlaying | kPaused;
}

// With restore the flags saved by the last Pause return, and if they were already paused the sound
// stays silent. Without it the pause is lifted in the saved flags too.
void CKGMovieSession::Resume(BOOL restore) {
  CKGStage* stage = CKGStage::GetCurrent();
  if (restore) {
    m_flags = m_savedFlags;
  } else {
    m_flags &= ~kPaused;
    m_savedFlags &= ~kPaused;
    // A pause taken while recording marked the recorder; it ends too.
    if (stage && &stage->GetMovieSession() == this) {
      CKGMovieSession& recorder = stage->GetRecorderSession();
      recorder.SetFlags(recorder.GetFlags() & ~kPaused);
    }
    if (stage) stage->BroadcastPlayState();
  }
  if (CKGSoundChunk* chunk = m_soundTrack ? m_soundTrack->GetCurrent() : nullptr)
    if (!(m_savedFlags & kPaused)) chunk->ContinueSound();
  // Continues from where the pictures stand. The clock is set before it starts, so the pause
  // itself adds nothing.
  m_movieTime = m_pictureTrack ? m_pictureTrack->GetDueTime() : m_movieTime;
  SetClockRunning(TRUE);
}

BOOL CKGMovieSession::Stop() {
  if (!(m_flags & kPlaying)) return FALSE;
  SetClockRunning(FALSE);
  if (CKGStage* stage = CKGStage::GetCurrent())
    stage->SetPlayState(2);
  else
    m_flags = kIdle;
  if (m_pictureTrack) m_pictureTrack->Stop();
  if (m_soundTrack) m_soundTrack->Stop();
  if (m_stageObjects) m_stageObjects->Reset();
  return TRUE;
}

void CKGMovieSession::SuspendSound(BOOL forFast) {
  if (forFast) {
    if (m_soundTrack) m_soundTrack->Stop();
    // Remembers whether the sound was off before fast forward, so that ResumeSound restarts it
    // muted in that case.
    m_soundState = m_soundState == kSoundOff ? kSoundSuspendedOff : kSoundSuspendedFast;
    return;
  }
  if (m_soundState == kSoundOff) return;
  // With a volume control the sound keeps playing and Step mutes it; without one it has to stop.
  if (!HasVolumeControl() && m_soundTrack) m_soundTrack->Stop();
  m_soundState = kSoundOff;
}

void CKGMovieSession::ResumeSound() {
  if (m_soundState == kSoundOff || m_soundState == kSoundSuspendedFast)
    m_soundState = kSoundRestart;
  else if (m_soundState == kSoundSuspendedOff)
    m_soundState = kSoundRestartMuted;
}

void CKGMovieSession::StartFastForward() {
  SuspendSound(TRUE);
  // Must be saved before Resume clears the pause, since EndFastForward pauses again according to
  // it.
  m_fastFlags = m_flags;
  if (m_flags != kPlaying) Resume(FALSE);
  m_speedIndex = kFastSpeed;
}

void CKGMovieSession::EndFastForward() {
  m_speedIndex = 0;
  if (m_flags != kIdle && (m_fastFlags & kPaused)) Pause();
  if (PanelSoundOn()) {
    ResumeSound();
    RefreshPanelVolume();
  }
}

// Returns FALSE only when the movie has ended and was reloaded; a stopped or paused one returns
// TRUE without doing anything.
BOOL CKGMovieSession::Step() {
  if (!(m_flags & kPlaying) || (m_flags & kPaused)) return TRUE;
  BOOL p = m_pictureTrack->Tick(FALSE);
  BOOL more = FALSE;
  // From 100 percent on the sound is cut, and only pictures or stage objects can keep the movie
  // going.
  if (GetPercentPlayed() >= 100) {
    m_soundTrack->Stop();
    more = p;
  } else {
    switch (m_soundState) {
      case kSoundInStep:
        // PlayAt stands first so that it is called on every step; behind p it would be skipped
        // while pictures remain.
        more = m_soundTrack->PlayAt(0) || p;
        break;
      case kSoundOff:
        if (HasVolumeControl()) {
          more = m_soundTrack->PlayAt(0);
          waveOutSetVolume(0, 0);
          more = more || p;
        } else {
          more = TRUE;
        }
        break;
      case kSoundRestart:
      case kSoundRestartMuted: {
        DWORD position = m_soundTrack->RestartPosition(GetMovieTime());
        // A restart lasts one step: the sound picks up at the new position, and the state becomes
        // off or in step.
        if (m_soundState == kSoundRestartMuted) {
          m_soundState = kSoundOff;
          more = TRUE;
          if (HasVolumeControl()) {
            more = m_soundTrack->PlayAt(position);
            waveOutSetVolume(0, 0);
            more = more || p;
          }
        } else {
          m_soundState = kSoundInStep;
          more = m_soundTrack->PlayAt(position) || p;
        }
        break;
      }
      default:
        // While sound is suspended for fast forward, the end is found by the percentage alone.
        more = TRUE;
    }
  }
  // Update comes first for the same reason as PlayAt: the stage objects must advance even when
  // more is already TRUE.
  if (m_stageObjects->Update() || more) return TRUE;
  SendPosition(0);
  Reload();
  return FALSE;
}

BOOL CKGMovieSession::MakePreview() {
  // The old bitmap goes first, so the check below can only find one made by this Tick.
  m_preview.DeleteBitmap();
  if (!m_pictureTrack->Tick(TRUE) || !m_preview.GetBitmap()) return FALSE;
  if (!m_preview.Resize(180, 136, FALSE, TRUE)) ThrowKinoglyphException(KGERR_SILENT);
  return TRUE;
}
