// PROGMAN: the Program Manager stand-in. It keeps its groups in real
// group files listed in PROGMAN.INI [Groups] and takes its orders by DDE
// executes from any program that opened a conversation with it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "commands.h"
#include "group_file.h"
#include "win16.h"
#include "win16/charset.h"
#include "win16/module.h"
#include "win16/progman.h"
#include "win16/task.h"

namespace win16::progman {
namespace {

constexpr const char* kIni = "PROGMAN.INI";
constexpr const char* kGroupsSection = "Groups";
constexpr const char* kCaption = "Programhanteraren";
constexpr WORD kAccepted = 0x8000;
constexpr size_t kMaxFileSize = 0x10000;

// The state of one run. ProgmanMain sets it to a fresh value at the start and again at the end.
struct Stand {
  HINSTANCE instance = 0;
  HWND main = 0;
  std::vector<Group> groups;
  // An index into groups, -1 until a creategroup has made or chosen one; additem is refused while
  // it is negative.
  int current = -1;  // the group additem goes to
  // Windows with an open conversation: WM_DDE_INITIATE adds one, and a terminate from either side
  // takes it out.
  std::set<HWND> clients;
};

// What tests set and read; the program's own state lives in its task.
struct Shared {
  // Held around the uses of answers and log. It is not recursive, so code that holds it must not
  // call AnswerFor.
  std::mutex mutex;
  std::map<std::string, Answer> answers;
  std::vector<std::string> log;
  Stand stand;
};

Shared& S() {
  // Made on first use, so the static initialiser below can rely on it, and not deleted, so it
  // stays valid while the process shuts down.
  static Shared* s = new Shared;
  return *s;
}

std::string Upper(const std::string& s) { return charset::AnsiUpperString(s); }

std::string WindowsDir() {
  char dir[145] = {};
  GetWindowsDirectory(dir, sizeof dir);
  std::string d = dir;
  // A root directory such as "C:\" already ends in a backslash, which must not be doubled.
  if (d.empty() || d.back() != '\\') d += '\\';
  return d;
}

bool ReadHostFile(const std::string& path, std::string* bytes) {
  HFILE f = _lopen(path.c_str(), OF_READ);
  if (f == HFILE_ERROR) return false;
  // Seeking to the end gives the size; the second seek goes back to the start for the read.
  LONG size = _llseek(f, 0, 2);
  bool ok = size >= 0 && static_cast<size_t>(size) <= kMaxFileSize && _llseek(f, 0, 0) == 0;
  if (ok) {
    bytes->assign(static_cast<size_t>(size), '\0');
    // A short read counts as a failure. An empty file succeeds with empty bytes, which
    // ReadGroupFile then refuses.
    ok = size == 0 || _lread(f, bytes->data(), static_cast<UINT>(size)) == static_cast<UINT>(size);
  }
  _lclose(f);
  return ok;
}

bool WriteGroup(const Group& g) {
  std::string bytes = WriteGroupFile(g);
  // Empty bytes mean the group is too large. This must be tested before _lcreat, which would cut
  // an existing file to nothing.
  if (bytes.empty()) return false;
  HFILE f = _lcreat(g.file.c_str(), 0);
  if (f == HFILE_ERROR) return false;
  bool ok = _lwrite(f, bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
  // The close stands first in the condition so that the handle is released even after a failed
  // write.
  return _lclose(f) != HFILE_ERROR && ok;
}

bool FileExists(const std::string& path) {
  OFSTRUCT of{};
  return OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

std::vector<std::string> GroupKeys() {
  std::vector<char> buffer(4096);
  // A null key name asks for the names of all keys in the section, each ended by a NUL.
  int n = GetPrivateProfileString(kGroupsSection, nullptr, "", buffer.data(),
                                  static_cast<int>(buffer.size()), kIni);
  std::vector<std::string> keys;
  for (int at = 0; at < n && buffer[at];) {
    keys.emplace_back(&buffer[at]);
    // Steps over the name and its NUL: after "Group1" at 0 the next name starts at 7.
    at += static_cast<int>(keys.back().size()) + 1;
  }
  return keys;
}

void LoadGroups(Stand& st) {
  for (const std::string& key : GroupKeys()) {
    char value[260] = {};
    GetPrivateProfileString(kGroupsSection, key.c_str(), "", value, sizeof value, kIni);
    Group g;
    g.file = Upper(value);
    std::string bytes;
    // A file that is missing or not a group is left in the list untouched.
    if (g.file.empty() || !ReadHostFile(g.file, &bytes) || !ReadGroupFile(bytes, &g)) continue;
    st.groups.push_back(std::move(g));
  }
}

// The next free "GroupN" key of PROGMAN.INI.
std::string FreeGroupKey() {
  // Compared in upper case, since profile keys ignore case. Gaps are filled: with Group1 and
  // Group3 taken the answer is Group2.
  std::set<std::string> used;
  for (const std::string& k : GroupKeys()) used.insert(Upper(k));
  for (int n = 1;; ++n) {
    std::string key = "Group" + std::to_string(n);
    if (!used.count(Upper(key))) return key;
  }
}

// A group file name of the group's own letters, numbered when taken.
std::string NewGroupFile(const std::string& name) {
  std::string base;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // Stops at eight characters, the longest stem of an 8.3 file name; blanks and other signs are
    // left out.
    if (base.size() < 8 && (std::isalnum(u) || std::strchr("_-$#&@!%^~", c))) base.push_back(c);
  }
  if (base.empty()) base = "GROUP";
  std::string dir = WindowsDir();
  std::string path = Upper(dir + base + ".GRP");
  for (int n = 1; FileExists(path) && n < 10000; ++n) {
    std::string digits = std::to_string(n);
    // The stem is shortened to make room for the digits: "MervoTil" becomes "MervoTi1", and with
    // 12 it becomes "MervoT12".
    std::string stem = base.substr(0, std::min(base.size(), 8 - digits.size())) + digits;
    path = Upper(dir + stem + ".GRP");
  }
  return path;
}

// A path with a drive or a leading backslash is kept; any other goes under the Windows directory.
// Upper case lets CreateGroup compare paths with a plain ==.
std::string FullGroupPath(const std::string& file) {
  if (file.find(':') != std::string::npos || (!file.empty() && file[0] == '\\')) return Upper(file);
  return Upper(WindowsDir() + file);
}

// Looks for a group of this name, then for one with this file, and makes a new one if neither is
// listed. A group that is found becomes current and keeps its own name and file.
bool CreateGroup(Stand& st, const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2 || args[0].empty()) return false;
  const std::string& name = args[0];
  for (size_t i = 0; i < st.groups.size(); ++i) {
    if (Upper(st.groups[i].name) == Upper(name)) {
      st.current = static_cast<int>(i);
      return true;
    }
  }
  std::string file = args.size() == 2 && !args[1].empty() ? FullGroupPath(args[1]) : NewGroupFile(name);
  for (size_t i = 0; i < st.groups.size(); ++i) {
    if (st.groups[i].file == file) {
      st.current = static_cast<int>(i);
      return true;
    }
  }
  Group g;
  g.file = file;
  std::string bytes;
  // A group file that is there already brings its items.
  if (ReadHostFile(file, &bytes)) ReadGroupFile(bytes, &g);
  g.file = file;
  // The name asked for replaces the one read from the file, while the items read stay.
  g.name = name;
  // The file comes first, then the PROGMAN.INI entry, then the list, so a failure at either write
  // leaves the list and the current group unchanged.
  if (!WriteGroup(g)) return false;
  if (!WritePrivateProfileString(kGroupsSection, FreeGroupKey().c_str(), file.c_str(), kIni))
    return false;
  st.groups.push_back(std::move(g));
  st.current = static_cast<int>(st.groups.size()) - 1;
  return true;
}

// The program's name without path and extension: "C:\W\write.exe C:\K\relnotes.wri" gives "write".
// Cutting at the first blank comes first, or the slash search would find the document's path.
std::string TitleOf(const std::string& command) {
  std::string program = command.substr(0, command.find(' '));
  size_t slash = program.find_last_of("\\:");
  if (slash != std::string::npos) program = program.substr(slash + 1);
  size_t dot = program.find('.');
  return dot == std::string::npos ? program : program.substr(0, dot);
}

bool AddItem(Stand& st, const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty() || st.current < 0) return false;
  // Works on a copy, so a bad icon index or a failed write leaves the listed group as it was.
  Group g = st.groups[static_cast<size_t>(st.current)];
  GroupItem item;
  item.command = args[0];
  item.title = args.size() > 1 && !args[1].empty() ? args[1] : TitleOf(args[0]);
  item.iconPath = args.size() > 2 && !args[2].empty() ? args[2] : args[0].substr(0, args[0].find(' '));
  if (args.size() > 3 && !args[3].empty()) {
    char* end = nullptr;
    long index = std::strtol(args[3].c_str(), &end, 10);
    // Text left after the number, as in "12x", is refused, and so is a value that does not fit the
    // WORD.
    if (*end || index < 0 || index > 0xFFFF) return false;
    item.iconIndex = static_cast<WORD>(index);
  }
  int slot = static_cast<int>(g.items.size());
  // Places items in rows of five: slot 7 is column 2 of row 1, so x = 20 + 144 = 164 and y = 20 +
  // 64 = 84.
  item.x = static_cast<int16_t>(20 + 72 * (slot % 5));
  item.y = static_cast<int16_t>(20 + 64 * (slot / 5));
  g.items.push_back(item);
  if (!WriteGroup(g)) return false;
  st.groups[static_cast<size_t>(st.current)] = std::move(g);
  return true;
}

// A command with no answer of its own gets the fallback entry, and Carry if there is none. Names
// are matched exactly, in lower case.
Answer AnswerFor(const std::string& command) {
  Shared& s = S();
  std::lock_guard lock(s.mutex);
  auto it = s.answers.find(command);
  if (it == s.answers.end()) it = s.answers.find("");
  return it == s.answers.end() ? Answer::Carry : it->second;
}

void EndConversations(Stand& st) {
  std::set<HWND> clients;
  // The set is emptied before the messages go out, so a terminate that a client sends in return
  // finds no entry and is not answered again.
  clients.swap(st.clients);
  for (HWND c : clients) PostMessage(c, WM_DDE_TERMINATE, static_cast<WPARAM>(st.main), 0);
}

// Carries out an execute text; false when a command is refused or fails.
// *silent is set when no answer must go back, *exit when the program ends.
bool Execute(Stand& st, const std::string& text, bool* silent, bool* exit) {
  std::vector<Command> commands;
  if (!ParseCommands(text, &commands)) return false;
  // Commands run in order and are not undone: if the second one fails, a group made by the first
  // stays.
  for (const Command& c : commands) {
    Answer a = AnswerFor(c.name);
    if (a == Answer::Silent) {
      *silent = true;
      return false;
    }
    if (a == Answer::Refuse) return false;
    // A name that matches no branch below leaves this false, so unknown commands are refused.
    bool done = false;
    if (c.name == "creategroup") {
      done = CreateGroup(st, c.args);
    } else if (c.name == "additem") {
      done = AddItem(st, c.args);
    } else if (c.name == "exitprogman") {
      // Takes at most one argument and does not look at its value. The window is destroyed later,
      // by the caller, once the answer is posted.
      done = c.args.size() <= 1;
      *exit = done;
    }
    if (!done) return false;
  }
  return true;
}

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Stand& st = S().stand;
  switch (message) {
    case WM_DDE_INITIATE: {
      HWND client = static_cast<HWND>(wParam);
      ATOM app = LOWORD(lParam), topic = HIWORD(lParam);
      auto matches = [](ATOM atom) {
        // A zero atom is the DDE wildcard: the client accepts any application or topic.
        if (!atom) return true;
        char name[64] = {};
        GlobalGetAtomName(atom, name, sizeof name);
        // The received name is raised to upper case, so kService must be in upper case to match.
        return Upper(name) == kService;
      };
      if (client == hwnd || !matches(app) || !matches(topic)) return 0;
      // Recorded before the answer is sent, so a client that executes at once while handling it is
      // already known.
      st.clients.insert(client);
      // The answer carries atoms of the server's own, which the client deletes.
      SendMessage(client, WM_DDE_ACK, static_cast<WPARAM>(hwnd),
                  MAKELPARAM(GlobalAddAtom(kService), GlobalAddAtom(kService)));
      return 0;
    }
    case WM_DDE_EXECUTE: {
      HWND client = static_cast<HWND>(wParam);
      HGLOBAL block = static_cast<HGLOBAL>(HIWORD(lParam));
      std::string text;
      if (const char* p = static_cast<const char*>(GlobalLock(block))) {
        // The block's size limits the search for the NUL, so a text without one is not read past
        // its end.
        text.assign(p, strnlen(p, GlobalSize(block)));
        GlobalUnlock(block);
      }
      {
        // The lock ends with this block because Execute takes the same mutex through AnswerFor;
        // holding it on would deadlock.
        Shared& s = S();
        std::lock_guard lock(s.mutex);
        s.log.push_back(text);
      }
      bool silent = false, exit = false;
      // A text from a window without a conversation is logged but not carried out, and gets a
      // negative answer.
      bool done = st.clients.count(client) && Execute(st, text, &silent, &exit);
      if (silent) return 0;
      // The high word hands the block's handle back to the client, which can tell by it which
      // execute is answered.
      PostMessage(client, WM_DDE_ACK, static_cast<WPARAM>(hwnd),
                  MAKELPARAM(done ? kAccepted : 0, HIWORD(lParam)));
      // Comes after the answer is posted, so the client's queue holds the answer ahead of the
      // terminate.
      if (exit) {
        EndConversations(st);
        DestroyWindow(hwnd);
      }
      return 0;
    }
    case WM_DDE_TERMINATE: {
      HWND client = static_cast<HWND>(wParam);
      // Only a conversation still open is answered, so two terminates
      // crossing each other end there.
      if (st.clients.erase(client)) PostMessage(client, WM_DDE_TERMINATE, static_cast<WPARAM>(hwnd), 0);
      return 0;
    }
    case WM_CLOSE:
      EndConversations(st);
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Tells ProgmanMain that no window is left to destroy, and makes IsRunning false.
      st.main = 0;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

int ProgmanMain(HINSTANCE instance, const char*, int show) {
  // One Program Manager at a time.
  if (FindWindow(kWindowClass, nullptr)) return 0;
  Stand& st = S().stand;
  // Clears what an earlier run left, before LoadGroups appends to the list.
  st = Stand{};
  st.instance = instance;
  WNDCLASS wc{};
  wc.lpfnWndProc = &MainProc;
  wc.hInstance = instance;
  wc.hbrBackground = COLOR_APPWORKSPACE + 1;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClass(&wc)) return 1;
  LoadGroups(st);
  st.main = CreateWindow(kWindowClass, kCaption, WS_OVERLAPPEDWINDOW, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                         GetSystemMetrics(SM_CYSCREEN), 0, 0, instance, nullptr);
  if (!st.main) {
    UnregisterClass(kWindowClass, instance);
    return 1;
  }
  ShowWindow(st.main, show);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // Still set if the loop ended by a quit message while the window was alive; the class cannot be
  // unregistered before its window is gone.
  if (st.main) DestroyWindow(st.main);
  UnregisterClass(kWindowClass, instance);
  st = Stand{};
  return 0;
}

const ModuleDef kModule{"PROGMAN", nullptr, 0, nullptr, nullptr, nullptr, true};

// Runs during static initialisation, so the program is registered before main. The reset hook
// clears answers, log and state so that nothing carries over from one session to the next.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::RegisterProgram("PROGMAN", &kModule, &ProgmanMain);
  kernel::AddSessionResetHook([] {
    Shared& s = S();
    std::lock_guard lock(s.mutex);
    s.answers.clear();
    s.log.clear();
    s.stand = Stand{};
  });
  return true;
}();

}  // namespace

void SetAnswer(const std::string& command, Answer answer) {
  Shared& s = S();
  std::lock_guard lock(s.mutex);
  std::string name = command;
  // ParseCommands gives names in lower case, so the key must be lower case too or AnswerFor would
  // not find it.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  s.answers[name] = answer;
}

void ResetAnswers() {
  Shared& s = S();
  std::lock_guard lock(s.mutex);
  s.answers.clear();
}

bool IsRunning() { return S().stand.main != 0 && IsWindow(S().stand.main); }

// Returns a copy, which later commands do not change.
std::vector<Group> Groups() { return IsRunning() ? S().stand.groups : std::vector<Group>{}; }

std::vector<std::string> ExecuteLog() {
  Shared& s = S();
  std::lock_guard lock(s.mutex);
  return s.log;
}

}  // namespace win16::progman
