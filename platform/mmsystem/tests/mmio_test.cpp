// RIFF chunks through the multimedia file services.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "session_fixture.h"
#include "win16.h"
#include "win16/mmsystem.h"

namespace {

// Checks reading and writing of chunked files by comparing positions, sizes and whole files
// against one small WAVE image. Le32 and Fixture build that image byte by byte, independently of
// the code under test. The tests put it or an altered copy on the session's C: drive, or write the
// same chunks through the public calls and expect an identical file. In the image of 62 bytes, the
// "fmt " data starts at 20, "note" data at 44 and "data" bytes at 56.
std::string Le32(DWORD v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// A WAVE file as a movie import sees it: "fmt " of 16 bytes (PCM, mono,
// 11025 Hz, 8 bits), an odd-sized "note" chunk with its pad byte, then
// "data" with 5 samples and a pad byte.
std::string Fixture() {
  std::string fmt = std::string("\x01\x00\x01\x00", 4) + Le32(11025) + Le32(11025) +
                    std::string("\x01\x00\x08\x00", 4);
  std::string body = "WAVE" + std::string("fmt ") + Le32(16) + fmt + "note" + Le32(3) + "abc" +
                     std::string(1, '\0') + "data" + Le32(5) + "\x10\x20\x30\x40\x50" +
                     std::string(1, '\0');
  return "RIFF" + Le32(static_cast<DWORD>(body.size())) + body;
}

class MmioTest : public win16::testing::SessionTest {
 protected:
  // mmioOpen takes a non-const string, so the path is copied into one that may be written to.
  // Passing no MMIOINFO means a failure shows only as handle 0.
  HMMIO Open(const char* path, DWORD flags) {
    std::string p = path;
    return mmioOpen(p.data(), nullptr, flags);
  }
};

// Follows a reader's usual path: find the form, read the format, ascend, find the samples. The
// ascent matters, since a search starts wherever the file stands.
TEST_F(MmioTest, DescendFindsFormatAndDataAsAWaveReaderDoes) {
  session.WriteFile("C:\\SOUND\\TONE.WAV", Fixture());
  HMMIO h = Open("c:\\sound\\tone.wav", MMIO_READ);
  ASSERT_NE(h, 0);
  MMCKINFO riff{};
  riff.fccType = mmioStringToFOURCC("WAVE", 0);
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  EXPECT_EQ(riff.ckid, FOURCC_RIFF);
  // The form's data offset is 8, at the "WAVE" tag, although the position is already behind the
  // tag at 12.
  EXPECT_EQ(riff.dwDataOffset, 8u);
  MMCKINFO ck{};
  ck.ckid = mmioStringToFOURCC("fmt ", 0);
  ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(ck.cksize, 16u);
  PCMWAVEFORMAT f{};
  // Reading straight into the structure works only if PCMWAVEFORMAT has the file's 16-byte layout
  // without gaps.
  ASSERT_EQ(mmioRead(h, reinterpret_cast<HPSTR>(&f), 16), 16);
  EXPECT_EQ(f.wf.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f.wf.nSamplesPerSec, 11025u);
  EXPECT_EQ(f.wBitsPerSample, 8);
  ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
  MMCKINFO data{};
  data.ckid = mmioStringToFOURCC("data", 0);
  ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(data.cksize, 5u);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 56);  // past "note" and its pad byte
  char samples[8] = {};
  EXPECT_EQ(mmioRead(h, samples, 5), 5);
  EXPECT_STREQ(samples, "\x10\x20\x30\x40\x50");
  ASSERT_EQ(mmioAscend(h, &data, 0), MMSYSERR_NOERROR);
  // The data ends at 56 + 5 = 61, and the pad byte takes the ascent to 62, the size of the file.
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), static_cast<LONG>(Fixture().size()));
  MMCKINFO none{};
  none.ckid = mmioStringToFOURCC("LIST", 0);
  // The search begins at the end of the file, so there is no header left to read.
  EXPECT_EQ(mmioDescend(h, &none, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  // The first close removed the handle, so the second finds nothing.
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_INVALHANDLE);
}

