// The help viewer end to end: a program asks WinHelp for a topic of a
// help file, the file's button runs MRVHELPX's routines, and what was
// printed is read back from the print log.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "session_fixture.h"
#include "win16.h"
#include "win16/helpviewer.h"
#include "win16/host.h"
#include "win16/task.h"

namespace {

namespace hv = win16::helpviewer;

// Binary mode keeps the CR LF line ends of the help file as they are on disk. The stream's state
// is not checked, so a name that cannot be opened gives an empty string.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(WIN16_TEST_SOURCE_DIR) + "/fixtures/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

LRESULT CallerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A program with a window that asks for help once it runs.
struct Caller {
  // Zero until the program's task has run and created its window; Ask fills it in through the
  // pointer the task captured.
  HWND window = 0;
  std::string file;
  UINT command = HELP_CONTEXT;
  DWORD data = 0;
};

class ViewerTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    session.InstallModule("MRVHELPX.DLL", "C:\\MERVOAPP\\HELP");
    // The library lies in a directory of its own, and this entry is how the viewer's LibraryFor
    // gets from the bare file name to the full path.
    WritePrivateProfileString("FILES", "mrvhelpx.dll", "C:\\MERVOAPP\\HELP", "WINHELP.INI");
    session.WriteFile("C:\\KINOGLYPH\\PROV.HLP", Fixture("print_list.hlp"));
    WNDCLASS wc{};
    wc.lpfnWndProc = &CallerProc;
    wc.lpszClassName = "CALLER";
    RegisterClass(&wc);
  }

  // Starts a program whose window calls WinHelp, and runs until idle.
  Caller* Ask(const std::string& file, UINT command, DWORD data) {
    // Each Caller is allocated separately because the task keeps a raw pointer to it. Held by
    // value in the vector, they would move when a second Ask makes the vector grow.
    callers.push_back(std::make_unique<Caller>(Caller{0, file, command, data}));
    Caller* c = callers.back().get();
    win16::kernel::StartTask("CALLER", 0, [c] {
      c->window = CreateWindow("CALLER", "Program", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
      WinHelp(c->window, c->file.c_str(), c->command, c->data);
      // The message loop keeps the program and its window alive after the request. The viewer
      // counts callers by window handle, so the tests need those handles to stay in use.
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    win16::kernel::RunUntilIdle();
    return c;
  }
  // Asks again from a program that runs already.
  void AskAgain(Caller* c, UINT command, DWORD data) {
    // The lambda captures nothing and reads these statics, so they must be set before the task
    // starts. The next call may overwrite them because RunUntilIdle has let this task finish by
    // then. The request is made in the name of the first program's window, not of ASKER, which
    // matters for HELP_QUIT.
    static Caller* who;
    static UINT cmd;
    static DWORD d;
    who = c, cmd = command, d = data;
    win16::kernel::StartTask("ASKER", 0, [] {
      WinHelp(who->window, who->file.c_str(), cmd, d);
      return 0;
    });
    win16::kernel::RunUntilIdle();
  }

  void Click(HWND control) {
    // Goes through the mouse driver instead of sending a command, so the control has to be visible
    // and uncovered at its centre. With left 10 and right 74, x becomes 42.
    RECT r;
    GetWindowRect(control, &r);
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    // The pointer is moved first, without a button flag. Between press and release the system runs
    // until idle, so the button has dealt with the press before the release arrives.
    win16::drivers::MouseInput(x, y, 0);
    win16::drivers::MouseInput(x, y, MOUSEEVENTF_LEFTDOWN);
    win16::kernel::RunUntilIdle();
    win16::drivers::MouseInput(x, y, MOUSEEVENTF_LEFTUP);
    win16::kernel::RunUntilIdle();
  }

  // The context numbers of the printed topics, in order.
  std::vector<std::string> Printed() const {
    // Binary reading leaves the CR at the end of each line, which is why it is taken off before
    // the comparison. The prefix "context=" is eight characters long, so "context=101" yields
    // "101". A log that does not exist yields an empty list.
    std::ifstream in(hv::PrintLogPath(), std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("context=", 0) == 0) out.push_back(line.substr(8));
    }
    return out;
  }

  std::vector<std::unique_ptr<Caller>> callers;
};

TEST_F(ViewerTest, AProgramsRequestStartsTheViewerOnItsTopic) {
  Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 100);
  hv::ViewerState s = hv::State();
  ASSERT_NE(s.window, 0);
  EXPECT_TRUE(s.visible);
  EXPECT_EQ(s.file, "C:\\KINOGLYPH\\PROV.HLP");
  EXPECT_EQ(s.context, 100);
  EXPECT_EQ(s.title, "Kapitel 1");
  char caption[64];
  GetWindowText(s.window, caption, sizeof caption);
  // The text is in the ANSI character set, where E4 is the a with two dots. The escape ends there
  // because the following l is no hexadecimal digit.
  EXPECT_STREQ(caption, "Provhj\xE4lp");
  EXPECT_NE(hv::Button("Skriv ut kapitlet"), 0);
}

