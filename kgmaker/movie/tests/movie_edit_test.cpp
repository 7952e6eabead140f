// The track edits on real files: purging, deleting and bringing back
// tracks, importing sound from WAVE files and movies, importing a picture
// track, and the finishing edits of a save. Every edit ends with the
// container validator; movies inside a standalone program are edited at
// their start.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <foundation/kgexception.h>

#include "container_validator.h"
#include "movie_builder.h"
#include "movie_file.h"
#include "session_fixture.h"
#include "wave_builder.h"
#include "win16/bytes.h"
#include "win16/faults.h"

namespace kg::movie {
namespace {

using testing::Bytes;
using testing::ContainerProblems;
using testing::Filler;
using testing::FormatBytes;
using testing::Item;
using testing::SoundFormat;
using testing::TestMovie;
using testing::Wave;
using win16::bytes::GetU32;
using win16::bytes::PutU32;

// Paths the tests share: the movie under edit, the movie or file an import reads from, and a WAVE
// file. Put and Get fall back to kPath when no path is given.
constexpr char kPath[] = "C:\\FILM.KGM";
constexpr char kSource[] = "C:\\SOURCE.KGM";
constexpr char kWave[] = "C:\\SOUND.WAV";

// A clip header naming its items: initial state, record stream, picture
// and play segment.
Bytes ClipHeader(DWORD initial, DWORD stream, DWORD picture, DWORD segment) {
  // The bytes outside the four ids are a counting pattern rather than zeros, so a test can see
  // whether an import carries the rest of the clip header over unchanged.
  Bytes b = Filler(kClipHeaderSize, 0x31);
  PutU32(&b[kClipInitialStateIdOffset], initial);
  PutU32(&b[kClipRecordStreamIdOffset], stream);
  PutU32(&b[kClipPictureIdOffset], picture);
  PutU32(&b[kClipSegmentIdOffset], segment);
  return b;
}

// Both tracks, a description, a stage object, an info record, a thumbnail
// and a preview; the length is the clip's end.
TestMovie FullMovie() {
  // Ids run from 1 to 9 in item order, so the next free id is 10. Tests also reach items by index:
  // 0 is the clip header, 3 the sound format, 5 the stage rectangle, 6 the info record and 7 the
  // preview. Moving an item breaks them.
  TestMovie m;
  m.flags = MOVIE_FLAG_DESCRIPTION | MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE;
  // Must equal the latest track end, here the clip's 0 + 9000 against the sound's 8500. Track
  // edits recompute the length, so with another value an undelete could not give back the original
  // bytes.
  m.length = 9000;
  m.width = 640;
  m.height = 480;
  m.description = "Film";
  m.items = {
      {DIR_CLIP_HEADER, 1, ClipHeader(2, 3, 9, 44), 0, 9000},
      {DIR_INITIAL_STATE, 2, Filler(300, 2)},
      {DIR_RECORD_STREAM, 3, Filler(700, 3)},
      {DIR_SOUND_FORMAT, 4, SoundFormat(11025, 8, 1, kCompressionNoneChars, 5), 0, 8500},
      {DIR_SOUND_DATA, 5, Filler(1000, 5)},
      {DIR_STAGE_RECTANGLE, 6, Filler(78, 6), 100, 2000},
      {DIR_INFO, 7, WriteInfoRecord({"\xC5sa", "Mervo AB", 1})},
      {DIR_PREVIEW, 8, Filler(150, 8)},
      {DIR_THUMBNAIL, 9, Filler(200, 9)},
  };
  return m;
}

// FullMovie without its two sound items: seven entries are left, and the largest id is still 9, so
// imported sound starts at id 10.
TestMovie PictureOnly() {
  TestMovie m = FullMovie();
  m.flags = MOVIE_FLAG_DESCRIPTION | MOVIE_FLAG_PICTURE;
  // The header flags and the items are independent in TestMovie, so both have to drop the sound;
  // Build writes whatever flags it is given.
  std::erase_if(m.items, [](const Item& i) { return i.type == DIR_SOUND_FORMAT || i.type == DIR_SOUND_DATA; });
  return m;
}

// Three entries with ids 1 to 3 and a display size of 0 by 0, so an imported picture track starts
// at id 4 and its display size can be told from the movie's own.
TestMovie SoundOnly() {
  TestMovie m;
  m.flags = MOVIE_FLAG_SOUND;
  m.length = 4000;
  m.items = {{DIR_SOUND_FORMAT, 1, SoundFormat(11025, 8, 1, 0, 2), 0, 4000},
             {DIR_SOUND_DATA, 2, Filler(400, 4)},
             {DIR_INFO, 3, WriteInfoRecord({"A", "B", 0})}};
  return m;
}

// A movie's bytes taken apart: the header, the directory, each item's
// bytes by id.
struct Parsed {
  MovieHeader header;
  std::vector<DirectoryEntry> dir;
  // Keyed by id, so entries that share one, such as placeholders with id 0, leave the bytes of the
  // last in directory order.
  std::map<DWORD, Bytes> items;

