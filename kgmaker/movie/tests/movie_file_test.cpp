// CKGMovieFile on real files: creating, loading, the queries, the rewrites
// of header, description and directory, the standalone program's trailer,
// and damaged files that must be refused without a trace on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <foundation/kgexception.h>

#include "movie_builder.h"
#include "movie_file.h"
#include "session_fixture.h"
#include "win16/bytes.h"

namespace kg::movie {
namespace {

using testing::Bytes;
using testing::Filler;
using testing::Item;
using testing::SoundFormat;
using testing::TestMovie;

// A Windows path as the program sees it. The session maps it to a host file, so Put, Get and
// CKGMovieFile all name the same file by this string.
constexpr char kPath[] = "C:\\FILM.KGM";

// Put and Get go through the session and not through CKGMovieFile, so a test compares the class's
// output with bytes the class had no part in reading or writing.
class MovieFileTest : public win16::testing::SessionTest {
 protected:
  void Put(const Bytes& bytes, const char* path = kPath) {
    // The string is built from a range, not from a C string, so zero bytes in the movie are kept
    // and the length is exact.
    session.WriteFile(path, std::string(bytes.begin(), bytes.end()));
  }
  Bytes Get(const char* path = kPath) {
    std::string s = session.ReadFile(path);
    return Bytes(s.begin(), s.end());
  }
  // Runs fn and gives the code of the CKinoglyphException it raised, or -1.
  template <class Fn>
  int KgCode(Fn fn) {
    // -1 stands both for no exception and for a CException of another class, so a test that
    // expects a KGERR code fails in either case.
    int code = -1;
    try {
      fn();
    } catch (CException* e) {
      // The runtime class is checked before the static_cast, because m_code exists only in
      // CKinoglyphException.
      if (e->IsKindOf(RUNTIME_CLASS(CKinoglyphException))) code = static_cast<CKinoglyphException*>(e)->m_code;
      // MFC exceptions are caught by pointer, and the handler that does not rethrow one has to
      // delete it.
      e->Delete();
    }
    return code;
  }
};

// A movie with both tracks, a description, stage objects, a preview and an
// info record.
TestMovie FullMovie() {
  // Several tests count on the order of the items here: index 2 is the record stream, 3 the sound
  // format, 4 the sound data and 7 the info record. Insert nothing before them without changing
  // the offsets of the form dir + 22 * n further down.
  TestMovie m;
  m.flags = MOVIE_FLAG_DESCRIPTION | MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE;
  m.length = 9000;
  m.width = 640;
  m.height = 480;
  m.description = "En film om f\xF6nster";
  MovieInfoRecord info{"\xC5sa", "Mervo AB", 1};
  // The ids 1 to 8 are distinct, as a loadable movie needs. The last argument of SoundFormat, 5,
  // is the id of the sound data entry; a format record naming an id that no entry has makes the
  // movie unreadable.
  m.items = {
      {DIR_CLIP_HEADER, 1, Filler(102, 1), 0, 9000},
      {DIR_INITIAL_STATE, 2, Filler(300, 2)},
      {DIR_RECORD_STREAM, 3, Filler(700, 3)},
      {DIR_SOUND_FORMAT, 4, SoundFormat(11025, 8, 1, kCompressionNoneChars, 5), 0, 8500},
      {DIR_SOUND_DATA, 5, Filler(1000, 5)},
      {DIR_STAGE_RECTANGLE, 6, Filler(40, 6), 100, 2000},
      {DIR_STAGE_BUTTON, 7, Filler(60, 7), 500, 1000},
      {DIR_INFO, 8, WriteInfoRecord(info)},
  };
  return m;
}

// ---- Creating and the empty movie ------------------------------------------

TEST_F(MovieFileTest, EmptyMovieIs560BytesAndLoadsWithAPictureTrackOfLengthZero) {
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.CreateEmpty());
  EXPECT_FALSE(movie.IsOpen());
  Bytes file = Get();
  // 560 is the header of 40 bytes plus the description block of 520. The directory has no entries
  // and adds nothing, though its offset still points to the end of the file.
  ASSERT_EQ(file.size(), 560u);
  // 0x80, "KGMOVv2.0", flags 5, directory at 560, size 0, length 0, words 1 0 0 1 0 1.
  const Bytes head = {0x80, 'K', 'G', 'M', 'O', 'V', 'v', '2', '.', '0', 0, 0, 0, 0, 5, 0, 0x30, 2, 0, 0,
                      0,    0,   0,   0,   0,   0,   0,   0,   1,   0,   0, 0, 0, 0, 1, 0, 0,    0, 1, 0};
  // Numbers are stored low byte first: 0x30, 2 is 0x0230 = 560. Flags 5 are description (1) and
  // picture (4).
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 40), head);
  EXPECT_EQ(Bytes(file.begin() + 40, file.end()), Bytes(520, 0));

  // No Load() comes before this: CreateEmpty leaves the object loaded, although it has closed the
  // file.
  EXPECT_TRUE(movie.IsLoaded());
  EXPECT_TRUE(movie.HasPicture());
  EXPECT_FALSE(movie.HasSound());
  EXPECT_EQ(movie.GetLength(), 0u);
  EXPECT_EQ(movie.GetCompressionType(), 0);
  EXPECT_EQ(movie.GetDisplayWidth(), 0);
  EXPECT_EQ(movie.GetStartOffset(), 0u);
  EXPECT_EQ(movie.GetMovieSize(), 560u);
  EXPECT_TRUE(movie.GetDirectory().empty());
  // Loading again reads everything anew.
  EXPECT_TRUE(movie.Load());
  EXPECT_TRUE(movie.GetDirectory().empty());
}

