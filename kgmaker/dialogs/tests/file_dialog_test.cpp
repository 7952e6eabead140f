// The file dialog base on the movie open template: typed names held to
// 8.3, the Delete button with its questions and the files in use, the
// information pane, the state of OK and Delete, the extension list, help.
#include <filesystem>
#include <string>
#include <vector>

#include <framework/app.h>
#include <framework/file.h>
#include <win16/charset.h>

#include "dialogs/file_dialog.h"
#include "dialogs_fixture.h"
#include "resources/resource.h"

using namespace kgtest;
using win16::user::AnswerNextBox;
using win16::user::ClickDlgItem;
using win16::user::MessageBoxLog;
using win16::user::QueueDialogAnswer;

namespace {

// The dialogs work in the ANSI code page while the literals here are UTF-8, so texts with Swedish
// letters are converted before they are compared.
std::string Utf8(const std::string& ansi) { return win16::charset::AnsiToUtf8(ansi); }

// Notes the help calls instead of starting the help program, so a test can compare the context and
// the command.
class CHelpApp : public CWinApp {
 public:
  void WinHelp(DWORD data, UINT command) override { help.push_back({data, command}); }
  std::vector<std::pair<DWORD, UINT>> help;
};

class CTestFileDialog : public CEFileDialog {
 public:
  // The template flag is added here for all callers, since it goes with the template name set in
  // the body. Both m_ofn fields have to be set before DoModal hands the structure to COMMDLG.
  CTestFileDialog(BOOL open, DWORD flags)
      : CEFileDialog(open, "kgm", nullptr, flags | OFN_ENABLETEMPLATE,
                     "Filmer (*.kgm)|*.kgm|Alla filer (*.*)|*.*||", nullptr) {
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_MOVIE_OPEN);
    m_ofn.lpstrInitialDir = "C:\\FILMER";
  }
  using CEFileDialog::OnFileNameOK;
};

class FileDialogTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    session.WriteFile("C:\\FILMER\\A.KGM", "a");
    session.WriteFile("C:\\FILMER\\B.KGM", "b");
    // The log outlives a single dialog, so it is emptied here to keep earlier boxes out of this
    // test's counts.
    MessageBoxLog().clear();
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (auto& b : MessageBoxLog()) out.push_back(Utf8(b.text));
    return out;
  }
  std::vector<std::string> Files(HWND d) {
    std::vector<std::string> out;
    for (LRESULT i = 0; i < SendDlgItemMessage(d, kCdFileList, LB_GETCOUNT, 0, 0); ++i) {
      char text[64] = {};
      SendDlgItemMessage(d, kCdFileList, LB_GETTEXT, WPARAM(i), LPARAM(text));
      out.push_back(text);
    }
    return out;
  }
  CHelpApp app;
};

