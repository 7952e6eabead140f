// Compressed playback through the sound compression library itself, the
// way the movie engine plays a type-1 sound chunk.
#include <cmath>
#include <numbers>

#include "sound_fixture.h"

namespace kgsound::testing {
namespace {

namespace mm = win16::mmsystem;

using SvInit = DWORD(LPVOID, UINT, LPVOID, UINT);
using SvFree = void(DWORD);

#pragma pack(push, 1)
struct WaveRecord {
  WORD tag, channels;
  DWORD rate, bytesPerSecond;
  WORD blockAlign, bits, extra, samplesPerBlock;
};
#pragma pack(pop)

constexpr WaveRecord kPcm8 = {1, 1, 11025, 11025, 1, 8, 0, 0};
constexpr WaveRecord kIma = {17, 1, 11025, 5600, 256, 4, 2, 505};

// svConvert as the library calls it, counting the calls at the end.
FARPROC realConvert;
int emptyCalls = 0;
DWORD lastEmptyGave = 1;
DWORD Counted(DWORD h, LPVOID source, LPDWORD sourceLength, LPVOID destination,
              LPDWORD destinationLength) {
  bool empty = *sourceLength == 0;
  DWORD r = win16::Proc<SoundConvertProc1>(realConvert)(h, source, sourceLength, destination,
                                                         destinationLength);
  if (empty) {
    ++emptyCalls;
    lastEmptyGave = *destinationLength;
  }
  return r;
}

class SvcodecPlaybackTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    codec = LoadLibrary(session.InstallModule("SVCODEC.DLL", "C:\\KINOGLYPH").c_str());
    ASSERT_GT(codec, 32);
    init = win16::Proc<SvInit>(GetProcAddress(codec, "svInitConversion"));
    convert = GetProcAddress(codec, "svConvert");
    release = win16::Proc<SvFree>(GetProcAddress(codec, "svFree"));
    ASSERT_TRUE(init && convert && release);
    output = session.Root() + "/played.wav";
    mm::SetOutputFile(output);
  }
  void TearDown() override {
    FreeLibrary(codec);
    SoundTest::TearDown();
  }
  DWORD Open(WaveRecord from, WaveRecord to) {
    return init(&from, from.tag == 17 ? 20 : 16, &to, to.tag == 17 ? 20 : 16);
  }
  // The whole of `in` through a conversion, and what it holds at the end.
  std::string Run(DWORD conversion, const std::string& in) {
    win16::Proc<SoundConvertProc1> call(convert);
    std::vector<BYTE> buffer(65536);
    std::string out;
    std::string source = in;
    DWORD sourceLength = static_cast<DWORD>(source.size());
    DWORD length = static_cast<DWORD>(buffer.size());
    call(conversion, source.data(), &sourceLength, buffer.data(), &length);
    EXPECT_EQ(sourceLength, source.size());
    out.append(reinterpret_cast<char*>(buffer.data()), length);
    for (;;) {
      DWORD none = 0;
      length = static_cast<DWORD>(buffer.size());
      call(conversion, source.data(), &none, buffer.data(), &length);
      if (length == 0) break;
      out.append(reinterpret_cast<char*>(buffer.data()), length);
    }
    return out;
  }

  HINSTANCE codec = 0;
  win16::Proc<SvInit> init;
  FARPROC convert;
  win16::Proc<SvFree> release;
  std::string output;
};

TEST_F(SvcodecPlaybackTest, TheWholeTrackPlaysToItsLastBlock) {
  // 3000 samples: five whole blocks of 505 and a partial one, padded by
  // the encoder.
  std::string pcm(3000, '\0');
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<char>(128 + std::lround(90 * std::sin(2 * std::numbers::pi * 440 * i / 11025.0)));
  DWORD encoder = Open(kPcm8, kIma);
  ASSERT_NE(encoder, 0u);
  std::string packed = Run(encoder, pcm);
  release(encoder);
  ASSERT_EQ(packed.size(), 6u * 256);

  DWORD reference = Open(kIma, kPcm8);
  std::string expected = Run(reference, packed);
  release(reference);
  ASSERT_EQ(expected.size(), 6u * 505);

  // Small buffers, so that the track takes several fills.
  WinIni("SndBufSize=1\r\n");
  Load();
  session.WriteFile("C:\\MOVIE.KGM", std::string(700, 'x') + packed + std::string(300, 'y'));
  DWORD decoder = Open(kIma, kPcm8);
  ASSERT_NE(decoder, 0u);
  SoundFormat f = {11025, 8, 1, 1};
  realConvert = convert;
  emptyCalls = 0;
  win16::Proc<SoundConvertProc1> counted(&Counted);
  ASSERT_EQ(PlaySndFile("C:\\MOVIE.KGM", 700, static_cast<DWORD>(packed.size()), f, panel, counted,
                        decoder),
            0);
  ASSERT_TRUE(RunUntilDone());
  std::string played = PlayedBytes(output);
  EXPECT_EQ(played.size(), expected.size());
  EXPECT_EQ(played, expected);
  EXPECT_TRUE(Problems().empty());
  EXPECT_GE(emptyCalls, 1);
  EXPECT_EQ(lastEmptyGave, 0u);
  // What the decoder held is out: the same object starts the next chunk clean.
  std::string none;
  EXPECT_EQ(Run(decoder, none), "");
  release(decoder);
}

}  // namespace
}  // namespace kgsound::testing