TEST_F(MmioTest, DescendStaysInsideTheParentAndTheForm) {
  std::string f = Fixture();
  std::string other = f;
  // Offset 8 holds the form type, so the file is still a RIFF but no longer a WAVE.
  std::memcpy(other.data() + 8, "AVI ", 4);
  session.WriteFile("C:\\OTHER.RIF", other);
  HMMIO h = Open("C:\\OTHER.RIF", MMIO_READ);
  MMCKINFO riff{};
  riff.fccType = mmioStringToFOURCC("WAVE", 0);
  EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
  mmioClose(h, 0);

  // The "data" chunk lies beyond a parent that ends before it.
  session.WriteFile("C:\\T.WAV", f);
  h = Open("C:\\T.WAV", MMIO_READ);
  MMCKINFO parent{};
  parent.fccType = mmioStringToFOURCC("WAVE", 0);
  ASSERT_EQ(mmioDescend(h, &parent, nullptr, MMIO_FINDRIFF), 0u);
  // The sum is 40, so the parent ends at 8 + 40 = 48, exactly where the "data" header begins.
  // "note" is passed over and its successor is out of bounds.
  parent.cksize = 4 + 24 + 12;  // "WAVE", "fmt " and "note" only
  MMCKINFO data{};
  data.ckid = mmioStringToFOURCC("data", 0);
  EXPECT_EQ(mmioDescend(h, &data, &parent, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  mmioClose(h, 0);
}

// Builds the fixture through the chunk calls. The sizes start as 0 and are filled in by the
// ascents, innermost first.
TEST_F(MmioTest, CreatedChunksGetTheirSizesAndPadding) {
  HMMIO h = Open("C:\\OUT.WAV", MMIO_CREATE | MMIO_WRITE);
  ASSERT_NE(h, 0);
  MMCKINFO riff{};
  riff.fccType = mmioStringToFOURCC("WAVE", 0);
  ASSERT_EQ(mmioCreateChunk(h, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
  MMCKINFO ck{};
  ck.ckid = mmioStringToFOURCC("fmt", 0);  // padded with a blank
  ASSERT_EQ(mmioCreateChunk(h, &ck, 0), MMSYSERR_NOERROR);
  // The 16 format bytes follow the 12-byte RIFF header and the 8-byte chunk header, hence offset
  // 20.
  std::string fmt = Fixture().substr(20, 16);
  ASSERT_EQ(mmioWrite(h, fmt.data(), 16), 16);
  ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
  ck = MMCKINFO{};
  ck.ckid = mmioStringToFOURCC("note", 0);
  mmioCreateChunk(h, &ck, 0);
  mmioWrite(h, "abc", 3);
  ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
  // The ascent also updates the caller's structure, and the pad byte is not counted.
  EXPECT_EQ(ck.cksize, 3u);
  ck = MMCKINFO{};
  ck.ckid = mmioStringToFOURCC("data", 0);
  mmioCreateChunk(h, &ck, 0);
  mmioWrite(h, "\x10\x20\x30\x40\x50", 5);
  mmioAscend(h, &ck, 0);
  // The form is closed last, at position 62, so its size becomes 62 - 8 = 54, as in the fixture.
  ASSERT_EQ(mmioAscend(h, &riff, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(session.ReadFile("C:\\OUT.WAV"), Fixture());
}

TEST_F(MmioTest, OpenAndAccessFailures) {
  MMIOINFO info{};
  std::string missing = "C:\\NOPE.WAV";
  EXPECT_EQ(mmioOpen(missing.data(), &info, MMIO_READ), 0);
  EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
  // The directory exists, so the error has to differ from the one for a missing file.
  std::string dir = "C:\\WINDOWS";
  EXPECT_EQ(mmioOpen(dir.data(), &info, MMIO_READ), 0);
  EXPECT_EQ(info.wErrorRet, MMIOERR_CANNOTOPEN);
  session.WriteFile("C:\\R.WAV", Fixture());
  HMMIO h = Open("C:\\R.WAV", MMIO_READ);
  EXPECT_EQ(mmioWrite(h, "x", 1), -1);
  MMCKINFO ck{};
  EXPECT_EQ(mmioCreateChunk(h, &ck, 0), MMIOERR_CANNOTWRITE);
  EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
  // Four bytes before the end is position 58. Of the ten bytes then asked for only four are left,
  // and the next read gives 0.
  EXPECT_EQ(mmioSeek(h, -4, SEEK_END), static_cast<LONG>(Fixture().size()) - 4);
  char tail[4];
  EXPECT_EQ(mmioRead(h, tail, 10), 4);
  EXPECT_EQ(mmioRead(h, tail, 10), 0);
  mmioClose(h, 0);
  // The refused write and chunk creation must have left the file untouched.
  EXPECT_EQ(session.ReadFile("C:\\R.WAV"), Fixture());
}

TEST_F(MmioTest, StringToFourccPadsCutsAndUppercases) {
  EXPECT_EQ(mmioStringToFOURCC("fmt", 0), mmioFOURCC('f', 'm', 't', ' '));
  EXPECT_EQ(mmioStringToFOURCC("WAVEFORM", 0), mmioFOURCC('W', 'A', 'V', 'E'));
  EXPECT_EQ(mmioStringToFOURCC("", 0), mmioFOURCC(' ', ' ', ' ', ' '));
  // 0xE4 becomes 0xC4, which shows that the upper-casing covers the ANSI letters beyond ASCII.
  EXPECT_EQ(mmioStringToFOURCC("r\xE4v", MMIO_TOUPPER), mmioFOURCC('R', 0xC4, 'V', ' '));
}

TEST_F(MmioTest, ARiffOfUnknownLengthStillHoldsItsChunks) {
  // Streamed WAVE files leave 0xFFFFFFFF in the RIFF size; the form's end
  // is then the file's end.
  std::string f = Fixture();
  // Offset 4 is the RIFF size field.
  std::memcpy(f.data() + 4, "\xFF\xFF\xFF\xFF", 4);
  session.WriteFile("C:\\STREAM.WAV", f);
  HMMIO h = Open("C:\\STREAM.WAV", MMIO_READ);
  MMCKINFO riff{};
  riff.fccType = mmioStringToFOURCC("WAVE", 0);
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
  // The size is reported as stored; the clipping to the file happens when it is used as a bound.
  EXPECT_EQ(riff.cksize, 0xFFFFFFFFu);
  MMCKINFO data{};
  data.ckid = mmioStringToFOURCC("data", 0);
  ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), 0u);
  EXPECT_EQ(data.cksize, 5u);
  // Ascending out of the form goes to the file's end, not past it.
  EXPECT_EQ(mmioAscend(h, &riff, 0), 0u);
  // The computed end is 8 + 0xFFFFFFFF plus a pad byte, far beyond the file, so the ascent stops
  // at 62.
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), static_cast<LONG>(f.size()));
  mmioClose(h, 0);
}

}  // namespace
