// The transfer step on a small script of its own: what it asks when a file
// is newer, write-protected, in use, has no room or no source, how "Avbryt"
// and the answers end it, and where the sequence goes on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <framework/app.h>
#include <win16/ver.h>

#include "entry_patch.h"
#include "file_transfer_dlg.h"
#include "resources/setup_ids.h"
#include "setup_session.h"

namespace fs = std::filesystem;
using win16::user::AnswerNextBox;
using win16::user::MessageBoxLog;

namespace {

// The a.dll and b.dll entries stand between SECT10 and SECT00, c.bmp and d.bmp between SECT18 and
// SECT08; the tests expect the first pair in C:\PROG and the second in its CAPTIONS directory. The
// 3 after each name equals the length of the source files SetUp writes.
const char kScript[] =
    "# test\r\nVER\r\n1\r\nSECT10\r\nLBL\r\nMervo Kinoglyph\r\na.dll\r\n3\r\nb.dll\r\n3\r\nSECT00\r\n"
    "SECT18\r\nLBL\r\nExempel\r\nc.bmp\r\n3\r\nd.bmp\r\n3\r\nSECT08\r\nEF\r\n";

// The prepare hook loads this copy, so a test can change the script after SetUp and before Start.
std::string g_script = kScript;

// Fixture that opens the installer at the transfer step, with four small files on A: and the
// choices of the earlier steps already made. A test puts its own files and answers in place first
// and then calls Start.
class FileTransferTest : public setuptest::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    fs::create_directories(session.Root() + "/a");
    win16::dos::MapDrive('A', session.Root() + "/a");
    session.WriteFile("A:\\KGSETUP.EXE", "");
    // Each source holds its own first letter three times, so AAA in an installed file shows which
    // source it came from.
    for (const char* f : {"A.DLL", "B.DLL", "C.BMP", "D.BMP"})
      session.WriteFile(std::string("A:\\") + f, std::string(3, f[0]));
    fs::create_directories(session.Host("C:\\") + "/PROG/CAPTIONS");
    g_script = kScript;
    setuptest::Current().after101 = kStepTransfer;
    // Sets what the transfer needs from the application: the script, the directories, sections 0
    // and 8, and a total of 4 files, against which the meter counts.
    setuptest::Current().prepare = [](CKGSetupApp& app) {
      app.GetScript().Load(g_script.data(), static_cast<DWORD>(g_script.size()));
      app.SetSourceDir("A:\\");
      app.SetProgramDir("C:\\PROG");
      app.SetCaptionsDir("C:\\PROG\\CAPTIONS");
      app.SelectSection(0);
      app.SelectSection(8);
      app.SetFileCount(4);
    };
    MessageBoxLog().clear();
  }
  std::string Installed(const std::string& dos) { return session.ReadFile(dos); }
  // Host file times: the installed file newer than its source.
  void MakeNewer(const std::string& installedDos, const std::string& sourceDos) {
    auto now = fs::file_time_type::clock::now();
    fs::last_write_time(session.Host(sourceDos), now - std::chrono::hours(2));
    fs::last_write_time(session.Host(installedDos), now);
  }
  void MakeOlder(const std::string& installedDos, const std::string& sourceDos) {
    auto now = fs::file_time_type::clock::now();
    fs::last_write_time(session.Host(installedDos), now - std::chrono::hours(2));
    fs::last_write_time(session.Host(sourceDos), now);
  }
  // The tests fix these outcome values: 0 for a finished transfer, 1 for one broken off, 2 for a
  // program file left as it was, and 3 for a file given up for want of a source.
  const setuptest::Ending& End() { return setuptest::Current().ending; }
  // The texts of the boxes shown, in order.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : MessageBoxLog()) out.push_back(b.text);
    return out;
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(FileTransferTest, CopiesEverySelectedFileAndGoesOnToTheSettings) {
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  EXPECT_EQ(End().step, kStepSettings);
  EXPECT_EQ(End().transferOutcome, 0);
  EXPECT_EQ(End().filesDone, 4);
  EXPECT_EQ(Installed("C:\\PROG\\A.DLL"), "AAA");
  EXPECT_EQ(Installed("C:\\PROG\\CAPTIONS\\D.BMP"), "DDD");
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(FileTransferTest, OneFileIsCopiedPerTimerTick) {
  ASSERT_GT(Start(), 32);
  CKGSetupApp* app = GetSetupApp();
  // The first file is copied before Start returns; the second waits for the timer, still pending
  // after 200 ms and done at 250.
  EXPECT_EQ(app->GetFilesDone(), 1);
  win16::clock::Advance(200);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(app->GetFilesDone(), 1);
  win16::clock::Advance(50);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(app->GetFilesDone(), 2);
  char shown[128] = {};
  GetDlgItemText(Step<CKGFileTransferDlg>()->m_hWnd, IDC_FILE, shown, sizeof shown);
  EXPECT_STREQ(shown, "c:\\prog\\b.dll");
}

// The marker control only gives the meter its place: the meter is a separate window with the same
// left, right and bottom edges, and the marker is hidden.
TEST_F(FileTransferTest, TheMeterFollowsTheFilesDoneInPlaceOfItsMarker) {
  ASSERT_GT(Start(), 32);
  auto* step = Step<CKGFileTransferDlg>();
  ASSERT_NE(step, nullptr);
  HWND meter = GetDlgItem(step->m_hWnd, IDC_METER);
  ASSERT_EQ(meter, step->GetMeter().m_hWnd);
  EXPECT_TRUE(GetWindowLong(meter, GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(IsWindowVisible(meter));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(step->m_hWnd, IDC_METER_PLACE)));
  RECT m, place;
  GetWindowRect(meter, &m);
  GetWindowRect(GetDlgItem(step->m_hWnd, IDC_METER_PLACE), &place);
  EXPECT_EQ(m.left, place.left);
  EXPECT_EQ(m.right, place.right);
  EXPECT_EQ(m.bottom, place.bottom);
  EXPECT_EQ(step->GetMeter().GetPos(), 1);
  // The installer runs without MRVDIALG here: the meter repaints later.
  EXPECT_FALSE(step->GetMeter().GetImmediateDraw());
  win16::clock::Advance(250);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(step->GetMeter().GetPos(), 2);
  EXPECT_EQ(step->GetMeter().Percent(), 50);  // 2 of 4 files
}

TEST_F(FileTransferTest, NewerInstalledFileIsReplacedOnlyOnYes) {
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer);
    // gtest runs SetUp once per test, so each pass takes the session down and builds a new one;
    // the first pass discards the one gtest made.
    TearDown();
    SetUp();
    session.WriteFile("C:\\PROG\\A.DLL", "new");
    MakeNewer("C:\\PROG\\A.DLL", "A:\\A.DLL");
    // Queued ahead, because the first file is dealt with inside Start and its box needs the answer
    // there.
    AnswerNextBox(answer);
    ASSERT_GT(Start(), 32);
    ASSERT_TRUE(RunUntilEnded());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Has(Boxes()[0], "\xE4r \xE4ldre \xE4n filen  C:\\PROG\\A.DLL."));
    // The mask keeps the button set, the icon and the default button and drops higher flags such
    // as modality. MB_DEFBUTTON2 makes No the default.
    EXPECT_EQ(MessageBoxLog()[0].type & 0x3FF, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(End().filesDone, 4);
    if (answer == IDYES) {
      EXPECT_EQ(Installed("C:\\PROG\\A.DLL"), "AAA");
      EXPECT_EQ(End().step, kStepSettings);
    } else {
      // A program file kept: the settings step is passed over.
      EXPECT_EQ(Installed("C:\\PROG\\A.DLL"), "new");
      EXPECT_EQ(End().step, kStepComplete);
      EXPECT_EQ(End().transferOutcome, 2);
      EXPECT_EQ(End().programFilesOutcome, 2);
    }
  }
}

