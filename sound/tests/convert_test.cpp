// Compressed playback through test converters of the three shapes.
#include "sound_fixture.h"

namespace kgsound::testing {
namespace {

namespace mm = win16::mmsystem;

DWORD seenHandle = 0;

// Type 1: every source byte becomes four device samples.
DWORD Expand4(DWORD handle, LPVOID source, LPDWORD sourceLength, LPVOID destination,
              LPDWORD destinationLength) {
  seenHandle = handle;
  auto* s = static_cast<const BYTE*>(source);
  auto* d = static_cast<BYTE*>(destination);
  // Limited by both sides: room for 4096 bytes takes at most 1024 source bytes. The lengths
  // written back below report what was used and what was made.
  DWORD n = std::min(*sourceLength, *destinationLength / 4);
  for (DWORD i = 0; i < 4 * n; ++i) d[i] = s[i / 4];
  *sourceLength = n;
  *destinationLength = 4 * n;
  return 0;
}

// Type 1 giving 16-bit samples: byte b becomes the sample b << 8.
DWORD Widen(DWORD, LPVOID source, LPDWORD sourceLength, LPVOID destination, LPDWORD destinationLength) {
  auto* s = static_cast<const BYTE*>(source);
  auto* d = static_cast<BYTE*>(destination);
  DWORD n = std::min(*sourceLength, *destinationLength / 2);
  for (DWORD i = 0; i < n; ++i) {
    d[2 * i] = 0;
    d[2 * i + 1] = s[i];
  }
  *destinationLength = 2 * n;
  return 0;
}

// Type 1 that works a call behind: it gives the bytes of the previous
// call and keeps the new ones until asked with an empty source.
std::string held;
int emptyCalls = 0;
DWORD Behind(DWORD, LPVOID source, LPDWORD sourceLength, LPVOID destination, LPDWORD destinationLength) {
  if (*sourceLength == 0) ++emptyCalls;
  DWORD n = std::min<DWORD>(static_cast<DWORD>(held.size()), *destinationLength);
  std::memcpy(destination, held.data(), n);
  held.erase(0, n);
  // Appending after the erase keeps new bytes out of this call's output; an empty source adds
  // nothing and only drains.
  held.append(static_cast<const char*>(source), *sourceLength);
  *destinationLength = n;
  return 0;
}

// Type 2 that writes nothing at all.
DWORD Silent2(DWORD, LPVOID, LPVOID) { return 0; }

// Type 3: 220 samples of 0x1000.
DWORD Constant3(LPVOID, LPDWORD, LPVOID destination, LPDWORD) {
  auto* d = static_cast<BYTE*>(destination);
  // Fills 440 bytes, low byte first, and leaves both lengths untouched.
  for (int i = 0; i < 220; ++i) {
    d[2 * i] = 0x00;
    d[2 * i + 1] = 0x10;
  }
  return 0;
}

class ConvertTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    output = session.Root() + "/played.wav";
    mm::SetOutputFile(output);
    Load();
  }
  std::string Play(const std::string& data, SoundFormat f, FARPROC converter, DWORD handle = 0) {
    session.WriteFile("C:\\C.SND", data);
    EXPECT_EQ(PlaySndFile("C:\\C.SND", 0, 0, f, panel, converter, handle), 0);
    EXPECT_TRUE(RunUntilDone());
    return PlayedBytes(output);
  }
  std::string output;
};

TEST_F(ConvertTest, TypeOneGoesThroughTheConverter) {
  std::string data(20000, '\0');
  // The output is 80000 bytes, more than one default 32768-byte buffer holds, so the result also
  // depends on pieces being joined in order.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13);
  std::string expected;
  for (char c : data) expected += std::string(4, c);
  win16::Proc<SoundConvertProc1> proc(&Expand4);
  EXPECT_EQ(Play(data, {11025, 8, 1, 1}, proc, 0xC0DE), expected);
  EXPECT_EQ(seenHandle, 0xC0DEu);
}

