// The movie clock, the percent played, pause, resume and fast forward, and
// the document's play states as the two sessions' flags give them.
#include <gtest/gtest.h>

#include "stage_fixture.h"

namespace kg::movie::testing {
namespace {

using SessionClockTest = StageTest;

// One row of the speed table: with the given index set, elapsed ticks of the system clock must
// move the movie time on by advance.
struct SpeedCase {
  int16_t index;
  DWORD elapsed;
  DWORD advance;
};

TEST_F(SessionClockTest, TheClockAdvancesByTheSpeedDivisor) {
  // The expected values fit elapsed * 64 / divisor, rounded down. Index 4 has divisor 16, so 10
  // ticks give 640 / 16 = 40. Index -4 has 256, so the same 10 ticks give 2.5, kept as 2. Index 3
  // has 21, so 21 ticks give exactly 64.
  const SpeedCase cases[] = {
      {4, 10, 40}, {0, 10, 10}, {-4, 10, 2}, {3, 21, 64}, {-1, 3, 2}, {1, 48, 64}, {2, 1, 2}, {-3, 100, 33},
  };
  for (const SpeedCase& c : cases) {
    CKGMovieSession& s = Movie();
    s.SetSpeedIndex(c.index);
    s.SetClockOrigin(1000);
    s.SetClockRunning(TRUE);
    win16::clock::Advance(c.elapsed);
    EXPECT_EQ(s.GetMovieTime(), 1000 + c.advance) << "speed " << c.index;
    // The clock stands still before the next row sets its own speed and origin, so no ticks of
    // this row run into that one.
    s.SetClockRunning(FALSE);
  }
  EXPECT_EQ(CKGMovieSession::SpeedDivisor(3), 21);
  EXPECT_EQ(CKGMovieSession::SpeedDivisor(-4), 256);
  EXPECT_EQ(CKGMovieSession::SpeedDivisor(4), 16);
}

TEST_F(SessionClockTest, TwoReadsInOneTickGiveOneTimeAndAStoppedClockStands) {
  CKGMovieSession& s = Movie();
  s.SetClockOrigin(0);
  s.SetClockRunning(TRUE);
  win16::clock::Advance(7);
  DWORD first = s.GetMovieTime();
  DWORD tick = s.GetLastTick();
  // No tick has passed since the first read, so the second must add nothing; adding the 7 ticks
  // once more would make the movie run faster the more often its time is read.
  EXPECT_EQ(s.GetMovieTime(), first);
  EXPECT_EQ(s.GetLastTick(), tick);
  s.SetClockRunning(FALSE);
  win16::clock::Advance(500);
  EXPECT_EQ(s.GetMovieTime(), first);
  // Time while stopped does not count once the clock runs again.
  s.SetClockRunning(TRUE);
  win16::clock::Advance(5);
  EXPECT_EQ(s.GetMovieTime(), first + 5);
}

TEST_F(SessionClockTest, PercentPlayedAndTheEmptyMovie) {
  Put(PictureMovie({}, EmptyRecords({0}), 1000));
  CKGStage& stage = Stage();
  EXPECT_EQ(stage.GetPlayState(), 1);  // no movie yet
  EXPECT_EQ(Movie().GetPercentPlayed(), 0);
  stage.LoadTracks(kPath, FALSE);
  EXPECT_EQ(stage.GetPlayState(), 2);
  Movie().SetTime(250);
  EXPECT_EQ(Movie().GetPercentPlayed(), 25);
  EXPECT_EQ(view_->hints.back(), MakeHint(UPDATE_HINT_POSITION, 25));
  // The product is taken in 32 bits.
  Movie().SetTime(50000000);
  // 50,000,000 * 100 is 5,000,000,000, which wraps to 705,032,704 in a DWORD. Divided by the
  // length of 1000 that is 705,032, and the cast to 16 bits leaves -15,864. A wider product in the
  // session would change this result.
  EXPECT_EQ(Movie().GetPercentPlayed(), static_cast<int16_t>(DWORD(50000000u * 100u) / 1000u));
}

struct FlagsCase {
  WORD movie, recorder, state;
};

TEST_F(SessionClockTest, PlayStateFollowsTheFlagsOfBothSessions) {
  Put(PictureMovie({}, EmptyRecords({0}), 1000));
  CKGStage& stage = Stage();
  stage.LoadTracks(kPath, FALSE);
  // The recorder is looked at first: with its 0x0004 the state is 5 or 6, and the movie's 0x8000
  // alone picks 6. The recorder's own 0x8000 does not count, as the row 0x0008 with 0x8004 gives
  // 5. With the recorder at 0x0008 the movie decides: 0x0002 gives 3, 0x8002 gives 4 and 0x0008
  // gives 2.
  const FlagsCase cases[] = {
      {0x8002, 0x0004, 6}, {0x8002, 0x8004, 6}, {0x8002, 0x0008, 4}, {0x0002, 0x0004, 5},
      {0x0008, 0x8004, 5}, {0x0002, 0x0008, 3}, {0x0008, 0x0008, 2},
  };
  for (const FlagsCase& c : cases) {
    Movie().SetFlags(c.movie);
    stage.GetRecorderSession().SetFlags(c.recorder);
    EXPECT_EQ(stage.GetPlayState(), c.state) << std::hex << c.movie << " " << c.recorder;
  }
}

struct SetStateCase {
  WORD state, movie, recorder;
};

TEST_F(SessionClockTest, SetPlayStateWritesTheFlagsAndSendsTheHint) {
  // 0x1111 marks a session whose flags must stay untouched. States 3 and 4 write only the movie's
  // flags, 5 and 6 only the recorder's, while 1, 2 and 7 set both to 0x0008. The unknown state 9
  // writes neither.
  const SetStateCase cases[] = {
      {3, 0x0002, 0x1111}, {4, 0x8002, 0x1111}, {5, 0x1111, 0x0004}, {6, 0x1111, 0x8004},
      {1, 0x0008, 0x0008}, {2, 0x0008, 0x0008}, {7, 0x0008, 0x0008}, {9, 0x1111, 0x1111},
  };
  CKGStage& stage = Stage();
  for (const SetStateCase& c : cases) {
    Movie().SetFlags(0x1111);
    stage.GetRecorderSession().SetFlags(0x1111);
    view_->hints.clear();
    stage.SetPlayState(c.state);
    EXPECT_EQ(Movie().GetFlags(), c.movie) << c.state;
    EXPECT_EQ(stage.GetRecorderSession().GetFlags(), c.recorder) << c.state;
    // Exactly one hint goes out for each state, also for 9, which changes no flags; the hint
    // carries the number passed in and not a state worked out again from the flags.
    ASSERT_EQ(view_->hints.size(), 1u);
    EXPECT_EQ(view_->hints[0], MakeHint(UPDATE_HINT_STATE, c.state));
  }
}

TEST_F(SessionClockTest, ResumeGoesOnFromThePictureDueTime) {
  Put(PictureMovie({}, EmptyRecords({0}), 10000));
  CKGStage& stage = Stage();
  stage.LoadTracks(kPath, FALSE);
  CKGMovieSession& s = Movie();
  s.StartAt(0);
  EXPECT_EQ(stage.GetPlayState(), 3);
  // The due time is set apart from the clock on purpose: the clock reaches 500 before the pause,
  // so the two possible resume points can be told apart.
  s.GetPictureTrack()->SetDueTime(300);
  win16::clock::Advance(500);
  s.Pause();
  EXPECT_EQ(s.GetFlags(), 0x8002);
  EXPECT_EQ(stage.GetPlayState(), 4);
  EXPECT_FALSE(s.IsClockRunning());
  win16::clock::Advance(1000);
  stage.OnPlay();
  EXPECT_EQ(s.GetFlags(), 0x0002);
  EXPECT_TRUE(s.IsClockRunning());
  // Playing goes on from the due time of 300, not from the 500 at which the clock stopped, and the
  // 1000 ticks spent paused are not counted either.
  EXPECT_EQ(s.GetMovieTime(), 300u);
  win16::clock::Advance(20);
  EXPECT_EQ(s.GetMovieTime(), 320u);
}

// The recorder carries the pause mark; the movie's clock stops with it,
// and Play takes both on again.
TEST_F(SessionClockTest, PausingWhileRecordingStopsTheMovieAndPlayResumesIt) {
  Put(PictureMovie({}, EmptyRecords({0}), 10000));
  CKGStage& stage = Stage();
  stage.LoadTracks(kPath, FALSE);
  CKGMovieSession& s = Movie();
  s.StartAt(0);
  stage.SetPlayState(5);
  win16::clock::Advance(100);
  stage.OnPause();
  EXPECT_EQ(stage.GetRecorderSession().GetFlags(), 0x8004);
  EXPECT_EQ(s.GetFlags(), 0x0002);
  // The state stays 5 because the pause mark is on the recorder (0x8004) and the movie keeps
  // 0x0002. Whether the movie stands still must therefore be read from its clock here, not from
  // the play state.
  EXPECT_EQ(stage.GetPlayState(), 5);
  EXPECT_FALSE(s.IsClockRunning());
  stage.OnPlay();
  EXPECT_TRUE(s.IsClockRunning());
  EXPECT_EQ(stage.GetRecorderSession().GetFlags(), 0x0004);
  EXPECT_EQ(s.GetFlags(), 0x0002);
}

TEST_F(SessionClockTest, FastForwardRunsAPausedMovieAndPausesItAgain) {
  Put(PictureMovie({}, EmptyRecords({0}), 10000));
  CKGStage& stage = Stage();
  stage.LoadTracks(kPath, FALSE);
  CKGMovieSession& s = Movie();
  s.StartAt(0);
  s.Pause();
  stage.BeginFastForward();
  EXPECT_EQ(s.GetSpeedIndex(), 4);
  EXPECT_EQ(s.GetFlags(), 0x0002);
  EXPECT_TRUE(s.IsClockRunning());
  win16::clock::Advance(10);
  // Index 4 runs at four times the normal speed, so 10 ticks from position 0 give 40.
  EXPECT_EQ(s.GetMovieTime(), 40u);
  stage.EndFastForward();
  EXPECT_EQ(s.GetSpeedIndex(), 0);
  EXPECT_EQ(s.GetFlags(), 0x8002);
  EXPECT_FALSE(s.IsClockRunning());
}

struct SoundCase {
  // The sound state is set to before, then read once after SuspendSound(forFast) and once more
  // after ResumeSound.
  WORD before;
  BOOL forFast;
  WORD suspended;
  WORD resumed;
};

TEST_F(SessionClockTest, SoundStatesOfSuspendAndResume) {
  // A suspend for fast forward keeps state 1 apart: it goes to 4 and comes back as 5, while 0 and
  // 2 go to 3 and come back as 2. A plain suspend goes to 1 from both 0 and 1 and resumes as 2, so
  // the earlier state is not remembered.
  const SoundCase cases[] = {
      {0, TRUE, 3, 2}, {1, TRUE, 4, 5}, {0, FALSE, 1, 2}, {1, FALSE, 1, 2}, {2, TRUE, 3, 2},
  };
  for (const SoundCase& c : cases) {
    CKGMovieSession& s = Movie();
    s.SetSoundState(c.before);
    s.SuspendSound(c.forFast);
    EXPECT_EQ(s.GetSoundState(), c.suspended) << c.before << " " << c.forFast;
    s.ResumeSound();
    EXPECT_EQ(s.GetSoundState(), c.resumed) << c.before << " " << c.forFast;
  }
}

// A restart plays from the clock's position and returns to its state;
// where exactly in the sound it starts is the sound playback's to refine.
TEST_F(SessionClockTest, ARestartOfTheSoundGoesBackToItsState) {
  Put(PictureMovie({}, EmptyRecords({0, 5000}), 10000));
  CKGStage& stage = Stage();
  ASSERT_TRUE(stage.OnOpenDocument(kPath));
  stage.OnPlay();
  CKGMovieSession& s = Movie();
  // The restart states last for one Step only. Each has its own state to settle in, so a muted
  // restart must end in kSoundOff and not in kSoundInStep.
  s.SetSoundState(CKGMovieSession::kSoundRestart);
  EXPECT_TRUE(s.Step());
  EXPECT_EQ(s.GetSoundState(), CKGMovieSession::kSoundInStep);
  s.SetSoundState(CKGMovieSession::kSoundRestartMuted);
  EXPECT_TRUE(s.Step());
  EXPECT_EQ(s.GetSoundState(), CKGMovieSession::kSoundOff);
}

}  // namespace
}  // namespace kg::movie::testing
