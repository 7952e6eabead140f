// The host: options from the environment, built-in tasks, scripted input,
// the virtual clock, and the live window under Xvfb.
#include <gtest/gtest.h>

#include "win16.h"
#include "win16/host.h"
#include "win16/mmsystem.h"
#include "win16/task.h"

// X's headers come last: their macros would clash with the ones above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using win16::host::Options;
using win16::host::Session;

namespace {

// The table below fills these fields by position, so their order matters. The defaulted ones at
// the end let a row leave out clock and X11.
struct EnvCase {
  const char* screen;
  const char* mode;
  const char* sound;
  int width, height, bpp;
  std::string expectSound;
  const char* clock = "";
  const char* x11 = "";
  bool expectVirtual = false;
  std::string expectX11;
};

// The rows are: all values valid, all empty, all unusable, and a screen that parses but is too
// small beside a valid depth.
TEST(HostOptions, ComeFromTheEnvironmentWithSafeDefaults) {
  const EnvCase cases[] = {
      {"800x600", "24", "none", 800, 600, 24, "none", "virtual", "1", true, "1"},
      {"", "", "", 640, 480, 8, "file", "", "", false, ""},
      {"huge", "7", "loud", 640, 480, 8, "file", "real", "0", false, ""},
      {"10x10", "4", "file", 640, 480, 4, "file", "", ":5", false, ":5"},
  };
  for (const EnvCase& c : cases) {
    // Each round sets all the variables it depends on, so no value from the previous row carries
    // over.
    setenv("WIN16_SCREEN", c.screen, 1);
    setenv("WIN16_DISPLAY_MODE", c.mode, 1);
    setenv("WIN16_SOUND", c.sound, 1);
    setenv("WIN16_DRIVE_C", "/tmp/somewhere", 1);
    setenv("WIN16_CLOCK", c.clock, 1);
    setenv("WIN16_X11", c.x11, 1);
    Options o = win16::host::OptionsFromEnvironment();
    EXPECT_EQ(o.virtualClock, c.expectVirtual) << c.clock;
    EXPECT_EQ(o.x11, c.expectX11) << c.x11;
    EXPECT_EQ(o.width, c.width) << c.screen;
    EXPECT_EQ(o.height, c.height) << c.screen;
    EXPECT_EQ(o.bitsPerPixel, c.bpp) << c.mode;
    EXPECT_EQ(o.sound, c.expectSound) << c.sound;
    EXPECT_EQ(o.driveC, "/tmp/somewhere");
  }
  // The environment belongs to the whole process, so it is cleared for whatever runs after this
  // test.
  unsetenv("WIN16_SCREEN");
  unsetenv("WIN16_DISPLAY_MODE");
  unsetenv("WIN16_SOUND");
  unsetenv("WIN16_DRIVE_C");
  unsetenv("WIN16_CLOCK");
  unsetenv("WIN16_X11");
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs side by side on separate drives; the removal below clears
    // what an earlier run with the same id may have left.
    root = (fs::temp_directory_path() / ("win16-host-" + std::to_string(getpid()))).string();
    fs::remove_all(root);
    options.driveC = root;
    // With the virtual clock, time passes without real waiting, which makes tick counts exact.
    options.virtualClock = true;
  }
  // The tests' sessions are locals of the test body, so they are gone before their drive is
  // deleted.
  void TearDown() override { fs::remove_all(root); }
  std::string root;
  Options options;
};

// A built-in task: a window that counts clicks and timer ticks.
int g_clicks = 0, g_ticks = 0;
// One byte for each WM_CHAR, in the order received.
std::string g_typed;
std::string g_cmdLine;

// Counts a message and still passes it on, so the default handling, such as closing on WM_CLOSE,
// stays in effect.
LRESULT CounterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) ++g_clicks;
  if (msg == WM_TIMER) ++g_ticks;
  if (msg == WM_CHAR) g_typed += static_cast<char>(wParam);
  // This makes GetMessage in CounterMain return 0. Without it the task would outlive its window
  // and RunToEnd would not return.
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

