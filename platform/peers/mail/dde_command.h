// The command language the DDE mail programs accept, one command per
// WM_DDE_EXECUTE: "NewMessage", "To name", "CC name", "Subject text",
// "Text line\n", "AttachFile path", "PasteClip", "Send", "DisplayMail",
// "BusyCheck", "NewMailcheck".
#pragma once

#include <string>

namespace win16::mail {

struct DdeCommand {
  enum Kind {
    Invalid,
    NewMessage,
    To,
    Cc,
    Subject,
    Text,
    AttachFile,
    PasteClip,
    Send,
    DisplayMail,
    BusyCheck,
    NewMailcheck
  } kind = Invalid;
  std::string argument;  // the name, subject, line (without "\n") or path
};

// Keywords are matched ignoring case; a command that takes an argument
// wants one blank after its keyword, one without takes nothing after it.
DdeCommand ParseDdeCommand(const std::string& text);

}  // namespace win16::mail
