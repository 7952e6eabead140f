// CKGMovieSession: the play or record state of one movie. It holds the
// container file and the tracks built from its directory (picture clips,
// sound chunks, stage objects, every other item), the movie clock with its
// speed, the pause and fast-forward bookkeeping and the sound state that
// keeps the sound in step with the picture. The movie document holds two:
// the loaded movie and the recorder.
#pragma once

#include <foundation/image.h>
#include <foundation/keyedlist.h>

#include "movie_file.h"
#include "sound_track.h"

class CKGPictureTrack;
class CKGStageObjectList;
class CKGDataItem;

class CKGMovieSession {
 public:
  enum Flags : WORD {
    kPlaying = 0x0002,
    kRecording = 0x0004,
    kIdle = 0x0008,
    kPaused = 0x8000,
  };
  // Sound states.
  enum SoundState : WORD {
    kSoundInStep = 0,
    kSoundOff = 1,
    kSoundRestart = 2,
    kSoundSuspendedFast = 3,
    kSoundSuspendedOff = 4,
    kSoundRestartMuted = 5,
  };
  static constexpr int16_t kFastSpeed = 4;

  CKGMovieSession();
  ~CKGMovieSession();
  CKGMovieSession(const CKGMovieSession&) = delete;
  CKGMovieSession& operator=(const CKGMovieSession&) = delete;

  void Reset();
  void Close();
  void Reload();
  void FreeItems();
  void LoadItems();

  void StartAt(DWORD t);
  void SetClockOrigin(DWORD t);
  void SetTime(DWORD t);
  void JumpTo(DWORD t);
  void SetClockRunning(BOOL on);
  DWORD GetMovieTime();
  int16_t GetPercentPlayed() const;
  DWORD GetSoundClock();
  void Pause();
  void Resume(BOOL restore);
  BOOL Stop();
  void SuspendSound(BOOL forFast);
  void ResumeSound();
  void StartFastForward();
  void EndFastForward();
  BOOL Step();
  BOOL MakePreview();

  WORD GetFlags() const { return m_flags; }
  void SetFlags(WORD flags) { m_flags = flags; }
  BOOL IsPlaying() const { return (m_flags & kPlaying) != 0; }
  BOOL IsPaused() const { return (m_flags & kPaused) != 0; }
  WORD GetSavedFlags() const { return m_savedFlags; }
  BOOL IsClockRunning() const { return m_clockRunning != 0; }
  WORD GetFreeRun() const { return m_freeRun; }
  void SetFreeRun(WORD on) { m_freeRun = on; }
  int16_t GetSpeedIndex() const { return m_speedIndex; }
  void SetSpeedIndex(int16_t index);
  WORD GetSoundState() const { return m_soundState; }
  void SetSoundState(WORD state) { m_soundState = state; }
  DWORD GetLastTick() const { return m_lastTick; }

  CKGPictureTrack* GetPictureTrack() const { return m_pictureTrack; }
  CKGSoundTrack* GetSoundTrack() const { return m_soundTrack; }
  CKGStageObjectList* GetStageObjects() const { return m_stageObjects; }
  CEKeyedList* GetItems() const { return m_items; }
  CKGDataItem* FindItem(DWORD id) const;
  const kg::movie::MovieHeader& GetHeader() const { return m_header; }
  CKGMovieFile& GetMovieFile() { return m_movieFile; }
  const CKGMovieFile::DescriptionBlock& GetDescription() const { return m_description; }
  CEImage& GetPreview() { return m_preview; }

  // The speed divisor for an index of -4..+4.
  static int16_t SpeedDivisor(int16_t index);

 private:
  void SendPosition(int16_t percent);
  void RefreshPanelVolume();

  WORD m_freeRun = 0;
  WORD m_flags = kIdle;
  WORD m_savedFlags = 0;
  WORD m_fastFlags = 0;
  WORD m_clockRunning = 0;
  CKGPictureTrack* m_pictureTrack = nullptr;
  CKGSoundTrack* m_soundTrack = nullptr;
  CKGStageObjectList* m_stageObjects = nullptr;
  kg::movie::MovieHeader m_header;
  CEKeyedList* m_items = nullptr;
  CKGMovieFile m_movieFile;
  CKGMovieFile::DescriptionBlock m_description{};
  DWORD m_clockOrigin = 0;
  DWORD m_lastTick = 0;
  DWORD m_movieTime = 0;
  int16_t m_speedIndex = 0;
  WORD m_soundState = kSoundInStep;
  CEImage m_preview;
};
