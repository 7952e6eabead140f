// Sound chunks and their playing: the lookup with its window opening
// 750 ms before a stretch, the track's start of the chunk for the sound
// clock and of the one after it, a chunk's start against a sound library
// that records its calls, the failure boxes and the mute, and the restart
// positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/server_view.h"
#include "sound_track.h"
#include "stage_fixture.h"

namespace kg::movie::testing {
namespace {

// A sound library that records what it is asked.
struct Calls {
  // Names of the library calls in the order they came; the tests compare it to see which commands
  // were sent on and which were held back.
  std::vector<std::string> log;
  struct Play {
    std::string path;
    DWORD offset, length;
    ::SoundFormat format;
    FARPROC converter;
    DWORD handle;
  };
  // The arguments of each PlaySndFile call, kept even when playResult makes that call fail.
  std::vector<Play> plays;
  // What the next PlaySndFile returns; 0 is success, and the failure tests put negative codes
  // here.
  WORD playResult = 0;
  BOOL canPlay = TRUE;
};
// The recorders are plain functions without an object to hold state, so they share this one
// record. It outlives a test, and SetUp must empty it.
Calls& Lib() {
  static Calls c;
  return c;
}

// Notes the call and answers at once. No sound runs and the notify window is ignored, so nothing
// reports an end; tests clear the track's current chunk by hand instead.
WORD RecPlay(LPCSTR path, DWORD offset, DWORD length, ::SoundFormat format, HWND, FARPROC converter, DWORD handle) {
  Lib().log.push_back("PlaySndFile");
  Lib().plays.push_back({path, offset, length, format, converter, handle});
  return Lib().playResult;
}
BOOL RecCanPlay(::SoundFormat*) {
  Lib().log.push_back("CanPlaySnd");
  return Lib().canPlay;
}
void RecPause() { Lib().log.push_back("PauseSndFile"); }
void RecContinue() { Lib().log.push_back("ContinueSndFile"); }
void RecStop() { Lib().log.push_back("StopSndFile"); }

// The data item's id comes first here because the other values have defaults, but it is the last
// field of the record. The default is uncompressed 8-bit mono, where one byte is one sample.
Bytes FormatRecord(DWORD dataId, WORD rate = 11025, WORD bits = 8, WORD channels = 1, DWORD compression = 0) {
  auto b = WriteSoundFormatRecord({rate, bits, channels, compression, dataId});
  return Bytes(b.begin(), b.end());
}

class SoundTrackTest : public StageTest {
 protected:
  // Puts the recorders into the global function pointers and sets soundBound, so the sound code
  // takes the library as loaded. The busy and playing flags are globals too and start from FALSE
  // in each test.
  void SetUp() override {
    StageTest::SetUp();
    Lib() = {};
    pfnPlaySndFile = PlaySndFileProc(&RecPlay);
    pfnCanPlaySnd = CanPlaySndProc(&RecCanPlay);
    pfnPauseSndFile = SoundCommandProc(&RecPause);
    pfnContinueSndFile = SoundCommandProc(&RecContinue);
    pfnStopSndFile = SoundCommandProc(&RecStop);
    soundBound = TRUE;
    soundBusy = FALSE;
    soundPlaying = FALSE;
  }
  void TearDown() override {
    // The view leaves the stage before it is deleted, so the stage does not keep a pointer to a
    // dead view while the base class tears down.
    if (serverView_ && stage_) stage_->RemoveView(serverView_.get());
    serverView_.reset();
    soundBound = soundBusy = soundPlaying = FALSE;
    pfnPlaySndFile = {};
    pfnCanPlaySnd = {};
    pfnPauseSndFile = {};
    pfnContinueSndFile = {};
    pfnStopSndFile = {};
    StageTest::TearDown();
  }