TEST_F(ViewerTest, TheButtonPrintsTheChapterThroughMrvhelpxAfterOk) {
  Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 100);
  std::string text;
  HWND owner = 0;
  // Queued before the click, because the box opens and is answered while Click runs the system.
  // The answer writes to locals by reference, so it has to be used up before the test returns.
  win16::user::QueueDialogAnswer([&](HWND box) {
    char s[300];
    // Control -1 is the static text of a message box.
    GetDlgItemText(box, -1, s, sizeof s);
    text = s;
    owner = GetParent(box);
    win16::user::ClickDlgItem(box, IDOK);
  });
  Click(hv::Button("Skriv ut kapitlet"));
  EXPECT_EQ(owner, hv::State().window);
  EXPECT_NE(text.find("\n\nKapitel 1\n\n"), std::string::npos) << text;
  // Topic 100, which carries the button, is not among the printed ones: the macro goes through its
  // three sections and then returns to it.
  EXPECT_EQ(Printed(), (std::vector<std::string>{"101", "102", "103"}));
  EXPECT_EQ(hv::State().context, 100) << "back at the return context";

  // The library came from the directory WINHELP.INI names.
  char path[128] = "";
  // This works only after the click, since the viewer loads a library at the first call of one of
  // its routines and not when the routine is registered.
  GetModuleFileName(GetModuleHandle("MRVHELPX"), path, sizeof path);
  EXPECT_STREQ(path, "C:\\MERVOAPP\\HELP\\MRVHELPX.DLL");

  std::ifstream in(hv::PrintLogPath(), std::ios::binary);
  std::string first, second, third;
  // Reading with getline strips the LF alone, so the CR left in each expected string shows that
  // the log has CR LF line ends.
  std::getline(in, first), std::getline(in, second), std::getline(in, third);
  EXPECT_EQ(first, "[topic]\r");
  EXPECT_EQ(second, "file=C:\\KINOGLYPH\\PROV.HLP\r");
  EXPECT_EQ(third, "context=101\r");
}

TEST_F(ViewerTest, CancelPrintsNothingAndTheTopicStays) {
  Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 100);
  win16::user::AnswerNextBox(IDCANCEL);
  Click(hv::Button("Skriv ut kapitlet"));
  // Shows that the box did open and took the Cancel; without this, an empty log could also mean
  // that the click missed the button.
  EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(hv::State().context, 100);
}

TEST_F(ViewerTest, MacrosRunInTheViewerDirectly) {
  Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTENTS, 0);
  EXPECT_EQ(hv::State().context, 1);
  // A true result says no more than that the macro was posted to the viewer, so its effect is
  // checked through the log and the state. The three calls run in order: show 102, print it,
  // return to contents topic 1.
  ASSERT_TRUE(hv::RunMacro("JumpContext(102); Print(); Contents()"));
  EXPECT_EQ(Printed(), (std::vector<std::string>{"102"}));
  EXPECT_EQ(hv::State().context, 1);
}

