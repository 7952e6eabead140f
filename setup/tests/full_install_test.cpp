// Whole installations through every step, the way a user goes through
// them: drive A: is the staged distribution as a 1.44 MB diskette, drive
// C: is fresh, Program Manager is not running and is started by the
// installer. Afterwards the registration tree, the INI files and the new
// group file are read back without the installer's code.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <framework/app.h>
#include <win16.h>
#include <win16/dialogs.h>
#include <win16/drives.h>
#include <win16/progman.h>
#include <win16/task.h>

#include "complete_dlg.h"
#include "file_transfer_dlg.h"
#include "group_file_reader.h"
#include "progman_group_dlg.h"
#include "progman_icons_dlg.h"
#include "program.h"
#include "program_dir_dlg.h"
#include "resources/setup_ids.h"
#include "session_fixture.h"
#include "settings_dlg.h"
#include "setup_app.h"
#include "user_info_dlg.h"
#include "welcome_dlg.h"

namespace {

using win16::user::AnswerNextBox;
using win16::user::MessageBoxLog;
using Tree = std::map<std::string, std::string>;
using Ini = std::map<std::string, std::map<std::string, std::string>>;

// Every key under a registration key, by its path, with its value.
void ReadTree(HKEY key, const std::string& path, Tree* tree) {
  // Recurses once per subkey and passes the growing path on, so a child is listed as its parent's
  // path, a backslash and its name. The function returns void because ASSERT_EQ can be used only
  // in such functions; the tree comes back through the pointer.
  char value[256] = {};
  LONG size = sizeof value;
  if (RegQueryValue(key, nullptr, value, &size) == ERROR_SUCCESS) (*tree)[path] = value;
  char name[128];
  for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    HKEY sub = 0;
    ASSERT_EQ(RegOpenKey(key, name, &sub), ERROR_SUCCESS);
    ReadTree(sub, path + "\\" + name, tree);
    RegCloseKey(sub);
  }
}

Tree RegistryUnder(const char* root) {
  Tree tree;
  HKEY key = 0;
  if (RegOpenKey(HKEY_CLASSES_ROOT, root, &key) != ERROR_SUCCESS) return tree;
  ReadTree(key, root, &tree);
  RegCloseKey(key);
  return tree;
}

std::vector<std::string> List(const char* section, const char* file) {
  std::vector<char> buffer(4096);
  // A null key asks for the key names of the section, and a null section for the section names.
  // Either list comes back as strings with a zero after each and one more zero at the end: for A
  // and BC the names start at 0 and 2, and the zero byte at 5 ends the loop.
  int n = GetPrivateProfileString(section, nullptr, "", buffer.data(), static_cast<int>(buffer.size()), file);
  std::vector<std::string> names;
  for (int at = 0; at < n && buffer[at]; at += static_cast<int>(names.back().size()) + 1)
    names.emplace_back(&buffer[at]);
  return names;
}

Ini ReadIni(const char* file) {
  Ini ini;
  for (const std::string& section : List(nullptr, file)) {
    for (const std::string& key : List(section.c_str(), file)) {
      char value[256] = {};
      GetPrivateProfileString(section.c_str(), key.c_str(), "", value, sizeof value, file);
      ini[section][key] = value;
    }
  }
  return ini;
}

// A reader of group files written from the file layout alone: the name at
// the offset in bytes 22-23, the item slots from 34, each item's name,
// command line and icon path at the offsets in its bytes 18 to 23.
struct GroupItem {
  std::string title, command, icon;
};
struct GroupFile {
  // Starts false and is set last in ReadGroup, so a group left half-read never counts as valid.
  // The checksum's starting value of 1 likewise fails a test for 0.
  bool valid = false;
  std::string name;
  std::vector<GroupItem> items;
  WORD checksum = 1;  // the sum of the group's words, which must be 0
};

