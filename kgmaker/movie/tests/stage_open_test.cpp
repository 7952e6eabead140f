// Opening files into the movie document: the cascade of names and kinds,
// standalone programs, WAVE files, files it must refuse with the right
// message, the working copy, and a fresh recording merged into the movie.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "stage_fixture.h"
#include "wave_builder.h"

namespace kg::movie::testing {
namespace {

using StageOpenTest = StageTest;

// The tests put movie, program and WAVE files into the session, send them through the stage's
// open, import, play or stop-recording calls, and check the movie file, path, title, message boxes
// and play state that result. The play state is a number: 1 after a refused file, 2 once a movie
// is taken, 3 when play has started, 5 while recording. Where a recording is merged, the movie is
// opened first and the recorder set up after it, since opening moves the state to 2. Several tests
// also compare the source file's bytes before and after, because changes belong in a temporary
// copy.
constexpr char kUntitled[] = "(Namnl\xF6s)";

// Builds a two-second movie with sound: 22,050 bytes at 11,025 Hz, 8 bits, mono last 2,000 ms, the
// same as the movie's length. The compression number picks the case: 0 plays plainly, 1 needs a
// converter, 2 is unknown to the document.
TestMovie SoundMovie(DWORD compression, bool picture) {
  TestMovie m = picture ? PictureMovie({}, EmptyRecords({0}), 2000) : TestMovie{};
  // The flags are assigned whole, so the picture flag must be given again or the picture items
  // would be there without it.
  m.flags = MOVIE_FLAG_SOUND | (picture ? MOVIE_FLAG_PICTURE : 0);
  m.length = 2000;
  // The last argument, 31, is the number of the sound data item added next; the two must stay
  // equal.
  m.items.push_back({DIR_SOUND_FORMAT, 30, SoundFormat(11025, 8, 1, compression, 31), 0, 2000});
  m.items.push_back({DIR_SOUND_DATA, 31, Filler(22050, 4)});
  return m;
}

// Texts come in log order, so back() is the latest box. The log grows through a test, so a test
// that judges a single step clears it first.
std::vector<std::string> BoxTexts() {
  std::vector<std::string> t;
  for (const auto& b : win16::user::MessageBoxLog()) t.push_back(b.text);
  return t;
}

// The extension is added only for the movie file: the document keeps the path as it was given,
// while the file in use is listed under its full name.
TEST_F(StageOpenTest, ANameWithoutExtensionOpensTheMovieFile) {
  Put(PictureMovie({}, EmptyRecords({0}), 1000));
  CKGStage& stage = Stage();
  ASSERT_TRUE(stage.OnOpenDocument("C:\\FILM"));
  EXPECT_EQ(Movie().GetMovieFile().GetPath(), CString("C:\\FILM.kgm"));
  EXPECT_NE(App().GetFilesInUse().Find(kPath, kFileMovie), nullptr);
  EXPECT_EQ(stage.GetPathName(), CString("C:\\FILM"));
  EXPECT_TRUE(stage.IsRegistered());
  EXPECT_FALSE(stage.IsModified());
  EXPECT_EQ(stage.GetPlayState(), 2);
  EXPECT_EQ(view_->States().back(), 2u);
  EXPECT_TRUE(BoxTexts().empty());
}

// The program is a player, then the movie, then a record with the movie's start and size. The
// document takes the movie but not the program's path, so it is untitled and unregistered.
TEST_F(StageOpenTest, AStandaloneProgramOpensUntitledFromItsMovieStart) {
  Bytes movie = PictureMovie({}, EmptyRecords({0, 100}), 1000).Build();
  Bytes program = StandInPlayer();
  // Taken before the movie is appended, so the player's size is the offset of the movie's first
  // byte.
  const DWORD start = static_cast<DWORD>(program.size());
  program.insert(program.end(), movie.begin(), movie.end());
  testing::AppendRecord(program, start, static_cast<DWORD>(movie.size()), kMovieTrailerTag);
  Put(program, "C:\\SPELA.EXE");
  CKGStage& stage = Stage();
  ASSERT_TRUE(stage.OnOpenDocument("C:\\SPELA.EXE"));
  EXPECT_EQ(stage.GetPathName(), CString(""));
  EXPECT_EQ(stage.GetTitle(), CString(kUntitled));
  EXPECT_EQ(stage.GetFileRequest().openType, 0);
  EXPECT_FALSE(stage.IsRegistered());
  ASSERT_NE(Movie().GetPictureTrack()->GetFirstClip(), nullptr);
  // Clip offsets count from the start of the whole program file; one counted from the movie's own
  // start would miss the picture data by the player's size.
  EXPECT_GT(Movie().GetPictureTrack()->GetFirstClip()->GetOffset(), start);
  ASSERT_TRUE(PlayToEnd());
  EXPECT_EQ(Spy().played.size(), 2u);
}

// The samples are wrapped in a temporary movie file. 11,025 bytes at 11,025 bytes a second give a
// length of 1,000 ms.
TEST_F(StageOpenTest, AWaveFileBecomesASoundOnlyMovie) {
  Put(PcmWave(Filler(11025, 2)), "C:\\LJUD.WAV");
  CKGStage& stage = Stage();
  ASSERT_TRUE(stage.OnOpenDocument("C:\\LJUD.WAV"));
  CKGMovieFile& file = Movie().GetMovieFile();
  EXPECT_TRUE(file.IsTemporary());
  EXPECT_TRUE(file.HasSound());
  EXPECT_FALSE(file.HasPicture());
  EXPECT_EQ(file.GetLength(), 1000u);
  EXPECT_EQ(stage.GetPathName(), CString(""));
  EXPECT_EQ(stage.GetTitle(), CString(kUntitled));
  EXPECT_EQ(stage.GetPlayState(), 2);
  EXPECT_TRUE(BoxTexts().empty());
}

struct RefusalCase {
  const char* name;
  Bytes bytes;
  std::string box;
};

// Each refusal shows exactly one box, drops the path from the recent files so that the next entry
// moves up, and leaves the stage with no open request and state 1.
TEST_F(StageOpenTest, FilesThatAreNoMoviesAreRefusedWithTheirMessage) {
  TestMovie newer = PictureMovie({}, EmptyRecords({0}), 1000);
  // The rest of the file is a valid movie, so the refusal can only come from the version in its
  // magic.
  newer.magic = "KGMOVv3.0";
  const std::string path = "C:\\FEL.KGM";
  const RefusalCase cases[] = {
      {"unknown file", Bytes(100, 'x'),
       "Kan inte l\xE4sa in filen " + path +
           " eftersom den har ett ok\xE4nt format, dess data/storlek \xE4r felaktigt eller s\xE5 existerar den "
           "inte.\n\n\xD6ppna en annan fil ist\xE4llet."},
      {"newer version", newer.Build(), "Du m\xE5ste ha en senare version av Mervo Kinoglyph f\xF6r filmen " + path + "."},
      {"wave of unknown compression", Wave(FormatBytes(0x31, 1, 8000, 1625, 65, 0), Filler(650, 1)),
       "Kan inte anv\xE4nda filen " + path +
           " som bara har ljud eftersom den inneh\xE5ller en komprimeringstyp som inte k\xE4nns igen eller som det "
           "inte finns fuktioner f\xF6r.\n\nV\xE4lj en annan ljudfil."},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.bytes, path.c_str());
    // Without this the second case would also see the first one's box and the comparison of the
    // whole list would fail.
    win16::user::MessageBoxLog().clear();
    App().m_strRecentFiles[0] = path.c_str();
    App().m_strRecentFiles[1] = "C:\\ANNAN.KGM";
    // The view is kept by the fixture and outlives the stage, so it is detached before the stage
    // is destroyed. The next Stage() call then starts with a new document.
    if (stage_) stage_->RemoveView(view_.get());
    stage_.reset();
    EXPECT_FALSE(Stage().OnOpenDocument(path.c_str()));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    EXPECT_EQ(App().m_strRecentFiles[0], CString("C:\\ANNAN.KGM"));
    EXPECT_EQ(App().m_strRecentFiles[1], CString(""));
    EXPECT_EQ(Stage().GetFileRequest().openType, 0);
    EXPECT_EQ(Stage().GetPlayState(), 1);
  }
}

// Sound that cannot be decoded is dropped from a temporary copy, so the picture still plays. The
// file on disk stays as it was, and the document remembers its path and its compression, 2.
TEST_F(StageOpenTest, AnUnknownCompressionPlaysThePictureFromAWorkingCopy) {
  Put(SoundMovie(2, true));
  const Bytes before = Get();
  CKGStage& stage = Stage();
  ASSERT_TRUE(stage.OnOpenDocument(kPath));
  std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Filem " + std::string(kPath) +
                          " inneh\xE5ller en kompressionstyp som \xE4r ok\xE4nd eller det inte finns n\xE5gra funktioner "
                          "f\xF6r.\n\nLjudsp\xE5ret raderas tillf\xE4lligt s\xE5 att du kan spela upp bildsp\xE5ret.");
  CKGMovieFile& file = Movie().GetMovieFile();
  EXPECT_TRUE(file.IsTemporary());
  EXPECT_FALSE(file.HasSound());
  EXPECT_EQ(stage.GetSourcePath(), CString(kPath));
  EXPECT_EQ(stage.GetFileRequest().saveCompression, 2);
  ASSERT_TRUE(PlayToEnd());
  EXPECT_EQ(Spy().played.size(), 1u);
  EXPECT_EQ(Get(), before);
}