TEST_F(ViewerTest, TheHeightRoutinesShrinkAndRestoreTheHelpWindow) {
  Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 1);
  hv::ViewerState s = hv::State();
  RECT full, topic;
  GetWindowRect(s.window, &full);
  GetWindowRect(s.topicWindow, &topic);
  // With a topic area of no height the comparison below would hold even if nothing had shrunk.
  ASSERT_GT(topic.bottom - topic.top, 0);
  // Only ToggleHeight is registered here. SmallHeight must already be in the viewer's table, put
  // there by a macro of the open file. The variable hwndContext passes the topic window's handle.
  ASSERT_TRUE(hv::RunMacro("RegisterRoutine(\"MRVHELPX\", \"ToggleHeight\", \"u\"); SmallHeight(hwndContext)"));
  RECT small;
  GetWindowRect(s.window, &small);
  // The window loses exactly the height of its topic area: a window 450 high with a topic area of
  // 390 has to end up 60 high.
  EXPECT_EQ(small.bottom - small.top, (full.bottom - full.top) - (topic.bottom - topic.top));
  GetWindowRect(s.topicWindow, &topic);
  EXPECT_EQ(topic.bottom - topic.top, 0) << "the topic area is gone";
  ASSERT_TRUE(hv::RunMacro("ToggleHeight(hwndContext)"));
  RECT back;
  GetWindowRect(s.window, &back);
  EXPECT_EQ(back.bottom - back.top, full.bottom - full.top);
  EXPECT_EQ(back.left, full.left);
  EXPECT_EQ(back.right, full.right);
}

TEST_F(ViewerTest, TheSearchTakesTheKeyAndShowsTheChosenTopic) {
  Caller* c = Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 1);
  std::vector<std::string> listed;
  std::string key;
  win16::user::QueueDialogAnswer([&](HWND box) {
    char s[128];
    // 100 and 101 are the key field and the list of the viewer's search dialog. The buffer also
    // receives the titles from LB_GETTEXT, which takes no length, so it must be larger than the
    // longest title.
    GetDlgItemText(box, 100, s, sizeof s);
    key = s;
    HWND list = GetDlgItem(box, 101);
    for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s));
      listed.push_back(s);
    }
    win16::user::ClickDlgItem(box, IDOK);
  });
  static char kKey[] = "and";
  // For this command the data argument is a far address, which the viewer's TextAt turns back into
  // a pointer. The buffer is static so that it stays in place while the other task reads it.
  AskAgain(c, HELP_PARTIALKEY, win16::kernel::FarAddressOf(kKey));
  EXPECT_EQ(key, "and");
  EXPECT_EQ(listed, (std::vector<std::string>{"Andra avsnittet"}));
  EXPECT_EQ(hv::State().context, 102);
}

TEST_F(ViewerTest, HelpQuitFromTheLastCallerEndsTheViewer) {
  Caller* a = Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 1);
  Caller* b = Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 101);
  EXPECT_EQ(hv::State().context, 101);
  // Takes the first window off the viewer's set of callers. The second is still in it, so the help
  // window stays until that one quits too.
  AskAgain(a, HELP_QUIT, 0);
  EXPECT_NE(hv::State().window, 0);
  AskAgain(b, HELP_QUIT, 0);
  EXPECT_EQ(hv::State().window, 0);
  // State reports what the viewer remembers; this asks the window system itself.
  EXPECT_EQ(FindWindow(hv::kWindowClass, nullptr), 0);
}

TEST_F(ViewerTest, AMissingFileShowsNothingAndTheViewerGoesAway) {
  size_t boxes = win16::user::MessageBoxLog().size();
  Ask("C:\\KINOGLYPH\\SAKNAS.HLP", HELP_CONTEXT, 1);
  EXPECT_EQ(hv::State().window, 0);
  // The viewer has ended by now, and the message can still be read because ViewerMain carries the
  // error over when it clears its state.
  EXPECT_NE(hv::State().error.find("SAKNAS.HLP"), std::string::npos);
  EXPECT_EQ(win16::user::MessageBoxLog().size(), boxes);
  ASSERT_EQ(win16::user::HelpLog().size(), 1u);
}

