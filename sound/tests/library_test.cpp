// Loading, the WIN.INI settings and the capability tests.
#include "sound_fixture.h"

namespace kgsound::testing {
namespace {

namespace mm = win16::mmsystem;

using LibraryTest = SoundTest;

// Closeness alone does not decide. 11200 is 175 above 11025 and snaps, 11500 is 475 above and
// stays, yet 11000 stays too, though only 25 below. 22049 snaps up by 1, 44499 down by 399, and 0
// passes through as 0.
TEST_F(LibraryTest, NormalizeSampleRateSnapsNearRatesOnly) {
  const std::pair<WORD, WORD> cases[] = {{11025, 11025}, {11200, 11025}, {11500, 11500},
                                         {11000, 11000}, {22049, 22050}, {44499, 44100},
                                         {8000, 8000},   {0, 0}};
  for (auto [in, out] : cases) EXPECT_EQ(NormalizeSampleRate(in), out) << in;
}

TEST_F(LibraryTest, CanPlaySndChecksTheOutputDevices) {
  // The capabilities must be set before Load, which is when the library reads them. This device
  // offers only 11025 Hz, 8-bit, mono.
  mm::SetOutputCaps(WAVE_FORMAT_1M08, 1, 0);
  Load();
  // CanPlaySnd writes the snapped rate back into the caller's format, so 11200 is accepted and
  // reads 11025 afterwards.
  SoundFormat near = {11200, 8, 1, SOUND_COMPRESSION_NONE};
  EXPECT_TRUE(CanPlaySnd(&near));
  EXPECT_EQ(near.rate, 11025);
  struct Case {
    SoundFormat format;
    BOOL result;
  };
  // The members are rate, bits, channels and compression. At 8000 the bits still count: 16 passes
  // and 12 is refused. Compression 3 passes and 4 does not.
  const Case cases[] = {
      {{8000, 16, 1, 2}, TRUE},  // not a table rate: the devices are not asked
      {{8000, 12, 1, 2}, FALSE},
      {{11025, 8, 1, 4}, FALSE},
      {{11025, 8, 1, 3}, TRUE},
      {{11025, 8, 2, 0}, FALSE},  // more channels than the devices have
      {{11025, 16, 1, 0}, FALSE},
      {{22050, 8, 1, 0}, FALSE},
      {{0, 8, 1, 0}, FALSE},
  };
  // Each case is copied because CanPlaySnd may change the format it is given, and the table is
  // const.
  for (Case c : cases) EXPECT_EQ(CanPlaySnd(&c.format), c.result) << c.format.rate;

  mm::SetOutputCaps(WAVE_FORMAT_2S16, 2, 0);
  // Loading a loaded library changes nothing, so the state is reset first to make the new
  // capabilities count.
  ResetLibrary();
  Load();
  SoundFormat narrow = {22050, 8, 2, 0};  // accepted on the 16-bit bit
  EXPECT_TRUE(CanPlaySnd(&narrow));
  SoundFormat three = {22050, 8, 3, 0};
  EXPECT_FALSE(CanPlaySnd(&three));
}

TEST_F(LibraryTest, CurrentFormatComesFromWinIniOrTheFirstSupportedRow) {
  struct Case {
    const char* winIni;
    DWORD inFormats;
    SoundFormat expected;
  };
  const Case cases[] = {
      {"", 0x0FFF, {11025, 8, 1, SOUND_COMPRESSION_NONE}},
      {"SampleRate=22050\r\nSndChannels=2\r\nSampleBits=16\r\n", 0x0FFF,
       {22050, 16, 2, SOUND_COMPRESSION_NONE}},
      // The group is chosen by the rate as written, so 11200 is refused.
      {"SampleRate=11200\r\n", WAVE_FORMAT_1S08 | WAVE_FORMAT_2M08, {11025, 8, 2, 0}},
      {"", WAVE_FORMAT_1M16, {11025, 8, 1, SOUND_COMPRESSION_NONE}},
      {"SndCompression=IMA\r\n", 0x0FFF, {11025, 8, 1, SOUND_COMPRESSION_NONE}},
      {"", WAVE_FORMAT_4S16, {44100, 16, 2, 0}},
  };
  for (const Case& c : cases) {
    // The order matters: the reset lets Load run in full again, and Load takes in both the
    // settings and the input formats written before it.
    ResetLibrary();
    WinIni(c.winIni);
    mm::SetInputCaps(c.inFormats, 2);
    Load();
    const SoundFormat& f = Lib().current;
    EXPECT_EQ(f.rate, c.expected.rate) << c.winIni;
    EXPECT_EQ(f.bits, c.expected.bits) << c.winIni;
    EXPECT_EQ(f.channels, c.expected.channels) << c.winIni;
    EXPECT_EQ(f.compression, c.expected.compression) << c.winIni;
  }
}

TEST_F(LibraryTest, WithoutInputDevicesTheCurrentFormatIsEmpty) {
  // No input device and one output device. Loading still succeeds, but even the default format is
  // then refused for recording.
  mm::SetDeviceCounts(0, 1);
  Load();
  const BYTE zeros[10] = {};
  EXPECT_EQ(std::memcmp(&Lib().current, zeros, 10), 0);
  EXPECT_FALSE(RecordingFormatSupported(Pcm8()));
}

TEST_F(LibraryTest, WinIniValuesOutOfRangeFallBackToTheDefaults) {
  struct Case {
    const char* winIni;
    DWORD bufferSize;
    WORD lockout;
    SoundFormat current;
  };
  // The buffer size is given in units of 1024 bytes: 49 becomes 50176, while 0 and 60000 give the
  // default of 32768. A lockout of 3 is kept, but 0 and 1000 give 10.
  const Case cases[] = {
      {"SndBufSize=0\r\nSoundLockoutTime=0\r\n", 32768, 10, Pcm8()},
      {"SndBufSize=49\r\nSoundLockoutTime=3\r\n", 50176, 3, Pcm8()},
      {"SndBufSize=60000\r\nSoundLockoutTime=1000\r\n", 32768, 10, Pcm8()},
      {"SampleRate=0\r\nSndChannels=0\r\nSampleBits=0\r\n", 32768, 10, Pcm8()},
      {"SndChannels=7\r\nSampleBits=12\r\n", 32768, 10, Pcm8()},
  };
  for (const Case& c : cases) {
    ResetLibrary();
    WinIni(c.winIni);
    ASSERT_EQ(LibMain(dll, 1, 0, nullptr), 1);
    Load();
    EXPECT_EQ(Lib().bufferSize, c.bufferSize) << c.winIni;
    EXPECT_EQ(Lib().lockoutTime, c.lockout) << c.winIni;
    EXPECT_EQ(Lib().current.rate, c.current.rate) << c.winIni;
    EXPECT_EQ(Lib().current.bits, c.current.bits) << c.winIni;
    EXPECT_EQ(Lib().current.channels, c.current.channels) << c.winIni;
  }
}

// The fixture resets the library without loading it, so these calls meet the unloaded state.
TEST_F(LibraryTest, EntriesBeforeLoadingReportTheirErrorText) {
  SoundFormat out{};
  EXPECT_EQ(RecordSndFile("C:\\TEMP\\R.SND", &out, panel), SNDERR_NOTLOADED);
  EXPECT_EQ(PlaySndFile("C:\\TEMP\\R.SND", 0, 0, Pcm8(), panel, nullptr, 0), SNDERR_NOTLOADED);
  PauseSndFile();
  EXPECT_EQ(Errors(), (std::vector<WORD>{SNDERR_NOTLOADED, SNDERR_NOTLOADED, SNDERR_NOTLOADED}));
  EXPECT_EQ(ProcessFAVMessage(MM_WOM_DONE, 0, 0), 1);
  EXPECT_EQ(Errors().size(), 3u);  // the message entry shows nothing
  const auto& box = win16::user::MessageBoxLog().front();
  EXPECT_EQ(box.text, "Ljudtillbeh\xF6ren har inte blivit laddade.");
  EXPECT_EQ(box.caption, "Mervo Kinoglyph Ljudbibliotek");

  Load();
  EXPECT_TRUE(LoadSndToolkit());  // a second load is no change
  // The second unload finds nothing loaded and must leave the flag at 0.
  UnloadSndToolkit();
  UnloadSndToolkit();
  EXPECT_EQ(Lib().loaded, 0);
}

TEST_F(LibraryTest, OutputCapabilitiesAreGatheredAtLoad) {
  mm::SetOutputCaps(WAVE_FORMAT_1M08 | WAVE_FORMAT_4S16, 2, WAVECAPS_VOLUME);
  Load();
  EXPECT_EQ(Lib().outFormats, static_cast<DWORD>(WAVE_FORMAT_1M08 | WAVE_FORMAT_4S16));
  EXPECT_EQ(Lib().outChannels, 2);
  EXPECT_EQ(Lib().waveSystem, 1);
}

}  // namespace
}  // namespace kgsound::testing
