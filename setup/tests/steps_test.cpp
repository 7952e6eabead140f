// The steps of the installer one at a time: the welcome step jumps to the
// step under test after preparing the application, and the steps after it
// are stand-ins that note what the application holds and end the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include <framework/app.h>
#include <usernames/records.h>
#include <win16.h>
#include <win16/dialogs.h>
#include <win16/drives.h>
#include <win16/faults.h>
#include <win16/progman.h>
#include <win16/task.h>
#include <win16/toolhelp.h>

#include "complete_dlg.h"
#include "group_file_reader.h"
#include "progman_dde.h"
#include "progman_group_dlg.h"
#include "progman_icons_dlg.h"
#include "program.h"
#include "resources/setup_ids.h"
#include "session_fixture.h"
#include "setup_app.h"
#include "setup_steps.h"
#include "user_info_dlg.h"
#include "user_name_library.h"

namespace {

using win16::user::MessageBoxLog;
namespace pm = win16::progman;

// The starting values 0xFFFF and 9 match no outcome or flag expected in these tests, so a field
// that no recorder filled in stands out. Each recorder overwrites the fields, while the step list
// grows; after a run they hold what the last recorder saw.
struct Seen {
  std::vector<WORD> steps;
  WORD outcome = 0xFFFF;
  std::string groupName, groupFile, user, company;
  WORD mainIcon = 9, playerIcon = 9, installUserNames = 9;
};
Seen g_seen;
// Read by the welcome recorder inside the installer's task, so both this and the preparation must
// be set before the program starts.
WORD g_first = 0;
std::function<void(CKGSetupApp&)> g_prepare;

// A step without a window: notes the application's state and ends the run.
class Recorder : public CEDialog {
 public:
  // All the work happens while the step is being created, so the notes show the application as the
  // previous step left it. STEP_NEXT is posted, not sent, so that the frame handles it only after
  // this constructor has returned.
  explicit Recorder(WORD self) : CEDialog(0) {
    CKGSetupApp* app = GetSetupApp();
    g_seen.steps.push_back(self);
    g_seen.outcome = app->GetTransferOutcome();
    g_seen.groupName = app->GetGroupName();
    g_seen.groupFile = app->GetGroupFile();
    g_seen.user = app->GetUserName();
    g_seen.company = app->GetCompanyName();
    g_seen.mainIcon = app->GetMainIconFlag();
    g_seen.playerIcon = app->GetPlayerIconFlag();
    g_seen.installUserNames = app->GetInstallUserNames();
    app->SetNextStep(self == kStepWelcome ? g_first : kStepNone);
    // Runs after the notes are taken, so the welcome entry shows the application before
    // preparation; whatever the test sets is first seen by the step under test.
    if (self == kStepWelcome && g_prepare) g_prepare(*app);
    ::PostMessage(SetupFrameWindow(), WM_COMMAND, STEP_NEXT, 0);
  }
};
// Gives each step id a function of its own, whose address can serve as that step's factory.
template <WORD id>
CEDialog* Record() {
  return new Recorder(id);
}

// Runs the real installer with one real step in the middle. Run() starts it, Step() and Press()
// work the dialog, RunToEnd() lets time pass where a step waits, and the recorders leave their
// findings in g_seen for the test to compare.
class StepsTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    win16::dos::MapDrive('A', KGSETUP_DIST);
    setup::RegisterProgram();
    g_seen = Seen{};
    g_prepare = nullptr;
    MessageBoxLog().clear();
  }
  void TearDown() override {
    // A test that failed halfway may leave the installer waiting in a step. The frame is asked to
    // close up to ten times, and the loop stops as soon as the application object is gone.
    for (int i = 0; i < 10 && GetSetupApp(); ++i) {
      if (CWnd* frame = AfxGetMainWnd()) ::PostMessage(frame->m_hWnd, WM_CLOSE, 0, 0);
      win16::kernel::RunUntilIdle();
    }
    // Program Manager is a program of its own and can outlive the installer, so it is closed
    // separately.
    if (HWND progman = FindWindow(pm::kWindowClass, nullptr)) PostMessage(progman, WM_CLOSE, 0, 0);
    win16::kernel::RunUntilIdle();
    for (auto [id, factory] : saved_) SetStepFactory(id, factory);
    win16::user::ClearDialogAnswers();
    win16::faults::SetFreeDiskSpace(0);
    pm::ResetAnswers();
  }
  void StandIn(WORD id, StepFactory f) { saved_.push_back({id, SetStepFactory(id, f)}); }
  // Starts the installer at the step; the steps given end the run.
  void Run(WORD first, std::initializer_list<std::pair<WORD, StepFactory>> after,
           std::function<void(CKGSetupApp&)> prepare = nullptr) {
    g_first = first;
    g_prepare = std::move(prepare);
    StandIn(kStepWelcome, &Record<kStepWelcome>);
    for (auto [id, f] : after) StandIn(id, f);
    // When the program does not start, this assertion leaves only Run(), not the test that called
    // it; callers find out from their own checks on the step or on g_seen.
    ASSERT_GT(WinExec("A:\\KGSETUP.EXE", SW_SHOWNORMAL), 32);
    win16::kernel::RunUntilIdle();
  }
  template <class Dialog>
  static Dialog* Step() {
    CKGSetupApp* app = GetSetupApp();
    // Null means either that the installer has ended or that another step is current, so a null
    // check in a test also tells which step was reached.
    return app ? dynamic_cast<Dialog*>(app->GetCurrentStep()) : nullptr;
  }
  void Press(int id) {
    // Needs a running installer whose current step has a window. The message is queued and then
    // worked off, so on return the step has reacted and may already be gone.
    PostMessage(GetSetupApp()->GetCurrentStep()->m_hWnd, WM_COMMAND, id, 0);
    win16::kernel::RunUntilIdle();
  }
  // Runs the clock until the installer ends; false when it did not.
  bool RunToEnd(DWORD maxMs = 200000) {
    // Time here is the session's clock, moved by half a second a round, so waits and timeouts pass
    // without real delay. The default limit allows 400 rounds.
    for (DWORD t = 0; t < maxMs && GetSetupApp(); t += 500) {
      win16::clock::Advance(500);
      win16::kernel::RunUntilIdle();
    }
    return GetSetupApp() == nullptr;
  }
  std::string Text(HWND d, int id) {
    char t[512] = {};
    GetDlgItemText(d, id, t, sizeof t);
    return t;
  }

 private:
  std::vector<std::pair<WORD, StepFactory>> saved_;
};

