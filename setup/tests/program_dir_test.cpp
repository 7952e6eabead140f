// Step 102: completing and checking typed directories, making them, and
// what the step finds and writes in the INI files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <framework/app.h>

#include "file_transfer_dlg.h"
#include "program_dir_dlg.h"
#include "resources/setup_ids.h"
#include "setup_session.h"

namespace fs = std::filesystem;
using win16::user::AnswerNextBox;
using win16::user::MessageBoxLog;

namespace {

// Relative paths depend on the current drive and directory, so each test starts in D:\WORK. The
// host directory is made first, since DOS can only change to a directory that exists.
class PathTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    fs::create_directories(session.Root() + "/d/WORK");
    win16::dos::MapDrive('D', session.Root() + "/d");
    win16::dos::SetCurrentDrive('D');
    ASSERT_TRUE(win16::dos::SetCurrentDirectory("D:\\WORK"));
  }
};

TEST_F(PathTest, NormalizeCompletesAndChecksTypedPaths) {
  struct Case {
    const char* typed;
    BOOL ok;
    const char* result;
  };
  // Slashes become backslashes, and a path without a root is completed from the drive's current
  // directory, even with a drive letter: D:PROG gives D:\WORK\PROG. A closing backslash goes,
  // except in a root. Names are held to 8.3: ABCDEFGH.IJK just fits, while ABCDEFGHI has nine
  // characters and is refused, as is a drive that is not mapped.
  const Case cases[] = {
      {"D:/PROG", TRUE, "D:\\PROG"},
      {"PROG", TRUE, "D:\\WORK\\PROG"},
      {"D:PROG", TRUE, "D:\\WORK\\PROG"},
      {"C:\\KGMAKER\\", TRUE, "C:\\KGMAKER"},
      {"C:\\", TRUE, "C:\\"},
      {"D:\\ABCDEFGH.IJK", TRUE, "D:\\ABCDEFGH.IJK"},
      {"D:\\LONGDIRNAME", FALSE, nullptr},
      {"D:\\ABCDEFGHI.J", FALSE, nullptr},
      {"D:\\ABC.DEFGHIJKL", FALSE, nullptr},
      {"Q:PROG", FALSE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // NormalizePath rewrites its argument in place. After a refusal the text left in it is not
    // checked.
    CString path = c.typed;
    EXPECT_EQ(CKGProgramDirDlg::NormalizePath(path), c.ok);
    if (c.result) {
      EXPECT_STREQ(path, c.result);
    }
  }
}

// Only A exists beforehand, so both B and X have to be made in one call.
TEST_F(PathTest, CreateMakesEveryMissingLevelAndKeepsTheCurrentDirectory) {
  fs::create_directories(session.Root() + "/d/A");
  EXPECT_FALSE(CKGProgramDirDlg::DirectoryExists("D:\\A\\B\\X"));
  EXPECT_TRUE(CKGProgramDirDlg::CreateDirectoryPath("D:\\A\\B\\X"));
  EXPECT_TRUE(fs::is_directory(session.Root() + "/d/A/B/X"));
  EXPECT_TRUE(CKGProgramDirDlg::DirectoryExists("D:\\A\\B\\X"));
  // Relative paths are completed from the current directory, so making a path must not leave it
  // changed.
  EXPECT_EQ(win16::dos::CurrentDirectory('D'), "\\WORK");
  // A file where a level should be, and a drive that is not there.
  std::ofstream(session.Root() + "/d/FILE") << "x";
  EXPECT_FALSE(CKGProgramDirDlg::CreateDirectoryPath("D:\\FILE\\SUB"));
  EXPECT_FALSE(CKGProgramDirDlg::CreateDirectoryPath("Q:\\SUB"));
  // A plain file of that name does not count as a directory.
  EXPECT_FALSE(CKGProgramDirDlg::DirectoryExists("D:\\FILE"));
}

class ProgramDirTest : public setuptest::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    win16::dos::MapDrive('A', KGSETUP_DIST);
    // The box counts in these tests rely on starting from an empty log.
    MessageBoxLog().clear();
  }
  // A missing key and an empty value both come back as an empty string.
  std::string Profile(const char* file, const char* section, const char* key) {
    char value[256] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, file);
    return value;
  }
  // Looks the dialog up on each call and gives a zero handle when the directory step is not the
  // current one, so no handle is kept past the step's end.
  HWND Dialog() {
    auto* d = Step<CKGProgramDirDlg>();
    return d ? d->m_hWnd : HWND(0);
  }
  std::string Item(int id) {
    char text[256] = {};
    GetDlgItemText(Dialog(), id, text, sizeof text);
    return text;
  }
  // Types a directory and presses OK with the answers given.
  void Confirm(const char* typed, std::initializer_list<int> answers) {
    SetDlgItemText(Dialog(), IDC_DIR_EDIT, typed);
    // Answers are used in the order the boxes appear and must be queued before OK runs.
    for (int a : answers) AnswerNextBox(a);
    PostMessage(Dialog(), WM_COMMAND, IDOK, 0);
    win16::kernel::RunUntilIdle();
  }
};

