/*
 * Runs one movie document on two sessions, m_movie for what is loaded and m_recorder for what is
 * being captured, and derives the play state from the flags of both. Commands start, pause or stop
 * a session; RunPlayLoop pumps messages, steps the movie and asks PlayNextQueued what follows when
 * a stretch ends. Segments form a linked stack over m_bottomSegment, which lives as long as the
 * document. An import or a merge follows one order: flush the stack, move to a temporary copy,
 * edit the file, reload, refresh the bottom segment. The playback window, panel and current
 * document are globals, reached through static getters.
 */
#include "stage.h"

#include <foundation/kgexception.h>

#include "clip_format.h"
#include "picture_clip.h"
#include "playback_wnd.h"
#include "resources/resource.h"
#include "screen_recording.h"
#include "shell/app.h"
#include "shell/server_view.h"
#include "sound_panel.h"
#include "sound_recorder.h"
#include "sound_track.h"
#include "wave_file.h"

namespace {

// Set as the constructor's last step, so GetCurrent does not hand out a half-built document.
CKGStage* g_currentStage = nullptr;
BOOL g_alive = FALSE;
// Tells a document apart from a later one made at the same address.
DWORD g_stageGeneration = 0;
// Made by StartPlayback and destroyed by PlayNextQueued once only the bottom segment is left, so a
// flush of the stack closes it too.
CKGPlaybackWnd* g_playbackWnd = nullptr;
CKGSoundPanelWnd* g_panelWnd = nullptr;
// TRUE only during the OnPlay call inside OnReplay, where it keeps the missing-conversion message
// from showing again.
BOOL g_replaying = FALSE;

CServerView* FindServerView(const CDocument& doc) {
  POSITION pos = doc.GetFirstViewPosition();
  while (pos) {
    CView* view = doc.GetNextView(pos);
    if (view && view->IsKindOf(RUNTIME_CLASS(CServerView))) return static_cast<CServerView*>(view);
  }
  return nullptr;
}

// Takes ownership of the exception: it is deleted here, so a caller must neither rethrow nor read
// it afterwards.
void Report(CException* e, LPCSTR fileName = nullptr) {
  if (CKGApp* app = GetKGApp()) app->ReportException(e, fileName);
  e->Delete();
}

// Code 0 leaves a guarded block as a success.
BOOL IsLeave(CException* e) {
  return e->IsKindOf(RUNTIME_CLASS(CKinoglyphException)) &&
         static_cast<CKinoglyphException*>(e)->m_code == KGERR_NONE;
}

void ShowBox(UINT id, LPCSTR path) {
  CString text;
  AfxFormatString1(text, id, path);
  AfxMessageBox(text, MB_OK, 0);
}

// Makes file a new temporary file holding a copy of the whole file at path.
void CopyIntoTemporary(LPCSTR path, CKGMovieFile& file) {
  CEFile source(path);
  file.Reset();
  file.MakeTempName();
  source.OpenMode(CFile::modeRead);
  source.SeekToBegin();
  source.CopyTo(file, 0, 0, FALSE);
  source.Close();
  file.Close();
}

// Pairs the +1 and -1 of MFC's wait cursor count, so the cursor also comes back when a guarded
// block is left by an exception.
class WaitCursor {
 public:
  WaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
  }
  ~WaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
  }
};

}  // namespace

IMPLEMENT_DYNCREATE(CKGStage, CServerDoc)

BEGIN_MESSAGE_MAP(CKGStage, CServerDoc)
  ON_COMMAND(ID_MOVIE_PLAY, OnPlay)
  ON_COMMAND(ID_MOVIE_PAUSE, OnPause)
  ON_COMMAND(ID_MOVIE_END_FAST, EndFastForward)
  ON_COMMAND(ID_MOVIE_BEGIN_FAST, BeginFastForward)
  ON_COMMAND(ID_MOVIE_REPLAY, OnReplay)
END_MESSAGE_MAP()

CKGStage* CKGStage::GetCurrent() { return g_currentStage; }
BOOL CKGStage::IsAlive() { return g_alive; }
CKGPlaybackWnd* CKGStage::GetPlaybackWnd() { return g_playbackWnd; }
BOOL CKGStage::IsReplaying() { return g_replaying; }
CKGSoundPanelWnd* CKGStage::GetPanelWnd() { return g_panelWnd; }