// ---- Group files laid out by hand -------------------------------------------------

std::string GroupBytes(const std::string& name, const std::vector<std::string>& commands) {
  // Writes a 16-bit value with the low byte first: 0x0126 becomes 26 01.
  auto put = [](std::string& b, size_t at, size_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  size_t n = commands.size() + 1;  // and one empty slot at the end
  // A header of 34 bytes, one two-byte offset per slot, then 24 bytes per item; the strings are
  // appended behind. With one command there are two slots, so the item starts at 38 and the
  // strings at 62.
  std::string b(34 + 2 * n + 24 * commands.size(), '\0');
  b.replace(0, 4, "PMCC");
  put(b, 32, n);
  // Returns the offset at which the string begins, taken before the buffer grows. Offsets stay
  // right when the buffer moves, as a pointer would not.
  auto text = [&b](const std::string& s) {
    size_t at = b.size();
    b += s;
    b.push_back('\0');
    return at;
  };
  // Each item points to its title at 18, its command at 20 and an empty string at 22. The last
  // slot is not filled in and keeps offset 0, which marks it as empty.
  for (size_t i = 0; i < commands.size(); ++i) {
    size_t item = 34 + 2 * n + 24 * i;
    put(b, 34 + 2 * i, item);
    put(b, item + 18, text("Titel"));
    put(b, item + 20, text(commands[i]));
    put(b, item + 22, text(""));
  }
  // The name goes in last, behind all item strings; the header finds it through the offset at 22.
  put(b, 22, text(name));
  return b;
}

// ---- The group-file reader ------------------------------------------------------

class ReaderTest : public win16::testing::SessionTest {
 protected:
  // A group counts only when PROGMAN.INI lists its file, so both the file and its entry are
  // written.
  void Group(const char* key, const char* file, const std::string& bytes) {
    session.WriteFile(file, bytes);
    WritePrivateProfileString("Groups", key, file, "PROGMAN.INI");
  }
};

TEST_F(ReaderTest, ListsTheGroupsThatAreGroupFilesAndSelectsTheDefault) {
  Group("Group1", "C:\\WINDOWS\\SPEL.GRP", GroupBytes("Spel", {"SOL.EXE"}));
  Group("Group2", "C:\\WINDOWS\\MA.GRP", GroupBytes("Mervo Applications", {}));
  // A whole and valid group file except for its signature, so that the signature alone can be the
  // reason for leaving it out.
  Group("Group3", "C:\\WINDOWS\\NOT.GRP", "PMCD" + GroupBytes("Annat", {}).substr(4));
  std::string outside = GroupBytes("Borta", {});
  // This file is 42 bytes long with its name at 36; the change moves the name's offset to 240.
  outside[22] = static_cast<char>(0xF0);  // the name lies past the end
  Group("Group4", "C:\\WINDOWS\\OUT.GRP", outside);
  WritePrivateProfileString("Groups", "Group5", "C:\\WINDOWS\\GONE.GRP", "PROGMAN.INI");
  WritePrivateProfileString("Groups", "Group6", "", "PROGMAN.INI");
  auto fill = [](CKGGroupFileReader& reader, std::vector<std::string>* items, std::vector<std::string>* paths) {
    // CBS_SORT puts the names in alphabetical order, so the expected lists do not follow the
    // numbering of the groups: Spel is Group1 but comes second.
    HWND combo = CreateWindow("COMBOBOX", "", CBS_DROPDOWN | CBS_SORT, 0, 0, 200, 100, 0, 0, 0, nullptr);
    reader.FillGroupList("PROGMAN.INI", "Groups", 0, combo);
    for (LRESULT i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
      char text[100] = {};
      SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items->push_back(text);
      CString* path = CKGGroupFileReader::PathOfItemData(static_cast<DWORD>(SendMessage(combo, CB_GETITEMDATA, i, 0)));
      // The question mark keeps an entry without a path object apart from one whose path is empty,
      // which is what a default group without a file has.
      paths->push_back(path ? static_cast<LPCSTR>(*path) : "?");
    }
    return SendMessage(combo, CB_GETCURSEL, 0, 0);
  };
  CKGGroupFileReader reader;
  std::vector<std::string> items, paths;
  EXPECT_EQ(fill(reader, &items, &paths), 0);
  EXPECT_EQ(items, (std::vector<std::string>{"Mervo Applications", "Spel"}));
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\WINDOWS\\MA.GRP", "C:\\WINDOWS\\SPEL.GRP"}));
  EXPECT_EQ(reader.GetDefaultIndex(), 0);
  // Without a group of its name the default is added with no file.
  WritePrivateProfileString("Groups", "Group2", nullptr, "PROGMAN.INI");
  // A fresh reader starts without the default index found by the first one.
  CKGGroupFileReader again;
  items.clear();
  paths.clear();
  EXPECT_EQ(fill(again, &items, &paths), 0);
  EXPECT_EQ(items, (std::vector<std::string>{"Mervo Applications", "Spel"}));
  EXPECT_EQ(paths, (std::vector<std::string>{"", "C:\\WINDOWS\\SPEL.GRP"}));
  // The added entry is selected in the list, at 0, but the reader reports -1 as no group file
  // stands behind it.
  EXPECT_EQ(again.GetDefaultIndex(), -1);
}

TEST_F(ReaderTest, FindsAProgramOnlyInItsOwnGroupFile) {
  WritePrivateProfileString("Groups", "Group1", "", "PROGMAN.INI");
  // Listed ahead of ABC.GRP and ending in the same letters. A search that compared only the end of
  // the path would open this file for "Abc.GRP" and wrongly find KGMAKER.EXE there.
  Group("Group2", "C:\\WINDOWS\\XABC.GRP", GroupBytes("X", {"C:\\KG\\KGMAKER.EXE"}));
  std::string bad = GroupBytes("Abc", {"C:\\KG\\KGVIEWER.EXE /x", "C:\\KG\\KGMAKER.EXE2", "C:\\KG\\SKIP.EXE"});
  // Four slots start at 34, so the third is at 38; its offset becomes 0xFFF0, far past the end.
  // The command text of SKIP.EXE is still in the file, which shows that items are reached through
  // their slots and not by searching the bytes.
  bad[34 + 2 * 2] = static_cast<char>(0xF0);  // the third item lies past the end
  bad[34 + 2 * 2 + 1] = static_cast<char>(0xFF);
  Group("Group3", "C:\\WINDOWS\\ABC.GRP", bad);
  struct Case {
    const char* program;
    const char* file;
    BOOL found;
  };
  const Case cases[] = {
      {"c:\\kg\\kgviewer.exe", "Abc.GRP", TRUE},        // case, and a blank after the path
      {"C:\\KG\\KGVIEWER.EXE", "C:\\WINDOWS\\ABC.GRP", TRUE},
      {"C:\\KG\\KGMAKER.EXE", "Abc.GRP", FALSE},        // only a longer name starts so
      {"C:\\KG\\KGMAKER.EXE", "XABC.GRP", TRUE},
      {"C:\\KG\\SKIP.EXE", "Abc.GRP", FALSE},           // its item is not in the file
      {"C:\\KG\\KGVIEWER.EXE", "", FALSE},
      {"C:\\KG\\KGVIEWER.EXE", "NONE.GRP", FALSE},
  };
  CKGGroupFileReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " in " + c.file);
    EXPECT_EQ(reader.HasItemForProgram("PROGMAN.INI", "Groups", c.program, c.file), c.found);
  }
}