int CounterMain(HINSTANCE instance, const char* cmdLine, int show) {
  // Copied into a string, so the test can compare it after the task has moved on.
  g_cmdLine = cmdLine;
  WNDCLASS wc{};
  wc.lpfnWndProc = &CounterProc;
  wc.hInstance = instance;
  wc.lpszClassName = "COUNTER";
  RegisterClass(&wc);
  // \xE4 is the Windows-1252 byte for ä. The escape ends at the k because that is no hex digit; a
  // letter from a to f there would be swallowed.
  HWND w = CreateWindow("COUNTER", "R\xE4knare", WS_OVERLAPPEDWINDOW, 100, 100, 200, 100, 0, 0,
                        instance, nullptr);
  ShowWindow(w, show);
  // The ticks fall 100, 200 and 300 ms after this call, which is why advancing by 350 ms gives
  // three.
  SetTimer(w, 1, 100, nullptr);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    // Turns key presses into the WM_CHAR messages that g_typed collects.
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // For WM_QUIT, wParam holds the code passed to PostQuitMessage, here 0.
  return static_cast<int>(m.wParam);
}

TEST_F(HostTest, BootsADriveStartsTasksByNameAndDrivesThemWithInputAndTime) {
  g_clicks = g_ticks = 0;
  win16::host::RegisterBuiltinTask("COUNTER", &CounterMain);
  Session session(options);
  EXPECT_TRUE(fs::exists(root + "/WINDOWS/WIN.INI"));
  EXPECT_TRUE(fs::is_directory(root + "/TEMP"));
  // Start returns only when the task is idle, so its window exists and its message loop is waiting
  // by the next line.
  EXPECT_GT(session.Start("COUNTER /x"), 32);
  EXPECT_EQ(g_cmdLine, "/x");
  HWND w = FindWindow("COUNTER", nullptr);
  ASSERT_NE(w, 0);
  // The window covers 100 to 300 across and 100 to 200 down. This point lies below the caption, so
  // the click arrives as a client message, the only kind that is counted.
  session.Click(150, 150);
  EXPECT_EQ(g_clicks, 1);
  session.Advance(350);
  EXPECT_EQ(g_ticks, 3);
  EXPECT_LE(session.Start("NOSUCHPROGRAM"), 32);
  // A PNG picture of the screen.
  std::string png = root + "/screen.png";
  ASSERT_TRUE(session.Snapshot(png));
  std::ifstream in(png, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  // A PNG file begins with one non-text byte and then these three letters, hence the offset of 1.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  // The window's caption is on the screen in the active colour.
  EXPECT_EQ(session.Pixel(150, 106), GetSysColor(COLOR_ACTIVECAPTION));
  // WM_CLOSE is only posted. RunToEnd lets the task take it, destroy the window, quit its loop and
  // end.
  PostMessage(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(session.RunToEnd(), 0);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(HostTest, TheSoundOptionChoosesTheWaveBackEnd) {
  options.sound = "none";
  Session session(options);
  EXPECT_EQ(waveOutGetNumDevs(), 0u);
  EXPECT_EQ(waveInGetNumDevs(), 0u);
}

TEST_F(HostTest, ScreenMetricsAndTheDesktopFollowTheBootedScreenSize) {
  options.width = 800;
  options.height = 600;
  Session session(options);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  RECT r;
  GetWindowRect(GetDesktopWindow(), &r);
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);
  EXPECT_EQ(waveOutGetNumDevs(), 1u) << "the file back end";
  // A point far outside is pulled back to the last pixel, 799 by 599, as coordinates start at 0.
  SetCursorPos(2000, 2000);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 799) << "the cursor stays on the screen";
  EXPECT_EQ(p.y, 599);
  HWND w = CreateWindow("STATIC", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, 0,
                        0, 0, nullptr);
  // A width of CW_USEDEFAULT comes from the screen: 800 * 3 / 4 = 600.
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 600) << "a default window is three quarters of the screen";
}

// A task that polls: it takes its messages with PeekMessage until a
// WM_USER comes, and counts the clicks it sees meanwhile.
int g_polled = 0;
bool g_pollDone = false;

