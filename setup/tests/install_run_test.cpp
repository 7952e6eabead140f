// Whole runs of the installer from the staged distribution: drive A: is
// build/dist as a 1.44 MB diskette, drive C: is fresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "file_transfer_dlg.h"
#include "install_script.h"
#include "program_dir_dlg.h"
#include "resources/setup_ids.h"
#include "setup_session.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF and bytes such as E5 as they are on disk. A file that cannot be opened
// gives an empty string, the same as an empty file, so the tests check that a file exists before
// comparing its contents.
std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The cast to unsigned char matters: toupper is undefined for negative values, which a plain char
// above 7F can be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

struct DatFile {
  // Number of the section open when the file was read, or -1 for a file outside any section.
  int section;
  std::string name;
  LONG size;
};

// Lists the script's file entries in script order. If the script is absent or does not load, the
// list is empty, so a caller must check for that before looping, or its loop checks nothing.
std::vector<DatFile> ReadDat() {
  std::string text = ReadHost(fs::path(KGSETUP_DIST) / "KGSETUP.DAT");
  CKGInstallScript script;
  std::vector<DatFile> files;
  if (!script.Load(text.data(), static_cast<DWORD>(text.size()))) return files;
  int open = -1;
  for (script.ReadNext(); script.GetKind() != kScriptEnd; script.ReadNext()) {
    // A begin mark opens a section and an end mark sets -1 again, so files between two sections
    // are not credited to the earlier one.
    if (script.GetKind() == kScriptSection) open = script.IsSectionBegin() ? script.GetSection() : -1;
    if (script.GetKind() != kScriptFile) continue;
    CString name;
    script.GetValue(name);
    files.push_back({open, static_cast<LPCSTR>(name), script.GetSize()});
  }
  return files;
}

// The staged file of a script name: itself, or its compressed form.
fs::path Staged(const std::string& name) {
  fs::path plain = fs::path(KGSETUP_DIST) / Upper(name);
  if (fs::exists(plain)) return plain;
  std::string packed = Upper(name);
  // Only the last character changes: "kgmaker.exe" is looked for as KGMAKER.EXE first and then as
  // KGMAKER.EX_.
  packed.back() = '_';
  return fs::path(KGSETUP_DIST) / packed;
}

class InstallRunTest : public setuptest::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    win16::dos::MapDrive('A', KGSETUP_DIST);
    // 1474560 is 1440 times 1024. The diskette run expects media type '3' with this capacity.
    win16::dos::SetDriveCapacity('A', 1474560);
  }
};