TEST_F(StageOpenTest, ImportTakesThePictureTrackOfAnotherMovie) {
  Put(SoundMovie(0, false));
  Put(PictureMovie({}, EmptyRecords({0, 100}), 1500), "C:\\BILD.KGM");
  CKGStage& stage = Stage();
  ASSERT_TRUE(stage.OnOpenDocument(kPath));
  const Bytes before = Get();
  // Set between the two opens, so only the second one imports. The flag serves one open: it is
  // back to 0 afterwards.
  stage.GetFileRequest().importFlag = 1;
  ASSERT_TRUE(stage.OnOpenDocument("C:\\BILD.KGM"));
  CKGMovieFile& file = Movie().GetMovieFile();
  EXPECT_TRUE(file.IsTemporary());
  EXPECT_TRUE(file.HasSound());
  EXPECT_TRUE(file.HasPicture());
  EXPECT_TRUE(stage.IsModified());
  EXPECT_EQ(stage.GetFileRequest().importFlag, 0);
  EXPECT_EQ(Get(), before);
  ASSERT_NE(Movie().GetPictureTrack()->GetFirstClip(), nullptr);
}

// State 5 blocks a new document. Once out of it, the same call succeeds and resets repeat, the
// play count and the list of files in use, which are set to other values here so that the reset
// shows.
TEST_F(StageOpenTest, NewDocumentIsRefusedWhileRecording) {
  CKGStage& stage = Stage();
  stage.SetPlayState(5);
  EXPECT_FALSE(stage.OnNewDocument());
  stage.SetPlayState(2);
  App().SetRepeat(TRUE);
  App().SetPlayCount(3);
  App().GetFilesInUse().AddUnique(kPath, kFileMovie);
  EXPECT_TRUE(stage.OnNewDocument());
  EXPECT_FALSE(App().GetRepeat());
  EXPECT_EQ(App().GetPlayCount(), 1);
  EXPECT_EQ(App().GetFilesInUse().Find(kPath, kFileMovie), nullptr);
}

