// The Program Manager stand-in in a session: started by WinExec, talked to
// by a program through raw DDE, keeping its groups in group files and
// PROGMAN.INI, refusing or ignoring commands when a test says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "group_file.h"
#include "session_fixture.h"
#include "win16.h"
#include "win16/progman.h"
#include "win16/task.h"

namespace {

namespace pm = win16::progman;

// A status word comes from LOWORD and lies in 0 to 65535, so -1 cannot be mistaken for one.
constexpr int kNoAnswer = -1;

// A program that opens a conversation with Program Manager and sends it
// commands one by one, noting each answer's status word.
struct Talk {
  // The answers line up with the commands by index; a command that got no status in time has
  // kNoAnswer in its place.
  std::vector<std::string> commands;
  HWND server = 0;
  std::string ackApplication, ackTopic;
  std::vector<int> answers;
  bool terminated = false;
};

// ClientProc and the task body receive no context argument, so they reach the running conversation
// through this pointer. Run must set it before it starts the task.
Talk* g_talk = nullptr;
int g_lastStatus = kNoAnswer;

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DDE_ACK) {
    // The same message answers both WM_DDE_INITIATE and WM_DDE_EXECUTE, with different meanings of
    // lParam. While server is still 0 it must be the first kind, carrying the server's window and
    // two atoms; after that the low word is a status.
    if (!g_talk->server) {
      g_talk->server = static_cast<HWND>(wParam);
      char name[32] = {};
      GlobalGetAtomName(LOWORD(lParam), name, sizeof name);
      g_talk->ackApplication = name;
      GlobalGetAtomName(HIWORD(lParam), name, sizeof name);
      g_talk->ackTopic = name;
      // By the DDE protocol the receiver of this first answer deletes its atoms, once the names
      // have been copied out.
      GlobalDeleteAtom(LOWORD(lParam));
      GlobalDeleteAtom(HIWORD(lParam));
    } else {
      g_lastStatus = LOWORD(lParam);
    }
    return 0;
  }
  if (msg == WM_DDE_TERMINATE) {
    g_talk->terminated = true;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ProgmanTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = &ClientProc;
    wc.lpszClassName = "TALKER";
    RegisterClass(&wc);
  }
  void TearDown() override {
    // Ends a Program Manager that a test left running, so the next test can start its own. After a
    // test that exits it there is no window and nothing is posted.
    if (HWND w = FindWindow(pm::kWindowClass, nullptr)) PostMessage(w, WM_CLOSE, 0, 0);
    win16::kernel::RunUntilIdle();
  }

  void StartProgman() {
    // WinExec reports success with a value above 32; smaller ones are error codes.
    ASSERT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 32);
    win16::kernel::RunUntilIdle();
    ASSERT_TRUE(pm::IsRunning());
  }

  // Runs one whole conversation in a task of its own and returns what it noted. The record is
  // static so that g_talk still points at a live object after the return, and it is cleared first
  // so that no server or answer carries over from an earlier call.
  Talk Run(std::vector<std::string> commands) {
    static Talk talk;
    talk = Talk{};
    talk.commands = std::move(commands);
    g_talk = &talk;
    win16::kernel::StartTask("TALKER", 0, [] {
      HWND me = CreateWindow("TALKER", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
      ATOM atom = GlobalAddAtom("PROGMAN");
      // Sent, not posted: the server has handled the message when the call returns, so its window
      // can be noted before the loop below posts to it. One atom serves as both application and
      // topic.
      SendMessage(FindWindow("PROGMAN", nullptr), WM_DDE_INITIATE, me, MAKELPARAM(atom, atom));
      GlobalDeleteAtom(atom);
      for (const std::string& c : g_talk->commands) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(c.size() + 1));
        lstrcpy(static_cast<char*>(GlobalLock(block)), c.c_str());
        GlobalUnlock(block);
        // Must be cleared before posting, or the status of the previous command would end the wait
        // at once and be recorded twice.
        g_lastStatus = kNoAnswer;
        PostMessage(g_talk->server, WM_DDE_EXECUTE, me, MAKELPARAM(0, block));
        MSG m;
        // The wait is bounded and PeekMessage does not block, so a command that is deliberately
        // left unanswered ends as kNoAnswer instead of hanging the test.
        for (int turn = 0; turn < 200 && g_lastStatus == kNoAnswer; ++turn)
          if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        g_talk->answers.push_back(g_lastStatus);
        // Freed only after the wait, since the server reads the command from this block.
        GlobalFree(block);
      }
      MSG m;
      // Keeps the window alive for messages that follow the last status, such as the
      // WM_DDE_TERMINATE that comes when Program Manager exits.
      for (int turn = 0; turn < 50; ++turn)
        if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      DestroyWindow(me);
      return 0;
    });
    win16::kernel::RunUntilIdle();
    return talk;
  }

  // A missing key gives an empty string, which the tests use to show that no further group was
  // listed.
  std::string Ini(const char* key) {
    char value[128] = {};
    GetPrivateProfileString("Groups", key, "", value, sizeof value, "PROGMAN.INI");
    return value;
  }
  pm::Group ReadBack(const std::string& dosPath) {
    pm::Group g;
    // An unreadable file is reported with its path, but the test goes on with whatever the group
    // then holds.
    EXPECT_TRUE(pm::ReadGroupFile(session.ReadFile(dosPath), &g)) << dosPath;
    return g;
  }
};