TEST_F(ProgramDirTest, SharedEntriesAreWrittenOnlyWhereMissing) {
  // Set before Start, because the step writes the missing entries as it opens. This one must
  // survive, and the program must take its dialogs directory from it.
  WritePrivateProfileString("Mervo Dialogs", "Program Path", "C:\\DLG", "MERVO.INI");
  ASSERT_GT(Start(), 32);
  ASSERT_TRUE(Dialog());
  EXPECT_EQ(Profile("MERVO.INI", "Mervo Dialogs", "Program Path"), "C:\\DLG");
  EXPECT_EQ(Profile("MERVO.INI", "Mervo Applications", "Common Directory"), "C:\\MERVOAPP");
  EXPECT_EQ(Profile("MERVO.INI", "Mail Enabling", "Program Path"), "C:\\MERVOAPP");
  EXPECT_EQ(Profile("MERVO.INI", "User Name Service", "Program Path"), "C:\\MERVOAPP\\UNS");
  EXPECT_EQ(Profile("MERVO.INI", "Help", "Data Path"), "C:\\MERVOAPP\\HELP");
  EXPECT_EQ(Profile("WINHELP.INI", "FILES", "mrvhelpx.dll"), "C:\\MERVOAPP\\HELP");
  EXPECT_STREQ(GetSetupApp()->GetDialogsDir(), "C:\\DLG");
  EXPECT_TRUE(MessageBoxLog().empty());
  // The entries stay when the user leaves.
  PostMessage(Dialog(), WM_COMMAND, IDCANCEL, 0);
  win16::kernel::RunUntilIdle();
  // Cancel ends the whole program, not just the step, yet the entries written on opening remain.
  EXPECT_EQ(GetSetupApp(), nullptr);
  EXPECT_EQ(Profile("WINHELP.INI", "FILES", "mrvsuppt.hlp"), "C:\\MERVOAPP\\HELP");
}

TEST_F(ProgramDirTest, TheSpaceTextHasTheStepFont) {
  ASSERT_GT(Start(), 32);
  HFONT font = HFONT(SendDlgItemMessage(Dialog(), IDC_SPACE, WM_GETFONT, 0, 0));
  ASSERT_TRUE(font);
  LOGFONT lf{};
  ASSERT_GT(GetObject(font, sizeof lf, &lf), 0);
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  // The height follows the title bar button size: -13 above 20 pixels, otherwise -11. A negative
  // height asks for a character height rather than a cell height.
  EXPECT_EQ(lf.lfHeight, GetSystemMetrics(SM_CYSIZE) > 20 ? -13 : -11);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfCharSet, 1);
  EXPECT_EQ(lf.lfOutPrecision, 3);
  EXPECT_EQ(lf.lfClipPrecision, 2);
  EXPECT_EQ(lf.lfQuality, 2);
  EXPECT_EQ(lf.lfPitchAndFamily, 2);
  // Only the named control takes it.
  EXPECT_NE(HFONT(SendDlgItemMessage(Dialog(), IDC_DIR_EDIT, WM_GETFONT, 0, 0)), font);
}

