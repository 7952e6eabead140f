// CKGSoundRecorder: one stretch of microphone recording during a screen
// recording. The sound library records into a temporary file of its own;
// at the end of the screen recording the samples and their format record
// are appended to the new movie as a data item and a format item.
#pragma once

#include <foundation/keyedlist.h>
#include <win16.h>

#include "movie_format.h"
#include "sound/kgsound1.h"

class CEFile;
class CKGDataItem;
class CKGMovieSession;

class CKGSoundRecorder : public CEKeyedItem {
 public:
  CKGSoundRecorder(CKGMovieSession* session, HWND notifyWindow);
  // Deletes the temporary sound file; a missing one is no error.
  ~CKGSoundRecorder() override;
  CKGSoundRecorder(const CKGSoundRecorder&) = delete;
  CKGSoundRecorder& operator=(const CKGSoundRecorder&) = delete;

  BOOL Start();
  void Stop();
  // Copies the samples to the end of movieFile, then the format record
  // behind them, and fills in both items.
  void AppendToMovie(CKGDataItem& formatItem, CKGDataItem& dataItem, CEFile& movieFile);

  DWORD GetStartTime() const override { return m_startTime; }
  DWORD GetDuration() const override { return m_duration; }
  BOOL IsRecording() const { return m_recording != 0; }
  // Stopped and in the finished-recordings list.
  BOOL IsFinished() const { return m_finished; }
  LPCSTR GetPath() const { return m_path; }
  const kg::movie::SoundFormatRecord& GetFormatRecord() const { return m_formatRecord; }

 private:
  kg::movie::SoundFormatRecord m_formatRecord;
  DWORD m_startTime = 0;
  DWORD m_duration = 0;
  WORD m_recording = 0;
  BOOL m_finished = FALSE;
  DWORD m_dataLength = 0;
  char m_path[256] = {};
  HWND m_notifyWindow;
  CKGMovieSession* m_session;
};

// The stretches stopped and waiting to go into the movie, newest first.
CEKeyedList& FinishedRecordings();