TEST_F(MovieFileTest, EmptyMovieWithoutAPathGoesToATemporaryFile) {
  std::string path;
  {
    CKGMovieFile movie;
    ASSERT_TRUE(movie.CreateEmpty());
    EXPECT_TRUE(movie.IsTemporary());
    // The path is copied out while the object lives, since it is needed after the closing brace
    // has destroyed the object and, with it, the temporary file.
    path = movie.GetPath().str();
    EXPECT_EQ(session.ReadFile(path).size(), 560u);
  }
  EXPECT_FALSE(std::filesystem::exists(session.Host(path)));
}

// ---- A movie from the tables, byte by byte --------------------------------

TEST_F(MovieFileTest, HandBuiltMovieAnswersFromItsBytes) {
  // Header: flags 6 (sound, picture), directory at 80, size 44, length
  // 1500 ms, display 800 x 600. Then a format record (11025 Hz, 16 bits,
  // stereo, compression 1, data id 9) and 20 bytes of samples, then the
  // directory: {2, id 3, 40, 20, 0, 1500} and {5, id 9, 60, 20, none, none}.
  const Bytes file = {
      0x80, 'K',  'G',  'M',  'O',  'V',  'v',  '1',  '.',  '0',  0,    0,    0,    0,    // 0
      0x06, 0x00, 0x50, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0xDC, 0x05, 0x00, 0x00,  // 14
      0x01, 0x00, 0x20, 0x03, 0x58, 0x02, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,              // 28
      0,    0,    0,    0,    0,    0,    0x11, 0x2B, 0x10, 0x00, 0x02, 0x00,              // 40
      0x01, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00,                                      // 52
      1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15, 16, 17, 18, 19, 20,
      0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,  // 80
      0x00, 0x00, 0x00, 0x00, 0xDC, 0x05, 0x00, 0x00,                                      //
      0x05, 0x00, 0x09, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,  // 102
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // 40 bytes of header, 20 of format record, 20 of samples and 2 * 22 of directory make 124. The
  // check catches a slip in the table before it shows up as a puzzling load error.
  ASSERT_EQ(file.size(), 124u);
  Put(file);
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  EXPECT_TRUE(movie.HasSound());
  EXPECT_TRUE(movie.HasPicture());
  EXPECT_EQ(movie.GetLength(), 1500u);
  EXPECT_EQ(movie.GetDisplayWidth(), 800);
  EXPECT_EQ(movie.GetDisplayHeight(), 600);
  // The format record starts at offset 40 with six zero bytes, so the rate is the word at 46:
  // 0x11, 0x2B is 0x2B11 = 11025. Bits and channels follow at 48 and 50.
  EXPECT_EQ(movie.GetSampleRate(), 11025);
  EXPECT_EQ(movie.GetSampleBits(), 16);
  EXPECT_EQ(movie.GetChannels(), 2);
  EXPECT_EQ(movie.GetCompressionType(), 1);
  // The format record counts as sound along with the samples: 20 + 20.
  EXPECT_EQ(movie.GetSoundBytes(), 40u);
  // HasPicture answers from the header flags and GetPictureBytes from the directory, so a movie
  // can have a picture track of zero bytes.
  EXPECT_EQ(movie.GetPictureBytes(), 0u);
  // The data entry's end is kNoTime, stored as 0xFFFFFFFF. It has to be left out of the maximum,
  // or it would beat the 1500 of the format entry.
  EXPECT_EQ(movie.GetLatestEndTime(), 1500u);
  ASSERT_EQ(movie.GetDirectory().size(), 2u);
  EXPECT_EQ(movie.GetDirectory()[1], (DirectoryEntry{DIR_SOUND_DATA, 9, 60, 20, kNoTime, kNoTime}));

  // The rewrites put back the same bytes.
  movie.WriteHeader();
  movie.WriteDirectory();
  EXPECT_EQ(Get(), file);
}

// ---- Whole movies round trip ----------------------------------------------

struct RoundTrip {
  const char* name;
  TestMovie movie;
  // The answers expected from HasSound and HasPicture.
  BOOL sound, picture;
};

TEST_F(MovieFileTest, WholeMoviesLoadAndRewriteByteForByte) {
  // Each case isolates one part of the format, and the last combines them. The picture case sets
  // no flags and so relies on the default of TestMovie.
  TestMovie empty;
  empty.flags = MOVIE_FLAG_PICTURE;
  TestMovie described = empty;
  described.flags |= MOVIE_FLAG_DESCRIPTION;
  described.description = "Beskrivning med \xE5, \xE4 och \xF6";
  TestMovie picture;
  picture.length = 4000;
  picture.width = 1024, picture.height = 768;
  picture.items = {{DIR_CLIP_HEADER, 1, Filler(102, 1), 0, 4000},
                   {DIR_INITIAL_STATE, 2, Filler(50, 2)},
                   {DIR_RECORD_STREAM, 3, Filler(90, 3)},
                   {DIR_THUMBNAIL, 4, Filler(64, 4)}};
  TestMovie sound;
  sound.flags = MOVIE_FLAG_SOUND;
  sound.length = 2500;
  sound.items = {{DIR_SOUND_FORMAT, 7, SoundFormat(22050, 8, 1, 0, 8), 0, 2500}, {DIR_SOUND_DATA, 8, Filler(300, 8)}};
  RoundTrip cases[] = {
      {"empty", empty, FALSE, TRUE},          {"description", described, FALSE, TRUE},
      {"picture only", picture, FALSE, TRUE}, {"sound only", sound, TRUE, FALSE},
      {"everything", FullMovie(), TRUE, TRUE},
  };
  for (const RoundTrip& c : cases) {
    // Names the case in the message of a failed check, since all cases share the same lines.
    SCOPED_TRACE(c.name);
    Bytes file = c.movie.Build();
    Put(file);
    CKGMovieFile movie(kPath);
    ASSERT_TRUE(movie.Load());
    EXPECT_EQ(movie.HasSound(), c.sound);
    EXPECT_EQ(movie.HasPicture(), c.picture);
    EXPECT_EQ(movie.GetLength(), c.movie.length);
    EXPECT_EQ(movie.GetDirectory().size(), c.movie.items.size());
    CString description;
    movie.GetDescription(description);
    // A movie without the description flag must give an empty text, not the bytes that follow its
    // header.
    EXPECT_EQ(description.str(), c.movie.description);
    movie.WriteHeader();
    movie.WriteDirectory();
    // Without the flag there is no description block and the items start right after the header,
    // at offset 40. Writing a description there would have no place of its own.
    if (c.movie.flags & MOVIE_FLAG_DESCRIPTION) movie.WriteDescription(description);
    EXPECT_EQ(Get(), file);
  }
}

TEST_F(MovieFileTest, InfoRecordAndStageObjectsOfTheFullMovie) {
  Put(FullMovie().Build());
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  CString author, company;
  movie.GetAuthor(author);
  movie.GetCompany(company);
  EXPECT_EQ(author.str(), "\xC5sa");
  EXPECT_EQ(company.str(), "Mervo AB");
  EXPECT_EQ(movie.GetCaptionsShown(), 1);
  // Clip header, initial state and record stream, 1,102 bytes in all. The stage objects and the
  // info record belong to neither track's sum.
  EXPECT_EQ(movie.GetPictureBytes(), 102u + 300 + 700);
  EXPECT_EQ(movie.GetSoundBytes(), 20u + 1000);
  // The latest end comes from the clip header; the sound stops earlier, at 8500.
  EXPECT_EQ(movie.GetLatestEndTime(), 9000u);
  EXPECT_EQ(movie.GetCompressionType(), 0);  // "NONE"
  EXPECT_FALSE(movie.HasDeletedSound());
  EXPECT_FALSE(movie.HasDeletedPicture());

  // The info record written from the cache is the one in the file.
  DWORD size = 0;
  // With a pointer the call reports the size and writes nothing. The two names take 3 and 8 bytes
  // and the rest of the record 28, so 39.
  movie.WriteInfo(&size);
  EXPECT_EQ(size, 3u + 8 + 28);
}

TEST_F(MovieFileTest, DescriptionOf512CharactersWithoutTerminatorReadsWhole) {
  TestMovie m;
  m.flags = MOVIE_FLAG_DESCRIPTION | MOVIE_FLAG_PICTURE;
  m.description = std::string(512, 'x');
  Bytes file = m.Build();
  // The block occupies bytes 40 to 559, and its last 512 bytes are the text. An 'x' in the very
  // last byte proves that no terminating zero is there, so a reader must stop at 512 characters by
  // count.
  ASSERT_EQ(file[40 + 519], 'x');
  Put(file);
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  CString text;
  movie.GetDescription(text);
  EXPECT_EQ(text.GetLength(), 512);
  movie.WriteDescription(text);
  EXPECT_EQ(Get(), file);
}

TEST_F(MovieFileTest, FlagsWithoutTrackBitsMeanBothTracks) {
  TestMovie m;
  // Neither the sound bit (2) nor the picture bit (4) is set. Such a movie is taken to have both
  // tracks, not none.
  m.flags = MOVIE_FLAG_DESCRIPTION;  // 1
  Put(m.Build());
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  EXPECT_TRUE(movie.HasSound());
  EXPECT_TRUE(movie.HasPicture());
}

TEST_F(MovieFileTest, CompressionFieldNoneNumbersAndUnknown) {
  // stored is the 32-bit field in the format record, reported what the object makes of it. The
  // characters "NONE" and the number 0 both mean uncompressed, and numbers it does not know come
  // out as 0xFFFF.
  struct {
    DWORD stored;
    WORD reported;
  } cases[] = {{kCompressionNoneChars, 0}, {0, 0}, {2, 2}, {3, 3}, {7, 0xFFFF}, {0xFFFFFFFF, 0xFFFF}};
  for (auto c : cases) {
    TestMovie m;
    m.flags = MOVIE_FLAG_SOUND;
    m.length = 1000;
    m.items = {{DIR_SOUND_FORMAT, 1, SoundFormat(11025, 8, 1, c.stored, 2), 0, 1000},
               {DIR_SOUND_DATA, 2, Filler(10, 0)}};
    Put(m.Build());
    CKGMovieFile movie(kPath);
    // There is no Load() before the query: the getters load the movie themselves when it has not
    // been loaded.
    EXPECT_EQ(movie.GetCompressionType(), c.reported) << c.stored;
  }
}

TEST_F(MovieFileTest, DeletedTwinsOfEachTrack) {
  // The last row is the counter-example: a live thumbnail must set neither answer.
  struct {
    WORD type;
    BOOL sound, picture;
  } cases[] = {{DIR_DELETED_SOUND_FORMAT, TRUE, FALSE}, {DIR_DELETED_SOUND_DATA, TRUE, FALSE},
               {DIR_DELETED_CLIP_HEADER, FALSE, TRUE},  {DIR_DELETED_RECORD_STREAM, FALSE, TRUE},
               {DIR_DELETED_PREVIEW, FALSE, TRUE},      {DIR_DELETED_THUMBNAIL, FALSE, TRUE},
               {DIR_THUMBNAIL, FALSE, FALSE}};
  for (auto c : cases) {
    TestMovie m;
    // The 8 bytes are too few for a sound format record, which takes 20. A deleted format entry
    // must still be accepted and counted.
    m.items = {{c.type, 1, Filler(8, 0)}};
    Put(m.Build());
    CKGMovieFile movie(kPath);
    EXPECT_EQ(movie.HasDeletedSound(), c.sound) << c.type;
    EXPECT_EQ(movie.HasDeletedPicture(), c.picture) << c.type;
  }
}

// ---- Estimates --------------------------------------------------------------

TEST_F(MovieFileTest, RecompressedSizeEstimate) {
  TestMovie m;
  m.flags = MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE;
  m.length = 10000;
  // 10 seconds at 11,025 one-byte samples are 110,250 bytes. The 20 bytes of the format record are
  // taken off the data because GetSoundBytes counts both.
  m.items = {{DIR_SOUND_FORMAT, 1, SoundFormat(11025, 8, 1, kCompressionNoneChars, 2), 0, 10000},
             {DIR_SOUND_DATA, 2, Bytes(110250 - 20)}};
  // A record stream pads the movie to 200,000 bytes.
  TestMovie padded = m;
  // The extra item costs its own data plus one directory entry of 22 bytes, hence the last
  // subtraction.
  padded.items.push_back({DIR_RECORD_STREAM, 3, Bytes(200000 - m.Build().size() - 22)});
  Bytes file = padded.Build();
  ASSERT_EQ(file.size(), 200000u);
  Put(file);
  CKGMovieFile movie(kPath);
  EXPECT_EQ(movie.GetSoundBytes(), 110250u);
  // Only the sound shrinks: 200000 - 110250 leaves 89750, and type 1 halves the sound to 55125,
  // which gives 144875.
  EXPECT_EQ(movie.EstimateRecompressedSize(1), 144875);
  // The sound is uncompressed already, so a change to type 0 leaves the size of the file.
  EXPECT_EQ(movie.EstimateRecompressedSize(0), 200000);
  EXPECT_EQ(CKGMovieFile::GetSizeFactor(3), 16);
  // A type without a known factor counts as 1, as if uncompressed.
  EXPECT_EQ(CKGMovieFile::GetSizeFactor(9), 1);
}

TEST_F(MovieFileTest, ByteSumsAndEstimatesSaturateInsteadOfWrapping) {
  // 2,900 sound entries over one block of 1.5 MB: more than 4 GiB in all.
  constexpr DWORD kBlock = 1500000;
  TestMovie m;
  m.flags = MOVIE_FLAG_SOUND;
  m.length = 1000;
  m.items = {{DIR_SOUND_FORMAT, 1, SoundFormat(11025, 8, 1, 1, 2), 0, 1000}, {DIR_SOUND_DATA, 2, Bytes(kBlock)}};
  Bytes file = m.Build();
  // The library's own header and directory are read back from the built bytes, changed and put in
  // again, which spares the test from holding the block 2,899 times.
  MovieHeader h = ReadHeader(std::span<const BYTE, kHeaderSize>(file.data(), kHeaderSize));
  std::vector<DirectoryEntry> dir =
      *ReadDirectory(std::span<const BYTE>(file.data() + h.directoryOffset, h.directorySize));
  // Ids go on from 3 because 1 and 2 are taken and duplicates are refused. All entries point at
  // the block of entry 1. 2,899 data entries of 1,500,000 bytes make 4,348,500,000, above the
  // 4,294,967,295 a DWORD holds; the directory takes 63,800 bytes.
  for (DWORD id = 3; dir.size() < 2900; ++id) dir.push_back({DIR_SOUND_DATA, id, dir[1].offset, kBlock, kNoTime, kNoTime});
  // The old directory is cut off and the longer one appended at the same place, so directoryOffset
  // stays right and only directorySize has to change in the header.
  file.resize(h.directoryOffset);
  Bytes d = WriteDirectory(dir);
  file.insert(file.end(), d.begin(), d.end());
  h.directorySize = static_cast<DWORD>(d.size());
  auto head = WriteHeader(h);
  std::copy(head.begin(), head.end(), file.begin());
  Put(file);

  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  // The sum stops at the largest DWORD. Wrapped round, it would be about 53 million and look
  // plausible.
  EXPECT_EQ(movie.GetSoundBytes(), 0xFFFFFFFFu);
  // Compressed to type 1 now: decompressed it would be twice as much.
  EXPECT_EQ(movie.EstimateRecompressedSize(0), 0x7FFFFFFF);
  // Here the estimate falls below zero: the capped sound sum is far larger than the file it is
  // subtracted from, and the sixteenth part added back does not make up for it. The result is held
  // at 0.
  EXPECT_EQ(movie.EstimateRecompressedSize(3), 0);
}

// ---- Standalone program -----------------------------------------------------

class StandaloneTest : public MovieFileTest {
 protected:
  // Builds a standalone program the way a save does: the player, the
  // movie, the records of modules 3, 2 and 1 copied from the player's own
  // trailer, then the movie's record.
  Bytes BuildStandalone(const Bytes& movieBytes) {
    // The player goes to disk first so that its own trailer can be read through CKGMovieFile.
    Bytes player = testing::StandInPlayer();
    Put(player, "C:\\PROGRAM.EXE");
    CKGMovieFile program("C:\\PROGRAM.EXE");
    DWORD offsets[3], lengths[3];
    // Tags are eight characters long, and the array holds them in the order in which their records
    // are written after the movie.
    const char* tags[3] = {"TB2RPdll", "SNDDLLok", "CMP1_DLL"};
    // This has to happen before the movie is appended. The search covers only the last 2,048
    // bytes, and a movie of some length pushes the player's own records out of them.
    for (int i = 0; i < 3; ++i) program.ReadTrailerRecord(tags[i], offsets[i], lengths[i]);
    EXPECT_TRUE(program.OpenMode(CFile::modeReadWrite));
    // Everything from here on is appended at the current position, so the order of the writes is
    // the layout of the file.
    program.SeekToEnd();
    program.Write(movieBytes.data(), static_cast<UINT>(movieBytes.size()));
    for (int i = 0; i < 3; ++i) program.WriteTrailerRecord(tags[i], offsets[i], lengths[i]);
    // The movie starts where the player ended, so the player's size is its offset. The offset and
    // length are given outright because nothing in the file states them yet.
    program.WriteTrailerRecord(kMovieTrailerTag, static_cast<DWORD>(player.size()),
                               static_cast<DWORD>(movieBytes.size()));
    // Closed before the file is read back through the session, so that all writes have reached it.
    program.Close();
    return Get("C:\\PROGRAM.EXE");
  }
};

TEST_F(StandaloneTest, MovieInsideAProgramIsReadFromItsTrailer) {
  Bytes movieBytes = FullMovie().Build();
  Bytes file = BuildStandalone(movieBytes);
  const DWORD start = static_cast<DWORD>(testing::StandInPlayer().size());
  // Four trailer records of 16 bytes: three modules and the movie.
  ASSERT_EQ(file.size(), start + movieBytes.size() + 4 * 16);

  CKGMovieFile movie("C:\\PROGRAM.EXE");
  // TRUE asks for a movie at the very start of the file, where this one has the player. FALSE also
  // accepts a movie found through the trailer.
  EXPECT_FALSE(movie.IsMovieFile(TRUE));
  EXPECT_TRUE(movie.IsMovieFile(FALSE));
  EXPECT_TRUE(movie.IsReadableVersion(FALSE));
  EXPECT_EQ(movie.GetStartOffset(), start);
  // The 64 bytes of trailer records after the movie do not count as part of it.
  EXPECT_EQ(movie.GetMovieSize(), movieBytes.size());
  ASSERT_TRUE(movie.Load());
  EXPECT_EQ(movie.GetLength(), 9000u);
  EXPECT_EQ(movie.GetSampleRate(), 11025);
  CString author;
  movie.GetAuthor(author);
  EXPECT_EQ(author.str(), "\xC5sa");
  // Directory offsets count from the movie start.
  EXPECT_EQ(movie.GetDirectory()[0].offset, 40u + 520);

  // The writers must add the start offset to every position. If one of them did not, it would
  // overwrite the player, and the comparison of the whole file would show it.
  movie.WriteHeader();
  movie.WriteDirectory();
  movie.WriteDescription("En film om f\xF6nster");
  EXPECT_EQ(Get("C:\\PROGRAM.EXE"), file);
}

TEST_F(StandaloneTest, SmallMovieIsMeasuredToTheRecordThatFollowsIt) {
  // With a 560-byte movie the player's own module-3 record lies within the
  // last 2,048 bytes too, before the movie.
  CKGMovieFile empty(kPath);
  // Creates the movie at kPath; Get() below picks up its bytes from there.
  ASSERT_TRUE(empty.CreateEmpty());
  BuildStandalone(Get());
  CKGMovieFile movie("C:\\PROGRAM.EXE");
  // Movie and records take 624 bytes, so the search window reaches 1,424 bytes back into the
  // player. Measuring to the first module record found there would put the end of the movie before
  // its start.
  EXPECT_EQ(movie.GetMovieSize(), 560u);
  EXPECT_TRUE(movie.Load());
}

TEST_F(StandaloneTest, TrailerSearchPassesMatchesThatLeadNowhere) {
  // The movie's last data block holds a record with the movie tag that
  // points outside the file; the real record comes after it.
  TestMovie m = FullMovie();
  Bytes bogus = Filler(8, 1);
  // Looks exactly like a real record, tag included, but its offset lies far past the end. Only a
  // check of where it leads tells it from the true one.
  testing::AppendRecord(bogus, 0x7FFFFF00, 16, kMovieTrailerTag);
  m.items.push_back({DIR_RECORD_STREAM, 40, bogus});
  Bytes file = BuildStandalone(m.Build());
  CKGMovieFile movie("C:\\PROGRAM.EXE");
  // The real tag is the last 8 bytes of the file. A smaller result proves that the search meets
  // the bogus record first, without which the test would show nothing.
  ASSERT_LT(movie.FindTrailerTag(kMovieTrailerTag), file.size() - 8);
  EXPECT_EQ(movie.GetStartOffset(), testing::StandInPlayer().size());
  EXPECT_TRUE(movie.Load());
}

TEST_F(StandaloneTest, PlainMovieWhoseTextHoldsTheTagStillLoads) {
  TestMovie m = FullMovie();
  // Author and company both hold the text of the movie tag, so a search of the file's tail finds
  // it in an ordinary movie.
  m.items.back().data = WriteInfoRecord({"QWIXxaqt", "QWIXxaqt", 0});
  m.items.push_back({DIR_RECORD_STREAM, 20, Filler(2100, 9)});
  // Swaps the last two items. With the stream of 2,100 bytes behind it, the info record would lie
  // outside the last 2,048 bytes and the tag would not be found.
  std::rotate(m.items.begin() + 7, m.items.begin() + 8, m.items.end());  // info record last
  Put(m.Build());
  CKGMovieFile movie(kPath);
  // Makes sure the misleading text really is in reach of the search; the start must be 0 in spite
  // of it.
  ASSERT_TRUE(movie.HasTrailerTag(kMovieTrailerTag));
  EXPECT_EQ(movie.GetStartOffset(), 0u);
  EXPECT_TRUE(movie.Load());
}

TEST_F(StandaloneTest, TrailerRecordsWrittenAndFound) {
  Bytes file = BuildStandalone(FullMovie().Build());
  CKGMovieFile movie("C:\\PROGRAM.EXE");
  EXPECT_TRUE(movie.HasTrailerTag("SNDDLLok"));
  EXPECT_FALSE(movie.HasTrailerTag("NOSUCHTG"));
  DWORD offset = 0, length = 0;
  movie.ReadTrailerRecord("SNDDLLok", offset, length);
  // These are the values of the player's own record, carried over unchanged: the modules did not
  // move when the movie was appended.
  EXPECT_EQ(offset, 1500u);
  EXPECT_EQ(length, 400u);
  // The movie hides the player's own records from the search.
  EXPECT_EQ(movie.FindTrailerTag("CMP1_DLL"), file.size() - 32 + 8);
  // A missing tag is an ordinary FALSE from HasTrailerTag but an exception from the two functions
  // that have to return a place.
  EXPECT_EQ(KgCode([&] { movie.FindTrailerTag("NOSUCHTG"); }), KGERR_PACKED_MODULE_MISSING);
  EXPECT_EQ(KgCode([&] { movie.ReadTrailerRecord("NOSUCHTG", offset, length); }), KGERR_PACKED_MODULE_MISSING);

  // A file of 2,048 bytes or less has no trailer.
  Put(Bytes(file.end() - 2048, file.end()), "C:\\SHORT.EXE");
  CKGMovieFile shortFile("C:\\SHORT.EXE");
  EXPECT_FALSE(shortFile.HasTrailerTag(kMovieTrailerTag));
  EXPECT_EQ(shortFile.GetStartOffset(), 0u);
}

TEST_F(StandaloneTest, MovieRecordMoreThan2048BytesBeforeTheEndIsNotSeen) {
  Bytes file = BuildStandalone(FullMovie().Build());
  // 2,100 bytes of other data are just enough to move the movie's record out of the 2,048 that are
  // searched.
  Bytes tail = Filler(2100, 3);
  file.insert(file.end(), tail.begin(), tail.end());
  Put(file, "C:\\PROGRAM.EXE");
  CKGMovieFile movie("C:\\PROGRAM.EXE");
  EXPECT_FALSE(movie.HasTrailerTag(kMovieTrailerTag));
  EXPECT_FALSE(movie.IsMovieFile(FALSE));
  EXPECT_FALSE(movie.Load());
}

// ---- What is no movie, and damaged movies --------------------------------

TEST_F(MovieFileTest, VersionsAndNonMovies) {
  TestMovie newer;
  newer.magic = "KGMOVv3.0";
  Put(newer.Build());
  CKGMovieFile movie(kPath);
  // Being a movie and being readable are separate answers, so a newer format can be recognised and
  // still refused.
  EXPECT_TRUE(movie.IsMovieFile(TRUE));
  EXPECT_FALSE(movie.IsReadableVersion(TRUE));
  EXPECT_FALSE(movie.Load());

  TestMovie qwix;
  qwix.magic = kMagicQwix;
  Put(qwix.Build());
  // The same object loads the new file at this path; the failed load before it leaves nothing
  // behind that stands in the way.
  EXPECT_TRUE(movie.Load());

  std::filesystem::create_directories(session.Host("C:\\FILMER.KGM"));
  CKGMovieFile folder("C:\\FILMER.KGM");
  EXPECT_FALSE(folder.IsMovieFile(TRUE));
  EXPECT_FALSE(folder.Load());
  CKGMovieFile missing("C:\\INGEN.KGM");
  EXPECT_FALSE(missing.IsMovieFile(TRUE));
  // The queries on a file that cannot be loaded answer FALSE or 0 and raise nothing.
  EXPECT_FALSE(missing.HasSound());
  EXPECT_EQ(missing.GetLength(), 0u);
}

// Damages a built movie in place. dirAt is the directory's offset.
using Damage = void (*)(Bytes& file, DWORD dirAt);

// Writes four bytes, low byte first, over what is there. The vector must already reach to at + 4,
// since nothing grows it.
void PutU32At(Bytes& f, size_t at, DWORD v) { win16::bytes::PutU32(&f[at], v); }

// damage is a plain function pointer, so the lambdas in the table cannot capture anything; all
// they need comes in as arguments.
struct DamagedCase {
  const char* name;
  Damage damage;
};

TEST_F(MovieFileTest, DamagedMoviesAreRefusedAndLeftAsTheyWere) {
  // Offsets used below: the header holds the directory's offset at 16 and its size at 20. A
  // directory entry is 22 bytes: type at 0, id at 2, data offset at 6, data size at 10, start and
  // end time at 14 and 18. So dir + 22 * 2 + 10 is the size of the record stream's data.
  DamagedCase cases[] = {
      {"truncated directory", [](Bytes& f, DWORD) { f.resize(f.size() - 10); }},
      {"directory size not whole entries", [](Bytes& f, DWORD) { PutU32At(f, 20, 8 * 22 - 1); }},
      {"directory larger than the reader takes",
       [](Bytes& f, DWORD) {
         // 2979 * 22 is 65,538, the first whole number of entries above 65,535 bytes. The file
         // grows by the same amount so that the directory lies within it and the size alone is the
         // reason to refuse.
         PutU32At(f, 20, 2979 * 22);
         f.resize(f.size() + 2979 * 22);
       }},
      {"directory offset past the end", [](Bytes& f, DWORD) { PutU32At(f, 16, 0xFFFFFFF0); }},
      {"entry past the end", [](Bytes& f, DWORD dir) { PutU32At(f, dir + 22 * 2 + 10, 0xFFFFFF00); }},
      {"entry offset past the end", [](Bytes& f, DWORD dir) { PutU32At(f, dir + 22 * 2 + 6, 0x7FFFFFFF); }},
      {"duplicate ids", [](Bytes& f, DWORD dir) { PutU32At(f, dir + 22 * 6 + 2, 2); }},
      {"format record naming a missing item",
       [](Bytes& f, DWORD dir) { PutU32At(f, dir + 22 * 4 + 2, 55); }},  // the data entry's id
      {"description block cut short",
       [](Bytes& f, DWORD) {
         // The description block should run to 560. The directory is made empty and moved to 40,
         // inside the file, so that the short block is the only thing wrong.
         f.resize(300);
         PutU32At(f, 16, 40);
         PutU32At(f, 20, 0);
       }},
      {"info record with an unknown tag of length 0",
       [](Bytes& f, DWORD dir) {
         // Follows the offset field of entry 7 to the info record. Its first tag becomes the
         // unknown 9, and the length behind it, at + 2, becomes 0. An unknown tag with a proper
         // length is skipped instead, as InfoRecordSkipsUnknownTagsOnDisk shows.
         DWORD info = win16::bytes::GetU32(&f[dir + 22 * 7 + 6]);
         f[info] = 9;
         PutU32At(f, info + 2, 0);
       }},
      {"info record with an author too long",
       [](Bytes& f, DWORD dir) { PutU32At(f, win16::bytes::GetU32(&f[dir + 22 * 7 + 6]) + 2, 40000); }},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = FullMovie().Build();
    // Read before the damage is done, because some cases overwrite this very field.
    DWORD dirAt = win16::bytes::GetU32(&file[16]);
    c.damage(file, dirAt);
    Put(file);
    CKGMovieFile movie(kPath);
    EXPECT_FALSE(movie.Load());
    // A refused movie must leave the object as if nothing had been read, even when the fault lies
    // in a part that is read late, such as the info record.
    EXPECT_FALSE(movie.IsLoaded());
    EXPECT_FALSE(movie.HasSound());
    EXPECT_TRUE(movie.GetDirectory().empty());
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_EQ(Get(), file);
  }
}

TEST_F(MovieFileTest, ReadersRaiseBadFileForDamagedParts) {
  Bytes file = FullMovie().Build();
  DWORD dirAt = win16::bytes::GetU32(&file[16]);
  // Both offsets are fetched while the directory is intact. The readers are then called directly,
  // without Load(), which would turn their exceptions into FALSE.
  DWORD infoAt = win16::bytes::GetU32(&file[dirAt + 22 * 7 + 6]);
  // 113 bytes are five entries and a remainder of 3.
  PutU32At(file, 20, 5 * 22 + 3);
  PutU32At(file, infoAt + 2, 40000);
  Put(file);
  CKGMovieFile movie(kPath);
  std::vector<DirectoryEntry> dir;
  EXPECT_EQ(KgCode([&] { movie.ReadDirectory(dir); }), KGERR_BAD_FILE);
  EXPECT_EQ(KgCode([&] { movie.ReadInfoRecord(infoAt); }), KGERR_BAD_FILE);
  // Only 10 of the record's 20 bytes are left in the file at this place.
  EXPECT_EQ(KgCode([&] { movie.ReadSoundFormat(static_cast<DWORD>(file.size()) - 10); }), KGERR_BAD_FILE);
  // A picture larger than the file is refused before any memory is taken.
  EXPECT_EQ(KgCode([&] { movie.LoadPicture(40, 0xFFFFFF00); }), KGERR_BAD_FILE);
  // The readers opened the file themselves and must close it again on the way out of an exception
  // too.
  EXPECT_FALSE(movie.IsOpen());
}

TEST_F(StandaloneTest, TrailerPointingOutsideMakesABadFile) {
  Bytes file = BuildStandalone(FullMovie().Build());
  // The movie's record is the last 16 bytes and begins with the offset. The new value leaves 20
  // bytes to the end of the file, fewer than the length in the record asks for.
  PutU32At(file, file.size() - 16, static_cast<DWORD>(file.size()) - 20);  // movie offset
  Put(file, "C:\\PROGRAM.EXE");
  CKGMovieFile movie("C:\\PROGRAM.EXE");
  // GetStartOffset passes the error on, while IsMovieFile and Load below turn it into FALSE.
  EXPECT_EQ(KgCode([&] { movie.GetStartOffset(); }), KGERR_BAD_FILE);
  EXPECT_FALSE(movie.IsMovieFile(FALSE));
  EXPECT_FALSE(movie.Load());
  EXPECT_EQ(Get("C:\\PROGRAM.EXE"), file);
}

TEST_F(MovieFileTest, PlaceholderEntriesMayShareIds) {
  TestMovie m;
  // Three entries share the id 0, two of them without data. The ban on duplicate ids does not
  // apply to the placeholder types.
  m.items = {{DIR_NONE, 0, {}}, {DIR_NONE_13, 0, {}}, {DIR_NONE, 0, Filler(4, 1)}};
  Put(m.Build());
  CKGMovieFile movie(kPath);
  EXPECT_TRUE(movie.Load());
}

TEST_F(MovieFileTest, InfoRecordSkipsUnknownTagsOnDisk) {
  TestMovie m;
  // Tag 9 and length 10, low byte first, then ten bytes of data. The reader has to step over all
  // 16 to find the author.
  Bytes info = {0x09, 0x00, 0x0A, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Bytes rest = WriteInfoRecord({"Per", "Bolaget", 1});
  info.insert(info.end(), rest.begin(), rest.end());
  m.items = {{DIR_INFO, 1, info}};
  Put(m.Build());
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  CString company;
  movie.GetCompany(company);
  EXPECT_EQ(company.str(), "Bolaget");
  EXPECT_EQ(movie.GetCaptionsShown(), 1);
}

// ---- Access bracket and writers ------------------------------------------

TEST_F(MovieFileTest, ReadersLeaveAnOpenFileInItsModeAndPosition) {
  Put(FullMovie().Build());
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  // Write-only on purpose: a reader has to get read access for itself and afterwards restore both
  // this mode and the position set below.
  ASSERT_TRUE(movie.OpenMode(CFile::modeWrite));
  movie.Seek(77, CFile::begin);
  MovieHeader h;
  movie.ReadHeader(h);
  CKGMovieFile::DescriptionBlock block;
  movie.ReadDescriptionBlock(block);
  EXPECT_EQ(ReadDescription(block), "En film om f\xF6nster");
  EXPECT_TRUE(movie.IsOpen());
  EXPECT_EQ(movie.GetOpenMode(), CFile::modeWrite);
  EXPECT_EQ(movie.GetCurrentPosition(), 77u);
  movie.Close();
  // Entry 3 is the sound format. With the file closed beforehand, the reader opens it for the call
  // and closes it again.
  movie.ReadSoundFormat(movie.GetDirectory()[3].offset);
  EXPECT_FALSE(movie.IsOpen());
}

TEST_F(MovieFileTest, InfoWritersAtTheCurrentPosition) {
  CKGMovieFile movie("C:\\INFO.BIN");
  ASSERT_TRUE(movie.OpenNew(CFile::modeReadWrite));
  // Four bytes in front make the starting position differ from 0, so that a writer which always
  // began at the start would be noticed.
  movie.Write("abcd", 4);
  movie.SetAuthor("\xC5sa");
  movie.SetCompany("Mervo AB");
  movie.SetCaptionsShown(1);
  DWORD size = 0;
  movie.WriteInfo(&size);
  EXPECT_EQ(movie.GetCurrentPosition(), 4u);  // only the size
  movie.WriteInfo();
  EXPECT_EQ(movie.GetCurrentPosition(), 4u);  // position restored
  // WriteInfo went back to 4 after writing, so the next write would land on top of the record
  // without this seek.
  movie.Seek(0, CFile::end);
  BYTE data[2] = {7, 0};
  movie.WriteInfoTag(3, data, 2);
  // A tag has a head of 6 bytes, a WORD for the tag and a DWORD for the length; with 2 bytes of
  // data it takes 8.
  EXPECT_EQ(movie.GetCurrentPosition(), 4u + size + 8);
  movie.Close();
  Bytes expected = {'a', 'b', 'c', 'd'};
  Bytes info = WriteInfoRecord({"\xC5sa", "Mervo AB", 1});
  expected.insert(expected.end(), info.begin(), info.end());
  Bytes tag = {3, 0, 2, 0, 0, 0, 7, 0};
  expected.insert(expected.end(), tag.begin(), tag.end());
  EXPECT_EQ(size, info.size());
  EXPECT_EQ(Get("C:\\INFO.BIN"), expected);
}

TEST_F(MovieFileTest, DirectoryHandedToTheObjectIsWrittenWhereTheHeaderSays) {
  Put(FullMovie().Build());
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  std::vector<DirectoryEntry> dir = movie.GetDirectory();
  dir.pop_back();
  movie.SetDirectory(dir);
  // SetDirectory also brings the header in memory up to date: 154 bytes in place of 176.
  EXPECT_EQ(movie.GetHeader().directorySize, 7u * 22);
  // Both have to be written. A header still saying 176 would make the next load expect eight
  // entries where seven were written.
  movie.WriteHeader();
  movie.WriteDirectory();
  CKGMovieFile again(kPath);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.GetDirectory(), dir);
}

// ---- Preview picture --------------------------------------------------------

Bytes TinyBmp() {
  // 2 x 1 pixels, 24 bits: file header, information header, one row.
  Bytes b(14 + 40 + 8);
  b[0] = 'B', b[1] = 'M';
  PutU32At(b, 2, static_cast<DWORD>(b.size()));
  // The pixels begin after both headers, 14 + 40.
  PutU32At(b, 10, 54);
  PutU32At(b, 14, 40);
  PutU32At(b, 18, 2);
  PutU32At(b, 22, 1);
  // Planes and bits per pixel are 16-bit fields; setting the low byte is enough.
  b[26] = 1;
  b[28] = 24;
  return b;
}

TEST_F(MovieFileTest, PreviewPictureLoadsFromItsEntryAndEachLoadEmptiesIt) {
  TestMovie m = FullMovie();
  m.items.push_back({DIR_PREVIEW, 30, TinyBmp()});
  Put(m.Build());
  CKGMovieFile movie(kPath);
  EXPECT_TRUE((movie.GetPictureImage().GetBitmap() == 0));
  // Works on an object that has not been loaded: the call finds the preview's entry by itself.
  ASSERT_TRUE(movie.LoadPreviewPicture());
  EXPECT_EQ(movie.GetPictureImage().GetWidth(), 2);
  EXPECT_EQ(movie.GetPictureImage().GetHeight(), 1);
  // The preview counts as picture data, so its 62 bytes bring the sum to 1,164.
  EXPECT_EQ(movie.GetPictureBytes(), 102u + 300 + 700 + TinyBmp().size());
  ASSERT_TRUE(movie.Load());
  // Load() drops the picture and does not fetch it again; LoadPreviewPicture has to be called
  // anew.
  EXPECT_TRUE((movie.GetPictureImage().GetBitmap() == 0));

  Bytes notBmp = TinyBmp();
  // Spoils the 'BM' signature and nothing else, so the entry is found and read but its contents
  // are no bitmap.
  notBmp[1] = 'X';
  m.items.back().data = notBmp;
  Put(m.Build());
  CKGMovieFile other(kPath);
  EXPECT_FALSE(other.LoadPreviewPicture());
}

}  // namespace
}  // namespace kg::movie