// ---- A recording stopped: taken as the movie, or merged into it ------------

class StopRecordingTest : public StageTest {
 protected:
  // The recorder as a finished recording leaves it.
  void Recorded(const TestMovie& recording) {
    Put(recording, "C:\\TEMP\\REC.KGM");
    CKGMovieSession& recorder = Stage().GetRecorderSession();
    recorder.GetMovieFile().SetPath("C:\\TEMP\\REC.KGM", TRUE);
    // Comes last, and after any OnOpenDocument in the test, since a successful open would set the
    // state back to 2.
    Stage().SetPlayState(5);
  }
};

TEST_F(StopRecordingTest, WithNoMovieTheRecordingBecomesTheMovie) {
  TestMovie recording = PictureMovie({}, EmptyRecords({0, 50}), 800);
  Recorded(recording);
  CKGStage& stage = Stage();
  stage.StopRecording();
  CKGMovieFile& file = Movie().GetMovieFile();
  EXPECT_TRUE(file.IsTemporary());
  // The copy is read through the host's file system, so the document lets go of the file first;
  // unwritten bytes or a lock could spoil the comparison.
  file.Close();
  std::string host = session.Host(std::string(file.GetPath()));
  std::ifstream in(host, std::ios::binary);
  Bytes copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(copy, recording.Build());
  EXPECT_EQ(stage.GetTitle(), CString(kUntitled));
  EXPECT_EQ(stage.GetPlayState(), 2);
  EXPECT_EQ(stage.GetRecorderSession().GetMovieFile().GetPath(), CString(""));
  EXPECT_EQ(stage.GetCurrentSegment()->firstClipId, 1u);
}

