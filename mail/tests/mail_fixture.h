// A session with a mail system, MRVPOST3.DLL loaded by a host program's
// task, and messages built from strings.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mail.h"
#include "mail_install.h"
#include "session_fixture.h"
#include "win16.h"
#include "win16/task.h"

namespace mailtest {

using namespace mrvpost3;

// A MailMessage with the arrays it points at.
struct Outgoing {
  std::vector<std::string> to, cc, lines, attachments;
  std::string subject;
  bool hasSubject = true;
  std::vector<LPSTR> toP, ccP, lineP, attachP;
  MailMessage m{};

  MailMessage* Build() {
    auto fill = [](std::vector<std::string>& s, std::vector<LPSTR>& p) {
      p.clear();
      for (std::string& x : s) p.push_back(x.data());
    };
    fill(to, toP), fill(cc, ccP), fill(lines, lineP), fill(attachments, attachP);
    WORD rejected = m.rejected, index = m.rejectedIndex;
    MailMessage keep = m;
    m = keep;
    m.rejected = rejected, m.rejectedIndex = index;
    m.toFlag = !to.empty(), m.toCount = static_cast<WORD>(to.size()), m.to = toP.empty() ? nullptr : toP.data();
    m.ccFlag = !cc.empty(), m.ccCount = static_cast<WORD>(cc.size()), m.cc = ccP.empty() ? nullptr : ccP.data();
    m.subject = hasSubject ? subject.data() : nullptr;
    m.textFlag = !lines.empty(), m.lineCount = static_cast<WORD>(lines.size());
    m.lines = lineP.empty() ? nullptr : lineP.data();
    m.attachFlag = !attachments.empty(), m.attachCount = static_cast<WORD>(attachments.size());
    m.attachments = attachP.empty() ? nullptr : attachP.data();
    return &m;
  }
};

// The message of the end-to-end sends.
Outgoing StandardMessage();
// Writes the attachments of StandardMessage() on drive C:.
void WriteStandardAttachments(win16::testing::TempSession& session);

class MailTest : public win16::testing::SessionTest {
 protected:
  // Sets up the mail system and installs the library.
  win16::mail::PostOffice Install(win16::mail::MailSystem kind);

  // Runs body in the host program's task, with MRVPOST3 loaded and an
  // active owner window, until the task has ended.
  void InApp(std::function<void(HWND owner)> body, DWORD advanceMs = 0);

  template <class Sig>
  win16::Proc<Sig> Entry(const char* name) {
    return win16::Proc<Sig>(GetProcAddress(library_, name));
  }

  // The exports, called in the host task.
  WORD Register(MailContext** c, HWND owner) { return Entry<decltype(MAILREGISTER)>("MAILREGISTER")(c, owner); }
  WORD Unregister(MailContext** c) { return Entry<decltype(MAILUNREGISTER)>("MAILUNREGISTER")(c); }
  WORD Send(MailContext* c, MailMessage* m) { return Entry<decltype(MAILSEND)>("MAILSEND")(c, m); }
  WORD Login(MailContext* c, MailLoginRecord* r) { return Entry<decltype(MAILLOGIN)>("MAILLOGIN")(c, r); }
  WORD Logout(MailContext* c) { return Entry<decltype(MAILLOGOUT)>("MAILLOGOUT")(c); }
  WORD Check(MailContext* c) { return Entry<decltype(MAILCHECK)>("MAILCHECK")(c); }
  WORD Read(MailContext* c) { return Entry<decltype(MAILREAD)>("MAILREAD")(c); }
  std::string ErrorText(MailContext* c) {
    char buf[256] = "x";
    Entry<decltype(MAILERRORTEXT)>("MAILERRORTEXT")(buf, sizeof buf, c);
    return buf;
  }

  // Every line of the call log that starts with who.
  std::vector<std::string> Calls(const std::string& who) const;

  std::string libraryPath_;
  HINSTANCE library_ = 0;
};

// A log-in record with every field the post office asks for.
MailLoginRecord FullLogin();

}  // namespace mailtest