// Never calls GetMessage, so the kernel doesn't see it wait. The host gets its turn back only
// because RunUntilIdle limits the quiet rounds.
int PollingMain(HINSTANCE instance, const char*, int) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = "POLLER";
  RegisterClass(&wc);
  CreateWindow("POLLER", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, instance, nullptr);
  for (;;) {
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) continue;
    // Tested before dispatching, since this message is only the signal to stop.
    if (m.message == WM_USER) break;
    // Counted straight from the queue, as the class uses DefWindowProc and has no procedure of its
    // own to count in.
    if (m.message == WM_LBUTTONDOWN) ++g_polled;
    DispatchMessage(&m);
  }
  g_pollDone = true;
  return 0;
}

TEST_F(HostTest, APollingTaskLetsTheHostGoOnAfterAFewQuietTurns) {
  g_polled = 0;
  g_pollDone = false;
  win16::host::RegisterBuiltinTask("POLLER", &PollingMain);
  Session session(options);
  // Read before the start, so the limit below covers all the virtual time the polling uses up.
  DWORD before = GetTickCount();
  ASSERT_GT(session.Start("POLLER"), 32) << "returns though the task never waits";
  // The host and the poller.
  EXPECT_EQ(GetNumTasks(), 2u);
  // Each empty poll lets a millisecond pass on the virtual clock; the host
  // stops after a few.
  EXPECT_LE(GetTickCount() - before, 20u);
  // Inside the 50 by 50 popup at the screen's corner.
  session.Click(10, 10);
  EXPECT_EQ(g_polled, 1) << "it still takes its input";
  EXPECT_FALSE(g_pollDone);
  PostMessage(FindWindow("POLLER", nullptr), WM_USER, 0, 0);
  // Posting only queues the message; the poller has to be run before it can see it and leave its
  // loop.
  session.RunUntilIdle();
  EXPECT_TRUE(g_pollDone);
  EXPECT_EQ(GetNumTasks(), 1u);
}

// ---- The live window ----------------------------------------------------------------

