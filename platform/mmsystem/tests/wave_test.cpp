// Wave devices of the file back end on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "notify.h"
#include "session_fixture.h"
#include "win16.h"
#include "win16/mmsystem.h"

namespace {

namespace mm = win16::mmsystem;

// Drives the wave devices through the public calls while a virtual clock stands in for real time,
// so the results can be given to the byte and the millisecond. The fixture installs a notification
// sink that stores device messages as Message records, in order of arrival. A typical test opens a
// device, prepares and queues buffers, advances the clock, and then compares messages, header
// flags and positions. Nothing plays or records between clock advances. The mm:: setters change
// the devices' abilities, files and failures for a single test.
struct Message {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Derives the dependent fields so that the format is consistent: 22050 Hz, 2 channels and 16 bits
// give a block align of 4 and 88200 bytes per second.
PCMWAVEFORMAT Pcm(DWORD rate, WORD channels, WORD bits) {
  PCMWAVEFORMAT f{};
  f.wf.wFormatTag = WAVE_FORMAT_PCM;
  f.wf.nChannels = channels;
  f.wf.nSamplesPerSec = rate;
  f.wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.wf.nAvgBytesPerSec = rate * f.wf.nBlockAlign;
  f.wBitsPerSample = bits;
  return f;
}

// A header with its own data block.
struct Buffer {
  // The header points into this vector, so it must not be resized, and the Buffer must outlive its
  // time in a device's queue.
  std::vector<char> data;
  WAVEHDR header{};
  explicit Buffer(DWORD size, char fill = 0) : data(size, fill) {
    header.lpData = data.data();
    header.dwBufferLength = size;
  }
};

// Any nonzero value does, because the sink takes the messages and no real window is needed. Zero
// would suppress them.
constexpr HWND kWindow = 0x1234;

class WaveTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    // The sink captures this, so it must not be called once the fixture is gone; a session reset
    // removes it.
    mm::SetNotifySink([this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
      messages.push_back({w, m, wp, lp});
    });
  }
  std::vector<UINT> MessageIds() const {
    std::vector<UINT> ids;
    for (auto& m : messages) ids.push_back(m.message);
    return ids;
  }
  // A failed open is recorded by EXPECT_EQ but does not stop the test, which then goes on with
  // handle 0.
  HWAVEOUT OpenOut(const PCMWAVEFORMAT& f) {
    HWAVEOUT h = 0;
    EXPECT_EQ(waveOutOpen(&h, 0, &f.wf, kWindow, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    return h;
  }
  HWAVEIN OpenIn(const PCMWAVEFORMAT& f) {
    HWAVEIN h = 0;
    EXPECT_EQ(waveInOpen(&h, 0, &f.wf, kWindow, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    return h;
  }
  DWORD OutPosition(HWAVEOUT h) {
    MMTIME t{};
    // The unit has to be chosen before the call; u.cb is the member that belongs to TIME_BYTES.
    t.wType = TIME_BYTES;
    EXPECT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
    return t.u.cb;
  }
  std::vector<Message> messages;
};

// Computes sample n of the expected tone. 8-bit samples are unsigned around 128: n = 0 gives 128,
// and an amplitude of 0.8 peaks at 128 + 102 = 230.
BYTE ToneByte8(DWORD n, DWORD rate, double frequency, double amplitude) {
  return static_cast<BYTE>(
      128 + std::lround(127.0 * amplitude * std::sin(2.0 * std::numbers::pi * frequency * n / rate)));
}

// Reads the structures as raw bytes, so a changed field size or added padding fails here even if
// the members still compile. The formats start at byte 38, the channels at 42 and the output
// support flags at 44.
TEST_F(WaveTest, CapsKeepTheirWin16Layout) {
  mm::SetOutputCaps(WAVE_FORMAT_1M08 | WAVE_FORMAT_2S16, 2, WAVECAPS_VOLUME);
  BYTE out[48];
  // A nonzero fill keeps bytes that were never written from passing as zeros.
  std::memset(out, 0xCC, sizeof out);
  ASSERT_EQ(waveOutGetDevCaps(0, reinterpret_cast<LPWAVEOUTCAPS>(out), sizeof out), MMSYSERR_NOERROR);
  EXPECT_EQ(out[38] | out[39] << 8, WAVE_FORMAT_1M08 | WAVE_FORMAT_2S16);
  EXPECT_EQ(out[42] | out[43] << 8, 2);
  EXPECT_EQ(out[44] | out[45] << 8, WAVECAPS_VOLUME);

  mm::SetInputCaps(WAVE_FORMAT_4S16, 1);
  BYTE in[44];
  ASSERT_EQ(waveInGetDevCaps(0, reinterpret_cast<LPWAVEINCAPS>(in), sizeof in), MMSYSERR_NOERROR);
  EXPECT_EQ(in[38] | in[39] << 8, WAVE_FORMAT_4S16);
  EXPECT_EQ(in[42] | in[43] << 8, 1);
  // With a single input device the only valid number is 0.
  EXPECT_EQ(waveInGetDevCaps(1, reinterpret_cast<LPWAVEINCAPS>(in), sizeof in), MMSYSERR_BADDEVICEID);
}

// Starts from the default of one device each way, then removes them by back end and by count.
TEST_F(WaveTest, NoDeviceBackEndHasNothingToOpen) {
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
  EXPECT_EQ(waveInGetNumDevs(), 1u);
  mm::SetBackend(mm::Backend::None);
  EXPECT_EQ(waveOutGetNumDevs(), 0u);
  EXPECT_EQ(waveInGetNumDevs(), 0u);
  WAVEOUTCAPS caps;
  EXPECT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  PCMWAVEFORMAT f = Pcm(11025, 1, 8);
  HWAVEOUT h = 0;
  // Expects just some error, without fixing which one.
  EXPECT_NE(waveOutOpen(&h, 0, &f.wf, kWindow, 0, CALLBACK_WINDOW | WAVE_FORMAT_QUERY), 0u);
  mm::SetBackend(mm::Backend::File);
  // The input count comes first and the output count second.
  mm::SetDeviceCounts(0, 1);
  EXPECT_EQ(waveInGetNumDevs(), 0u);
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
}

// Each case sets the formats on offer and asks about one format. An offer covers more than its
// exact format: 8 bits pass on a 16-bit offer and 8000 Hz on an 11025 Hz one, but not the reverse
// for bits, nor 4000 Hz.
TEST_F(WaveTest, QueryAcceptsWhatTheCapsOffer) {
  struct Case {
    DWORD formats;
    PCMWAVEFORMAT format;
    MMRESULT result;
  };
  PCMWAVEFORMAT loose = Pcm(11025, 2, 8);
  // Two channels of 8 bits need a block align of 2 and 22050 bytes per second, so these values fit
  // mono only.
  loose.wf.nAvgBytesPerSec = 11025;  // inconsistent with two channels
  loose.wf.nBlockAlign = 1;
  PCMWAVEFORMAT adpcm = Pcm(11025, 1, 8);
  adpcm.wf.wFormatTag = 17;
  const Case cases[] = {
      {WAVE_FORMAT_1M08, Pcm(11025, 1, 8), MMSYSERR_NOERROR},
      {WAVE_FORMAT_1M08, Pcm(11025, 2, 8), WAVERR_BADFORMAT},
      {WAVE_FORMAT_1M16, Pcm(11025, 1, 8), MMSYSERR_NOERROR},  // 16-bit devices play 8 bits
      {WAVE_FORMAT_1M08, Pcm(11025, 1, 16), WAVERR_BADFORMAT},
      {WAVE_FORMAT_1M08, Pcm(8000, 1, 8), MMSYSERR_NOERROR},
      {WAVE_FORMAT_1M08, Pcm(4000, 1, 8), WAVERR_BADFORMAT},
      {0x0FFF, loose, WAVERR_BADFORMAT},
      {0x0FFF, adpcm, WAVERR_BADFORMAT},
      {0x0FFF, Pcm(44100, 2, 16), MMSYSERR_NOERROR},
  };
  for (const Case& c : cases) {
    mm::SetOutputCaps(c.formats, 2, 0);
    // A query needs neither a place for the handle nor a window.
    EXPECT_EQ(waveOutOpen(nullptr, 0, &c.format.wf, 0, 0, WAVE_FORMAT_QUERY), c.result)
        << c.formats << " " << c.format.wf.nSamplesPerSec << "/" << c.format.wf.nChannels << "/"
        << c.format.wBitsPerSample;
  }
  EXPECT_TRUE(messages.empty());
}

// Queues 1500 bytes at 11025 bytes per second, then checks timing, flags and the recorded file in
// turn.
TEST_F(WaveTest, OutputPlaysAtTheByteRateAndRecordsWhatItPlayed) {
  std::string file = session.Root() + "/played.wav";
  mm::SetOutputFile(file);
  HWAVEOUT h = OpenOut(Pcm(11025, 1, 8));
  Buffer a(1000, 'a'), b(500, 'b');
  for (Buffer* x : {&a, &b}) {
    ASSERT_EQ(waveOutPrepareHeader(h, &x->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(h, &x->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // Queuing two buffers sends nothing; until time passes there is only the open message.
  EXPECT_EQ(MessageIds(), std::vector<UINT>{MM_WOM_OPEN});
  EXPECT_EQ(messages[0].wParam, h);
  win16::clock::Advance(90);  // 1000 bytes take 90.7 ms
  EXPECT_EQ(messages.size(), 1u);
  // 11025 * 90 / 1000 is 992.25, and the position is cut to whole bytes.
  EXPECT_EQ(OutPosition(h), 992u);
  // At 91 ms the device has reached 1003 bytes, which is past the first buffer's end.
  win16::clock::Advance(1);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].message, MM_WOM_DONE);
  EXPECT_EQ(messages[1].lParam, reinterpret_cast<LPARAM>(&a.header));
  // A finished buffer gains the done flag and loses the queue flag in the same step, while the
  // second stays queued.
  EXPECT_EQ(a.header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  EXPECT_EQ(b.header.dwFlags & WHDR_INQUEUE, WHDR_INQUEUE);
  win16::clock::Advance(46);  // 1500 bytes end at 136.05 ms
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2].lParam, reinterpret_cast<LPARAM>(&b.header));
  // By 137 ms the rate would allow 1510 bytes, but the position stops at what was queued.
  EXPECT_EQ(OutPosition(h), 1500u);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(messages.back().message, MM_WOM_CLOSE);

  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header takes 44 bytes: 12 for RIFF and its type, 24 for the format chunk and 8 for the
  // data header.
  ASSERT_EQ(bytes.size(), 44u + 1500u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  // The casts matter: 1500 is 0x05DC, and 0xDC in a signed char would be extended to a negative
  // number.
  EXPECT_EQ(static_cast<BYTE>(bytes[40]) | static_cast<BYTE>(bytes[41]) << 8, 1500);
  EXPECT_EQ(bytes.substr(44), std::string(1000, 'a') + std::string(500, 'b'));
}

TEST_F(WaveTest, PauseHoldsThePositionAndResetReturnsEverything) {
  HWAVEOUT h = OpenOut(Pcm(11025, 1, 8));
  // Each buffer lasts exactly one second.
  Buffer a(11025), b(11025);
  for (Buffer* x : {&a, &b}) {
    waveOutPrepareHeader(h, &x->header, sizeof(WAVEHDR));
    waveOutWrite(h, &x->header, sizeof(WAVEHDR));
  }
  win16::clock::Advance(500);
  EXPECT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  DWORD held = OutPosition(h);
  // Half a second is 5512.5 bytes, so either neighbour is accepted.
  EXPECT_NEAR(held, 5512, 1);
  win16::clock::Advance(5000);
  EXPECT_EQ(OutPosition(h), held);
  EXPECT_EQ(messages.size(), 1u);  // only the open
  EXPECT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
  // Paused time does not count: 500 + 499 ms is still 1 ms short of the first buffer's end, and
  // the next 2 ms carry it past.
  win16::clock::Advance(499);
  EXPECT_EQ(messages.size(), 1u);
  win16::clock::Advance(2);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].lParam, reinterpret_cast<LPARAM>(&a.header));

  // The second buffer is still queued, so the device may be neither closed nor robbed of that
  // header.
  EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutUnprepareHeader(h, &b.header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  // The reset hands the unfinished buffer back as done and returns the position to 0.
  EXPECT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2].message, MM_WOM_DONE);
  EXPECT_EQ(messages[2].lParam, reinterpret_cast<LPARAM>(&b.header));
  EXPECT_TRUE(b.header.dwFlags & WHDR_DONE);
  EXPECT_EQ(OutPosition(h), 0u);
  EXPECT_EQ(waveOutUnprepareHeader(h, &b.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  // Unpreparing made the header unfit for writing until it is prepared again.
  EXPECT_EQ(waveOutWrite(h, &b.header, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_INVALHANDLE);
}

// Records into three buffers around a stop and expects them to join into one unbroken tone.
TEST_F(WaveTest, InputRecordsTheToneWithoutGapsAcrossStops) {
  mm::SetInputTone(1000.0, 0.8);
  HWAVEIN h = OpenIn(Pcm(11025, 1, 8));
  Buffer a(1000), b(1000), c(1000);
  for (Buffer* x : {&a, &b}) {
    ASSERT_EQ(waveInPrepareHeader(h, &x->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(h, &x->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // Time that passes before the start must not use up any of the source.
  win16::clock::Advance(1000);  // not started: nothing moves
  EXPECT_EQ(MessageIds(), std::vector<UINT>{MM_WIM_OPEN});
  ASSERT_EQ(waveInStart(h), MMSYSERR_NOERROR);
  // 91 ms give 1003 bytes, enough to fill the first buffer and begin the second.
  win16::clock::Advance(91);
  ASSERT_EQ(MessageIds(), (std::vector<UINT>{MM_WIM_OPEN, MM_WIM_DATA}));
  EXPECT_EQ(a.header.dwBytesRecorded, 1000u);
  win16::clock::Advance(30);
  // Stopping gives the partly filled buffer back with what it holds.
  ASSERT_EQ(waveInStop(h), MMSYSERR_NOERROR);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2].lParam, reinterpret_cast<LPARAM>(&b.header));
  DWORD partial = b.header.dwBytesRecorded;
  // 121 ms give 1334 bytes, of which 1000 went to the first buffer.
  EXPECT_EQ(partial, 334u);  // 121 ms since the start
  // The two seconds while stopped must leave no gap, so the third buffer continues at sample 1334.
  win16::clock::Advance(2000);
  waveInPrepareHeader(h, &c.header, sizeof(WAVEHDR));
  waveInAddBuffer(h, &c.header, sizeof(WAVEHDR));
  waveInStart(h);
  win16::clock::Advance(200);
  ASSERT_EQ(messages.size(), 4u);
  // The third buffer has already been returned full, so this reset has nothing left to give back.
  EXPECT_EQ(waveInReset(h), MMSYSERR_NOERROR);

  std::vector<BYTE> got(a.data.begin(), a.data.end());
  // Only the recorded part of the second buffer belongs to the tone. Together that makes 2334
  // samples, numbered from the first start.
  got.insert(got.end(), b.data.begin(), b.data.begin() + partial);
  got.insert(got.end(), c.data.begin(), c.data.end());
  for (DWORD n = 0; n < got.size(); ++n)
    ASSERT_EQ(got[n], ToneByte8(n, 11025, 1000.0, 0.8)) << "sample " << n;
  EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(messages.back().message, MM_WIM_CLOSE);
}

TEST_F(WaveTest, ResetOfARecordingReturnsTheQueueInOrder) {
  // At 88200 bytes per second each buffer of 8820 bytes takes 100 ms.
  HWAVEIN h = OpenIn(Pcm(22050, 2, 16));
  Buffer a(8820), b(8820), c(8820);
  for (Buffer* x : {&a, &b, &c}) {
    waveInPrepareHeader(h, &x->header, sizeof(WAVEHDR));
    waveInAddBuffer(h, &x->header, sizeof(WAVEHDR));
  }
  waveInStart(h);
  win16::clock::Advance(150);  // 88200 bytes per second: 13230 bytes
  // Drops the open message and the one for the first buffer, which was full at 100 ms, so only the
  // reset's messages are counted.
  messages.clear();
  waveInReset(h);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].lParam, reinterpret_cast<LPARAM>(&b.header));
  EXPECT_EQ(messages[1].lParam, reinterpret_cast<LPARAM>(&c.header));
  EXPECT_EQ(b.header.dwBytesRecorded, 13230u - 8820u);
  // A buffer that was never begun also comes back, with a length of 0.
  EXPECT_EQ(c.header.dwBytesRecorded, 0u);
  MMTIME t{};
  t.wType = TIME_SAMPLES;
  waveInGetPosition(h, &t, sizeof t);
  EXPECT_EQ(t.u.sample, 0u);
  win16::clock::Advance(1000);
  EXPECT_EQ(messages.size(), 2u);  // a reset recording stays stopped
}

TEST_F(WaveTest, InputFromAWaveFileOffersItsFormatAndThenSilence) {
  std::string path = session.Root() + "/in.wav";
  // The RIFF size 0x2A is 42: 4 for the type, 24 for the format chunk, 8 for the data header and 6
  // samples. Explicit lengths keep the zero bytes inside the strings.
  std::string wave = std::string("RIFF") + std::string("\x2A\0\0\0", 4) + "WAVEfmt " +
                     std::string("\x10\0\0\0\x01\0\x01\0\x11\x2B\0\0\x11\x2B\0\0\x01\0\x08\0", 20) +
                     "data" + std::string("\x06\0\0\0", 4) + "ABCDEF";
  std::ofstream(path, std::ios::binary) << wave;
  ASSERT_TRUE(mm::SetInputFile(path));
  WAVEINCAPS caps;
  waveInGetDevCaps(0, &caps, sizeof caps);
  // With a file as the source, the device offers that file's format and no other.
  EXPECT_EQ(caps.dwFormats, static_cast<DWORD>(WAVE_FORMAT_1M08));
  PCMWAVEFORMAT other = Pcm(22050, 1, 8);
  EXPECT_EQ(waveInOpen(nullptr, 0, &other.wf, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
  HWAVEIN h = OpenIn(Pcm(11025, 1, 8));
  Buffer a(10, 'x');
  waveInPrepareHeader(h, &a.header, sizeof(WAVEHDR));
  waveInAddBuffer(h, &a.header, sizeof(WAVEHDR));
  waveInStart(h);
  // 10 ms are worth 110 bytes, more than the buffer holds, so it is full.
  win16::clock::Advance(10);
  ASSERT_EQ(a.header.dwBytesRecorded, 10u);
  // After the file's six bytes comes 0x80, the midpoint of unsigned 8-bit samples and so silence.
  EXPECT_EQ(std::string(a.data.begin(), a.data.end()), "ABCDEF\x80\x80\x80\x80");
  waveInClose(h);

  std::ofstream(path, std::ios::binary) << "RIFF\4\0\0\0WAVX";
  EXPECT_FALSE(mm::SetInputFile(path));
}

TEST_F(WaveTest, HeadersMustBePreparedAndPreparationCanFail) {
  HWAVEOUT h = OpenOut(Pcm(11025, 1, 8));
  Buffer a(100), b(100);
  EXPECT_EQ(waveOutWrite(h, &a.header, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
  // The count starts here: the next preparation works, the second fails, and the third works
  // again.
  mm::FailNthPrepareHeader(2);
  EXPECT_EQ(waveOutPrepareHeader(h, &a.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutPrepareHeader(h, &b.header, sizeof(WAVEHDR)), MMSYSERR_NOMEM);
  // A failed preparation must leave the header unprepared.
  EXPECT_FALSE(b.header.dwFlags & WHDR_PREPARED);
  EXPECT_EQ(waveOutPrepareHeader(h, &b.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  // 16 is smaller than a WAVEHDR, so the size alone is reason to refuse.
  EXPECT_EQ(waveOutPrepareHeader(h, &b.header, 16), MMSYSERR_INVALPARAM);
  HWAVEOUT second = 0;
  PCMWAVEFORMAT f = Pcm(11025, 1, 8);
  // The output device is already held by the first handle, so even a valid format cannot open it
  // again.
  EXPECT_EQ(waveOutOpen(&second, 0, &f.wf, 0, 0, 0), MMSYSERR_ALLOCATED);
  waveOutClose(h);
}

TEST_F(WaveTest, VolumeFollowsTheDeviceSupport) {
  DWORD v = 0;
  EXPECT_EQ(waveOutSetVolume(0, MAKELONG(0x1000, 0x2000)), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutGetVolume(0, &v), MMSYSERR_NOERROR);
  // The default device keeps separate levels in the low and the high word.
  EXPECT_EQ(v, MAKELONG(0x1000, 0x2000));
  mm::SetOutputCaps(0x0FFF, 2, WAVECAPS_VOLUME);
  waveOutSetVolume(0, MAKELONG(0x3000, 0x4000));
  waveOutGetVolume(0, &v);
  // Without support for separate levels, the low word is applied to both sides.
  EXPECT_EQ(v, MAKELONG(0x3000, 0x3000));
  mm::SetOutputCaps(0x0FFF, 2, 0);
  EXPECT_EQ(waveOutGetVolume(0, &v), MMSYSERR_NOTSUPPORTED);
  // The support flag is still off here, so the bad device number is reported ahead of the missing
  // volume support.
  EXPECT_EQ(waveOutSetVolume(1, 0), MMSYSERR_BADDEVICEID);
}

TEST_F(WaveTest, ErrorTextsAreWindows1252AndCut) {
  char text[128];
  ASSERT_EQ(waveOutGetErrorText(MMSYSERR_ALLOCATED, text, sizeof text), MMSYSERR_NOERROR);
  // 0xE4 is the single Windows-1252 byte for the letter; UTF-8 would take two.
  EXPECT_STREQ(text, "Enheten anv\xE4nds redan.");
  char small[8];
  ASSERT_EQ(waveInGetErrorText(WAVERR_BADFORMAT, small, sizeof small), MMSYSERR_NOERROR);
  // Eight bytes hold seven characters and the terminator, so the text is cut, and the call still
  // succeeds.
  EXPECT_STREQ(small, "Enheten");
  EXPECT_EQ(waveInGetErrorText(99, text, sizeof text), MMSYSERR_BADERRNUM);
  // An unknown error number also empties the caller's text, replacing what the earlier call left
  // there.
  EXPECT_STREQ(text, "");
}

TEST_F(WaveTest, ExportsAreFoundByNameInMmsystem) {
  // The module and its exports are registered in capitals, so these lookups also show that case
  // does not matter.
  HMODULE module = GetModuleHandle("mmsystem.dll");
  ASSERT_NE(module, 0);
  FARPROC proc = GetProcAddress(module, "waveOutGetNumDevs");
  ASSERT_TRUE(proc);
  mm::SetDeviceCounts(1, 0);
  // With no output devices the count is 0, which shows that the looked-up address reaches the same
  // devices as the public call.
  EXPECT_EQ(win16::Proc<UINT()>(proc)(), 0u);
  EXPECT_TRUE(GetProcAddress(module, "MMIODESCEND"));
}

}  // namespace