  // Stretches A (400 ms, 1000 long), B (5000, 2000) and C (5200, 500),
  // 100, 200 and 300 bytes of samples.
  void OpenThreeStretches() {
    // C lies wholly inside B (5200 to 5700 in 5000 to 7000), which lets the tests tell a lookup by
    // time from a step to the next chunk in the list. The three data sizes differ so that a wrong
    // range shows.
    TestMovie m;
    m.flags = MOVIE_FLAG_SOUND;
    m.length = 7000;
    m.items = {
        {DIR_SOUND_FORMAT, 1, FormatRecord(2), 400, 1000}, {DIR_SOUND_DATA, 2, Bytes(100, 0x81)},
        {DIR_SOUND_FORMAT, 3, FormatRecord(4), 5000, 2000}, {DIR_SOUND_DATA, 4, Bytes(200, 0x82)},
        {DIR_SOUND_FORMAT, 5, FormatRecord(6), 5200, 500}, {DIR_SOUND_DATA, 6, Bytes(300, 0x83)},
    };
    Put(m);
    ASSERT_TRUE(Stage().OnOpenDocument(kPath));
    Movie().SetFreeRun(1);
  }
  CKGSoundTrack& Track() { return *Movie().GetSoundTrack(); }
  // No chunk gives 0xFFFFFFFF, the same value as kNoTime in the tables, so a miss can be compared
  // like a start time.
  DWORD StartOf(CKGSoundChunk* c) { return c ? c->GetStartTime() : 0xFFFFFFFF; }
  // Made on first use, since only some tests need a view with a sound switch; later calls return
  // the same view.
  CServerView& View() {
    if (!serverView_) {
      serverView_ = std::make_unique<CServerView>();
      Stage().AddView(serverView_.get());
    }
    return *serverView_;
  }
  DWORD DataOffset(DWORD id) { return Movie().FindItem(id)->GetOffset(); }