TEST_F(ProgmanTest, MakesGroupsAndItemsInRealGroupFiles) {
  StartProgman();
  // Quotes protect the comma and the parenthesis inside the group name. The last command has the
  // same characters unquoted and is the one refused.
  Talk t = Run({"[creategroup(\"Spel, mm)\",\"C:\\WINDOWS\\SPEL.GRP\")]",
                "[additem(\"C:\\WINDOWS\\SOL.EXE\",\"Patiens\",\"C:\\WINDOWS\\SOL.EXE\",0)]",
                "[additem(C:\\WINDOWS\\WRITE.EXE C:\\A.WRI)]", "[creategroup(Annat)]", "[creategroup(spel, mm))]"});
  EXPECT_EQ(t.ackApplication, "PROGMAN");
  EXPECT_EQ(t.ackTopic, "PROGMAN");
  // 0x8000 is the DDE acknowledge bit, set when a command was carried out; 0 is a refusal.
  EXPECT_EQ(t.answers, (std::vector<int>{0x8000, 0x8000, 0x8000, 0x8000, 0}));
  EXPECT_EQ(Ini("Group1"), "C:\\WINDOWS\\SPEL.GRP");
  EXPECT_EQ(Ini("Group2"), "C:\\WINDOWS\\ANNAT.GRP");
  pm::Group spel = ReadBack("C:\\WINDOWS\\SPEL.GRP");
  EXPECT_EQ(spel.name, "Spel, mm)");
  ASSERT_EQ(spel.items.size(), 2u);
  EXPECT_EQ(spel.items[0].title, "Patiens");
  EXPECT_EQ(spel.items[1].command, "C:\\WINDOWS\\WRITE.EXE C:\\A.WRI");
  // Without a title and an icon, the program names both.
  EXPECT_EQ(spel.items[1].title, "WRITE");
  EXPECT_EQ(spel.items[1].iconPath, "C:\\WINDOWS\\WRITE.EXE");
  EXPECT_EQ(ReadBack("C:\\WINDOWS\\ANNAT.GRP").items.size(), 0u);
  // The log counts refused commands too: five were sent and four accepted.
  EXPECT_EQ(pm::ExecuteLog().size(), 5u);
}

TEST_F(ProgmanTest, AGroupOfTheSameNameBecomesCurrentAndStartReadsGroupsBack) {
  StartProgman();
  // SPEL matches Spel without regard to case, so the third command creates nothing and makes the
  // first group current again. X.EXE therefore goes into Spel and not into Annat.
  Run({"[creategroup(Spel)]", "[creategroup(Annat)]", "[creategroup(SPEL)]", "[additem(X.EXE)]",
       "[exitprogman(1)]"});
  win16::kernel::RunUntilIdle();
  EXPECT_FALSE(pm::IsRunning());
  EXPECT_EQ(Ini("Group3"), "");
  // The first instance has ended, so the groups checked below must come from PROGMAN.INI and the
  // group files.
  StartProgman();
  std::vector<pm::Group> groups = pm::Groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "Spel");
  ASSERT_EQ(groups[0].items.size(), 1u);
  EXPECT_EQ(groups[0].items[0].command, "X.EXE");
  EXPECT_EQ(groups[1].items.size(), 0u);
}

TEST_F(ProgmanTest, ExitEndsTheConversationAndTheProgram) {
  StartProgman();
  Talk t = Run({"[exitprogman(1)]"});
  EXPECT_EQ(t.answers, (std::vector<int>{0x8000}));
  EXPECT_TRUE(t.terminated);
  EXPECT_FALSE(pm::IsRunning());
  EXPECT_FALSE(FindWindow(pm::kWindowClass, nullptr));
}

TEST_F(ProgmanTest, RefusesOrIgnoresCommandsAsTheTestSays) {
  StartProgman();
  pm::SetAnswer("additem", pm::Answer::Refuse);
  pm::SetAnswer("exitprogman", pm::Answer::Silent);
  Talk t = Run({"[creategroup(Spel)]", "[additem(X.EXE)]", "[additem(Y.EXE)]", "[exitprogman(1)]",
                "[nosuchcommand]", "no command at all"});
  // The silenced exit gives no status and does not end the program, while an unknown command and a
  // text without brackets are both refused with 0.
  EXPECT_EQ(t.answers, (std::vector<int>{0x8000, 0, 0, kNoAnswer, 0, 0}));
  EXPECT_TRUE(pm::IsRunning());
  EXPECT_EQ(ReadBack("C:\\WINDOWS\\SPEL.GRP").items.size(), 0u);
  pm::ResetAnswers();
  // Two commands in one string are carried out in order and share a single answer.
  t = Run({"[creategroup(Spel)][additem(X.EXE)]"});
  EXPECT_EQ(t.answers, (std::vector<int>{0x8000}));
  EXPECT_EQ(ReadBack("C:\\WINDOWS\\SPEL.GRP").items.size(), 1u);
}

TEST_F(ProgmanTest, NewGroupFilesTakeDosNamesOfTheGroupName) {
  StartProgman();
  // Dropping the blank, colon and asterisk from "A b:c*" and raising the case gives ABC. That file
  // name is already taken, so a digit is added: ABC1. A name with no usable characters falls back
  // to GROUP.
  session.WriteFile("C:\\WINDOWS\\ABC.GRP", "not a group");
  Talk t = Run({"[creategroup(\"A b:c*\")]", "[creategroup(\"?? ??\")]"});
  EXPECT_EQ(t.answers, (std::vector<int>{0x8000, 0x8000}));
  EXPECT_EQ(Ini("Group1"), "C:\\WINDOWS\\ABC1.GRP");
  EXPECT_EQ(Ini("Group2"), "C:\\WINDOWS\\GROUP.GRP");
}

}  // namespace
