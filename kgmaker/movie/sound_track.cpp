#include "sound_track.h"

CKGSoundChunk::CKGSoundChunk(CKGMovieSession* session, CEFile* file, DWORD offset, DWORD size)
    : CKGDataItem(file, offset, size, TRUE), m_session(session) {}

CKGSoundTrack::CKGSoundTrack(WORD sortMode) : m_chunks(sortMode) {}

CKGSoundTrack::~CKGSoundTrack() { Clear(TRUE); }

void CKGSoundTrack::Clear(BOOL deleteChunks) {
  m_chunks.RemoveAll(deleteChunks);
  m_current = nullptr;
}

BOOL CKGSoundTrack::PlayAt(DWORD) { return FALSE; }

void CKGSoundTrack::Stop() {
  if (m_current) m_current->StopSound();
  m_last = nullptr;
}