// The same No as for A.DLL above, but on a caption file: there the outcome was 2 and the settings
// step was passed over, here it stays 0 and that step is run.
TEST_F(FileTransferTest, NoToANewerFileOutsideTheProgramFilesCountsAsDone) {
  session.WriteFile("C:\\PROG\\CAPTIONS\\C.BMP", "new");
  MakeNewer("C:\\PROG\\CAPTIONS\\C.BMP", "A:\\C.BMP");
  AnswerNextBox(IDNO);
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  EXPECT_EQ(End().step, kStepSettings);
  EXPECT_EQ(End().transferOutcome, 0);
  EXPECT_EQ(End().filesDone, 4);
}

TEST_F(FileTransferTest, WriteProtectedFileIsMadeWritableAndCopiedOnYes) {
  session.WriteFile("C:\\PROG\\B.DLL", "old");
  // An installed file newer than its source would bring up the replace question as well; made
  // older, it leaves just the write protection to ask about.
  MakeOlder("C:\\PROG\\B.DLL", "A:\\B.DLL");
  ASSERT_EQ(win16::dos::SetAttributes("C:\\PROG\\B.DLL", win16::dos::kAttrReadOnly), 0);
  AnswerNextBox(IDYES);
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(Has(Boxes()[0], "Filen C:\\PROG\\B.DLL som beh\xF6vs f\xF6r Mervo Kinoglyph \xE4r skrivskyddad."));
  EXPECT_EQ(Installed("C:\\PROG\\B.DLL"), "BBB");
  // Starts with all bits set, so that a failed query can't pass for a cleared read-only bit.
  BYTE attributes = 0xFF;
  win16::dos::GetAttributes("C:\\PROG\\B.DLL", &attributes);
  EXPECT_EQ(attributes & win16::dos::kAttrReadOnly, 0);
  EXPECT_EQ(End().step, kStepSettings);
}