TEST_F(ConvertTest, WhatTheConverterHoldsAtTheEndStillPlays) {
  Lib().bufferSize = 4096;  // pieces of 1024 bytes
  std::string data(5000, '\0');
  // i * 7 alone repeats every 256 bytes, which would make all full 1024-byte pieces identical; i /
  // 300 makes a lost or swapped piece visible.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 300);
  held.clear();
  emptyCalls = 0;
  win16::Proc<SoundConvertProc1> proc(&Behind);
  EXPECT_EQ(Play(data, {11025, 8, 1, 1}, proc), data);
  EXPECT_TRUE(held.empty());
  // The fifth piece leaves its 904 bytes held: the first empty call returns them and the second
  // returns 0, which ends the draining.
  EXPECT_EQ(emptyCalls, 2);  // the last one gave nothing

  // A stopped piece asks for no tail.
  held.clear();
  emptyCalls = 0;
  session.WriteFile("C:\\C.SND", std::string(100000, 'z'));  // more than the queue holds
  ASSERT_EQ(PlaySndFile("C:\\C.SND", 0, 0, {11025, 8, 1, 1}, panel, proc, 0), 0);
  StopSndFile();
  ASSERT_TRUE(RunUntilDone(100));
  EXPECT_EQ(emptyCalls, 0);
}

TEST_F(ConvertTest, SixteenBitConverterOutputIsNarrowed) {
  win16::Proc<SoundConvertProc1> proc(&Widen);
  // The samples are 0x0000, 0x7F00, 0x8000 and 0xFF00; narrowing keeps the high byte plus 0x80,
  // giving 80, FF, 00 and 7F. The explicit length is needed because the data start with a zero
  // byte.
  EXPECT_EQ(Play(std::string("\x00\x7F\x80\xFF", 4), {11025, 16, 1, 1}, proc), std::string("\x80\xFF\x00\x7F", 4));
}

TEST_F(ConvertTest, FrameCodecThatWritesNothingPlaysSilence) {
  win16::Proc<SoundConvertProc2> proc(&Silent2);
  std::string played = Play(std::string(64, '\x55'), {8000, 16, 1, 2}, proc);
  // 0x80 is the midpoint of unsigned 8-bit sound, reached from zero samples. As the converter
  // writes nothing, this holds only if its destination was zeroed beforehand.
  EXPECT_EQ(played, std::string(480, '\x80'));  // two frames of 240 samples
}

TEST_F(ConvertTest, TypeThreeFramesGive220Samples) {
  win16::Proc<SoundConvertProc3> proc(&Constant3);
  // The 36 bytes make three frames of 12, hence 660 samples, and 0x1000 narrows to 0x10 + 0x80 =
  // 0x90.
  EXPECT_EQ(Play(std::string(36, '\x01'), {11025, 16, 1, 3}, proc), std::string(660, '\x90'));
}

TEST_F(ConvertTest, UnknownTypeWithAConverterPlaysNothingStale) {
  win16::Proc<SoundConvertProc1> proc(&Expand4);
  // The start still succeeds and the done message still arrives, but no bytes are played.
  EXPECT_EQ(Play(std::string(1000, 'x'), {11025, 8, 1, 7}, proc), "");
}

TEST_F(ConvertTest, NoneWithAConverterIsCopied) {
  win16::Proc<SoundConvertProc1> proc(&Expand4);
  // Going through Expand4 would have given 12 bytes instead of 3.
  EXPECT_EQ(Play("abc", {11025, 8, 1, SOUND_COMPRESSION_NONE}, proc), "abc");
}

TEST(NarrowTest, TakesTheHighByteOfTheOffsetSample) {
  BYTE s[10];
  // Both ends and the values around zero: -1 is 0xFFFF and gives 7F, while 0 and 1 both give 80
  // because the low byte is dropped.
  int16_t v[5] = {-32768, -1, 0, 1, 32767};
  for (int i = 0; i < 5; ++i) {
    s[2 * i] = static_cast<BYTE>(v[i] & 0xFF);
    s[2 * i + 1] = static_cast<BYTE>((v[i] >> 8) & 0xFF);
  }
  // The count is in samples, so 5 covers all ten bytes, and the results fill the first five.
  Narrow(s, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s), 5), std::string("\x00\x7F\x80\x80\xFF", 5));
}

}  // namespace
}  // namespace kgsound::testing
