// Recording and playback through the file back end, on the virtual clock.
#include <cmath>
#include <numbers>

#include "sound_fixture.h"
#include "win16/faults.h"

namespace kgsound::testing {
namespace {

namespace mm = win16::mmsystem;

constexpr double kToneHz = 700.0;
constexpr double kToneLevel = 0.6;
constexpr char kRecording[] = "C:\\TEMP\\REC.SND";

// What the tone source gives as 8-bit samples at 11025 Hz.
std::string Tone(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>(
        128 + std::lround(127.0 * kToneLevel * std::sin(2.0 * std::numbers::pi * kToneHz * i / 11025)));
  return s;
}

std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed + i / 251) & 0xFF);
  return s;
}

class EngineTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    mm::SetInputTone(kToneHz, kToneLevel);
    outputFile = session.Root() + "/played.wav";
    mm::SetOutputFile(outputFile);
  }
  // The bytes that the last buffer keeps when stopping `ms` after the
  // last full buffer arrived, at 11025 bytes per second.
  static DWORD FinalBytes(DWORD ms) { return ms < 150 ? 0 : ((ms - 150) * 11025 / 100 + 5) / 10; }
  std::string outputFile;
};

TEST_F(EngineTest, RecordedToneComesBackSampleForSample) {
  WinIni("SndBufSize=4\r\n");  // 4096-byte buffers: 26 of them
  size_t blocks = win16::faults::LiveGlobalBlocks();
  Load();
  SoundFormat out{};
  ASSERT_EQ(RecordSndFile(kRecording, &out, panel), 0);
  EXPECT_EQ(out.rate, 11025);
  EXPECT_EQ(out.bits, 8);
  EXPECT_EQ(out.channels, 1);
  EXPECT_EQ(out.compression, SOUND_COMPRESSION_NONE);
  EXPECT_EQ(Lib().bufferCount, 26);
  Run(5000);
  // Buffers of 4096 bytes arrive every 371.5 ms; the last came at 4830.
  StopSndFile();
  Run(0);
  EXPECT_EQ(soundDone, 1);
  EXPECT_EQ(handled.back(), static_cast<UINT>(WM_SOUND_DONE));
  std::string file = session.ReadFile(kRecording);
  DWORD full = 13 * 4096;
  EXPECT_EQ(file.size(), full + FinalBytes(5000 - 4830));
  EXPECT_EQ(file, Tone(file.size()));
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Lib().active, nullptr);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), blocks);
}

TEST_F(EngineTest, FinalBufferDropsTheLast150Milliseconds) {
  for (DWORD after : {100u, 1150u}) {
    ResetLibrary();
    soundDone = 0;
    Load();
    SoundFormat out{};
    ASSERT_EQ(RecordSndFile(kRecording, &out, panel), 0);
    Run(2980);  // the first 32768-byte buffer arrives at 2973 ms, seen at 2980
    Run(after);
    StopSndFile();
    Run(0);
    ASSERT_EQ(soundDone, 1);
    EXPECT_EQ(session.ReadFile(kRecording).size(), 32768u + FinalBytes(after)) << after;
  }
  EXPECT_EQ(FinalBytes(1150), 11025u);
}

TEST_F(EngineTest, PausedRecordingLosesNothing) {
  WinIni("SndBufSize=4\r\n");
  Load();
  SoundFormat out{};
  ASSERT_EQ(RecordSndFile(kRecording, &out, panel), 0);
  Run(1000);
  PauseSndFile();
  Run(0);
  size_t atPause = session.ReadFile(kRecording).size();
  EXPECT_NEAR(atPause, 11025, 1);  // the partly filled buffer is written at once
  Run(3000);
  EXPECT_EQ(session.ReadFile(kRecording).size(), atPause);
  ContinueSndFile();
  Run(2000);
  StopSndFile();  // 2 s after the continue
  Run(0);
  ASSERT_EQ(soundDone, 1);
  std::string file = session.ReadFile(kRecording);
  EXPECT_GT(file.size(), atPause + 11025u);
  EXPECT_EQ(file, Tone(file.size()));
}

TEST_F(EngineTest, StopWhilePausedEndsWithSoundDone) {
  Load();
  SoundFormat out{};
  ASSERT_EQ(RecordSndFile(kRecording, &out, panel), 0);
  Run(500);
  PauseSndFile();
  Run(100);
  StopSndFile();
  Run(0);
  EXPECT_EQ(soundDone, 1);
  EXPECT_EQ(Lib().active, nullptr);
}

