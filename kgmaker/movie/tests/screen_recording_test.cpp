// Screen recordings made by the movie document: the capture client that
// stamps and buffers chunks, the file a recording writes in each record
// mode, the microphone stretches, the stop and its wait for the sound, and
// end to end with the real capture and sound libraries: a scene drawn by a
// task is recorded with the microphone, reopened and played, and the
// playback must show the screen and play the recorded samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <win16/faults.h>
#include <win16/mmsystem.h>

#include "capture_client.h"
#include "screen_recording.h"
#include "shell/server_view.h"
#include "sound_recorder.h"
#include "stage_fixture.h"
#include "win16/bytes.h"
#include "win16/task.h"

namespace kg::movie::testing {
namespace {

// ---- A capture library that delivers only what the test hands it --------------

struct FakeCapture {
  // A copy of the client block from the latest start. Deliver calls back through it, so a
  // recording must have been started first.
  CaptureClient client{};
  int starts = 0;
  std::vector<int16_t> stops;
  int flushes = 0;
  Bytes screenShot;  // records the screen grab delivers
};

// The fakes are plain functions without a context argument, so their state sits in one static
// object. It outlives a test, and SetUp resets it.
FakeCapture& Fake() {
  static FakeCapture f;
  return f;
}

// Hands the client one chunk: a length word, then the records. The length passed along counts the
// word too, so 12 record bytes go out as word 12 and length 14. The client adds a stamp of 4
// bytes, which makes 18 bytes in the file.
void Deliver(const Bytes& records) {
  Bytes chunk(2 + records.size());
  win16::bytes::PutU16(chunk.data(), static_cast<WORD>(records.size()));
  std::copy(records.begin(), records.end(), chunk.begin() + 2);
  Fake().client.writeProc(Fake().client.clientData, chunk.data(), static_cast<WORD>(chunk.size()), 1);
}

// The id returned here is the one the stop must hand back; the tests look for it in stops.
int16_t FakeStartRecord(CaptureClient* client) {
  Fake().client = *client;
  ++Fake().starts;
  return 1;
}
void FakeStopRecord(int16_t id) { Fake().stops.push_back(id); }
// An empty screenShot delivers no chunk at all, which differs from delivering a chunk without
// records.
void FakeScreenShot() {
  if (!Fake().screenShot.empty()) Deliver(Fake().screenShot);
}
// Bound to both the set and the reset routine, so one set and reset pair counts as 2.
void FakeFlush() { ++Fake().flushes; }

// The parts of a finished movie file.
struct Layout {
  MovieHeader header;
  std::vector<DirectoryEntry> entries;
  Bytes bytes;
  // The types in directory order, which is not the order of the items in the file.
  std::vector<WORD> Types() const {
    std::vector<WORD> t;
    for (const DirectoryEntry& e : entries) t.push_back(e.type);
    return t;
  }
  // Offsets count from the start of the file. The entry must come from this same layout, with its
  // item inside bytes.
  Bytes Item(const DirectoryEntry& e) const {
    return Bytes(bytes.begin() + e.offset, bytes.begin() + e.offset + e.size);
  }
  // nth counts from 0 among the entries of this type only, since the decrement is reached only
  // when the type matches. The result points into entries and lives no longer than the layout; it
  // is null when there are too few matches.
  const DirectoryEntry* Find(WORD type, size_t nth = 0) const {
    for (const DirectoryEntry& e : entries)
      if (e.type == type && nth-- == 0) return &e;
    return nullptr;
  }
};

// Goes as far as the bytes allow. A file shorter than its header, or a directory that runs past
// the end or cannot be read, leaves entries empty, so a test fails on the item types.
Layout ParseMovie(const Bytes& b) {
  Layout l;
  l.bytes = b;
  if (b.size() < kHeaderSize) return l;
  l.header = ReadHeader(std::span<const BYTE, kHeaderSize>(b.data(), kHeaderSize));
  if (l.header.directoryOffset + l.header.directorySize <= b.size()) {
    auto dir = ReadDirectory(std::span<const BYTE>(b.data() + l.header.directoryOffset, l.header.directorySize));
    if (dir) l.entries = *dir;
  }
  return l;
}

// Chunks of a picture stream: [stamp][n][n record bytes] each.
struct StoredChunk {
  // The tick count at the moment the client took the chunk.
  DWORD stamp;
  Bytes records;
  bool operator==(const StoredChunk&) const = default;
};

// Walks the stream by the 6 fixed bytes of each chunk, 4 of stamp and 2 of length, plus its
// records. It stops at a chunk that runs past the end, so a torn tail is left out and shows as a
// difference between the chunks' total and the stream's size.
std::vector<StoredChunk> Chunks(const Bytes& stream) {
  std::vector<StoredChunk> out;
  for (size_t at = 0; at + 6 <= stream.size();) {
    WORD n = win16::bytes::GetU16(&stream[at + 4]);
    if (at + 6 + n > stream.size()) break;
    out.push_back({win16::bytes::GetU32(&stream[at]), Bytes(stream.begin() + at + 6, stream.begin() + at + 6 + n)});
    at += 6 + n;
  }
  return out;
}

class ScreenRecordingTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    Fake() = {};
    // These bindings are globals that the program calls through, so TearDown has to clear them for
    // the next test.
    pfnStartRecord = StartRecordProc(&FakeStartRecord);
    pfnStopRecord = StopRecordProc(&FakeStopRecord);
    pfnScreenShot = ScreenShotProc(&FakeScreenShot);
    pfnSetFlushAlways = FlushAlwaysProc(&FakeFlush);
    pfnResetFlushAlways = FlushAlwaysProc(&FakeFlush);
    App().SetAuthorText("Per Persson");
    App().SetCompanyText("Mervo AB");
  }
  // The order matters: the view leaves the stage before it is destroyed, the stage goes before the
  // capture library is freed, and the faults are lifted first so that the cleanup itself can
  // write.
  void TearDown() override {
    win16::faults::SetWriteLimit(0);
    win16::faults::SetCreateDCFailure(false);
    if (serverView_ && stage_) stage_->RemoveView(serverView_.get());
    serverView_.reset();
    UnbindSound();
    pfnStartRecord = {};
    pfnStopRecord = {};
    pfnScreenShot = {};
    pfnSetFlushAlways = {};
    pfnResetFlushAlways = {};
    StageTest::TearDown();
    // LoadLibrary returns an error code, not a handle, for values up to 32.
    if (capture_ > 32) FreeLibrary(capture_);
  }

