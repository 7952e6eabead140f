// The host: boots a session, shows its screen, feeds it input, and the
// calls tests drive a session with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types.h"

namespace win16::drivers {

// KEYBOARD.DRV and MOUSE.DRV. USER enables each driver through its ENABLE
// export with the event procedure the driver calls for every key or mouse
// event (USER's keybd_event and mouse_event entries).
int KeyboardEnable(FARPROC eventProc, BYTE* keyState);
void KeyboardDisable();
int MouseEnable(FARPROC eventProc);
void MouseDisable();
// Input from the host's devices, handed on to the event procedures.
void KeyboardInput(BYTE vkey, BYTE scan, bool up);
// buttons: MOUSEEVENTF_* flags for presses and releases at (x, y).
void MouseInput(int x, int y, DWORD buttons);

}  // namespace win16::drivers

#include <functional>
#include <memory>

namespace win16::host {

// How a session comes up. OptionsFromEnvironment reads:
//   WIN16_DRIVE_C       host folder behind drive C: (default: the user's
//                       data folder, $XDG_DATA_HOME/kinoglyph/c)
//   WIN16_SCREEN        screen size, "640x480" by default
//   WIN16_DISPLAY_MODE  bits per pixel of the screen: 1, 4, 8 (default) or 24
//   WIN16_SOUND         sound back end: "file" (default) or "none"
//   WIN16_CLOCK         "virtual" for a clock that moves only when told
//   WIN16_X11           "1" (or an X display name) for a live window
//                       mirroring the screen and feeding it mouse and keys
//   WIN16_NETWORK       the network the session runs on: "none" (default),
//                       "netware", "lanman", "vines" or a type word
//                       ("0x0301"); its user is the host account's login
//   WIN16_HELP_PRINTS   host file the help viewer prints to (default:
//                       HLPPRINT.LOG in the session's TEMP directory)
struct Options {
  std::string driveC;
  int width = 640;
  int height = 480;
  int bitsPerPixel = 8;
  std::string sound = "file";
  bool virtualClock = false;
  std::string x11;  // empty: headless; "1": $DISPLAY; else a display name
  WORD networkType = 0;  // WNetGetCaps(WNNC_NET_TYPE); 0 no network
  std::string helpPrintLog;
};
// The network type word a WIN16_NETWORK value names; false when it names none.
bool ParseNetworkType(const std::string& text, WORD* type);

Options OptionsFromEnvironment();
// The options of the running session (MMSYSTEM reads the sound back end).
const Options& CurrentOptions();

// A task the host can start by name through WinExec.
using ProgramMain = std::function<int(HINSTANCE instance, const char* cmdLine, int show)>;
void RegisterBuiltinTask(const char* name, ProgramMain main);

class Mirror;

// One session: boots the drive map, the screen and the clock, and ends
// every task when it goes. It is also the test API: tasks by name, input,
// time, and the screen's pixels.
class Session {
 public:
  explicit Session(const Options& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // WinExec of a registered program or built-in task; > 32 on success.
  HINSTANCE Start(const std::string& commandLine, int show = 1);
  // Lets every task run until all wait, or only tasks that poll with
  // PeekMessage are left running and a few turns pass with nothing else
  // going on; what tasks send to windows of the host (the calling thread)
  // is answered meanwhile.
  void RunUntilIdle();
  // Moves the virtual clock on, running timers at their times, then runs
  // until idle.
  void Advance(DWORD ms);
  // Runs until every task has ended (the program's whole life).
  int RunToEnd();

  // Input through the keyboard and mouse drivers; each runs until idle.
  void MoveMouse(int x, int y);
  void Press(int x, int y, int button = 1);
  void Release(int x, int y, int button = 1);
  void Click(int x, int y, int button = 1);
  void Drag(int fromX, int fromY, int toX, int toY);
  void Key(BYTE vkey, bool up);
  void TypeKey(BYTE vkey);

  // The screen: one pixel, RGB triples row by row, or a PNG file.
  COLORREF Pixel(int x, int y) const;
  std::string ScreenRgb(bool withCursor = false) const;
  bool Snapshot(const std::string& hostPath, bool withCursor = false) const;

  // Opens the live window on an X display ("" for $DISPLAY).
  bool OpenMirror(const std::string& display);
  Mirror* ActiveMirror() { return mirror_.get(); }

 private:
  Options options_;
  std::unique_ptr<Mirror> mirror_;
};

// The live window: the screen is copied into it a few times a second, and
// its mouse and key events go to the drivers.
class Mirror {
 public:
  virtual ~Mirror() = default;
  // Copies the screen now (from the session's side).
  virtual void Refresh() = 0;
  // X's own window id, for tests that look at it.
  virtual unsigned long WindowId() const = 0;
};

std::unique_ptr<Mirror> OpenX11Mirror(const std::string& display, int width, int height);

}  // namespace win16::host