CKGStage::CKGStage() {
  g_alive = TRUE;
  ++g_stageGeneration;
  try {
    // The destructor does not run when a constructor throws, so the catch block below must free
    // this node itself.
    m_bottomSegment = new PlaySegmentNode;
    g_panelWnd = new CKGSoundPanelWnd(&m_movie);
  } catch (...) {
    delete m_bottomSegment;
    g_alive = FALSE;
    if (g_currentStage == this) g_currentStage = nullptr;
    throw;
  }
  m_currentSegment = m_bottomSegment;
  g_currentStage = this;
}

CKGStage::~CKGStage() {
  // Cleared before anything else, so that a RunPlayLoop still on the call stack sees the document
  // as gone.
  g_alive = FALSE;
  FlushPlayQueue();
  CKGSoundPanelWnd* panel = g_panelWnd;
  g_panelWnd = nullptr;
  delete panel;
  // The flush above frees the nodes over the bottom one but leaves the bottom one itself, which is
  // freed here.
  delete m_bottomSegment;
  m_bottomSegment = m_currentSegment = nullptr;
  if (g_currentStage == this) g_currentStage = nullptr;
}

// ---- Play state -------------------------------------------------------------

WORD CKGStage::GetPlayState() const {
  // The order of the tests decides when several flags are set. A paused movie beside a running
  // recorder gives 6, not 4 or 5, and a movie playing while the recorder records gives 5, not 3.
  WORD movie = m_movie.GetFlags(), recorder = m_recorder.GetFlags();
  if ((movie & CKGMovieSession::kPaused) && (recorder & CKGMovieSession::kRecording)) return 6;
  if (movie & CKGMovieSession::kPaused) return 4;
  if (recorder & CKGMovieSession::kRecording) return 5;
  if (movie & CKGMovieSession::kPlaying) return 3;
  if (m_movie.GetHeader().length != 0) return 2;
  return 1;
}

// Tells the views the state it was given, while BroadcastPlayState tells them the computed one. A
// state without a case changes no flag but is still sent; state 5 travels as 5 * 65536 + 105 =
// 327785.
void CKGStage::SetPlayState(WORD state) {
  switch (state) {
    case 1:
    case 2:
    case 7:
      m_movie.SetFlags(CKGMovieSession::kIdle);
      m_recorder.SetFlags(CKGMovieSession::kIdle);
      break;
    case 3: m_movie.SetFlags(CKGMovieSession::kPlaying); break;
    case 4: m_movie.SetFlags(CKGMovieSession::kPlaying | CKGMovieSession::kPaused); break;
    case 5: m_recorder.SetFlags(CKGMovieSession::kRecording); break;
    case 6: m_recorder.SetFlags(CKGMovieSession::kRecording | CKGMovieSession::kPaused); break;
    default: break;
  }
  UpdateAllViews(nullptr, MakeHint(UPDATE_HINT_STATE, state));
}

void CKGStage::BroadcastPlayState() { UpdateAllViews(nullptr, MakeHint(UPDATE_HINT_STATE, GetPlayState())); }

// ---- Document life ----------------------------------------------------------

void CKGStage::DeleteContents() {
  FlushPlayQueue();
  m_movie.Close();
  m_recorder.Close();
  CServerDoc::DeleteContents();
  BroadcastPlayState();
}

BOOL CKGStage::OnNewDocument() {
  // Refused before the base class is called, so the running recording and the loaded movie stay as
  // they are.
  if (GetPlayState() == 5) return FALSE;
  m_fileRequest.description.Empty();
  if (CKGApp* app = GetKGApp()) {
    app->GetFilesInUse().RemoveKind(kFileMovie);
    app->GetZubraFields().UnbindLibrary();
    app->SetRepeat(FALSE);
    app->SetCloseAfterPlayback(FALSE);
    app->SetPauseAfterFirstFrame(FALSE);
    app->SetPlayCount(1);
  }
  return CServerDoc::OnNewDocument();
}

void CKGStage::SetUntitled() {
  CString untitled, title;
  untitled.LoadString(IDS_UNTITLED);
  AfxFormatString1(title, IDS_UNTITLED_TITLE, untitled);
  SetTitle(title);
}