  // Makes the server view and adds it to the stage on the first call, then returns the same one.
  // Tests that need neither a record mode nor the sound failure flag run without it.
  CServerView& View() {
    if (!serverView_) {
      serverView_ = std::make_unique<CServerView>();
      Stage().AddView(serverView_.get());
    }
    return *serverView_;
  }

  // Loads the named sound library and fills the program's sound bindings from its exports. A
  // failed ASSERT here leaves only this helper, not the test that called it.
  void BindSound(const char* file) {
    sound_ = LoadLibrary(session.InstallModule(file, "C:\\KINO").c_str());
    ASSERT_GT(sound_, 32);
    pfnLoadSndToolkit = LoadSndToolkitProc(GetProcAddress(sound_, "LoadSndToolkit"));
    pfnUnloadSndToolkit = UnloadSndToolkitProc(GetProcAddress(sound_, "UnloadSndToolkit"));
    pfnRecordSndFile = RecordSndFileProc(GetProcAddress(sound_, "RecordSndFile"));
    pfnPlaySndFile = PlaySndFileProc(GetProcAddress(sound_, "PlaySndFile"));
    pfnPauseSndFile = SoundCommandProc(GetProcAddress(sound_, "PauseSndFile"));
    pfnContinueSndFile = SoundCommandProc(GetProcAddress(sound_, "ContinueSndFile"));
    pfnStopSndFile = SoundCommandProc(GetProcAddress(sound_, "StopSndFile"));
    pfnProcessFAVMessage = ProcessFAVMessageProc(GetProcAddress(sound_, "ProcessFAVMessage"));
    pfnCanPlaySnd = CanPlaySndProc(GetProcAddress(sound_, "CanPlaySnd"));
    ASSERT_TRUE(pfnLoadSndToolkit && pfnRecordSndFile && pfnPlaySndFile && pfnStopSndFile && pfnCanPlaySnd);
    ASSERT_TRUE(pfnLoadSndToolkit());
    // Set only once the toolkit has loaded, because UnbindSound takes it as the sign that there is
    // a toolkit to unload.
    soundBound = TRUE;
  }
  // The toolkit is unloaded while its library is still in memory, and the pointers are cleared
  // before the library is freed. With nothing bound it only resets the state, so TearDown can call
  // it after any test.
  void UnbindSound() {
    if (soundBound && pfnUnloadSndToolkit) pfnUnloadSndToolkit();
    soundBound = FALSE;
    soundBusy = FALSE;
    pfnLoadSndToolkit = {};
    pfnUnloadSndToolkit = {};
    pfnRecordSndFile = {};
    pfnPlaySndFile = {};
    pfnPauseSndFile = {};
    pfnContinueSndFile = {};
    pfnStopSndFile = {};
    pfnProcessFAVMessage = {};
    pfnCanPlaySnd = {};
    if (sound_ > 32) FreeLibrary(sound_);
    sound_ = 0;
  }

  // Binds the real capture library as the program binds it.
  void BindCapture() {
    capture_ = LoadLibrary(session.InstallModule("KGCAPTR1.DLL", "C:\\KINO").c_str());
    ASSERT_GT(capture_, 32);
    // These replace the fakes SetUp bound, so from here the Fake() counters stay as they are.
    pfnStartRecord = StartRecordProc(GetProcAddress(capture_, "StartRecord"));
    pfnStopRecord = StopRecordProc(GetProcAddress(capture_, "StopRecord"));
    pfnScreenShot = ScreenShotProc(GetProcAddress(capture_, "ScreenShot"));
    pfnSetFlushAlways = FlushAlwaysProc(GetProcAddress(capture_, "SETFLUSHALWAYS"));
    pfnResetFlushAlways = FlushAlwaysProc(GetProcAddress(capture_, "RESETFLUSHALWAYS"));
    ASSERT_TRUE(pfnStartRecord && pfnStopRecord && pfnScreenShot && pfnSetFlushAlways && pfnResetFlushAlways);
  }

