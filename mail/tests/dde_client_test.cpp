// The DDE client against the mail programs: the commands they receive,
// acknowledgements, busy answers, timeouts and programs that go away.
#include <cstring>

#include "mail_fixture.h"
#include "zubra_install.h"

using namespace mailtest;
using win16::mail::MailSystem;
using win16::mail::PostOffice;

namespace {

// Each test installs a mail program, runs sends or checks inside the host task through InApp, and
// then reads what the program logged. Results cross from the host task to the test in static or
// global variables.
class DdeTest : public MailTest {
 protected:
  // The commands the program carried out, in order.
  std::vector<std::string> Commands(const char* app) {
    // Keeps the log's order and cuts the eight characters of "command ". A command without an
    // argument keeps its trailing space, which is why the expected lists hold "8 " and not "8".
    std::vector<std::string> out;
    for (const std::string& line : Calls(app))
      if (line.rfind("command ", 0) == 0) out.push_back(line.substr(8));
    return out;
  }

  // Does register, send and unregister in one host task. A nonzero advance is added to the clock
  // after each round in which the host is still waiting, so a timeout needs no real time.
  WORD SendOne(Outgoing& o, DWORD advance = 0) {
    static WORD sent;
    static Outgoing* msg;
    msg = &o;
    InApp(
        [&](HWND owner) {
          MailContext* c = nullptr;
          Register(&c, owner);
          sent = Send(c, msg->Build());
          Unregister(&c);
        },
        advance);
    return sent;
  }
};

// Covers how text is cut up: 600 characters go out as 502 and 98, and a line break inside a text
// line starts a new command. In the subject, CR and LF each become a space, so the subject stays
// one line.
TEST_F(DdeTest, TheCommandsOfASendArriveOneByOne) {
  PostOffice office = Install(MailSystem::Postrix);
  Outgoing o = StandardMessage();
  o.to = {"Bo \xC5kesson"};
  o.cc.clear();
  o.lines = {std::string(600, 'x'), "ett\r\ntv\xE5"};
  o.attachments = {"C:\\FILMER\\MOTE.KGM", "C:\\FILMER\\DEMO.KGM", "C:\\FILMER\\LJUD.WAV"};
  o.subject = "Rad\r\nBcc: eve";
  EXPECT_EQ(SendOne(o), 0);
  // Kinds: 1 NewMessage, 2 To, 4 Subject, 5 Text, 6 AttachFile, 8 Send.
  std::vector<std::string> expected = {
      "1 ",
      "2 Bo \xC5kesson",
      "4 Rad  Bcc: eve",
      "5 " + std::string(502, 'x'),
      "5 " + std::string(98, 'x'),
      "5 ett",
      "5 tv\x86",  // text goes out in the OEM set
      "6 C:\\FILMER\\MOTE.KGM",
      "6 C:\\FILMER\\DEMO.KGM",
      "6 C:\\FILMER\\LJUD.WAV",
      "8 ",
  };
  EXPECT_EQ(Commands("PostrixWin"), expected);
  EXPECT_EQ(office.NewMail("bo").size(), 1u);
}

// Both refusals end in the same error: first one unknown recipient, then a program set to refuse.
// The mailbox is looked at between them, to show that the first failed send delivered nothing.
TEST_F(DdeTest, ARefusedCommandFailsTheSend) {
  PostOffice office = Install(MailSystem::Postrix);
  Outgoing o = StandardMessage();
  o.to = {"Nobody Known"};
  EXPECT_EQ(SendOne(o), kErrMailApp);
  EXPECT_TRUE(office.NewMail("bo").empty());
  office.SetSetting("PostrixWin", "refuse");
  EXPECT_EQ(SendOne(o), kErrMailApp);
}

TEST_F(DdeTest, AProgramThatNeverAcknowledgesTimesOutAfterAMinute) {
  PostOffice office = Install(MailSystem::Postrix);
  office.SetSetting("PostrixWin", "silent");
  Outgoing o = StandardMessage();
  EXPECT_EQ(SendOne(o, 60000), kErrTimeout);
  // The quotient is 1 for 60000 to 119999 ms, so a single jump of one minute ended the wait; a
  // second jump would make it 2.
  EXPECT_EQ(win16::clock::Now() / 60000, 1u);
}

// No advance is passed here, so the minute must go by without InApp moving the clock.
TEST_F(DdeTest, AProgramThatNeverAnswersTheInitiateTimesOut) {
  PostOffice office = Install(MailSystem::Zubra);
  office.SetSetting("Zubra", "cancel");  // it ends at once; kind 1 does not look for it
  Outgoing o = StandardMessage();
  EXPECT_EQ(SendOne(o), kErrTimeout);
  EXPECT_GE(win16::clock::Now(), 60000u);
}

TEST_F(DdeTest, PostrixEndingItselfCancelsTheSend) {
  PostOffice office = Install(MailSystem::Postrix);
  office.SetSetting("PostrixWin", "cancel");
  Outgoing o = StandardMessage();
  EXPECT_EQ(SendOne(o), kCancelled);
  // The clock must stay below the timeout, which shows that the end of the program was noticed and
  // not merely waited out.
  EXPECT_LT(win16::clock::Now(), 60000u);
  EXPECT_EQ(Calls("PostrixWin").back(), "log-in cancelled");
}

TEST_F(DdeTest, AProgramThatCannotBeStartedGivesNoConversation) {
  Install(MailSystem::Postrix);
  // Points the profile at a program file that is not there. The send then fails with kErrDde and
  // not with kErrTimeout.
  WriteProfileString("MervoMail", "Program", "C:\\POSTRIX\\MISSING.EXE");
  Outgoing o = StandardMessage();
  EXPECT_EQ(SendOne(o), kErrDde);
}

TEST_F(DdeTest, TheClipboardIsPastedOnlyInTheFormatsTheProgramTakes) {
  PostOffice office = Install(MailSystem::Postrix);
  struct Case {
    UINT format;
    bool pasted;
  } cases[] = {{CF_DIB, false}, {CF_TEXT, true}};
  for (const Case& c : cases) {
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 8);
    // Seven letters and the terminating zero. Both cases use the same bytes, so the format alone
    // decides whether they are pasted.
    std::memcpy(GlobalLock(data), "Urklipp", 8);
    GlobalUnlock(data);
    OpenClipboard(0);
    EmptyClipboard();
    // The clipboard owns the memory from here on, so the test must not free it.
    SetClipboardData(c.format, data);
    CloseClipboard();
    Outgoing o = StandardMessage();
    o.m.pasteFlag = 1;
    EXPECT_EQ(SendOne(o), 0);
    // The log runs on through both cases, so the order of the cases matters: with CF_TEXT first,
    // its paste would still be counted in the CF_DIB case, which expects 0.
    std::vector<std::string> cmds = Commands("PostrixWin");
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "7 "), c.pasted ? 1 : 0) << c.format;
  }
}

