// A session with what the movie document needs around it: KGMAKER's texts,
// the playback library bound, the application object, and helpers that
// build picture clips and record streams from their byte layouts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <foundation/kgexception.h>
#include <framework/resources.h>

#include "clip_format.h"
#include "library_binding.h"
#include "movie_builder.h"
#include "picture_clip.h"
#include "session_fixture.h"
#include "shell/app.h"
#include "sound_panel.h"
#include "stage.h"
#include "win16/dialogs.h"
#include "win16/display.h"

namespace kg::movie::testing {

// Hints the document sends, as (hint, value) pairs.
class HintView : public CView {
 public:
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(static_cast<DWORD>(hint)); }
  std::vector<DWORD> States() const {
    std::vector<DWORD> s;
    for (DWORD h : hints)
      if (LOWORD(h) == UPDATE_HINT_STATE) s.push_back(HIWORD(h));
    return s;
  }
  std::vector<DWORD> hints;
};

// One chunk of a picture stream: its 6-byte header and its records.
inline void AppendRecord(Bytes& stream, DWORD time, const Bytes& records) {
  auto h = WriteRecordHeader({time, static_cast<WORD>(records.size())});
  stream.insert(stream.end(), h.begin(), h.end());
  stream.insert(stream.end(), records.begin(), records.end());
}

inline Bytes ClipBytes(const PictureClipHeader& h) {
  auto b = WriteClipHeader(h);
  return Bytes(b.begin(), b.end());
}

// A picture movie: one clip (id 1) over an initial state (id 2) and a
// record stream (id 3).
inline TestMovie PictureMovie(const Bytes& initial, const Bytes& stream, DWORD length,
                              PictureClipHeader clip = {}, WORD width = 320, WORD height = 240) {
  clip.width = width;
  clip.height = height;
  if (!clip.initialStateId) clip.initialStateId = 2;
  if (!clip.streamId) clip.streamId = 3;
  if (!clip.recordedDuration) clip.recordedDuration = length;
  if (!clip.playDuration) clip.playDuration = clip.recordedDuration;
  TestMovie m;
  m.flags = MOVIE_FLAG_PICTURE;
  m.length = length;
  m.width = width;
  m.height = height;
  m.items = {
      {DIR_CLIP_HEADER, 1, ClipBytes(clip), 0, length},
      {DIR_INITIAL_STATE, 2, initial},
      {DIR_RECORD_STREAM, 3, stream},
  };
  return m;
}

// Empty chunks at the given stamps: each replays as nothing, successfully.
inline Bytes EmptyRecords(std::initializer_list<DWORD> stamps) {
  Bytes s;
  for (DWORD t : stamps) AppendRecord(s, t, {});
  return s;
}

struct PlayedRecord {
  DWORD movieTime;
  WORD length;
};

class StageTest : public win16::testing::SessionTest {
 protected:
  static constexpr char kPath[] = "C:\\FILM.KGM";

  virtual win16::display::Config Screen() const { return {320, 240, win16::display::Mode::Palette8}; }

  void SetUp() override {
    win16::display::Boot(Screen());
    resources_ = LoadLibrary(session.InstallModule("KGMKRES.DLL", "C:\\KINO").c_str());
    ASSERT_GT(resources_, 32);
    AfxSetResourceHandle(resources_);
    playback_ = LoadLibrary(session.InstallModule("KGRENDR1.DLL", "C:\\KINO").c_str());
    ASSERT_GT(playback_, 32);
    pfnStartPlay = StartPlayProc(GetProcAddress(playback_, "STARTPLAY"));
    pfnStopPlay = StopPlayProc(GetProcAddress(playback_, "STOPPLAY"));
    realPlayRecord_ = PlayRecordProc(GetProcAddress(playback_, "PLAYRECORD"));
    pfnPlayRecord = PlayRecordProc(&SpyPlayRecord);
    pfnSetPlayWindowOrg = SetPlayWindowOrgProc(GetProcAddress(playback_, "SETPLAYWINDOWORG"));
    pfnPlayBeginPaint = PlayPaintProc(GetProcAddress(playback_, "PLAYBEGINPAINT"));
    pfnPlayEndPaint = PlayPaintProc(GetProcAddress(playback_, "PLAYENDPAINT"));
    Spy() = {};
    Spy().real = realPlayRecord_;
    app_ = std::make_unique<CKGApp>();
    win16::user::MessageBoxLog().clear();
  }

  void TearDown() override {
    if (view_ && stage_) stage_->RemoveView(view_.get());
    stage_.reset();
    view_.reset();
    app_.reset();
    pfnStartPlay = {};
    pfnStopPlay = {};
    pfnPlayRecord = {};
    pfnSetPlayWindowOrg = {};
    pfnPlayBeginPaint = {};
    pfnPlayEndPaint = {};
    if (playback_ > 32) FreeLibrary(playback_);
    AfxSetResourceHandle(0);
    if (resources_ > 32) FreeLibrary(resources_);
  }

  void Put(const TestMovie& m, const char* path = kPath) { Put(m.Build(), path); }
  void Put(const Bytes& b, const char* path = kPath) { session.WriteFile(path, std::string(b.begin(), b.end())); }
  Bytes Get(const char* path = kPath) {
    std::string s = session.ReadFile(path);
    return Bytes(s.begin(), s.end());
  }

  CKGStage& Stage() {
    if (!stage_) {
      stage_ = std::make_unique<CKGStage>();
      view_ = std::make_unique<HintView>();
      stage_->AddView(view_.get());
    }
    return *stage_;
  }
  CKGMovieSession& Movie() { return Stage().GetMovieSession(); }

  // Opens the movie and plays it to its end inside the play loop; a
  // watchdog stops a movie that would not end.
  bool PlayToEnd(DWORD limit = 600000) {
    CKGStage& stage = Stage();
    stage.OnPlay();
    bool stuck = false;
    auto alarm = win16::clock::AddAlarm(win16::clock::Now() + limit, [&] {
      stuck = true;
      stage.GetMovieSession().SetFlags(CKGMovieSession::kIdle);
    });
    stage.RunPlayLoop();
    win16::clock::CancelAlarm(alarm);
    return !stuck;
  }

  CKGApp& App() { return *app_; }

 public:
  struct SpyState {
    PlayRecordProc real;
    std::vector<PlayedRecord> played;
    DWORD advancePerRecord = 0;  // virtual ms each replayed record takes
    std::function<void()> afterRecord;  // runs after each replayed record
  };
  static SpyState& Spy() {
    static SpyState s;
    return s;
  }
  static WORD SpyPlayRecord(DWORD chunk, WORD length, PlayYieldProc yield, DWORD arg) {
    CKGStage* stage = CKGStage::GetCurrent();
    DWORD t = stage ? stage->GetMovieSession().GetMovieTime() : 0;
    Spy().played.push_back({t, length});
    WORD r = Spy().real(chunk, length, yield, arg);
    if (Spy().advancePerRecord) win16::clock::Advance(Spy().advancePerRecord);
    if (Spy().afterRecord) Spy().afterRecord();
    return r;
  }

 protected:
  HINSTANCE resources_ = 0;
  HINSTANCE playback_ = 0;
  PlayRecordProc realPlayRecord_;
  std::unique_ptr<CKGApp> app_;
  std::unique_ptr<CKGStage> stage_;
  std::unique_ptr<HintView> view_;
};

}  // namespace kg::movie::testing
