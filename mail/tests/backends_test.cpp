// The MAPI, PXI and VIM back ends against their stand-ins.
#include <cstring>

#include "mail_fixture.h"
#include "standin_ui.h"
#include "win16/faults.h"

using namespace mailtest;
using win16::mail::MailSystem;
using win16::mail::PostOffice;

namespace {

// Drives whole mail sessions against simulated mail systems and judges them by return codes, error
// texts, logged calls and delivered mail. Run takes a message through registration, optional
// log-in, sending, log-out and unregistration inside a test application. The tests prepare
// settings, faults or dialog answers beforehand, since the dialogs open while Run is under way.
// Without a log-in record no session exists, which is how the tests reach the sending paths that
// work without one.
class BackEndTest : public MailTest {
 protected:
  struct Result {
    // 99 marks a step that did not run, so it cannot be mistaken for the success code 0.
    WORD login = 99, send = 99, logout = 99, check = 99;
    std::string text;
    WORD rejected = 0, rejectedIndex = 0;
  };

  // Logs in with the record (when given), sends the message, checks a
  // name (when given) and logs out.
  Result Run(Outgoing& o, const MailLoginRecord* login) {
    static Result r;
    static Outgoing* msg;
    static const MailLoginRecord* rec;
    // The result is static and would otherwise carry values over from the previous run.
    r = Result{}, msg = &o, rec = login;
    InApp([&](HWND owner) {
      MailContext* c = nullptr;
      Register(&c, owner);
      MailLoginRecord record{};
      if (rec) {
        // Log-in may change the record, for example by clearing name and password on cancel, so it
        // works on a copy.
        record = *rec;
        r.login = Login(c, &record);
      }
      MailMessage* m = msg->Build();
      r.send = Send(c, m);
      // Asked for before the log-out, which records an outcome of its own over that of the send.
      r.text = ErrorText(c);
      r.rejected = m->rejected, r.rejectedIndex = m->rejectedIndex;
      if (rec) r.logout = Logout(c);
      Unregister(&c);
    });
    return r;
  }
};

// The offsets follow from the note's length. With no lines the blanks start at 0, so two files
// stand at 0 and 1. "Hej" plus CR LF is five characters, so three files stand at 5, 6 and 7. A
// single file still gets two blanks but uses only the one at 5.
TEST_F(BackEndTest, MapiPlacesEachAttachmentAtItsOwnBlankOfTheNote) {
  PostOffice office = Install(MailSystem::Mapi);
  MailLoginRecord login = FullLogin();
  struct Case {
    std::vector<std::string> lines;
    size_t attachments;
    const char* places;
  } cases[] = {
      {{}, 2, "@0 file=C:\\FILMER\\DEMO.KGM@1"},
      {{"Hej"}, 3, "@5 file=C:\\FILMER\\DEMO.KGM@6 file=C:\\FILMER\\LJUD.WAV@7"},
      {{"Hej"}, 1, "@5 -> 0"},
  };
  for (const Case& c : cases) {
    Outgoing o = StandardMessage();
    o.lines = c.lines;
    o.attachments.resize(c.attachments);
    EXPECT_EQ(Run(o, &login).send, 0);
    std::string send;
    // Keeps the last matching line, so sends from earlier cases do not count.
    for (const std::string& line : Calls("MAPI"))
      if (line.rfind("MAPISendMail", 0) == 0) send = line;
    EXPECT_NE(send.find("file=C:\\FILMER\\MOTE.KGM" + std::string(c.places)), std::string::npos) << send;
  }
}

TEST_F(BackEndTest, AMapiSendWithoutSessionOrRecipientsAsksTheMailSystemForThem) {
  PostOffice office = Install(MailSystem::Mapi);
  // The answers are queued in the order the dialogs appear: first the log-on that MapiSendMessage
  // asks for, then the addressing dialog opened by MAPI_DIALOG.
  win16::user::QueueDialogAnswer([](HWND dialog) {
    SetDlgItemText(dialog, win16::mail::kLogonPassword, win16::mail::InstalledUsers::kPassword);
    win16::user::ClickDlgItem(dialog, IDOK);
  });
  win16::user::QueueDialogAnswer([](HWND dialog) {
    SetDlgItemText(dialog, win16::mail::kAddressTo, "Cecilia Dahl; bo");
    win16::user::ClickDlgItem(dialog, IDOK);
  });
  Outgoing o = StandardMessage();
  o.to.clear(), o.cc.clear();
  EXPECT_EQ(Run(o, nullptr).send, 0);
  EXPECT_EQ(office.NewMail("cecilia").size(), 1u);
  EXPECT_EQ(office.NewMail("bo").size(), 1u);
  // Entry 0 is the log-on, so the send is entry 1. Flags 8 is MAPI_DIALOG, set because the message
  // has no recipients.
  EXPECT_NE(Calls("MAPI")[1].find("MAPISendMail flags=8 recipients=0"), std::string::npos);

  // Cancel in the addressing dialog is the user's abort.
  win16::user::QueueDialogAnswer([](HWND dialog) {
    SetDlgItemText(dialog, win16::mail::kLogonPassword, win16::mail::InstalledUsers::kPassword);
    win16::user::ClickDlgItem(dialog, IDOK);
  });
  // Only the log-on dialog has a queued answer here, so the cancel meets the addressing dialog.
  win16::user::AnswerNextBox(IDCANCEL);
  Result r = Run(o, nullptr);
  EXPECT_EQ(r.send, kCancelled);
  EXPECT_EQ(r.text, "");
}

TEST_F(BackEndTest, MapiLogInAndNameFailures) {
  PostOffice office = Install(MailSystem::Mapi);
  MailLoginRecord wrong = FullLogin();
  std::strcpy(wrong.password, "fel");
  Outgoing o = StandardMessage();
  // Without a session the send asks for a log-on of its own: cancelled.
  win16::user::AnswerNextBox(IDCANCEL);
  // The record has both name and password, so the log-in goes directly to MAPI and fails without a
  // dialog.
  Result r = Run(o, &wrong);
  EXPECT_EQ(r.login, kErrLogin);
  EXPECT_EQ(r.send, kCancelled);
  MailLoginRecord right = FullLogin();
  o.to = {"Nobody"};
  r = Run(o, &right);
  EXPECT_EQ(r.login, 0);
  EXPECT_EQ(r.send, kErrNotUnique);
  EXPECT_EQ(r.text, "Recipient name does not have a unique match");
  // A prefix that fits two users gives the same error as a name that fits nobody.
  o.to = {"D"};  // David and Daniel
  EXPECT_EQ(Run(o, &right).send, kErrNotUnique);
  EXPECT_TRUE(office.NewMail("bo").empty());
  for (const std::string& line : office.CallLog()) EXPECT_EQ(line.find("hemligt"), std::string::npos);

  // Without a name the default comes from MSMAIL.INI, which must be there.
  std::remove(session.Host("C:\\WINDOWS\\MSMAIL.INI").c_str());
  MailLoginRecord nameless = FullLogin();
  // An empty name sends MapiLogon to the INI file, and its absence ends the log-in before any
  // dialog opens.
  nameless.name[0] = 0;
  o.to = {"Bo"};
  // This cancel is for the send, which has no session and asks for a log-on of its own.
  win16::user::AnswerNextBox(IDCANCEL);
  r = Run(o, &nameless);
  EXPECT_EQ(r.login, kErrSystem);
}

TEST_F(BackEndTest, MapiMissingOrIncompleteIsASystemError) {
  PostOffice office = Install(MailSystem::Mapi);
  // Neither the log-in nor this send needs MAPISaveMail, yet the binding is all or nothing. Since
  // nothing was bound, the send tries to load again and meets the same error.
  win16::faults::HideExport("MAPI", "MAPISaveMail");
  MailLoginRecord login = FullLogin();
  Outgoing o = StandardMessage();
  Result r = Run(o, &login);
  EXPECT_EQ(r.login, kErrSystem);
  EXPECT_EQ(r.send, kErrSystem);
  EXPECT_TRUE(office.NewMail("bo").empty());
}

// Each forced reply checks one branch of the translation in SendByPxi. 131 counts as sent, 7 falls
// to the default, and 65536 has a low word of 0 but fails through its high word.
TEST_F(BackEndTest, PxiResultsAndTheirMessageIds) {
  PostOffice office = Install(MailSystem::Pxi);
  struct Case {
    const char* forced;
    WORD id;
  } cases[] = {{"131", 0}, {"8", kErrMemory}, {"15", kErrNotUnique}, {"130", kErrTooManyRecipients},
               {"7", kErrMailApp}, {"65536", kErrMailApp}};
  for (const Case& c : cases) {
    office.SetSetting("PxiResult", c.forced);
    Outgoing o = StandardMessage();
    // Without a log-in there is no session, so MAILSEND chooses PXI and not VIM.
    Result r = Run(o, nullptr);
    EXPECT_EQ(r.send, c.id) << c.forced;
    // Recorded like the other back ends' failures.
    if (c.id) {
      EXPECT_FALSE(r.text.empty()) << c.forced;
    }
  }
}

TEST_F(BackEndTest, KindThreeWithASessionSendsByVimUnlessThePasteFlagIsSet) {
  PostOffice office = Install(MailSystem::Pxi);
  MailLoginRecord login = FullLogin();
  Outgoing o = StandardMessage();
  // The paste flag overrides the open session, which gives the one PXI call. After it is cleared
  // the PXI count stays at 1, showing that the second send went by VIM.
  o.m.pasteFlag = 1;
  EXPECT_EQ(Run(o, &login).send, 0);
  EXPECT_EQ(Calls("PXI").size(), 1u);
  o.m.pasteFlag = 0;
  EXPECT_EQ(Run(o, &login).send, 0);
  EXPECT_EQ(Calls("PXI").size(), 1u);
  // Every message VIM created was closed.
  size_t created = 0, closed = 0;
  for (const std::string& line : Calls("VIM")) {
    // The prefix test adds 1 for each matching line. The blank after the name keeps longer
    // function names from matching.
    created += line.rfind("VIMCreateMessage ", 0) == 0;
    closed += line.rfind("VIMCloseMessage ", 0) == 0 && line.find("-> 0") != std::string::npos;
  }
  EXPECT_EQ(created, closed);
  // One message in all: the send with the paste flag created none.
  EXPECT_EQ(created, 1u);

  // An attachment VIM cannot read fails the send, and that message is closed too.
  o.attachments.push_back("C:\\FILMER\\SAKNAS.KGM");
  Result r = Run(o, &login);
  EXPECT_EQ(r.send, kErrAttach);
  EXPECT_EQ(r.text, "The attachment could not be read");
  closed = 0;
  for (const std::string& line : Calls("VIM")) closed += line.rfind("VIMCloseMessage ", 0) == 0;
  // One close is from the successful send and one from the failed send.
  EXPECT_EQ(closed, 2u);
}

TEST_F(BackEndTest, PxiAsksForRecipientsWhenItHasNone) {
  PostOffice office = Install(MailSystem::Pxi);
  win16::user::QueueDialogAnswer([](HWND dialog) {
    SetDlgItemText(dialog, win16::mail::kAddressCc, "Bo");
    win16::user::ClickDlgItem(dialog, IDOK);
  });
  // Both lists are emptied, so the flag for asking is set; a Cc name alone from the dialog is
  // enough to deliver.
  Outgoing o = StandardMessage();
  o.to.clear(), o.cc.clear();
  EXPECT_EQ(Run(o, nullptr).send, 0);
  EXPECT_EQ(office.NewMail("bo").size(), 1u);
  EXPECT_EQ(Calls("PXI").back(), "PXISendMail recipients=0 files=3 flags=1 file=C:\\FILMER\\MOTE.KGM "
                                 "file=C:\\FILMER\\DEMO.KGM file=C:\\FILMER\\LJUD.WAV -> 0");
}

TEST_F(BackEndTest, VimMarksTheToRecipientItDidNotAccept) {
  PostOffice office = Install(MailSystem::Postrix);
  MailLoginRecord login = FullLogin();
  Outgoing o = StandardMessage();
  o.to = {"Bo", "Nobody Known", "Cecilia Dahl"};
  Result r = Run(o, &login);
  EXPECT_EQ(r.send, kErrNotUnique);
  EXPECT_EQ(r.rejected, 1);
  // The index counts from 0 within the To list, so "Nobody Known" is 1. Bo comes before it and
  // still receives nothing, since the whole message is refused.
  EXPECT_EQ(r.rejectedIndex, 1);
  EXPECT_TRUE(office.NewMail("bo").empty());
  EXPECT_EQ(r.text, "The name was not found in the directory");
}

// For this kind CheckRecipientName accepts any name, so an unknown one first shows up as an error
// of the send.
TEST_F(BackEndTest, TheZubraClientsNamesAreResolvedWhenTheMessageIsSent) {
  PostOffice office = Install(MailSystem::Zubra);
  MailLoginRecord login = FullLogin();
  Outgoing o = StandardMessage();
  o.to = {"Bo", "Nobody Known"};
  Result r = Run(o, &login);
  EXPECT_EQ(r.send, kErrNotUnique);
  EXPECT_EQ(r.rejected, 1);
  EXPECT_EQ(r.rejectedIndex, 1);
  // The same Outgoing is sent again, so the mark of the refused recipient is cleared first.
  o.m.rejected = 0;
  o.to = {"Bo", "Cecilia Dahl"};
  EXPECT_EQ(Run(o, &login).send, 0);
  EXPECT_EQ(office.NewMail("cecilia").size(), 1u);
}

TEST_F(BackEndTest, VimLogInCases) {
  PostOffice office = Install(MailSystem::Postrix);
  MailLoginRecord wrong = FullLogin();
  std::strcpy(wrong.password, "fel");
  Outgoing o = StandardMessage();
  static WORD login;
  static std::string text;
  static DWORD opened;
  // Used in place of Run because the session handle has to be read between log-in and log-out.
  auto run = [&](const MailLoginRecord& rec) {
    static MailLoginRecord r;
    r = rec;
    InApp([&](HWND owner) {
      MailContext* c = nullptr;
      Register(&c, owner);
      login = Login(c, &r);
      opened = c->session;
      text = ErrorText(c);
      Logout(c);
      Unregister(&c);
    });
  };
  run(wrong);
  EXPECT_EQ(login, kErrPassword);
  EXPECT_EQ(opened, 0u);
  // The session is gone by the time the text is asked for: the table's.
  EXPECT_EQ(text, "You entered an incorrect password to access your mail application");

  // Nothing required and defaults there: the session opens at once.
  office.SetNeeds({false, false, false});
  run(MailLoginRecord{});
  EXPECT_EQ(login, 0);
  EXPECT_NE(opened, 0u);

  // VIM.DLL missing beside the mail program.
  std::remove(session.Host("C:\\POSTRIX\\VIM.DLL").c_str());
  run(FullLogin());
  EXPECT_EQ(login, kErrNoVim);
  EXPECT_EQ(text, "Cannot find VIM.DLL");
}

}  // namespace