TEST_F(FileDialogTest, TypedNamesMustBeEightThree) {
  // The results fit a split at the last dot, with 1 to 8 characters before it and at most 3 after
  // it. "AB.C.KGM" passes with the four characters "AB.C", while "ABCDEFG.H.KGM" has nine and is
  // refused. Directories are not measured: LANGAKATALOGEN is accepted, and the dot in
  // "KAT.ALOGEN\B" does not start an extension.
  struct Case {
    const char* name;
    bool refused;
  } cases[] = {
      {"ABCDEFGH.KGM", false}, {"abcdefghi.kgm", true}, {"A.KGMX", true},     {"ABCDEFGH", false},
      {"ABCDEFGHI", true},     {".KGM", true},          {"AB.C.KGM", false},  {"ABCDEFG.H.KGM", true},
      {"A.B.KGMX", true},      {"C:\\LANGAKATALOGEN\\A.KGM", false},        {"KAT.ALOGEN\\B", false},
      {"X\\ABCDEFGHI.K", true}, {"A.", false},
  };
  CTestFileDialog dialog(TRUE, 0);
  std::vector<bool> refused;
  std::vector<size_t> boxes;
  // OnFileNameOK is called directly while the dialog is open, so that one dialog can go through
  // all the names; a true result means the name is refused and the dialog would stay.
  QueueDialogAnswer([&](HWND d) {
    for (const Case& c : cases) {
      SetDlgItemText(d, kCdFileName, c.name);
      refused.push_back(dialog.OnFileNameOK());
      boxes.push_back(MessageBoxLog().size());
    }
    ClickDlgItem(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // A running total: a refused name must add exactly one box and an accepted name none.
  size_t expectedBoxes = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(refused[i], cases[i].refused) << cases[i].name;
    if (cases[i].refused) ++expectedBoxes;
    EXPECT_EQ(boxes[i], expectedBoxes) << cases[i].name;
  }
  for (auto& b : MessageBoxLog()) {
    EXPECT_EQ(b.text, "Felaktigt filnamn");
    EXPECT_EQ(b.type & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_OK));
  }
}

TEST_F(FileDialogTest, ALongNameIsRefusedAndTheDialogStays) {
  CTestFileDialog dialog(FALSE, OFN_NOTESTFILECREATE);
  bool stayed = false;
  QueueDialogAnswer([&](HWND d) {
    SetDlgItemText(d, kCdFileName, "abcdefghi");
    ClickDlgItem(d, IDOK);
    stayed = IsWindow(d) != FALSE;
    // Typed without an extension, this name gets the dialog's default "kgm", and the path comes
    // back complete and in capitals.
    SetDlgItemText(d, kCdFileName, "film");
    ClickDlgItem(d, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Felaktigt filnamn"});
  EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog.GetPathName())), "C:\\FILMER\\FILM.KGM");
}

TEST_F(FileDialogTest, DeleteAsksTwiceAndRefusesFilesInUse) {
  session.WriteFile("C:\\FILMER\\LAS.KGM", "r");
  // The other attributes are read first and kept; just the read-only bit is added, which makes the
  // deletion fail after both questions have been answered.
  BYTE attr = 0;
  win16::dos::GetAttributes("C:\\FILMER\\LAS.KGM", &attr);
  win16::dos::SetAttributes("C:\\FILMER\\LAS.KGM", attr | win16::dos::kAttrReadOnly);
  const std::string inUse = "Filen C:\\FILMER\\A.KGM kan inte raderas eftersom den används.\n\nVälj en annan fil "
                            "att radera, eller öppna en annan fil innan du raderar den här filen.";
  const std::string askB = "Vill du verkligen ta bort filen C:\\FILMER\\B.KGM på disken?";
  const std::string deletingB = "Tar bort filen C:\\FILMER\\B.KGM";
  auto failed = [](const std::string& path) {
    return "Kunde inte ta bort filen " + path + ".\n\nFilen kanske inte finns eller används i ett annat program.";
  };
  // The rows share one open dialog and one directory, so their order matters: the row that deletes
  // B.KGM comes last because the rows before it expect the file on disk and in the list. The
  // aliases of A.KGM show that the full path is compared without regard to case, as
  // "..\filmer\A.kgm" leads to the same box as "a.kgm".
  struct Case {
    const char* what;
    const char* typed;
    std::vector<int> answers;
    std::vector<std::string> boxes;
    bool bGone;
  } cases[] = {
      {"a file in use", "a.kgm", {IDOK}, {inUse}, false},
      {"a relative alias of a file in use", "..\\filmer\\A.kgm", {IDOK}, {inUse}, false},
      {"another letter case of a file in use", "c:\\filmer\\a.KGM", {IDOK}, {inUse}, false},
      {"a wildcard is never expanded", "*.kgm", {IDOK}, {failed("*.KGM")}, false},
      {"No to the first question", "b.kgm", {IDNO}, {askB}, false},
      {"Cancel to the second question", "b.kgm", {IDYES, IDCANCEL}, {askB, deletingB}, false},
      {"a read-only file cannot be deleted", "las.kgm", {IDYES, IDOK, IDOK},
       {"Vill du verkligen ta bort filen C:\\FILMER\\LAS.KGM på disken?", "Tar bort filen C:\\FILMER\\LAS.KGM",
        failed("C:\\FILMER\\LAS.KGM")},
       false},
      {"deleted", "b.kgm", {IDYES, IDOK}, {askB, deletingB}, true},
  };
  CENameList filesInUse;
  filesInUse.AddUnique("C:\\FILMER\\A.KGM", kFileMovie);
  CTestFileDialog dialog(TRUE, 0);
  dialog.SetFilesInUse(&filesInUse);
  // What the dialog and the disk look like right after one row. The snapshots are taken while the
  // dialog is open and compared once it has closed.
  struct After {
    std::vector<std::string> files;
    std::string name, date, size;
    bool cancelHasFocus = false;
    bool aThere = false, bGone = false;
    std::vector<std::string> boxes;
    std::vector<UINT> types;
  };
  std::vector<After> after;
  QueueDialogAnswer([&](HWND d) {
    for (const Case& c : cases) {
      MessageBoxLog().clear();
      // Marker texts that no real file would give, so the checks can tell a pane the dialog
      // emptied from one it left alone.
      SetDlgItemText(d, IDC_FILE_DATE, "datum");
      SetDlgItemText(d, IDC_FILE_SIZE, "storlek");
      SetDlgItemText(d, kCdFileName, win16::charset::Utf8ToAnsi(c.typed).c_str());
      // The boxes open inside the click on Delete, so their answers have to be waiting before it.
      for (int a : c.answers) AnswerNextBox(a);
      ClickDlgItem(d, IDC_FILE_DELETE);
      After a;
      a.files = Files(d);
      a.name = ItemText(d, kCdFileName);
      a.date = ItemText(d, IDC_FILE_DATE);
      a.size = ItemText(d, IDC_FILE_SIZE);
      a.cancelHasFocus = GetFocus() == GetDlgItem(d, IDCANCEL);
      a.boxes = Boxes();
      a.aThere = std::filesystem::exists(session.Host("C:\\FILMER\\A.KGM"));
      a.bGone = !std::filesystem::exists(session.Host("C:\\FILMER\\B.KGM"));
      for (auto& b : MessageBoxLog()) a.types.push_back(b.type);
      after.push_back(a);
    }
    ClickDlgItem(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(after.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(after[i].boxes, c.boxes);
    EXPECT_TRUE(after[i].aThere);
    EXPECT_EQ(after[i].bGone, c.bGone);
    // After a deletion the file leaves the list and the name, date and size are emptied. An empty
    // name disables both OK and Delete, and the focus is expected on Cancel.
    if (c.bGone) {
      EXPECT_EQ(after[i].files, (std::vector<std::string>{"a.kgm", "las.kgm"}));
      EXPECT_EQ(after[i].name, "");
      EXPECT_EQ(after[i].date, "");
      EXPECT_EQ(after[i].size, "");
      EXPECT_TRUE(after[i].cancelHasFocus);
    } else {
      EXPECT_EQ(after[i].files, (std::vector<std::string>{"a.kgm", "b.kgm", "las.kgm"}));
      EXPECT_EQ(after[i].size, "storlek");
    }
  }
  // The questions' buttons and icons.
  EXPECT_EQ(after[5].types[0], UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
  // The numbers are rows of the table above: 5 is Cancel to the second question, 6 the read-only
  // file, whose third box reports the failure, and 0 the file in use. Both questions have their
  // second button, No or Cancel, as the default, so Enter alone deletes nothing.
  EXPECT_EQ(after[5].types[1], UINT(MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
  EXPECT_EQ(after[6].types[2] & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
  EXPECT_EQ(after[0].types[0] & MB_ICONMASK, 0u);
}

TEST_F(FileDialogTest, ThePaneShowsSizeAndDateOfTheSelectedFile) {
  session.WriteFile("C:\\FILMER\\STOR.KGM", std::string(1200000, 'x'));
  struct Case {
    const char* separator;
    const char* size;
  } cases[] = {{nullptr, "1,200,000 byte"}, {".", "1.200.000 byte"}};
  for (const Case& c : cases) {
    // The first row needs a profile without the setting, to show the comma used by default. The
    // value written for the second row stays in the profile, so the rows cannot change places.
    if (c.separator) WriteProfileString("intl", "sThousand", c.separator);
    CTestFileDialog dialog(TRUE, 0);
    std::string size, date, name;
    QueueDialogAnswer([&](HWND d) {
      // LB_SETCURSEL sends no notification, so LBN_SELCHANGE is sent by hand as a user's click
      // would cause it. The -1 starts the search at the top of the list.
      LRESULT at = SendDlgItemMessage(d, kCdFileList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("stor.kgm"));
      SendDlgItemMessage(d, kCdFileList, LB_SETCURSEL, WPARAM(at), 0);
      SendMessage(d, WM_COMMAND, kCdFileList, MAKELPARAM(GetDlgItem(d, kCdFileList), LBN_SELCHANGE));
      size = ItemText(d, IDC_FILE_SIZE);
      date = ItemText(d, IDC_FILE_DATE);
      name = ItemText(d, kCdFileName);
      ClickDlgItem(d, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(name, "stor.kgm");
    // The file's time depends on when the test runs, so the expected text is built from the file's
    // own status: the date, two spaces and the time.
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus("C:\\FILMER\\STOR.KGM", status));
    CEDateTimeFormat format;
    CString expected;
    format.AppendDate(expected, status.m_mtime.GetTime());
    expected += "  ";
    format.AppendTime(expected, status.m_mtime.GetTime(), FALSE);
    EXPECT_EQ(date, std::string(static_cast<LPCSTR>(expected)));
  }
}

TEST_F(FileDialogTest, OkAndDeleteNeedAName) {
  CTestFileDialog dialog(TRUE, 0);
  std::vector<std::pair<bool, bool>> states;
  QueueDialogAnswer([&](HWND d) {
    // The empty text comes again after "a" to show that the buttons are disabled again and not
    // just at the start.
    for (const char* text : {"", "a", ""}) {
      SetDlgItemText(d, kCdFileName, text);
      states.emplace_back(IsWindowEnabled(GetDlgItem(d, IDOK)) != FALSE,
                          IsWindowEnabled(GetDlgItem(d, IDC_FILE_DELETE)) != FALSE);
    }
    ClickDlgItem(d, IDCANCEL);
  });
  dialog.DoModal();
  EXPECT_EQ(states, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}, {false, false}}));
}

TEST_F(FileDialogTest, ExtensionsKeepTheirOrderAndTypes) {
  CTestFileDialog dialog(TRUE, 0);
  WORD type = 99;
  EXPECT_FALSE(dialog.FindExtension("INGEN", &type));
  dialog.AddExtension(IDS_NONE, 3);     // "ingen"
  dialog.AddExtension(IDS_UNKNOWN, 4);  // "Okänt"
  dialog.AddExtension(IDS_NONE, 5);     // a duplicate is kept, the first one wins
  // The search ignores case, also for the letter Ä outside ASCII, but a trailing space makes a
  // different extension. Of the two "ingen" entries, type 3 is found and not 5.
  EXPECT_TRUE(dialog.FindExtension("Ingen", &type));
  EXPECT_EQ(type, 3);
  EXPECT_TRUE(dialog.FindExtension(win16::charset::Utf8ToAnsi("okÄnt").c_str(), &type));
  EXPECT_EQ(type, 4);
  EXPECT_FALSE(dialog.FindExtension("ingen ", &type));
  dialog.RemoveAllExtensions();
  EXPECT_FALSE(dialog.FindExtension("ingen", &type));
}

TEST_F(FileDialogTest, HelpOpensTheHelpContextAndThePlacementCentres) {
  CTestFileDialog dialog(TRUE, 0);
  dialog.SetHelpContext(1040);
  RECT r{};
  QueueDialogAnswer([&](HWND d) {
    GetWindowRect(d, &r);
    SendMessage(d, WM_COMMAND, IDC_DIALOG_HELP, 0);
    ClickDlgItem(d, IDCANCEL);
  });
  dialog.DoModal();
  EXPECT_EQ(app.help, (std::vector<std::pair<DWORD, UINT>>{{1040, HELP_CONTEXT}}));
  // The rectangle was read while the dialog was open; both offsets are half of what a 640 by 480
  // screen leaves over.
  EXPECT_EQ(r.left, (640 - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, (480 - (r.bottom - r.top)) / 2);
}

}  // namespace