GroupFile ReadGroup(const std::string& b) {
  GroupFile g;
  auto word = [&b](size_t at) -> size_t {
    // Low byte first: the bytes 22 00 in hex give 34. Past the end the result is 0xFFFFFF, more
    // than a 16-bit word can hold, so it can't be taken for a value from the file.
    return at + 2 <= b.size() ? static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 : 0xFFFFFF;
  };
  auto text = [&b](size_t at) { return at < b.size() ? std::string(b.c_str() + at) : std::string("?"); };
  // 36 bytes are the 34 in front of the slots plus one slot, so the header words read below are
  // all inside. The word at 6 must equal the file's size.
  if (b.size() < 36 || b.compare(0, 4, "PMCC") != 0 || word(6) != b.size()) return g;
  g.name = text(word(22));
  for (size_t i = 0; i < word(32); ++i) {
    size_t item = word(34 + 2 * i);
    if (item == 0) continue;
    // The last word read from an item sits at its bytes 22 and 23, hence 24.
    if (item + 24 > b.size()) return g;
    g.items.push_back({text(word(item + 18)), text(word(item + 20)), text(word(item + 22))});
  }
  WORD sum = 0;
  // The sum wraps at 16 bits, which is how the words can add up to 0: 0xFFFE and 0x0002 make
  // 0x10000, kept as 0.
  for (size_t at = 0; at + 1 < b.size(); at += 2) sum = static_cast<WORD>(sum + word(at));
  g.checksum = sum;
  g.valid = true;
  return g;
}

// Fixture that plays the user: WaitFor moves the clock until a step is up, Press posts its button,
// and Install strings these together from the first step to the last.
class FullInstallTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    win16::dos::MapDrive('A', KGSETUP_DIST);
    win16::dos::SetDriveCapacity('A', 1474560);
    setup::RegisterProgram();
    MessageBoxLog().clear();
  }
  void TearDown() override {
    // A test that failed midway can leave the installer running. Each pass asks the frame to close
    // and lets the messages run, ten times at most, so an installer that stays open doesn't keep
    // this loop going.
    for (int i = 0; i < 10 && GetSetupApp(); ++i) {
      if (CWnd* frame = AfxGetMainWnd()) ::PostMessage(frame->m_hWnd, WM_CLOSE, 0, 0);
      win16::kernel::RunUntilIdle();
    }
    if (HWND progman = FindWindow(win16::progman::kWindowClass, nullptr)) PostMessage(progman, WM_CLOSE, 0, 0);
    win16::kernel::RunUntilIdle();
    win16::user::ClearDialogAnswers();
    win16::progman::ResetAnswers();
  }

  template <class Dialog>
  static Dialog* Step() {
    CKGSetupApp* app = GetSetupApp();
    return app ? dynamic_cast<Dialog*>(app->GetCurrentStep()) : nullptr;
  }
  // Moves the clock on until the step of that class is shown; null when
  // the installer ends or the time runs out first.
  template <class Dialog>
  Dialog* WaitFor(DWORD maxMs = 120000) {
    // Looks before it moves the clock, so a step already up costs no time. The default limit
    // allows 120000 / 50 + 1 = 2401 looks.
    for (DWORD t = 0; t <= maxMs; t += 50) {
      if (auto* d = Step<Dialog>()) return d;
      if (!GetSetupApp()) return nullptr;
      win16::clock::Advance(50);
      win16::kernel::RunUntilIdle();
    }
    return nullptr;
  }
  void Press(CEDialog* d, int id) {
    // Posted, so that the button is handled from the message loop. The frame may delete the dialog
    // during RunUntilIdle, so d must not be used after Press; Install reads the fields it wants
    // first.
    PostMessage(d->m_hWnd, WM_COMMAND, id, 0);
    win16::kernel::RunUntilIdle();
  }
  std::string Item(CEDialog* d, int id) {
    char text[512] = {};
    GetDlgItemText(d->m_hWnd, id, text, sizeof text);
    return text;
  }

  // One installation with the user's answers; returns what step 110 shows.
  struct Shown {
    std::string name, company, outcome, advice;
    // Stays 0xFFFF when the run breaks off before the last step, so it can't be mistaken for
    // outcome 0.
    WORD transferOutcome = 0xFFFF;
  };
  // Checks with EXPECT and returns early, since ASSERT can't be used in a function that returns a
  // value. A run that stops hands back what it has read so far.
  Shown Install(bool again, int answerToIconQuestion = IDNO) {
    Shown shown;
    EXPECT_GT(WinExec("A:\\KGSETUP.EXE", SW_SHOWNORMAL), 32);
    win16::kernel::RunUntilIdle();
    auto* welcome = WaitFor<CKGWelcomeDlg>();
    EXPECT_NE(welcome, nullptr);
    if (!welcome) return shown;
    Press(welcome, IDOK);

    auto* user = WaitFor<CKGUserInfoDlg>();
    EXPECT_NE(user, nullptr);
    if (!user) return shown;
    // Read before anything is typed, to see what the step offers by itself: nothing on the first
    // run, the earlier names on the second.
    shown.name = Item(user, IDC_USER_NAME);
    shown.company = Item(user, IDC_COMPANY_NAME);
    if (!again) {
      SetDlgItemText(user->m_hWnd, IDC_USER_NAME, "Anna Andersson");
      SetDlgItemText(user->m_hWnd, IDC_COMPANY_NAME, "Mervo AB");
    }
    // The second time the program directory step tells of the earlier
    // installation as it opens.
    if (again) AnswerNextBox(IDOK);
    Press(user, IDOK);

    auto* dir = WaitFor<CKGProgramDirDlg>();
    EXPECT_NE(dir, nullptr);
    if (!dir) return shown;
    if (!again) AnswerNextBox(IDYES);  // make C:\KGMAKER
    Press(dir, IDOK);

    auto* icons = WaitFor<CKGProgmanIconsDlg>();
    EXPECT_NE(icons, nullptr);
    if (!icons) return shown;
    Press(icons, IDOK);

    EXPECT_NE(WaitFor<CKGFileTransferDlg>(), nullptr);
    // The question about an existing icon comes up after the transfer has started, while WaitFor
    // below is running, so its answer is queued here.
    if (again) AnswerNextBox(answerToIconQuestion);
    // No button is pressed between the transfer and the last step; the steps in between move on by
    // themselves, and 300 seconds of clock time are allowed for all of it.
    auto* complete = WaitFor<CKGSetupCompleteDlg>(300000);
    EXPECT_NE(complete, nullptr);
    if (!complete) {
      for (const auto& box : MessageBoxLog()) ADD_FAILURE() << "box: " << box.text;
      return shown;
    }
    shown.outcome = Item(complete, IDC_OUTCOME);
    shown.advice = Item(complete, IDC_ADVICE);
    // Taken before the last button is pressed, after which the application object is gone.
    shown.transferOutcome = GetSetupApp()->GetTransferOutcome();
    Press(complete, IDOK);
    EXPECT_EQ(GetSetupApp(), nullptr);
    return shown;
  }
};

