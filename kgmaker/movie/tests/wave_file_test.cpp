// CKGWaveFile on real files: which files are WAVE files, what their format
// says, their durations, and the header a sound export writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "movie_builder.h"
#include "movie_file.h"
#include "session_fixture.h"
#include "wave_builder.h"
#include "wave_file.h"

namespace kg::movie {
namespace {

using testing::Bytes;
using testing::Chunk;
using testing::Filler;
using testing::FormatBytes;
using testing::PcmWave;
using testing::Riff;
using testing::Wave;

// The reading tests write WAVE files into the session, from raw bytes or from chunks, and ask a
// new CKGWaveFile what it makes of them. The writing tests go the other way: they create a file,
// write its header, fill in the two sizes afterwards and compare the bytes. ReadFormat reports
// whether the format could be used, but the getters also work without calling it first, as the
// duration tests show. Sizes and offsets are checked exactly, because sample data is found by
// them.
constexpr char kPath[] = "C:\\SOUND.WAV";

// Holds one wave object at a time and uses one default path, so each Put replaces the file of the
// case before it.
class WaveFileTest : public win16::testing::SessionTest {
 protected:
  void Put(const Bytes& bytes, const char* path = kPath) {
    session.WriteFile(path, std::string(bytes.begin(), bytes.end()));
  }
  Bytes Get(const char* path = kPath) {
    std::string s = session.ReadFile(path);
    return Bytes(s.begin(), s.end());
  }
  // Only sets the path; the file itself is opened when something is read. A new object each time
  // means no format is left over from the last case. The returned reference dies at the next Open.
  CKGWaveFile& Open(const char* path = kPath) {
    wave_ = std::make_unique<CKGWaveFile>();
    wave_->SetPath(path, FALSE);
    return *wave_;
  }
  std::unique_ptr<CKGWaveFile> wave_;
};

// The bytes are typed out rather than built, so a mistake in the chunk builder cannot hide here.
// The RIFF size of 40 is 4 for "WAVE", 24 for the format chunk and 12 for the data chunk; the
// samples start at 12 + 24 + 8 = 44.
TEST_F(WaveFileTest, HandBuiltPcmFileIsReadFromItsBytes) {
  // "RIFF", 40, "WAVE", "fmt ", 16, PCM mono 11025 Hz 11025 bytes/s align 1
  // 8 bits, "data", 4, four samples.
  const Bytes file = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                      1,   0,   1,   0,   0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0,
                      'd', 'a', 't', 'a', 4, 0, 0, 0, 0x80, 0x81, 0x7F, 0x80};
  Put(file);
  CKGWaveFile& wave = Open();
  EXPECT_TRUE(wave.IsWaveFile());
  ASSERT_TRUE(wave.ReadFormat());
  EXPECT_EQ(wave.GetSampleRate(), 11025u);
  EXPECT_EQ(wave.GetSampleBits(), 8);
  EXPECT_EQ(wave.GetChannels(), 1);
  EXPECT_EQ(wave.GetDataLength(), 4u);
  EXPECT_EQ(wave.GetDataOffset(), 44u);
  EXPECT_EQ(wave.GetCompressionType(), 0);
  // Reading the format closes the file again.
  EXPECT_FALSE(wave.IsOpen());
}

// There are two levels. IsWaveFile needs a RIFF form of type WAVE with a format chunk and data
// that is not empty. ReadFormat also needs at least 16 format bytes, a byte rate and channels
// other than zero, and data that ends within the file: a size of 101 over 100 samples fails.
TEST_F(WaveFileTest, WhatCountsAsAUsableWaveFile) {
  const Bytes pcm = FormatBytes(1, 1, 11025, 11025, 1, 8);
  const Bytes samples = Filler(100, 3);
  struct Case {
    const char* name;
    Bytes file;
    bool isWave;
    bool readable;
    DWORD dataOffset;
  } cases[] = {
      {"good", Wave(pcm, samples), true, true, 44},
      {"RIFF but not WAVE", Riff("AVI ", {{"fmt ", pcm, {}}, {"data", samples, {}}}), false, false, 0},
      {"empty data", Wave(pcm, {}), false, false, 0},
      {"no fmt chunk", Riff("WAVE", {{"data", samples, {}}}), false, false, 0},
      {"extra chunk before data",
       Riff("WAVE", {{"fmt ", pcm, {}}, {"fact", {1, 2, 3}, {}}, {"data", samples, {}}}), true, true, 56},
      {"format of 14 bytes", Wave(Bytes(pcm.begin(), pcm.begin() + 14), samples), true, false, 0},
      {"no bytes per second", Wave(FormatBytes(1, 1, 11025, 0, 1, 8), samples), true, false, 0},
      {"no channels", Wave(FormatBytes(1, 0, 11025, 11025, 1, 8), samples), true, false, 0},
      {"data past the end", Riff("WAVE", {{"fmt ", pcm, {}}, {"data", samples, 101}}), true, false, 0},
      {"not RIFF at all", Filler(60, 1), false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.file);
    CKGWaveFile& wave = Open();
    EXPECT_EQ(wave.IsWaveFile(), c.isWave);
    EXPECT_EQ(wave.ReadFormat(), c.readable);
    // The extra chunk has 3 bytes, padded to 4, after its 8-byte header, which moves the data from
    // 44 to 56.
    EXPECT_EQ(wave.GetDataOffset(), c.dataOffset);
    // A failed read leaves the numbers at zero but the compression type at -1, because 0 already
    // means PCM.
    if (!c.readable) {
      EXPECT_EQ(wave.GetSampleRate(), 0u);
      EXPECT_EQ(wave.GetDuration(), 0);
      EXPECT_EQ(wave.GetCompressionType(), -1);
    }
  }

  // Neither a directory nor a missing file is a WAVE file.
  std::filesystem::create_directory(session.Host("C:\\SOUNDS.WAV"));
  EXPECT_FALSE(Open("C:\\SOUNDS.WAV").IsWaveFile());
  EXPECT_FALSE(Open("C:\\SOUNDS.WAV").ReadFormat());
  EXPECT_FALSE(Open("C:\\MISSING.WAV").ReadFormat());
}

// Type 0 is PCM, 1 IMA ADPCM, 2 TrueSpeech, 3 L&H and -1 a format that cannot be decoded. IMA
// counts only as mono at 11,025 Hz in 256-byte blocks, with 505 samples a block where the extra
// bytes state it.
TEST_F(WaveFileTest, FormatTagsAndTheImaLayoutsThatCanBeDecoded) {
  // Two extra bytes follow, and they hold 0x01F9 = 505 samples a block: one in the block's 4-byte
  // header and two in each of the other 252 bytes.
  const Bytes ima505 = {2, 0, 0xF9, 0x01};
  struct Case {
    const char* name;
    Bytes format;
    SHORT type;
    WORD bits;
  } cases[] = {
      {"PCM", FormatBytes(1, 2, 22050, 88200, 4, 16), 0, 16},
      {"IMA ADPCM", FormatBytes(17, 1, 11025, 5600, 256, 4, ima505), 1, 8},
      {"IMA ADPCM without extra bytes", FormatBytes(17, 1, 11025, 5600, 256, 4), 1, 8},
      {"IMA ADPCM stereo", FormatBytes(17, 2, 11025, 11100, 512, 4, {2, 0, 0xF9, 0x01}), -1, 8},
      {"IMA ADPCM at 22,050 Hz", FormatBytes(17, 1, 22050, 11100, 256, 4, ima505), -1, 8},
      {"IMA ADPCM in 512-byte blocks", FormatBytes(17, 1, 11025, 5550, 512, 4, {2, 0, 0xF9, 0x03}), -1, 8},
      {"IMA ADPCM with 1017 samples a block", FormatBytes(17, 1, 11025, 5600, 256, 4, {2, 0, 0xF9, 0x03}), -1, 8},
      {"TrueSpeech", FormatBytes(34, 1, 8000, 1067, 32, 1), 2, 1},
      {"L&H", FormatBytes(36, 1, 11025, 600, 12, 16), 3, 16},
      {"MS ADPCM", FormatBytes(2, 1, 11025, 5600, 256, 4), -1, 8},
      {"tag 0xFFFE", FormatBytes(0xFFFE, 1, 11025, 11025, 1, 8), -1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(Wave(c.format, Filler(512, 1)));
    CKGWaveFile& wave = Open();
    // An undecodable format is still read successfully; callers must look at the compression type
    // to tell. Formats with 4-bit samples report 8 bits.
    ASSERT_TRUE(wave.ReadFormat());
    EXPECT_EQ(wave.GetCompressionType(), c.type);
    EXPECT_EQ(wave.GetSampleBits(), c.bits);
  }
  // A rate beyond 16 bits is reported whole.
  Put(Wave(FormatBytes(1, 1, 96000, 96000, 1, 8), Filler(10, 1)));
  EXPECT_EQ(Open().GetSampleRate(), 96000u);
}

// Hundredths of a second are cut to a whole number, then rounded to tenths: 1,100 bytes give 9,
// and (9 + 5) / 10 = 1.
TEST_F(WaveFileTest, DurationInRoundedTenths) {
  struct Case {
    DWORD bytes;
    LONG tenths;
  } cases[] = {{11025, 10}, {1100, 1}, {1103, 1}, {1, 0}, {16538, 15}};
  for (const Case& c : cases) {
    Put(PcmWave(Bytes(c.bytes, 0x80)));
    EXPECT_EQ(Open().GetDuration(), c.tenths) << c.bytes;
  }
}

TEST_F(WaveFileTest, DurationOfA30MegabyteFileDoesNotOverflow) {
  // 30,000,000 x 100 does not fit in 32 bits.
  constexpr DWORD kBytes = 30000000;
  Bytes head = Riff("WAVE", {{"fmt ", FormatBytes(1, 1, 11025, 11025, 1, 8), {}}, {"data", {}, kBytes}});
  Put(head);
  // Extends the file to the size its header claims without building the samples in memory. Left
  // short, the data would run past the end and ReadFormat would refuse it.
  std::filesystem::resize_file(session.Host(kPath), head.size() + kBytes);
  CKGWaveFile& wave = Open();
  ASSERT_TRUE(wave.ReadFormat());
  EXPECT_EQ(wave.GetDataLength(), kBytes);
  EXPECT_EQ(wave.GetDuration(), 27211);  // 272,108 + 5, / 10
}

TEST_F(WaveFileTest, DurationSaturatesForTheLongestFiles) {
  // Two gigabytes at one byte a second; positions are signed 32 bits.
  constexpr DWORD kBytes = 0x7FFF0000u;
  // At one byte a second the data lasts 2,147,418,112 seconds, and ten times that exceeds a signed
  // 32-bit number, so the result stops at the largest one. With its 44 header bytes the file still
  // stays below 2 GB.
  Bytes head = Riff("WAVE", {{"fmt ", FormatBytes(1, 1, 1, 1, 1, 8), {}}, {"data", {}, kBytes}});
  Put(head);
  std::filesystem::resize_file(session.Host(kPath), head.size() + kBytes);
  EXPECT_EQ(Open().GetDuration(), 0x7FFFFFFF);
}

// ---- Writing -----------------------------------------------------------------

class WaveExportTest : public WaveFileTest {
 protected:
  // An uncompressed 22,050 Hz 16-bit stereo movie.
  void PutMovie() {
    testing::TestMovie m;
    m.flags = MOVIE_FLAG_SOUND;
    m.length = 1000;
    // The format's last argument, 2, is the number of the sound data item in the next line.
    m.items = {{DIR_SOUND_FORMAT, 1, testing::SoundFormat(22050, 16, 2, kCompressionNoneChars, 2), 0, 1000},
               {DIR_SOUND_DATA, 2, Filler(40, 1)}};
    Bytes b = m.Build();
    session.WriteFile("C:\\FILM.KGM", std::string(b.begin(), b.end()));
  }
  // A new file with the header of the type, then the data sizes set.
  Bytes Export(WORD type, CKGMovieFile* movie, DWORD riffSize, DWORD dataSize, DWORD* riffEnd, DWORD* dataEnd) {
    // The type picks the format to write. With a null movie the reference format is used; type 0
    // with a movie takes the movie's.
    CKGWaveFile wave(type);
    wave.SetPath(kPath, FALSE);
    EXPECT_TRUE(wave.OpenNew(CFile::modeReadWrite | CFile::shareExclusive));
    wave.WriteHeader(movie);
    DWORD afterHeader = wave.GetCurrentPosition();
    // The header ends at the end of the file, so samples can be written straight after it.
    EXPECT_EQ(afterHeader, wave.GetLength());
    // Both size setters leave the position just behind the field they wrote, so a caller with more
    // samples to write must seek to the end first.
    wave.SetRiffSize(riffSize);
    *riffEnd = wave.GetCurrentPosition();
    wave.SetDataSize(dataSize);
    *dataEnd = wave.GetCurrentPosition();
    wave.Close();
    return Get();
  }
};

// The two sizes are made-up values with four different bytes each, so a wrong byte order or a
// swapped field shows.
TEST_F(WaveExportTest, UncompressedHeaderTakesTheMoviesFormat) {
  PutMovie();
  CKGMovieFile movie("C:\\FILM.KGM");
  DWORD riffEnd = 0, dataEnd = 0;
  Bytes file = Export(0, &movie, 0x11223344, 0x55667788, &riffEnd, &dataEnd);
  // Stereo 16 bits: a block of 4 bytes, 88,200 bytes a second.
  const Bytes expected = {'R', 'I', 'F', 'F', 0x44, 0x33, 0x22, 0x11, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                          16,  0,   0,   0,   1,    0,    2,    0,    0x22, 0x56, 0, 0, 0x88, 0x58, 0x01, 0,
                          4,   0,   16,  0,   'd',  'a',  't',  'a',  0x88, 0x77, 0x66, 0x55};
  EXPECT_EQ(file, expected);
  EXPECT_EQ(riffEnd, 8u);
  EXPECT_EQ(dataEnd, 44u);
}

TEST_F(WaveExportTest, EachTypeWritesItsReferenceFormat) {
  struct Case {
    WORD type;
    DWORD formatSize;
  } cases[] = {{0, 16}, {1, 20}, {2, 50}, {3, 16}, {9, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DWORD riffEnd = 0, dataEnd = 0;
    Bytes file = Export(c.type, nullptr, 0, 0x0A0B0C0D, &riffEnd, &dataEnd);
    // 12 bytes of RIFF form, an 8-byte chunk header, the format, and 8 bytes of data header: 44
    // for a 16-byte format, 78 for one of 50.
    ASSERT_EQ(file.size(), 28 + c.formatSize);
    EXPECT_EQ(win16::bytes::GetU32(&file[16]), c.formatSize);
    // Type 9 lies beyond the table and falls back to entry 0, the uncompressed format.
    const ReferenceWaveFormat& ref = kReferenceWaveFormats[c.type <= 3 ? c.type : 0];
    EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 20 + c.formatSize), WaveFormatBytes(ref));
    EXPECT_EQ(std::string(file.begin() + 20 + c.formatSize, file.begin() + 24 + c.formatSize), "data");
    // The data size lies at 24 + the format's size.
    EXPECT_EQ(win16::bytes::GetU32(&file[24 + c.formatSize]), 0x0A0B0C0Du);
    EXPECT_EQ(dataEnd, 28 + c.formatSize);
  }
}

TEST_F(WaveExportTest, ExportedFileReadsBackWithItsFormat) {
  PutMovie();
  CKGMovieFile movie("C:\\FILM.KGM");
  CKGWaveFile out(0);
  out.SetPath(kPath, FALSE);
  ASSERT_TRUE(out.OpenNew(CFile::modeReadWrite));
  out.WriteHeader(&movie);
  Bytes samples = Filler(8820, 5);
  out.Write(samples.data(), static_cast<UINT>(samples.size()));
  // Must be read before the sizes are set, since SetRiffSize moves the position to 8.
  DWORD end = out.GetCurrentPosition();
  // The RIFF size leaves out its own 8-byte header: 8,864 - 8 = 8,856.
  out.SetRiffSize(end - 8);
  // Takes off the 16-byte format and the 28 bytes around it: 8,864 - 44 = 8,820, the samples
  // alone.
  out.SetDataSize(end - 16 - 28);
  out.Close();

  CKGWaveFile& wave = Open();
  ASSERT_TRUE(wave.ReadFormat());
  EXPECT_EQ(wave.GetSampleRate(), 22050u);
  EXPECT_EQ(wave.GetSampleBits(), 16);
  EXPECT_EQ(wave.GetChannels(), 2);
  EXPECT_EQ(wave.GetDataLength(), 8820u);
  EXPECT_EQ(wave.GetDuration(), 1);  // 8,820 / 88,200 s
  Bytes file = Get();
  EXPECT_EQ(Bytes(file.begin() + wave.GetDataOffset(), file.end()), samples);
}

// On a closed file the setter opens it, writes the size and closes it again. The 60 zero bytes
// hold no chunks, so the place comes from the object's type: 24 + 20 = 44 for type 1.
TEST_F(WaveExportTest, WritersLeaveAClosedFileClosed) {
  Put(Bytes(60, 0));
  CKGWaveFile wave(1);
  wave.SetPath(kPath, FALSE);
  wave.SetDataSize(1234);
  EXPECT_FALSE(wave.IsOpen());
  EXPECT_EQ(win16::bytes::GetU32(&Get()[44]), 1234u);
}

}  // namespace
}  // namespace kg::movie