// Compares both ways: each script entry must have a staged file of the stated size, and each
// staged file must be in the script. For a compressed file, the size is that of the packed form.
TEST_F(InstallRunTest, ShippedScriptListsExactlyTheStagedFilesWithTheirSizes) {
  std::vector<DatFile> files = ReadDat();
  ASSERT_FALSE(files.empty());
  std::set<std::string> listed;
  for (const DatFile& f : files) {
    SCOPED_TRACE(f.name);
    fs::path staged = Staged(f.name);
    ASSERT_TRUE(fs::exists(staged));
    EXPECT_EQ(static_cast<uintmax_t>(f.size), fs::file_size(staged));
    listed.insert(staged.filename().string());
  }
  std::set<std::string> present;
  for (const auto& e : fs::directory_iterator(KGSETUP_DIST)) present.insert(e.path().filename().string());
  // The installer and its script are staged too but do not list themselves, so they are taken out
  // before the sets are compared.
  present.erase("KGSETUP.EXE");
  present.erase("KGSETUP.DAT");
  EXPECT_EQ(listed, present);
  // Size lines hold digits only.
  std::string text = ReadHost(fs::path(KGSETUP_DIST) / "KGSETUP.DAT");
  EXPECT_NE(text.find("Exempel p\xE5 bildtexter\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 4), "EF\r\n");
  std::istringstream lines(text);
  std::string line, previous;
  std::set<std::string> names;
  for (const DatFile& f : files) names.insert(f.name);
  // getline splits at LF and leaves the CR, which has to go before the digit check. A size line is
  // recognised by the line before it being a file name spelled exactly as in the script.
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (names.count(previous)) {
      EXPECT_FALSE(line.empty());
      EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << line;
    }
    previous = line;
  }
}

TEST_F(InstallRunTest, InstallsEveryFileOfTheSelectedSectionsFromADiskette) {
  // Follows the Win16 launch convention, where values of 32 or less are errors.
  ASSERT_GT(Start(), 32);
  CKGSetupApp* app = GetSetupApp();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetMediaType(), '3');
  auto* dir = Step<CKGProgramDirDlg>();
  ASSERT_NE(dir, nullptr);
  char text[128] = {};
  GetDlgItemText(dir->m_hWnd, IDC_DIR_EDIT, text, sizeof text);
  EXPECT_STREQ(text, "C:\\KGMAKER");
  // The shared entries are written as the step opens.
  char value[128] = {};
  GetPrivateProfileString("Mervo Applications", "Common Directory", "", value, sizeof value, "MERVO.INI");
  EXPECT_STREQ(value, "C:\\MERVOAPP");
  GetPrivateProfileString("Help", "Program Path", "", value, sizeof value, "MERVO.INI");
  EXPECT_STREQ(value, "C:\\MERVOAPP\\HELP");
  GetPrivateProfileString("FILES", "mrvsuppt.hlp", "", value, sizeof value, "WINHELP.INI");
  EXPECT_STREQ(value, "C:\\MERVOAPP\\HELP");

  // The answer must be queued before OK is posted, because the box opens while RunUntilIdle
  // handles that message.
  win16::user::AnswerNextBox(IDYES);  // create C:\KGMAKER
  PostMessage(dir->m_hWnd, WM_COMMAND, IDOK, 0);
  win16::kernel::RunUntilIdle();
  for (const char* d : {"C:\\KGMAKER\\LOGOS", "C:\\KGMAKER\\CAPTIONS", "C:\\KGMAKER\\MOVIES", "C:\\MERVOAPP\\HELP"})
    EXPECT_TRUE(CKGProgramDirDlg::DirectoryExists(d)) << d;
  auto* transfer = Step<CKGFileTransferDlg>();
  ASSERT_NE(transfer, nullptr);
  // MRVDIALG beside KGSETUP is bound, and then the meter draws at once.
  EXPECT_TRUE(app->GetDialogsLibrary().IsLoaded());
  EXPECT_TRUE(transfer->GetMeter().GetImmediateDraw());

  ASSERT_TRUE(RunUntilEnded());
  const setuptest::Ending& end = setuptest::Current().ending;
  EXPECT_EQ(end.step, kStepSettings);
  EXPECT_EQ(end.transferOutcome, 0);
  EXPECT_EQ(end.programFilesOutcome, 0);

  // Target directory by section number. Several sections share a directory, such as 5 and 6; a
  // section without an entry here is one this run does not install.
  const std::map<int, std::string> where = {{0, "C:\\KGMAKER"},        {8, "C:\\KGMAKER\\CAPTIONS"},
                                            {9, "C:\\KGMAKER\\LOGOS"}, {5, "C:\\MERVOAPP"},
                                            {6, "C:\\MERVOAPP"},       {10, "C:\\MERVOAPP\\HELP"},
                                            {11, "C:\\KGMAKER"}};
  int copied = 0;
  for (const DatFile& f : ReadDat()) {
    SCOPED_TRACE(f.name);
    auto it = where.find(f.section);
    std::string installed = session.Host(std::string(it == where.end() ? "C:\\NOWHERE" : it->second) + "\\" + f.name);
    if (it == where.end()) {
      // The word processor and the document database are not installed.
      EXPECT_FALSE(fs::exists(installed));
      continue;
    }
    ASSERT_TRUE(fs::exists(installed));
    std::string expected = ReadHost(Staged(f.name));
    // A packed file must arrive unpacked, so it is compared with the fixture of the same name
    // instead of the bytes on the diskette.
    if (Staged(f.name).filename().string().back() == '_')
      expected = ReadHost(fs::path(WIN16_TEST_SOURCE_DIR) / "fixtures" / f.name);
    EXPECT_EQ(ReadHost(installed), expected);
    ++copied;
  }
  // Skipped sections do not reach the counter, so the installer's own total must leave them out as
  // well.
  EXPECT_EQ(end.filesDone, copied);
  // No temporary copies are left behind.
  for (const auto& e : fs::recursive_directory_iterator(session.Host("C:\\")))
    EXPECT_NE(Upper(e.path().extension().string()), ".TMP") << e.path();
  // A floor on the count, so that a script shrunk to a few entries cannot pass.
  EXPECT_GT(copied, 30);
  // The whole list is compared: an extra, missing or reordered step fails.
  EXPECT_EQ(setuptest::Current().steps,
            (std::vector<WORD>{kStepWelcome, kStepProgmanIcons, kStepSettings}));
}

}  // namespace