TEST_F(FileTransferTest, FileInUseIsRetriedOnYesAndSkippedOnNo) {
  session.WriteFile("C:\\PROG\\A.DLL", "old");
  MakeOlder("C:\\PROG\\A.DLL", "A:\\A.DLL");
  HFILE open = _lopen("C:\\PROG\\A.DLL", OF_READ);
  ASSERT_NE(open, HFILE_ERROR);
  // The first answer closes the file and says Yes; it is copied then.
  win16::user::QueueDialogAnswer([open](HWND box) {
    // Closing before the click matters: Yes leads to another attempt, which must find the file
    // free.
    _lclose(open);
    win16::user::ClickDlgItem(box, IDYES);
  });
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(Has(Boxes()[0], "Filen C:\\PROG\\A.DLL som beh\xF6vs f\xF6r Mervo Kinoglyph anv\xE4nds just nu."));
  EXPECT_EQ(Installed("C:\\PROG\\A.DLL"), "AAA");
  EXPECT_EQ(End().step, kStepSettings);

  TearDown();
  SetUp();
  session.WriteFile("C:\\PROG\\A.DLL", "old");
  MakeOlder("C:\\PROG\\A.DLL", "A:\\A.DLL");
  HFILE held = _lopen("C:\\PROG\\A.DLL", OF_READ);
  AnswerNextBox(IDNO);
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  _lclose(held);
  EXPECT_EQ(Installed("C:\\PROG\\A.DLL"), "old");
  EXPECT_EQ(End().step, kStepComplete);
  EXPECT_EQ(End().programFilesOutcome, 2);
}

