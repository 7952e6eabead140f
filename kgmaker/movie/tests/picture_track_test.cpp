// Picture clips replayed by the play loop on the virtual clock: records at
// their stamps, the speed ratio, equal stamps, the time slice of a pass,
// pause and replay, play segments, and damaged movies that must still end.
#include <gtest/gtest.h>

#include "stage_fixture.h"

namespace kg::movie::testing {
namespace {

using PictureTrackTest = StageTest;

// A record the playback library refuses (opcode 60 has no replay).
const Bytes kBadRecord = {60};

std::vector<DWORD> PlayedTimes() {
  std::vector<DWORD> t;
  for (const PlayedRecord& r : StageTest::Spy().played) t.push_back(r.movieTime);
  return t;
}

TEST_F(PictureTrackTest, RecordsReplayAtTheirStampsAndTheMovieEnds) {
  Put(PictureMovie(EmptyRecords({5000}), EmptyRecords({5000, 5100, 5350, 6000}), 1200));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  view_->hints.clear();
  ASSERT_TRUE(PlayToEnd());
  // The initial state at once, then each record once its time has come.
  std::vector<DWORD> t = PlayedTimes();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0], 0u);
  EXPECT_EQ(t[1], 0u);
  EXPECT_GE(t[2], 100u);
  EXPECT_LE(t[2], 101u);
  EXPECT_GE(t[3], 350u);
  EXPECT_LE(t[3], 351u);
  EXPECT_GE(t[4], 1000u);
  EXPECT_LE(t[4], 1001u);
  // The end: hint 105 with state 0, which no computed state gives (the
  // view takes it as the end of the play), then the stopped movie.
  std::vector<DWORD> states = view_->States();
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states.front(), 3u);
  EXPECT_EQ(states[states.size() - 2], 0u);
  EXPECT_EQ(states.back(), 2u);
  EXPECT_EQ(CKGStage::GetPlaybackWnd(), nullptr);
  EXPECT_EQ(Movie().GetFlags(), CKGMovieSession::kIdle);
}

struct RatioCase {
  DWORD recorded, played;
  DWORD ratio;
  DWORD secondAt;  // movie time of a record stamped 200 ms after the first
};

TEST_F(PictureTrackTest, TheSpeedRatioScalesEveryPause) {
  const RatioCase cases[] = {{1000, 1000, 256, 200}, {1000, 2000, 512, 400}, {0, 500, 256, 200}, {2000, 1000, 128, 100}};
  for (const RatioCase& c : cases) {
    PictureClipHeader clip;
    clip.recordedDuration = c.recorded;
    clip.playDuration = c.played;
    TestMovie movie = PictureMovie({}, EmptyRecords({0, 200, 200}), 3000, clip);
    if (c.recorded == 0) {
      movie.items[0].data = ClipBytes([&] {
        PictureClipHeader h = clip;
        h.width = 320;
        h.height = 240;
        h.initialStateId = 2;
        h.streamId = 3;
        return h;
      }());
    }
    Put(movie);
    stage_.reset();
    Spy().played.clear();
    ASSERT_TRUE(Stage().OnOpenDocument(kPath));
    Stage().OnPlay();
    Movie().Step();
    CKGPictureClip* clip0 = Movie().GetPictureTrack()->GetCurrent();
    ASSERT_NE(clip0, nullptr);
    EXPECT_EQ(clip0->GetRatio(), c.ratio);
    EXPECT_EQ(clip0->ScaleDelta(110, 100), 10 * c.ratio / 256);
    // Time stamps that go backwards wait for nothing.
    EXPECT_EQ(clip0->ScaleDelta(100, 110), 0u);
    ASSERT_TRUE(PlayToEnd());
    std::vector<DWORD> t = PlayedTimes();
    ASSERT_EQ(t.size(), 3u) << c.played;
    EXPECT_GE(t[1], c.secondAt);
    EXPECT_LE(t[1], c.secondAt + 1);
    // Equal stamps go in the same pass.
    EXPECT_EQ(t[2], t[1]);
  }
}

TEST_F(PictureTrackTest, APassStopsAfterTheTimeSlice) {
  Bytes stream;
  for (int i = 0; i < 30; ++i) AppendRecord(stream, 0, {});
  Put(PictureMovie({}, stream, 5000));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  Stage().OnPlay();
  Spy().advancePerRecord = 30;
  Movie().Step();
  // 100 ms of movie time at 30 ms a record, and the record that crossed it.
  EXPECT_EQ(Spy().played.size(), 5u);
  Movie().Step();
  EXPECT_EQ(Spy().played.size(), 10u);
}

