// WINHELP: the help viewer stand-in. One help window shows the current
// topic of one help file; requests come from WinHelp and from the API
// function that libraries registered by the help file's macros get.
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "help_file.h"
#include "macro.h"
#include "routine_call.h"
#include "win16.h"
#include "win16/charset.h"
#include "win16/drives.h"
#include "win16/helpviewer.h"
#include "win16/host.h"
#include "win16/module.h"
#include "win16/task.h"

extern "C" const win16::ResourceTable win16_resources_WINHELP;

namespace win16::winhelp {
namespace {

constexpr const char* kTopicClass = "WINHELP_TOPIC";
constexpr const char* kCaption = "Hjälp";
// Both are posted to the main window. The first has no parameters and stands for whatever is in
// the pending list; the second carries a memory block with the macro's text in the low word of
// lParam.
constexpr UINT kProcessRequests = WM_USER + 1;
constexpr UINT kRunMacro = WM_USER + 2;
constexpr int kBarHeight = 28;
// File button i gets the identifier 100 + i, so WM_COMMAND with 102 means the third button. The
// search dialog also uses 100 and 101, without a clash, since its controls belong to another
// window.
constexpr int kIdContents = 1, kIdSearch = 2, kIdPrint = 3, kIdFileButton = 100;
constexpr int kIdSearchKey = 100, kIdSearchList = 101;
// The library messages: which ones a library wants, and the callback table.
constexpr WORD kWhichMessages = 1, kCallbackTable = 10;
constexpr LONG kWantsCallbacks = 16;
// The table has 17 slots numbered 0 to 16, and the one that is filled is the last.
constexpr int kTableEntries = 17, kApiEntry = 16;
constexpr size_t kMaxFileSize = 1 << 20;

// Holds copies of the strings, so a request can wait in the pending list after its sender has
// freed the block. Which of data and text counts depends on the command.
struct Request {
  HWND caller = 0;
  UINT command = 0;
  DWORD data = 0;
  std::string file, text;
};

// Has one type letter for each argument: S stands for text, and Value treats the other letters as
// numbers.
struct Routine {
  std::string library;  // file name, upper case
  std::string name;
  std::string types;
};

struct Library {
  HINSTANCE handle = 0;
};

// The whole state of the viewer. An empty path means that no file is open, context -1 that no
// topic is shown, and main 0 that there is no window. The entries of fileButtons match those of
// file.buttons by index. Opening another file replaces the routines, while the loaded libraries
// and the callback table stay until ViewerMain ends.
struct Viewer {
  HINSTANCE instance = 0;
  HWND main = 0, topic = 0;
  std::vector<HWND> fileButtons;
  std::string path;
  HelpFile file;
  LONG context = -1;
  // The windows that have asked for help and not yet sent HELP_QUIT; when the last one quits, the
  // viewer closes.
  std::set<HWND> callers;
  std::vector<Request> pending;
  std::map<std::string, Routine> routines;  // by upper-case name
  std::map<std::string, Library> libraries;
  HGLOBAL table = 0;
  std::string error;
};

// Allocated once and not destroyed, so code that runs while the process ends can still use it.
// Starting afresh means assigning an empty Viewer to it.
Viewer& V() {
  static Viewer* v = new Viewer;
  return *v;
}

std::string Upper(const std::string& s) { return charset::AnsiUpperString(s); }

// A far address as the callers hand it: a block's selector and offset, or
// one of the kernel's registered addresses.
const char* TextAt(DWORD address) {
  if (!address) return nullptr;
  // Registered addresses are tried first, because they do not stand for a block's selector and
  // offset. What the kernel does not know is read as such a pair.
  if (auto* p = static_cast<const char*>(kernel::PointerFromFarAddress(address))) return p;
  return static_cast<const char*>(MAKELP(HIWORD(address), LOWORD(address)));
}

// The box is modal but messages keep being dispatched while it is open, so further requests can
// arrive before this returns.
void Complain(const std::string& text) {
  MessageBox(V().main, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

// ---- Files ---------------------------------------------------------------

bool HostFileExists(const std::string& dosPath, std::string* host) {
  std::ifstream in;
  // The host path may be filled in although the result is false, so it counts only when the
  // function returns true.
  if (!dos::HostPath(dosPath, host)) return false;
  in.open(*host, std::ios::binary);
  return in.good();
}

// A bare name is looked for in WINHELP.INI [FILES] first, then in the
// current and the Windows directory.
bool Locate(const std::string& name, std::string* dosPath, std::string* host) {
  if (name.empty()) return false;
  std::vector<std::string> candidates;
  // A name with a backslash, slash or colon is taken as a path and tried alone. A name such as
  // mrvsuppt.hlp has up to three candidates, in order of preference.
  bool bare = name.find_first_of("\\:/") == std::string::npos;
  if (bare) {
    char dir[260] = "";
    GetPrivateProfileString("FILES", name.c_str(), "", dir, sizeof dir, "WINHELP.INI");
    if (*dir) {
      std::string d = dir;
      if (d.back() != '\\') d += '\\';
      candidates.push_back(d + name);
    }
  }
  candidates.push_back(name);
  if (bare) candidates.push_back("C:\\WINDOWS\\" + name);
  for (const std::string& c : candidates) {
    std::string full;
    // The first candidate that can be opened wins. Its full path is returned in upper case, so
    // that Open can recognise the current file by comparing strings however the caller spelled it.
    if (dos::FullPath(c, &full) && HostFileExists(full, host)) {
      *dosPath = Upper(full);
      return true;
    }
  }
  return false;
}

// The buttons run in rows across the top; the topic fills the rest.
void Layout() {
  Viewer& v = V();
  RECT r;
  GetClientRect(v.main, &r);
  int x = 4, y = 2;
  auto place = [&](HWND b) {
    // An estimate of seven pixels a character, not a measurement: the nine characters of "Skriv
    // &ut" give 71, and a label of four gives 36, which is raised to 64.
    int width = 8 + 7 * GetWindowTextLength(b);
    if (width < 64) width = 64;
    // A button goes to a new row if it would cross the right edge, unless it is the first in its
    // row. One wider than the window therefore stays where it is instead of leaving an empty row.
    if (x > 4 && x + width > r.right) x = 4, y += kBarHeight;
    MoveWindow(b, x, y, width, kBarHeight - 4, TRUE);
    x += width + 4;
  };
  place(GetDlgItem(v.main, kIdContents));
  place(GetDlgItem(v.main, kIdSearch));
  place(GetDlgItem(v.main, kIdPrint));
  for (HWND b : v.fileButtons) place(b);
  // With one row y is still 2 and the bar is 28 high; a second row makes y 30 and the bar 56. In a
  // window lower than the bar the topic gets height 0, not a negative one.
  int bar = y - 2 + kBarHeight;
  int height = r.bottom - bar;
  MoveWindow(v.topic, 0, bar, r.right, height > 0 ? height : 0, TRUE);
}

// Declared early because the calls form a circle: opening a file or showing a topic runs macros,
// and macros show topics.
bool RunMacros(const std::vector<std::string>& macros);

bool Open(const std::string& name) {
  Viewer& v = V();
  std::string dosPath, host;
  if (!Locate(name, &dosPath, &host)) {
    // Nothing is shown: the caller's screen and the host's answers to
    // boxes stay as they were.
    v.error = "the help file " + name + " cannot be found";
    return false;
  }
  // A file that is open already is not read again. Its registered routines, its buttons and a
  // contents topic set by HELP_SETCONTENTS thus survive repeated requests.
  if (dosPath == v.path) return true;
  std::ifstream in(host, std::ios::binary);
  std::string text;
  char chunk[4096];
  // The last read usually fails for want of a full chunk but still delivers bytes, which the
  // second condition picks up. A file of 5000 bytes arrives as 4096 and then 904.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileSize) break;
  }
  // Parsed into a local, so that a file that cannot be read leaves the one on show untouched. If
  // the size check fails, the parser is not called and the reason is still empty, which is how
  // "too large" gets filled in.
  HelpFile file;
  std::string why;
  if (text.size() > kMaxFileSize || !ReadHelpFile(text, &file, &why)) {
    if (why.empty()) why = "too large";
    v.error = dosPath + ": " + why;
    Complain("Hjälpfilen " + dosPath + " kan inte läsas (" + why + ").");
    return false;
  }
  v.error.clear();
  v.path = dosPath;
  v.file = std::move(file);
  // The old topic number belongs to the previous file. Until Show sets a new one, painting and
  // printing find no topic.
  v.context = -1;
  v.routines.clear();
  for (HWND b : v.fileButtons) DestroyWindow(b);
  v.fileButtons.clear();
  for (size_t i = 0; i < v.file.buttons.size(); ++i)
    v.fileButtons.push_back(CreateWindow("BUTTON", v.file.buttons[i].label.c_str(),
                                         WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10, v.main,
                                         static_cast<HMENU>(kIdFileButton + i), v.instance, nullptr));
  std::string caption = v.file.title.empty() ? std::string(kCaption) + " - " + dosPath : v.file.title;
  SetWindowText(v.main, caption.c_str());
  Layout();
  // Run last, because the macros may register routines in the table just cleared or show a topic,
  // which needs the new file in place. A failing macro has been reported already and does not undo
  // the opening.
  RunMacros(v.file.openMacros);
  return true;
}

bool Show(LONG context) {
  Viewer& v = V();
  if (v.path.empty()) return false;
  const HelpTopic* t = v.file.Find(context);
  // An unknown number leaves the current topic on show. If there is none yet, the contents topic
  // takes its place, so a first request with a bad number still brings up the window.
  if (!t) {
    Complain("Avsnittet finns inte i hjälpfilen.");
    if (v.context >= 0) return false;
    t = v.file.Contents();
    if (!t) return false;
  }
  // Set before the window is shown and updated, because TopicProc looks the topic up by this
  // number when it paints.
  v.context = t->context;
  if (!IsWindowVisible(v.main)) ShowWindow(v.main, SW_SHOWNORMAL);
  InvalidateRect(v.topic, nullptr, TRUE);
  UpdateWindow(v.topic);
  // Copied because a macro can lead to another file being opened, through a library that calls
  // Api. That replaces the topics, and t and its strings would then be gone.
  std::vector<std::string> macros = t->showMacros;
  RunMacros(macros);
  return true;
}

bool ShowContents() {
  const HelpTopic* t = V().file.Contents();
  return t && Show(t->context);
}

// ---- Printing ------------------------------------------------------------

std::string PrintLog() {
  // Looked up at each call, so the log follows the session that is current at that moment.
  const std::string& named = host::CurrentOptions().helpPrintLog;
  if (!named.empty()) return named;
  std::string temp = dos::GetEnvironmentVariable("TEMP");
  if (temp.empty()) temp = "C:\\TEMP";
  std::string host;
  dos::HostPath(temp + "\\HLPPRINT.LOG", &host);
  return host;
}

bool Print() {
  Viewer& v = V();
  const HelpTopic* t = v.context >= 0 ? v.file.Find(v.context) : nullptr;
  if (!t) return false;
  std::string block = "[topic]\r\nfile=" + v.path + "\r\ncontext=" + std::to_string(t->context) +
                      "\r\ntitle=" + t->title + "\r\n";
  for (const std::string& l : t->lines) block += "text=" + l + "\r\n";
  // Opened for appending, so the topics of a chapter printed one after another end up in a single
  // log in that order.
  std::ofstream out(PrintLog(), std::ios::binary | std::ios::app);
  out << block;
  // The data may still be in the stream's buffer; flushing before the test lets a failed write
  // show. A file that could not be opened is caught by the same test.
  out.flush();
  if (!out) {
    Complain("Avsnittet kunde inte skrivas ut.");
    return false;
  }
  return true;
}

// ---- The search dialog ----------------------------------------------------

struct Search {
  // shown holds the context number of each list row, so the row selected serves as the index into
  // it. chosen stays -1 unless the dialog is left with a topic.
  std::string key;
  std::vector<LONG> shown;
  LONG chosen = -1;
};
// The dialog procedure is given no pointer of its own, so it reaches the search through this. It
// points to a local of RunSearch and is set only while the dialog runs, which also makes it the
// mark that a search is open.
Search* g_search = nullptr;

void FillList(HWND dialog) {
  Search& s = *g_search;
  char key[128] = "";
  GetDlgItemText(dialog, kIdSearchKey, key, sizeof key);
  std::string want = Upper(key);
  HWND list = GetDlgItem(dialog, kIdSearchList);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  s.shown.clear();
  for (const HelpTopic& t : V().file.topics) {
    // Matches the beginning of the title without regard to case: "and" finds "Andra avsnittet". An
    // empty key matches every title, and a title shorter than the key does not match.
    if (Upper(t.title).compare(0, want.size(), want) != 0) continue;
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.title.c_str()));
    // Added in step with the string above, so that row i and shown[i] are the same topic. This
    // relies on the list box keeping the order of insertion.
    s.shown.push_back(t.context);
  }
  // Selects the first hit, so OK works without a click in the list.
  if (!s.shown.empty()) SendMessage(list, LB_SETCURSEL, 0, 0);
}

BOOL SearchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(dialog, kIdSearchKey, g_search->key.c_str());
      FillList(dialog);
      return TRUE;
    case WM_COMMAND:
      // The Win16 layout: the control's identifier is in wParam and its notification code in the
      // high word of lParam.
      if (wParam == kIdSearchKey && HIWORD(lParam) == EN_CHANGE) {
        FillList(dialog);
        return TRUE;
      }
      if (wParam == IDOK || (wParam == kIdSearchList && HIWORD(lParam) == LBN_DBLCLK)) {
        LRESULT i = SendMessage(GetDlgItem(dialog, kIdSearchList), LB_GETCURSEL, 0, 0);
        // With an empty list or no selection the index is negative, and OK then leaves the dialog
        // open.
        if (i < 0 || static_cast<size_t>(i) >= g_search->shown.size()) return TRUE;
        g_search->chosen = g_search->shown[static_cast<size_t>(i)];
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

bool RunSearch(const std::string& key) {
  Viewer& v = V();
  // A second search is refused while one is open, for instance from a macro or a request that
  // arrives during the dialog.
  if (v.path.empty() || g_search) return false;
  Search s;
  s.key = key;
  g_search = &s;
  if (!IsWindowVisible(v.main)) ShowContents();
  int answer = DialogBox(v.instance, "SEARCH", v.main, DLGPROC(&SearchProc));
  // Cleared before Show, because the chosen topic's macros may want to start a search themselves.
  g_search = nullptr;
  return answer == IDOK && s.chosen >= 0 && Show(s.chosen);
}

// ---- Library routines ------------------------------------------------------

BOOL Api(LPSTR file, WORD command, DWORD data);

DWORD TableAddress() {
  Viewer& v = V();
  if (!v.table) {
    // Fixed memory, because the library is handed the bare address and the block is unlocked again
    // below. It is allocated when first needed and shared by all libraries that ask for it.
    v.table = GlobalAlloc(GMEM_FIXED | GMEM_SHARE | GMEM_ZEROINIT, kTableEntries * sizeof(FARPROC));
    auto* entries = static_cast<FARPROC*>(GlobalLock(v.table));
    if (!entries) return 0;
    entries[kApiEntry] = Proc<BOOL(LPSTR, WORD, DWORD)>(&Api);
  }
  void* p = GlobalLock(v.table);
  GlobalUnlock(v.table);
  return MAKELONG(OFFSETOF(p), SELECTOROF(p));
}

// Loaded at the first call of one of its routines; a library that wants
// the callbacks gets the table.
HINSTANCE LibraryFor(const std::string& file, std::string* error) {
  Viewer& v = V();
  // Indexing the map creates an empty entry. It is erased again if loading fails, so that a later
  // call can retry and ViewerMain does not free a handle of 0.
  Library& lib = v.libraries[file];
  if (lib.handle) return lib.handle;
  std::string path = file;
  char dir[260] = "";
  GetPrivateProfileString("FILES", file.c_str(), "", dir, sizeof dir, "WINHELP.INI");
  if (*dir) {
    std::string d = dir, host;
    if (d.back() != '\\') d += '\\';
    // The ini directory is used only if the file is really there; otherwise the bare name goes to
    // LoadLibrary and its own search order applies.
    if (HostFileExists(d + file, &host)) path = d + file;
  }
  HINSTANCE h = LoadLibrary(path.c_str());
  // Win16 LoadLibrary returns an error code of 32 or less in place of a handle.
  if (h <= 32) {
    v.libraries.erase(file);
    *error = "Biblioteket " + file + " kan inte läsas in.";
    return 0;
  }
  // Stored before the handler is called, so that if the library calls back into the viewer, its
  // routines find it loaded already.
  lib.handle = h;
  using Handler = Proc<LONG(WORD, LONG, LONG)>;
  FARPROC p = GetProcAddress(h, "LDLLHANDLER");
  kernel::ResolvedEntry e = p ? kernel::ResolveCodeAddress(p.address) : kernel::ResolvedEntry{};
  // The entry is called through a typed pointer, so its signature must agree first. A library
  // without the handler, or with one of another shape, is still usable but gets no callback table.
  if (e.fn && std::strcmp(e.signature, SignatureOf<LONG(WORD, LONG, LONG)>()) == 0) {
    Handler handler(p);
    if (handler(kWhichMessages, 0, 0) & kWantsCallbacks)
      handler(kCallbackTable, static_cast<LONG>(TableAddress()), 0);
  }
  return h;
}

bool Value(const MacroArg& a, char type, RoutineArg* out, std::string* error) {
  Viewer& v = V();
  bool wantsText = type == 'S';
  if (a.kind == MacroArg::Kind::Variable) {
    // Variables are matched without regard to case. qchPath is the one that gives text; asked for
    // as a number, it falls through and is reported as unknown.
    std::string name = Upper(a.text);
    if (name == "QCHPATH" && wantsText) {
      out->text = v.path;
      return true;
    }
    LONG n;
    if (name == "HWNDAPP") n = v.main;
    else if (name == "HWNDCONTEXT") n = v.topic;
    else if (name == "LTOPICNO") n = v.context;
    else {
      *error = "okänd variabel " + a.text;
      return false;
    }
    if (wantsText) {
      *error = a.text + " är ingen text";
      return false;
    }
    out->number = n;
    return true;
  }
  if ((a.kind == MacroArg::Kind::String) != wantsText) {
    *error = "fel slags argument";
    return false;
  }
  out->text = a.text;
  out->number = a.number;
  return true;
}

bool CallRegistered(const Routine& r, const MacroCall& call, std::string* error) {
  // Checked first because the loop below takes the type letters by argument index. All arguments
  // are evaluated before the library is loaded, so a bad macro does not bring it in.
  if (call.args.size() != r.types.size()) {
    *error = r.name + " tar " + std::to_string(r.types.size()) + " argument";
    return false;
  }
  std::vector<RoutineArg> args(call.args.size());
  for (size_t i = 0; i < args.size(); ++i)
    if (!Value(call.args[i], r.types[i], &args[i], error)) return false;
  HINSTANCE lib = LibraryFor(r.library, error);
  if (!lib) return false;
  FARPROC proc = GetProcAddress(lib, r.name.c_str());
  if (!proc) {
    *error = "Rutinen " + r.name + " finns inte i " + r.library + ".";
    return false;
  }
  std::string why;
  if (!CallRoutine(proc, r.types, args, &why)) {
    *error = r.name + ": " + why;
    return false;
  }
  return true;
}

bool RunCall(const MacroCall& call, std::string* error) {
  Viewer& v = V();
  std::string name = Upper(call.name);
  auto strings = [&](size_t n) {
    if (call.args.size() != n) return false;
    for (const MacroArg& a : call.args)
      if (a.kind != MacroArg::Kind::String) return false;
    return true;
  };
  if (name == "REGISTERROUTINE") {
    if (!strings(3) || !ValidArgumentTypes(call.args[2].text)) {
      *error = "RegisterRoutine(bibliotek, rutin, argumenttyper)";
      return false;
    }
    std::string lib = Upper(call.args[0].text);
    // "MRVHELPX" becomes "MRVHELPX.DLL"; a name with a dot is left as it is.
    if (lib.find('.') == std::string::npos) lib += ".DLL";
    // The key is in upper case so that macros can spell the name freely, while the name itself is
    // kept as written for GetProcAddress. Registering a name again replaces the earlier entry.
    v.routines[Upper(call.args[1].text)] = Routine{lib, call.args[1].text, call.args[2].text};
    return true;
  }
  // The viewer's own macros report their failures themselves; the macros
  // after them still run.
  if (name == "PRINT" && call.args.empty()) {
    Print();
    return true;
  }
  if (name == "CONTENTS" && call.args.empty()) {
    ShowContents();
    return true;
  }
  if (name == "JUMPCONTEXT" && call.args.size() == 1 && call.args[0].kind == MacroArg::Kind::Number) {
    Show(call.args[0].number);
    return true;
  }
  // Reached also by Print, Contents and JumpContext when their arguments do not fit the forms
  // above. With fitting arguments those win over a registered routine of the same name.
  auto it = v.routines.find(name);
  if (it == v.routines.end()) {
    *error = "Makrot " + call.name + " finns inte.";
    return false;
  }
  return CallRegistered(it->second, call, error);
}

// A topic's macro may show a topic whose macro shows it again.
int g_depth = 0;
// Eight macro texts can be running inside one another; the ninth is refused with a message.
constexpr int kMaxDepth = 8;

bool RunMacro(const std::string& text) {
  std::vector<MacroCall> calls;
  std::string error;
  if (g_depth >= kMaxDepth) {
    Complain("Makron anropar varandra för djupt.");
    return false;
  }
  // Lowers the count on every way out, including the early returns. It comes after the check, so a
  // refused macro is not counted.
  struct Depth {
    Depth() { ++g_depth; }
    ~Depth() { --g_depth; }
  } depth;
  // The whole text is parsed before anything runs, so a syntax error in the last call keeps the
  // first from running too. After that the calls run in turn, and the first to fail stops the
  // rest.
  if (!ParseMacro(text, &calls, &error)) {
    Complain("Fel i makrot: " + error);
    return false;
  }
  for (const MacroCall& c : calls) {
    if (!RunCall(c, &error)) {
      Complain(error);
      return false;
    }
  }
  return true;
}

bool RunMacros(const std::vector<std::string>& macros) {
  for (const std::string& m : macros)
    if (!RunMacro(m)) return false;
  return true;
}

// ---- Requests --------------------------------------------------------------

void Close() {
  // Destroying the window brings WM_DESTROY to MainProc, which clears main and posts the quit
  // message that ends ViewerMain's loop.
  if (V().main) DestroyWindow(V().main);
}

bool Handle(const Request& r) {
  Viewer& v = V();
  // Dealt with before the caller is recorded below, or a program that quits would be added again.
  if (r.command == HELP_QUIT) {
    v.callers.erase(r.caller);
    if (v.callers.empty()) Close();
    return true;
  }
  // A request from a library through Api has no caller window and is not counted, so it does not
  // keep the viewer open.
  if (r.caller) v.callers.insert(r.caller);
  switch (r.command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
      return Open(r.file) && Show(static_cast<LONG>(r.data));
    case HELP_CONTENTS:
      return Open(r.file) && ShowContents();
    case HELP_SETCONTENTS:
      if (!Open(r.file) || !v.file.Find(static_cast<LONG>(r.data))) return false;
      // Changes the loaded copy, not the file on disk, and lasts until another file is opened.
      v.file.hasContents = true;
      v.file.contents = static_cast<LONG>(r.data);
      return true;
    case HELP_KEY:
      if (!Open(r.file)) return false;
      // A title equal to the key, apart from case, is shown at once; the search dialog opens only
      // when there is none.
      for (const HelpTopic& t : v.file.topics)
        if (Upper(t.title) == Upper(r.text)) return Show(t.context);
      return RunSearch(r.text);
    case HELP_PARTIALKEY:
      return Open(r.file) && RunSearch(r.text);
    case HELP_COMMAND:
      return Open(r.file) && RunMacro(r.text);
    default:
      return false;
  }
}

// A viewer that has nothing to show goes away again.
void CloseWhenIdle() {
  Viewer& v = V();
  // This is the case after a request for a missing file: the window was created hidden and no path
  // was set. A viewer with a file open stays, even while hidden.
  if (v.main && !IsWindowVisible(v.main) && v.path.empty()) Close();
}

// Serves a library directly instead of queuing, so the result is known when the call returns. For
// the three text commands data is an address, for the others a plain number. Without a file name
// the current file is meant.
BOOL Api(LPSTR file, WORD command, DWORD data) {
  Request r;
  r.command = command;
  r.file = file ? file : "";
  if (command == HELP_COMMAND || command == HELP_PARTIALKEY || command == HELP_KEY) {
    if (const char* text = TextAt(data)) r.text = text;
  } else {
    r.data = data;
  }
  if (r.file.empty()) r.file = V().path;
  return Handle(r) ? TRUE : FALSE;
}

bool TakeRequest(HWND caller, HGLOBAL block, Request* r) {
  auto* p = static_cast<const BYTE*>(GlobalLock(block));
  if (!p) return false;
  DWORD size = GlobalSize(block);
  // Puts the word together from bytes, low byte first, so it depends neither on alignment nor on
  // the host's byte order: 2 and 1 give 0x0102.
  auto word = [&](int at) { return static_cast<WORD>(p[at] | p[at + 1] << 8); };
  auto text = [&](WORD at) {
    // Offset 0 means that there is no text. The copy ends at a zero byte or at the end of the
    // block, so a string without its closing zero does not run on.
    std::string s;
    for (DWORD i = at; at && i < size && p[i]; ++i) s += static_cast<char>(p[i]);
    return s;
  };
  // The header's size is tested first, since the length word can be read only if it is there. The
  // block may be larger than its length word says, but not smaller.
  bool ok = size >= helpviewer::kRequestHeader && word(0) <= size;
  if (ok) {
    r->caller = caller;
    r->command = word(2);
    r->data = word(4) | static_cast<DWORD>(word(6)) << 16;
    r->file = text(word(10));
    r->text = text(word(12));
  }
  GlobalUnlock(block);
  return ok;
}

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Viewer& v = V();
  // Registered messages get their number at run time, so this one is tested by itself and cannot
  // be a case of the switch.
  static UINT requestMessage = RegisterWindowMessage(helpviewer::kRequestMessage);
  if (message == requestMessage) {
    Request r;
    if (!TakeRequest(static_cast<HWND>(wParam), static_cast<HGLOBAL>(LOWORD(lParam)), &r)) return FALSE;
    // Taken later, so the caller is not held while a request opens boxes.
    v.pending.push_back(std::move(r));
    PostMessage(hwnd, kProcessRequests, 0, 0);
    return TRUE;
  }
  switch (message) {
    case kProcessRequests: {
      std::vector<Request> todo;
      // The list is emptied before the work begins. A box opened by one request lets further ones
      // arrive; they go into the fresh list with a message of their own and do not disturb the
      // loop.
      todo.swap(v.pending);
      for (const Request& r : todo) Handle(r);
      CloseWhenIdle();
      return 0;
    }
    case kRunMacro: {
      auto block = static_cast<HGLOBAL>(LOWORD(lParam));
      // The block belongs to this window once the message has been posted. The text is copied and
      // the block freed before the macro runs.
      std::string macro = static_cast<const char*>(GlobalLock(block));
      GlobalUnlock(block);
      GlobalFree(block);
      RunMacro(macro);
      return 0;
    }
    case WM_COMMAND:
      // A file button's macro is copied before it runs, because it may open another file and so
      // replace the button list it came from.
      if (wParam == kIdContents) ShowContents();
      else if (wParam == kIdSearch) RunSearch("");
      else if (wParam == kIdPrint) Print();
      else if (wParam >= kIdFileButton && static_cast<size_t>(wParam - kIdFileButton) < v.file.buttons.size())
        RunMacro(std::string(v.file.buttons[wParam - kIdFileButton].macro));
      return 0;
    case WM_SIZE:
      // The window gets its first size messages while it is being created, before it has any
      // children to place.
      if (v.topic) Layout();
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Cleared here so that neither State nor the end of ViewerMain uses a window that is gone.
      v.main = 0;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT TopicProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  Viewer& v = V();
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even without a topic; they mark the area as painted, and without
  // them WM_PAINT would keep coming.
  HDC dc = BeginPaint(hwnd, &ps);
  const HelpTopic* t = v.context >= 0 ? v.file.Find(v.context) : nullptr;
  if (t) {
    RECT r;
    GetClientRect(hwnd, &r);
    r.left += 8, r.top += 6, r.right -= 8;
    SetBkMode(dc, TRANSPARENT);
    HFONT bold = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, bold);
    // DrawText returns the height it used, so the top edge moves down past the wrapped title and a
    // gap of 6 to where the text starts.
    r.top += DrawText(dc, t->title.c_str(), -1, &r, DT_LEFT | DT_WORDBREAK) + 6;
    // A font cannot be deleted while it is selected, so the system font takes its place first.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(bold);
    for (const std::string& line : t->lines) {
      // An empty line is drawn as a space, because it would have no height otherwise and the
      // paragraphs would close up.
      int h = DrawText(dc, line.empty() ? " " : line.c_str(), -1, &r, DT_LEFT | DT_WORDBREAK);
      r.top += h;
      if (r.top >= r.bottom) break;
    }
    SelectObject(dc, old);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

int ViewerMain(HINSTANCE instance, const char*, int) {
  Viewer& v = V();
  // Clears what an earlier run left behind, including its error, which is kept after the end for
  // State to report.
  v = Viewer{};
  v.instance = instance;
  WNDCLASS wc{};
  wc.lpfnWndProc = &MainProc;
  wc.hInstance = instance;
  wc.hbrBackground = COLOR_BTNFACE + 1;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = helpviewer::kWindowClass;
  RegisterClass(&wc);
  wc.lpfnWndProc = &TopicProc;
  wc.hbrBackground = COLOR_WINDOW + 1;
  wc.lpszClassName = kTopicClass;
  RegisterClass(&wc);
  int width = GetSystemMetrics(SM_CXSCREEN) / 2, height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
  // Hidden until a topic of a file is shown.
  v.main = CreateWindow(helpviewer::kWindowClass, kCaption, WS_OVERLAPPEDWINDOW,
                        GetSystemMetrics(SM_CXSCREEN) - width - 8, 8, width, height, 0, 0, instance, nullptr);
  if (!v.main) return 1;
  CreateWindow("BUTTON", "&Innehåll", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10, v.main,
               static_cast<HMENU>(kIdContents), instance, nullptr);
  CreateWindow("BUTTON", "&Sök", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10, v.main,
               static_cast<HMENU>(kIdSearch), instance, nullptr);
  CreateWindow("BUTTON", "Skriv &ut", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 10, 10, v.main,
               static_cast<HMENU>(kIdPrint), instance, nullptr);
  v.topic = CreateWindow(kTopicClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, v.main, 0, instance, nullptr);
  // Needed because the size messages sent during creation came before v.topic was set and placed
  // nothing.
  Layout();
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // WM_DESTROY has usually cleared main by now; this covers a loop that was ended by a quit
  // message from elsewhere.
  if (v.main) DestroyWindow(v.main);
  if (v.table) GlobalFree(v.table);
  for (auto& [name, lib] : v.libraries) FreeLibrary(lib.handle);
  UnregisterClass(kTopicClass, instance);
  UnregisterClass(helpviewer::kWindowClass, instance);
  // The error outlives the reset, so that whoever asked can still learn why no window came up.
  std::string error = v.error;
  v = Viewer{};
  v.error = error;
  return 0;
}

const ModuleDef kModule{"WINHELP", nullptr, 0, &win16_resources_WINHELP, nullptr, nullptr, true};

// Runs during static initialisation, so the program is known before a session starts it. The hook
// drops the previous session's state without destroying its windows.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::RegisterProgram("WINHELP", &kModule, &ViewerMain);
  kernel::AddSessionResetHook([] { V() = Viewer{}; });
  return true;
}();

}  // namespace
}  // namespace win16::winhelp

