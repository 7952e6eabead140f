/*
 * Checks ParseDdeCommand against a table of command texts, each with the kind and argument it must
 * give.
 */
#include <gtest/gtest.h>

#include "dde_command.h"

using win16::mail::DdeCommand;
using win16::mail::ParseDdeCommand;

// The table fixes these rules: command names ignore case, a command without an argument is Invalid
// when one follows, and To needs a name while Subject may be empty. Text must end in one newline,
// which is dropped, and a newline further in makes it Invalid.
TEST(DdeCommandTest, CommandsParseToTheirKindAndArgument) {
  struct Case {
    const char* text;
    DdeCommand::Kind kind;
    const char* argument;
  } cases[] = {
      {"NewMessage", DdeCommand::NewMessage, ""},
      {"newmessage", DdeCommand::NewMessage, ""},
      {"NewMessage x", DdeCommand::Invalid, ""},
      {"To Anna Berg", DdeCommand::To, "Anna Berg"},
      {"To", DdeCommand::Invalid, ""},
      {"CC Bo", DdeCommand::Cc, "Bo"},
      {"Subject ", DdeCommand::Subject, ""},
      {"Text en rad\n", DdeCommand::Text, "en rad"},
      {"Text utan slut", DdeCommand::Invalid, ""},
      {"Text tv\xE5\nrader\n", DdeCommand::Invalid, ""},
      {"To a\r\nSend", DdeCommand::Invalid, ""},
      {"AttachFile C:\\A.KGM", DdeCommand::AttachFile, "C:\\A.KGM"},
      {"PasteClip", DdeCommand::PasteClip, ""},
      {"Send", DdeCommand::Send, ""},
      {"DisplayMail", DdeCommand::DisplayMail, ""},
      {"BusyCheck", DdeCommand::BusyCheck, ""},
      {"NewMailcheck", DdeCommand::NewMailcheck, ""},
      {"Sendx", DdeCommand::Invalid, ""},
      {"", DdeCommand::Invalid, ""},
  };
  for (const Case& c : cases) {
    DdeCommand d = ParseDdeCommand(c.text);
    // The text is printed on failure, since the loop alone would not tell which case broke.
    EXPECT_EQ(d.kind, c.kind) << c.text;
    EXPECT_EQ(d.argument, c.argument) << c.text;
  }
  // What follows a NUL is not part of the command.
  EXPECT_EQ(ParseDdeCommand(std::string("Send\0To x", 9)).kind, DdeCommand::Send);
}