// Compared as a whole map, so a key too many fails the test just as a missing or different one
// does.
const Tree kRegistry = {
    {".kgm", "KinoglyphMoviev2"},
    {"KinoglyphMoviev2", "Mervo Kinoglyph Movie 2.0"},
    {"KinoglyphMoviev2\\protocol", ""},
    {"KinoglyphMoviev2\\protocol\\StdFileEditing", ""},
    {"KinoglyphMoviev2\\protocol\\StdFileEditing\\server", "C:\\KGMAKER\\KGMAKER.EXE"},
    {"KinoglyphMoviev2\\protocol\\StdFileEditing\\verb", ""},
    {"KinoglyphMoviev2\\protocol\\StdFileEditing\\verb\\0", "&Spela"},
    {"KinoglyphMoviev2\\protocol\\StdFileEditing\\verb\\1", "&Redigera"},
    {"KinoglyphMoviev2\\protocol\\StdFileEditing\\SetDataFormats", "ZubraDocInfo"},
    {"KinoglyphMoviev2\\protocol\\StdFileEditing\\RequestDataFormats", "ZubrahNote"},
    {"KinoglyphMoviev2\\shell", ""},
    {"KinoglyphMoviev2\\shell\\open", ""},
    {"KinoglyphMoviev2\\shell\\open\\command", "C:\\KGMAKER\\KGMAKER.EXE /e"},
    {"KinoglyphMoviev2\\shell\\open\\ddeexec", "[open(\"%1\")]"},
    {"KinoglyphMoviev2\\Preferences", ""},
    {"KinoglyphMoviev2\\Preferences\\LastTimeUsed", "0"},
    {"KinoglyphMoviev2\\Preferences\\HideRecordMsg", "0"},
    {"KinoglyphMoviev2\\Preferences\\HideCaptionMsg", "0"},
    {"KinoglyphMoviev2\\Preferences\\HideBackgroundMsg", "0"},
    {"KinoglyphMoviev2\\Preferences\\HideImportMovieMsg", "0"},
    {"KinoglyphMoviev2\\Preferences\\HideExportMovieMsg", "0"},
    {"KinoglyphMoviev2\\Preferences\\HideImportScriptMsg", "0"},
    {"KinoglyphMoviev2\\Preferences\\HideExportScriptMsg", "0"},
    {"KinoglyphMoviev2\\UserInfo", ""},
    {"KinoglyphMoviev2\\UserInfo\\UserName", "Anna Andersson"},
    {"KinoglyphMoviev2\\UserInfo\\CompanyName", "Mervo AB"},
};