// OpenFile writes the type it detected into m_fileRequest, so the type tested here is that of the
// file and not of the request. A plain movie takes the path and is registered; a standalone or
// WAVE file becomes untitled with an empty path, so saving asks for a name; an import keeps the
// document's own path and title.
BOOL CKGStage::OnOpenDocument(LPCSTR path) {
  BOOL opened = OpenMovieFile(path);
  if (opened) {
    if (m_fileRequest.importFlag || m_fileRequest.openType != CKGFileRequest::kMovieFile) {
      if (IsRegistered()) Revoke();
      if (!m_fileRequest.importFlag) {
        m_strPathName.Empty();
        SetUntitled();
      }
    } else {
      SetPathName(path);
      // OpenMovieFile marks every completed open as modified; only a plain movie, which equals its
      // file, is cleared again.
      SetModifiedFlag(FALSE);
      if (!IsRegistered()) RegisterServerDoc(path);
    }
  } else if (CKGApp* app = GetKGApp()) {
    app->RemoveFromRecentFileList(path);
  }
  // The request holds for one open only. Without the reset, a later open that sets no request
  // would inherit the type or the import flag.
  m_fileRequest.openType = CKGFileRequest::kMovieFile;
  m_fileRequest.importFlag = 0;
  return opened;
}

BOOL CKGStage::CanCloseFrame(CFrameWnd* frame) {
  BOOL can = CServerDoc::CanCloseFrame(frame);
  if (can) {
    // Done only after the base class agrees, so a refused close leaves the movie running.
    m_movie.Stop();
    FlushPlayQueue();
  }
  return can;
}

// ---- Opening ----------------------------------------------------------------

BOOL CKGStage::OpenMovieFile(LPCSTR path) {
  try {
    if (CServerView* view = FindServerView(*this)) view->SetUndoKind(0);
    if (m_fileRequest.importFlag)
      ImportFile(path);
    else
      OpenFile(path);
    SetModifiedFlag(TRUE);
    BroadcastPlayState();
    if (CKGApp* app = GetKGApp()) app->GetZubraFields().WriteAllFields();
  } catch (CException* e) {
    // A leave skips the steps after the throw, among them the modified flag and the fields, yet
    // counts as opened for OnOpenDocument.
    if (IsLeave(e)) {
      e->Delete();
      return TRUE;
    }
    Report(e, path);
    return FALSE;
  }
  return TRUE;
}

void CKGStage::PurgeDeletedTracks() { m_movie.GetMovieFile().PurgeDeletedTracks(); }

void CKGStage::ImportFile(LPCSTR path) {
  WaitCursor wait;
  FlushPlayQueue();
  m_movie.Reload();
  // The tracks are edited in a temporary copy, so the file the user opened is not changed by an
  // import.
  DetachFromMovieFile();
  PurgeDeletedTracks();
  CKGMovieFile& movie = m_movie.GetMovieFile();
  CKGMovieFile source(path);
  // A source with a picture replaces only the picture track and leaves the sound; any other source
  // is taken as sound and leaves the picture.
  if (source.HasPicture()) {
    movie.RemovePictureTrack();
    movie.ImportPictureTrack(path);
  } else {
    movie.RemoveSoundTrack();
    movie.ImportSoundTrack(path);
  }
  SetModifiedFlag(TRUE);
  m_movie.Reload();
  UpdateBottomSegment();
}