TEST_F(FileTransferTest, FullDiskAbortEndsTheTransferAtOnce) {
  win16::faults::SetWriteLimit(1);
  AnswerNextBox(IDABORT);
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  ASSERT_EQ(Boxes().size(), 1u);
  // The literal is split because the c of "ckligt" is a hex digit and would be taken into the \xE4
  // escape.
  EXPECT_TRUE(Has(Boxes()[0], "Det finns inte tillr\xE4" "ckligt med utrymme p\xE5 disken."));
  EXPECT_EQ(MessageBoxLog()[0].type & 0x3FF, MB_ABORTRETRYIGNORE | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(End().step, kStepComplete);
  EXPECT_EQ(End().transferOutcome, 1);
  EXPECT_EQ(End().programFilesOutcome, 1);
  // The file that failed is not counted, and Abort ends the transfer here without the cancel
  // question.
  EXPECT_EQ(End().filesDone, 0);
  // The partial copy is gone.
  EXPECT_FALSE(fs::exists(session.Host("C:\\PROG\\A.DLL")));
  for (const auto& e : fs::directory_iterator(session.Host("C:\\PROG")))
    EXPECT_NE(e.path().extension(), ".TMP") << e.path();
}

TEST_F(FileTransferTest, MissingSourceIsAskedAgainOnRetryAndSkippedOnIgnore) {
  fs::remove(session.Host("A:\\C.BMP"));
  // One answer for each attempt: Retry tries the same file again and so brings a second box with
  // the same text, and Ignore passes on to D.BMP. The skipped file still counts as done, which
  // gives 4.
  AnswerNextBox(IDRETRY);
  AnswerNextBox(IDIGNORE);
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  ASSERT_EQ(Boxes().size(), 2u);
  for (const std::string& b : Boxes()) {
    EXPECT_TRUE(Has(b, "Kan inte l\xE4sa k\xE4llfilen A:\\C.BMP.\n\nOm du har f\xF6rt \xF6ver filer"));
  }
  EXPECT_EQ(End().step, kStepSettings);
  EXPECT_EQ(End().transferOutcome, 3);
  EXPECT_EQ(End().programFilesOutcome, 0);
  EXPECT_EQ(End().filesDone, 4);
  EXPECT_EQ(Installed("C:\\PROG\\CAPTIONS\\D.BMP"), "DDD");
}

TEST_F(FileTransferTest, CancelAnsweredNoGoesOnAndYesStops) {
  struct Case {
    int advances;  // timer ticks before "Avbryt"
    int answer;
    WORD step, transfer, programFiles, done;
  };
  // Start has copied one file already, so the count at a stop is the advances plus one: 0 gives 1,
  // and 2 gives 3. In the last case both program files are in place, hence outcome 0 for them and
  // the settings step still to come.
  const Case cases[] = {
      {0, IDNO, kStepSettings, 0, 0, 4},
      {0, IDYES, kStepComplete, 1, 1, 1},   // in the program files
      {2, IDYES, kStepSettings, 1, 0, 3},   // among the caption backgrounds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.advances << " " << c.answer);
    TearDown();
    SetUp();
    ASSERT_GT(Start(), 32);
    for (int i = 0; i < c.advances; ++i) {
      win16::clock::Advance(250);
      win16::kernel::RunUntilIdle();
    }
    auto* step = Step<CKGFileTransferDlg>();
    ASSERT_NE(step, nullptr);
    AnswerNextBox(c.answer);
    PostMessage(step->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(RunUntilEnded());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Has(Boxes()[0], "hj\xE4lpprogrammet igen f\xF6r en fullst\xE4ndig installation av Mervo "
                                "Kinoglyph.\n\nVill du verkligen avbryta installationen?"));
    EXPECT_EQ(MessageBoxLog()[0].type & 0x3FF, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(End().step, c.step);
    EXPECT_EQ(End().transferOutcome, c.transfer);
    EXPECT_EQ(End().programFilesOutcome, c.programFiles);
    EXPECT_EQ(End().filesDone, c.done);
  }
}

TEST_F(FileTransferTest, DiskChangesPromptOnlyFromDisketteOfTheirMedia) {
  g_script = std::string(kScript).replace(std::string(kScript).find("c.bmp"), 0, "CD32\r\nKinoglyph 2\r\n");
  struct Case {
    DWORD capacity;
    bool prompt;
  };
  for (Case c : {Case{1474560, true}, Case{0, false}, Case{1228800, false}}) {
    SCOPED_TRACE(c.capacity);
    TearDown();
    SetUp();
    // SetUp put the plain script back, so the disk change has to be inserted again. Replacing zero
    // characters at the position of c.bmp inserts the text in front of it.
    g_script = std::string(kScript).replace(std::string(kScript).find("c.bmp"), 0, "CD32\r\nKinoglyph 2\r\n");
    win16::dos::SetDriveCapacity('A', c.capacity);
    AnswerNextBox(IDOK);
    ASSERT_GT(Start(), 32);
    // With A.DLL copied in Start, the first tick brings B.DLL and the second gets to the disk
    // change in front of C.BMP.
    win16::clock::Advance(250);
    win16::kernel::RunUntilIdle();
    win16::clock::Advance(250);
    win16::kernel::RunUntilIdle();
    auto* step = Step<CKGFileTransferDlg>();
    ASSERT_NE(step, nullptr);
    char disk[128] = {};
    GetDlgItemText(step->m_hWnd, IDC_DISK, disk, sizeof disk);
    EXPECT_STREQ(disk, "Enhet 2: Kinoglyph 2");
    if (c.prompt) {
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0], "S\xE4tt in diskett  2: Kinoglyph 2 i enhet A.");
      EXPECT_EQ(MessageBoxLog()[0].type & 0xF0, MB_ICONINFORMATION);
    } else {
      EXPECT_TRUE(Boxes().empty());
      // The queued OK was not used and would otherwise answer a box of the next pass.
      win16::user::ClearDialogAnswers();
    }
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_EQ(End().transferOutcome, 0);
  }
}