const Ini kMervoIni = {
    {"Mervo Applications",
     {{"Common Directory", "C:\\MERVOAPP"}, {"KINOGLYPH", "C:\\KGMAKER\\KGMAKER.EXE Mervo Kinoglyph 2.0"}}},
    {"Mervo Dialogs", {{"Program Path", "C:\\MERVOAPP"}}},
    {"Mail Enabling", {{"Program Path", "C:\\MERVOAPP"}}},
    {"User Name Service", {{"Program Path", "C:\\MERVOAPP\\UNS"}}},
    {"Help", {{"Program Path", "C:\\MERVOAPP\\HELP"}, {"Data Path", "C:\\MERVOAPP\\HELP"}}},
};
const Ini kWinHelpIni = {{"FILES", {{"mrvsuppt.hlp", "C:\\MERVOAPP\\HELP"}, {"mrvhelpx.dll", "C:\\MERVOAPP\\HELP"}}}};
const Ini kProgmanIni = {{"Groups", {{"Group1", "C:\\WINDOWS\\MERVOTIL.GRP"}}}};

const std::vector<std::vector<std::string>> kItems = {
    {"Mervo Kinoglyph 2.0", "C:\\KGMAKER\\KGMAKER.EXE", "C:\\KGMAKER\\KGMAKER.EXE"},
    {"Mervo Kinoglyph Player", "C:\\KGMAKER\\KGVIEWER.EXE", "C:\\KGMAKER\\KGVIEWER.EXE"},
    {"Produktinformation f\xF6r Mervo Kinoglyph", "C:\\WINDOWS\\write.exe C:\\KGMAKER\\relnotes.wri",
     "C:\\WINDOWS\\write.exe"},
};

// Turns the items into plain vectors, which can be compared with == and printed by gtest;
// GroupItem has no comparison of its own.
std::vector<std::vector<std::string>> Flat(const GroupFile& g) {
  std::vector<std::vector<std::string>> items;
  for (const GroupItem& i : g.items) items.push_back({i.title, i.command, i.icon});
  return items;
}