void CKGStage::OpenFile(LPCSTR path) {
  // FALSE means the user cancelled or the save failed. The throw ends the open before the loaded
  // movie is touched.
  if (!SaveModified()) ThrowKinoglyphException(KGERR_SILENT);
  WORD type = m_fileRequest.openType;
  CString found;
  auto isMovie = [](LPCSTR candidate, WORD kind) {
    CKGMovieFile file(candidate);
    return file.IsMovieFile(kind == CKGFileRequest::kMovieFile);
  };
  CString extension;
  extension.LoadString(type == CKGFileRequest::kMovieFile ? IDS_MOVIE_EXTENSION : IDS_PROGRAM_EXTENSION);
  CString withExtension = CString(path) + "." + extension;
  // Tries the path as given, then with the extension added, then as a standalone program and last
  // as a WAVE file. A path ending in "demo" is thus tried as "demo" before "demo." plus the
  // extension, and a file that fits none of these is refused.
  if (isMovie(path, type)) {
    found = path;
  } else if (isMovie(withExtension, type)) {
    found = withExtension;
  } else if (isMovie(path, CKGFileRequest::kStandalone)) {
    found = path;
    type = CKGFileRequest::kStandalone;
  } else {
    CKGWaveFile wave;
    wave.SetPath(path, FALSE);
    if (!wave.IsWaveFile()) ThrowKinoglyphException(KGERR_BAD_FILE);
    SHORT compression = wave.GetCompressionType();
    if (compression != kg::movie::SOUND_NONE && compression != kg::movie::SOUND_IMA_ADPCM) {
      ShowBox(IDS_WAVE_UNKNOWN_COMPRESSION, path);
      ThrowKinoglyphException(KGERR_SILENT);
    }
    type = CKGFileRequest::kWaveFile;
  }
  if (type != CKGFileRequest::kWaveFile) {
    // Checked on a separate file object, so a movie of an unreadable version is refused while the
    // old one is still loaded.
    CKGMovieFile file(found);
    if (!file.IsReadableVersion(type == CKGFileRequest::kMovieFile)) ThrowKinoglyphException(KGERR_NEWER_VERSION);
  }

  m_fileRequest.openType = type;
  WaitCursor wait;
  FlushPlayQueue();
  // From here on the old movie is gone, and a later failure does not bring it back.
  m_movie.Close();
  // A WAVE file has no movie to load, so an empty one is made and given the sound. This path
  // returns early and leaves the list of files in use and the description alone.
  if (type == CKGFileRequest::kWaveFile) {
    CKGMovieFile& movie = m_movie.GetMovieFile();
    if (!movie.CreateEmpty()) ThrowKinoglyphException(KGERR_BAD_FILE);
    movie.ImportSoundTrack(path);
    movie.RemovePictureTrack();
    m_movie.Reload();
    UpdateBottomSegment();
    return;
  }
  LoadTracks(found, FALSE);
  if (CKGApp* app = GetKGApp()) {
    app->GetFilesInUse().RemoveKind(kFileMovie);
    app->GetFilesInUse().AddUnique(found, kFileMovie);
  }
  CKGMovieFile& file = m_movie.GetMovieFile();
  WORD compression = file.GetCompressionType();
  if (compression != kg::movie::SOUND_NONE && compression != kg::movie::SOUND_IMA_ADPCM) {
    ShowBox(IDS_UNKNOWN_COMPRESSION, path);
    // A movie with an unknown sound compression still opens, but without its sound. Detaching
    // first makes the removal act on the copy.
    DetachFromMovieFile();
    PurgeDeletedTracks();
    file.RemoveSoundTrack();
    FlushPlayQueue();
    m_movie.Reload();
  }
  file.GetDescription(m_fileRequest.description);
  m_fileRequest.saveCompression = compression;
}

void CKGStage::LoadTracks(LPCSTR path, BOOL temporary) {
  m_movie.Reset();
  m_movie.GetMovieFile().SetPath(path, temporary);
  try {
    m_movie.LoadItems();
  } catch (CException*) {
    // A failed load leaves an empty session instead of one pointing at a partly read file; the
    // same exception then goes on to the caller.
    m_movie.Reset();
    throw;
  }
  UpdateBottomSegment();
}

// Overwrites the node in place, so pointers to it from m_currentSegment or from nodes above stay
// valid. A track without clips gives the ids 0 and 0.
void CKGStage::UpdateBottomSegment() {
  CKGPictureTrack* track = m_movie.GetPictureTrack();
  CKGPictureClip* first = track->GetFirstClip();
  CKGPictureClip* last = track->GetLastClip();
  *m_bottomSegment = PlaySegmentNode{first ? first->GetId() : 0, last ? last->GetId() : 0, 0, 0, nullptr};
}

void CKGStage::DetachFromMovieFile() {
  CKGMovieFile& file = m_movie.GetMovieFile();
  // Once the movie is a temporary copy, further calls do nothing, so later edits share that copy
  // and m_sourcePath keeps naming the original.
  if (file.IsTemporary()) return;
  m_sourcePath = file.GetPath();
  CopyIntoTemporary(m_sourcePath, file);
  FlushPlayQueue();
  m_movie.Reload();
}

// ---- Recording --------------------------------------------------------------

