/*
 * Reads a resource script and the files it includes into one flat token list, running the
 * preprocessor on the way. Load starts ReadFile on the top file; ReadFile joins and strips lines,
 * obeys directives, calls itself for includes and hands the remaining active lines to Tokenize,
 * which appends to tokens_. Directives take effect in reading order through defines_, which Lookup
 * consults before the built-in constants. Expr asks Lookup for the value of a name, and Lookup
 * builds another Expr for the text of a define, so the two recurse. Errors in a script are thrown
 * as Error, mostly with file name and line number.
 */
#include "script.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "win16/charset.h"

namespace fs = std::filesystem;

namespace rc {
namespace {

// Lookup scans these after the script's own defines, so a script may redefine any of them.
struct Constant {
  const char* name;
  uint32_t value;
};

// The Windows constants scripts use for styles, keys and answers.
constexpr Constant kConstants[] = {
    {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_OVERLAPPEDWINDOW", 0x00CF0000}, {"WS_POPUPWINDOW", 0x80880000},
    {"DS_ABSALIGN", 0x01}, {"DS_SYSMODAL", 0x02}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100},
    {"BS_PUSHBUTTON", 0}, {"BS_DEFPUSHBUTTON", 1}, {"BS_CHECKBOX", 2}, {"BS_AUTOCHECKBOX", 3},
    {"BS_RADIOBUTTON", 4}, {"BS_3STATE", 5}, {"BS_AUTO3STATE", 6}, {"BS_GROUPBOX", 7},
    {"BS_USERBUTTON", 8}, {"BS_AUTORADIOBUTTON", 9}, {"BS_OWNERDRAW", 0x0B}, {"BS_LEFTTEXT", 0x20},
    {"ES_LEFT", 0}, {"ES_CENTER", 1}, {"ES_RIGHT", 2}, {"ES_MULTILINE", 4}, {"ES_UPPERCASE", 8},
    {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40},
    {"ES_AUTOHSCROLL", 0x80}, {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400},
    {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
    {"SS_LEFT", 0}, {"SS_CENTER", 1}, {"SS_RIGHT", 2}, {"SS_ICON", 3}, {"SS_BLACKRECT", 4},
    {"SS_GRAYRECT", 5}, {"SS_WHITERECT", 6}, {"SS_BLACKFRAME", 7}, {"SS_GRAYFRAME", 8},
    {"SS_WHITEFRAME", 9}, {"SS_SIMPLE", 0x0B}, {"SS_LEFTNOWORDWRAP", 0x0C}, {"SS_NOPREFIX", 0x80},
    {"LBS_NOTIFY", 1}, {"LBS_SORT", 2}, {"LBS_NOREDRAW", 4}, {"LBS_MULTIPLESEL", 8},
    {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
    {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
    {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
    {"LBS_STANDARD", 0x00A00003},
    {"CBS_SIMPLE", 1}, {"CBS_DROPDOWN", 2}, {"CBS_DROPDOWNLIST", 3}, {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80},
    {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400},
    {"CBS_DISABLENOSCROLL", 0x800},
    {"SBS_HORZ", 0}, {"SBS_VERT", 1}, {"SBS_TOPALIGN", 2}, {"SBS_LEFTALIGN", 2},
    {"SBS_BOTTOMALIGN", 4}, {"SBS_RIGHTALIGN", 4}, {"SBS_SIZEBOX", 8},
    {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6},
    {"IDNO", 7},
    {"VK_LBUTTON", 0x01}, {"VK_RBUTTON", 0x02}, {"VK_CANCEL", 0x03}, {"VK_MBUTTON", 0x04},
    {"VK_BACK", 0x08}, {"VK_TAB", 0x09}, {"VK_CLEAR", 0x0C}, {"VK_RETURN", 0x0D},
    {"VK_SHIFT", 0x10}, {"VK_CONTROL", 0x11}, {"VK_MENU", 0x12}, {"VK_PAUSE", 0x13},
    {"VK_CAPITAL", 0x14}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20}, {"VK_PRIOR", 0x21},
    {"VK_NEXT", 0x22}, {"VK_END", 0x23}, {"VK_HOME", 0x24}, {"VK_LEFT", 0x25}, {"VK_UP", 0x26},
    {"VK_RIGHT", 0x27}, {"VK_DOWN", 0x28}, {"VK_SELECT", 0x29}, {"VK_PRINT", 0x2A},
    {"VK_EXECUTE", 0x2B}, {"VK_SNAPSHOT", 0x2C}, {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
    {"VK_HELP", 0x2F}, {"VK_NUMPAD0", 0x60}, {"VK_NUMPAD1", 0x61}, {"VK_NUMPAD2", 0x62},
    {"VK_NUMPAD3", 0x63}, {"VK_NUMPAD4", 0x64}, {"VK_NUMPAD5", 0x65}, {"VK_NUMPAD6", 0x66},
    {"VK_NUMPAD7", 0x67}, {"VK_NUMPAD8", 0x68}, {"VK_NUMPAD9", 0x69}, {"VK_MULTIPLY", 0x6A},
    {"VK_ADD", 0x6B}, {"VK_SEPARATOR", 0x6C}, {"VK_SUBTRACT", 0x6D}, {"VK_DECIMAL", 0x6E},
    {"VK_DIVIDE", 0x6F}, {"VK_F1", 0x70}, {"VK_F2", 0x71}, {"VK_F3", 0x72}, {"VK_F4", 0x73},
    {"VK_F5", 0x74}, {"VK_F6", 0x75}, {"VK_F7", 0x76}, {"VK_F8", 0x77}, {"VK_F9", 0x78},
    {"VK_F10", 0x79}, {"VK_F11", 0x7A}, {"VK_F12", 0x7B}, {"VK_NUMLOCK", 0x90}, {"VK_SCROLL", 0x91},
};

// Newlines are not in the set because getline has already removed them.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  // An all-blank string has to leave here, since substr would throw on npos.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The cast matters for UTF-8 bytes, which are negative where char is signed and outside what
// isalpha accepts.
bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Removes comments from a line, keeping strings whole; a block comment may
// run over several lines.
std::string StripComments(const std::string& line, bool* inComment) {
  // inComment lives with the caller and carries over to the next line, while inString starts
  // afresh, so a string ends with its line at the latest.
  std::string out;
  bool inString = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (*inComment) {
      // This ++i and the one in the loop header together step over both characters of the mark.
      if (line.compare(i, 2, "*/") == 0) *inComment = false, ++i;
      continue;
    }
    char c = line[i];
    if (inString) {
      out += c;
      // The character after a backslash is copied unseen, so \" does not end the string. A doubled
      // "" ends it and opens it again, which leaves the text whole as well.
      if (c == '\\' && i + 1 < line.size()) out += line[++i];
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (line.compare(i, 2, "//") == 0) break;
    if (line.compare(i, 2, "/*") == 0) {
      *inComment = true, ++i;
      out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

// A small evaluator of integer expressions over names.
class Expr {
 public:
  // With unknownIsZero a name Lookup does not know counts as 0 instead of throwing. The script is
  // held by reference and must outlive the Expr.
  Expr(const std::string& s, const Script& script, const std::string& where, bool unknownIsZero = false)
      : s_(s), script_(script), where_(where), unknownIsZero_(unknownIsZero) {}
  // The whole text has to be used up: "1 2" yields 1, stops at the 2 and throws.
  int64_t Parse() {
    int64_t v = Or();
    Skip();
    if (i_ != s_.size()) throw Error(where_ + ": cannot read expression \"" + s_ + "\"");
    return v;
  }

 private:
  void Skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Moves i_ past op on a match. On a mismatch it may still have skipped blanks, which the callers
  // tolerate.
  bool Eat(const char* op) {
    Skip();
    size_t n = std::strlen(op);
    // i_ stays within the text, so near its end compare sees a shorter piece and reports a
    // mismatch rather than throwing.
    if (s_.compare(i_, n, op) != 0) return false;
    // "|" must not eat "||", "&" not "&&".
    if (n == 1 && (op[0] == '|' || op[0] == '&') && i_ + 1 < s_.size() && s_[i_ + 1] == op[0]) return false;
    i_ += n;
    return true;
  }
  // Each level calls the next tighter one for its operands: Or, And, Rel, Add, Mul, Unary. "1 | 2
  // == 2" therefore compares first and gives 1 | 1 = 1.
  int64_t Or() {
    int64_t v = And();
    for (;;) {
      // The right side is called first on purpose. With v on the left, C++ would skip the call
      // when v is true, and the operand's text would stay unread.
      if (Eat("||")) v = (Or() != 0) || v;
      else if (Eat("|")) v |= And();
      else return v;
    }
  }
  int64_t And() {
    int64_t v = Rel();
    for (;;) {
      // Same order as in Or: for "0 && 5" the 5 is read first, then the result becomes 0.
      if (Eat("&&")) v = (Rel() != 0) && v;
      else if (Eat("&")) v &= Rel();
      else return v;
    }
  }
  int64_t Rel() {
    int64_t v = Add();
    for (;;) {
      // Two-character operators are tried before "<" and ">", otherwise "<=" would be taken as "<"
      // followed by a stray "=". Shifts do not get this far, as Add has consumed them.
      if (Eat("==")) v = v == Add();
      else if (Eat("!=")) v = v != Add();
      else if (Eat("<=")) v = v <= Add();
      else if (Eat(">=")) v = v >= Add();
      else if (Eat("<")) v = v < Add();
      else if (Eat(">")) v = v > Add();
      else return v;
    }
  }
  // Sums and shifts share this level and run left to right: "1 + 2 << 3" is 3 << 3 = 24.
  int64_t Add() {
    int64_t v = Mul();
    for (;;) {
      if (Eat("+")) v += Mul();
      else if (Eat("-")) v -= Mul();
      else if (Eat("<<")) v <<= Mul();
      else if (Eat(">>")) v >>= Mul();
      else return v;
    }
  }
  int64_t Mul() {
    int64_t v = Unary();
    for (;;) {
      if (Eat("*")) v *= Unary();
      else if (Eat("/")) {
        int64_t d = Unary();
        // Checked before dividing, because integer division by zero is undefined in C++.
        if (!d) throw Error(where_ + ": division by zero");
        v /= d;
      } else return v;
    }
  }
  int64_t Unary() {
    // Prefix operators recurse, so they can be stacked: "-~1" is -(-2) = 2.
    if (Eat("-")) return -Unary();
    if (Eat("~")) return ~Unary();
    if (Eat("!")) return !Unary();
    if (Eat("(")) {
      // A cast such as (WORD) or (UINT) is skipped.
      size_t save = i_;
      // The parenthesis is first read as a possible cast: one word, then ")".
      Skip();
      size_t b = i_;
      while (i_ < s_.size() && IdentChar(s_[i_])) ++i_;
      std::string word = s_.substr(b, i_ - b);
      if (!word.empty() && IdentStart(word[0]) && Eat(")")) {
        uint32_t ignored;
        // A word Lookup does not know is taken for a type, and the operand after it is returned
        // without narrowing. A known one, as in (WS_CHILD), is an ordinary group.
        if (!script_.Lookup(word, &ignored)) return Unary();
      }
      // Not a cast, so go back to just after "(" and read the contents as an expression.
      i_ = save;
      int64_t v = Or();
      if (!Eat(")")) throw Error(where_ + ": missing ) in \"" + s_ + "\"");
      return v;
    }
    Skip();
    if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      size_t used = 0;
      // Base 0 follows the C prefixes: 0x10 is 16, 010 is 8. used tells how many characters
      // belonged to the number; type suffixes are skipped after it.
      int64_t v = static_cast<int64_t>(std::stoull(s_.substr(i_), &used, 0));
      i_ += used;
      while (i_ < s_.size() && (s_[i_] == 'L' || s_[i_] == 'l' || s_[i_] == 'U' || s_[i_] == 'u')) ++i_;
      return v;
    }
    if (i_ < s_.size() && IdentStart(s_[i_])) {
      size_t b = i_;
      while (i_ < s_.size() && IdentChar(s_[i_])) ++i_;
      std::string name = s_.substr(b, i_ - b);
      if (name == "defined") {
        // The parentheses are optional: both defined X and defined(X) work. Built-in constants
        // count as defined.
        bool paren = Eat("(");
        Skip();
        size_t nb = i_;
        while (i_ < s_.size() && IdentChar(s_[i_])) ++i_;
        std::string what = s_.substr(nb, i_ - nb);
        if (paren && !Eat(")")) throw Error(where_ + ": missing ) after defined");
        uint32_t ignored;
        return script_.Lookup(what, &ignored) ? 1 : 0;
      }
      uint32_t v;
      if (!script_.Lookup(name, &v)) {
        if (unknownIsZero_) return 0;
        throw Error(where_ + ": unknown name " + name);
      }
      // Going through int32_t restores the sign: a define of -1 comes back from Lookup as
      // 0xFFFFFFFF and is -1 again here, so adding 1 gives 0. WS_POPUP becomes negative too, but
      // keeps its bits when the result is cast to uint32_t.
      return static_cast<int32_t>(v);
    }
    throw Error(where_ + ": cannot read expression \"" + s_ + "\"");
  }

  std::string s_;
  const Script& script_;
  std::string where_;
  bool unknownIsZero_;
  // Read position in s_, shared by all the levels.
  size_t i_ = 0;
};

}  // namespace

// Converts one character at a time, so that a "?" coming back for anything but a "?" can be
// recognised as a failed conversion and reported with the character.
std::string ToAnsi(const std::string& utf8, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length: 0xC3 & 0xE0 is 0xC0, so "é" (C3 A9) takes two bytes. substr
    // clips a sequence cut off at the end.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    std::string one = utf8.substr(i, n);
    std::string ansi = win16::charset::Utf8ToAnsi(one);
    if (ansi == "?" && one != "?") throw Error(where + ": character not in Windows-1252: " + one);
    out += ansi;
    i += n;
  }
  return out;
}

// Returns false and leaves value alone for an unknown name. The text of a define is evaluated at
// each lookup, not at its #define, so it may use names defined later.
bool Script::Lookup(const std::string& name, uint32_t* value) const {
  auto it = defines_.find(name);
  if (it != defines_.end()) {
    // evaluating_ holds the names being worked out further up the call chain. With A defined as B
    // and B as A, looking up A enters A, then B, then meets A again and throws.
    if (evaluating_.count(name)) throw Error("#define " + name + " refers to itself");
    evaluating_.insert(name);
    try {
      // An empty define counts as 1, so a bare #define DEBUG makes #if DEBUG true.
      std::string text = Trim(it->second);
      *value = text.empty() ? 1 : static_cast<uint32_t>(Expr(text, *this, "#define " + name).Parse());
    } catch (...) {
      // Without this a failed lookup would leave its name behind, and the next one would be
      // reported as referring to itself.
      evaluating_.erase(name);
      throw;
    }
    evaluating_.erase(name);
    return true;
  }
  for (const Constant& c : kConstants) {
    if (name == c.name) {
      *value = c.value;
      return true;
    }
  }
  return false;
}

bool Script::EvalCondition(const std::string& expr, const std::string& where) const {
  return Expr(expr, *this, where, true).Parse() != 0;
}

// Quoted names are tried beside the including file first, then in includeDirs_ in order. An empty
// result means not found, and the caller decides whether that is an error.
std::string Script::FindInclude(const std::string& name, const std::string& fromDir, bool quoted) const {
  std::vector<std::string> dirs;
  if (quoted) dirs.push_back(fromDir);
  dirs.insert(dirs.end(), includeDirs_.begin(), includeDirs_.end());
  for (const std::string& d : dirs) {
    fs::path p = fs::path(d) / name;
    // Normalising gives the same file one spelling in files_, however the path to it was written.
    if (fs::is_regular_file(p)) return fs::absolute(p).lexically_normal().string();
  }
  return {};
}

void Script::Load(const std::string& path) {
  baseDir_ = fs::absolute(path).parent_path().string();
  ReadFile(fs::absolute(path).lexically_normal().string(), true, 0);
  // The End token closes the list, after the tokens of all included files.
  Token end;
  end.kind = Token::End;
  end.where = path + ": end";
  tokens_.push_back(end);
}

// With tokensToo false the directives still work but no tokens are produced; this is how headers
// supply their defines.
void Script::ReadFile(const std::string& path, bool tokensToo, int depth) {
  // The top file has depth 0, so twenty nested levels pass and the next throws. This also stops a
  // file that keeps including itself.
  if (depth > 20) throw Error(path + ": #include nested too deep");
  // Binary mode leaves the \r of CRLF files in place on every platform; it is removed by hand
  // below.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot read " + path);
  files_.insert(path);
  std::string dir = fs::path(path).parent_path().string();
  std::string name = fs::path(path).filename().string();
  // Each level: whether its lines count, and whether a branch was taken.
  struct Cond {
    bool active;
    bool taken;
    // Whether the lines around the #if count, so that an #else inside a skipped block cannot
    // switch its lines on.
    bool outerActive;
  };
  std::vector<Cond> conds;
  // The innermost level is enough, because its active flag already includes the levels around it.
  auto active = [&] { return conds.empty() || conds.back().active; };
  std::string raw;
  int lineNo = 0;
  // A comment may open on the #include line itself and continue after it. The included file starts
  // outside that comment, and the state is put back at the end.
  bool savedComment = inComment_;
  inComment_ = false;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A backslash at the end joins the next line.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    while (!raw.empty() && raw.back() == '\\') {
      raw.pop_back();
      std::string next;
      if (!std::getline(in, next)) break;
      if (!next.empty() && next.back() == '\r') next.pop_back();
      raw += next;
      ++lineNo;
    }
    std::string where = name + ":" + std::to_string(lineNo);
    // Comments go after joining and before the test for #, so a directive inside a block comment
    // has no effect.
    std::string line = StripComments(raw, &inComment_);
    std::string t = Trim(line);
    if (!t.empty() && t[0] == '#') {
      std::string rest = Trim(t.substr(1));
      size_t sp = 0;
      while (sp < rest.size() && IdentChar(rest[sp])) ++sp;
      std::string directive = rest.substr(0, sp);
      std::string arg = Trim(rest.substr(sp));
      // Conditionals are handled even in skipped text, since a nested #if has to be matched with
      // its own #endif.
      if (directive == "ifdef" || directive == "ifndef") {
        uint32_t v;
        // Asking defines_ first avoids evaluating the text, which need not be a number here.
        // Lookup then adds the built-in constants.
        bool has = defines_.count(arg) || Lookup(arg, &v);
        bool on = active() && (directive == "ifdef" ? has : !has);
        conds.push_back({on, on, active()});
      } else if (directive == "if") {
        // The && keeps a condition in skipped text from being evaluated, so it cannot throw there.
        bool on = active() && EvalCondition(arg, where);
        conds.push_back({on, on, active()});
      } else if (directive == "elif") {
        if (conds.empty()) throw Error(where + ": #elif without #if");
        Cond& c = conds.back();
        // Evaluated only while no branch has been taken. In #if 0, #elif 1, #else, the #elif sets
        // taken and the #else stays off.
        bool on = c.outerActive && !c.taken && EvalCondition(arg, where);
        c.active = on;
        c.taken = c.taken || on;
      } else if (directive == "else") {
        if (conds.empty()) throw Error(where + ": #else without #if");
        Cond& c = conds.back();
        c.active = c.outerActive && !c.taken;
        c.taken = true;
      } else if (directive == "endif") {
        if (conds.empty()) throw Error(where + ": #endif without #if");
        conds.pop_back();
      } else if (!active()) {
        // Past this point directives need active text; in a skipped block even unknown ones are
        // ignored.
        continue;
      } else if (directive == "define") {
        size_t e = 0;
        while (e < arg.size() && IdentChar(arg[e])) ++e;
        std::string macro = arg.substr(0, e);
        if (macro.empty()) throw Error(where + ": #define without a name");
        // A "(" counts only directly after the name: A(x) is dropped, while A (1) has a blank
        // there and is kept as the value (1).
        if (e < arg.size() && arg[e] == '(') continue;  // function-like: not for scripts
        // A repeated #define replaces the earlier text.
        defines_[macro] = Trim(arg.substr(e));
      } else if (directive == "undef") {
        // This removes the script's own define; a built-in constant of that name shows through
        // again.
        defines_.erase(arg);
      } else if (directive == "include") {
        if (arg.size() < 2) throw Error(where + ": #include needs a file");
        bool quoted = arg[0] == '"';
        // Takes what lies between the delimiters: for "a.h" the closing quote is at 4, which
        // leaves 3 characters from 1.
        std::string file = arg.substr(1, arg.find(quoted ? '"' : '>', 1) - 1);
        std::string found = FindInclude(file, dir, quoted);
        if (found.empty()) {
          // The system's own headers (win16.h, windows.h) bring nothing a
          // script needs that it does not know already.
          if (!quoted) continue;
          throw Error(where + ": cannot find " + file);
        }
        std::string ext = fs::path(found).extension().string();
        bool header = ext == ".h" || ext == ".H" || ext == ".hpp";
        // Once inside a header, tokensToo stays false for everything it includes in turn.
        ReadFile(found, tokensToo && !header, depth + 1);
      } else if (directive == "pragma" || directive == "error" || directive == "line") {
        if (directive == "error" && tokensToo) throw Error(where + ": #error " + arg);
      } else {
        throw Error(where + ": unknown directive #" + directive);
      }
      continue;
    }
    if (active() && tokensToo) Tokenize(line, where);
  }
  // conds belongs to this call, so an #if must be closed in the file that opened it.
  if (!conds.empty()) throw Error(path + ": #if without #endif");
  inComment_ = savedComment;
}

// Expects a line already joined and free of comments. A minus sign becomes a token of its own, so
// numbers are unsigned here.
void Script::Tokenize(const std::string& line, const std::string& where) {
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    Token t;
    t.where = where;
    if (IdentStart(c)) {
      size_t b = i;
      while (i < line.size() && IdentChar(line[i])) ++i;
      t.kind = Token::Ident;
      t.text = line.substr(b, i - b);
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t used = 0;
      t.kind = Token::Number;
      try {
        // The cast keeps the low 32 bits of a larger number.
        t.value = static_cast<uint32_t>(std::stoull(line.substr(i), &used, 0));
      } catch (...) {
        throw Error(where + ": bad number");
      }
      // The suffix loop sets isLong for L or l; & 0xDF turns 'l' (0x6C) into 'L' (0x4C). U is
      // accepted without a mark.
      i += used;
      while (i < line.size() && std::strchr("LlUu", line[i])) t.isLong |= (line[i++] & 0xDF) == 'L';
    } else if (c == '"') {
      t.kind = Token::String;
      // Plain text gathers here until an escape or the closing quote. Escapes give finished ANSI
      // bytes and go straight to t.text, as converting them like UTF-8 would misread them.
      std::string literal;  // UTF-8 runs
      ++i;
      for (;;) {
        if (i >= line.size()) throw Error(where + ": string without its closing quote");
        char ch = line[i++];
        if (ch == '"') {
          // A doubled quote inside a string stands for one quote.
          if (i < line.size() && line[i] == '"') {
            literal += '"';
            ++i;
            continue;
          }
          break;
        }
        if (ch != '\\') {
          literal += ch;
          continue;
        }
        if (i >= line.size()) throw Error(where + ": string without its closing quote");
        // The text before the escape is converted first to keep the order.
        t.text += ToAnsi(literal, where);
        literal.clear();
        char e = line[i++];
        switch (e) {
          case 'n': t.text += '\n'; break;
          case 't': t.text += '\t'; break;
          case 'r': t.text += '\r'; break;
          case 'a': t.text += '\a'; break;
          case 'b': t.text += '\b'; break;
          case '"': t.text += '"'; break;
          case '\\': t.text += '\\'; break;
          case '\'': t.text += '\''; break;
          case 'x': {
            // At most two digits are read: \x41B is 'A' followed by 'B'.
            int v = 0, n = 0;
            while (n < 2 && i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])))
              v = v * 16 + std::stoi(std::string(1, line[i++]), nullptr, 16), ++n;
            if (!n) throw Error(where + ": \\x without hex digits");
            t.text += static_cast<char>(v);
            break;
          }
          default:
            if (e >= '0' && e <= '7') {
              // Up to three octal digits in all: \101 is 65, 'A'. \0 puts a zero byte in the text,
              // which std::string holds like any other.
              int v = e - '0', n = 1;
              while (n < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') v = v * 8 + (line[i++] - '0'), ++n;
              t.text += static_cast<char>(v);
            } else {
              throw Error(where + ": unknown escape \\" + std::string(1, e));
            }
        }
      }
      t.text += ToAnsi(literal, where);
    } else {
      t.kind = Token::Punct;
      // Punctuation is split into single characters, so "||" arrives as two tokens.
      t.text = std::string(1, c);
      ++i;
    }
    tokens_.push_back(std::move(t));
  }
}

}  // namespace rc
