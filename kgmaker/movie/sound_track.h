// The movie session's sound track: one chunk per stretch of sound (a
// type-2 directory entry), ordered by start time. The chunks are kept as
// items; playing them is the sound playback's work.
#pragma once

#include <foundation/keyedlist.h>

#include "data_item.h"

class CKGMovieSession;

class CKGSoundChunk : public CKGDataItem {
 public:
  CKGSoundChunk(CKGMovieSession* session, CEFile* file, DWORD offset, DWORD size);

  // Act only while a sound plays; none does yet.
  void PauseSound() {}
  void ContinueSound() {}
  void StopSound() {}

 private:
  CKGMovieSession* m_session;
};

class CKGSoundTrack {
 public:
  explicit CKGSoundTrack(WORD sortMode);
  virtual ~CKGSoundTrack();
  CKGSoundTrack(const CKGSoundTrack&) = delete;
  CKGSoundTrack& operator=(const CKGSoundTrack&) = delete;

  virtual void Clear(BOOL deleteChunks);
  void Add(CKGSoundChunk* chunk) { m_chunks.Insert(chunk); }
  // FALSE: no sound can be played now.
  BOOL PlayAt(DWORD bytePos);
  void Stop();
  CKGSoundChunk* GetCurrent() const { return m_current; }
  void SetCurrent(CKGSoundChunk* chunk) { m_current = chunk; }
  CEKeyedList& GetChunks() { return m_chunks; }

 private:
  CEKeyedList m_chunks;
  CKGSoundChunk* m_current = nullptr;
  CKGSoundChunk* m_last = nullptr;
};