TEST_F(ViewerTest, ARoutineRegisteredWithOtherArgumentsIsRefused) {
  Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 1);
  // The refusal comes as a message box inside the viewer's task, so its answer has to be waiting
  // before the macro runs.
  win16::user::AnswerNextBox(IDOK);
  // One argument for one type letter, and a string for S, pass the viewer's own checks. The
  // mismatch with the routine's real arguments is found later, when CallRoutine is about to make
  // the call.
  hv::RunMacro("RegisterRoutine(\"MRVHELPX\", \"SmallHeight\", \"S\"); SmallHeight(\"x\")");
  ASSERT_FALSE(win16::user::MessageBoxLog().empty());
  EXPECT_NE(win16::user::MessageBoxLog().back().text.find("andra argument"), std::string::npos);
  EXPECT_NE(hv::State().window, 0);
}

TEST_F(ViewerTest, AHelpFileFoundThroughWinhelpIni) {
  session.WriteFile("C:\\MERVOAPP\\HELP\\MRVSUPPT.HLP", ".help 1\r\n.topic 5 Gemensamt\r\nText\r\n");
  WritePrivateProfileString("FILES", "mrvsuppt.hlp", "C:\\MERVOAPP\\HELP", "WINHELP.INI");
  // The bare name in lower case is joined to the directory from the ini file and then put in upper
  // case, which is why the state shows a different spelling.
  Ask("mrvsuppt.hlp", HELP_CONTEXT, 5);
  EXPECT_EQ(hv::State().file, "C:\\MERVOAPP\\HELP\\MRVSUPPT.HLP");
  EXPECT_EQ(hv::State().title, "Gemensamt");
}

}  // namespace