void CKGStage::StopRecording() {
  // The stop already running (waiting for the sound) completes the file.
  if (IsRecordingStopping()) return;
  // Both flags are read before anything is stopped, because the stops below change what they
  // report.
  const BOOL wasPlaying = m_movie.IsPlaying();
  const BOOL wasRecording = (m_recorder.GetFlags() & CKGMovieSession::kRecording) != 0;
  // Copied out because the recorder is closed further down, while the path is still needed for the
  // import and for the report.
  CString recordingPath = m_recorder.GetMovieFile().GetPath();
  try {
    if (wasPlaying) m_movie.Stop();
    if (wasRecording) FinishRecordingFile(m_recorder);
    FlushPlayQueue();
    if (wasPlaying) m_movie.SetClockOrigin(0);
    if (wasRecording) {
      m_recorder.Reload();
      if (m_movie.GetHeader().length != 0) {
        DetachFromMovieFile();
        PurgeDeletedTracks();
        CKGMovieFile& movie = m_movie.GetMovieFile();
        CServerView* view = FindServerView(*this);
        // A movie that has sound gets the recorded picture; one without sound gets the recorded
        // sound, unless the view says the sound could not be started. Recording over an imported
        // WAVE file thus adds a picture to it.
        if (movie.HasSound()) {
          movie.RemovePictureTrack();
          movie.ImportPictureTrack(recordingPath);
        } else if (!view || !view->IsSoundStartFailed()) {
          movie.ImportSoundTrack(recordingPath);
        }
        m_recorder.Close();
        m_movie.Reload();
        UpdateBottomSegment();
        BroadcastPlayState();
      } else {
        // With no movie loaded the recording itself becomes the movie, as an untitled temporary
        // copy. The recorder is closed only after the copy has been made.
        m_movie.Close();
        CopyIntoTemporary(recordingPath, m_movie.GetMovieFile());
        m_recorder.Close();
        m_movie.Reload();
        UpdateBottomSegment();
        BroadcastPlayState();
        SetUntitled();
      }
    }
    if (m_registeredForRecording && IsRegistered()) {
      Revoke();
      m_registeredForRecording = FALSE;
    }
  } catch (CException* e) {
    Report(e, recordingPath);
  }
}

void CKGStage::SetMicrophoneRecording(BOOL on) {
  // Both sides are reduced to 0 or 1 first, since any nonzero value of on means TRUE.
  if ((on != FALSE) == (m_microphone != FALSE)) return;
  // The comparison is exact: a paused recorder also carries kPaused, so the choice is then only
  // stored and no sound recorder is started or stopped.
  if (m_recorder.GetFlags() != CKGMovieSession::kRecording || IsRecordingStopping()) {
    m_microphone = static_cast<WORD>(on != FALSE);
    return;
  }
  try {
    if (m_microphone) {
      if (CKGSoundRecorder* recorder = GetCurrentSoundRecorder()) {
        recorder->Stop();
        // Only an unfinished recorder is deleted here; a finished one is merely dropped as the
        // current one.
        if (!recorder->IsFinished()) delete recorder;
        SetCurrentSoundRecorder(nullptr);
      }
      m_microphone = FALSE;
    } else {
      // The stretch that was running, if any, has been stopped above.
      CKGSoundRecorder* previous = GetCurrentSoundRecorder();
      if (previous && !previous->IsFinished()) delete previous;
      SetCurrentSoundRecorder(nullptr);
      auto* recorder = new CKGSoundRecorder(&m_recorder, g_panelWnd ? g_panelWnd->GetHandle() : 0);
      if (recorder->Start())
        SetCurrentSoundRecorder(recorder);
      else
        delete recorder;
      m_microphone = TRUE;
    }
  } catch (CException* e) {
    Report(e);
  }
}

// ---- Playing ----------------------------------------------------------------

void CKGStage::StartPlayback() {
  // The window is made before the clock starts and is reused while it exists. A movie with sound
  // only gets none.
  if (!g_playbackWnd && m_movie.GetMovieFile().HasPicture()) g_playbackWnd = new CKGPlaybackWnd(&m_movie);
  m_movie.StartAt(0);
}

void CKGStage::DeletePlaybackWnd() {
  CKGPlaybackWnd* wnd = g_playbackWnd;
  // Cleared before the delete, so code that runs during the destruction finds no window through
  // GetPlaybackWnd.
  g_playbackWnd = nullptr;
  delete wnd;
}