// Handles posted messages one at a time until the library has let its
// context go; the device's close message is then still in the queue.
void PumpUntilContextEnds(SoundTest& t) {
  for (int i = 0; i < 100000 && Lib().active; ++i) {
    MSG m;
    if (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      DispatchMessage(&m);
    } else {
      win16::clock::Advance(10);
    }
  }
}

TEST_F(EngineTest, EachStartGetsItsOwnSoundDoneWhenStartsComeBeforeTheClose) {
  session.WriteFile("C:\\S.SND", Pattern(3000, 1));
  Load();
  ASSERT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), 0);
  PumpUntilContextEnds(*this);
  ASSERT_EQ(Lib().active, nullptr);
  ASSERT_EQ(soundDone, 0);  // the first device's close is still queued

  // Playback then playback: two WM_SOUND_DONE, the second after the end.
  ASSERT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), 0);
  Run(0);
  EXPECT_EQ(soundDone, 1);
  EXPECT_NE(Lib().active, nullptr);
  for (int i = 0; i < 1000 && soundDone < 2; ++i) Run(10);
  EXPECT_EQ(soundDone, 2);
  EXPECT_EQ(Lib().active, nullptr);

  // Playback then recording: the playback's done arrives while recording,
  // and the recording's own after its stop.
  soundDone = 0;
  ASSERT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), 0);
  PumpUntilContextEnds(*this);
  SoundFormat out{};
  ASSERT_EQ(RecordSndFile(kRecording, &out, panel), 0);
  Run(500);
  EXPECT_EQ(soundDone, 1);
  EXPECT_NE(Lib().active, nullptr);
  StopSndFile();
  Run(100);
  EXPECT_EQ(soundDone, 2);
  EXPECT_EQ(Lib().active, nullptr);
}

TEST_F(EngineTest, PlaybackFromAnOffsetPlaysExactlyThoseBytes) {
  std::string data = Pattern(70000, 3);
  session.WriteFile("C:\\MOVIE.KGM", Pattern(1234, 9) + data + Pattern(555, 1));
  Load();
  ASSERT_EQ(PlaySndFile("C:\\MOVIE.KGM", 1234, 70000, Pcm8(), panel, nullptr, 0), 0);
  Run(6000);
  EXPECT_EQ(soundDone, 0);
  ASSERT_TRUE(RunUntilDone());
  // 70000 bytes at 11025 per second take 6.35 s.
  EXPECT_GE(win16::clock::Now(), 6349u);
  EXPECT_EQ(PlayedBytes(outputFile), data);
  // WM_SOUND_DONE follows the device's close, which follows the last buffer.
  auto close = std::find(handled.begin(), handled.end(), static_cast<UINT>(MM_WOM_CLOSE));
  ASSERT_NE(close, handled.end());
  EXPECT_EQ(handled.back(), static_cast<UINT>(WM_SOUND_DONE));
  EXPECT_EQ(*(close - 1), static_cast<UINT>(MM_WOM_DONE));
  EXPECT_TRUE(Problems().empty());
  EXPECT_EQ(Lib().active, nullptr);
}

TEST_F(EngineTest, LengthZeroPlaysToTheEndOfTheFile) {
  session.WriteFile("C:\\S.SND", Pattern(100, 0) + Pattern(5000, 5));
  Load();
  ASSERT_EQ(PlaySndFile("C:\\S.SND", 100, 0, Pcm8(), panel, nullptr, 0), 0);
  ASSERT_TRUE(RunUntilDone());
  EXPECT_EQ(PlayedBytes(outputFile), Pattern(5000, 5));
}

TEST_F(EngineTest, SixteenBitDataPlayNarrowed) {
  std::string samples;
  for (int v : {-32768, -1, 0, 1, 32767}) {
    samples += static_cast<char>(v & 0xFF);
    samples += static_cast<char>((v >> 8) & 0xFF);
  }
  session.WriteFile("C:\\W.SND", samples);
  Load();
  SoundFormat f = {11025, 16, 1, 0};
  ASSERT_EQ(PlaySndFile("C:\\W.SND", 0, 0, f, panel, nullptr, 0), 0);
  ASSERT_TRUE(RunUntilDone());
  EXPECT_EQ(PlayedBytes(outputFile), std::string("\x00\x7F\x80\x80\xFF", 5));
}

TEST_F(EngineTest, PauseAndContinuePlayback) {
  session.WriteFile("C:\\S.SND", Pattern(22050, 2));
  Load();
  ASSERT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), 0);
  Run(1000);
  PauseSndFile();
  Run(10000);
  EXPECT_EQ(soundDone, 0);
  EXPECT_NEAR(PlayedBytes(outputFile).size(), 11025, 200);  // the buffers done so far
  ContinueSndFile();
  ASSERT_TRUE(RunUntilDone());
  EXPECT_GE(win16::clock::Now(), 12000u);
  EXPECT_EQ(PlayedBytes(outputFile), Pattern(22050, 2));
}

