/*
 * Turns the line-based help text into a HelpFile and back. ReadHelpFile cuts the text into lines,
 * requires the signature first, and then treats a line as topic text or, when it starts with a
 * single dot, splits it with Directive and acts on its word. Text and .show lines attach to the
 * topic begun last, so order matters there. WriteHelpFile emits one fixed order, so comments and
 * the original placing of lines are lost while the structure reads back the same.
 */
#include "help_file.h"

#include <set>

namespace win16::winhelp {
namespace {

constexpr std::string_view kSignature = ".help 1";
constexpr size_t kMaxTopics = 4096;

bool Fail(std::string* error, size_t line, const std::string& why) {
  // A caller that does not want the reason may pass null. Returning false lets a check report and
  // leave in one statement.
  if (error) *error = "line " + std::to_string(line) + ": " + why;
  return false;
}

// A context number: decimal digits, 0 to 2147483647.
bool ParseContext(std::string_view s, LONG* value) {
  // Ten digits is the length of 2147483647. The limit keeps n at 9999999999 or less, well inside a
  // long long, so the range check after the loop sees the true value and refuses 2147483648.
  if (s.empty() || s.size() > 10) return false;
  long long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > 0x7FFFFFFF) return false;
  *value = static_cast<LONG>(n);
  return true;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Splits ".word rest" into word and rest.
void Directive(std::string_view line, std::string_view* word, std::string_view* rest) {
  // Drops the leading dot, so the line must not be empty. A line of just "." yields an empty word
  // and is refused as unknown.
  line.remove_prefix(1);
  size_t end = line.find_first_of(" \t");
  *word = line.substr(0, end);
  *rest = end == std::string_view::npos ? std::string_view() : Trim(line.substr(end));
}

bool ParseButton(std::string_view rest, HelpButton* b) {
  if (rest.empty() || rest.front() != '"') return false;
  size_t close = rest.find('"', 1);
  // A close at 1 means an empty label. Labels have no escapes, so the next quote ends them: "A"
  // B() gives the label A and the macro B().
  if (close == std::string_view::npos || close == 1) return false;
  b->label = std::string(rest.substr(1, close - 1));
  b->macro = std::string(Trim(rest.substr(close + 1)));
  return !b->macro.empty();
}

}  // namespace

const HelpTopic* HelpFile::Find(LONG context) const {
  for (const HelpTopic& t : topics)
    if (t.context == context) return &t;
  return nullptr;
}

const HelpTopic* HelpFile::Contents() const {
  // ReadHelpFile has checked that this topic exists; for a HelpFile built in other ways the result
  // can be null.
  if (hasContents) return Find(contents);
  return topics.empty() ? nullptr : &topics.front();
}

// Everything is gathered in f and moved out at the end, so a refused text leaves *file as it was.
bool ReadHelpFile(std::string_view text, HelpFile* file, std::string* error) {
  HelpFile f;
  std::set<LONG> seen;
  bool signed_ = false;
  size_t number = 0;
  size_t contentsLine = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The text after the last newline is empty and ends the loop, so a final newline does not add
    // an empty line, and a last line without one is still read.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Lines ending in LF or in CR LF are both accepted.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (line.find('\0') != std::string_view::npos) return Fail(error, number, "a NUL byte");
    if (!signed_) {
      if (Trim(line).empty()) continue;
      if (Trim(line) != kSignature) return Fail(error, number, "not a help file");
      signed_ = true;
      continue;
    }
    // Two dots at the start mark text that itself begins with a dot: "..en" is stored as ".en".
    if (line.empty() || line[0] != '.' || (line.size() > 1 && line[1] == '.')) {
      if (f.topics.empty()) {
        // Blank lines are skipped only before the first topic; inside a topic they are kept as
        // part of its text.
        if (Trim(line).empty()) continue;
        return Fail(error, number, "text before the first topic");
      }
      if (!line.empty() && line[0] == '.') line.remove_prefix(1);
      f.topics.back().lines.emplace_back(line);
      continue;
    }
    std::string_view word, rest;
    Directive(line, &word, &rest);
    if (word == "rem") continue;
    if (word == "title") {
      f.title = std::string(rest);
    } else if (word == "contents") {
      if (!ParseContext(rest, &f.contents)) return Fail(error, number, "a bad context number");
      f.hasContents = true;
      // The contents topic may come later in the file, so the check waits until all lines are
      // read. The line number is kept to let that error point here and not at the end.
      contentsLine = number;
    } else if (word == "open") {
      if (rest.empty()) return Fail(error, number, "an empty macro");
      f.openMacros.emplace_back(rest);
    } else if (word == "button") {
      HelpButton b;
      if (!ParseButton(rest, &b)) return Fail(error, number, "a button needs a quoted label and a macro");
      f.buttons.push_back(std::move(b));
    } else if (word == "topic") {
      size_t space = rest.find_first_of(" \t");
      HelpTopic t;
      if (!ParseContext(rest.substr(0, space), &t.context))
        return Fail(error, number, "a bad context number");
      // Find returns the first match, so a second topic with the same number could not be reached.
      if (!seen.insert(t.context).second) return Fail(error, number, "a context number used twice");
      if (f.topics.size() >= kMaxTopics) return Fail(error, number, "too many topics");
      if (space != std::string_view::npos) t.title = std::string(Trim(rest.substr(space)));
      f.topics.push_back(std::move(t));
    } else if (word == "show") {
      if (f.topics.empty()) return Fail(error, number, "a topic macro outside a topic");
      if (rest.empty()) return Fail(error, number, "an empty macro");
      f.topics.back().showMacros.emplace_back(rest);
    } else {
      return Fail(error, number, "an unknown line ." + std::string(word));
    }
  }
  if (!signed_) return Fail(error, number, "not a help file");
  if (f.topics.empty()) return Fail(error, number, "no topics");
  if (f.hasContents && !f.Find(f.contents)) return Fail(error, contentsLine, "the contents topic is missing");
  *file = std::move(f);
  return true;
}

std::string WriteHelpFile(const HelpFile& f) {
  std::string out = std::string(kSignature) + "\r\n";
  if (!f.title.empty()) out += ".title " + f.title + "\r\n";
  if (f.hasContents) out += ".contents " + std::to_string(f.contents) + "\r\n";
  for (const std::string& m : f.openMacros) out += ".open " + m + "\r\n";
  for (const HelpButton& b : f.buttons) out += ".button \"" + b.label + "\" " + b.macro + "\r\n";
  for (const HelpTopic& t : f.topics) {
    out += ".topic " + std::to_string(t.context);
    if (!t.title.empty()) out += " " + t.title;
    out += "\r\n";
    // Topic macros come before the text wherever they stood in the source, which the reader
    // accepts because it keeps the two lists apart.
    for (const std::string& m : t.showMacros) out += ".show " + m + "\r\n";
    // Doubles a leading dot so that the reader does not take the text for a directive; ".en" goes
    // out as "..en".
    for (const std::string& l : t.lines) out += (!l.empty() && l[0] == '.' ? "." : "") + l + "\r\n";
  }
  return out;
}

}  // namespace win16::winhelp