void CKGStage::OnPlay() {
  try {
    if (m_movie.IsPlaying()) {
      // A pause taken while recording stopped the movie's clock too.
      if (m_movie.IsPaused() || (m_recorder.GetFlags() & CKGMovieSession::kPaused)) m_movie.Resume(FALSE);
      return;
    }
    CKGMovieFile& file = m_movie.GetMovieFile();
    WORD type = file.GetCompressionType();
    // Only compressed sound without an open conversion needs the test. When it fails, a movie with
    // a picture plays on, while one with sound only does not start.
    if (file.HasSound() && type != kg::movie::SOUND_NONE && !file.GetConversionHandle(type)) {
      // A conversion opened and closed again tells whether the sound can play.
      DWORD conversion = file.OpenSoundConversion(type, TRUE);
      if (conversion) {
        file.CloseSoundConversion(type, conversion);
      } else {
        if (!g_replaying) AfxMessageBox(IDS_NO_SOUND_CONVERSION, MB_OK, 0);
        if (!file.HasPicture()) return;
      }
    }
    StartPlayback();
  } catch (CException* e) {
    m_movie.Reset();
    Report(e);
  }
}

void CKGStage::OnPause() {
  try {
    if (m_movie.IsPlaying() && !m_movie.IsPaused()) m_movie.Pause();
  } catch (CException* e) {
    Report(e);
  }
}

void CKGStage::BeginFastForward() { m_movie.StartFastForward(); }

void CKGStage::EndFastForward() { m_movie.EndFastForward(); }

void CKGStage::OnReplay() {
  if (!m_movie.IsPlaying()) return;
  // Taken before Stop. A paused movie is taken back but not started again.
  const BOOL wasRunning = !m_movie.IsPaused();
  try {
    m_movie.Stop();
    FlushPlayQueue();
    m_movie.Reload();
  } catch (CException* e) {
    m_movie.Reset();
    Report(e);
    return;
  }
  if (wasRunning) {
    g_replaying = TRUE;
    OnPlay();
    // OnPlay catches MFC exceptions itself, so the flag is also cleared after a failed start.
    g_replaying = FALSE;
  }
}

void CKGStage::EnableSound(BOOL on) {
  if (on)
    m_movie.ResumeSound();
  else
    m_movie.SuspendSound(FALSE);
}

BOOL CKGStage::RefersToMovieFile() {
  CKGApp* app = GetKGApp();
  return !m_movie.GetMovieFile().IsTemporary() && app && app->GetReferToFile();
}

// ---- Play segments ----------------------------------------------------------

int CKGStage::GetSegmentDepth() const {
  int depth = 0;
  for (const PlaySegmentNode* node = m_currentSegment; node; node = node->next) ++depth;
  return depth;
}

void CKGStage::PlaySegment(DWORD segmentItemId, BOOL advance) {
  CKGPictureTrack* track = m_movie.GetPictureTrack();
  CKGPictureClip* current = track->GetCurrent();
  CKGPictureClip* next = current && advance ? track->GetNextClip(current) : current;
  // A segment that is missing, too short or too deep is refused before
  // anything changes, so the movie goes on after the clip.
  CKGDataItem* item = m_movie.FindItem(segmentItemId);
  if (!item || item->GetSize() < kg::movie::kSegmentItemSize || GetSegmentDepth() >= kMaxSegmentDepth) return;
  // Times are taken before Stop, which may change the current clip and the movie time. If the
  // current clip starts at 2000 and lasts 500, the return time is 2000 without advance, the next
  // clip's start with advance, or 2600 with advance when no clip follows; with no current clip it
  // is the present time.
  const DWORD nextStart = next ? next->GetStartTime() : 0;
  const DWORD afterCurrent = current ? current->GetStartTime() + current->GetDuration() + 100 : 0;
  const DWORD now = m_movie.GetMovieTime();
  m_movie.Stop();
  BYTE bytes[kg::movie::kSegmentItemSize] = {};
  try {
    item->Load();
    item->Lock();
    item->Read(bytes, sizeof bytes);
    item->Unlock();
    item->Unload();
  } catch (CException* e) {
    item->Unload();
    Report(e);
    m_movie.StartAt(now);
    return;
  }
  kg::movie::PlaySegmentItem segment = kg::movie::ReadSegmentItem(std::span<const BYTE, kg::movie::kSegmentItemSize>(bytes));
  // The return time belongs to the segment being left, not to the new one, because PlayNextQueued
  // reads it from the node below after popping the top.
  m_currentSegment->returnTime = next ? nextStart : (advance && current ? afterCurrent : now);
  auto* node = new PlaySegmentNode{segment.firstClipId, segment.lastClipId, segment.kind, 0, m_currentSegment};
  m_currentSegment = node;
  if (CKGPictureClip* first = track->FindClipById(segment.firstClipId)) {
    m_movie.StartAt(first->GetStartTime());
    return;
  }
  // A segment that starts at no clip is left at once.
  m_currentSegment = node->next;
  delete node;
  m_movie.StartAt(m_currentSegment->returnTime);
}