  // Moves the clock, lets the other tasks run until they have nothing to do, then empties this
  // task's message queue. PM_NOYIELD keeps the peek from handing control to another task in the
  // middle of that.
  static void Settle(DWORD ms) {
    win16::clock::Advance(ms);
    win16::kernel::RunUntilIdle();
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }

  // The file of the movie the stop made of the recording.
  Layout Recorded() { return ParseMovie(Get(Movie().GetMovieFile().GetPath())); }
  // The recorder's file while the recording runs.
  DWORD RecorderFileSize() {
    // Measured on disk, so chunks still in the client's buffer do not count.
    return static_cast<DWORD>(session.ReadFile(static_cast<LPCSTR>(Stage().GetRecorderSession().GetMovieFile().GetPath())).size());
  }

  std::unique_ptr<CServerView> serverView_;
  HINSTANCE sound_ = 0;
  HINSTANCE capture_ = 0;
};

// ---- The capture client -------------------------------------------------------

TEST_F(ScreenRecordingTest, ChunksAreStampedBufferedAndSpilledWhole) {
  Stage().StartRecording();
  ASSERT_EQ(Fake().starts, 1);
  ASSERT_EQ(Stage().GetPlayState(), 5);
  // The file already exists when the recording starts, so the checks below compare growth and not
  // absolute sizes.
  const DWORD before = RecorderFileSize();

  // Lengths the client must not take: too short, too long, a length word
  // that does not match, and nothing at all.
  BYTE bad[5630] = {};
  // 5622 is the longest length taken, as the chunks below show; 5623 is one too many.
  for (WORD length : {WORD(0), WORD(1), WORD(5623), WORD(6000)})
    Fake().client.writeProc(nullptr, bad, length, 1);
  // A length word of 7 calls for a length of 9, so 10 does not match.
  win16::bytes::PutU16(bad, 7);
  Fake().client.writeProc(nullptr, bad, 10, 1);

  // 32,000 bytes stored exactly, then a chunk of 800 that does not fit.
  std::vector<StoredChunk> sent;
  // These lengths include the length word but not the stamp. They add up to 31,976, and six stamps
  // of 4 bytes make it 32,000.
  WORD lengths[] = {5622, 5622, 5622, 5622, 5000, 4488};
  DWORD stored = 0;
  for (size_t i = 0; i < std::size(lengths); ++i) {
    win16::clock::Advance(7);
    Bytes records(lengths[i] - 2, static_cast<BYTE>(i + 1));
    Deliver(records);
    sent.push_back({GetTickCount(), records});
    stored += lengths[i] + 4;
  }
  ASSERT_EQ(stored, 32000u);
  EXPECT_EQ(RecorderFileSize(), before) << "the buffer is written only when full";
  // 798 record bytes are stored as 804. The chunk is not split to fill the buffer: the file grows
  // by exactly 32,000 and these 804 bytes wait for the stop.
  Bytes last(798, 0xEE);
  Deliver(last);
  sent.push_back({GetTickCount(), last});
  EXPECT_EQ(RecorderFileSize(), before + 32000) << "the full buffer goes first";

  Stage().StopRecording();
  Layout l = Recorded();
  const DirectoryEntry* stream = l.Find(DIR_RECORD_STREAM);
  ASSERT_NE(stream, nullptr);
  // Comparing stamps and bytes of the whole stream also shows that the refused chunks left nothing
  // behind.
  EXPECT_EQ(Chunks(l.Item(*stream)), sent);
  EXPECT_EQ(stream->size, 32000u + 804);
  // Before it stopped, the capture was asked to deliver what it held.
  EXPECT_EQ(Fake().flushes, 2);
  EXPECT_EQ(Fake().stops, std::vector<int16_t>{1});
}

// ---- The file a recording writes ------------------------------------------------

