// The movie session's sound track: one chunk per stretch of sound (a
// type-2 directory entry holding its format record), ordered by start
// time. A chunk hands its samples, which stay in the movie file, to the
// sound library; the track finds the chunk for the movie time and starts
// the one after it when a sound has ended.
#pragma once

#include <foundation/keyedlist.h>

#include "data_item.h"

class CKGMovieSession;

// A chunk's window opens this long before its start time.
constexpr DWORD kSoundLeadTime = 750;

// The sound-playing flag: TRUE from a start the sound library accepted
// until the sound is stopped or a later start fails.
extern WORD soundPlaying;

// Act only while a sound plays; StopSound also ends that.
void PauseSound();
void ContinueSound();
void StopSound();

class CKGSoundChunk : public CKGDataItem {
 public:
  CKGSoundChunk(CKGMovieSession* session, CEFile* file, DWORD offset, DWORD size);

  // Starts the stretch at bytePos of its samples; the new sound-playing flag.
  BOOL Play(DWORD bytePos);
  // The record with the stretch's format and the id of its samples.
  kg::movie::SoundFormatRecord ReadRecord();
  // The samples' absolute offset in the movie file and their size; both 0
  // when the data item is missing.
  void GetDataRange(DWORD& offset, DWORD& size);
  // Where to restart in the samples at movie time t: the time since the
  // stretch began at its bytes per second, down to a whole block.
  DWORD RestartPosition(DWORD t);

  void PauseSound() { ::PauseSound(); }
  void ContinueSound() { ::ContinueSound(); }
  void StopSound() { ::StopSound(); }

 private:
  CKGMovieSession* m_session;
};

class CKGSoundTrack {
 public:
  explicit CKGSoundTrack(WORD sortMode);
  virtual ~CKGSoundTrack();
  CKGSoundTrack(const CKGSoundTrack&) = delete;
  CKGSoundTrack& operator=(const CKGSoundTrack&) = delete;

  void SetSession(CKGMovieSession* session) { m_session = session; }
  virtual void Clear(BOOL deleteChunks);
  void Add(CKGSoundChunk* chunk) { m_chunks.Insert(chunk); }
  // The first chunk whose window covers t, made current; null when none.
  CKGSoundChunk* FindChunk(DWORD t);
  // FALSE: no sound can be played now.
  BOOL PlayAt(DWORD bytePos);
  void Stop();
  // The first stretch's samples (0, 0 without sound), for the saves.
  void GetFirstChunkData(DWORD& offset, DWORD& size);
  // The restart position for movie time t in the stretch found for it.
  DWORD RestartPosition(DWORD t);
  CKGSoundChunk* GetCurrent() const { return m_current; }
  void SetCurrent(CKGSoundChunk* chunk) { m_current = chunk; }
  CKGSoundChunk* GetLast() const { return m_last; }
  CEKeyedList& GetChunks() { return m_chunks; }

 private:
  CKGSoundChunk* Lookup(DWORD t) const;

  CEKeyedList m_chunks;
  CKGSoundChunk* m_current = nullptr;
  CKGSoundChunk* m_last = nullptr;
  CKGMovieSession* m_session = nullptr;
};