TEST_F(DdeTest, CheckAndReadAskTheRunningProgram) {
  PostOffice office = Install(MailSystem::Zubra);
  static WORD none, fresh, read, busy, inactive;
  // Runs one Read or Check in a host task of its own. With activateOther, a second window of the
  // host takes the activation first, and the check is then expected to give 0.
  auto run = [&](WORD* out, bool read, bool activateOther) {
    static WORD* result;
    static bool doRead, other;
    result = out, doRead = read, other = activateOther;
    InApp([&](HWND owner) {
      MailContext* c = nullptr;
      Register(&c, owner);
      if (other) {
        HWND w = CreateWindow("HostApp", "Other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
        SetActiveWindow(w);
      }
      *result = doRead ? Read(c) : Check(c);
      Unregister(&c);
    });
  };
  run(&none, false, false);  // not running: not started either
  EXPECT_EQ(none, 0);
  EXPECT_TRUE(Calls("Zubra").empty());
  ASSERT_GT(WinExec("C:\\ZUBRA\\ZUBRAML.EXE", SW_SHOWMINIMIZED), 32);
  // Lets the program start up and go idle, so that it can answer before the first check asks.
  win16::kernel::RunUntilIdle();
  win16::mail::Message m;
  office.Find("Bo", &m.from);
  office.Find("Anna Berg", &m.to.emplace_back());
  m.subject = "Ny";
  ASSERT_TRUE(office.Deliver(m));
  run(&fresh, false, false);
  EXPECT_EQ(fresh, 1);
  run(&inactive, false, true);
  EXPECT_EQ(inactive, 0);
  run(&read, true, false);
  EXPECT_EQ(read, 1);
  office.SetSetting("Zubra", "busy");
  // Taken after the read, so an unchanged count shows that the busy check added no command.
  size_t before = Commands("Zubra").size();
  run(&busy, false, false);
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(Commands("Zubra").size(), before);  // no NewMailcheck after a busy answer
  std::vector<std::string> cmds = Commands("Zubra");
  // Five calls leave three commands in all, since neither the call before the start nor the busy
  // one adds any.
  EXPECT_EQ(cmds, (std::vector<std::string>{"10 ", "11 ", "9 "}));
}

// A second server whose names differ answers first; the exact one wins.
HWND g_impostor;
int g_impostorAcks;
// Answers an initiate with a name that begins with the right one, so a comparison of the first
// letters alone would accept it. It also acknowledges each execute, so a send that went to it
// would seem to succeed.
LRESULT ImpostorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DDE_INITIATE) {
    ATOM a = GlobalAddAtom("PostrixWinX"), t = GlobalAddAtom("SendMail");
    ++g_impostorAcks;
    // The answer to an initiate is sent, not posted, so it arrives while the client is still
    // inside its own initiate call.
    SendMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd, MAKELPARAM(a, t));
    return 0;
  }
  if (msg == WM_DDE_EXECUTE) {
    PostMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd, MAKELPARAM(DDE_FACK, HIWORD(lParam)));
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(DdeTest, OfTwoAnsweringServersTheOneWithTheRightNamesIsUsed) {
  PostOffice office = Install(MailSystem::Postrix);
  g_impostorAcks = 0;
  win16::kernel::StartTask("IMPOSTOR", 0, [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &ImpostorProc;
    wc.lpszClassName = "Impostor";
    RegisterClass(&wc);
    g_impostor = CreateWindow("Impostor", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    return 0;
  });
  // The impostor must have its window before the real program starts, or it could miss the
  // initiate.
  win16::kernel::RunUntilIdle();
  ASSERT_GT(WinExec("C:\\POSTRIX\\POSTRIX.EXE", SW_SHOWMINIMIZED), 32);
  win16::kernel::RunUntilIdle();
  Outgoing o = StandardMessage();
  EXPECT_EQ(SendOne(o), 0);
  EXPECT_GE(g_impostorAcks, 1);
  // This is the check that tells the servers apart: the impostor would acknowledge everything but
  // deliver nothing.
  EXPECT_EQ(office.NewMail("bo").size(), 1u);
  EXPECT_EQ(Calls("PostrixWin").front(), "started");
}

// The host's window calls the library again while a send waits.
WORD g_nested;
// A window procedure is a plain function and can't capture the fixture, so the test hands it Send
// through this variable.
std::function<WORD(MailContext*, MailMessage*)> g_send;
MailContext* g_ctx;
LRESULT NestingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 1) {
    MailMessage m{};
    g_nested = g_send(g_ctx, &m);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(DdeTest, ASendLetInByTheWaitIsToldTheServerIsBusy) {
  Install(MailSystem::Postrix);
  static WORD outer;
  // A value that no check here expects, so a nested call that never ran can't pass for a busy
  // answer.
  g_nested = 99;
  InApp([&](HWND owner) {
    SetWindowLong(owner, GWL_WNDPROC, static_cast<LONG>(win16::Proc<LRESULT(HWND, UINT, WPARAM, LPARAM)>(&NestingProc).Address()));
    Register(&g_ctx, owner);
    g_send = [this](MailContext* c, MailMessage* m) { return Send(c, m); };
    // Posted, so it stays in the queue until the outer send waits and lets messages through. Sent
    // directly, it would run before the outer send began.
    PostMessage(owner, WM_USER + 1, 0, 0);
    Outgoing o = StandardMessage();
    outer = Send(g_ctx, o.Build());
    Unregister(&g_ctx);
  });
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(g_nested, kErrServerBusy);
}

}  // namespace