TEST_F(ScreenRecordingTest, AScreenRecordingWritesTheGoldenLayout) {
  // The chunk from the screen grab becomes the initial state, 40 + 2 + 4 = 46 bytes. The later one
  // of 12 goes to the record stream as 18.
  Fake().screenShot = Bytes(40, 0x11);
  Stage().StartRecording();
  win16::clock::Advance(300);
  Deliver(Bytes(12, 0x22));
  win16::clock::Advance(200);
  Stage().StopRecording();

  Layout l = Recorded();
  EXPECT_EQ(l.header.flags, 7);
  EXPECT_EQ(l.header.Magic(), "KGMOVv2.0");
  EXPECT_EQ(l.header.displayWidth, 320);
  EXPECT_EQ(l.header.displayHeight, 240);
  EXPECT_EQ(l.header.length, 500u);
  // The directory order is not the file order. In the file the thumbnail comes first, then the
  // initial state, the stream, the clip header, the info record and last the directory.
  EXPECT_EQ(l.Types(), (std::vector<WORD>{DIR_CLIP_HEADER, DIR_INITIAL_STATE, DIR_THUMBNAIL, DIR_RECORD_STREAM, DIR_INFO}));
  for (size_t i = 1; i < l.entries.size(); ++i) EXPECT_EQ(l.entries[i].itemId, l.entries[i - 1].itemId + 1);
  const DirectoryEntry& clip = l.entries[0];
  const DirectoryEntry& initial = l.entries[1];
  const DirectoryEntry& thumb = l.entries[2];
  const DirectoryEntry& stream = l.entries[3];
  const DirectoryEntry& info = l.entries[4];
  EXPECT_EQ(thumb.offset, 560u);
  EXPECT_GT(thumb.size, 0u);
  // A bitmap file opens with the letters BM.
  EXPECT_EQ(l.bytes[thumb.offset], 'B');
  EXPECT_EQ(initial.offset, thumb.offset + thumb.size);
  EXPECT_EQ(initial.size, 46u);
  EXPECT_EQ(stream.offset, initial.offset + initial.size);
  EXPECT_EQ(stream.size, 18u);
  EXPECT_EQ(clip.offset, stream.offset + stream.size);
  EXPECT_EQ(clip.size, 102u);
  EXPECT_EQ(clip.startTime, 0u);
  EXPECT_EQ(clip.duration, 500u);
  EXPECT_EQ(info.offset, clip.offset + clip.size);
  // 11 letters of author and 8 of company, as set in SetUp, and 28 bytes besides.
  EXPECT_EQ(info.size, 11u + 8u + 28u);
  EXPECT_EQ(l.header.directoryOffset, info.offset + info.size);
  // Five entries of 22 bytes each. The directory ends the file, with nothing after it.
  EXPECT_EQ(l.header.directorySize, 5u * 22);
  EXPECT_EQ(l.bytes.size(), l.header.directoryOffset + l.header.directorySize);
  // Only the clip header has a place in the movie's time; the other entries carry kNoTime in both
  // fields.
  for (const DirectoryEntry* e : {&initial, &thumb, &stream, &info}) {
    EXPECT_EQ(e->startTime, kNoTime);
    EXPECT_EQ(e->duration, kNoTime);
  }
  Bytes clipBytes = l.Item(clip);
  PictureClipHeader h = ReadClipHeader(clipBytes);
  // The clip header names its parts by item id, not by offset or by place in the directory.
  EXPECT_EQ(h.initialStateId, initial.itemId);
  EXPECT_EQ(h.streamId, stream.itemId);
  EXPECT_EQ(h.thumbnailId, thumb.itemId);
  EXPECT_EQ(h.recordedDuration, 500u);
  EXPECT_EQ(h.playDuration, 500u);
  EXPECT_EQ(h.width, 320);
  EXPECT_EQ(h.bitsPerPixel, 8);
  auto readInfo = ReadInfoRecord(l.Item(info));
  ASSERT_TRUE(readInfo);
  EXPECT_EQ(readInfo->author, "Per Persson");
  EXPECT_EQ(readInfo->company, "Mervo AB");
  // The recording became the movie.
  EXPECT_EQ(Stage().GetPlayState(), 2);
}

TEST_F(ScreenRecordingTest, MicrophoneOnlyListsNoPictureItems) {
  // In this mode the capture is never started. The microphone is not switched on here either, so
  // the info record is the only item left and takes the first place, at 560.
  View().SetRecordMode(0);
  Stage().StartRecording();
  EXPECT_EQ(Fake().starts, 0);
  win16::clock::Advance(100);
  Stage().StopRecording();
  Layout l = Recorded();
  EXPECT_EQ(l.header.flags, 3);
  EXPECT_EQ(l.Types(), std::vector<WORD>{DIR_INFO});
  EXPECT_EQ(l.entries[0].offset, 560u);
  // No capture was started, so there is no id to stop.
  EXPECT_TRUE(Fake().stops.empty());
}

TEST_F(ScreenRecordingTest, WithoutTheDisplayTheRecordingKeepsOnlyItsSound) {
  // The fault covers the start alone; the rest of the recording runs with a working display.
  win16::faults::SetCreateDCFailure(true);
  Stage().StartRecording();
  win16::faults::SetCreateDCFailure(false);
  ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win16::user::MessageBoxLog()[0].text, "Kunde inte starta DISPLAY hDC vid inspelning");
  EXPECT_EQ(Fake().starts, 0);
  // The message does not end the recording: it goes on without the picture, and the file has the
  // same items as a microphone-only one.
  EXPECT_EQ(Stage().GetPlayState(), 5);
  Stage().StopRecording();
  Layout l = Recorded();
  EXPECT_EQ(l.header.flags, 3);
  EXPECT_EQ(l.Types(), std::vector<WORD>{DIR_INFO});
}