namespace {

// The Send dialog's check of each recipient, by mail kind.
TEST_F(BackEndTest, RecipientNamesAreCheckedByTheKindsMailSystem) {
  struct Case {
    MailSystem kind;
    const char* name;
    WORD id;
  } cases[] = {
      {MailSystem::Postrix, "Bo", 0},          {MailSystem::Postrix, "Nobody", kErrNotUnique},
      {MailSystem::Postrix, "Da", kErrMailApp},  // ambiguous: VIM's 261 is not in the table
      {MailSystem::Mapi, "Bo", 0},             {MailSystem::Mapi, "Da", kErrNotUnique},
      {MailSystem::Zubra, "Nobody", 0},        // the Zubra client checks nothing here
  };
  for (const Case& c : cases) {
    // A new session for each case keeps one mail system's files and settings away from the next.
    win16::testing::TempSession fresh;
    win16::mail::InstallMailSystem(fresh, c.kind);
    libraryPath_ = fresh.InstallModule("MRVPOST3.DLL", "C:\\KINO");
    static WORD login, id;
    static const Case* current;
    current = &c;
    InApp([&](HWND owner) {
      // The library's own code, with its strings from the loaded module.
      SetLibraryInstance(library_);
      MailContext* ctx = nullptr;
      MAILREGISTER(&ctx, owner);
      MailLoginRecord r = FullLogin();
      login = MAILLOGIN(ctx, &r);
      // Called directly because this function is not in the export table.
      id = CheckRecipientName(ctx, current->name);
      MAILLOGOUT(ctx);
      MAILUNREGISTER(&ctx);
    });
    // A failed log-in would make the name check below meaningless, so it is tested first.
    EXPECT_EQ(login, 0) << c.name;
    EXPECT_EQ(id, c.id) << static_cast<int>(c.kind) << " " << c.name;
  }
}

}  // namespace
