/*
 * Splits a command at its first blank, looks the upper-cased keyword up in a table and checks the
 * argument against the form that keyword needs. Whatever doesn't fit comes back with kind Invalid.
 */
#include "dde_command.h"

#include "win16/charset.h"

namespace win16::mail {

DdeCommand ParseDdeCommand(const std::string& raw) {
  struct Keyword {
    const char* word;
    DdeCommand::Kind kind;
    bool takesArgument;
  };
  static const Keyword kWords[] = {
      {"NEWMESSAGE", DdeCommand::NewMessage, false}, {"TO", DdeCommand::To, true},
      {"CC", DdeCommand::Cc, true},                   {"SUBJECT", DdeCommand::Subject, true},
      {"TEXT", DdeCommand::Text, true},               {"ATTACHFILE", DdeCommand::AttachFile, true},
      {"PASTECLIP", DdeCommand::PasteClip, false},    {"SEND", DdeCommand::Send, false},
      {"DISPLAYMAIL", DdeCommand::DisplayMail, false}, {"BUSYCHECK", DdeCommand::BusyCheck, false},
      {"NEWMAILCHECK", DdeCommand::NewMailcheck, false},
  };
  // Without a NUL, find returns npos and the whole string is kept.
  std::string text = raw.substr(0, raw.find('\0'));
  size_t blank = text.find(' ');
  std::string word = charset::AnsiUpperString(text.substr(0, blank));
  DdeCommand out;
  for (const Keyword& k : kWords) {
    if (word != k.word) continue;
    if (!k.takesArgument) {
      // Even a trailing blank counts: "Send " stays Invalid.
      if (blank != std::string::npos) return out;
      out.kind = k.kind;
      return out;
    }
    if (blank == std::string::npos) return out;
    // Only the first blank separates, so further ones belong to the argument, and "Subject " gives
    // an empty subject.
    out.argument = text.substr(blank + 1);
    if (k.kind == DdeCommand::Text) {
      // One line, ended by "\n".
      if (out.argument.empty() || out.argument.back() != '\n') return DdeCommand{};
      out.argument.pop_back();
      if (out.argument.find_first_of("\r\n") != std::string::npos) return DdeCommand{};
    } else if (out.argument.find_first_of("\r\n") != std::string::npos) {
      return DdeCommand{};
    }
    out.kind = k.kind;
    return out;
  }
  return out;
}

}  // namespace win16::mail
