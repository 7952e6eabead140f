// The movie information texts: KGMAKER's own strings, read from a module
// built with its resource script, in Swedish and US number forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <framework/resources.h>

#include "movie_builder.h"
#include "movie_file.h"
#include "session_fixture.h"
#include "wave_file.h"

namespace kg::movie {
namespace {

using testing::Bytes;
using testing::Filler;
using testing::SoundFormat;
using testing::TestMovie;

constexpr char kPath[] = "C:\\FILM.KGM";
// Expected for a codec, author or company that is not known. The letter is the single byte 0xE4,
// and the n after it ends the hex escape.
constexpr char kUnknown[] = "Ok\xE4nt";

// Each test gets the resource module loaded and set as the framework's source of strings, with
// Swedish number forms in WIN.INI. A test that wants other forms overwrites that file.
class MovieTextsTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    std::string path = session.InstallModule("KGMKRES.DLL", "C:\\KINO");
    module_ = LoadLibrary(path.c_str());
    // Win16 LoadLibrary reports failure by a value of 32 or less, not only by 0. TearDown still
    // runs after a failure here, which is why it makes the same test before freeing.
    ASSERT_GT(module_, 32);
    AfxSetResourceHandle(module_);
    Swedish();
  }
  void TearDown() override {
    // Reset before the module is freed, so that the global resource handle does not name an
    // unloaded module.
    AfxSetResourceHandle(0);
    if (module_ > 32) FreeLibrary(module_);
  }
  void Swedish() { session.WriteFile("C:\\WINDOWS\\WIN.INI", "[intl]\r\nsDecimal=,\r\nsThousand=.\r\n"); }
  void Put(const TestMovie& m) {
    Bytes b = m.Build();
    session.WriteFile(kPath, std::string(b.begin(), b.end()));
  }

  HINSTANCE module_ = 0;
};

// The item sizes are fixed, as the byte counts expected below are worked out from them: 1,234,567
// bytes of picture, and 2,000 bytes of sound data behind a 20-byte format record.
TestMovie WithTracks(WORD flags, DWORD length) {
  TestMovie m;
  m.flags = flags;
  m.length = length;
  m.width = 640;
  m.height = 480;
  if (flags & MOVIE_FLAG_PICTURE)
    m.items.push_back({DIR_RECORD_STREAM, 1, Filler(1234567, 1)});
  if (flags & MOVIE_FLAG_SOUND) {
    // The closing 3 is the id of the sound data item added next; the 1 before it is the IMA ADPCM
    // type.
    m.items.push_back({DIR_SOUND_FORMAT, 2, SoundFormat(22050, 16, 2, 1, 3), 0, length});
    m.items.push_back({DIR_SOUND_DATA, 3, Filler(2000, 3)});
  }
  return m;
}

TEST_F(MovieTextsTest, DurationsInSecondsAndMinutes) {
  // Seconds are rounded to tenths, but the minute form is chosen from the unrounded value: 5995 is
  // below 6000 and reads "60,0 sek.", while 6000 turns into a minute. Negative values stay in
  // seconds, and -3 rounds to zero without a sign. The last case is the smallest LONG, whose sign
  // cannot simply be flipped.
  struct {
    LONG hundredths;
    const char* text;
  } cases[] = {
      {1234, "12,3 sek."},     {0, "0,0 sek."},          {5995, "60,0 sek."},
      {5996, "60,0 sek."},     {6000, "1 min. 0 sek."},  {6004, "1 min. 0 sek."},
      {12345, "2 min. 3 sek."}, {-1234, "-12,3 sek."},   {-3, "0,0 sek."},
      {-2147483647 - 1, "-21474836,5 sek."},
  };
  CKGMovieFile movie(kPath);
  for (auto c : cases) {
    // Filled beforehand to show that the text is replaced, not appended to.
    CString text = "old";
    movie.FormatDuration(c.hundredths, text);
    EXPECT_EQ(text.str(), c.text) << c.hundredths;
  }
}

TEST_F(MovieTextsTest, NumbersWithTheirUnits) {
  CKGMovieFile movie(kPath);
  CString t;
  movie.FormatByteCount(1234567, t);
  EXPECT_EQ(t.str(), "1.234.567 byte");
  movie.FormatByteCount(-1234, t);
  EXPECT_EQ(t.str(), "-1.234 byte");
  movie.FormatSampleRate(11025, t);
  EXPECT_EQ(t.str(), "11 kHz");
  movie.FormatSampleRate(22050, t);
  EXPECT_EQ(t.str(), "22 kHz");
  movie.FormatSampleBits(16, t);
  EXPECT_EQ(t.str(), "16 bitar");
  movie.FormatChannels(1, t);
  EXPECT_EQ(t.str(), "1 (mono)");
  movie.FormatChannels(2, t);
  EXPECT_EQ(t.str(), "2 (stereo)");
  movie.FormatChannels(6, t);
  // A channel count other than 1 or 2, here 6, has no name of its own.
  EXPECT_EQ(t.str(), "ingen");
}

