/*
 * Turns an execute text into a list of commands in one pass from left to right, with a single
 * index that moves over blanks, brackets, names and arguments. The commands gather in a local list
 * that replaces the caller's when the whole text has parsed, so after a false return the caller's
 * list is as it was.
 */
#include "commands.h"

#include <cctype>

namespace win16::progman {
namespace {

void SkipBlanks(const std::string& s, size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
}

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

}  // namespace

bool ParseCommands(const std::string& text, std::vector<Command>* commands) {
  std::vector<Command> out;
  size_t i = 0;
  for (;;) {
    SkipBlanks(text, i);
    if (i == text.size()) break;
    if (text[i++] != '[') return false;
    SkipBlanks(text, i);
    Command c;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
      c.name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++]))));
    if (c.name.empty()) return false;
    SkipBlanks(text, i);
    if (i < text.size() && text[i] == '(') {
      ++i;
      for (;;) {
        SkipBlanks(text, i);
        std::string arg;
        if (i < text.size() && text[i] == '"') {
          size_t close = text.find('"', i + 1);
          if (close == std::string::npos) return false;
          arg = text.substr(i + 1, close - i - 1);
          i = close + 1;
          SkipBlanks(text, i);
        } else {
          // In "[creategroup(x]" the "]" counts as text of the bare argument; no "," or ")"
          // follows, so the text is refused.
          size_t end = text.find_first_of(",)", i);
          if (end == std::string::npos) return false;
          arg = Trimmed(text.substr(i, end - i));
          i = end;
        }
        c.args.push_back(arg);
        if (i >= text.size()) return false;
        // A comma promises another argument, even an empty one: "(a,)" gives "a" and "".
        if (text[i] == ',') {
          ++i;
          continue;
        }
        // Reached with other text after a closing quote, as in ("a"b).
        if (text[i] != ')') return false;
        ++i;
        break;
      }
      // "name()" has no arguments at all.
      if (c.args.size() == 1 && c.args[0].empty()) c.args.clear();
    }
    SkipBlanks(text, i);
    if (i >= text.size() || text[i] != ']') return false;
    ++i;
    out.push_back(std::move(c));
  }
  if (out.empty()) return false;
  *commands = std::move(out);
  return true;
}

}  // namespace win16::progman