  std::unique_ptr<CServerView> serverView_;
};

TEST_F(SoundTrackTest, AChunkIsFoundFromSevenHundredFiftyMillisecondsBeforeItsStart) {
  OpenThreeStretches();
  // A window has the length of its stretch but opens 750 ms early, and not before 0. B's runs from
  // 4250 up to, but not including, 6250. A would open at -350, so it opens at 0 and runs its full
  // 1000 ms, which is why 999 still finds it. C's window, 4450 to 4950, lies inside B's.
  struct Case {
    DWORD t;
    DWORD start;  // of the chunk found; 0xFFFFFFFF none
  } cases[] = {
      {0, 400},      {999, 400},   {1000, kNoTime}, {4249, kNoTime}, {4250, 5000},
      {4500, 5000},  // B and C overlap: the first in start order wins
      {6249, 5000},  {6250, kNoTime},  // the last 750 ms of B find nothing
      {6500, kNoTime}, {9000, kNoTime},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartOf(Track().FindChunk(c.t)), c.start) << c.t;
    // The lookup also stores its result as the current chunk, a miss included: at 1000 the chunk
    // found at 999 must be gone again.
    EXPECT_EQ(Track().GetCurrent(), Track().FindChunk(c.t)) << c.t;
  }
}

TEST_F(SoundTrackTest, PlayAtStartsTheChunkOfTheSoundClockThenTheOneAfterIt) {
  OpenThreeStretches();
  Track().SetCurrent(nullptr);
  // Not yet due: pending, nothing started.
  Movie().SetTime(4300);
  // 4300 is inside B's window, so a chunk is found, but B starts at 5000. TRUE here means that
  // sound is still to come, not that one was started.
  EXPECT_TRUE(Track().PlayAt(0));
  EXPECT_EQ(Track().GetCurrent(), nullptr);
  EXPECT_TRUE(Lib().plays.empty());
  // Due: B plays from its samples' start.
  Movie().SetTime(5000);
  EXPECT_TRUE(Track().PlayAt(0));
  ASSERT_EQ(Lib().plays.size(), 1u);
  // The samples are not copied out: the library gets the movie file's own path and the place of
  // the data item in it.
  EXPECT_EQ(Lib().plays[0].offset, DataOffset(4));
  EXPECT_EQ(Lib().plays[0].length, 200u);
  EXPECT_EQ(Lib().plays[0].path, std::string(Movie().GetMovieFile().GetPath()));
  EXPECT_EQ(Lib().plays[0].format.rate, 11025);
  EXPECT_EQ(StartOf(Track().GetCurrent()), 5000u);
  EXPECT_TRUE(soundPlaying);
  EXPECT_TRUE(soundBusy);
  // While it plays nothing more starts.
  EXPECT_TRUE(Track().PlayAt(0));
  EXPECT_EQ(Lib().plays.size(), 1u);
  // Its end clears current: the next in list order, C, starts when due.
  Track().SetCurrent(nullptr);
  Movie().SetTime(5100);
  // At 5100 a lookup by time would find B again, as its window lasts until 6250. The track
  // remembers B as the last chunk played and waits for C, due at 5200, so B is not played twice.
  EXPECT_TRUE(Track().PlayAt(0));
  EXPECT_EQ(Lib().plays.size(), 1u);
  Movie().SetTime(5200);
  EXPECT_TRUE(Track().PlayAt(0));
  ASSERT_EQ(Lib().plays.size(), 2u);
  EXPECT_EQ(Lib().plays[1].offset, DataOffset(6));
  // After the last chunk there is none.
  CKGSoundChunk* c = Track().GetCurrent();
  Track().SetCurrent(nullptr);
  EXPECT_FALSE(Track().PlayAt(0));
  // Stop ends the current sound and forgets last: the lookup decides again.
  Track().SetCurrent(c);
  Track().Stop();
  EXPECT_EQ(Lib().log.back(), "StopSndFile");
  EXPECT_FALSE(soundPlaying);
  Movie().SetTime(400);
  Track().SetCurrent(nullptr);
  EXPECT_TRUE(Track().PlayAt(0));
  EXPECT_EQ(Lib().plays.back().offset, DataOffset(2));
  // Without the sound library nothing plays.
  soundBound = FALSE;
  Track().SetCurrent(nullptr);
  EXPECT_FALSE(Track().PlayAt(0));
  EXPECT_EQ(Lib().plays.size(), 3u);
}

TEST_F(SoundTrackTest, PlayHandsOnTheRangeOrRefusesIt) {
  OpenThreeStretches();
  View();
  auto* b = static_cast<CKGSoundChunk*>(Track().FindChunk(5000));
  ASSERT_NE(b, nullptr);
  // bytePos counts from the start of B's 200 bytes, and the length is what remains: 150 leaves 50.
  // Exactly 200 is still accepted and played with length 0; 201 is refused before the subtraction
  // could wrap to a huge DWORD.
  struct Case {
    const char* name;
    DWORD bytePos;
    BOOL canPlay;
    BOOL played;
    DWORD offset, length;
  } cases[] = {
      {"start", 0, TRUE, TRUE, 0, 200},
      {"middle", 150, TRUE, TRUE, 150, 50},
      {"at the size", 200, TRUE, TRUE, 200, 0},
      {"past the size", 201, TRUE, FALSE, 0, 0},
      {"format not playable", 0, FALSE, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    Lib().plays.clear();
    Lib().canPlay = c.canPlay;
    EXPECT_EQ(b->Play(c.bytePos), c.played) << c.name;
    // A refusal also clears the flag: the row before the refused 201 had left soundPlaying at
    // TRUE.
    EXPECT_EQ(soundPlaying, c.played) << c.name;
    ASSERT_EQ(Lib().plays.size(), c.played ? 1u : 0u) << c.name;
    if (c.played) {
      EXPECT_EQ(Lib().plays[0].offset, DataOffset(4) + c.offset) << c.name;
      EXPECT_EQ(Lib().plays[0].length, c.length) << c.name;
      // Uncompressed samples need no converter, so the library must be given a null one.
      EXPECT_FALSE(Lib().plays[0].converter) << c.name;
    }
  }
  EXPECT_TRUE(win16::user::MessageBoxLog().empty());
}

TEST_F(SoundTrackTest, AFailedStartShowsItsBoxOnlyAtTheStartWithSoundOnAndMutes) {
  OpenThreeStretches();
  auto* b = static_cast<CKGSoundChunk*>(Track().FindChunk(5000));
  // The first text says that the sound device is already in use, the second that no sound driver
  // or card can be reached. The accented letters are single bytes written as escapes, so the
  // comparison does not depend on the source file's encoding.
  const std::string busy =
      "Kan inte spela upp ljud eftersom ljudenheten redan anv\xE4nds.\n\nV\xE4nta tills den \xE4r ledig och f\xF6rs\xF6k igen.";
  const std::string driver =
      "Kan ej f\xE5 tillg\xE5ng till ljuddrivrutiner/ljudkort.\n\nSe till att ljudutrustningen \xE4r kopplad p\xE5 r\xE4tt s\xE4tt "
      "till datorn  och att den \xE4r p\xE5slagen. Anv\xE4nd kontrollpanelen i Kinoglyph f\xF6r att aktivera ljudet n\xE4r felet "
      "\xE4r avhj\xE4lpt.";
  struct Case {
    int16_t result;
    DWORD bytePos;
    BOOL soundOn;
    std::string box;  // empty: none
  } cases[] = {
      {-15, 0, TRUE, busy}, {-14, 0, TRUE, driver}, {-3, 0, TRUE, driver},
      {-15, 100, TRUE, ""}, {-15, 0, FALSE, ""},
  };
  for (const Case& c : cases) {
    win16::user::MessageBoxLog().clear();
    // Each failure switches the view's sound off, so it has to be set again for every row; without
    // this the second row would already run muted and show no box.
    View().SetSoundOn(c.soundOn);
    // The library returns a WORD, so -15 arrives as 0xFFF1 and must be read as a signed number
    // again.
    Lib().playResult = static_cast<WORD>(c.result);
    soundBusy = TRUE;  // a recording still finishing
    EXPECT_FALSE(b->Play(c.bytePos));
    EXPECT_FALSE(soundPlaying);
    EXPECT_TRUE(soundBusy) << "a failed start leaves the busy flag alone";
    EXPECT_FALSE(View().IsSoundEnabled()) << c.result << " " << c.bytePos;
    if (c.box.empty()) {
      EXPECT_TRUE(win16::user::MessageBoxLog().empty()) << c.result << " " << c.bytePos;
    } else {
      ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u) << c.result;
      EXPECT_EQ(win16::user::MessageBoxLog()[0].text, c.box);
    }
  }
}

TEST_F(SoundTrackTest, PauseContinueAndStopActOnlyWhileASoundPlays) {
  PauseSound();
  ContinueSound();
  StopSound();
  EXPECT_TRUE(Lib().log.empty());
  soundPlaying = TRUE;
  PauseSound();
  ContinueSound();
  StopSound();
  // The first StopSound cleared soundPlaying, so this one must not reach the library; the log
  // below holds one stop only.
  StopSound();
  EXPECT_EQ(Lib().log, (std::vector<std::string>{"PauseSndFile", "ContinueSndFile", "StopSndFile"}));
  EXPECT_FALSE(soundPlaying);
}

// Without the compression library there is no conversion to play through.
TEST_F(SoundTrackTest, CompressedSoundWithoutItsConversionPlaysNothing) {
  TestMovie m;
  m.flags = MOVIE_FLAG_SOUND;
  m.length = 2000;
  m.items = {{DIR_SOUND_FORMAT, 1, FormatRecord(2, 11025, 4, 1, SOUND_IMA_ADPCM), 0, 2000},
             {DIR_SOUND_DATA, 2, Bytes(64, 1)}};
  Put(m);
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  auto* chunk = static_cast<CKGSoundChunk*>(Movie().GetSoundTrack()->FindChunk(0));
  ASSERT_NE(chunk, nullptr);
  // The recorder's canPlay is still TRUE, so the refusal is not the library's answer about the
  // format.
  EXPECT_FALSE(chunk->Play(0));
  EXPECT_TRUE(Lib().plays.empty());
}

TEST_F(SoundTrackTest, RestartPositionsFollowTheStretchsOwnRate) {
  TestMovie m;
  m.flags = MOVIE_FLAG_SOUND;
  m.length = 100000;
  m.items = {
      {DIR_SOUND_FORMAT, 1, FormatRecord(2, 11025, 8, 1), 0, 10000},        {DIR_SOUND_DATA, 2, Bytes(8, 0)},
      {DIR_SOUND_FORMAT, 3, FormatRecord(4, 22050, 16, 2), 20000, 10000},   {DIR_SOUND_DATA, 4, Bytes(8, 0)},
      {DIR_SOUND_FORMAT, 5, FormatRecord(6, 11025, 4, 1, SOUND_IMA_ADPCM), 40000, 50000},
      {DIR_SOUND_DATA, 6, Bytes(8, 0)},
  };
  Put(m);
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  struct Case {
    DWORD t;
    DWORD position;
  } cases[] = {
      {0, 0},
      {1000, 11025},
      {1001, 11036},
      {21000, 88200},              // 1 s of 16-bit stereo
      {21001, 88288},              // 88,288.2 down to a whole frame of 4 bytes
      {21003, 88464},              // 88,464.6
      {41000, 5600 - 5600 % 256},  // ADPCM at its reference rate, whole blocks
      {85000, 45u * 5600 - (45u * 5600) % 256},
  };
  for (const Case& c : cases) EXPECT_EQ(Movie().GetSoundTrack()->RestartPosition(c.t), c.position) << c.t;
}

TEST_F(SoundTrackTest, TheFirstStretchsDataRangeNeedsNoSoundLibrary) {
  OpenThreeStretches();
  soundBound = FALSE;
  // Both values start away from the expected ones, here and with 7 below, so a call that left them
  // unwritten would show. For a movie without sound they must be set to 0.
  DWORD offset = 1, size = 1;
  Track().GetFirstChunkData(offset, size);
  EXPECT_EQ(offset, DataOffset(2));
  EXPECT_EQ(size, 100u);
  Put(PictureMovie({}, {}, 100));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  offset = size = 7;
  Movie().GetSoundTrack()->GetFirstChunkData(offset, size);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(size, 0u);
}

}  // namespace
}  // namespace kg::movie::testing