namespace win16::helpviewer {

ViewerState State() {
  winhelp::Viewer& v = winhelp::V();
  ViewerState s;
  s.window = v.main;
  // The topic window goes with the main one but its handle is not cleared, so it is reported only
  // while the main window exists.
  s.topicWindow = v.main ? v.topic : 0;
  s.visible = v.main && IsWindowVisible(v.main);
  s.file = v.path;
  s.context = v.context;
  if (const winhelp::HelpTopic* t = v.context >= 0 ? v.file.Find(v.context) : nullptr) s.title = t->title;
  s.error = v.error;
  return s;
}

// True means that the macro was delivered, not that it succeeded; a failing macro shows its
// message box in the viewer. Without a running viewer the result is false.
bool RunMacro(const std::string& macro) {
  HWND w = FindWindow(kWindowClass, nullptr);
  if (!w) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, static_cast<DWORD>(macro.size() + 1));
  if (!block) return false;
  std::memcpy(GlobalLock(block), macro.c_str(), macro.size() + 1);
  GlobalUnlock(block);
  // On success the viewer frees the block, on failure it is still ours. Called from outside the
  // tasks, the function then runs them until idle, so the macro's effects can be read on return.
  if (!PostMessage(w, winhelp::kRunMacro, 0, MAKELPARAM(block, 0))) {
    GlobalFree(block);
    return false;
  }
  if (kernel::IsHostTask()) kernel::RunUntilIdle();
  return true;
}

HWND Button(const std::string& label) {
  winhelp::Viewer& v = winhelp::V();
  if (!v.main) return 0;
  // Searches the direct children, the viewer's own buttons as well as the file's. The label must
  // match exactly, including an ampersand, as in "Skriv &ut".
  for (HWND c = GetWindow(v.main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char text[128];
    GetWindowText(c, text, sizeof text);
    if (label == text) return c;
  }
  return 0;
}

std::string PrintLogPath() { return winhelp::PrintLog(); }

}  // namespace win16::helpviewer