TEST_F(MovieTextsTest, CodecNamesWithAndWithoutTheirMakers) {
  // Without the maker the blank that would separate it stays at the end of the name. 0xFFFF is
  // what a sound format record gives for a stored number above 3, and it reads the same as the
  // unlisted 7.
  struct {
    WORD type;
    const char* plain;
    const char* withMaker;
  } cases[] = {
      {0, "ingen", "ingen"},
      {1, "IMA ADPCM ", "IMA ADPCM (Sonavore)"},
      {2, "TrueSpeech ", "TrueSpeech (DSP)"},
      {3, "L&H ", "L&H (Lernout && Hauspie)"},
      {7, kUnknown, kUnknown},
      {0xFFFF, kUnknown, kUnknown},
  };
  CKGMovieFile movie(kPath);
  for (auto c : cases) {
    CString t;
    movie.FormatCompressionName(c.type, t, FALSE);
    EXPECT_EQ(t.str(), c.plain) << c.type;
    movie.FormatCompressionName(c.type, t, TRUE);
    EXPECT_EQ(t.str(), c.withMaker) << c.type;
    // The WAVE file names the types the same way.
    CKGWaveFile::FormatCompressionName(c.type, t, TRUE);
    EXPECT_EQ(t.str(), c.withMaker) << c.type;
  }
}

TEST_F(MovieTextsTest, FactsOfAMovie) {
  // The header has 640 x 480 in all four cases. The size is blank when there is no picture track,
  // and a movie of length 0 counts as empty in spite of its picture flag.
  struct {
    WORD flags;
    DWORD length;
    const char* content;
    const char* size;
  } cases[] = {
      {MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE, 5000, "ljud och bild", "640 x 480 bildpunkter"},
      {MOVIE_FLAG_SOUND, 5000, "endast ljud", ""},
      {MOVIE_FLAG_PICTURE, 5000, "endast bild", "640 x 480 bildpunkter"},
      {MOVIE_FLAG_PICTURE, 0, "ingen", ""},
  };
  for (auto c : cases) {
    Put(WithTracks(c.flags, c.length));
    CKGMovieFile movie(kPath);
    CString content, size, author, company;
    movie.GetContentText(content);
    movie.GetDisplaySizeText(size);
    movie.GetAuthor(author);
    movie.GetCompany(company);
    EXPECT_EQ(content.str(), c.content);
    EXPECT_EQ(size.str(), c.size);
    // Without an info record both are unknown.
    EXPECT_EQ(author.str(), kUnknown);
    EXPECT_EQ(company.str(), kUnknown);
  }

  Put(WithTracks(MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE, 5000));
  CKGMovieFile movie(kPath);
  CString t;
  movie.FormatPictureBytes(t);
  EXPECT_EQ(t.str(), "1.234.567 byte");
  movie.FormatSoundBytes(t);
  // The 20 bytes of the format record count as sound: 20 + 2,000.
  EXPECT_EQ(t.str(), "2.020 byte");
  // IMA ADPCM to uncompressed doubles the sound: 1,236,693 + 2,020.
  movie.FormatRecompressedSize(0, t);
  // The 1,236,693 are the whole file: a 40-byte header, three directory entries of 22 bytes, the
  // picture and the sound. The 2,020 added include the format record.
  EXPECT_EQ(t.str(), "1.238.713 byte");

  // There is no such file. The getters must still write their fallback, as t holds the byte count
  // from above.
  CKGMovieFile missing("C:\\INGEN.KGM");
  missing.GetContentText(t);
  EXPECT_EQ(t.str(), "ingen");
  missing.GetAuthor(t);
  EXPECT_EQ(t.str(), kUnknown);
  missing.GetDescription(t);
  EXPECT_EQ(t.str(), "");
  missing.FormatFileTime(t);
  EXPECT_EQ(t.str(), "");
}

// Central European time for the life of the object, without zone files.
struct FixedTimeZone {
  FixedTimeZone() {
    const char* tz = std::getenv("TZ");
    had = tz != nullptr;
    // Copied, because the pointer from getenv may not survive the setenv below.
    old = tz ? tz : "";
    // In this notation the sign is reversed: CET-1 is one hour ahead of UTC. Summer time runs from
    // the last Sunday in March to the last in October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  ~FixedTimeZone() {
    // A variable that was unset is removed again and not left behind empty.
    if (had)
      setenv("TZ", old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool had;
  std::string old;
};

TEST_F(MovieTextsTest, FileTimeAsDateTwoBlanksAndTimeWithoutSeconds) {
  FixedTimeZone zone;
  // Replaces the Swedish settings that SetUp wrote.
  session.WriteFile("C:\\WINDOWS\\WIN.INI", "");  // US defaults
  Put(WithTracks(MOVIE_FLAG_PICTURE, 100));
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(kPath, status));
  // The date falls in summer time, and the 10 seconds are there to be dropped.
  status.m_mtime = CTime(1995, 4, 3, 14, 7, 10);
  CFile::SetStatus(kPath, status);
  CKGMovieFile movie(kPath);
  CString t;
  movie.FormatFileTime(t);
  EXPECT_EQ(t.str(), "4/3/95  2:07 pm");
}

}  // namespace
}  // namespace kg::movie
