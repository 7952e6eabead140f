// KGMAKER starting and ending as the session runs it: the program module
// at C:\KINOGLYPH\KGMAKER.EXE with the built modules copied beside it, its
// real start-up and shut-down on the virtual clock, followed step by step.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <framework/app.h>
#include <framework/ctime.h>
#include <win16.h>
#include <win16/dialogs.h>
#include <win16/faults.h>
#include <win16/task.h>

#include "program/drive_lock.h"
#include "program/program.h"
#include "session_fixture.h"
#include "shell/app.h"

namespace {

// The step hook is a plain function pointer and can carry no state, so the trace lives in a static
// shared by the hook, the answers and the tests. It outlasts a test; SetUp and each repeated start
// clear it.
std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}
// Declared ahead because Record queues its address, while its body needs Seen, which is defined
// further down.
void Answer(HWND d);
// Each step that may bring up a modal window queues one answer for it: a
// modal loop takes every answer queued while it has nothing to do.
void Record(LPCSTR step) {
  // The step goes into the trace before its window opens, since Answer tells which window it was
  // given by the last entry.
  Trace().push_back(step);
  static const char* const kModal[] = {"TitleScreen7",  "TitleScreen2", "HiddenTitleScreen",
                                       "WelcomeDialog", "SingleInstance", "BindPlaybackAndCapture",
                                       "BindSound",     "Hotkeys",      "Mail",
                                       "ZubraFields",   "OpenDocument"};
  // The comparison goes through std::string because both sides are character pointers, and == on
  // those would compare addresses. A step that shows no window leaves its answer in the queue,
  // which is why tests clear the answers before closing or starting again.
  for (const char* m : kModal)
    if (std::string(step) == m) win16::user::QueueDialogAnswer(&Answer);
}
bool Reached(const std::string& step) {
  return std::find(Trace().begin(), Trace().end(), step) != Trace().end();
}

// Every modal window of the start-up: the title screen stays until its
// timer ends it (its handle is kept); the welcome dialog and every message
// box are answered with OK.
struct Answers {
  // Kept so that a test can ask IsWindow before and after the moment the timer should fire.
  HWND title = 0;
  int welcomes = 0;
};
Answers& Seen() {
  static Answers a;
  return a;
}
void Answer(HWND d) {
  // The conditional yields a copy even when the trace has entries, and the reference keeps that
  // copy alive to the end of the function.
  const std::string& last = Trace().empty() ? std::string() : Trace().back();
  // rfind with position 0 matches only at the start, so it covers TitleScreen7 and TitleScreen2.
  // HiddenTitleScreen has the word further in and needs its own test.
  if (last.rfind("TitleScreen", 0) == 0 || last == "HiddenTitleScreen") {
    // Returning without a click leaves the window to its timer; an OK here would end it early and
    // spoil the timing test.
    Seen().title = d;
    return;
  }
  if (last == "WelcomeDialog") ++Seen().welcomes;
  win16::user::ClickDlgItem(d, IDOK);
}

// The steps up to the point where starts begin to differ. What follows depends on the arguments
// and the profile, so each test joins its own screens between this list and kAfterScreens.
const std::vector<std::string> kUpToSettings = {
    "GetModuleLoader", "ProfileName", "DocumentType", "OpenSettings", "ProgramDirectory",
    "ReadSettings",    "EmbeddedFlag", "LoadRecentFileList", "LoadDialogsLibrary",
    "AddDocTemplate",  "SetDialogBkColor", "RegisterShellFileTypes"};
const std::vector<std::string> kAfterScreens = {
    "ShowCommand", "SingleInstance", "BindPlaybackAndCapture", "BindSound", "FileNew",
    "Hotkeys",     "Mail",           "RepairRegistration",     "ZubraFields"};