namespace {

// The Zubra client's texts go through its runtime's QrTranslate while the
// runtime is loaded, found afresh at each send; without it, the OEM set.
TEST_F(DdeTest, TheZubraClientsTextsGoThroughItsRuntimeWhileItIsLoaded) {
  PostOffice office = Install(MailSystem::Zubra);
  ASSERT_NE(zubra::testing::InstallZubra(session), 0);
  static WORD withRuntime, without;
  // Both sends use one context, and the runtime is freed between them. The second send must
  // therefore notice the change by itself and not keep the function found for the first.
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    Register(&c, owner);
    HINSTANCE core = LoadLibrary("C:\\ZUBRA\\QRCORE.DLL");
    EXPECT_GT(core, 32);
    Outgoing o = StandardMessage();
    o.cc.clear(), o.attachments.clear();
    o.to = {"Bo \xC5kesson"};
    o.lines = {"G\xE5"};
    withRuntime = Send(c, o.Build());
    FreeLibrary(core);
    without = Send(c, o.Build());
    Unregister(&c);
  });
  EXPECT_EQ(withRuntime, 0);
  EXPECT_EQ(without, 0);
  std::vector<std::string> cmds = Commands("Zubra");
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "2 Bo \xC3\x85kesson"), 1);  // UTF-8
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "5 G\xC3\xA5"), 1);
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "2 Bo \x8Fkesson"), 1);  // OEM
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "5 G\x86"), 1);
  ASSERT_EQ(office.NewMail("bo").size(), 2u);
}

}  // namespace

namespace {

TEST_F(DdeTest, PostrixIsAskedOnlyForNewMail) {
  PostOffice office = Install(MailSystem::Postrix);
  ASSERT_GT(WinExec("C:\\POSTRIX\\POSTRIX.EXE", SW_SHOWMINIMIZED), 32);
  win16::kernel::RunUntilIdle();
  static WORD empty;
  static WORD flags;
  InApp([&](HWND owner) {
    MailContext* c = nullptr;
    Register(&c, owner);
    empty = Check(c);
    // Copied while the context is still registered, because Unregister comes before the checks.
    flags = c->flags;
    Unregister(&c);
  });
  EXPECT_EQ(empty, 0);
  EXPECT_TRUE(flags & kFlagDdeAnswers);
  // Zubra gets command 10 before 11 in the test above; Postrix must get 11 alone.
  EXPECT_EQ(Commands("PostrixWin"), (std::vector<std::string>{"11 "}));
}

}  // namespace
