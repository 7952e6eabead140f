// The session host: boot from options, built-in tasks, and the test API.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include "win16.h"
#include "win16/charset.h"
#include "win16/drives.h"
#include "win16/host.h"
#include "win16/mmsystem.h"
#include "win16/module.h"
#include "win16/task.h"
#if __has_include("win16/display.h")
#include "win16/display.h"
#define WIN16_HAVE_DISPLAY 1
#endif

namespace fs = std::filesystem;

namespace win16::host {
namespace {

// The options sit on the heap and are never deleted, so they stay readable even while static
// objects are being destroyed. Session writes them, CurrentOptions hands them out read-only.
Options& Current() {
  static Options* o = new Options;
  return *o;
}

// An unset variable and one set to nothing both give "", so callers need only one test for "not
// given".
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// XDG_DATA_HOME wins if it is set. Otherwise HOME=/home/a gives /home/a/.local/share/kinoglyph/c,
// and without HOME the path starts at the temporary directory.
std::string DefaultDriveC() {
  std::string base = Env("XDG_DATA_HOME");
  if (base.empty()) {
    std::string home = Env("HOME");
    base = (home.empty() ? fs::temp_directory_path().string() : home) + "/.local/share";
  }
  return base + "/kinoglyph/c";
}

// A fresh drive gets the Windows directories and an empty WIN.INI.
void PrepareDrive(const std::string& root) {
  // Parents are made as needed and existing directories are accepted, so a used drive can be
  // booted again. A real failure throws out of the Session constructor.
  fs::create_directories(root + "/WINDOWS/SYSTEM");
  fs::create_directories(root + "/TEMP");
  std::string ini = root + "/WINDOWS/WIN.INI";
  // An existing WIN.INI keeps its settings. Binary mode writes the CR LF exactly as spelled.
  if (!fs::exists(ini)) std::ofstream(ini, std::ios::binary) << "[windows]\r\n";
}

// The definition points into the name beside it, so an entry must neither move nor be renamed once
// it is registered.
struct Builtin {
  std::string name;
  ModuleDef def;
};

// A deque, because push_back leaves references to its older elements valid. The kernel is given
// pointers into these entries, and a growing vector would move them.
std::deque<Builtin>& Builtins() {
  static auto* b = new std::deque<Builtin>;
  return *b;
}

const ResourceTable kNoResources{nullptr, 0};

}  // namespace

// A value that can't be used leaves the default from Options in place; nothing is reported.
Options OptionsFromEnvironment() {
  Options o;
  o.driveC = Env("WIN16_DRIVE_C");
  if (o.driveC.empty()) o.driveC = DefaultDriveC();
  std::string screen = Env("WIN16_SCREEN");
  int w = 0, h = 0;
  // Width and height are taken together or not at all: "huge" fails to parse, and "10x10" parses
  // but lies below 64, so both keep the default size.
  if (!screen.empty() && std::sscanf(screen.c_str(), "%dx%d", &w, &h) == 2 && w >= 64 &&
      h >= 64 && w <= 4096 && h <= 4096) {
    o.width = w;
    o.height = h;
  }
  std::string bpp = Env("WIN16_DISPLAY_MODE");
  // Comparing whole strings first means atoi only sees these four numbers; "7" leaves the default
  // depth.
  if (bpp == "1" || bpp == "4" || bpp == "8" || bpp == "24") o.bitsPerPixel = std::atoi(bpp.c_str());
  std::string sound = Env("WIN16_SOUND");
  if (sound == "none" || sound == "file") o.sound = sound;
  o.virtualClock = Env("WIN16_CLOCK") == "virtual";
  o.x11 = Env("WIN16_X11");
  // "0" counts as unset. "1" is kept as it is and means the default display when the session opens
  // its mirror.
  if (o.x11 == "0") o.x11.clear();
  // The result is ignored on purpose: text that isn't understood leaves the default network type
  // untouched.
  ParseNetworkType(Env("WIN16_NETWORK"), &o.networkType);
  o.helpPrintLog = Env("WIN16_HELP_PRINTS");
  return o;
}

// Takes a name in either case, or a number in C notation, so "0x10" is 16. On false, *type is
// unchanged.
bool ParseNetworkType(const std::string& text, WORD* type) {
  std::string t = win16::charset::AnsiLowerString(text);
  if (t.empty() || t == "none") *type = WNNC_NET_NONE;
  else if (t == "netware") *type = WNNC_NET_NETWARE;
  else if (t == "lanman") *type = WNNC_NET_LANMAN;
  else if (t == "vines") *type = WNNC_NET_VINES;
  else {
    char* end = nullptr;
    unsigned long v = std::strtoul(t.c_str(), &end, 0);
    // Text without digits leaves end at its first character and fails here too. The range is
    // checked before the cast, which would turn 65536 into 0.
    if (*end || v > 0xFFFF) return false;
    *type = static_cast<WORD>(v);
  }
  return true;
}

const Options& CurrentOptions() { return Current(); }

void RegisterBuiltinTask(const char* name, ProgramMain main) {
  auto& list = Builtins();
  list.push_back(Builtin{win16::charset::AnsiUpperString(name), {}});
  // The definition is built from the entry in the list, not from the argument, so its name pointer
  // lasts as long as the process.
  Builtin& b = list.back();
  b.def = ModuleDef{b.name.c_str(), nullptr, 0, &kNoResources, nullptr, nullptr, true};
  kernel::RegisterProgram(b.name.c_str(), &b.def, std::move(main));
}

Session::Session(const Options& options) : options_(options) {
  // The options are published first, so whatever the boot steps below call already sees this
  // session's values through CurrentOptions.
  Current() = options;
  if (!options.driveC.empty()) {
    PrepareDrive(options.driveC);
    dos::MapDrive('C', options.driveC);
    dos::SetCurrentDrive('C');
  }
  clock::UseVirtualClock(options.virtualClock, 0);
  mmsystem::SetBackend(options.sound == "none" ? mmsystem::Backend::None : mmsystem::Backend::File);
  user::SetNetwork(options.networkType);
#ifdef WIN16_HAVE_DISPLAY
  display::Config config;
  config.width = options.width;
  config.height = options.height;
  // Any depth other than 1, 4 or 24 gives the 8-bit palette display.
  config.mode = options.bitsPerPixel == 1   ? display::Mode::Mono
                : options.bitsPerPixel == 4 ? display::Mode::Planar16
                : options.bitsPerPixel == 24 ? display::Mode::Rgb24
                                             : display::Mode::Palette8;
  display::Boot(config);
#endif
  // Desktop, cursor and first repaint come after the display has booted with its size and mode.
  GetDesktopWindow();
  SetCursor(LoadCursor(0, IDC_ARROW));
  RepaintScreen();
  // "1" becomes an empty name, which makes Xlib use DISPLAY. A failure is not fatal: the session
  // goes on without a mirror.
  if (!options.x11.empty() && !OpenMirror(options.x11 == "1" ? "" : options.x11)) {
    const char* shown = options.x11 == "1" ? std::getenv("DISPLAY") : options.x11.c_str();
    std::fprintf(stderr, "win16: no X display %s reachable; running headless\n",
                 shown && *shown ? shown : "(DISPLAY not set)");
  }
}

// The mirror goes first: its thread hands work to the kernel, and its destructor keeps running the
// kernel until that thread has finished. Only then may the session be reset.
Session::~Session() {
  mirror_.reset();
  kernel::ResetSession();
  Current() = Options{};
}

// Returns what WinExec gave, where a value above 32 means success. The task has run until idle by
// then and may already have ended.
HINSTANCE Session::Start(const std::string& commandLine, int show) {
  HINSTANCE h = WinExec(commandLine.c_str(), static_cast<UINT>(show));
  RunUntilIdle();
  return h;
}

void Session::RunUntilIdle() {
  // A task polling with PeekMessage never waits, as on Windows; when only
  // polling goes on for a few turns the session counts as settled, and a
  // bound stops tasks that keep posting to each other. On the virtual
  // clock, the time a polling task waits for passes by Advance.
  constexpr int kQuietRounds = 3;
  constexpr int kMaxRounds = 1000;
  for (;;) {
    kernel::RunUntilIdleBounded(kQuietRounds, kMaxRounds);
    // A task that sends to one of the host's windows is blocked until the host answers. Answering
    // makes it runnable again, hence another round instead of a return.
    if (user::QueueHasSends()) {
      user::ReceivePendingSends();
      continue;
    }
    return;
  }
}

void Session::Advance(DWORD ms) {
  // Alarm by alarm, so that the tasks a timer wakes run before the next
  // one is due, as they would in real time.
  DWORD target = clock::Now() + ms;
  for (;;) {
    DWORD now = clock::Now();
    DWORD due = 0;
    // The signed difference survives the wrap of the 32-bit clock: due 5 against target 0xFFFFFFF0
    // gives 21, so that alarm is correctly seen as later than the target.
    if (!clock::NextAlarm(&due) || static_cast<LONG>(due - target) > 0) {
      clock::Advance(target - now);
      RunUntilIdle();
      return;
    }
    // An alarm already overdue moves the clock by 0; the plain unsigned difference would be a jump
    // of weeks.
    clock::Advance(static_cast<LONG>(due - now) > 0 ? due - now : 0);
    RunUntilIdle();
  }
}

// The host counts as a task itself, so a count of 1 means that every program has ended.
int Session::RunToEnd() {
  // Real time: the host waits for events; each ending task wakes it.
  static bool hooked = false;
  // The flag is static, so later calls, even from another Session, add no second hook.
  if (!hooked) {
    kernel::AddTaskExitHook([](HTASK) { PostEvent(kernel::HostTask()); });
    hooked = true;
  }
  while (GetNumTasks() > 1) {
    RunUntilIdle();
    // The last task may have ended in the run just above. Waiting then could block with no task
    // left to wake the host.
    if (GetNumTasks() <= 1) break;
    WaitEvent(0);
  }
  return 0;
}

void Session::MoveMouse(int x, int y) {
  drivers::MouseInput(x, y, 0);
  RunUntilIdle();
}

namespace {
// Here 2 is the right button and 3 the middle one, the reverse of X's numbering; any other number
// means left.
DWORD DownFlag(int button) {
  return button == 2 ? MOUSEEVENTF_RIGHTDOWN : button == 3 ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_LEFTDOWN;
}
DWORD UpFlag(int button) {
  return button == 2 ? MOUSEEVENTF_RIGHTUP : button == 3 ? MOUSEEVENTF_MIDDLEUP : MOUSEEVENTF_LEFTUP;
}
}  // namespace

// The move and the press are both handed over before the tasks run.
void Session::Press(int x, int y, int button) {
  drivers::MouseInput(x, y, 0);
  drivers::MouseInput(x, y, DownFlag(button));
  RunUntilIdle();
}

void Session::Release(int x, int y, int button) {
  drivers::MouseInput(x, y, UpFlag(button));
  RunUntilIdle();
}

void Session::Click(int x, int y, int button) {
  Press(x, y, button);
  Release(x, y, button);
}

// The pointer jumps to the end in a single move, with no points in between.
void Session::Drag(int fromX, int fromY, int toX, int toY) {
  Press(fromX, fromY);
  MoveMouse(toX, toY);
  Release(toX, toY);
}

void Session::Key(BYTE vkey, bool up) {
  drivers::KeyboardInput(vkey, static_cast<BYTE>(0), up);
  RunUntilIdle();
}

void Session::TypeKey(BYTE vkey) {
  Key(vkey, false);
  Key(vkey, true);
}

COLORREF Session::Pixel(int x, int y) const {
#ifdef WIN16_HAVE_DISPLAY
  return display::ReadPixel(x, y);
#else
  (void)x, (void)y;
  return 0;
#endif
}

// Three bytes a pixel, red first. Without the display header the picture is black but has its full
// size, 921600 bytes for 640x480, so callers can index it either way.
std::string Session::ScreenRgb(bool withCursor) const {
  std::string rgb;
#ifdef WIN16_HAVE_DISPLAY
  display::ReadScreenRgb(&rgb, withCursor);
#else
  (void)withCursor;
  rgb.assign(static_cast<size_t>(options_.width) * options_.height * 3, '\0');
#endif
  return rgb;
}

bool Session::Snapshot(const std::string& hostPath, bool withCursor) const {
#ifdef WIN16_HAVE_DISPLAY
  return display::WriteScreenPng(hostPath, withCursor);
#else
  (void)hostPath, (void)withCursor;
  return false;
#endif
}

// The new mirror is opened before the old one is dropped. If opening fails, the old one goes as
// well and the session has none.
bool Session::OpenMirror(const std::string& display) {
  mirror_ = OpenX11Mirror(display, options_.width, options_.height);
  return mirror_ != nullptr;
}

}  // namespace win16::host