TEST_F(ProgramDirTest, AnEarlierInstallationIsProposedWhileItsProgramIsThere) {
  // The entry holds the program's path, a blank and its title. Only the directory part, C:\OLD, is
  // proposed.
  WritePrivateProfileString("Mervo Applications", "KINOGLYPH", "C:\\OLD\\KGMAKER.EXE Mervo Kinoglyph", "MERVO.INI");
  session.WriteFile("C:\\OLD\\KGMAKER.EXE", "x");
  AnswerNextBox(IDOK);
  ASSERT_GT(Start(), 32);
  EXPECT_EQ(Item(IDC_DIR_EDIT), "C:\\OLD");
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0].text.rfind("Mervo Kinoglyph har hittats i katalogen C:\\OLD.\n\n", 0), 0u);
  // The mask keeps the icon bits and drops the button bits, so the check does not depend on which
  // buttons the box has.
  EXPECT_EQ(MessageBoxLog()[0].type & 0xF0, MB_ICONINFORMATION);

  // Runs the fixture's own steps again for a second start within the same test; SetUp also empties
  // the box log. This time no KGMAKER.EXE is placed at the recorded path, so the default directory
  // is proposed without a box.
  TearDown();
  SetUp();
  WritePrivateProfileString("Mervo Applications", "KINOGLYPH", "C:\\GONE\\KGMAKER.EXE Mervo Kinoglyph", "MERVO.INI");
  ASSERT_GT(Start(), 32);
  EXPECT_EQ(Item(IDC_DIR_EDIT), "C:\\KGMAKER");
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(ProgramDirTest, SpaceNeededCountsTheSectionsThatWillBeCopied) {
  // The word processor's directories are known, the document database's are not.
  WritePrivateProfileString("Verbix", "iconpath", "C:\\VERBIX\\ICONS", "VERBIX.INI");
  WritePrivateProfileString("Verbix", "macrodir", "C:\\VERBIX\\MACROS", "VERBIX.INI");
  ASSERT_GT(Start(), 32);
  auto* dlg = Step<CKGProgramDirDlg>();
  ASSERT_NE(dlg, nullptr);
  // Every staged file but those of sections 1 and 7.
  std::string text = session.ReadFile("A:\\KGSETUP.DAT");
  CKGInstallScript script;
  ASSERT_TRUE(script.Load(text.data(), static_cast<DWORD>(text.size())));
  DWORD bytes = 0;
  WORD files = 0;
  int open = -1;
  for (script.ReadNext(); script.GetKind() != kScriptEnd; script.ReadNext()) {
    if (script.GetKind() == kScriptSection) open = script.IsSectionBegin() ? script.GetSection() : -1;
    // Works out the expected totals independently of the dialog. Sections 1 and 7 are left out
    // because they are not copied in this setup.
    if (script.GetKind() == kScriptFile && open != 1 && open != 7) {
      // Script sizes are those of the staged files, so a compressed file counts with its packed
      // size.
      bytes += static_cast<DWORD>(script.GetSize());
      ++files;
    }
  }
  EXPECT_EQ(dlg->GetSpaceNeeded(), bytes);
  EXPECT_EQ(dlg->GetFileCount(), files);
  std::string kb = std::to_string(bytes / 1024);
  // Puts a comma before each group of three digits, working from the right so that the positions
  // still to come stay valid: 1234567 becomes 1234,567 and then 1,234,567. With three digits or
  // fewer the loop does not run. The division by 1024 above rounds down.
  for (int i = static_cast<int>(kb.size()) - 3; i > 0; i -= 3) kb.insert(static_cast<size_t>(i), ",");
  EXPECT_EQ(Item(IDC_SPACE), kb + " KB");

  // The word processor's icon and macro go to its own directories.
  Confirm("C:\\KG", {IDYES});
  EXPECT_TRUE(CKGProgramDirDlg::DirectoryExists("C:\\VERBIX\\MACROS"));
  ASSERT_TRUE(RunUntilEnded());
  EXPECT_EQ(session.ReadFile("C:\\VERBIX\\ICONS\\KGMAKER.BMP"), session.ReadFile("A:\\KGMAKER.BMP"));
  EXPECT_EQ(session.ReadFile("C:\\VERBIX\\MACROS\\KGMAKER.VBM"), session.ReadFile("A:\\KGMAKER.VBM"));
  // The macro must be in the word processor's directory only, not also in the chosen program
  // directory.
  EXPECT_FALSE(fs::exists(session.Host("C:\\KGMAKER.MAC")));
  EXPECT_FALSE(fs::exists(session.Host("C:\\KG\\KGMAKER.VBM")));
}

TEST_F(ProgramDirTest, RefusalsKeepTheStepOpen) {
  ASSERT_GT(Start(), 32);
  struct Case {
    // One answer for each box the case is expected to open.
    const char* typed;
    std::initializer_list<int> answers;
    const char* box;  // start of the first box
  };
  // Each case is stopped at a different check: an empty text, a name over 8.3, a No to the
  // directory, the source drive itself, and a No to creating it. The third also shows that the box
  // names the completed path, C:\PROG, not the typed c:/prog.
  const Case cases[] = {
      {"", {IDOK}, "Ange en s\xF6kv\xE4g f\xF6r var du vill ha dina filer."},
      {"C:\\LONGDIRNAME", {IDOK}, "Katalogen C:\\LONGDIRNAME kan inte skapas."},
      {"c:/prog", {IDNO}, "Vill du installera filer i  C:\\PROG?"},
      {"A:\\", {IDOK}, "Katalogen A:\\ \xE4r densamma som k\xE4llan"},
      {"C:\\NEW", {IDNO}, "Katalogen C:\\NEW finns inte. Vill du skapa den?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    MessageBoxLog().clear();
    Confirm(c.typed, c.answers);
    ASSERT_FALSE(MessageBoxLog().empty());
    // Only the start of the text is compared, over the length of the expected string.
    EXPECT_EQ(MessageBoxLog()[0].text.substr(0, std::strlen(c.box)), c.box);
    ASSERT_NE(Step<CKGProgramDirDlg>(), nullptr);
  }
  // Answering No must leave no directory behind.
  EXPECT_FALSE(fs::exists(session.Host("C:\\NEW")));

  MessageBoxLog().clear();
  win16::faults::SetFreeDiskSpace(1);
  Confirm("C:\\KG", {IDNO});
  // C:\KG does not exist either, yet only the space warning appears: space is checked before the
  // question about creating the directory, and a No ends the attempt there.
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  // The literal is split after \xE4 because a hex escape takes every hex digit that follows, and
  // the c of the next letters would be read as one.
  EXPECT_EQ(MessageBoxLog()[0].text,
            "Enhet C: Det kanske inte finns tillr\xE4" "ckligt med utrymme f\xF6r filerna.\n\nVill du \xE4nd\xE5 "
            "installera p\xE5 den enheten?\n\nOm du v\xE4ljer Nej, anger du en annan enhet innan du forts\xE4tter.");
  EXPECT_NE(Step<CKGProgramDirDlg>(), nullptr);
  // The setting was made outside the dialog, so the test puts it back itself.
  win16::faults::SetFreeDiskSpace(0);
}

}  // namespace
