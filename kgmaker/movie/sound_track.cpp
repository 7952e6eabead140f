/*
 * Plays a movie's sound stretch by stretch, straight from the movie file through the sound
 * library. The track picks a chunk by movie time for the first start and by list order after that,
 * and the chunk reads its format record, finds its data item and passes the byte range on, with a
 * converter if the samples are compressed. m_current is the chunk being played and m_last the
 * latest one started; the sound panel clears m_current when a sound ends, which lets the next
 * PlayAt move on. The global soundPlaying flag gates pausing, continuing and stopping.
 */
#include "sound_track.h"

#include <algorithm>
#include <array>

#include <framework/app.h>

#include "library_binding.h"
#include "resources/resource.h"
#include "session.h"
#include "shell/server_view.h"
#include "sound_panel.h"
#include "stage.h"
#include "wave_formats.h"

WORD soundPlaying = FALSE;

namespace {

constexpr int16_t kDeviceUnavailable = -15;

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

HWND PanelWindow() {
  CKGSoundPanelWnd* panel = CKGStage::GetPanelWnd();
  return panel ? panel->GetHandle() : 0;
}

void ShowPlayFailure(int16_t result) {
  // The library's WORD result is passed in as signed, so 65521 arrives as -15.
  if (result == kDeviceUnavailable) {
    AfxMessageBox(IDS_SOUND_DEVICE_BUSY, MB_OK, 0);
    return;
  }
  CString driver, hint;
  driver.LoadString(IDS_NO_SOUND_DRIVER);
  hint.LoadString(IDS_CHECK_SOUND_HARDWARE);
  AfxMessageBox(driver + hint, MB_OK);
}

}  // namespace

void PauseSound() {
  if (soundPlaying && pfnPauseSndFile) pfnPauseSndFile();
}

void ContinueSound() {
  if (soundPlaying && pfnContinueSndFile) pfnContinueSndFile();
}

// soundBusy is left alone here; the panel clears it when the library's end-of-sound notice
// arrives.
void StopSound() {
  if (!soundPlaying) return;
  if (pfnStopSndFile) pfnStopSndFile();
  soundPlaying = FALSE;
}

// ---- Chunks -----------------------------------------------------------------

CKGSoundChunk::CKGSoundChunk(CKGMovieSession* session, CEFile* file, DWORD offset, DWORD size)
    : CKGDataItem(file, offset, size, TRUE), m_session(session) {
  m_type = kg::movie::DIR_SOUND_FORMAT;
}

kg::movie::SoundFormatRecord CKGSoundChunk::ReadRecord() {
  std::array<BYTE, kg::movie::kSoundFormatRecordSize> bytes{};
  // A chunk that was already loaded stays loaded; otherwise the memory is given back after the
  // read.
  const BOOL wasLoaded = IsLoaded();
  Load();
  Lock();
  Seek(0);
  Read(bytes.data(), bytes.size());
  Unlock();
  if (!wasLoaded) Unload();
  return kg::movie::ReadSoundFormatRecord(bytes);
}

void CKGSoundChunk::GetDataRange(DWORD& offset, DWORD& size) {
  offset = size = 0;
  CKGDataItem* data = m_session ? m_session->FindItem(ReadRecord().dataItemId) : nullptr;
  if (!data) return;
  offset = data->GetOffset();
  size = data->GetSize();
}

// For 16-bit stereo PCM at 11025 Hz a block is 2 * 2 = 4 bytes and a second 44100. At 1010 ms into
// the stretch that gives 44541, cut to 44540 so that playback does not begin inside a sample
// frame. A time before the start gives 0, and so does an unknown compression type, whose rate
// stays 0.
DWORD CKGSoundChunk::RestartPosition(DWORD t) {
  const kg::movie::SoundFormatRecord record = ReadRecord();
  const WORD type = record.CompressionType();
  const uint64_t since = t > m_startTime ? t - m_startTime : 0;
  uint64_t perSecond = 0;
  DWORD block = 1;
  if (type == kg::movie::SOUND_NONE) {
    block = std::max<DWORD>(1, DWORD(record.channels) * ((record.sampleBits + 7) / 8));
    perSecond = uint64_t(record.sampleRate) * block;
  } else if (type < kg::movie::kReferenceWaveFormats.size()) {
    perSecond = kg::movie::kReferenceWaveFormats[type].avgBytesPerSec;
    block = type == kg::movie::SOUND_IMA_ADPCM ? 256 : type == kg::movie::SOUND_TRUESPEECH ? 32 : 1;
  }
  // The product needs 64 bits: at 44100 bytes per second it passes the DWORD range after about 97
  // seconds.
  uint64_t position = since * perSecond / 1000;
  position -= position % block;
  return position > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(position);
}

