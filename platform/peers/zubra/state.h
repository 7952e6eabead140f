// The runtime's state, shared by its four modules.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "entries.h"

struct sqlite3;

namespace zubra::detail {

struct Database {
  std::string dosPath;   // upper case
  std::string hostPath;  // the SQLite file
  sqlite3* db = nullptr;
  DWORD id = 0;
};

struct Note {
  Database* database = nullptr;
  DWORD id = 0;
  std::vector<HGLOBAL> pools;  // value blocks handed out; freed with the note
};

struct State {
  std::recursive_mutex mutex;
  std::vector<std::unique_ptr<Database>> databases;
  std::map<WORD, Note> notes;
  WORD nextNote = 1;
  std::map<HTASK, HWND> tasks;  // initialised tasks and their console windows
  HINSTANCE coreInstance = 0;
  WORD codeSegment = 0;
  FARPROC callback;
  int apiInits = 0;
  WORD apiInitStatus = 0;
  WORD initTaskStatus = 0;
};

State& S();

// Windows-1252 and UTF-8, one character at a time so nothing is cut
// inside a character.
std::string ToRuntime(const char* text, size_t length);
std::string FromRuntime(const char* text, size_t length);
// Copies text into buffer (size bytes with the NUL); the length copied.
WORD CopyOut(const std::string& text, LPSTR buffer, WORD size);

}  // namespace zubra::detail