// The first entry, UnloadHotkeys, is also where StartUpSteps and ShutDownSteps cut the trace, so a
// change to the first step of shutting down must be made in those two as well.
const std::vector<std::string> kShutDown = {
    "UnloadHotkeys",      "UnbindZubraFields", "UnloadMail",  "ClearCaptions",
    "SaveRecentFileList", "CloseSettings",     "UnloadDialogsLibrary", "RemovePendingFiles",
    "UnbindSound",        "UnbindPlaybackAndCapture"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Runs the program inside the session: Start brings it to its first screen, FinishStartUp moves
// the clock past the timers, and Close ends it. Every test begins with a freshly set up program
// directory, so it may remove or replace modules there.
class StartupTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    Trace().clear();
    Seen() = Answers{};
    win16::user::MessageBoxLog().clear();
    // The hook is in place before a test can start the program, so the trace begins with the very
    // first step.
    CKGApp::SetStepHook(&Record);
    kgmaker::RegisterProgram();
    ASSERT_TRUE(kgmaker::SetUpProgramDirectory(WIN16_MODULE_DIR));
    // Mail and fields are there unless a test takes them away.
    Place("KGZUBRA1.DLL");
  }
  void TearDown() override {
    // The program is closed while the hook is still set, so that the steps of a late shutdown are
    // still recorded and answered. When no program is running, Close returns at once.
    Close();
    win16::user::ClearDialogAnswers();
    CKGApp::SetStepHook(nullptr);
  }

  void Place(const std::string& module) {
    // Overwriting is allowed because a module may still be there, as KGKEYS01.DLL is after the
    // round that only hides one of its entries.
    std::filesystem::copy_file(std::string(WIN16_MODULE_DIR) + "/" + module,
                               session.Host("C:\\KINOGLYPH\\" + module),
                               std::filesystem::copy_options::overwrite_existing);
  }
  void Remove(const std::string& module) {
    std::filesystem::remove(session.Host("C:\\KINOGLYPH\\" + module));
  }
  void Profile(const std::string& lines) {
    // The caller ends each line with its own CR LF; an empty string leaves just the section
    // heading.
    session.WriteFile("C:\\WINDOWS\\KGMAKER.INI", "[Preferences]\r\n" + lines);
  }

  // Starts the program and runs it until the title screen is up.
  HINSTANCE Start(const std::string& arguments = "") {
    std::string line = kgmaker::kProgramPath;
    if (!arguments.empty()) line += " " + arguments;
    // By the Windows convention a result above 32 is an instance handle and anything up to 32 an
    // error code, hence the checks against 32 in the tests.
    HINSTANCE h = WinExec(line.c_str(), SW_SHOWNORMAL);
    // The clock isn't advanced here, so the title screen's timer has its full time ahead when
    // Start returns.
    win16::kernel::RunUntilIdle();
    return h;
  }
  // Runs the clock on until start-up is over (the main window is there or
  // the program ended).
  void FinishStartUp() {
    // At most 100 rounds of 100 ms, ten virtual seconds, which outlasts the longest title screen
    // of 7000 ms. The loop ends early once OleServer is recorded or the application object is
    // gone, as after a failed start.
    for (int i = 0; i < 100 && !Reached("OleServer") && GetKGApp(); ++i) win16::clock::Advance(100);
    // OleServer isn't always the last step: with a movie on the command line OpenDocument follows
    // it, and this run lets it happen.
    win16::kernel::RunUntilIdle();
  }
  // Gives 0 both before the main window exists and after the program has ended.
  HWND MainWindow() const {
    CKGApp* app = GetKGApp();
    return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : HWND(0);
  }
  // Ends the program the way its window's Close does.
  void Close() {
    // Closing takes some turns of the message loop, so the request is repeated up to ten times
    // until the application object is gone. Without a main window a round only lets time pass.
    for (int i = 0; i < 10 && GetKGApp(); ++i) {
      if (HWND main = MainWindow()) PostMessage(main, WM_CLOSE, 0, 0);
      win16::clock::Advance(100);
      win16::kernel::RunUntilIdle();
    }
  }
  // Without a shutdown in the trace, find gives the end and the whole trace counts as start-up;
  // ShutDownSteps is then empty.
  std::vector<std::string> StartUpSteps() const {
    auto end = std::find(Trace().begin(), Trace().end(), "UnloadHotkeys");
    return std::vector<std::string>(Trace().begin(), end);
  }
  std::vector<std::string> ShutDownSteps() const {
    auto begin = std::find(Trace().begin(), Trace().end(), "UnloadHotkeys");
    return std::vector<std::string>(begin, Trace().end());
  }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& r : win16::user::MessageBoxLog()) texts.push_back(r.text);
    return texts;
  }
};