// bytePos counts stored bytes, compressed or not, from the start of the data item. A position past
// the end, as RestartPosition can return for a late time, is refused here without a message. Every
// refusal also clears soundPlaying, so the flag matches the result.
BOOL CKGSoundChunk::Play(DWORD bytePos) {
  if (!m_session || !pfnCanPlaySnd || !pfnPlaySndFile) return soundPlaying = FALSE;
  const kg::movie::SoundFormatRecord record = ReadRecord();
  CKGDataItem* data = m_session->FindItem(record.dataItemId);
  SoundFormat format{record.sampleRate, record.sampleBits, record.channels, record.compression};
  if (!pfnCanPlaySnd(&format)) return soundPlaying = FALSE;
  const DWORD size = data ? data->GetSize() : 0;
  if (size == 0) return soundPlaying = FALSE;
  CKGMovieFile& file = m_session->GetMovieFile();
  // The stretch's own record says how its samples are stored.
  const WORD type = record.CompressionType();
  DWORD handle = 0;
  if (type != kg::movie::SOUND_NONE) {
    // An open conversion is reused; opening another would overwrite its stored handle.
    handle = file.GetConversionHandle(type);
    if (!handle) handle = file.OpenSoundConversion(type, TRUE);
  }
  if (bytePos > size || (type != kg::movie::SOUND_NONE && !handle)) return soundPlaying = FALSE;
  FARPROC converter = type != kg::movie::SOUND_NONE ? file.GetSoundConvertProc(type) : FARPROC{};
  const WORD result = pfnPlaySndFile(file.GetPath(), data->GetOffset() + bytePos, size - bytePos, format,
                                     PanelWindow(), converter, handle);
  if (result == 0) {
    soundPlaying = TRUE;
    soundBusy = TRUE;
    return TRUE;
  }
  CServerView* view = PanelView();
  // Only a start from the first byte shows the message, and only with the view's sound on. A
  // failed restart in mid-stretch just mutes the view.
  if (bytePos == 0 && view && view->IsSoundOn()) ShowPlayFailure(static_cast<int16_t>(result));
  soundPlaying = FALSE;
  if (view) view->MuteSound();
  return FALSE;
}

// ---- The track --------------------------------------------------------------

CKGSoundTrack::CKGSoundTrack(WORD sortMode) : m_chunks(sortMode) {}

// A virtual call in a destructor runs this class's Clear, not an override in a derived class.
CKGSoundTrack::~CKGSoundTrack() { Clear(TRUE); }

void CKGSoundTrack::Clear(BOOL deleteChunks) {
  m_chunks.RemoveAll(deleteChunks);
  m_current = nullptr;
}

// The window is moved ahead by the lead time, not lengthened: a chunk at 2000 lasting 3000 covers
// 1250 up to, but not including, 4250. A start below 750 opens the window at 0. Giving up at the
// first window still ahead relies on the chunks being in ascending start order.
CKGSoundChunk* CKGSoundTrack::Lookup(DWORD t) const {
  KeyedListNode* pos = nullptr;
  for (CEKeyedItem* item = m_chunks.PeekHead(&pos); item; item = m_chunks.GetNext(item)) {
    auto* chunk = static_cast<CKGSoundChunk*>(item);
    const DWORD start = chunk->GetStartTime();
    const DWORD lead = start >= kSoundLeadTime ? start - kSoundLeadTime : 0;
    if (lead > t) return nullptr;
    if (t < lead + chunk->GetDuration()) return chunk;
  }
  return nullptr;
}

CKGSoundChunk* CKGSoundTrack::FindChunk(DWORD t) {
  m_current = Lookup(t);
  return m_current;
}

// TRUE does not mean that a sound started: it also covers a chunk already current, one whose start
// is still ahead and one that failed to play. After a failure m_last is unchanged, so the next
// call tries again from the same place in the list.
BOOL CKGSoundTrack::PlayAt(DWORD bytePos) {
  if (!soundBound) return FALSE;
  if (m_current) return TRUE;
  if (!m_session) return FALSE;
  const DWORD t = m_session->GetSoundClock();
  if (m_last)
    m_current = static_cast<CKGSoundChunk*>(m_chunks.GetNext(m_last));
  else
    FindChunk(t);
  if (!m_current) return FALSE;
  // The lookup window opens before the chunk's start, so a chunk can be found too early. Dropping
  // it makes a later call look again.
  if (m_current->GetStartTime() > t) {
    m_current = nullptr;
    return TRUE;
  }
  if (m_current->Play(bytePos))
    m_last = m_current;
  else
    m_current = nullptr;
  // The time spent starting the sound counts; the next interval starts now.
  m_session->SetClockRunning(FALSE);
  m_session->SetClockRunning(TRUE);
  return TRUE;
}

void CKGSoundTrack::Stop() {
  if (m_current) StopSound();
  // Without m_last the next choice of a chunk goes by movie time again, as needed after a jump.
  m_last = nullptr;
  if (m_session && !m_chunks.IsEmpty()) {
    CKGMovieFile& file = m_session->GetMovieFile();
    const WORD type = file.GetCompressionType();
    // Handle 0 makes CloseSoundConversion release the stored handle and clear its slot.
    if (type != kg::movie::SOUND_NONE && file.GetConversionHandle(type)) file.CloseSoundConversion(type, 0);
  }
}

void CKGSoundTrack::GetFirstChunkData(DWORD& offset, DWORD& size) {
  offset = size = 0;
  if (auto* first = static_cast<CKGSoundChunk*>(m_chunks.PeekHead())) first->GetDataRange(offset, size);
}

DWORD CKGSoundTrack::RestartPosition(DWORD t) {
  // Makes the same choice as PlayAt, so that the position belongs to the chunk it will start, but
  // leaves m_current unchanged.
  CKGSoundChunk* chunk = m_last ? static_cast<CKGSoundChunk*>(m_chunks.GetNext(m_last)) : Lookup(t);
  return chunk ? chunk->RestartPosition(t) : 0;
}
