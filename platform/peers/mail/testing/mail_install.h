// Sets up a mail system in a test session: a post office with users in
// two address books, the stand-in modules where the mail library looks
// for them, and the WIN.INI and MSMAIL.INI entries of the chosen kind.
#pragma once

#include <string>

#include "post_office.h"
#include "session_fixture.h"

namespace win16::mail {

enum class MailSystem { Zubra = 1, Postrix = 2, Pxi = 3, Mapi = 4 };

// The users every installed post office has (password "hemligt" for each,
// Anna Berg is the default user).
struct InstalledUsers {
  static constexpr const char* kPassword = "hemligt";
};

PostOffice InstallMailSystem(testing::TempSession& session, MailSystem kind);

// Where the DDE mail program of a kind lives (VIM.DLL is put beside it).
std::string MailProgramPath(MailSystem kind);

}  // namespace win16::mail