TEST_F(StartupTest, APlainStartRunsEveryStepInOrderAndShutsDownInOrder) {
  ASSERT_GT(Start(), 32);
  FinishStartUp();
  EXPECT_EQ(StartUpSteps(), Join({kUpToSettings, {"ParseCommandLine", "TitleScreen7", "WelcomeDialog"},
                                  kAfterScreens, {"OleServer"}}));
  ASSERT_NE(MainWindow(), HWND(0));
  EXPECT_TRUE(IsWindowVisible(MainWindow()));
  EXPECT_NE(GetModuleHandle("KGRENDR1"), 0);
  EXPECT_TRUE(GetKGApp()->GetHotkeyLibrary().IsLoaded());
  Close();
  EXPECT_EQ(GetKGApp(), nullptr);
  EXPECT_EQ(ShutDownSteps(), kShutDown);
  // A handle of 0 means the module has left memory, so shutting down has given back every
  // reference to these three libraries.
  EXPECT_EQ(GetModuleHandle("KGRENDR1"), 0);
  EXPECT_EQ(GetModuleHandle("KGKEYS01"), 0);
  EXPECT_EQ(GetModuleHandle("KGSOUND1"), 0);
}

TEST_F(StartupTest, EmbeddedAndHiddenStartsSkipTheScreensAndTheSwitches) {
  struct Case {
    std::string arguments;
    std::vector<std::string> screens;
    bool visible;
  };
  // Both spellings of Embedding skip ParseCommandLine as well as the visible screens. /e is parsed
  // as usual and only hides the title screen, so its main window still shows.
  const Case cases[] = {
      {"-Embedding", {"HiddenTitleScreen"}, false},
      {"/Embedding", {"HiddenTitleScreen"}, false},
      {"/e", {"ParseCommandLine", "HiddenTitleScreen"}, true},
      // Inside a name it is no switch: the movie is a file to open.
      {"A-Embedding.kgm", {"ParseCommandLine", "TitleScreen7", "WelcomeDialog"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Without this the steps of the round before would stand in front, and StartUpSteps would cut
    // at that round's UnloadHotkeys.
    Trace().clear();
    win16::user::MessageBoxLog().clear();
    ASSERT_GT(Start(c.arguments), 32);
    FinishStartUp();
    std::vector<std::string> expected = Join({kUpToSettings, c.screens, kAfterScreens});
    // The file is fetched before OleServer and opened after it, so the two extra steps stand on
    // either side of that entry.
    if (c.arguments == "A-Embedding.kgm") expected.push_back("FirstPendingFile");
    expected.push_back("OleServer");
    if (c.arguments == "A-Embedding.kgm") expected.push_back("OpenDocument");
    EXPECT_EQ(StartUpSteps(), expected);
    ASSERT_NE(MainWindow(), HWND(0));
    EXPECT_EQ(GetKGApp()->IsEmbedded(), !c.visible);
    EXPECT_EQ(IsWindowVisible(MainWindow()) != 0, c.visible);
    // Answers left by steps that showed no window would otherwise be taken by a modal window that
    // came up while closing.
    win16::user::ClearDialogAnswers();
    Close();
    EXPECT_EQ(ShutDownSteps(), kShutDown);
  }
}

TEST_F(StartupTest, TheTitleScreenLastsBySettingsAndTheWelcomeComesOnlyAfterAWeek) {
  struct Case {
    std::string profile;
    DWORD titleMs;
    int welcomes;
  };
  const LONG now = CTime::GetCurrentTime().GetTime();
  // Ages are in seconds, 86400 to the day. Three days since the last use gives the 2000 ms screen
  // and no welcome; eight days is past the week and is treated like a profile with no entry at
  // all.
  const Case cases[] = {
      {"", 7000, 1},
      {"LastTimeUsed=" + std::to_string(now - 3 * 86400) + "\r\n", 2000, 0},
      {"LastTimeUsed=" + std::to_string(now - 8 * 86400) + "\r\n", 7000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    Trace().clear();
    Seen() = Answers{};
    Profile(c.profile);
    ASSERT_GT(Start(), 32);
    ASSERT_NE(Seen().title, HWND(0));
    // The two advances bracket the timer: for 7000 ms the window must still be there at 6950 and
    // be gone at 7050.
    win16::clock::Advance(c.titleMs - 50);
    win16::kernel::RunUntilIdle();
    EXPECT_TRUE(IsWindow(Seen().title));
    win16::clock::Advance(100);
    win16::kernel::RunUntilIdle();
    EXPECT_FALSE(IsWindow(Seen().title));
    FinishStartUp();
    EXPECT_EQ(Seen().welcomes, c.welcomes);
    win16::user::ClearDialogAnswers();
    Close();
  }
}

TEST_F(StartupTest, PlaybackDisplayOffStartsMinimised) {
  Profile("PlaybackDisplay=0\r\n");
  ASSERT_GT(Start(), 32);
  FinishStartUp();
  ASSERT_NE(MainWindow(), HWND(0));
  EXPECT_TRUE(IsIconic(MainWindow()));
}

TEST_F(StartupTest, WithoutTheSoundLibraryStartUpFailsAndReleasesThePlaybackLibrary) {
  Remove("KGSOUND1.DLL");
  // WinExec still succeeds, because the task does start; the failure comes later, inside its own
  // start-up.
  ASSERT_GT(Start(), 32);
  FinishStartUp();
  EXPECT_EQ(GetKGApp(), nullptr);
  EXPECT_EQ(Trace().back(), "BindSound");
  // The binding's own messages, all about the sound library.
  ASSERT_FALSE(BoxTexts().empty());
  for (const std::string& text : BoxTexts()) EXPECT_NE(text.find("KGSOUND1.DLL"), std::string::npos);
  // The playback and capture libraries were bound one step before the sound library, so the failed
  // start has to let them go. No step is recorded for that, as the trace still ends with
  // BindSound.
  EXPECT_EQ(GetModuleHandle("KGRENDR1"), 0);
  EXPECT_EQ(GetModuleHandle("KGCAPTR1"), 0);
  // The next start finds no copy running.
  win16::user::ClearDialogAnswers();
  Place("KGSOUND1.DLL");
  Trace().clear();
  ASSERT_GT(Start(), 32);
  FinishStartUp();
  EXPECT_NE(MainWindow(), HWND(0));
  EXPECT_TRUE(Reached("FileNew"));
}

TEST_F(StartupTest, ASecondCopyIsRefusedAndTheFirstIsUntouched) {
  // Holding the playback library is enough to look like another running copy. This is also why a
  // failed start must release it, or the next one would be refused.
  HINSTANCE other = LoadLibrary("C:\\KINOGLYPH\\KGRENDR1.DLL");
  ASSERT_GT(other, 32);
  ASSERT_GT(Start(), 32);
  FinishStartUp();
  EXPECT_EQ(GetKGApp(), nullptr);
  EXPECT_EQ(Trace().back(), "SingleInstance");
  ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u);
  const auto& box = win16::user::MessageBoxLog()[0];
  EXPECT_EQ(box.text,
            "Kan inte k\xF6ra mer \xE4n en film eller kopia av Kinoglyph samtidigt.\n\nSt\xE4ng andra "
            "kopior och f\xF6rs\xF6k igen. Du kanske m\xE5ste starta om Windows om en film avslutades "
            "p\xE5 fel s\xE4tt.");
  EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  // The refused start must not free a library it doesn't own; the handle stays valid until the
  // test gives back its own reference below.
  EXPECT_EQ(GetModuleHandle("KGRENDR1"), other);
  FreeLibrary(other);
}

TEST_F(StartupTest, MissingMailAndFieldLibrariesEachShowOneBoxAndStartUpGoesOn) {
  Remove("MRVPOST3.DLL");
  Remove("KGZUBRA1.DLL");
  ASSERT_GT(Start(), 32);
  FinishStartUp();
  ASSERT_NE(MainWindow(), HWND(0));
  const std::string missing =
      "\n\nFilen finns inte eller kan vara skadad. Du kanske m\xE5ste installera om Kinoglyph.";
  // Comparing the whole list fixes the number of boxes, their wording and their order, mail before
  // fields as in kAfterScreens.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{
                "Kan inte l\xE4sa in filen MRVPOST3.DLL fr\xE5n det dynamiska biblioteket.\n\nDu kan "
                "inte s\xE4nda post via Mervo Zubra eller Mervo Postrix fr\xE5n Kinoglyph." + missing,
                "Kan inte l\xE4sa in filen KGZUBRA1.DLL fr\xE5n det dynamiska biblioteket.\n\nDu kan "
                "inte dela data med Mervo Zubra-dokument med hj\xE4lp av Zubra /FX." + missing}));
  // The list of fields is filled even when the library that shares them is absent.
  EXPECT_GT(GetKGApp()->GetZubraFields().m_fieldList.GetCount(), 0);
}