TEST_F(EngineTest, StopEndsPlaybackWithSoundDone) {
  session.WriteFile("C:\\S.SND", Pattern(110250, 2));
  size_t blocks = win16::faults::LiveGlobalBlocks();
  Load();
  ASSERT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), 0);
  Run(1000);
  StopSndFile();
  ASSERT_TRUE(RunUntilDone(100));
  std::string played = PlayedBytes(outputFile);
  EXPECT_NEAR(played.size(), 11025, 20);
  EXPECT_EQ(played, Pattern(110250, 2).substr(0, played.size()));
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), blocks + 1);  // the shared buffer stays
  UnloadSndToolkit();
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), blocks);
}

// A box's modal loop dispatches the panel's messages: the buffers that
// come back meanwhile find the library's state whole.
TEST_F(EngineTest, FileCutShortDuringPlaybackPlaysEachByteOnce) {
  std::string data = Pattern(200000, 4);
  session.WriteFile("C:\\S.SND", data);
  Load();
  ASSERT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), 0);
  session.WriteFile("C:\\S.SND", data.substr(0, 110000));  // three buffers were read
  win16::clock::Advance(6000);  // two buffers come back at once
  ASSERT_TRUE(RunUntilDone());
  std::string played = PlayedBytes(outputFile);
  EXPECT_EQ(played.size(), 110000u);
  EXPECT_TRUE(played == data.substr(0, 110000));
  // Each short read says so; the log holds a nested box before the one
  // that was up while it came.
  std::vector<std::string> problems = Problems();
  std::sort(problems.begin(), problems.end());
  ASSERT_GE(problems.size(), 2u);
  EXPECT_EQ(problems.front(), "Buffer size problem");
  EXPECT_EQ(problems.back(), "Problem compressing/reading sound");
  EXPECT_EQ(std::count(problems.begin(), problems.end(), problems.front()) * 2, static_cast<long>(problems.size()));
  EXPECT_EQ(Lib().active, nullptr);
}

TEST_F(EngineTest, StartErrors) {
  session.WriteFile("C:\\S.SND", Pattern(1000, 0));
  Load();
  EXPECT_EQ(PlaySndFile("", 0, 0, Pcm8(), panel, nullptr, 0), SNDERR_NOPATH);
  EXPECT_EQ(PlaySndFile("C:\\NONE.SND", 0, 0, Pcm8(), panel, nullptr, 0), SNDERR_OPEN);
  EXPECT_EQ(PlaySndFile("C:\\S.SND", 1001, 0, Pcm8(), panel, nullptr, 0), SNDERR_OFFSET);
  EXPECT_EQ(PlaySndFile("C:\\S.SND", 500, 501, Pcm8(), panel, nullptr, 0), SNDERR_LENGTH);
  std::string longPath = "C:\\" + std::string(120, 'A') + "\\B.SND";
  EXPECT_EQ(PlaySndFile(longPath.c_str(), 0, 0, Pcm8(), panel, nullptr, 0), SNDERR_OPEN);
  EXPECT_TRUE(Errors().empty());  // playback shows none of its errors
  EXPECT_EQ(Lib().active, nullptr);

  ASSERT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), 0);
  SoundFormat out{};
  EXPECT_EQ(RecordSndFile(kRecording, &out, panel), SNDERR_BUSY);
  EXPECT_EQ(out.rate, 11025);  // filled all the same
  EXPECT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), SNDERR_BUSY);
  EXPECT_TRUE(Errors().empty());
  ASSERT_TRUE(RunUntilDone());

  EXPECT_EQ(RecordSndFile("C:\\NODIR\\R.SND", &out, panel), SNDERR_CREATE);
  EXPECT_EQ(RecordSndFile(longPath.c_str(), &out, panel), SNDERR_CREATE);
  EXPECT_EQ(Errors(), (std::vector<WORD>{SNDERR_CREATE, SNDERR_CREATE}));
}