TEST_F(PictureTrackTest, AnEndPauseHoldsTheMovieAndReplayFromAPauseRewinds) {
  PictureClipHeader clip;
  clip.endAction = CLIP_ACTION_PAUSE;
  Put(PictureMovie({}, EmptyRecords({0, 100}), 3000, clip));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  CKGStage& stage = Stage();
  stage.OnPlay();
  for (int i = 0; i < 300 && !Movie().IsPaused(); ++i) {
    win16::clock::Advance(1);
    Movie().Step();
  }
  ASSERT_TRUE(Movie().IsPaused());
  EXPECT_EQ(stage.GetPlayState(), 4);
  EXPECT_NE(CKGStage::GetPlaybackWnd(), nullptr);
  // Replay while paused: back at the start, stopped.
  stage.OnReplay();
  EXPECT_EQ(Movie().GetFlags(), CKGMovieSession::kIdle);
  EXPECT_EQ(Movie().GetMovieTime(), 0u);
  EXPECT_EQ(stage.GetPlayState(), 2);
  // Replay while playing starts again from the beginning.
  stage.OnPlay();
  win16::clock::Advance(50);
  Movie().Step();
  Spy().played.clear();
  stage.OnReplay();
  EXPECT_TRUE(Movie().IsPlaying());
  EXPECT_FALSE(CKGStage::IsReplaying());
  Movie().Step();
  ASSERT_FALSE(Spy().played.empty());
  EXPECT_EQ(Spy().played[0].movieTime, 0u);
}

TEST_F(PictureTrackTest, WithNoClipAtTheTimeThePictureHasEnded) {
  TestMovie m = PictureMovie({}, EmptyRecords({0}), 3000);
  m.items[0].start = 1000;  // the clip starts after the movie time
  Put(m);
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  CKGPictureTrack* track = Movie().GetPictureTrack();
  EXPECT_EQ(track->FindClipAt(), nullptr);
  EXPECT_FALSE(track->Tick(FALSE));
  EXPECT_EQ(Movie().GetFreeRun(), 1);
}

// ---- Damaged movies: each plays what it can and ends. ---------------------

struct DamageCase {
  const char* name;
  TestMovie movie;
  size_t played;  // records handed to the playback library
};

TestMovie LongRecordMovie() {
  Bytes stream = EmptyRecords({0});
  AppendRecord(stream, 10, Bytes(6000, 0));
  AppendRecord(stream, 20, {});
  return PictureMovie({}, stream, 500);
}

TestMovie RecordPastItsItemMovie() {
  Bytes stream = EmptyRecords({0});
  auto h = WriteRecordHeader({10, 40});
  stream.insert(stream.end(), h.begin(), h.end());
  stream.push_back(0);  // 39 bytes short
  return PictureMovie({}, stream, 500);
}

TestMovie RefusedRecordMovie() {
  Bytes stream = EmptyRecords({0});
  AppendRecord(stream, 10, kBadRecord);
  AppendRecord(stream, 20, {});
  return PictureMovie({}, stream, 500);
}

TestMovie MissingIdsMovie() {
  PictureClipHeader clip;
  clip.initialStateId = 77;
  clip.streamId = 78;
  return PictureMovie({}, EmptyRecords({0}), 500, clip);
}

TestMovie NotReplayableMovie() {
  PictureClipHeader clip;
  clip.replayable = 2;
  return PictureMovie({}, EmptyRecords({0}), 500, clip);
}

// A recorded clip, a kind-4 clip that plays a segment item, and a recorded
// clip after it.
TestMovie SegmentMovie(const Bytes& segmentItem) {
  PictureClipHeader jump;
  jump.kind = CLIP_PLAY_SEGMENT;
  jump.segmentId = 20;
  jump.initialStateId = 2;
  jump.streamId = 3;
  jump.recordedDuration = jump.playDuration = 100;
  PictureClipHeader last;
  last.width = 320;
  last.height = 240;
  last.initialStateId = 2;
  last.streamId = 3;
  last.recordedDuration = last.playDuration = 100;
  TestMovie m = PictureMovie({}, EmptyRecords({0}), 1000);
  m.items[0].duration = 100;
  m.items.push_back({DIR_CLIP_HEADER, 10, ClipBytes(jump), 200, 100});
  m.items.push_back({DIR_CLIP_HEADER, 11, ClipBytes(last), 400, 100});
  m.items.push_back({DIR_NONE_13, 20, segmentItem});
  return m;
}