TEST_F(StartupTest, WithoutTheHotKeyFilterRecordingsShowTheStopButtonForThisRun) {
  // The library missing, or present without one of its twelve entries.
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "incomplete");
    Trace().clear();
    win16::user::MessageBoxLog().clear();
    // In the second round the file is present and loads, but one entry can't be found, and the
    // user must get the same message.
    if (missing) Remove("KGKEYS01.DLL");
    else win16::faults::HideExport("KGKEYS01", "HKKEYBOARDFILTER");
    Profile("RecordingDisplay=0\r\n");
    ASSERT_GT(Start(), 32);
    FinishStartUp();
    ASSERT_NE(MainWindow(), HWND(0));
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts()[0],
              "Kan inte l\xE4sa in filen KGKEYS01.DLL fr\xE5n det dynamiska biblioteket.\n\nDu kan inte "
              "anv\xE4nda snabbtangenter n\xE4r du spelar in eller visar bildtexter.\n\nFilen finns inte "
              "eller kan vara skadad. Du kanske m\xE5ste installera om Kinoglyph.");
    // The profile says 0, yet the setting reads true: with no hot key to end a recording, the stop
    // button has to be shown.
    EXPECT_TRUE(GetKGApp()->GetRecordingDisplay());
    EXPECT_FALSE(GetKGApp()->GetHotkeyLibrary().IsLoaded());
    // This matters most in the incomplete round, where the library may have been loaded before the
    // entry was missed and must not stay behind.
    EXPECT_EQ(GetModuleHandle("KGKEYS01"), 0);
    win16::user::ClearDialogAnswers();
    Close();
    win16::faults::ShowAllExports();
    Place("KGKEYS01.DLL");
  }
}