class Xvfb {
 public:
  // Starts a server and waits until it accepts connections. Every early return leaves ready_
  // false, and the test is then skipped rather than failed.
  Xvfb() {
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    std::string binary;
    // There is no break, so if both exist the one in /usr/local/bin is used.
    for (const char* c : candidates)
      if (fs::exists(c)) binary = c;
    if (binary.empty()) return;
    // Xvfb picks a free display itself and reports its number, so runs
    // side by side never meet on one display.
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", 1);
      dup2(devnull, 1);
      dup2(devnull, 2);
      // The write end of the pipe stays open across exec, so its number is all the server needs.
      std::string fd = std::to_string(fds[1]);
      execl(binary.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
            "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      // Reached only if exec fails. _exit skips the exit handlers and stream buffers copied from
      // the test process.
      _exit(127);
    }
    // The parent must give up its write end. Otherwise the read below would never see end of file
    // when the child dies without reporting a number.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    number_ = std::stoi(number);
    name_ = ":" + number;
    // 200 tries 20 ms apart give the server about four seconds.
    for (int i = 0; i < 200; ++i) {
      if (Display* d = XOpenDisplay(name_.c_str())) {
        XCloseDisplay(d);
        ready_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~Xvfb() {
    // The test for a positive id matters: kill with -1 would signal every process the user is
    // allowed to signal. waitpid then collects the child, so no zombie remains.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Ready() const { return ready_; }
  const std::string& Name() const { return name_; }

 private:
  int number_ = 0;
  std::string name_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Waits, letting the session run, until the condition holds.
template <class F>
bool Eventually(Session& s, F done) {
  // About three seconds of real time. The sleep lets the mirror's thread work, and running the
  // session carries out what that thread handed to it.
  for (int i = 0; i < 300; ++i) {
    s.RunUntilIdle();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(HostTest, AnUnreachableDisplayIsSaidOnStandardError) {
  options.x11 = ":9999";  // no server there
  ::testing::internal::CaptureStderr();
  {
    // The constructor tries the display and writes the message, so the session must be created
    // while standard error is captured.
    Session session(options);
    EXPECT_EQ(session.ActiveMirror(), nullptr);
  }
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no X display :9999 reachable; running headless"), std::string::npos) << said;
}

TEST_F(HostTest, X11MirrorShowsTheScreenAndFeedsItsMouseToTheSession) {
  // Declared before the session, so it is destroyed after it, and the mirror closes its connection
  // while the server still runs.
  Xvfb x;
  if (!x.Ready()) GTEST_SKIP() << "no Xvfb";
  g_clicks = 0;
  win16::host::RegisterBuiltinTask("COUNTER", &CounterMain);
  Session session(options);
  ASSERT_TRUE(session.OpenMirror(x.Name()));
  session.Start("COUNTER");
  RepaintScreen();
  session.RunUntilIdle();

  // A second connection of the test's own, which looks at the mirror's window and sends it events
  // as another client would.
  Display* d = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(d, nullptr);
  Window w = session.ActiveMirror()->WindowId();
  // The mirror copies the screen: its pixels match the framebuffer.
  std::string rgb = session.ScreenRgb(true);
  // Compares 13 rows of 16 points instead of all pixels. The picture above was taken with the
  // cursor because the mirror copies it too.
  auto matches = [&] {
    XImage* img = XGetImage(d, w, 0, 0, 640, 480, AllPlanes, ZPixmap);
    if (!img) return false;
    bool ok = true;
    for (int y = 0; y < 480 && ok; y += 37)
      for (int x = 0; x < 640 && ok; x += 41) {
        unsigned long p = XGetPixel(img, x, y);
        // Three bytes a pixel, row by row: x 41, y 37 is pixel 23721 and starts at byte 71163.
        size_t i = (static_cast<size_t>(y) * 640 + x) * 3;
        // The cast to BYTE is needed where char is signed: 0xFF would otherwise compare as -1.
        ok = ((p >> 16) & 0xFF) == static_cast<BYTE>(rgb[i]) &&
             ((p >> 8) & 0xFF) == static_cast<BYTE>(rgb[i + 1]) &&
             (p & 0xFF) == static_cast<BYTE>(rgb[i + 2]);
      }
    XDestroyImage(img);
    return ok;
  };
  EXPECT_TRUE(Eventually(session, matches));

  // A press in the mirror reaches the window below it in the session.
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = w;
    // Window coordinates, which equal the session's screen coordinates because the mirror is drawn
    // at full size from its corner.
    e.xbutton.x = 150;
    e.xbutton.y = 150;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  // XSendEvent only fills Xlib's buffer, so without the flush the events might not leave while the
  // test waits.
  XFlush(d);
  EXPECT_TRUE(Eventually(session, [] { return g_clicks == 1; }));
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 150);

  // Keys typed into the mirror reach the focused window.
  g_typed.clear();
  for (KeySym sym : {XK_k, XK_g}) {
    for (int type : {KeyPress, KeyRelease}) {
      XEvent e{};
      e.xkey.type = type;
      e.xkey.display = d;
      e.xkey.window = w;
      // Looked up in the server's own keymap, so the mirror's reverse lookup finds the same key
      // again.
      e.xkey.keycode = XKeysymToKeycode(d, sym);
      e.xkey.same_screen = True;
      XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
  }
  XFlush(d);
  // Lower case, because no Shift key is down.
  EXPECT_TRUE(Eventually(session, [] { return g_typed == "kg"; })) << g_typed;
  XCloseDisplay(d);
}

}  // namespace

namespace {

HWND g_hostWnd = 0;
LRESULT g_answer = 0;

// 99 differs from the 0 that g_answer starts with, so it can only have come from here.
LRESULT HostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) return 99;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

int AskingMain(HINSTANCE, const char*, int) {
  // Blocks this task until the host's window has answered.
  g_answer = SendMessage(g_hostWnd, WM_USER, 0, 0);
  return 0;
}

TEST_F(HostTest, SendsToTheHostsWindowsAreAnsweredWhileTheHostRunsTasks) {
  Session session(options);
  WNDCLASS wc{};
  wc.lpfnWndProc = &HostWndProc;
  wc.lpszClassName = "HOSTSIDE";
  RegisterClass(&wc);
  // Created from the test body, not from a task's main function, so the window belongs to the host
  // and only the host can answer for it.
  g_hostWnd = CreateWindow("HOSTSIDE", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_answer = 0;
  win16::host::RegisterBuiltinTask("ASKING", &AskingMain);
  // Start has to receive the pending send and then run the task again, or g_answer would still be
  // 0.
  session.Start("ASKING");
  EXPECT_EQ(g_answer, 99);
}

}  // namespace
