// The notify window as the movie maker has it: a hidden window of its own
// task whose procedure hands every device message to ProcessFAVMessage,
// with the device's messages really posted to it.
#include "sound_fixture.h"
#include "win16/task.h"

namespace kgsound::testing {
namespace {

namespace mm = win16::mmsystem;

constexpr UINT kPlay = 0x0500;
constexpr UINT kRecord = 0x0501;
constexpr UINT kStop = 0x0502;
constexpr char kMovie[] = "C:\\MOVIE.KGM";
constexpr char kTake[] = "C:\\TEMP\\TAKE.SND";

struct Seen {
  UINT message;
  DWORD time;
  HTASK task;
};

struct PanelTask {
  HWND panel = 0;
  HTASK task = 0;
  WORD started = 0xFFFF;
  std::vector<Seen> seen;
};

PanelTask* theTask = nullptr;

LRESULT TaskPanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PanelTask& t = *theTask;
  switch (msg) {
    case kPlay:
      t.started = PlaySndFile(kMovie, 100, 30000, Pcm8(), hwnd, nullptr, 0);
      return 0;
    case kRecord: {
      SoundFormat out{};
      t.started = RecordSndFile(kTake, &out, hwnd);
      return 0;
    }
    case kStop:
      StopSndFile();
      return 0;
    default:
      break;
  }
  if (IsDeviceMessage(msg) || msg == WM_SOUND_DONE)
    t.seen.push_back({msg, win16::clock::Now(), GetCurrentTask()});
  if (ProcessFAVMessage(msg, wParam, lParam) == 0) return 0;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class PanelTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    theTask = &task;
    output = session.Root() + "/played.wav";
    mm::SetOutputFile(output);
    mm::SetInputTone(500, 0.5);
    Load();
    win16::kernel::StartTask("KGMAKER", 0, [this] {
      WNDCLASS wc{};
      wc.lpfnWndProc = &TaskPanelProc;
      wc.lpszClassName = "KgPanel";
      RegisterClass(&wc);
      task.panel = CreateWindow("KgPanel", "Panel", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
      task.task = GetCurrentTask();
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    win16::kernel::RunUntilIdle();
    ASSERT_TRUE(task.panel);
  }
  void TearDown() override {
    PostMessage(task.panel, WM_QUIT, 0, 0);
    win16::kernel::EndAllTasks();
    theTask = nullptr;
    SoundTest::TearDown();
  }
  void Command(UINT message) {
    PostMessage(task.panel, message, 0, 0);
    win16::kernel::RunUntilIdle();
  }
  // Moves the clock on, letting the task run after each step, until the
  // panel has WM_SOUND_DONE or `limit` ms have passed.
  bool RunTask(DWORD limit) {
    for (DWORD t = 0; t < limit; t += 10) {
      if (Has(WM_SOUND_DONE)) return true;
      win16::clock::Advance(10);
      win16::kernel::RunUntilIdle();
    }
    return Has(WM_SOUND_DONE);
  }
  bool Has(UINT message) const {
    return std::any_of(task.seen.begin(), task.seen.end(), [&](const Seen& s) { return s.message == message; });
  }

  PanelTask task;
  std::string output;
};

TEST_F(PanelTest, PlaybackEndsWithSoundDoneAfterTheLastBuffer) {
  std::string data(30000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
  session.WriteFile(kMovie, std::string(100, 'h') + data);
  DWORD start = win16::clock::Now();
  Command(kPlay);
  ASSERT_EQ(task.started, 0);
  EXPECT_FALSE(RunTask(2000));
  ASSERT_TRUE(RunTask(5000));
  EXPECT_EQ(PlayedBytes(output), data);
  // 30000 bytes at 11025 per second: 2721 ms.
  ASSERT_GE(task.seen.size(), 3u);
  const Seen& done = task.seen.back();
  EXPECT_EQ(done.message, static_cast<UINT>(WM_SOUND_DONE));
  EXPECT_GE(done.time - start, 2721u);
  EXPECT_LE(done.time - start, 2721u + 20);
  EXPECT_EQ(task.seen[task.seen.size() - 2].message, static_cast<UINT>(MM_WOM_CLOSE));
  EXPECT_EQ(task.seen[task.seen.size() - 3].message, static_cast<UINT>(MM_WOM_DONE));
  EXPECT_EQ(task.seen.front().message, static_cast<UINT>(MM_WOM_OPEN));
  for (const Seen& s : task.seen) EXPECT_EQ(s.task, task.task);  // all in the panel's task
  EXPECT_EQ(Lib().active, nullptr);
  EXPECT_TRUE(handled.empty());  // nothing went to the host's window
}

TEST_F(PanelTest, RecordingIsCompleteWhenSoundDoneArrives) {
  Command(kRecord);
  ASSERT_EQ(task.started, 0);
  EXPECT_FALSE(RunTask(4000));
  Command(kStop);
  ASSERT_TRUE(RunTask(100));
  // 32768-byte buffers: one full, seen by the task at 2980 ms, then the
  // last 1020 ms less the final 150.
  EXPECT_EQ(session.ReadFile(kTake).size(), 32768u + ((1020 - 150) * 11025 / 100 + 5) / 10);
  EXPECT_EQ(task.seen.back().message, static_cast<UINT>(WM_SOUND_DONE));
  EXPECT_EQ(task.seen[task.seen.size() - 2].message, static_cast<UINT>(MM_WIM_CLOSE));
}

}  // namespace
}  // namespace kgsound::testing