TEST_F(StartupTest, ASecondProgramTaskInTheSessionStopsAtOnce) {
  ASSERT_GT(Start(), 32);
  FinishStartUp();
  HWND first = MainWindow();
  ASSERT_NE(first, HWND(0));
  win16::user::MessageBoxLog().clear();
  Trace().clear();
  // The box comes before the first recorded step, so Record never gets to queue an answer for it
  // and the test has to.
  win16::user::AnswerNextBox(IDOK);
  ASSERT_GT(WinExec(kgmaker::kProgramPath, SW_SHOWNORMAL), 32);
  win16::kernel::RunUntilIdle();
  EXPECT_TRUE(Trace().empty());
  ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u);
  EXPECT_EQ(win16::user::MessageBoxLog()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(win16::user::MessageBoxLog()[0].caption, "Mervo Kinoglyph");
  EXPECT_EQ(MainWindow(), first);
  EXPECT_TRUE(IsWindowVisible(first));
}

TEST_F(StartupTest, TheProgramDirectoryHoldsCopiesNotLinks) {
  for (const char* f : {"KGRENDR1.DLL", "KGCAPTR1.DLL", "KGSOUND1.DLL", "KGKEYS01.DLL"}) {
    auto path = session.Host(std::string("C:\\KINOGLYPH\\") + f);
    // is_regular_file follows links and is true for a link to a file as well, so the second check
    // is needed to tell a copy from a link.
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << f;
    EXPECT_FALSE(std::filesystem::is_symlink(path)) << f;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(session.Host("C:\\KINOGLYPH\\LOGOS\\KG_TM.BMP")));
  EXPECT_TRUE(std::filesystem::is_regular_file(session.Host("C:\\KINOGLYPH\\CAPTIONS\\1MERVO.BMP")));
  EXPECT_TRUE(std::filesystem::is_directory(session.Host("C:\\KINOGLYPH\\MOVIES")));
}

TEST(DriveLockTest, OneHolderPerFolder) {
  // The process id keeps test runs going on side by side from locking each other's folder.
  std::string folder = ::testing::TempDir() + "kgmaker_lock_" + std::to_string(getpid());
  kgmaker::DriveLock first(folder);
  EXPECT_TRUE(first.Held());
  {
    kgmaker::DriveLock second(folder);
    EXPECT_FALSE(second.Held());
  }
  // The refused lock has been destroyed by now, and its destructor must not have released the lock
  // that the first one holds.
  EXPECT_TRUE(first.Held());
  std::filesystem::remove_all(folder);
}

TEST(DriveLockTest, ASecondProcessOnTheDriveIsRefusedAndWritesNothing) {
  std::string folder = ::testing::TempDir() + "kgmaker_second_" + std::to_string(getpid());
  // Leftovers from an earlier run would make the check for an empty folder fail.
  std::filesystem::remove_all(folder);
  kgmaker::DriveLock first(folder);
  ASSERT_TRUE(first.Held());
  std::string command = "WIN16_DRIVE_C='" + folder + "' WIN16_CLOCK=virtual WIN16_X11= '" +
                        std::string(WIN16_MODULE_DIR) + "/KGMAKER' >/dev/null 2>&1";
  // system waits for the child, so the first lock is held for the whole of its run. The shell
  // reports 127 for a command it can't find, which keeps a missing program apart from the expected
  // refusal with 1.
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // This also shows that the lock held here keeps no file of its own inside the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

}  // namespace