// ---- Group file names and command arguments -------------------------------------

TEST_F(ReaderTest, NewGroupFilesAreNumberedUntilTheNameIsFree) {
  // Blanks, commas and quotes are dropped and the first eight characters kept. If that name is
  // taken, a full-length one has its last character replaced by 1, 2 and so on, while a short one
  // is filled up with zeros and counted from there: Abc, Abc00000, Abc00001. A name with nothing
  // usable becomes GROUP.
  struct Case {
    const char* group;
    std::vector<const char*> existing;
    const char* chosen;
  };
  const Case cases[] = {
      {"Mervo Till\xE4mpningar", {}, "C:\\WINDOWS\\MervoTil.GRP"},
      {"Mervo Till\xE4mpningar", {"MERVOTIL.GRP"}, "C:\\WINDOWS\\MervoTi1.GRP"},
      {"Mervo Till\xE4mpningar", {"MERVOTIL.GRP", "MERVOTI1.GRP", "MERVOTI2.GRP"}, "C:\\WINDOWS\\MervoTi3.GRP"},
      {"Ab c", {"ABC.GRP"}, "C:\\WINDOWS\\Abc00000.GRP"},
      {"Ab c", {"ABC.GRP", "ABC00000.GRP", "ABC00001.GRP"}, "C:\\WINDOWS\\Abc00002.GRP"},
      {"Spel, mm \"gamla\"", {}, "C:\\WINDOWS\\Spelmmga.GRP"},
      {"?*:.", {}, "C:\\WINDOWS\\GROUP.GRP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    // The existing files are in capitals and the chosen names are not, so a name counts as taken
    // whatever its case.
    for (const char* f : c.existing) session.WriteFile(std::string("C:\\WINDOWS\\") + f, "x");
    EXPECT_STREQ(MakeGroupFilePath("C:\\WINDOWS", c.group), c.chosen);
    // Several cases share a group name and differ only in the files present, so leftovers would
    // change the next result.
    for (const char* f : c.existing) std::filesystem::remove(session.Host(std::string("C:\\WINDOWS\\") + f));
  }
  // Inner quotes are dropped because they would end the argument early; commas, brackets and
  // parentheses may stay since the outer quotes enclose them.
  EXPECT_STREQ(QuoteDdeArgument("Spel, mm) \"x\"]"), "\"Spel, mm) x]\"");
}

// ---- Step 103 -------------------------------------------------------------------

TEST_F(StepsTest, IconChoicesSetTheFlagsAndTheGroup) {
  session.WriteFile("C:\\WINDOWS\\MT.GRP", GroupBytes("Mervo Till\xE4mpningar", {}));
  session.WriteFile("C:\\WINDOWS\\SPEL.GRP", GroupBytes("Spel", {}));
  WritePrivateProfileString("Groups", "Group1", "C:\\WINDOWS\\SPEL.GRP", "PROGMAN.INI");
  WritePrivateProfileString("Groups", "Group2", "C:\\WINDOWS\\MT.GRP", "PROGMAN.INI");
  struct Case {
    const char* what;
    bool main, player;
    const char* typed;  // keys typed into the group field, or null
    std::string name, file;
  };
  const std::string long85(85, 'g');
  // With no icon wanted, group and file both stay empty. A listed group is found whatever the
  // case, but its name is kept as typed; a new one has a name and no file, which leaves the choice
  // of file to a later step. The 85 characters are cut to 80.
  const Case cases[] = {
      {"both, the default group", true, true, nullptr, "Mervo Till\xE4mpningar", "C:\\WINDOWS\\MT.GRP"},
      {"player only", false, true, nullptr, "Mervo Till\xE4mpningar", "C:\\WINDOWS\\MT.GRP"},
      {"neither", false, false, nullptr, "", ""},
      {"a listed group typed in other case", true, false, "SPEL", "SPEL", "C:\\WINDOWS\\SPEL.GRP"},
      {"a new group", true, true, "Nya", "Nya", ""},
      {"a name too long", true, true, long85.c_str(), std::string(80, 'g'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_seen = Seen{};
    Run(kStepProgmanIcons, {{kStepTransfer, &Record<kStepTransfer>}});
    auto* d = Step<CKGProgmanIconsDlg>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(d->m_hWnd, IDC_MAIN_ICON), 1u);
    EXPECT_EQ(IsDlgButtonChecked(d->m_hWnd, IDC_PLAYER_ICON), 1u);
    CheckDlgButton(d->m_hWnd, IDC_MAIN_ICON, c.main);
    CheckDlgButton(d->m_hWnd, IDC_PLAYER_ICON, c.player);
    if (c.typed) {
      HWND edit = GetWindow(GetDlgItem(d->m_hWnd, IDC_GROUP_COMBO), GW_CHILD);
      // Selects all the text, so that the first key replaces the suggested group and is not added
      // to it.
      SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
      // Keys are sent one by one because a length limit on an edit field holds for typing, not for
      // text set by a program. The cast keeps characters above 0x7F from being sign-extended.
      for (const char* p = c.typed; *p; ++p) SendMessage(edit, WM_CHAR, static_cast<BYTE>(*p), 0);
      ASSERT_TRUE(edit);
    }
    Press(IDOK);
    ASSERT_EQ(g_seen.steps.back(), kStepTransfer);
    EXPECT_EQ(g_seen.mainIcon, c.main);
    EXPECT_EQ(g_seen.playerIcon, c.player);
    EXPECT_EQ(g_seen.groupName, c.name);
    EXPECT_EQ(g_seen.groupFile, c.file);
    win16::kernel::RunUntilIdle();
    // The next round can start only when this copy is gone, as a second copy ends at once.
    ASSERT_EQ(GetSetupApp(), nullptr);
  }
}

TEST_F(StepsTest, WithoutIconsTheSettingsGoStraightToTheEnd) {
  // The group step has a recorder too, so a wrong turn into it would appear in the list of steps.
  Run(kStepSettings, {{kStepProgmanGroup, &Record<kStepProgmanGroup>}, {kStepComplete, &Record<kStepComplete>}},
      [](CKGSetupApp& app) {
        // A root directory already ends in a backslash; the paths below must come out as
        // D:\KGMAKER.EXE, without a second one.
        app.SetProgramDir("D:\\");
        app.SetMainIconFlag(0);
        app.SetPlayerIconFlag(0);
      });
  EXPECT_EQ(g_seen.steps, (std::vector<WORD>{kStepWelcome, kStepComplete}));
  EXPECT_EQ(g_seen.outcome, 0);
  char value[128] = {};
  GetPrivateProfileString("Mervo Applications", "KINOGLYPH", "", value, sizeof value, "MERVO.INI");
  EXPECT_STREQ(value, "D:\\KGMAKER.EXE Mervo Kinoglyph 2.0");
  // Carries the buffer's size in and the value's length out, so it must be set before the call.
  LONG size = sizeof value;
  RegQueryValue(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\protocol\\StdFileEditing\\server", value, &size);
  EXPECT_STREQ(value, "D:\\KGMAKER.EXE");
  EXPECT_FALSE(pm::IsRunning());
  EXPECT_TRUE(pm::ExecuteLog().empty());
}

// The outcome goes in as 0 and must reach the last step as 3, for which that step tells the user
// that some files were not properly installed.
TEST_F(StepsTest, AFailedSettingsWriteIsNotReportedAsSuccess) {
  // A folder where the registration database should be: nothing is written.
  std::filesystem::create_directories(session.Host("C:\\WINDOWS\\REG.DAT"));
  Run(kStepSettings, {{kStepComplete, &Record<kStepComplete>}}, [](CKGSetupApp& app) {
    app.SetProgramDir("C:\\KGMAKER");
    app.SetMainIconFlag(0);
    app.SetPlayerIconFlag(0);
  });
  EXPECT_EQ(g_seen.steps.back(), kStepComplete);
  EXPECT_EQ(g_seen.outcome, 3);
}

// ---- Step 107 -------------------------------------------------------------------

class GroupStepTest : public StepsTest {
 protected:
  void RunGroup(const char* group, WORD main, WORD player, WORD outcome = 0) {
    static std::string name;
    static WORD m, p, o;
    name = group, m = main, p = player, o = outcome;
    Run(kStepProgmanGroup, {{kStepComplete, &Record<kStepComplete>}}, [](CKGSetupApp& app) {
      app.SetGroupName(name.c_str());
      // No file is given, so the group step has to make up a name for a new group file itself.
      app.SetGroupFile("");
      app.SetMainIconFlag(m);
      app.SetPlayerIconFlag(p);
      app.SetProgramDir("C:\\KGMAKER");
      app.SetWindowsDir("C:\\WINDOWS");
      app.SetTransferOutcome(o);
    });
    // The step may wait for Program Manager's answers, so the clock has to move before the
    // installer can end.
    ASSERT_TRUE(RunToEnd());
  }
};

TEST_F(GroupStepTest, AGroupNameWithCommandCharactersStaysOneArgument) {
  RunGroup("Spel, mm (gamla)]", 0, 1);
  EXPECT_EQ(g_seen.outcome, 0);
  // The application keeps the bare file name, while the command sent to Program Manager carries
  // the full path.
  EXPECT_EQ(g_seen.groupFile, "Spelmm(g.GRP");
  std::vector<std::string> log = pm::ExecuteLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "[creategroup(\"Spel, mm (gamla)]\",\"C:\\WINDOWS\\Spelmm(g.GRP\")]");
  // Only the player and the release notes.
  EXPECT_EQ(log[1], "[additem(\"C:\\KGMAKER\\KGVIEWER.EXE\",\"Mervo Kinoglyph Player\",\"C:\\KGMAKER\\KGVIEWER.EXE\",0)]");
  EXPECT_EQ(log[2],
            "[additem(\"C:\\WINDOWS\\write.exe C:\\KGMAKER\\relnotes.wri\",\"Produktinformation f\xF6r Mervo "
            "Kinoglyph\",\"C:\\WINDOWS\\write.exe\",0)]");
  EXPECT_EQ(log[3], "[exitprogman(1)]");
  CString read;
  // Reads the group file back, which shows that the name arrived whole and that its comma and
  // brackets were not taken for command syntax.
  ASSERT_TRUE(CKGGroupFileReader::ReadGroupName("C:\\WINDOWS\\SPELMM(G.GRP", read));
  EXPECT_STREQ(read, "Spel, mm (gamla)]");
  // The client window and its class are gone.
  EXPECT_FALSE(FindWindow(DDE_CLIENT_CLASS, nullptr));
}

TEST_F(GroupStepTest, ARefusedOrUnansweredCommandMeansAPartialInstallation) {
  struct Case {
    const char* command;
    pm::Answer answer;
    WORD before, after;
  };
  // A refusal or a missing answer turns 0 into 3, but an outcome of 2 from the transfer stays, so
  // the later, milder result does not hide it. The last case refuses nothing and shows that 0
  // survives a good run.
  const Case cases[] = {
      {"additem", pm::Answer::Refuse, 0, 3},
      {"creategroup", pm::Answer::Silent, 0, 3},
      {"additem", pm::Answer::Refuse, 2, 2},
      {"", pm::Answer::Carry, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.before));
    pm::ResetAnswers();
    pm::SetAnswer(c.command, c.answer);
    g_seen = Seen{};
    DWORD start = win16::clock::Now();
    RunGroup("Spel", 1, 1, c.before);
    EXPECT_EQ(g_seen.outcome, c.after);
    // A silent Program Manager holds each command for a minute at most.
    EXPECT_LT(win16::clock::Now() - start, 6u * 61000u);
    // A round with a failed command may leave Program Manager running; closing it gives the next
    // case a new one.
    if (HWND w = FindWindow(pm::kWindowClass, nullptr)) PostMessage(w, WM_CLOSE, 0, 0);
    win16::kernel::RunUntilIdle();
  }
}

// ---- Step 113 -------------------------------------------------------------------

TEST_F(StepsTest, TheNameComesFromTheFirstSourceThatHasOne) {
  session.InstallModule("MRVNAMES.DLL", "C:\\MERVOAPP\\UNS");
  for (const char* m : {"MRVNMPST.DLL", "MRVNMNET.DLL", "MRVNMQRE.DLL", "MRVQLOAD.DLL", "MRVQINIT.DLL"})
    session.InstallModule(m, "C:\\MERVOAPP\\UNS");
  struct Case {
    const char* reg;
    const char* ini;
    bool service;
    const char* postrix;  // the e-mail system's user, when the service runs
    const char* email;
    std::string name;
    const char* company;
  };
  const std::string fifty(50, 'n');
  // The sources are tried in order: registration database, KGMAKER.INI, the user name service,
  // then the e-mail user stored in MERVO.INI. The company comes with the name from the first two
  // and stays empty with the others. A running service that knows no name still answers with its
  // own word for unknown, and a name of 50 characters is cut to 40.
  const Case cases[] = {
      {"Reg Namn", "Ini Namn", true, "Per Ek", "E Post", "Reg Namn", "Reg AB"},
      {nullptr, "Ini Namn", true, "Per Ek", "E Post", "Ini Namn", "Ini AB"},
      {nullptr, nullptr, true, "Per Ek", "E Post", "Per Ek", ""},
      {nullptr, nullptr, true, nullptr, nullptr, "Ok\xE4nd", ""},
      {nullptr, nullptr, false, nullptr, "E Post", "E Post", ""},
      {nullptr, nullptr, false, nullptr, nullptr, "", ""},
      {fifty.c_str(), nullptr, false, nullptr, nullptr, std::string(40, 'n'), "Reg AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous round wrote; otherwise its registered name would win over each
    // later source.
    RegDeleteKey(HKEY_CLASSES_ROOT, "KinoglyphMoviev2");
    if (c.reg) {
      RegSetValue(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\UserInfo\\UserName", REG_SZ, c.reg, 0);
      RegSetValue(HKEY_CLASSES_ROOT, "KinoglyphMoviev2\\UserInfo\\CompanyName", REG_SZ, "Reg AB", 0);
    }
    // A null key removes the whole section, so the user and company names go together.
    WritePrivateProfileString("User Info", nullptr, nullptr, "KGMAKER.INI");
    if (c.ini) {
      WritePrivateProfileString("User Info", "UserName", c.ini, "KGMAKER.INI");
      WritePrivateProfileString("User Info", "CompanyName", "Ini AB", "KGMAKER.INI");
    }
    WritePrivateProfileString("User Name Service", "Program Path", c.service ? "C:\\MERVOAPP\\UNS" : nullptr,
                              "MERVO.INI");
    WritePrivateProfileString("User Name Service", "EMailUser", c.email, "MERVO.INI");
    WriteProfileString("MervoMail", "Application", c.postrix ? "PostrixWin" : nullptr);
    WriteProfileString("Postrix", "Namn", c.postrix);
    g_seen = Seen{};
    Run(kStepUserInfo, {{kStepProgramDir, &Record<kStepProgramDir>}});
    auto* d = Step<CKGUserInfoDlg>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(d->m_hWnd, IDC_USER_NAME), c.name);
    EXPECT_EQ(Text(d->m_hWnd, IDC_COMPANY_NAME), c.company);
    // The name service is marked for installation only where none was found.
    EXPECT_EQ(GetSetupApp()->GetInstallUserNames(), c.service ? 0 : 1);
    SetDlgItemText(d->m_hWnd, IDC_USER_NAME, "X");
    SetDlgItemText(d->m_hWnd, IDC_COMPANY_NAME, " ");
    Press(IDOK);
    ASSERT_EQ(g_seen.steps.back(), kStepProgramDir);
    EXPECT_EQ(g_seen.user, "X");
    EXPECT_EQ(g_seen.company, " ");  // blanks are a company
    win16::kernel::RunUntilIdle();
    ASSERT_EQ(GetSetupApp(), nullptr);
  }
}

TEST_F(StepsTest, BothFieldsAreNeededBeforeTheStepGoesOn) {
  Run(kStepUserInfo, {{kStepProgramDir, &Record<kStepProgramDir>}});
  auto* d = Step<CKGUserInfoDlg>();
  ASSERT_NE(d, nullptr);
  // The focus goes to the empty field, and to the user name when both are empty.
  for (auto [name, company, focus] : {std::tuple{"Anna", "", IDC_COMPANY_NAME}, std::tuple{"", "AB", IDC_USER_NAME},
                                       std::tuple{"", "", IDC_USER_NAME}}) {
    SetDlgItemText(d->m_hWnd, IDC_USER_NAME, name);
    SetDlgItemText(d->m_hWnd, IDC_COMPANY_NAME, company);
    // Must be queued before the button is pressed, because the message box appears while the press
    // is being worked off.
    win16::user::AnswerNextBox(IDOK);
    MessageBoxLog().clear();
    Press(IDOK);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    // The literal is split after \xE5 because the letters d and e are hexadecimal digits and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(MessageBoxLog()[0].text, "Ange b\xE5" "de ditt anv\xE4ndarnamn och f\xF6retagsnamn innan du forts\xE4tter.");
    EXPECT_EQ(MessageBoxLog()[0].type & MB_ICONMASK, 0u);
    EXPECT_EQ(GetFocus(), GetDlgItem(d->m_hWnd, focus));
    EXPECT_EQ(Step<CKGUserInfoDlg>(), d);
  }
}

TEST_F(StepsTest, TheUserNameLibraryNeverEndsAnInitItDidNotMake) {
  session.InstallModule("MRVNAMES.DLL", "C:\\MERVOAPP\\UNS");
  session.InstallModule("MRVNMPST.DLL", "C:\\MERVOAPP\\UNS");
  WritePrivateProfileString("User Name Service", "Program Path", "C:\\MERVOAPP\\UNS", "MERVO.INI");
  WriteProfileString("MervoMail", "Application", "PostrixWin");
  WriteProfileString("Postrix", "Namn", "Per Ek");
  {
    // The inner block ends this object's life, so its destructor has released the library by the
    // time the module is looked up below.
    CKGUserNameLibrary names;
    names.Load();
    ASSERT_TRUE(names.IsBound());
    CString name = "old";
    names.GetUserName(name);
    EXPECT_STREQ(name, "Per Ek");
  }
  EXPECT_FALSE(GetModuleHandle("MRVNAMES"));
  // Another program holds the service while a binding fails on a missing entry.
  HINSTANCE broker = LoadLibrary("C:\\MERVOAPP\\UNS\\MRVNAMES.DLL");
  ASSERT_GT(broker, 32);
  usernames::UnsStatus status{};
  auto init = win16::Proc<usernames::UnsInitFn>(GetProcAddress(broker, "UNSINIT"));
  // Stands for another program's use of the service; this call is what brings in the provider
  // module checked next.
  ASSERT_EQ(init(&status), usernames::kUnsOk);
  ASSERT_TRUE(GetModuleHandle("MRVNMPST"));
  // With one entry missing the library object cannot bind, though the module itself loads. It has
  // made no UNSINIT call then, so its destructor must make no UNSTERM call either: that would end
  // the use begun above.
  win16::faults::HideExport("MRVNAMES", "UNSSETALIASNAME");
  {
    CKGUserNameLibrary names;
    names.Load();
    EXPECT_FALSE(names.IsBound());
    CString name = "kept";
    names.GetUserName(name);
    // Without a binding the caller's text is left as it was.
    EXPECT_STREQ(name, "kept");
  }
  // The other program's use goes on: its provider is still loaded.
  EXPECT_TRUE(GetModuleHandle("MRVNMPST"));
  win16::faults::ShowAllExports();
  auto term = win16::Proc<usernames::UnsTermFn>(GetProcAddress(broker, "UNSTERM"));
  // Ends the use begun by the init call, and must come before FreeLibrary, as the function's code
  // lies in that library.
  term(&status);
  FreeLibrary(broker);
}

// ---- Step 110 and the About box -------------------------------------------------

TEST_F(StepsTest, CompletionTextsFollowTheOutcomeAndEscEndsTheInstaller) {
  const char* again = "Anv\xE4nd det h\xE4r hj\xE4lpprogrammet igen om du vill installera Mervo Kinoglyph ordentligt.";
  struct Case {
    WORD outcome;
    std::string text, advice;
  };
  // The three unsuccessful outcomes share one piece of advice, to run the installer again. An
  // outcome outside 0 to 3 leaves both fields empty.
  const Case cases[] = {
      {0, "\nDu har nu installerat Mervo Kinoglyph.",
       "Dubbelklicka p\xE5 ikonen f\xF6r Mervo Kinoglyph eller v\xE4lj Redigera, S\xE4tt in objekt i n\xE5got program "
       "d\xE4r det kommandot kan anv\xE4ndas.   V\xE4lj sedan 'Mervo Kinoglyph Movie 2.0' i listrutan S\xE4tt in "
       "objekt."},
      {1, "\nDu avbr\xF6t installationen innan den var slutf\xF6rd.", again},
      {2, "\nEn eller flera filer kunde inte installeras p\xE5 r\xE4tt s\xE4tt.", again},
      {3, "En eller flera filer kunde inte installeras ordentligt men du kan starta Mervo Kinoglyph \xE4nd\xE5. Vissa "
          "funktioner kanske inte kan anv\xE4ndas.", again},
      {4, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    static WORD outcome;
    // Assigned apart from the declaration, since a static is initialized only once and each round
    // needs its own value.
    outcome = c.outcome;
    Run(kStepComplete, {}, [](CKGSetupApp& app) { app.SetTransferOutcome(outcome); });
    auto* d = Step<CKGSetupCompleteDlg>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(d->m_hWnd, IDC_OUTCOME), c.text);
    EXPECT_EQ(Text(d->m_hWnd, IDC_ADVICE), c.advice);
    // Odd outcomes leave by Cancel, which is what Esc sends, and even ones by OK, so both ways out
    // are tried.
    Press(c.outcome % 2 ? IDCANCEL : IDOK);
    EXPECT_EQ(GetSetupApp(), nullptr);
  }
}

TEST_F(StepsTest, TheAboutBoxShowsFreeResourcesAndDiskSpace) {
  WriteProfileString("intl", "sThousand", ".");
  // 12582912 bytes are 12288 KB, shown as 12.288 because the separator set above is a full stop.
  win16::faults::SetFreeDiskSpace(12582912);
  Run(kStepComplete, {});
  ASSERT_NE(Step<CKGSetupCompleteDlg>(), nullptr);
  static std::string resources, space, expected;
  // The box is modal and runs inside the RunUntilIdle call below, so its answer must be waiting
  // beforehand. The results go to statics because the function captures nothing.
  win16::user::QueueDialogAnswer([](HWND box) {
    char t[64] = {};
    GetDlgItemText(box, IDC_RESOURCES, t, sizeof t);
    resources = t;
    GetDlgItemText(box, IDC_DISK_SPACE, t, sizeof t);
    space = t;
    SYSHEAPINFO info{};
    // SystemHeapInfo requires the structure's size to be filled in first.
    info.dwSize = sizeof info;
    SystemHeapInfo(&info);
    // Worked out while the box is still open, since its own windows and drawing objects may change
    // the free share.
    expected = std::to_string(info.wGDIFreePercent) + "% ledigt";
    win16::user::ClickDlgItem(box, IDOK);
  });
  PostMessage(SetupFrameWindow(), WM_SYSCOMMAND, ID_SETUP_ABOUT, 0);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(resources, expected);
  EXPECT_EQ(space, "12.288 KB");
  EXPECT_TRUE(IsWindowEnabled(Step<CKGSetupCompleteDlg>()->m_hWnd));
}

}  // namespace