Bytes SegmentItem(DWORD first, DWORD last, WORD kind) {
  auto b = WriteSegmentItem({first, last, kind});
  return Bytes(b.begin(), b.end());
}

TestMovie FlushClipWithHoldMovie() {
  PictureClipHeader flush;
  flush.kind = CLIP_FLUSH_QUEUE;
  flush.endAction = CLIP_ACTION_HOLD;
  flush.endHold = 300;
  TestMovie m = PictureMovie({}, EmptyRecords({0}), 2000);
  m.items[0].duration = 100;
  m.items.push_back({DIR_CLIP_HEADER, 10, ClipBytes(flush), 100, 100});
  return m;
}

TEST_F(PictureTrackTest, DamagedMoviesPlayWhatTheyCanAndEnd) {
  const DamageCase cases[] = {
      {"long record", LongRecordMovie(), 1},
      {"record past its item", RecordPastItsItemMovie(), 1},
      {"refused record", RefusedRecordMovie(), 2},
      {"missing ids", MissingIdsMovie(), 0},
      {"not replayable", NotReplayableMovie(), 0},
      {"missing segment", SegmentMovie({}), 2},
      {"short segment", SegmentMovie(Bytes(9, 0)), 2},
      {"segment of no clip", SegmentMovie(SegmentItem(99, 99, 0)), 2},
      {"self-referencing segment", SegmentMovie(SegmentItem(10, 10, 0)), 0},
      {"kind-2 clip holding at its end", FlushClipWithHoldMovie(), 1},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.movie);
    if (stage_) stage_->RemoveView(view_.get());
    stage_.reset();
    Spy().played.clear();
    ASSERT_TRUE(Stage().OnOpenDocument(kPath));
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(Movie().GetFlags(), CKGMovieSession::kIdle);
    EXPECT_EQ(Stage().GetSegmentDepth(), 1);
    if (c.played) {
      EXPECT_EQ(Spy().played.size(), c.played);
    }
    // Nothing of a damaged record reaches the library.
    for (const PlayedRecord& r : Spy().played) EXPECT_NE(r.length, 6000);
  }
}

TEST_F(PictureTrackTest, ASegmentPlaysItsClipsAndReturnsAfterTheJump) {
  TestMovie m = SegmentMovie(SegmentItem(11, 11, SEGMENT_PLAY_THROUGH));
  Put(m);
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  CKGStage& stage = Stage();
  stage.OnPlay();
  int deepest = 1;
  for (int i = 0; i < 5000 && Movie().IsPlaying(); ++i) {
    win16::clock::Advance(1);
    Movie().Step();
    deepest = std::max(deepest, stage.GetSegmentDepth());
  }
  EXPECT_EQ(deepest, 2);
}

TEST_F(PictureTrackTest, TheSegmentStackStopsAtItsDepth) {
  Put(SegmentMovie(SegmentItem(10, 10, SEGMENT_PLAY_THROUGH)));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  CKGStage& stage = Stage();
  stage.OnPlay();
  int deepest = 1;
  for (int i = 0; i < 5000 && Movie().IsPlaying() && deepest < CKGStage::kMaxSegmentDepth; ++i) {
    win16::clock::Advance(1);
    Movie().Step();
    deepest = std::max(deepest, stage.GetSegmentDepth());
  }
  EXPECT_EQ(deepest, CKGStage::kMaxSegmentDepth);
  stage.FlushPlayQueue();
  EXPECT_EQ(stage.GetSegmentDepth(), 1);
}

// ---- The play loop and the messages it dispatches --------------------------

