// The help viewer stand-in (WINHELP), as WinHelp and tests reach it.
//
// WinHelp finds the viewer's main window by its class, starts the viewer
// when none is there, and sends it each request in a global block:
//   0  WORD   size of the block
//   2  WORD   command (HELP_*)
//   4  DWORD  data: the context number, or 0 for the commands with a text
//   8  WORD   the caller's window
//   10 WORD   offset of the help file's name (NUL-terminated)
//   12 WORD   offset of the text (key or macro), 0 when there is none
#pragma once

#include <string>

#include "types.h"

namespace win16::helpviewer {

inline constexpr const char* kWindowClass = "WINHELP_MAIN";
inline constexpr const char* kRequestMessage = "WINHELP_REQUEST";
inline constexpr int kRequestHeader = 14;

// For tests: what the viewer shows.
struct ViewerState {
  HWND window = 0;  // the help window, 0 when the viewer is not running
  HWND topicWindow = 0;
  bool visible = false;
  std::string file;  // full DOS path of the open help file
  LONG context = -1;  // the topic shown, -1 for none
  std::string title;
  std::string error;  // why the last file could not be opened
};
ViewerState State();

// Runs a macro in the viewer's task as a button of its window would;
// false when the viewer is not running.
bool RunMacro(const std::string& macro);
// The help window's button with this label, or 0.
HWND Button(const std::string& label);
// The host file the viewer prints to.
std::string PrintLogPath();

}  // namespace win16::helpviewer