TEST_F(FileTransferTest, ScriptNamesThatArePathsCopyNothing) {
  // The entry lands in the caption section, whose target is C:\PROG\CAPTIONS; two levels up from
  // there is C:\, hence the check for C:\X.DLL below. One level up is C:\PROG, which is checked
  // too.
  g_script = std::string(kScript).replace(std::string(kScript).find("c.bmp"), 0, "..\\..\\X.DLL\r\n3\r\n");
  session.WriteFile("A:\\X.DLL", "xxx");
  AnswerNextBox(IDIGNORE);
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(Has(Boxes()[0], "Kan inte l\xE4sa k\xE4llfilen A:\\..\\..\\X.DLL."));
  EXPECT_FALSE(fs::exists(session.Host("C:\\X.DLL")));
  EXPECT_FALSE(fs::exists(session.Host("C:\\PROG\\X.DLL")));
  EXPECT_EQ(End().transferOutcome, 3);
  EXPECT_EQ(Installed("C:\\PROG\\CAPTIONS\\C.BMP"), "CCC");
}

// VerInstallFile answering from a script of results, for the bits a real
// installation hardly gives.
std::deque<DWORD> g_results;
std::string g_tempHost;
DWORD FakeVerInstallFile(UINT, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPSTR tmpFile, UINT* length) {
  // Hands out the results in order and then 0 for good, so files beyond the scripted ones count as
  // installed.
  DWORD r = g_results.empty() ? 0 : g_results.front();
  if (!g_results.empty()) g_results.pop_front();
  // The temporary file is really created, so a test can see whether the step deletes it. The
  // length of 12 is the 11 characters of the name plus the terminator.
  if (r & VIF_TEMPFILE) {
    std::strcpy(tmpFile, "VER0042.TMP");
    *length = 12;
    std::ofstream(g_tempHost) << "x";
  }
  return r;
}

// Replaces the entry point of VER for one test so that the step gets its results from g_results.
// The base fixture is set up first, since the temporary file's path comes from its session.
class UnusualResultTest : public FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    g_tempHost = session.Host("C:\\PROG") + "/VER0042.TMP";
    FARPROC entry = GetProcAddress(GetModuleHandle("VER"), "VERINSTALLFILE");
    ASSERT_TRUE(entry);
    using Sig = DWORD(UINT, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPSTR, UINT*);
    patch_ = win16::testing::PatchEntry(entry, FARPROC(win16::Proc<Sig>(&FakeVerInstallFile)));
    patched_ = true;
  }
  void TearDown() override {
    if (patched_) win16::testing::Unpatch(patch_);
    patched_ = false;
    g_results.clear();
    FileTransferTest::TearDown();
  }
  win16::testing::EntryPatch patch_;
  bool patched_ = false;
};

TEST_F(UnusualResultTest, OtherBitsNameTheFirstAndAbortAsksFirst) {
  // The first result carries two error bits, and the box names VIF_DIFFTYPE of the two. Retry
  // takes the second result, Abort leads to the cancel question, and Yes there ends the transfer.
  g_results = {VIF_TEMPFILE | VIF_MISMATCH | VIF_DIFFTYPE, VIF_MISMATCH};
  AnswerNextBox(IDRETRY);
  AnswerNextBox(IDABORT);
  AnswerNextBox(IDYES);  // the cancel question
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_TRUE(Has(Boxes()[0], "Anteckna f\xF6ljande felkod: VIF_DIFFTYPE."));
  EXPECT_TRUE(Has(Boxes()[1], "Anteckna f\xF6ljande felkod: VIF_MISMATCH."));
  EXPECT_TRUE(Has(Boxes()[2], "Vill du verkligen avbryta installationen?"));
  EXPECT_FALSE(fs::exists(g_tempHost));  // the temporary copy was deleted
  EXPECT_EQ(End().step, kStepComplete);
  EXPECT_EQ(End().transferOutcome, 1);
}

TEST_F(UnusualResultTest, ATemporaryFileAloneCountsAsCopied) {
  g_results = {VIF_TEMPFILE};
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(RunUntilEnded());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(fs::exists(g_tempHost));
  EXPECT_EQ(End().transferOutcome, 0);
  EXPECT_EQ(End().filesDone, 4);
}

}  // namespace