  // The types in directory order, for tests that check where an edit puts its new entries and not
  // just that they exist.
  std::vector<WORD> Types() const {
    std::vector<WORD> t;
    for (const DirectoryEntry& e : dir) t.push_back(e.type);
    return t;
  }
  // Gives the first entry with the id, or null. The pointer leads into dir, so it must not outlive
  // this Parsed.
  const DirectoryEntry* Find(DWORD id) const {
    for (const DirectoryEntry& e : dir)
      if (e.itemId == id) return &e;
    return nullptr;
  }
  size_t Count(WORD type) const {
    return std::count_if(dir.begin(), dir.end(), [type](const DirectoryEntry& e) { return e.type == type; });
  }
};

// Directory offsets count from the movie's first byte, so start is added to each of them when the
// movie stands behind other bytes. The directory is dereferenced unchecked: the helper is meant
// for files whose directory can be read.
Parsed Parse(const Bytes& file, DWORD start = 0) {
  Parsed p;
  p.header = ReadHeader(std::span<const BYTE, kHeaderSize>(file.data() + start, kHeaderSize));
  // The header has to be read first, since it alone tells where the directory lies and how many
  // bytes it takes.
  p.dir = *ReadDirectory(std::span<const BYTE>(file.data() + start + p.header.directoryOffset, p.header.directorySize));
  for (const DirectoryEntry& e : p.dir)
    p.items[e.itemId] = Bytes(file.begin() + start + e.offset, file.begin() + start + e.offset + e.size);
  return p;
}

// Writes and reads whole files through the session, so each test can compare the bytes before and
// after an edit made by a CKGMovieFile on the same path.
class MovieEditTest : public win16::testing::SessionTest {
 protected:
  void Put(const Bytes& bytes, const char* path = kPath) {
    session.WriteFile(path, std::string(bytes.begin(), bytes.end()));
  }
  void Put(const TestMovie& m, const char* path = kPath) { Put(m.Build(), path); }
  Bytes Get(const char* path = kPath) {
    std::string s = session.ReadFile(path);
    return Bytes(s.begin(), s.end());
  }
  template <class Fn>
  int KgCode(Fn fn) {
    // Stays -1 both when nothing is thrown and when the exception is of another class, so a file
    // error never passes for a Kinoglyph code.
    int code = -1;
    try {
      fn();
    } catch (CException* e) {
      if (e->IsKindOf(RUNTIME_CLASS(CKinoglyphException))) code = static_cast<CKinoglyphException*>(e)->m_code;
      // An MFC exception caught by pointer has to be released by its catcher through Delete, which
      // frees it only if it was made on the heap.
      e->Delete();
    }
    return code;
  }
  // The file is sound, and the object's cache says what the file says.
  void Valid(CKGMovieFile& movie, const char* path = kPath, DWORD start = 0) {
    // Read afresh from the session, so that the cached directory and header are held against what
    // the edit really wrote.
    Bytes file = Get(path);
    EXPECT_EQ(ContainerProblems(file), "");
    Parsed p = Parse(file, start);
    EXPECT_EQ(movie.GetDirectory(), p.dir);
    // Headers are compared in their written form, which covers each stored field without needing
    // an equality operator on MovieHeader.
    EXPECT_EQ(kg::movie::WriteHeader(movie.GetHeader()), kg::movie::WriteHeader(p.header));
    // A second object has no cache from the edit, so its Load shows that the file can be read on
    // its own.
    CKGMovieFile again(path);
    EXPECT_TRUE(again.Load());
  }
};

// ---- Purging and retyping --------------------------------------------------

TEST_F(MovieEditTest, PurgeTypeRemovesEachEntryOnceAndKeepsTheOthersBytes) {
  // Each case sets extra entries among the full movie's and purges one type. The arrangements are
  // those where removal while walking the directory easily goes wrong: neighbours, a last entry,
  // entries sharing an id, and no match at all.
  struct Case {
    const char* name;
    std::vector<Item> extra;
    WORD type;
    // The checks use the number of ids; the ids themselves show the reader which entries are meant
    // to go.
    std::vector<DWORD> removed;
  } cases[] = {
      {"adjacent entries",
       {{DIR_STAGE_ARROW, 20, Filler(50, 1), 0, 10}, {DIR_STAGE_ARROW, 21, Filler(60, 2), 0, 10},
        {DIR_STAGE_BUTTON, 22, Filler(70, 3), 0, 10}},
       DIR_STAGE_ARROW,
       {20, 21}},
      {"last entry after an earlier one",
       {{DIR_STAGE_ARROW, 20, Filler(50, 1), 0, 10}, {DIR_STAGE_BUTTON, 22, Filler(70, 3), 0, 10},
        {DIR_STAGE_ARROW, 21, Filler(60, 2), 0, 10}},
       DIR_STAGE_ARROW,
       {20, 21}},
      {"placeholders sharing an id, one of them empty",
       {{DIR_NONE, 0, {}, kNoTime, kNoTime}, {DIR_STAGE_BUTTON, 22, Filler(70, 3), 0, 10},
        {DIR_NONE, 0, Filler(9, 4), kNoTime, kNoTime}},
       DIR_NONE,
       {0, 0}},
      {"absent type", {{DIR_STAGE_BUTTON, 22, Filler(70, 3), 0, 10}}, DIR_STAGE_PICTURE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMovie m = FullMovie();
    // Index 3 puts the extras between the record stream and the sound format, so blocks behind
    // them have to move when they are removed.
    m.items.insert(m.items.begin() + 3, c.extra.begin(), c.extra.end());
    Put(m);
    Bytes before = Get();
    Parsed old = Parse(before);
    CKGMovieFile movie(kPath);
    movie.PurgeType(c.type);
    Bytes after = Get();
    // With nothing to purge the file must stay the same byte for byte, which makes the remaining
    // checks needless.
    if (c.removed.empty()) {
      EXPECT_EQ(after, before);
      continue;
    }
    Parsed now = Parse(after);
    EXPECT_EQ(now.Count(c.type), 0u);
    EXPECT_EQ(now.dir.size(), old.dir.size() - c.removed.size());
    // Each removed entry takes its data and its 22-byte directory slot with it. For the adjacent
    // case that is 50 + 22 + 60 + 22 = 154 bytes; the empty placeholder still gives back its 22.
    DWORD gone = 0;
    for (const DirectoryEntry& e : old.dir)
      if (e.type == c.type) gone += e.size + kDirectoryEntrySize;
    EXPECT_EQ(after.size(), before.size() - gone);
    // Offsets may change but the bytes found through them may not, so the items are compared by id
    // and not by position.
    for (const DirectoryEntry& e : now.dir) EXPECT_EQ(now.items[e.itemId], old.items[e.itemId]) << e.itemId;
    Valid(movie);
  }
}

// Changing a type moves no data: the file keeps its size, and the bytes ahead of the directory
// stay identical.
TEST_F(MovieEditTest, RetypeEntriesWritesOnlyTheDirectory) {
  Put(FullMovie());
  Bytes before = Get();
  CKGMovieFile movie(kPath);
  movie.RetypeEntries(DIR_STAGE_RECTANGLE, DIR_STAGE_ELLIPSE);
  Bytes after = Get();
  ASSERT_EQ(after.size(), before.size());
  Parsed p = Parse(after);
  EXPECT_EQ(p.Find(6)->type, DIR_STAGE_ELLIPSE);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + p.header.directoryOffset, after.begin()));
  // The first call turned the one rectangle into an ellipse, so this one finds no match and must
  // leave the file as it is.
  movie.RetypeEntries(DIR_STAGE_RECTANGLE, DIR_STAGE_ARROW);  // none left
  EXPECT_EQ(Get(), after);
  Valid(movie);
}

// ---- Deleting, bringing back and removing tracks ----------------------------

TEST_F(MovieEditTest, DeleteThenUndeleteGivesBackTheDirectoryAndFlags) {
  // One case for each track: the edit, its undo, the types that belong to the track, and the
  // header flag that goes with it. Previews and thumbnails count as part of the picture track.
  struct Case {
    const char* name;
    void (CKGMovieFile::*erase)();
    void (CKGMovieFile::*undo)();
    std::vector<WORD> live;
    WORD flag;
  } cases[] = {
      {"picture", &CKGMovieFile::DeletePictureTrack, &CKGMovieFile::UndeletePictureTrack,
       {DIR_CLIP_HEADER, DIR_INITIAL_STATE, DIR_RECORD_STREAM, DIR_PREVIEW, DIR_THUMBNAIL}, MOVIE_FLAG_PICTURE},
      {"sound", &CKGMovieFile::DeleteSoundTrack, &CKGMovieFile::UndeleteSoundTrack,
       {DIR_SOUND_FORMAT, DIR_SOUND_DATA}, MOVIE_FLAG_SOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(FullMovie());
    Bytes original = Get();
    Parsed before = Parse(original);
    CKGMovieFile movie(kPath);
    (movie.*c.erase)();
    Parsed deleted = Parse(Get());
    // Deleting swaps each type for its deleted twin, so the twin's count afterwards must equal the
    // live type's count before.
    for (WORD t : c.live) {
      EXPECT_EQ(deleted.Count(t), 0u) << t;
      EXPECT_EQ(deleted.Count(DeletedTwinOf(t)), before.Count(t)) << t;
    }
    EXPECT_EQ(deleted.header.flags, before.header.flags & ~c.flag);
    // The data stays in the file as long as the track is merely deleted; that is what makes the
    // undo possible.
    EXPECT_EQ(Get().size(), original.size());
    Valid(movie);

    (movie.*c.undo)();
    Parsed back = Parse(Get());
    EXPECT_EQ(back.dir, before.dir);
    EXPECT_EQ(back.header.flags, before.header.flags);
    // Stronger than comparing directory and flags: the length must return too. Without the picture
    // it is 8500, from the sound, and the undo has to bring it back to 9000.
    EXPECT_EQ(Get(), original);
    Valid(movie);
  }
}

// Edits that find nothing to work on must return without an exception and without touching the
// file.
TEST_F(MovieEditTest, UndeleteWithoutTwinsDoesNothing) {
  Put(FullMovie());
  Bytes before = Get();
  CKGMovieFile movie(kPath);
  movie.UndeleteSoundTrack();
  movie.UndeletePictureTrack();
  EXPECT_EQ(Get(), before);
  // Nor do deletes and removes of a track the movie lacks.
  Put(SoundOnly());
  before = Get();
  CKGMovieFile sound(kPath);
  sound.DeletePictureTrack();
  sound.RemovePictureTrack();
  // The movie already has sound, so the import does nothing. This test writes no WAVE file, so the
  // call must also not complain about the missing source.
  sound.ImportSoundTrack(kWave);
  EXPECT_EQ(Get(), before);
}

// Three separate runs from the same starting movie: removing the sound, deleting both tracks and
// then purging, and removing the picture.
TEST_F(MovieEditTest, RemoveIsForGoodAndPurgingLeavesNoTwinsOrPlaceholders) {
  TestMovie m = FullMovie();
  m.items.push_back({DIR_NONE, 0, Filler(12, 1)});
  m.items.push_back({DIR_NONE_13, 0, Filler(14, 2)});
  Put(m);
  CKGMovieFile movie(kPath);
  movie.RemoveSoundTrack();
  Parsed p = Parse(Get());
  // Removing a track also clears out the placeholders of both kinds, although they never belonged
  // to the sound.
  for (WORD t : {DIR_SOUND_FORMAT, DIR_SOUND_DATA, DIR_NONE, DIR_NONE_13}) EXPECT_EQ(p.Count(t), 0u) << t;
  EXPECT_FALSE(p.header.flags & MOVIE_FLAG_SOUND);
  EXPECT_FALSE(movie.HasDeletedSound());
  Bytes removed = Get();
  movie.UndeleteSoundTrack();
  // No deleted twins were left behind, so the undelete has nothing to bring back and the file
  // stays the same.
  EXPECT_EQ(Get(), removed);
  Valid(movie);

  Put(m);
  CKGMovieFile both(kPath);
  both.DeleteSoundTrack();
  both.DeletePictureTrack();
  both.PurgeDeletedTracks();
  p = Parse(Get());
  for (WORD t : {0, 13, 15, 16, 17, 18, 19, 22, 24}) EXPECT_EQ(p.Count(t), 0u) << t;
  // Stage objects and the info record belong to neither track and survive the loss of both.
  EXPECT_EQ(p.Types(), (std::vector<WORD>{DIR_STAGE_RECTANGLE, DIR_INFO}));
  EXPECT_EQ(p.items[6], Filler(78, 6));
  // The stage rectangle still runs to 100 + 2000 = 2100, yet the length is 0: it is taken from the
  // clip and sound entries, not from stage objects.
  EXPECT_EQ(p.header.length, 0u);
  Valid(both);

  Put(m);
  CKGMovieFile picture(kPath);
  picture.RemovePictureTrack();
  p = Parse(Get());
  EXPECT_EQ(p.Types(), (std::vector<WORD>{DIR_SOUND_FORMAT, DIR_SOUND_DATA, DIR_STAGE_RECTANGLE, DIR_INFO}));
  // The clip's 9000 is gone and the sound ends at 0 + 8500, so the header length shrinks to that.
  EXPECT_EQ(p.header.length, 8500u);
  Valid(picture);
}

// The length follows the latest start plus duration among the live track entries, not the sum of
// durations and not the clip alone.
TEST_F(MovieEditTest, LengthAfterATrackEditIsTheLatestEnd) {
  // Narration that began at 30 s outlasts the 20 s clip.
  TestMovie m;
  m.flags = MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE;
  m.length = 35000;
  m.items = {{DIR_CLIP_HEADER, 1, ClipHeader(2, 3, 0, 0), 0, 20000},
             {DIR_INITIAL_STATE, 2, Filler(10, 1)},
             {DIR_RECORD_STREAM, 3, Filler(10, 2)},
             {DIR_SOUND_FORMAT, 4, SoundFormat(11025, 8, 1, 0, 5), 30000, 5000},
             {DIR_SOUND_DATA, 5, Filler(10, 3)},
             {DIR_SOUND_FORMAT, 6, SoundFormat(11025, 8, 1, 0, 7), kNoTime, 2000},
             {DIR_SOUND_DATA, 7, Filler(10, 4)}};
  Put(m);
  CKGMovieFile movie(kPath);
  // The candidates are 0 + 20000 and 30000 + 5000. The second sound entry has no start time, and
  // its 2000 ms must not push the result past 35000.
  EXPECT_EQ(movie.GetLatestEndTime(), 35000u);
  movie.DeletePictureTrack();
  EXPECT_EQ(Parse(Get()).header.length, 35000u);
  movie.DeleteSoundTrack();
  EXPECT_EQ(Parse(Get()).header.length, 0u);
  movie.UndeletePictureTrack();
  // The sound is still deleted here, so its end at 35000 does not count and the clip's 20000
  // decides.
  EXPECT_EQ(Parse(Get()).header.length, 20000u);
  Valid(movie);

  // Ends saturate instead of wrapping.
  m.items[3].start = 0xFFFFFF00;
  // The first sound entry now starts at 0xFFFFFF00, and 5000 more would wrap in 32 bits to 4744,
  // far below the clip's end. The sum is held at 0xFFFFFFFF instead.
  m.length = 0xFFFFFFFF;
  Put(m);
  CKGMovieFile late(kPath);
  EXPECT_EQ(late.GetLatestEndTime(), 0xFFFFFFFFu);
}

// ---- Importing sound ---------------------------------------------------------

TEST_F(MovieEditTest, SoundFromAWaveFileTakesItsFormatAndSamples) {
  Put(PictureOnly());
  Bytes samples = Filler(11025, 7);
  // One byte per sample at 11025 bytes a second, so 11025 bytes of samples make the 1000 ms
  // expected below.
  Put(Wave(FormatBytes(1, 1, 11025, 11025, 1, 8), samples), kWave);
  Bytes before = Get();
  CKGMovieFile movie(kPath);
  movie.ImportSoundTrack(kWave);

  Parsed p = Parse(Get());
  // Seven entries from PictureOnly plus the format record and the sample data.
  ASSERT_EQ(p.dir.size(), 9u);
  // The largest id was 9: the record takes 10, the samples 11.
  EXPECT_EQ(p.dir[7], (DirectoryEntry{DIR_SOUND_FORMAT, 10, p.dir[7].offset, 20, 0, 1000}));
  EXPECT_EQ(p.dir[8], (DirectoryEntry{DIR_SOUND_DATA, 11, p.dir[7].offset + 20, 11025, kNoTime, kNoTime}));
  // Reserved zeros, 11025 Hz, 8 bits, mono, compression 0, data item 11.
  const Bytes record = {0, 0, 0, 0, 0, 0, 0x11, 0x2B, 8, 0, 1, 0, 0, 0, 0, 0, 11, 0, 0, 0};
  EXPECT_EQ(p.items[10], record);
  EXPECT_EQ(p.items[11], samples);
  EXPECT_EQ(p.header.flags, MOVIE_FLAG_DESCRIPTION | MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE);
  // The new sound ends at 1000, before the clip does, so the length stays at the clip's end.
  EXPECT_EQ(p.header.length, 9000u);
  // The last term is two directory entries of 22 bytes each.
  EXPECT_EQ(Get().size(), before.size() + 20 + 11025 + 44);
  EXPECT_TRUE(movie.HasSound());
  EXPECT_EQ(movie.GetSampleRate(), 0x2B11);
  Valid(movie);
}

// Each case gives the WAVE format and what the movie's record should say. The duration is the byte
// count over the byte rate, to the nearest tenth of a second: 5600 / 1067 is 5.248 s and gives
// 5200, 5600 / 88200 is 0.063 s and gives 100.
TEST_F(MovieEditTest, WaveFormatsAsTheyAreRecorded) {
  struct Case {
    const char* name;
    Bytes format;
    DWORD compression;
    WORD bits;
    DWORD durationMs;
  } cases[] = {
      {"MS ADPCM is unknown", FormatBytes(2, 1, 11025, 5600, 256, 4), 0xFFFFFFFF, 8, 1000},
      {"TrueSpeech", FormatBytes(34, 1, 8000, 1067, 32, 1), 2, 1, 5200},
      {"16-bit stereo PCM", FormatBytes(1, 2, 22050, 88200, 4, 16), 0, 16, 100},
      {"IMA ADPCM stereo cannot be decoded", FormatBytes(17, 2, 11025, 11100, 512, 4), 0xFFFFFFFF, 8, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(PictureOnly());
    Bytes samples = Filler(5600, 3);
    Put(Wave(c.format, samples), kWave);
    CKGMovieFile movie(kPath);
    movie.ImportSoundTrack(kWave);
    Parsed p = Parse(Get());
    const Bytes& record = p.items[10];
    // The record holds the bits at offset 8 and the compression at 12. Four-bit codes are recorded
    // as 8 bits, while 1 and 16 are taken over as they are.
    EXPECT_EQ(win16::bytes::GetU16(&record[8]), c.bits);
    EXPECT_EQ(GetU32(&record[12]), c.compression);
    EXPECT_EQ(p.Find(10)->duration, c.durationMs);
    // Codes that cannot be decoded here are kept as they came.
    EXPECT_EQ(p.items[11], samples);
    Valid(movie);
  }
}

// The two orders differ in which half of a byte holds the earlier code, so code bytes have their
// nibbles swapped on import while the 4-byte head of each block must stay as it is.
TEST_F(MovieEditTest, ImaCodesOfAWaveFileArriveInTheMoviesNibbleOrder) {
  Put(PictureOnly());
  // Two whole blocks of 256 bytes and a last one of 10, so the swap has to restart at every block
  // and cope with a block that ends early.
  Bytes samples(512 + 10, 0);
  samples[0] = 0x34, samples[1] = 0x12, samples[2] = 5;  // block head: sample 1, step index
  samples[4] = 0x12;                                     // first code byte
  samples[255] = 0xAB;
  samples[256] = 0x56;  // second block's head
  samples[260] = 0x9C;
  samples[516] = 0x0F;  // a last, partial block
  // The extra format bytes are their own length, 2, and the samples per block, 0x01F9 = 505: one
  // in the head and two in each of the 252 code bytes.
  Put(Wave(FormatBytes(17, 1, 11025, 5600, 256, 4, {2, 0, 0xF9, 0x01}), samples), kWave);
  CKGMovieFile movie(kPath);
  movie.ImportSoundTrack(kWave);
  Parsed p = Parse(Get());
  const Bytes& record = p.items[10];
  EXPECT_EQ(win16::bytes::GetU16(&record[8]), 8);  // 4 bits are recorded as 8
  EXPECT_EQ(GetU32(&record[12]), 1u);
  const Bytes& codes = p.items[11];
  ASSERT_EQ(codes.size(), samples.size());
  EXPECT_EQ(codes[0], 0x34);
  EXPECT_EQ(codes[2], 5);
  EXPECT_EQ(codes[4], 0x21);
  EXPECT_EQ(codes[255], 0xBA);
  // Bytes 256 to 259 are the second block's head. A swap that took the samples for one long run of
  // codes would make this 0x65.
  EXPECT_EQ(codes[256], 0x56);
  EXPECT_EQ(codes[260], 0xC9);
  // Offset 512 starts the partial block, so 516 is its first code byte and is swapped like the
  // others.
  EXPECT_EQ(codes[516], 0xF0);
  Valid(movie);
}

// The import has to pair format and data through the id inside the format record, since the order
// in the source's directory says nothing about which belong together.
TEST_F(MovieEditTest, SoundFromAMovieBringsEveryStretchWithItsOwnData) {
  // Two stretches whose data items stand in the other order; the second
  // began at 30 s.
  TestMovie source;
  source.flags = MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE;
  source.length = 35000;
  source.items = {{DIR_CLIP_HEADER, 1, ClipHeader(0, 0, 0, 0), 0, 20000},
                  {DIR_SOUND_DATA, 21, Filler(300, 21)},
                  {DIR_SOUND_FORMAT, 10, SoundFormat(11025, 8, 1, kCompressionNoneChars, 20), 0, 4000},
                  {DIR_SOUND_FORMAT, 11, SoundFormat(22050, 16, 2, 7, 21), 30000, 5000},
                  {DIR_SOUND_DATA, 20, Filler(200, 20)}};
  Put(source, kSource);
  Put(PictureOnly());
  CKGMovieFile movie(kPath);
  movie.ImportSoundTrack(kSource);

  Parsed p = Parse(Get());
  ASSERT_EQ(p.dir.size(), 11u);
  std::vector<WORD> types = p.Types();
  // Each stretch arrives as a format entry followed at once by its data, whatever the order in the
  // source, with ids handed out in the same sequence: 10 and 11, then 12 and 13.
  EXPECT_EQ((std::vector<WORD>(types.end() - 4, types.end())),
            (std::vector<WORD>{DIR_SOUND_FORMAT, DIR_SOUND_DATA, DIR_SOUND_FORMAT, DIR_SOUND_DATA}));
  // 11025 Hz, 8 bits, mono, uncompressed, naming 11; then 22050 Hz,
  // 16 bits, stereo, an unknown codec, naming 13.
  EXPECT_EQ(p.items[10], (Bytes{0, 0, 0, 0, 0, 0, 0x11, 0x2B, 8, 0, 1, 0, 0, 0, 0, 0, 11, 0, 0, 0}));
  // The source's compression 7 is not a known code and becomes 0xFFFFFFFF; the first stretch,
  // stored with kCompressionNoneChars, arrives as 0.
  EXPECT_EQ(p.items[12], (Bytes{0, 0, 0, 0, 0, 0, 0x22, 0x56, 16, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 13, 0, 0, 0}));
  // Item 11 must hold the 200 bytes of source item 20 and item 13 the 300 of source item 21;
  // pairing by position would exchange them.
  EXPECT_EQ(p.items[11], Filler(200, 20));
  EXPECT_EQ(p.items[13], Filler(300, 21));
  EXPECT_EQ(p.Find(10)->startTime, 0u);
  EXPECT_EQ(p.Find(10)->duration, 4000u);
  EXPECT_EQ(p.Find(12)->startTime, 30000u);
  EXPECT_EQ(p.Find(12)->duration, 5000u);
  // The second stretch keeps its start, so 30000 + 5000 outlasts the movie's own clip and the
  // length grows from 9000.
  EXPECT_EQ(p.header.length, 35000u);
  Valid(movie);
}

// Tells apart an import with nothing to do, which returns quietly, from a source that cannot be
// used, which throws KGERR_BAD_FILE.
TEST_F(MovieEditTest, SoundImportsThatAreRefusedOrDoNothing) {
  Put(SoundOnly(), kSource);
  // Into a movie with sound: nothing.
  Put(FullMovie());
  Bytes before = Get();
  CKGMovieFile withSound(kPath);
  withSound.ImportSoundTrack(kSource);
  EXPECT_EQ(Get(), before);

  // Sources that must be refused. The record stores the rate in 16 bits, so 96000 cannot be held;
  // the limit is 65535.
  struct Case {
    const char* name;
    Bytes source;
  } cases[] = {
      {"movie without sound", PictureOnly().Build()},
      {"no movie nor WAVE", Filler(3000, 1)},
      {"rate beyond 16 bits", Wave(FormatBytes(1, 1, 96000, 96000, 1, 8), Filler(100, 1))},
      {"empty WAVE data, no movie", Wave(FormatBytes(1, 1, 11025, 11025, 1, 8), {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.source, kSource);
    Put(PictureOnly());
    before = Get();
    CKGMovieFile movie(kPath);
    EXPECT_EQ(KgCode([&] { movie.ImportSoundTrack(kSource); }), KGERR_BAD_FILE);
    // The source must be judged before the first write to the movie: a refusal leaves the bytes as
    // they were and the movie closed.
    EXPECT_EQ(Get(), before);
    EXPECT_FALSE(movie.IsOpen());
  }
  // A movie that is not loadable itself.
  Put(Filler(100, 2));
  CKGMovieFile broken(kPath);
  EXPECT_EQ(KgCode([&] { broken.ImportSoundTrack(kSource); }), KGERR_BAD_FILE);
}

// ---- Importing pictures --------------------------------------------------------

TEST_F(MovieEditTest, PictureTrackArrivesWithNewIdsAndTheSourcesDisplaySize) {
  Put(FullMovie(), kSource);
  Put(SoundOnly());
  Bytes before = Get();
  CKGMovieFile movie(kPath);
  movie.ImportPictureTrack(kSource);

  Parsed p = Parse(Get());
  Parsed src = Parse(Get(kSource));
  ASSERT_EQ(p.dir.size(), 7u);
  // The last picture entry of the source is its thumbnail.
  std::vector<WORD> types = p.Types();
  // The source has both a preview and a thumbnail, yet one picture item is brought along. The
  // preview is left behind.
  EXPECT_EQ((std::vector<WORD>(types.begin() + 3, types.end())),
            (std::vector<WORD>{DIR_CLIP_HEADER, DIR_INITIAL_STATE, DIR_RECORD_STREAM, DIR_THUMBNAIL}));
  EXPECT_EQ(p.dir[3].itemId, 4u);
  EXPECT_EQ(p.dir[3].duration, 9000u);
  const Bytes& clip = p.items[4];
  // The four id fields take bytes 78 to 93. They now name items 5, 6 and 7; the play segment, 44
  // in the source, becomes 0.
  EXPECT_EQ(GetU32(&clip[78]), 5u);
  EXPECT_EQ(GetU32(&clip[82]), 6u);
  EXPECT_EQ(GetU32(&clip[86]), 7u);
  EXPECT_EQ(GetU32(&clip[90]), 0u);
  Bytes rest = clip, srcRest = src.items[1];
  // The id fields are blanked in both copies, so that the comparison covers the other 86 of the
  // header's 102 bytes.
  for (Bytes* b : {&rest, &srcRest}) std::fill(b->begin() + 78, b->begin() + 94, 0);
  EXPECT_EQ(rest, srcRest);
  EXPECT_EQ(p.items[5], src.items[2]);
  EXPECT_EQ(p.items[6], src.items[3]);
  EXPECT_EQ(p.items[7], src.items[9]);
  // Clip header, initial state, record stream and thumbnail, then 88 bytes for four directory
  // entries of 22.
  EXPECT_EQ(Get().size(), before.size() + 102 + 300 + 700 + 200 + 88);
  EXPECT_EQ(p.header.displayWidth, 640);
  EXPECT_EQ(p.header.displayHeight, 480);
  EXPECT_EQ(p.header.flags, MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE);
  // The clip runs to 9000 and the movie's own sound to 4000, so the length is the clip's end.
  EXPECT_EQ(p.header.length, 9000u);
  Valid(movie);
  CKGMovieFile again(kPath);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.GetDisplayWidth(), 640);
}

// A source without a usable picture brings three items, but the file still grows by four directory
// entries, the last of them unused.
TEST_F(MovieEditTest, PictureTrackWithoutAPictureKeepsTheRoomOfFourEntries) {
  TestMovie source = FullMovie();
  source.items.back().data.clear();  // an empty thumbnail does not count
  std::erase_if(source.items, [](const Item& i) { return i.type == DIR_PREVIEW; });
  Put(source, kSource);
  Put(SoundOnly());
  Bytes before = Get();
  CKGMovieFile movie(kPath);
  movie.ImportPictureTrack(kSource);
  Bytes after = Get();
  Parsed p = Parse(after);
  ASSERT_EQ(p.dir.size(), 6u);
  // The 88 bytes are four slots of 22, although the directory grows by three entries. No picture
  // bytes are added.
  EXPECT_EQ(after.size(), before.size() + 102 + 300 + 700 + 88);
  // No picture: no id that a later item could take.
  EXPECT_EQ(GetU32(&p.items[4][86]), 0u);
  // The unused slot lies after the directory, at the very end of the file, and is filled with
  // zeros.
  EXPECT_EQ(Bytes(after.end() - 22, after.end()), Bytes(22, 0));
  Valid(movie);
  // The room stays unused through later edits.
  movie.WriteInfoRecord("X", "Y");
  movie.RemoveSoundTrack();
  Valid(movie);
}

// An existing picture track makes the import a quiet no-op, an unusable source gives
// KGERR_BAD_FILE, and a source that is not there gives a file exception.
TEST_F(MovieEditTest, PictureImportsThatAreRefusedOrDoNothing) {
  Put(FullMovie(), kSource);
  Put(FullMovie());
  Bytes before = Get();
  CKGMovieFile withPicture(kPath);
  withPicture.ImportPictureTrack(kSource);
  EXPECT_EQ(Get(), before);

  TestMovie noStream = FullMovie();
  std::erase_if(noStream.items, [](const Item& i) { return i.type == DIR_RECORD_STREAM; });
  TestMovie shortClip = FullMovie();
  // At 60 bytes the clip header ends before the id fields at 78, so there are no ids to follow or
  // rewrite.
  shortClip.items[0].data.resize(60);
  for (const TestMovie& source : {noStream, shortClip, SoundOnly()}) {
    Put(source, kSource);
    Put(SoundOnly());
    before = Get();
    CKGMovieFile movie(kPath);
    EXPECT_EQ(KgCode([&] { movie.ImportPictureTrack(kSource); }), KGERR_BAD_FILE);
    EXPECT_EQ(Get(), before);
  }
  // A source that does not open is a file error.
  Put(SoundOnly());
  CKGMovieFile movie(kPath);
  bool fileError = false;
  // Caught here and not through KgCode, which would turn a file exception into -1 and so make it
  // look like no exception at all.
  try {
    movie.ImportPictureTrack("C:\\NOWHERE.KGM");
  } catch (CException* e) {
    fileError = e->IsKindOf(RUNTIME_CLASS(CFileException));
    e->Delete();
  }
  EXPECT_TRUE(fileError);
}

// ---- The finishing edits ---------------------------------------------------------

TEST_F(MovieEditTest, VersionOneMarksEveryFormatRecordUncompressed) {
  TestMovie m = FullMovie();
  Bytes second = SoundFormat(8000, 16, 2, 1, 31);
  second[0] = 0xEE;  // a reserved byte as stored
  m.items.push_back({DIR_SOUND_FORMAT, 30, second, 1000, 500});
  m.items.push_back({DIR_SOUND_DATA, 31, Filler(40, 9)});
  Put(m);
  Bytes before = Get();
  CKGMovieFile movie(kPath);
  movie.SetVersion("KGMOVv1.0");
  Bytes after = Get();
  Parsed p = Parse(after);
  EXPECT_EQ(p.header.Magic(), "KGMOVv1.0");
  for (DWORD id : {4u, 30u}) {
    Bytes expected = Parse(before).items[id];
    // The field is the 4 bytes at offset 12. The rest of the record has to stay, including the odd
    // reserved byte, so the edit patches the stored bytes and does not write a fresh record.
    std::copy_n("NONE", 4, expected.begin() + 12);
    EXPECT_EQ(p.items[id], expected) << id;
  }
  EXPECT_EQ(GetU32(&p.items[30][16]), 31u);
  EXPECT_EQ(after.size(), before.size());
  Valid(movie);

  movie.SetVersion("KGMOVv2.0");
  Bytes v2 = Get();
  EXPECT_EQ(Parse(v2).header.Magic(), "KGMOVv2.0");
  // Everything behind the 40-byte header is the same as after version 1, so the compression that
  // version 1 replaced does not come back.
  EXPECT_TRUE(std::equal(after.begin() + 40, after.end(), v2.begin() + 40));
  // Neither name is accepted as a version: the call returns without an exception and the file
  // keeps version 2.
  movie.SetVersion("QWIX3.0");
  movie.SetVersion("KGMOVv3.0");
  EXPECT_EQ(Get(), v2);
}

// Writing the info replaces the author and the company and puts them first; the other sub-records
// follow in their old order, with the end tag last.
TEST_F(MovieEditTest, InfoRecordKeepsOneAuthorAndOneCompany) {
  // Tags the writer does not touch stay: captions shown and an unknown one.
  Bytes info = WriteInfoSubRecord(INFO_CAPTIONS_SHOWN, "\x01\x00", 2);
  Bytes unknown = WriteInfoSubRecord(9, "abcdefghij", 10);
  Bytes author = WriteInfoTextSubRecord(INFO_AUTHOR, "Gammal");
  Bytes end = WriteInfoSubRecord(INFO_END, nullptr, 0);
  info.insert(info.begin(), author.begin(), author.end());
  info.insert(info.end(), unknown.begin(), unknown.end());
  info.insert(info.end(), end.begin(), end.end());
  TestMovie m = FullMovie();
  m.items[6].data = info;
  Put(m);
  CKGMovieFile movie(kPath);
  // The first write makes the record longer and the second shorter, so the items behind it are
  // moved both ways, and neither the old author nor the first new one may remain.
  movie.WriteInfoRecord("Ny f\xF6rfattare", "F\xF6retag AB");
  movie.WriteInfoRecord("Bo", "Kinoglyph AB");

  Parsed p = Parse(Get());
  Bytes expected = WriteInfoTextSubRecord(INFO_AUTHOR, "Bo");
  for (const Bytes& part : {WriteInfoTextSubRecord(INFO_COMPANY, "Kinoglyph AB"),
                            WriteInfoSubRecord(INFO_CAPTIONS_SHOWN, "\x01\x00", 2), unknown, end})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(p.items[7], expected);
  EXPECT_EQ(p.Find(7)->size, expected.size());
  // Items behind the record moved with it.
  EXPECT_EQ(p.items[8], Filler(150, 8));
  EXPECT_EQ(p.items[9], Filler(200, 9));
  Valid(movie);
  CKGMovieFile again(kPath);
  CString text;
  again.GetAuthor(text);
  EXPECT_EQ(text.str(), "Bo");
  again.GetCompany(text);
  EXPECT_EQ(text.str(), "Kinoglyph AB");
  EXPECT_EQ(again.GetCaptionsShown(), 1);
}

TEST_F(MovieEditTest, InfoRecordIsMadeWhenTheMovieHasNone) {
  TestMovie m = FullMovie();
  std::erase_if(m.items, [](const Item& i) { return i.type == DIR_INFO; });
  Put(m);
  CKGMovieFile movie(kPath);
  // Set before the write because a record made from nothing takes the caption setting from the
  // object. With an existing record the stored sub-record would be kept instead.
  movie.SetCaptionsShown(1);
  movie.WriteInfoRecord("Bo", "AB");
  Parsed p = Parse(Get());
  ASSERT_EQ(p.Count(DIR_INFO), 1u);
  // The 28 is four sub-record heads of 6 bytes for author, company, captions and end, a zero after
  // each text, and the 2-byte caption value. The two 2s are the texts themselves.
  EXPECT_EQ(p.dir.back(), (DirectoryEntry{DIR_INFO, 10, p.dir.back().offset, 2 + 2 + 28, kNoTime, kNoTime}));
  EXPECT_EQ(p.items[10], WriteInfoRecord({"Bo", "AB", 1}));
  Valid(movie);
}

// Loading is more lenient than editing: the reader may run on past the end of the entry, but an
// edit must not rebuild a record whose own bytes are incomplete.
TEST_F(MovieEditTest, MalformedInfoRecordIsRefusedAndNothingChanges) {
  // Both load, because the bytes behind the entry complete the record; the
  // entry itself is not whole.
  Bytes runsPast = WriteInfoTextSubRecord(INFO_AUTHOR, "Anna");
  runsPast.resize(runsPast.size() - 2);  // the entry ends inside the author text
  Bytes noEnd = WriteInfoRecord({"Anna", "AB", 0});
  noEnd.resize(noEnd.size() - 6);  // the end tag lies behind the entry
  for (const Bytes& record : {runsPast, noEnd}) {
    TestMovie m = FullMovie();
    m.items[6].data = record;
    // What follows completes the record for the reader.
    Bytes completion = record == runsPast ? Bytes{'a', 0} : Bytes{};
    Bytes tail = WriteInfoSubRecord(INFO_END, nullptr, 0);
    completion.insert(completion.end(), tail.begin(), tail.end());
    // Build lays items out in list order with no gaps, so index 7 puts these bytes directly behind
    // the info record. After "Ann" they supply the missing letter and zero, and then the end tag.
    m.items.insert(m.items.begin() + 7, Item{DIR_STAGE_ARROW, 20, completion, 0, 10});
    Put(m);
    Bytes before = Get();
    CKGMovieFile movie(kPath);
    ASSERT_TRUE(movie.Load());
    EXPECT_EQ(KgCode([&] { movie.WriteInfoRecord("Bo", "AB"); }), KGERR_BAD_FILE);
    EXPECT_EQ(Get(), before);
    CString text;
    // The refused write must not reach the cached values either.
    movie.GetAuthor(text);
    EXPECT_EQ(text.str(), "Anna");
  }
}

// The first call makes room for a block of fixed size right behind the header, and the second
// overwrites that block in place, so the file grows once.
TEST_F(MovieEditTest, DescriptionBlockIsInsertedOnce) {
  TestMovie m = FullMovie();
  // With the flag cleared, Build leaves the block out, although the description text is still set.
  m.flags &= ~MOVIE_FLAG_DESCRIPTION;
  Put(m);
  Bytes before = Get();
  Parsed old = Parse(before);
  CKGMovieFile movie(kPath);
  movie.SetDescription("F\xF6rsta");
  movie.SetDescription("Andra texten");
  Bytes after = Get();
  EXPECT_EQ(after.size(), before.size() + 520);
  Parsed p = Parse(after);
  EXPECT_TRUE(p.header.flags & MOVIE_FLAG_DESCRIPTION);
  EXPECT_EQ(p.header.directoryOffset, old.header.directoryOffset + 520);
  // Inserting at offset 40 pushes each item back by 520, so each directory offset has to rise by
  // the same amount to still find its data.
  for (size_t i = 0; i < p.dir.size(); ++i) EXPECT_EQ(p.dir[i].offset, old.dir[i].offset + 520);
  EXPECT_EQ(p.items, old.items);
  EXPECT_EQ(ReadDescription(std::span<const BYTE, 520>(after.data() + 40, 520)), "Andra texten");
  Valid(movie);
  CKGMovieFile again(kPath);
  CString text;
  again.GetDescription(text);
  EXPECT_EQ(text.str(), "Andra texten");
}

// Live, deleted and placeholder entries are set up together, since one new preview takes the place
// of them all.
TEST_F(MovieEditTest, PreviewReplacesEveryPreviewAndThumbnail) {
  TestMovie m = FullMovie();
  m.items.push_back({DIR_DELETED_PREVIEW, 20, Filler(30, 1)});
  m.items.push_back({DIR_PREVIEW, 21, Filler(40, 2)});
  m.items.push_back({DIR_NONE_13, 0, Filler(5, 3)});
  Put(m);
  CEImage image(8, 6, FALSE);
  ASSERT_TRUE(image.GetBitmap() != 0);
  CKGMovieFile movie(kPath);
  movie.WritePreview(image);
  Parsed p = Parse(Get());
  EXPECT_EQ(p.Count(DIR_PREVIEW), 1u);
  for (WORD t : {DIR_NONE_13, DIR_DELETED_PREVIEW, DIR_THUMBNAIL, DIR_DELETED_THUMBNAIL}) EXPECT_EQ(p.Count(t), 0u);
  const DirectoryEntry& preview = p.dir.back();
  EXPECT_EQ(preview.type, DIR_PREVIEW);
  // The old entries go before the new id is chosen, so 8 is free again, although ids up to 21 were
  // in use before the call.
  EXPECT_EQ(preview.itemId, 8u);  // the largest id left was 7
  // The item starts with the signature of a Windows bitmap file, so the preview is stored with its
  // file header.
  EXPECT_EQ(p.items[8][0], 'B');
  EXPECT_EQ(p.items[8][1], 'M');
  Valid(movie);
  CKGMovieFile again(kPath);
  ASSERT_TRUE(again.LoadPreviewPicture());
  EXPECT_EQ(again.GetPictureImage().GetWidth(), 8);
  EXPECT_EQ(again.GetPictureImage().GetHeight(), 6);

  // An image with nothing to pack is refused silently, the file unchanged.
  Bytes before = Get();
  CEImage empty;
  EXPECT_EQ(KgCode([&] { movie.WritePreview(empty); }), KGERR_SILENT);
  EXPECT_EQ(Get(), before);
}

// ---- Damaged containers, failures and the access bracket ------------------------

TEST_F(MovieEditTest, OverlappingBlocksAreRefusedBeforeAnyChange) {
  Bytes file = FullMovie().Build();
  Parsed p = Parse(file);
  // The stage object's block reaches into the info record's.
  std::vector<DirectoryEntry> dir = p.dir;
  // The rectangle grows from 78 to 88 bytes in the directory alone, so its last 10 are the info
  // record's first 10. The directory keeps its size and can be written back in place.
  dir[5].size += 10;
  Bytes d = WriteDirectory(dir);
  std::copy(d.begin(), d.end(), file.begin() + p.header.directoryOffset);
  Put(file);
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  // Includes an edit that would merely retype entries, so the check is not limited to those that
  // move data.
  std::function<void()> edits[] = {[&] { movie.RemoveSoundTrack(); }, [&] { movie.DeletePictureTrack(); },
                                    [&] { movie.WriteInfoRecord("Bo", "AB"); }, [&] { movie.SetDescription("x"); }};
  for (auto& edit : edits) {
    EXPECT_EQ(KgCode(edit), KGERR_BAD_FILE);
    EXPECT_EQ(Get(), file);
  }
}

// An edit needs to write even though the caller holds the file open for reading, so it has to
// restore the mode and the position before it returns.
TEST_F(MovieEditTest, EditsLeaveAnOpenFileInItsModeAndPosition) {
  Put(FullMovie());
  CKGMovieFile movie(kPath);
  ASSERT_TRUE(movie.Load());
  ASSERT_TRUE(movie.OpenMode(CFile::modeRead));
  movie.Seek(123, CFile::begin);
  movie.WriteInfoRecord("Bo", "AB");
  movie.DeleteSoundTrack();
  EXPECT_TRUE(movie.IsOpen());
  EXPECT_EQ(movie.GetOpenMode(), static_cast<UINT>(CFile::modeRead));
  EXPECT_EQ(movie.GetCurrentPosition(), 123u);
  movie.Close();
  Valid(movie);
}

// The samples alone take 60000 bytes, three times the limit, so the write fails partway through
// the import.
TEST_F(MovieEditTest, AFullDiskStopsTheEditWithAFileErrorAndTheFileClosed) {
  Put(PictureOnly());
  Put(Wave(FormatBytes(1, 1, 11025, 11025, 1, 8), Filler(60000, 1)), kWave);
  CKGMovieFile movie(kPath);
  // Loaded before the limit is set, so that the failure comes from the import itself.
  ASSERT_TRUE(movie.Load());
  win16::faults::SetWriteLimit(20000);
  bool fileError = false;
  try {
    movie.ImportSoundTrack(kWave);
  } catch (CException* e) {
    fileError = e->IsKindOf(RUNTIME_CLASS(CFileException));
    e->Delete();
  }
  // Stands after the try block, so the limit is reset whether or not the import threw.
  win16::faults::SetWriteLimit(0);
  EXPECT_TRUE(fileError);
  // The import opened the file itself and has to close it when the exception passes through.
  EXPECT_FALSE(movie.IsOpen());
}

// ---- A movie inside a standalone program -------------------------------------

class StandaloneEditTest : public MovieEditTest {
 protected:
  // Lays the program out as the player with its own trailer records, the movie, the three module
  // records once more, and last a record with the movie's start and size. Loading has to find the
  // movie through the records at the end.
  void SetUp() override {
    Bytes player = testing::StandInPlayer();
    start_ = static_cast<DWORD>(player.size());
    Bytes movie = FullMovie().Build();
    Bytes file = player;
    file.insert(file.end(), movie.begin(), movie.end());
    testing::AppendRecord(file, 1000, 500, "TB2RPdll");
    testing::AppendRecord(file, 1500, 400, "SNDDLLok");
    testing::AppendRecord(file, 1900, 300, "CMP1_DLL");
    testing::AppendRecord(file, start_, static_cast<DWORD>(movie.size()), kMovieTrailerTag);
    Put(file, kProgram);
    player_ = player;
  }
  static constexpr char kProgram[] = "C:\\PROGRAM.EXE";
  DWORD start_ = 0;
  Bytes player_;
};

// Runs the edits one after another on the same program file and the same object. They make the
// movie grow and shrink, while the player in front must not change and the trailer behind must
// still be readable.
TEST_F(StandaloneEditTest, EveryEditWorksAtTheMovieStart) {
  Put(Wave(FormatBytes(1, 1, 11025, 11025, 1, 8), Filler(3000, 1)), kWave);
  TestMovie pictureSource = FullMovie();
  Put(pictureSource, kSource);
  CEImage image(4, 4, FALSE);
  CKGMovieFile movie(kProgram);
  // The order matters: an import needs its track removed first, an undelete follows its delete,
  // and the retype makes a deleted twin for the purge to find.
  struct Step {
    const char* name;
    std::function<void()> edit;
  } steps[] = {
      {"purge a type", [&] { movie.PurgeType(DIR_STAGE_RECTANGLE); }},
      {"delete sound", [&] { movie.DeleteSoundTrack(); }},
      {"undelete sound", [&] { movie.UndeleteSoundTrack(); }},
      {"delete picture", [&] { movie.DeletePictureTrack(); }},
      {"undelete picture", [&] { movie.UndeletePictureTrack(); }},
      {"remove sound", [&] { movie.RemoveSoundTrack(); }},
      {"import WAVE sound", [&] { movie.ImportSoundTrack(kWave); }},
      {"remove picture", [&] { movie.RemovePictureTrack(); }},
      {"import picture", [&] { movie.ImportPictureTrack(kSource); }},
      {"retype", [&] { movie.RetypeEntries(DIR_THUMBNAIL, DIR_DELETED_THUMBNAIL); }},
      {"purge deleted", [&] { movie.PurgeDeletedTracks(); }},
      {"description", [&] { movie.SetDescription("Fristående"); }},
      {"preview", [&] { movie.WritePreview(image); }},
      {"version", [&] { movie.SetVersion("KGMOVv1.0"); }},
      {"info", [&] { movie.WriteInfoRecord("Bo", "Kinoglyph AB"); }},
      {"remove sound again", [&] { movie.RemoveSoundTrack(); }},
      {"import movie sound", [&] { movie.ImportSoundTrack(kPath); }},
  };
  // The last step takes its sound from this movie, which has to exist before the steps run.
  Put(FullMovie());
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.edit();
    Bytes file = Get(kProgram);
    // Asserted and not just expected: once the player's bytes are damaged, the results of later
    // steps mean nothing.
    ASSERT_TRUE(std::equal(player_.begin(), player_.end(), file.begin()));
    EXPECT_EQ(ContainerProblems(file), "");
    CKGMovieFile again(kProgram);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetStartOffset(), start_);
    // The object under edit keeps its cache through all the steps, so comparing it with a fresh
    // load after each one shows at once which step let it drift.
    EXPECT_EQ(again.GetDirectory(), movie.GetDirectory());
    DWORD offset = 0, length = 0;
    // The module records lie behind the movie and move with its end. Their values point into the
    // player, so they must read the same however the movie's size changes.
    again.ReadTrailerRecord("CMP1_DLL", offset, length);
    EXPECT_EQ(offset, 1900u);
    EXPECT_EQ(length, 300u);
  }
  // The last step brought the sound back, and the picture comes from the import midway. The purge
  // and the preview after it must not have taken the track away.
  EXPECT_TRUE(movie.HasSound());
  EXPECT_TRUE(movie.HasPicture());
}

}  // namespace
}  // namespace kg::movie
