/*
 * Parses a list of macro calls by recursive descent, straight from the characters. ParseMacro
 * makes a Reader over the text, and Calls walks it once, using Name for the call and Arg for its
 * arguments, with one character of lookahead to choose between string, number and variable. The
 * position i_ is shared by all of them and moves forward only, so each method starts where the
 * last one stopped. The first error ends the parse.
 */
#include "macro.h"

namespace win16::winhelp {
namespace {

constexpr size_t kMaxArgs = 16;

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool Calls(std::vector<MacroCall>* calls, std::string* error) {
    for (;;) {
      Blanks();
      if (AtEnd()) return true;
      // Stray semicolons are skipped, so ";;" and an empty text are both valid lists without
      // calls.
      if (Take(';')) continue;
      MacroCall call;
      if (!Name(&call.name)) return Fail(error, "a macro name");
      Blanks();
      if (!Take('(')) return Fail(error, "( after " + call.name);
      Blanks();
      // Empty parentheses are handled only here. After a comma an argument is required, which is
      // why "Jump(1,)" is refused.
      if (!Take(')')) {
        for (;;) {
          MacroArg arg;
          if (!Arg(&arg, error)) return false;
          // Tested after parsing but before storing: sixteen arguments pass and the seventeenth is
          // refused.
          if (call.args.size() == kMaxArgs) return Fail(error, "fewer arguments");
          call.args.push_back(std::move(arg));
          Blanks();
          if (Take(')')) break;
          if (!Take(',')) return Fail(error, ", or )");
          Blanks();
        }
      }
      calls->push_back(std::move(call));
      Blanks();
      if (!AtEnd() && !Take(';')) return Fail(error, "; between macros");
    }
  }

 private:
  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  bool Take(char c) {
    // Peek gives NUL at the end as well as for a real NUL in the text, so the end has to be tested
    // separately.
    if (Peek() != c || AtEnd()) return false;
    ++i_;
    return true;
  }
  void Blanks() {
    while (!AtEnd() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool Fail(std::string* error, const std::string& wanted) {
    // Positions are reported from 1, while i_ counts from 0.
    if (error) *error = "expected " + wanted + " at character " + std::to_string(i_ + 1);
    return false;
  }
  static bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  bool Name(std::string* name) {
    if (!Letter(Peek())) return false;
    size_t start = i_;
    while (!AtEnd() && (Letter(s_[i_]) || Digit(s_[i_]))) ++i_;
    *name = std::string(s_.substr(start, i_ - start));
    return true;
  }

  bool Arg(MacroArg* arg, std::string* error) {
    char c = Peek();
    if (c == '"') return String(arg, error);
    if (c == '-' || Digit(c)) return Number(arg, error);
    // Whatever is neither a quote, a minus nor a digit must be a name, and is kept as text without
    // being looked up.
    arg->kind = MacroArg::Kind::Variable;
    if (!Name(&arg->text)) return Fail(error, "an argument");
    return true;
  }

  // "..." with \n, \t, \" and \\.
  bool String(MacroArg* arg, std::string* error) {
    ++i_;
    arg->kind = MacroArg::Kind::String;
    for (;;) {
      if (AtEnd()) return Fail(error, "the closing \"");
      char c = s_[i_++];
      if (c == '"') return true;
      if (c == '\\') {
        // A backslash as the last character would otherwise read past the end.
        if (AtEnd()) return Fail(error, "the closing \"");
        char e = s_[i_++];
        if (e == 'n') c = '\n';
        else if (e == 't') c = '\t';
        else if (e == '"' || e == '\\') c = e;
        else return Fail(error, "\\n, \\t, \\\" or \\\\");
      }
      arg->text += c;
    }
  }

  // Decimal or 0x hexadecimal, within 32 bits.
  bool Number(MacroArg* arg, std::string* error) {
    // The sign is taken before the base is chosen, so -0x10 is valid and gives -16.
    bool negative = Take('-');
    long long n = 0;
    int digits = 0;
    if (Peek() == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'x' || s_[i_ + 1] == 'X')) {
      i_ += 2;
      for (;; ++digits) {
        char c = Peek();
        int v = Digit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (v < 0) break;
        n = n * 16 + v;
        ++i_;
        // Checked at each digit, so n stops just after passing 32 bits and cannot overflow a long
        // long however long the number is.
        if (n > 0xFFFFFFFFLL) return Fail(error, "a number within 32 bits");
      }
    } else {
      for (; Digit(Peek()); ++digits) {
        n = n * 10 + (s_[i_++] - '0');
        if (n > 0xFFFFFFFFLL) return Fail(error, "a number within 32 bits");
      }
    }
    // Catches a lone minus and "0x" with nothing after it.
    if (digits == 0) return Fail(error, "a number");
    if (negative) {
      if (n > 0x80000000LL) return Fail(error, "a number within 32 bits");
      n = -n;
    }
    arg->kind = MacroArg::Kind::Number;
    // Values above 2147483647 keep their 32 bits and come out negative: 4294967295 is stored as
    // -1. This lets one field carry both signed and unsigned arguments.
    arg->number = static_cast<LONG>(static_cast<uint32_t>(n));
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

bool ParseMacro(std::string_view text, std::vector<MacroCall>* calls, std::string* error) {
  std::vector<MacroCall> out;
  // The result goes through a local list, so the caller's list is replaced on success and left
  // alone on failure.
  if (!Reader(text).Calls(&out, error)) return false;
  *calls = std::move(out);
  return true;
}

}  // namespace win16::winhelp