// Both runs share one test because the second needs what the first left behind: the directories,
// the registration, the INI entries and the group.
TEST_F(FullInstallTest, InstallsThroughEveryStepAndOverAnEarlierInstallation) {
  ASSERT_FALSE(win16::progman::IsRunning());
  Shown first = Install(false);
  EXPECT_EQ(first.name, "");
  EXPECT_EQ(first.company, "");
  EXPECT_EQ(first.transferOutcome, 0);
  EXPECT_EQ(first.outcome, "\nDu har nu installerat Mervo Kinoglyph.");
  EXPECT_EQ(first.advice,
            "Dubbelklicka p\xE5 ikonen f\xF6r Mervo Kinoglyph eller v\xE4lj Redigera, S\xE4tt in objekt i n\xE5got "
            "program d\xE4r det kommandot kan anv\xE4ndas.   V\xE4lj sedan 'Mervo Kinoglyph Movie 2.0' i listrutan "
            "S\xE4tt in objekt.");
  // Program Manager was started for the icons and asked to exit.
  EXPECT_FALSE(win16::progman::IsRunning());
  EXPECT_EQ(win16::progman::ExecuteLog().back(), "[exitprogman(1)]");
  // The only box was the question about the new directory.
  ASSERT_EQ(MessageBoxLog().size(), 1u);

  Tree registry = RegistryUnder(".kgm");
  Tree type = RegistryUnder("KinoglyphMoviev2");
  registry.insert(type.begin(), type.end());
  EXPECT_EQ(registry, kRegistry);
  EXPECT_EQ(ReadIni("MERVO.INI"), kMervoIni);
  EXPECT_EQ(ReadIni("WINHELP.INI"), kWinHelpIni);
  EXPECT_EQ(ReadIni("PROGMAN.INI"), kProgmanIni);

  GroupFile group = ReadGroup(session.ReadFile("C:\\WINDOWS\\MERVOTIL.GRP"));
  ASSERT_TRUE(group.valid);
  EXPECT_EQ(group.checksum, 0);
  EXPECT_EQ(group.name, "Mervo Till\xE4mpningar");
  EXPECT_EQ(Flat(group), kItems);
  CString name;
  ASSERT_TRUE(CKGGroupFileReader::ReadGroupName("C:\\WINDOWS\\MERVOTIL.GRP", name));
  EXPECT_STREQ(name, "Mervo Till\xE4mpningar");
  CKGGroupFileReader reader;
  // Two of these paths differ in case from the stored ones, and the write.exe item has an argument
  // after the program, yet each must be found.
  for (const char* program : {"C:\\KGMAKER\\KGMAKER.EXE", "c:\\kgmaker\\kgviewer.exe", "C:\\WINDOWS\\WRITE.EXE"})
    EXPECT_TRUE(reader.HasItemForProgram("PROGMAN.INI", "Groups", program, "MervoTil.GRP")) << program;
  EXPECT_FALSE(reader.HasItemForProgram("PROGMAN.INI", "Groups", "C:\\KGMAKER\\KG.EXE", "MervoTil.GRP"));

  // Entries a user's KGMAKER changed since, all put back by the second run.
  HKEY root = 0;
  // A null subkey opens HKEY_CLASSES_ROOT itself, so the full paths of kRegistry can be set from
  // it.
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, nullptr, &root), ERROR_SUCCESS);
  for (const auto& [path, value] : kRegistry)
    if (!value.empty()) RegSetValue(root, path.c_str(), REG_SZ, "changed", 7);
  // These two go back to their real text, as the second run is expected to show them in the user
  // step. The last argument is the length without the terminator: 14 for Anna Andersson.
  RegSetValue(root, "KinoglyphMoviev2\\UserInfo\\UserName", REG_SZ, "Anna Andersson", 14);
  RegSetValue(root, "KinoglyphMoviev2\\UserInfo\\CompanyName", REG_SZ, "Mervo AB", 8);
  RegCloseKey(root);
  // Drops the program title after the path, which the second run has to restore.
  WritePrivateProfileString("Mervo Applications", "KINOGLYPH", "C:\\KGMAKER\\KGMAKER.EXE", "MERVO.INI");
  // The earlier installation is found by its program file.
  if (session.ReadFile("C:\\KGMAKER\\KGMAKER.EXE").empty()) session.WriteFile("C:\\KGMAKER\\KGMAKER.EXE", "MZ");
  // Emptied so that the search for the icon question below sees the boxes of the second run alone.
  MessageBoxLog().clear();

  Shown second = Install(true, IDNO);
  // The name and company come from the first run.
  EXPECT_EQ(second.name, "Anna Andersson");
  EXPECT_EQ(second.company, "Mervo AB");
  EXPECT_EQ(second.transferOutcome, 0);
  registry = RegistryUnder(".kgm");
  type = RegistryUnder("KinoglyphMoviev2");
  registry.insert(type.begin(), type.end());
  EXPECT_EQ(registry, kRegistry);
  EXPECT_EQ(ReadIni("MERVO.INI")["Mervo Applications"], kMervoIni.at("Mervo Applications"));
  // Both programs are in the group already: the question, answered No,
  // adds nothing, and Program Manager is still asked to exit.
  bool asked = false;
  for (const auto& box : MessageBoxLog())
    asked |= box.text ==
             "En ikon med samma s\xF6kv\xE4gsinformation existerar redan i den h\xE4r programgruppen.\n\n"
             "Vill du l\xE4gga till en ny ikon?";
  EXPECT_TRUE(asked);
  EXPECT_EQ(Flat(ReadGroup(session.ReadFile("C:\\WINDOWS\\MERVOTIL.GRP"))), kItems);
  EXPECT_EQ(ReadIni("PROGMAN.INI"), kProgmanIni);
  EXPECT_EQ(win16::progman::ExecuteLog().back(), "[exitprogman(1)]");
  EXPECT_FALSE(win16::progman::IsRunning());
}

}  // namespace