class DeepScreenRecordingTest : public ScreenRecordingTest {
 protected:
  win16::display::Config Screen() const override { return {320, 240, win16::display::Mode::Rgb24}; }
};

TEST_F(DeepScreenRecordingTest, AboveEightBitsThereIsNoThumbnail) {
  Fake().screenShot = Bytes(10, 0x33);
  Stage().StartRecording();
  Stage().StopRecording();
  Layout l = Recorded();
  const DirectoryEntry* thumb = l.Find(DIR_THUMBNAIL);
  const DirectoryEntry* initial = l.Find(DIR_INITIAL_STATE);
  ASSERT_TRUE(thumb && initial);
  // The thumbnail keeps its directory entry with size 0, so the clip header still has an id to
  // name. The initial state moves up to 560, where the thumbnail would have been.
  EXPECT_EQ(thumb->size, 0u);
  EXPECT_EQ(initial->offset, 560u);
  // 10 record bytes, the length word and the stamp.
  EXPECT_EQ(initial->size, 16u);
  EXPECT_EQ(ReadClipHeader(l.Item(*l.Find(DIR_CLIP_HEADER))).bitsPerPixel, 24);
}

// A full disk mid-recording: the stream ends at the last whole chunk on
// disk, the recording stops from the message loop with the error, and
// what was recorded plays.
TEST_F(ScreenRecordingTest, AWriteThatFailsStopsTheRecordingAtTheLastWholeChunk) {
  Stage().StartRecording();
  // Empty chunks of 6 stored bytes each; the second spill meets the limit.
  win16::faults::SetWriteLimit(32768 + 3000);
  int delivered = 0;
  // The bound only ends the loop if no write ever fails: 20,000 chunks of 6 bytes are 120,000, far
  // past the limit.
  while (!IsRecordingWriteFailed() && delivered < 20000) {
    // The clock moves now and then, so the stamps are not all the same.
    if (delivered % 100 == 0) win16::clock::Advance(1);
    Deliver({});
    ++delivered;
  }
  ASSERT_TRUE(IsRecordingWriteFailed());
  // More chunks arrive after the failure and before the message loop has had a chance to stop the
  // recording. They must not upset the stream.
  for (int i = 0; i < 50; ++i) Deliver({});
  // Past the cut the disk has room again for the end of the file.
  win16::faults::SetWriteLimit(0);
  // The recording stops in here, from a message, not inside the write that failed.
  Settle(10);
  EXPECT_EQ(Stage().GetPlayState(), 2);
  ASSERT_FALSE(win16::user::MessageBoxLog().empty());
  EXPECT_NE(win16::user::MessageBoxLog().back().text.find("MKG"), std::string::npos)
      << win16::user::MessageBoxLog().back().text;

  Layout l = Recorded();
  const DirectoryEntry* stream = l.Find(DIR_RECORD_STREAM);
  ASSERT_NE(stream, nullptr);
  // A chunk without records is exactly 6 bytes, so any remainder would mean one cut in half.
  EXPECT_EQ(stream->size % 6, 0u);
  EXPECT_GT(stream->size, 0u);
  EXPECT_LT(stream->size, 32768u + 3000);
  const size_t kept = Chunks(l.Item(*stream)).size();
  EXPECT_EQ(kept * 6, stream->size);
  // The movie plays every chunk that was kept.
  Spy().played.clear();
  EXPECT_TRUE(PlayToEnd());
  EXPECT_GE(Spy().played.size(), kept);
}

// ---- The microphone -------------------------------------------------------------

TEST_F(ScreenRecordingTest, AFailedMicrophoneStartSetsTheFailureFlagAndKeepsSoundBusyAlone) {
  BindSound("SNDQUIET.DLL");
  // The unary plus turns the lambda into a plain function pointer, which the binding needs. Its
  // return value counts as a failed start.
  pfnRecordSndFile = RecordSndFileProc(+[](LPCSTR, ::SoundFormat*, HWND) -> WORD { return 65521; });
  // The failure flag is kept in the server view, so the view must exist before the recording
  // starts.
  View();
  soundBusy = TRUE;  // a sound still finishing
  Stage().SetMicrophone(TRUE);
  Stage().StartRecording();
  EXPECT_TRUE(View().IsSoundStartFailed());
  EXPECT_TRUE(soundBusy) << "a failed start leaves the flag of the running sound";
  EXPECT_EQ(GetCurrentSoundRecorder(), nullptr);
  // The flag was set by hand and no sound will ever clear it, so it is cleared by hand before the
  // stop.
  soundBusy = FALSE;
  Stage().StopRecording();
  // A stretch that never started leaves no finished recording to be written.
  EXPECT_TRUE(FinishedRecordings().IsEmpty());
}