LRESULT CALLBACK DeleteStageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 7) {
    delete reinterpret_cast<CKGStage*>(lParam);
    return 0;
  }
  if (msg == WM_USER + 8) {
    PostQuitMessage(5);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MessageWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = &DeleteStageProc;
  wc.lpszClassName = "STAGETESTMSG";
  RegisterClass(&wc);
  return CreateWindow("STAGETESTMSG", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
}

TEST_F(PictureTrackTest, ADocumentDeletedByADispatchedMessageEndsTheLoop) {
  Put(PictureMovie({}, EmptyRecords({0, 100, 2000}), 3000));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  CKGStage* stage = stage_.release();
  stage->RemoveView(view_.get());
  stage->OnPlay();
  HWND w = MessageWindow();
  PostMessage(w, WM_USER + 7, 0, reinterpret_cast<LPARAM>(stage));
  stage->RunPlayLoop();
  EXPECT_EQ(CKGStage::GetCurrent(), nullptr);
  EXPECT_FALSE(CKGStage::IsAlive());
  DestroyWindow(w);
}

TEST_F(PictureTrackTest, AQuitPostedDuringPlayEndsTheApplicationsLoop) {
  Put(PictureMovie({}, EmptyRecords({0, 100, 200000}), 300000));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  Stage().OnPlay();
  HWND w = MessageWindow();
  SetTimer(w, 1, 500, nullptr);
  auto alarm = win16::clock::AddAlarm(win16::clock::Now() + 400, [w] { PostMessage(w, WM_USER + 8, 0, 0); });
  DWORD start = win16::clock::Now();
  int code = app_->Run();
  win16::clock::CancelAlarm(alarm);
  EXPECT_EQ(code, 5);
  EXPECT_LT(win16::clock::Now() - start, 10000u);
  EXPECT_TRUE(Movie().IsPlaying());
  DestroyWindow(w);
}

TEST_F(PictureTrackTest, ReadDataReadsTheCurrentStreamAndNothingWithoutOne) {
  BYTE buffer[64];
  EXPECT_EQ(READDATA(buffer, 64), 0);
  Bytes stream = EmptyRecords({0});
  AppendRecord(stream, 100000, Bytes(20, 0xAB));
  Put(PictureMovie({}, stream, 200000));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  EXPECT_EQ(READDATA(buffer, 64), 0);
  Stage().OnPlay();
  Movie().Step();
  ASSERT_NE(Movie().GetPictureTrack()->GetCurrent(), nullptr);
  // The first record went to the library with the header after it: what
  // is left are the 20 bytes of the record still due.
  EXPECT_EQ(READDATA(buffer, 64), 20);
  EXPECT_EQ(buffer[0], 0xAB);
  EXPECT_EQ(READDATA(buffer, 64), 0);
}

}  // namespace
}  // namespace kg::movie::testing

namespace kg::movie::testing {
namespace {

TEST_F(PictureTrackTest, ThePreviewIsTheFirstFrameScaledDown) {
  Put(PictureMovie({}, EmptyRecords({0, 100}), 1000));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  ASSERT_TRUE(Movie().MakePreview());
  CEImage& preview = Movie().GetPreview();
  EXPECT_EQ(preview.GetWidth(), 180);
  EXPECT_EQ(preview.GetHeight(), 136);
  // The first frame is the cleared picture: black.
  HDC dc = preview.GetMemoryDC();
  EXPECT_EQ(GetPixel(dc, 90, 68) & 0xFFFFFF, 0u);
  // Nothing of the preview is left playing.
  EXPECT_EQ(Movie().GetPictureTrack()->GetCurrent(), nullptr);
  EXPECT_EQ(Stage().GetLastPlayedClipId(), 0u);
  EXPECT_FALSE(Movie().IsClockRunning());
  EXPECT_EQ(FindWindow("PlayBack", "FirstFrame"), 0);
  Stage().OnPlay();
  Movie().Step();
  // The play starts afresh with the first record of the stream.
  ASSERT_EQ(Spy().played.size(), 1u);
  EXPECT_EQ(Spy().played[0].movieTime, 0u);

  // A movie with no picture has no first frame.
  TestMovie empty;
  empty.length = 100;
  Put(empty, "C:\\TOM.KGM");
  Stage().LoadTracks("C:\\TOM.KGM", FALSE);
  EXPECT_FALSE(Movie().MakePreview());
}

TEST_F(PictureTrackTest, PauseAfterTheFirstFrameAsksTheMainWindow) {
  Put(PictureMovie({}, EmptyRecords({0, 100}), 1000));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  // The frame deletes itself when its window goes.
  CFrameWnd& frame = *new CFrameWnd;
  ASSERT_TRUE(frame.Create(nullptr, "Kinoglyph", WS_OVERLAPPEDWINDOW, RECT{0, 0, 100, 100}));
  App().m_pMainWnd = &frame;
  App().SetPauseAfterFirstFrame(TRUE);
  Stage().OnPlay();
  Movie().Step();
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, frame.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, ID_MOVIE_PAUSE);
  App().m_pMainWnd = nullptr;
  frame.DestroyWindow();
}

}  // namespace
}  // namespace kg::movie::testing

