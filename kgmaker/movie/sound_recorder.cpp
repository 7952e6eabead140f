/*
 * Records sound into a temporary file and later copies it into a movie file. Start has the sound
 * library begin recording and notes the movie time, Stop turns the time passed into a duration and
 * puts the recorder into a shared list, and AppendToMovie writes the samples and their format
 * record. The calls belong in that order, since each builds on values the earlier ones stored. A
 * session reset hook empties the list.
 */
#include "sound_recorder.h"

#include <cstring>

#include <foundation/efile.h>
#include <win16/task.h>

#include "data_item.h"
#include "library_binding.h"
#include "session.h"

namespace {

CEKeyedList* g_finished = nullptr;
// The session's drives may be gone already: its files are not touched.
bool g_sessionEnding = false;

void DeleteFinished() {
  if (!g_finished) return;
  // The recorder's destructor reads this flag, so it has to be set before DeleteAll.
  g_sessionEnding = true;
  g_finished->DeleteAll();
  g_sessionEnding = false;
  delete g_finished;
  g_finished = nullptr;
}

[[maybe_unused]] const bool kResetAtSessionEnd = [] {
  win16::kernel::AddSessionResetHook(&DeleteFinished);
  return true;
}();

}  // namespace

CEKeyedList& FinishedRecordings() {
  if (!g_finished) g_finished = new CEKeyedList(CEKeyedList::kLastInFirstOut);
  return *g_finished;
}

CKGSoundRecorder::CKGSoundRecorder(CKGMovieSession* session, HWND notifyWindow)
    : m_notifyWindow(notifyWindow), m_session(session) {
  m_formatRecord.compression = kg::movie::SOUND_NONE;
  CEFile name;
  name.MakeTempName();
  // m_path starts zeroed, so copying at most 255 characters leaves it terminated.
  std::strncpy(m_path, name.GetPath(), sizeof m_path - 1);
  // The empty file goes with the file object; only its name is kept.
}

CKGSoundRecorder::~CKGSoundRecorder() {
  if (m_path[0] && !g_sessionEnding) {
    OFSTRUCT of{};
    OpenFile(m_path, &of, OF_DELETE);
  }
}

BOOL CKGSoundRecorder::Start() {
  if (!pfnRecordSndFile) return FALSE;
  SoundFormat format{};
  if (pfnRecordSndFile(m_path, &format, m_notifyWindow) != 0) return FALSE;
  // Only a recording that really started keeps the sound library busy.
  soundBusy = TRUE;
  m_formatRecord = {};
  m_formatRecord.sampleRate = format.rate;
  m_formatRecord.sampleBits = format.bits;
  m_formatRecord.channels = format.channels;
  m_formatRecord.compression = kg::movie::SOUND_NONE;
  m_formatRecord.dataItemId = 0;
  m_startTime = m_session ? m_session->GetMovieTime() : 0;
  m_recording = 1;
  return TRUE;
}

void CKGSoundRecorder::Stop() {
  // A second Stop would otherwise insert the recorder into the list again and change its duration.
  if (m_recording != 1) return;
  if (pfnStopSndFile) pfnStopSndFile();
  // Measured on the movie clock, not from the samples: a start at 4000 and a stop at 9500 give
  // 5500.
  m_duration = (m_session ? m_session->GetMovieTime() : 0) - m_startTime;
  FinishedRecordings().Insert(this);
  m_finished = TRUE;
  m_recording = 0;
}

void CKGSoundRecorder::AppendToMovie(CKGDataItem& formatItem, CKGDataItem& dataItem, CEFile& movieFile) {
  CEFile sound(m_path, FALSE);
  try {
    sound.OpenMode(CFile::modeRead);
    movieFile.SeekToEnd();
    if (m_dataLength == 0) m_dataLength = sound.GetLength();
    // The movie's old end becomes the data offset, so it is read before the copy. With 10000 bytes
    // there and 4000 of sound, the samples start at 10000 and the format record at 14000.
    dataItem.SetOffset(movieFile.GetLength());
    dataItem.SetSize(m_dataLength);
    m_formatRecord.dataItemId = dataItem.GetId();
    dataItem.SetEntryFields({kg::movie::DIR_SOUND_DATA, dataItem.GetId(), 0, 0, kg::movie::kNoTime, kg::movie::kNoTime});
    sound.SeekToBegin();
    if (m_dataLength) sound.CopyTo(movieFile, m_dataLength, 2, TRUE);
    movieFile.SeekToEnd();
    formatItem.SetOffset(movieFile.GetPosition());
    formatItem.SetSize(kg::movie::kSoundFormatRecordSize);
    formatItem.SetEntryFields({kg::movie::DIR_SOUND_FORMAT, formatItem.GetId(), 0, 0, m_startTime, m_duration});
    auto bytes = kg::movie::WriteSoundFormatRecord(m_formatRecord);
    movieFile.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  } catch (CException*) {
    // OpenMode itself may have thrown, so the file need not be open. Bytes already appended stay
    // in movieFile, and the caller gets the exception.
    if (sound.IsOpen()) sound.Close();
    throw;
  }
  sound.Close();
}