TEST_F(ScreenRecordingTest, ASoundLibraryThatNeverReportsEndsTheWaitAtTheBoundAndASecondStopWaitsForTheFirst) {
  BindSound("SNDQUIET.DLL");
  Stage().SetMicrophone(TRUE);
  Stage().StartRecording();
  ASSERT_NE(GetCurrentSoundRecorder(), nullptr);
  // Copied, because the recorder is gone after the stop and the path is needed once more at the
  // end.
  std::string soundFile = GetCurrentSoundRecorder()->GetPath();
  // These 1000 bytes are the samples the sound data item must hold in the finished movie.
  session.WriteFile(soundFile, std::string(1000, '\x80'));
  EXPECT_TRUE(soundBusy);
  win16::clock::Advance(400);
  // While the stop waits, a second stop arrives (the window closing).
  static int nested;
  // Static, since the member functions of a local class cannot use the ordinary locals around
  // them. It is set back to 0 here for a repeated run.
  nested = 0;
  const DWORD stopStarted = win16::clock::Now();
  struct Nested {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      if (m == WM_TIMER) {
        // The timer is killed before the second stop, so messages handled inside that stop cannot
        // set it off again.
        KillTimer(h, 1);
        ++nested;
        CKGStage::GetCurrent()->StopRecording();
        PostQuitMessage(3);
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    }
  };
  WNDCLASS wc{};
  wc.lpfnWndProc = &Nested::Proc;
  wc.lpszClassName = "KGSECONDSTOP";
  RegisterClass(&wc);
  HWND w = CreateWindow("KGSECONDSTOP", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  // Nothing reads messages between here and the stop below, so the timer can only fire while that
  // stop waits.
  SetTimer(w, 1, 3000, nullptr);
  const size_t stopsBefore = Fake().stops.size();
  Stage().StopRecording();
  DestroyWindow(w);
  EXPECT_EQ(nested, 1);
  // The quit seen during the wait is there again for the program's loop.
  MSG quit;
  ASSERT_TRUE(PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(quit.wParam, 3u);
  EXPECT_EQ(Fake().stops.size(), stopsBefore + 1) << "the capture stops once";
  // Reaching the bound clears the flag although the library never reported.
  EXPECT_FALSE(soundBusy);
  EXPECT_GE(win16::clock::Now() - stopStarted, kSoundDoneWaitLimit);
  // The second stop comes 3000 ms into the wait. If it waited a full limit of its own, the end
  // would be at the limit plus 3000, past this bound.
  EXPECT_LT(win16::clock::Now() - stopStarted, kSoundDoneWaitLimit + 1500);
  Layout l = Recorded();
  EXPECT_EQ(l.Types(), (std::vector<WORD>{DIR_CLIP_HEADER, DIR_INITIAL_STATE, DIR_THUMBNAIL, DIR_RECORD_STREAM,
                                          DIR_SOUND_FORMAT, DIR_SOUND_DATA, DIR_INFO}));
  EXPECT_EQ(l.Find(DIR_SOUND_DATA)->size, 1000u);
  // The stretch's temporary file went with its recorder.
  EXPECT_FALSE(std::ifstream(session.Host(soundFile)).good());
}

// A pause taken while recording marks the recorder; the stop still stops
// the capture, which takes its patches out of GDI and USER again.
TEST_F(ScreenRecordingTest, APauseThenAStopWritesTheClipAndLeavesNoPatch) {
  BindCapture();
  const char* routines[][2] = {{"GDI.EXE", "LINETO"}, {"GDI.EXE", "BITBLT"}, {"USER.EXE", "ENDPAINT"},
                               {"USER.EXE", "MESSAGEBEEP"}};
  // Reads the first 8 bytes of an exported routine, where a patch would show. The system modules
  // stay loaded after FreeLibrary, so the address still holds when it is read. The length is given
  // to the string because the code may contain zero bytes.
  auto code = [](const char* module, const char* name) {
    HINSTANCE m = LoadLibrary(module);
    FARPROC p = GetProcAddress(m, name);
    FreeLibrary(m);
    return std::string(static_cast<const char*>(MAKELP(SELECTOROF_ADDR(p.address), OFFSETOF_ADDR(p.address))), 8);
  };
  std::vector<std::string> before;
  for (auto& r : routines) before.push_back(code(r[0], r[1]));
  Stage().StartRecording();
  // Without this check the comparison after the stop would also pass if no patch had ever been
  // made.
  EXPECT_NE(code("GDI.EXE", "LINETO"), before[0]) << "the capture runs";
  Settle(100);
  Movie().Pause();
  // The pause adds its flag to the recording flag and does not replace it; the stop has to cope
  // with both set.
  EXPECT_EQ(Stage().GetRecorderSession().GetFlags(), CKGMovieSession::kRecording | CKGMovieSession::kPaused);
  Stage().StopRecording();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(code(routines[i][0], routines[i][1]), before[i]) << routines[i][1];
  Layout l = Recorded();
  const DirectoryEntry* clip = l.Find(DIR_CLIP_HEADER);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->size, 102u);
  EXPECT_GT(l.Find(DIR_INITIAL_STATE)->size, 0u);
}

// ---- End to end -----------------------------------------------------------------

bool g_sceneDone = false;

// Draws one step on each timer message, eight in all, then sets g_sceneDone for the test. From
// step 4 the filled box, whose right edge is then 70 + 72 = 142, reaches under the frame that
// starts at 140, so a replay in the wrong order would look different.
LRESULT CALLBACK SceneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static int step = 0;
  switch (msg) {
    case WM_TIMER: {
      HDC dc = GetDC(hwnd);
      HBRUSH brush = CreateSolidBrush(RGB(30 * step, 200 - 20 * step, 40 * step));
      RECT r{int16_t(8 + 18 * step), int16_t(8 + 10 * step), int16_t(70 + 18 * step), int16_t(40 + 10 * step)};
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      Rectangle(dc, 140, 30 + 8 * step, 230, 70 + 8 * step);
      TextOut(dc, 12, 140, "Inspelning", 10);
      ReleaseDC(hwnd, dc);
      if (++step == 8) {
        KillTimer(hwnd, 1);
        g_sceneDone = true;
      }
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // step is static, so a window made later would otherwise carry on from where this one ended.
      step = 0;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Runs as a task of its own with its own message loop, so it draws only when the test gives up
// control, as Settle does. It ends when WM_CLOSE destroys the window and the quit message leaves
// the loop.
int SceneTask() {
  WNDCLASS wc{};
  wc.lpfnWndProc = &SceneProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "KGRECSCENE";
  RegisterClass(&wc);
  HWND w = CreateWindow("KGRECSCENE", "Scen", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 16, 16, 280, 200, 0, 0, 0, nullptr);
  UpdateWindow(w);
  // Eight steps at 250 ms take about 2000 ms of the test's clock.
  SetTimer(w, 1, 250, nullptr);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}

struct PlayedSound {
  // The movie's sound clock when the library was asked to play, or 0 without a current stage.
  DWORD soundClock;
  DWORD offset;
  DWORD length;
};
std::vector<PlayedSound> g_playedSounds;
PlaySndFileProc g_realPlay;
// Notes the call and passes it on unchanged, result included, so the player and the sound library
// work as they would without it. g_realPlay must be set before this is bound.
WORD SpyPlaySndFile(LPCSTR path, DWORD offset, DWORD length, ::SoundFormat format, HWND notify, FARPROC converter,
                    DWORD handle) {
  CKGStage* stage = CKGStage::GetCurrent();
  g_playedSounds.push_back({stage ? stage->GetMovieSession().GetSoundClock() : 0, offset, length});
  return g_realPlay(path, offset, length, format, notify, converter, handle);
}

// Skips the 44 bytes of a plain PCM wave header and returns the samples; a shorter file gives an
// empty string.
std::string WaveData(const std::string& hostPath) {
  std::ifstream wav(hostPath, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
  return all.size() >= 44 ? all.substr(44) : std::string();
}

TEST_F(ScreenRecordingTest, ARecordingWithTwoMicrophoneStretchesPlaysBackItsPictureAndSound) {
  BindCapture();
  BindSound("KGSOUND1.DLL");
  win16::mmsystem::SetInputTone(440, 0.5);
  const std::string output = session.Root() + "/played.wav";
  win16::mmsystem::SetOutputFile(output);
  // The scene window covers 16 to 296 across and 16 to 216 down, so this keeps the cursor off it.
  SetCursorPos(300, 230);
  g_sceneDone = false;

  Stage().SetMicrophone(TRUE);
  Stage().StartRecording();
  ASSERT_EQ(Stage().GetPlayState(), 5);
  ASSERT_NE(GetCurrentSoundRecorder(), nullptr);
  win16::kernel::StartTask("KGRECSCENE", 0, &SceneTask);
  for (int i = 0; i < 10; ++i) Settle(55);
  // The microphone goes off and on again: two stretches.
  Stage().SetMicrophoneRecording(FALSE);
  EXPECT_EQ(GetCurrentSoundRecorder(), nullptr);
  // The stretch has ended for the recorder, but the library still has to report it. The next
  // stretch waits for that, up to 20 * 55 = 1100 ms.
  for (int i = 0; i < 20 && soundBusy; ++i) Settle(55);
  ASSERT_FALSE(soundBusy);
  // 550 ms without the microphone, so the two stretches are clearly apart in time.
  for (int i = 0; i < 10; ++i) Settle(55);
  Stage().SetMicrophoneRecording(TRUE);
  ASSERT_NE(GetCurrentSoundRecorder(), nullptr);
  for (int i = 0; i < 100 && !g_sceneDone; ++i) Settle(55);
  ASSERT_TRUE(g_sceneDone);
  Settle(200);
  std::string expected;
  // Taken while the scene still stands and before the stop, this is the picture the last replayed
  // record must give.
  win16::display::ReadScreenRgb(&expected, true);
  Stage().StopRecording();
  EXPECT_EQ(Stage().GetPlayState(), 2);
  EXPECT_TRUE(win16::user::MessageBoxLog().empty());
  // The scene goes away before the playback, so what is seen then can only come from the movie.
  PostMessage(FindWindow("KGRECSCENE", nullptr), WM_CLOSE, 0, 0);
  Settle(0);

  // The layout, pairs by id.
  Layout l = Recorded();
  EXPECT_EQ(l.header.flags, 7);
  ASSERT_EQ(l.Types(), (std::vector<WORD>{DIR_CLIP_HEADER, DIR_INITIAL_STATE, DIR_THUMBNAIL, DIR_RECORD_STREAM,
                                          DIR_SOUND_FORMAT, DIR_SOUND_DATA, DIR_SOUND_FORMAT, DIR_SOUND_DATA, DIR_INFO}));
  // Here the ids need only rise; the loop in the golden layout test also asks that they have no
  // gaps.
  for (size_t i = 1; i < l.entries.size(); ++i) EXPECT_GT(l.entries[i].itemId, l.entries[i - 1].itemId);
  const DirectoryEntry& clip = l.entries[0];
  PictureClipHeader h = ReadClipHeader(l.Item(clip));
  EXPECT_EQ(h.initialStateId, l.entries[1].itemId);
  EXPECT_EQ(h.streamId, l.entries[3].itemId);
  EXPECT_EQ(h.thumbnailId, l.entries[2].itemId);
  EXPECT_EQ(h.recordedDuration, h.playDuration);
  EXPECT_EQ(h.recordedDuration, clip.duration);
  EXPECT_EQ(l.entries[2].offset, 560u);
  EXPECT_EQ(l.entries[3].offset, l.entries[1].offset + l.entries[1].size);
  std::vector<std::pair<DWORD, std::string>> stretches;  // start, samples
  // Entries 4 and 6 are the sound formats, each followed in the directory by its data.
  for (size_t i : {4u, 6u}) {
    const DirectoryEntry& format = l.entries[i];
    const DirectoryEntry& data = l.entries[i + 1];
    EXPECT_EQ(format.size, 20u);
    // The directory lists the format first, but in the file the samples come first and the record
    // after them.
    EXPECT_EQ(format.offset, data.offset + data.size) << "the record follows its samples";
    Bytes rec = l.Item(format);
    SoundFormatRecord record = ReadSoundFormatRecord(std::span<const BYTE, kSoundFormatRecordSize>(rec.data(), 20));
    EXPECT_EQ(record.dataItemId, data.itemId);
    EXPECT_EQ(record.compression, 0u);
    EXPECT_GT(data.size, 0u);
    EXPECT_GT(format.duration, 0u);
    Bytes samples = l.Item(data);
    stretches.push_back({format.startTime, std::string(samples.begin(), samples.end())});
  }
  const DirectoryEntry& info = l.entries[8];
  EXPECT_EQ(info.size, 11u + 8u + 28u);
  EXPECT_EQ(l.bytes.size(), l.header.directoryOffset + 9u * 22);
  // Sorted by start time, so the checks below do not depend on the order in the directory.
  std::sort(stretches.begin(), stretches.end());
  EXPECT_EQ(stretches[0].first, 0u);
  // About 550 ms of sound and 550 ms of pause come before the second start, so 750 leaves a wide
  // margin.
  EXPECT_GT(stretches[1].first, 750u);

  // Played back: the playback window shows the screen, the output device
  // the recorded samples, each stretch once its time has come.
  std::string replayed;
  // Each record overwrites the last reading, so what remains is the screen after the final one.
  Spy().afterRecord = [&] { win16::display::ReadScreenRgb(&replayed, false); };
  g_playedSounds.clear();
  g_realPlay = pfnPlaySndFile;
  pfnPlaySndFile = PlaySndFileProc(&SpyPlaySndFile);
  EXPECT_TRUE(PlayToEnd());
  // The sound may outlast the picture. The output is compared only after the library has finished,
  // or after 4000 ms.
  for (int i = 0; i < 40 && soundBusy; ++i) Settle(100);
  // The lambda refers to a local of this test, so it must not stay behind in the spy.
  Spy().afterRecord = nullptr;
  pfnPlaySndFile = g_realPlay;
  ASSERT_FALSE(replayed.empty());
  // Compared as a plain truth value, so a failure prints the message and not two whole screens of
  // bytes.
  EXPECT_TRUE(replayed == expected) << "the replay differs from the recorded screen";
  ASSERT_EQ(g_playedSounds.size(), 2u);
  EXPECT_GE(g_playedSounds[1].soundClock, stretches[1].first);
  // A stretch must not start early, and may be at most 110 ms late.
  EXPECT_LE(g_playedSounds[1].soundClock, stretches[1].first + 110);
  // The device gets the samples of both stretches end to end; the pause between them adds nothing
  // to the output.
  EXPECT_EQ(WaveData(output), stretches[0].second + stretches[1].second);
}

}  // namespace
}  // namespace kg::movie::testing