namespace kg::movie::testing {
namespace {

// Three recorded clips at 0, 200 and 400 ms.
TestMovie ThreeClips() {
  PictureClipHeader h;
  h.width = 320;
  h.height = 240;
  h.initialStateId = 2;
  h.streamId = 3;
  h.recordedDuration = h.playDuration = 100;
  TestMovie m = PictureMovie({}, EmptyRecords({0}), 1000);
  m.items[0].duration = 100;
  m.items.push_back({DIR_CLIP_HEADER, 10, ClipBytes(h), 200, 100});
  m.items.push_back({DIR_CLIP_HEADER, 11, ClipBytes(h), 400, 100});
  return m;
}

TEST_F(PictureTrackTest, NextAndPreviousJumpToTheNeighbouringClips) {
  Put(ThreeClips());
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  CKGStage& stage = Stage();
  EXPECT_EQ(stage.GetCurrentSegment()->firstClipId, 1u);
  EXPECT_EQ(stage.GetCurrentSegment()->lastClipId, 11u);
  EXPECT_TRUE(stage.IsInPlayRange(0));
  EXPECT_TRUE(stage.IsInPlayRange(400));
  EXPECT_FALSE(stage.IsInPlayRange(401));
  stage.OnPlay();
  for (int i = 0; i < 1000 && stage.GetLastPlayedClipId() != 10; ++i) {
    win16::clock::Advance(1);
    Movie().Step();
  }
  ASSERT_EQ(stage.GetLastPlayedClipId(), 10u);
  CKGPictureTrack* track = Movie().GetPictureTrack();
  track->PlayNext();
  EXPECT_TRUE(Movie().IsPlaying());
  EXPECT_EQ(Movie().GetMovieTime(), 400u);
  Movie().Step();
  EXPECT_EQ(stage.GetLastPlayedClipId(), 11u);
  track->PlayPrevious();
  EXPECT_EQ(Movie().GetMovieTime(), 200u);
  Movie().Step();
  EXPECT_EQ(stage.GetLastPlayedClipId(), 10u);
  // The start of the segment is the movie's first clip.
  track->GoToSegmentStart();
  EXPECT_EQ(Movie().GetMovieTime(), 0u);
  Movie().Step();
  EXPECT_EQ(stage.GetLastPlayedClipId(), 1u);
  // Before the first clip there is no clip in the range: the queue ends.
  track->PlayPrevious();
  EXPECT_FALSE(Movie().IsPlaying());
  EXPECT_EQ(CKGStage::GetPlaybackWnd(), nullptr);
}

TEST_F(PictureTrackTest, TheDocumentsCommandsAndTheirStatusTexts) {
  Put(PictureMovie({}, EmptyRecords({0, 5000}), 10000));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  CKGStage& stage = Stage();
  ASSERT_TRUE(stage.OnCmdMsg(ID_MOVIE_PLAY, 0, nullptr));
  EXPECT_EQ(stage.GetPlayState(), 3);
  ASSERT_TRUE(stage.OnCmdMsg(ID_MOVIE_PAUSE, 0, nullptr));
  EXPECT_EQ(stage.GetPlayState(), 4);
  ASSERT_TRUE(stage.OnCmdMsg(ID_MOVIE_BEGIN_FAST, 0, nullptr));
  EXPECT_EQ(Movie().GetSpeedIndex(), 4);
  ASSERT_TRUE(stage.OnCmdMsg(ID_MOVIE_END_FAST, 0, nullptr));
  EXPECT_EQ(Movie().GetSpeedIndex(), 0);
  EXPECT_EQ(stage.GetPlayState(), 4);
  ASSERT_TRUE(stage.OnCmdMsg(ID_MOVIE_REPLAY, 0, nullptr));
  EXPECT_EQ(stage.GetPlayState(), 2);

  const std::pair<UINT, const char*> texts[] = {
      {ID_MOVIE_PLAY, "Spela upp film"},       {ID_MOVIE_PAUSE, "Paus i uppspelning"},
      {ID_MOVIE_END_FAST, "Snabbt fram\xE5t"}, {ID_MOVIE_REPLAY, "Spela tillbaka film"},
      {ID_MOVIE_EDIT_COPY, "Kopiera filmobjekt"},
  };
  for (const auto& [id, text] : texts) {
    CString s;
    ASSERT_TRUE(s.LoadString(id));
    EXPECT_EQ(s, CString(text));
  }
}

}  // namespace
}  // namespace kg::movie::testing
