// CKGStage: the program's one document. It holds the loaded movie with its
// play state and the recorder, opens movie files, standalone movie
// programs and WAVE files, keeps a working copy of a movie being changed,
// merges a fresh recording into the loaded movie and keeps the stack of
// play segments through which clips and clickable objects jump inside a
// movie. Every change of state reaches the views as an update hint.
#pragma once

#include <framework.h>

#include "server_doc.h"
#include "session.h"

class CKGPlaybackWnd;
class CKGSoundPanelWnd;

// Update hints: the state or the percent played in the high word.
constexpr WORD UPDATE_HINT_STATE = 105;
constexpr WORD UPDATE_HINT_POSITION = 106;
constexpr LPARAM MakeHint(WORD hint, WORD value) { return static_cast<LPARAM>(DWORD(value) << 16 | hint); }

// Commands of the movie document.
constexpr UINT ID_MOVIE_PLAY = 32771;
constexpr UINT ID_MOVIE_PAUSE = 32772;
constexpr UINT ID_MOVIE_REPLAY = 32802;
constexpr UINT ID_MOVIE_END_FAST = 32803;
constexpr UINT ID_MOVIE_BEGIN_FAST = 32813;
constexpr UINT ID_MOVIE_EDIT_COPY = 57634;

// What the open and save dialogs asked for.
struct CKGFileRequest {
  enum OpenType : WORD { kMovieFile = 0, kStandalone = 1, kWaveFile = 2 };
  WORD importFlag = 0;
  WORD saveType = 0;
  WORD openType = kMovieFile;
  WORD saveCompression = 0;
  CString description;
};

struct PlaySegmentNode {
  DWORD firstClipId = 0;
  DWORD lastClipId = 0;
  WORD kind = 0;
  DWORD returnTime = 0;
  PlaySegmentNode* next = nullptr;  // the segment below
};

class CKGStage : public CServerDoc {
  DECLARE_DYNCREATE(CKGStage)
 public:
  // The deepest stack of play segments a movie may build.
  static constexpr int kMaxSegmentDepth = 64;

  CKGStage();
  ~CKGStage() override;

  void DeleteContents() override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCSTR path) override;
  BOOL CanCloseFrame(CFrameWnd* frame) override;
  virtual BOOL OpenMovieFile(LPCSTR path);

  // Play state, computed from the two sessions' flags.
  WORD GetPlayState() const;
  void SetPlayState(WORD state);
  void BroadcastPlayState();

  void LoadTracks(LPCSTR path, BOOL temporary);
  void DetachFromMovieFile();
  void StartRecording();
  void StopRecording();
  void SetMicrophoneRecording(BOOL on);
  void StartPlayback();

  void OnPlay();
  void OnPause();
  void BeginFastForward();
  void EndFastForward();
  void OnReplay();
  void EnableSound(BOOL on);
  BOOL RefersToMovieFile();

  void PlaySegment(DWORD segmentItemId, BOOL advance = FALSE);
  BOOL PlayNextQueued(BOOL resume);
  void FlushPlayQueue();
  BOOL IsInPlayRange(DWORD t) const;
  void SetLastPlayedClipId(DWORD id) { m_lastPlayedClipId = id; }
  DWORD GetLastPlayedClipId() const { return m_lastPlayedClipId; }
  DWORD GetSegmentFirstClipId() const { return m_currentSegment->firstClipId; }
  const PlaySegmentNode* GetCurrentSegment() const { return m_currentSegment; }
  int GetSegmentDepth() const;

  void RunPlayLoop();

  CKGMovieSession& GetMovieSession() { return m_movie; }
  CKGMovieSession& GetRecorderSession() { return m_recorder; }
  CKGFileRequest& GetFileRequest() { return m_fileRequest; }
  BOOL GetMicrophone() const { return m_microphone; }
  void SetMicrophone(BOOL on) { m_microphone = on; }
  const CString& GetSourcePath() const { return m_sourcePath; }

  // The document that receives the sessions' hints; null when none.
  static CKGStage* GetCurrent();
  static BOOL IsAlive();
  static CKGPlaybackWnd* GetPlaybackWnd();
  static BOOL IsReplaying();
  // The hidden window that hears from the sound library.
  static CKGSoundPanelWnd* GetPanelWnd();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void SetUntitled();
  // The bottom segment spans the whole picture track.
  void UpdateBottomSegment();
  void DeletePlaybackWnd();
  void PurgeDeletedTracks();
  // Open steps of OpenMovieFile.
  void ImportFile(LPCSTR path);
  void OpenFile(LPCSTR path);

  PlaySegmentNode* m_currentSegment = nullptr;
  DWORD m_lastPlayedClipId = 0;
  CKGFileRequest m_fileRequest;
  WORD m_microphone = FALSE;
  WORD m_registeredForRecording = FALSE;
  CKGMovieSession m_movie;
  CKGMovieSession m_recorder;
  CString m_sourcePath;
  PlaySegmentNode* m_bottomSegment = nullptr;
};