TEST_F(EngineTest, MissingDevicesGiveTheirCodes) {
  session.WriteFile("C:\\S.SND", Pattern(1000, 0));
  mm::SetBackend(mm::Backend::None);
  Load();
  SoundFormat out{};
  EXPECT_EQ(RecordSndFile(kRecording, &out, panel), SNDERR_NOINPUT);
  EXPECT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), SNDERR_NOOUTPUT);
  EXPECT_EQ(Errors(), std::vector<WORD>{SNDERR_NOINPUT});

  ClearBoxes();
  ResetLibrary();
  mm::SetBackend(mm::Backend::File);
  mm::SetOutputCaps(WAVE_FORMAT_2M08, 1, 0);
  Load();
  EXPECT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), SNDERR_NODRIVER);
  mm::SetInputCaps(WAVE_FORMAT_2M08, 1);
  Lib().current = Pcm8();  // a format the input device does not take
  EXPECT_EQ(RecordSndFile(kRecording, &out, panel), SNDERR_DEVICE);
  EXPECT_EQ(Errors(), std::vector<WORD>{SNDERR_DEVICE});
  EXPECT_EQ(Lib().active, nullptr);
}

TEST_F(EngineTest, HeaderThatCannotBePreparedClosesTheDevice) {
  session.WriteFile("C:\\S.SND", Pattern(1000, 0));
  size_t blocks = win16::faults::LiveGlobalBlocks();
  Load();
  mm::FailNthPrepareHeader(2);
  EXPECT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), SNDERR_NOGLOBALMEM);
  Run(0);
  EXPECT_EQ(soundDone, 0);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), blocks + 1);  // only the shared buffer
  // The device is free again.
  ASSERT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), 0);
  EXPECT_TRUE(RunUntilDone());
}

TEST_F(EngineTest, RecordingThatCannotBeWrittenStopsWithTheError) {
  WinIni("SndBufSize=4\r\n");
  Load();
  SoundFormat out{};
  ASSERT_EQ(RecordSndFile(kRecording, &out, panel), 0);
  win16::faults::SetWriteLimit(6000);  // the second buffer does not fit
  ASSERT_TRUE(RunUntilDone(5000));
  EXPECT_EQ(Errors(), std::vector<WORD>{SNDERR_NOWRITEACCESS});
  EXPECT_EQ(Lib().active, nullptr);
  win16::faults::SetWriteLimit(0);
  std::string file = session.ReadFile(kRecording);
  EXPECT_EQ(file.substr(0, 4096), Tone(4096));
}

TEST_F(EngineTest, StaleAndForeignMessagesAreIgnored) {
  Load();
  EXPECT_EQ(ProcessFAVMessage(MM_WOM_DONE, 0, 0), 0);
  EXPECT_EQ(ProcessFAVMessage(0x000F /* WM_PAINT */, 0, 0), 1);
  session.WriteFile("C:\\S.SND", Pattern(5000, 0));
  ASSERT_EQ(PlaySndFile("C:\\S.SND", 0, 0, Pcm8(), panel, nullptr, 0), 0);
  WAVEHDR foreign{};
  foreign.dwFlags = WHDR_DONE;
  EXPECT_EQ(ProcessFAVMessage(MM_WOM_DONE, Lib().active->device, reinterpret_cast<LPARAM>(&foreign)), 0);
  EXPECT_NE(Lib().active, nullptr);
  ASSERT_TRUE(RunUntilDone());
  EXPECT_EQ(PlayedBytes(outputFile), Pattern(5000, 0));
}

TEST_F(EngineTest, UnloadDuringARecordingFinishesItAndFreesTheDevice) {
  WinIni("SndBufSize=4\r\n");
  size_t blocks = win16::faults::LiveGlobalBlocks();
  Load();
  SoundFormat out{};
  ASSERT_EQ(RecordSndFile(kRecording, &out, panel), 0);
  Run(1000);  // two full buffers, the last seen at 750 ms
  UnloadSndToolkit();
  EXPECT_EQ(session.ReadFile(kRecording), Tone(2 * 4096 + FinalBytes(250)));
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), blocks);
  Run(0);  // the device's last messages reach an unloaded library
  Load();
  EXPECT_EQ(RecordSndFile(kRecording, &out, panel), 0);
  StopSndFile();
  EXPECT_TRUE(RunUntilDone(100));
}

TEST_F(EngineTest, BufferCountFollowsTheLockoutTime) {
  const std::pair<const char*, WORD> cases[] = {
      {"", 3}, {"SoundLockoutTime=3\r\n", 4}, {"SoundLockoutTime=2\r\n", 1}, {"SndBufSize=1\r\n", 107}};
  for (auto [ini, count] : cases) {
    ResetLibrary();
    WinIni(ini);
    LibMain(dll, 1, 0, nullptr);
    Load();
    SoundFormat out{};
    ASSERT_EQ(RecordSndFile(kRecording, &out, panel), 0);
    EXPECT_EQ(Lib().bufferCount, count) << ini;
    StopSndFile();
    Run(0);
    soundDone = 0;
  }
}

}  // namespace
}  // namespace kgsound::testing
