// The Program Manager stand-in (PROGMAN), as programs and tests reach it.
//
// PROGMAN is a program built into the platform that WinExec("PROGMAN")
// starts. Its main window (class "PROGMAN") is a DDE server for the
// application and topic "PROGMAN": it answers an initiate with its own
// atoms and every execute with WM_DDE_ACK, 0x8000 set when the commands
// were carried out. It understands
//   [creategroup(name[,file])]  make a group, or make an existing one current
//   [additem(command[,title[,icon[,index]]])]  add an item to the current group
//   [exitprogman(save)]  end the program
// with each argument optionally in double quotes (then ",", ")" and "]"
// inside it are text). The groups are real Program Manager group files,
// listed in PROGMAN.INI [Groups] as "GroupN=path"; they are read back when
// the program starts.
#pragma once

#include <string>
#include <vector>

#include "types.h"

namespace win16::progman {

inline constexpr const char* kWindowClass = "PROGMAN";
inline constexpr const char* kService = "PROGMAN";

struct GroupItem {
  std::string title;
  std::string command;
  std::string iconPath;
  WORD iconIndex = 0;
  int16_t x = 0, y = 0;
};

struct Group {
  std::string name;
  std::string file;  // full DOS path, as PROGMAN.INI lists it
  std::vector<GroupItem> items;
};

// How the stand-in answers an execute command.
enum class Answer {
  Carry,   // carry it out, acknowledge with 0x8000
  Refuse,  // leave it undone, acknowledge without 0x8000
  Silent,  // leave it undone and never answer
};

// For tests: the answer to every command of this name ("additem"), or to
// every command without an answer of its own (""). Lasts until the session
// ends or ResetAnswers.
void SetAnswer(const std::string& command, Answer answer);
void ResetAnswers();

// For tests: whether it runs, the groups it holds, and every execute text it
// was sent (whatever the answer).
bool IsRunning();
std::vector<Group> Groups();
std::vector<std::string> ExecuteLog();

}  // namespace win16::progman