// The opened movie has one picture record and the recording three, so three played records show
// that the picture was replaced while the old sound stayed.
TEST_F(StopRecordingTest, OverAMovieWithSoundTheRecordingReplacesThePicture) {
  Put(SoundMovie(0, true));
  const Bytes before = Get();
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  Recorded(PictureMovie({}, EmptyRecords({0, 50, 60}), 800));
  Stage().StopRecording();
  CKGMovieFile& file = Movie().GetMovieFile();
  EXPECT_TRUE(file.IsTemporary());
  EXPECT_TRUE(file.HasSound());
  EXPECT_TRUE(file.HasPicture());
  CKGPictureClip* clip = Movie().GetPictureTrack()->GetFirstClip();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(Get(), before);
  ASSERT_TRUE(PlayToEnd());
  EXPECT_EQ(Spy().played.size(), 3u);
}

// The reverse merge: here the movie has no sound and the recording brings it.
TEST_F(StopRecordingTest, OverAMovieWithoutSoundTheRecordedSoundIsAdded) {
  Put(PictureMovie({}, EmptyRecords({0}), 2000));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  Recorded(SoundMovie(0, true));
  Stage().StopRecording();
  CKGMovieFile& file = Movie().GetMovieFile();
  EXPECT_TRUE(file.HasSound());
  EXPECT_TRUE(file.HasPicture());
  EXPECT_EQ(Stage().GetPlayState(), 2);
}

}  // namespace
}  // namespace kg::movie::testing

namespace kg::movie::testing {
namespace {

// A missing converter does not stop the open; it is reported at play. A movie with sound alone
// then stays in state 2, while one with a picture goes on to state 3.
TEST_F(StageOpenTest, CompressedSoundWithoutItsConverterIsToldAndASoundOnlyMovieNotPlayed) {
  Put(SoundMovie(1, false));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  win16::user::MessageBoxLog().clear();
  Stage().OnPlay();
  std::vector<std::string> boxes = BoxTexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(),
            "Kan inte spela upp ljud. En av DLL-filerna f\xF6r komprimering kanske fattas eller \xE4r skadad.");
  EXPECT_EQ(Stage().GetPlayState(), 2);

  // With a picture the movie plays all the same.
  Put(SoundMovie(1, true));
  ASSERT_TRUE(Stage().OnOpenDocument(kPath));
  win16::user::MessageBoxLog().clear();
  Stage().OnPlay();
  EXPECT_FALSE(BoxTexts().empty());
  EXPECT_EQ(Stage().GetPlayState(), 3);
}

}  // namespace
}  // namespace kg::movie::testing
