// CKGMovieSession: the play or record state of one movie. This is the part
// the sound message window calls; the session itself comes with the movie
// playback.
#pragma once

#include <win16.h>

class CKGSoundChunk;

// The session's sound track: the chunk found for playing or being played.
class CKGSoundTrack {
 public:
  CKGSoundChunk* GetCurrent() const { return m_current; }
  void SetCurrent(CKGSoundChunk* chunk) { m_current = chunk; }

 private:
  CKGSoundChunk* m_current = nullptr;
};

class CKGMovieSession {
 public:
  // Stops a playing movie; nothing unless it plays.
  BOOL Stop();
  // 8 idle, 2 playing, 4 recording; 0x8000 added while paused.
  WORD GetFlags() const { return m_flags; }
  CKGSoundTrack* GetSoundTrack() const { return m_soundTrack; }

 private:
  WORD m_flags = 8;
  CKGSoundTrack* m_soundTrack = nullptr;
};