// With resume TRUE it decides what plays after a stretch has ended; with FALSE it only pops one
// node and starts nothing. FALSE comes back when just the bottom segment is left, which is what
// ends FlushPlayQueue.
BOOL CKGStage::PlayNextQueued(BOOL resume) {
  m_movie.Stop();
  if (!m_currentSegment) return FALSE;
  CKGPictureTrack* track = m_movie.GetPictureTrack();
  // A repeating segment stays on the stack and starts again at its first clip. If that clip is
  // gone, the segment is popped like any other.
  if (resume && m_currentSegment->kind == kg::movie::SEGMENT_REPEAT) {
    if (CKGPictureClip* first = track ? track->FindClipById(m_currentSegment->firstClipId) : nullptr) {
      m_movie.StartAt(first->GetStartTime());
      return TRUE;
    }
  }
  // Drops the whole stack without going back to any return time. TRUE sends RunPlayLoop round
  // again with the movie stopped.
  if (resume && m_currentSegment->kind == kg::movie::SEGMENT_END_QUEUE) {
    FlushPlayQueue();
    return TRUE;
  }
  if (m_currentSegment->next) {
    PlaySegmentNode* top = m_currentSegment;
    m_currentSegment = top->next;
    delete top;
    if (resume) m_movie.StartAt(m_currentSegment->returnTime);
    return TRUE;
  }
  DeletePlaybackWnd();
  return FALSE;
}

void CKGStage::FlushPlayQueue() {
  while (PlayNextQueued(FALSE)) {
  }
}

// Compares start times, both ends included: with a last clip starting at 3000, the time 3000 is
// inside and 3001 is outside, however long that clip lasts. A missing first or last clip gives
// FALSE.
BOOL CKGStage::IsInPlayRange(DWORD t) const {
  CKGPictureTrack* track = m_movie.GetPictureTrack();
  if (!track || !m_currentSegment) return FALSE;
  CKGPictureClip* first = track->FindClipById(m_currentSegment->firstClipId);
  CKGPictureClip* last = track->FindClipById(m_currentSegment->lastClipId);
  return first && last && first->GetStartTime() <= t && t <= last->GetStartTime();
}

// ---- The play loop ----------------------------------------------------------

void CKGStage::RunPlayLoop() {
  const DWORD generation = g_stageGeneration;
  // What a dispatched message may have done to this document.
  auto gone = [this, generation] {
    // Reads only globals and captured values, no member, so it can be asked after the document has
    // been deleted.
    return !g_alive || g_currentStage != this || g_stageGeneration != generation;
  };
  while (!gone()) {
    if (m_movie.GetFlags() & CKGMovieSession::kIdle) return;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The application's own loop must see it to end.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      // Tested after each dispatched message, before any member is used again, since a handler may
      // have closed the document.
      if (gone()) return;
    }
    if (m_recorder.GetFlags() == CKGMovieSession::kRecording) PulseCaptureFlush();
    BOOL more;
    try {
      more = m_movie.Step();
    } catch (CException* e) {
      m_movie.Reset();
      Report(e, m_movie.GetMovieFile().GetPath());
      BroadcastPlayState();
      return;
    }
    if (more) {
      // A step may report more although the segment on top is done, because the movie goes on past
      // it. The segment counts as ended when no clip is current, another segment lies below and
      // the last clip played is the segment's last.
      if (m_movie.GetPictureTrack()->GetCurrent() || !m_currentSegment->next ||
          m_currentSegment->lastClipId != m_lastPlayedClipId)
        continue;
    }
    // The recording ends with the movie, and must be merged before the stack is asked for a next
    // stretch.
    if (GetPlayState() == 5) StopRecording();
    if (PlayNextQueued(TRUE)) continue;
    UpdateAllViews(nullptr, MakeHint(UPDATE_HINT_STATE, 0));
    m_movie.GetSoundTrack()->Stop();
    BroadcastPlayState();
  }
}
