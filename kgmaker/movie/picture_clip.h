// The picture track: CKGPictureClip is one type-1 directory item, the
// 102-byte clip header that names the clip's initial-state and record
// streams; CKGPictureTrack holds the clips by start time and steps the
// current one as the movie clock runs. Replay goes through the playback
// library, record by record at the records' times, and one pass stops
// after TimeSlice milliseconds of movie time.
#pragma once

#include <foundation/keyedlist.h>

#include "clip_format.h"
#include "data_item.h"

class CKGMovieSession;
class CKGPictureTrack;

class CKGPictureClip : public CKGDataItem {
 public:
  CKGPictureClip(CKGMovieSession* session, CEFile* file, DWORD offset, DWORD size);
  // A new clip header at the end of the shared item file.
  CKGPictureClip(CKGMovieSession* session, CEFile* file);
  ~CKGPictureClip() override;

  // Load and lock the clip and take its header from the data.
  void LoadHeader();
  const kg::movie::PictureClipHeader& GetHeader() const { return m_header; }

  BOOL StartReplay(HWND hwnd, HDC hdc);
  BOOL ReplayDueRecords();
  void StopReplay();
  BOOL Tick();
  BOOL RunEndAction();
  DWORD ScaleDelta(DWORD newTime, DWORD oldTime);
  // Starts the clip in the track: replay, colour frame and start action.
  BOOL StartClip(BOOL preview);

  BOOL IsFinished() const { return m_finished != 0; }
  HDC GetWindowDC() const { return m_windowDC; }
  HDC GetOffscreenDC() const { return m_offscreenDC; }
  BOOL IsReplaying() const { return m_replaying; }
  DWORD GetDueTime() const { return m_dueTime; }
  DWORD GetRatio() const { return m_ratio; }
  DWORD GetStreamPos() const { return m_streamPos; }
  CKGDataItem* GetStreamItem() const { return m_streamItem; }
  // READDATA's access to the record stream.
  DWORD ReadStream(LPBYTE buffer, WORD count);

 private:
  void ClearState();
  // Reads the next record header of the stream; FALSE at its end.
  BOOL ReadNextHeader(CKGDataItem& item, DWORD& pos);
  // Hands the next record (nextLength bytes) to the playback library;
  // FALSE when the record is damaged or cannot be replayed.
  BOOL PlayNextRecord(CKGDataItem& item, DWORD& pos);
  CKGPictureTrack& Track() const;
  void Unhold();
  void UnloadClip();

  DWORD m_streamPos = 0;
  WORD m_finished = 0;
  HDC m_windowDC = 0;
  HDC m_offscreenDC = 0;
  CKGDataItem* m_streamItem = nullptr;
  DWORD m_scratchPos = 0;
  LPBYTE m_recordBuffer = nullptr;
  DWORD m_playHandle = 0;
  POINT m_windowOrigin{0, 0};
  DWORD m_dueTime = 0;
  WORD m_hasStream = 1;
  DWORD m_nextTime = 0;
  WORD m_nextLength = 0;
  DWORD m_holdTime = 0;
  DWORD m_holdStart = 0;
  BOOL m_holding = FALSE;
  DWORD m_ratio = 256;
  CKGMovieSession* m_session;
  kg::movie::PictureClipHeader m_header;
  // STARTPLAY succeeded and STOPPLAY has not run yet.
  BOOL m_replaying = FALSE;
};

class CKGPictureTrack : public CEKeyedList {
 public:
  explicit CKGPictureTrack(CKGMovieSession* session);
  ~CKGPictureTrack();

  void Add(CKGPictureClip* clip) { Insert(clip); }
  BOOL Tick(BOOL preview);
  CKGPictureClip* FindClipAt();
  void Stop();
  CKGPictureClip* GetCurrent() const { return m_current; }
  CKGPictureClip* GetLast() const { return m_last; }
  void PlayPrevious();
  void PlayNext();
  void GoToSegmentStart();
  CKGPictureClip* GetFirstClip() const;
  CKGPictureClip* GetLastClip() const;
  CKGPictureClip* FindClipById(DWORD id) const;
  CKGPictureClip* GetNextClip(const CKGPictureClip* clip) const;
  CKGPictureClip* GetPreviousClip(const CKGPictureClip* clip) const;

  DWORD GetDueTime() const { return m_dueTime; }
  void SetDueTime(DWORD t) { m_dueTime = t; }
  CKGMovieSession* GetSession() const { return m_session; }

 private:
  void PlayClipOrNextSegment(CKGPictureClip* clip);

  CKGPictureClip* m_current = nullptr;
  CKGPictureClip* m_last = nullptr;
  DWORD m_dueTime = 0;
  CKGMovieSession* m_session;
};

// Exported by KGMAKER: reads count bytes of the current clip's record
// stream for other programs.
WORD READDATA(LPBYTE buffer, WORD count);