namespace {

std::string Dist(const char* name) {
  std::ifstream in(std::string(WIN16_SOURCE_DIR) + "/setup/dist/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped help files: mrvsuppt.hlp's button prints its chapter
// through MRVHELPX, MRVPOST3.HLP holds the mail dialogs' topics, and
// KGMAKER's contents come up for its help index.
TEST_F(ViewerTest, TheSharedHelpPrintsItsChapter) {
  session.WriteFile("C:\\MERVOAPP\\HELP\\MRVSUPPT.HLP", Dist("mrvsuppt.hlp"));
  WritePrivateProfileString("FILES", "mrvsuppt.hlp", "C:\\MERVOAPP\\HELP", "WINHELP.INI");
  Ask("mrvsuppt.hlp", HELP_CONTENTS, 0);
  ASSERT_TRUE(hv::State().visible) << hv::State().error;
  win16::user::AnswerNextBox(IDOK);
  Click(hv::Button("Skriv ut kapitel"));
  EXPECT_EQ(Printed(), (std::vector<std::string>{"10", "20", "30", "40"}));
  EXPECT_EQ(hv::State().context, 1);
  // Counted after the print box has been answered, so a complaint from one of the three buttons
  // below would show up as a higher number.
  size_t boxes = win16::user::MessageBoxLog().size();
  Click(hv::Button("Liten/stor"));
  Click(hv::Button("Liten/stor"));
  Click(hv::Button("Tillbaka"));
  EXPECT_EQ(win16::user::MessageBoxLog().size(), boxes) << "every routine it registers fits";
}

TEST_F(ViewerTest, TheMailHelpHasItsDialogsTopics) {
  session.WriteFile("C:\\WINDOWS\\MRVPOST3.HLP", Dist("MRVPOST3.HLP"));
  // Context 0 is a valid topic number; the viewer uses -1 for "no topic". The bare file name has
  // no ini entry here and is found in the Windows directory.
  for (LONG context : {0, 1, 2}) {
    Ask("MRVPOST3.HLP", HELP_CONTEXT, static_cast<DWORD>(context));
    EXPECT_EQ(hv::State().context, context);
    EXPECT_FALSE(hv::State().title.empty());
  }
}

TEST_F(ViewerTest, KinoglyphsHelpIndexShowsItsContents) {
  session.WriteFile("C:\\KINOGLYPH\\KGMAKER.HLP", Dist("kgmaker.hlp"));
  // HELP_INDEX has the same value as HELP_CONTENTS, so the viewer needs no case of its own for it.
  Ask("C:\\KINOGLYPH\\KGMAKER.HLP", HELP_INDEX, 0);
  EXPECT_EQ(hv::State().context, 1);
  for (LONG context : {1000, 1040, 1060, 1080, 1105, 1180, 1200, 1220, 1235, 1245, 1249, 1330, 1340, 1495}) {
    // From the second request on the file is open already, so Open returns at once and just the
    // topic changes. Each round also adds another caller window.
    Ask("C:\\KINOGLYPH\\KGMAKER.HLP", HELP_CONTEXT, static_cast<DWORD>(context));
    EXPECT_EQ(hv::State().context, context);
  }
}

}  // namespace

namespace {

TEST_F(ViewerTest, PrintingGoesToTheFileTheSessionsOptionsName) {
  EXPECT_EQ(hv::PrintLogPath(), session.Host("C:\\TEMP\\HLPPRINT.LOG"));
  win16::host::Options options;
  // The second session shares the first one's drive C, so the help file written by SetUp is there
  // for it to open.
  options.driveC = session.DriveC();
  options.virtualClock = true;
  options.helpPrintLog = session.Root() + "/prints.log";
  win16::host::Session host(options);
  EXPECT_EQ(hv::PrintLogPath(), options.helpPrintLog);
  Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 103);
  ASSERT_TRUE(hv::RunMacro("Print()"));
  EXPECT_EQ(Printed(), (std::vector<std::string>{"103"}));
  std::ifstream in(options.helpPrintLog, std::ios::binary);
  EXPECT_TRUE(in.good());
}

}  // namespace

namespace {

// A request block written byte by byte in its layout reaches the viewer
// as WinHelp's own would.
TEST_F(ViewerTest, ARequestBlockInItsLayoutIsServed) {
  Ask("C:\\KINOGLYPH\\PROV.HLP", HELP_CONTEXT, 1);
  const char file[] = "C:\\KINOGLYPH\\PROV.HLP";
  const char macro[] = "JumpContext(102)";
  // The words are low byte first: 2, 1 is command 0x0102, HELP_COMMAND. Offset 10 holds 14, the
  // place of the file name right after the header. With its closing zero the name takes 22 bytes,
  // so the macro starts at 36; its 17 bytes bring the total at offset 0 to 53.
  std::vector<BYTE> b = {0, 0, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0};
  b.insert(b.end(), file, file + sizeof file);
  b[12] = static_cast<BYTE>(b.size());
  b.insert(b.end(), macro, macro + sizeof macro);
  b[0] = static_cast<BYTE>(b.size());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, static_cast<DWORD>(b.size()));
  std::memcpy(GlobalLock(block), b.data(), b.size());
  GlobalUnlock(block);
  HWND viewer = FindWindow(hv::kWindowClass, nullptr);
  ASSERT_NE(viewer, 0);
  EXPECT_TRUE(SendMessage(viewer, RegisterWindowMessage(hv::kRequestMessage), 0, MAKELPARAM(block, 0)));
  // The block may go as soon as SendMessage returns, because the viewer has copied the strings out
  // of it. The request itself is served later, from a posted message, hence the run until idle.
  GlobalFree(block);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(hv::State().context, 102);

  // One whose offsets run past its end is refused.
  std::vector<BYTE> bad = {200, 0, 0x01, 0, 5, 0, 0, 0, 0, 0, 14, 0, 0, 0};
  block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bad.size()));
  std::memcpy(GlobalLock(block), bad.data(), bad.size());
  GlobalUnlock(block);
  // The first word claims 200 bytes while the block was allocated with 14, so the request is
  // turned down before any offset is used.
  EXPECT_FALSE(SendMessage(viewer, RegisterWindowMessage(hv::kRequestMessage), 0, MAKELPARAM(block, 0)));
  GlobalFree(block);
}

}  // namespace
