// The open, save and font dialogs on a program's own templates, answered
// through the host's script on the virtual screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "win16.h"
#include "win16/charset.h"
#include "win16/commdlg.h"

namespace {

using win16::user::ClickDlgItem;
using win16::user::MessageBoxLog;
using win16::user::QueueDialogAnswer;

// Literals in this source are UTF-8 while control text is ANSI, so a caption such as "Hämta film"
// must be converted before comparison: its ä is two bytes in UTF-8 and one in a single-byte ANSI
// page.
std::string A(const char* utf8) { return win16::charset::Utf8ToAnsi(utf8); }

// Asks for the count, then copies the entries one by one. An error count of -1 ends the loop at
// once and gives an empty vector. LB_GETTEXT and CB_GETLBTEXT take no buffer size, so entries must
// stay below 260 bytes.
std::vector<std::string> ListItems(HWND dialog, int id, bool combo = false) {
  std::vector<std::string> out;
  LRESULT n = SendDlgItemMessage(dialog, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char text[260] = {};
    SendDlgItemMessage(dialog, id, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), LPARAM(text));
    out.push_back(text);
  }
  return out;
}

// GetDlgItemText is given the buffer size, so longer text is cut to 259 bytes. The zeroed buffer
// yields an empty string if nothing is written.
std::string ItemText(HWND dialog, int id) {
  char text[260] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's pick would cause is sent
// by hand. The Win16 layout is used: control id in wParam, window handle in the low word of lParam
// and notification code in the high word. The index counts from 0.
void Choose(HWND dialog, int comboId, int index) {
  SendDlgItemMessage(dialog, comboId, CB_SETCURSEL, WPARAM(index), 0);
  SendMessage(dialog, WM_COMMAND, WPARAM(comboId), MAKELPARAM(GetDlgItem(dialog, comboId), CBN_SELCHANGE));
}

// Replaces the name field and presses OK. What follows depends on the text: a wildcard or a
// directory keeps the dialog open with new lists, while an accepted file name ends it.
void Type(HWND dialog, const std::string& name) {
  SetDlgItemText(dialog, kCdFileName, name.c_str());
  ClickDlgItem(dialog, IDOK);
}

// Pairs of label and pattern, each ended by a null. The null the compiler adds after the last
// written one makes the empty string that ends the list.
const char kFilter[] = "Filmer (*.kgm)\0*.kgm\0Program (*.exe)\0*.exe\0Alla filer (*.*)\0*.*\0";

// Gives each test a loaded template library, a small tree under C:\FILMER and a record whose
// result lands in the fixture's own buffer.
class CommdlgTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    module = LoadLibrary(session.InstallModule("CDLGRES.DLL", "C:\\KINO").c_str());
    // Win16's LoadLibrary reports failure as a small number rather than as null, so a test for
    // nonzero would accept an error code.
    ASSERT_GT(module, 32);
    for (const char* f : {"C:\\FILMER\\A.KGM", "C:\\FILMER\\B.KGM", "C:\\FILMER\\C.EXE",
                          "C:\\FILMER\\SUB\\D.KGM"})
      session.WriteFile(f, "x");
    // The log outlives a single test, so boxes left from an earlier one would upset the counts
    // below.
    MessageBoxLog().clear();
  }
  void TearDown() override {
    // A test that stops early can leave scripted answers behind, and the next test's dialog would
    // then receive them.
    win16::user::ClearDialogAnswers();
    FreeLibrary(module);
  }
  // Builds a fresh record from template 100 in the loaded library. The copy returned still points
  // at the fixture's file buffer, so records made in one test share their result. nFilterIndex
  // counts from 1, so 1 means *.kgm.
  OPENFILENAME Ofn(DWORD flags) {
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hInstance = module;
    ofn.lpTemplateName = MAKEINTRESOURCE(100);
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = "C:\\FILMER";
    ofn.lpstrDefExt = "kgm";
    ofn.Flags = flags | OFN_ENABLETEMPLATE;
    return ofn;
  }
  HINSTANCE module = 0;
  char file[260] = {};
};

TEST_F(CommdlgTest, ACustomTemplateFollowsFilterDirectoryAndDrive) {
  std::string driveD = session.Root() + "/d";
  std::filesystem::create_directories(driveD);
  // The mapping has to exist before a file can be written through D:, and before the dialog opens
  // and lists its drives.
  win16::dos::MapDrive('D', driveD);
  session.WriteFile("D:\\E.KGM", "x");

  OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY);
  struct Seen {
    std::string caption, currentDir, name, custom;
    std::vector<std::string> kgm, exe, all, sub, dirs, drives, onD;
    bool readOnlyVisible = true, helpVisible = true;
    int drawn = 0, pixels = 0;
    std::string dosDirInSub;
  } seen;
  // Queued before the call because GetOpenFileName is modal: the script runs inside it. It records
  // what it sees in a local that outlives the call, and the checks follow afterwards.
  QueueDialogAnswer([&](HWND d) {
    char caption[64] = {};
    GetWindowText(d, caption, sizeof caption);
    seen.caption = caption;
    seen.currentDir = ItemText(d, kCdCurrentDir);
    seen.name = ItemText(d, kCdFileName);
    seen.custom = ItemText(d, 1200);
    seen.readOnlyVisible = IsWindowVisible(GetDlgItem(d, kCdReadOnly));
    seen.helpVisible = IsWindowVisible(GetDlgItem(d, kCdHelpButton));
    seen.kgm = ListItems(d, kCdFileList);
    seen.dirs = ListItems(d, kCdDirList);
    seen.drives = ListItems(d, kCdDrives, true);
    // The dialog is on the screen: its face covers the desktop.
    RECT r;
    GetWindowRect(d, &r);
    HDC screen = GetDC(0);
    // The bottom right pixel of the 640 by 480 screen stands for the desktop colour, which holds
    // as long as the dialog does not reach that corner.
    COLORREF desktop = GetPixel(screen, 639, 479);
    // Samples every fourth pixel in both directions, about a sixteenth of the dialog's area.
    for (int y = r.top; y < r.bottom; y += 4)
      for (int x = r.left; x < r.right; x += 4) {
        ++seen.pixels;
        if (GetPixel(screen, x, y) != desktop) ++seen.drawn;
      }
    ReleaseDC(0, screen);
    // Combo index 1 is the second filter, *.exe, since combo entries count from 0 while
    // nFilterIndex counts from 1.
    Choose(d, kCdFileTypes, 1);
    seen.exe = ListItems(d, kCdFileList);
    Type(d, "*.*");
    seen.all = ListItems(d, kCdFileList);
    // A directory name enters that directory instead of closing the dialog, and the DOS current
    // directory is expected to move with it.
    Type(d, "sub");
    seen.sub = ListItems(d, kCdFileList);
    seen.dosDirInSub = win16::dos::CurrentDirectory('C');
    Choose(d, kCdDrives, 1);
    seen.onD = ListItems(d, kCdFileList);
    ClickDlgItem(d, IDCANCEL);
  });
  // FALSE together with an extended error of 0 means the user cancelled; a failure would leave a
  // nonzero code.
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(seen.caption, A("Hämta film"));
  EXPECT_EQ(seen.custom, "Egen text");
  EXPECT_EQ(seen.currentDir, "c:\\filmer");
  EXPECT_EQ(seen.name, "*.kgm");
  EXPECT_FALSE(seen.readOnlyVisible);
  EXPECT_FALSE(seen.helpVisible);
  // More than nine tenths of the samples must differ from the desktop: of 1000, at least 901. An
  // empty window rectangle fails as well, because 0 is not greater than 0.
  EXPECT_GT(seen.drawn, seen.pixels * 9 / 10);
  EXPECT_EQ(seen.kgm, (std::vector<std::string>{"a.kgm", "b.kgm"}));
  // Each level is indented by one more space, from the root through the current directory to its
  // children.
  EXPECT_EQ(seen.dirs, (std::vector<std::string>{"c:\\", " filmer", "  sub"}));
  EXPECT_EQ(seen.drives, (std::vector<std::string>{"c:", "d:"}));
  EXPECT_EQ(seen.exe, (std::vector<std::string>{"c.exe"}));
  EXPECT_EQ(seen.all, (std::vector<std::string>{"a.kgm", "b.kgm", "c.exe"}));
  EXPECT_EQ(seen.sub, (std::vector<std::string>{"d.kgm"}));
  EXPECT_EQ(seen.dosDirInSub, "\\FILMER\\SUB");
  EXPECT_EQ(seen.onD, (std::vector<std::string>{"e.kgm"}));
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(CommdlgTest, OkChecksTheNameAndReturnsThePath) {
  struct Case {
    const char* what;
    bool save;
    DWORD flags;
    std::vector<std::string> typed;  // one per OK press; the last one ends the dialog
    std::vector<int> answers;        // the buttons pressed in the boxes, in order
    std::vector<std::string> boxes;  // what the boxes said, in order
    const char* path;
  } cases[] = {
      {"the default extension is appended", false, OFN_FILEMUSTEXIST, {"a"}, {}, {}, "C:\\FILMER\\A.KGM"},
      {"a name with an extension keeps it", false, OFN_FILEMUSTEXIST, {"c.exe"}, {}, {}, "C:\\FILMER\\C.EXE"},
      {"a missing file is refused", false, OFN_FILEMUSTEXIST, {"nope", "b"}, {IDOK},
       {"nope.kgm\nFilen finns inte.\nKontrollera att du angav rätt filnamn."}, "C:\\FILMER\\B.KGM"},
      {"a missing path is refused", false, OFN_PATHMUSTEXIST, {"nodir\\x.kgm", "sub\\d"}, {IDOK},
       {"nodir\\x.kgm\nSökvägen finns inte.\nKontrollera att du angav rätt sökväg."}, "C:\\FILMER\\SUB\\D.KGM"},
      {"overwriting asks, No keeps the dialog", true, OFN_OVERWRITEPROMPT, {"a", "a"}, {IDNO, IDYES},
       {"C:\\FILMER\\A.KGM finns redan.\n\nVill du ersätta den befintliga filen?",
        "C:\\FILMER\\A.KGM finns redan.\n\nVill du ersätta den befintliga filen?"},
       "C:\\FILMER\\A.KGM"},
      {"creating asks", true, OFN_CREATEPROMPT, {"ny", "ny"}, {IDNO, IDYES},
       {"Filen C:\\FILMER\\NY.KGM finns inte.\n\nVill du skapa filen?",
        "Filen C:\\FILMER\\NY.KGM finns inte.\n\nVill du skapa filen?"},
       "C:\\FILMER\\NY.KGM"},
      {"a parent directory resolves", false, OFN_FILEMUSTEXIST, {"sub\\..\\b"}, {}, {}, "C:\\FILMER\\B.KGM"},
  };
  // Each case runs one dialog from start to end. Name entries and box answers are separate queues,
  // so a refused name uses up one box answer and the script goes on to the next name in the same
  // dialog.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxLog().clear();
    OPENFILENAME ofn = Ofn(c.flags);
    // The buffer still holds the previous case's path, which would otherwise be passed in as the
    // initial name.
    file[0] = '\0';
    QueueDialogAnswer([&](HWND d) {
      for (const std::string& t : c.typed) Type(d, t);
    });
    // Answers must be queued before the call, since the boxes open while the dialog function is
    // still running.
    for (int a : c.answers) win16::user::AnswerNextBox(a);
    BOOL ok = c.save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    ASSERT_TRUE(ok);
    EXPECT_STREQ(file, c.path);
    std::string path = c.path;
    // Both offsets count from 0 and point just past the separator. In C:\FILMER\A.KGM the last
    // backslash is at 9 and the dot at 11, giving 10 and 12.
    EXPECT_EQ(ofn.nFileOffset, path.find_last_of('\\') + 1);
    EXPECT_EQ(ofn.nFileExtension, path.find_last_of('.') + 1);
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    std::vector<std::string> boxes;
    for (auto& b : MessageBoxLog()) boxes.push_back(win16::charset::AnsiToUtf8(b.text));
    EXPECT_EQ(boxes, c.boxes);
    // A count of 0 shows that the dialog really opened and took its script.
    EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
  }
  // Testing that a new name can be created leaves nothing behind.
  EXPECT_FALSE(std::filesystem::exists(session.Host("C:\\FILMER\\NY.KGM")));
}

TEST_F(CommdlgTest, TheHookSeesInitialisationSelectionAndCanRefuseAName) {
  struct Log {
    OPENFILENAME* ofn = nullptr;
    LPARAM initParam = 0;
    std::vector<std::pair<WPARAM, LPARAM>> selections;
    int fileOks = 0;
    std::string pathAtFirstOk;
    bool commandSeen = false;
  };
  // The hook must be a plain function pointer, so its lambda can capture nothing and reaches the
  // log through static storage. The reset below keeps a repeated run from seeing old entries.
  static Log log;
  log = Log{};
  OPENFILENAME ofn = Ofn(OFN_ENABLEHOOK);
  log.ofn = &ofn;
  ofn.lpfnHook = +[](HWND d, UINT msg, WPARAM w, LPARAM l) -> UINT {
    if (msg == WM_INITDIALOG) log.initParam = l;
    if (msg == WM_COMMAND && w == IDOK) log.commandSeen = true;
    // Registering the same string again returns the same message number, so the lookup can be
    // repeated for each message.
    if (msg == RegisterWindowMessage(LBSELCHSTRING)) log.selections.emplace_back(w, l);
    if (msg == RegisterWindowMessage(FILEOKSTRING)) {
      EXPECT_EQ(reinterpret_cast<OPENFILENAME*>(l), log.ofn);
      // A nonzero return to FILEOKSTRING refuses the name. The first OK, on b.kgm, is refused and
      // the second, on a, is let through, which gives the count of 2 checked below.
      if (++log.fileOks == 1) {
        log.pathAtFirstOk = log.ofn->lpstrFile;
        return 1;  // refused: the dialog stays
      }
    }
    return 0;
  };
  QueueDialogAnswer([&](HWND d) {
    // LB_SETCURSEL sends no notification, so LBN_SELCHANGE follows by hand; without it neither the
    // name field nor the hook would learn of the selection.
    SendDlgItemMessage(d, kCdFileList, LB_SETCURSEL, 1, 0);
    SendMessage(d, WM_COMMAND, kCdFileList, MAKELPARAM(GetDlgItem(d, kCdFileList), LBN_SELCHANGE));
    EXPECT_EQ(ItemText(d, kCdFileName), "b.kgm");
    ClickDlgItem(d, IDOK);
    EXPECT_TRUE(IsWindow(d));
    Type(d, "a");
  });
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(log.initParam, reinterpret_cast<LPARAM>(&ofn));
  EXPECT_TRUE(log.commandSeen);
  ASSERT_EQ(log.selections.size(), 1u);
  EXPECT_EQ(log.selections[0].first, kCdFileList);
  // The low word carries the selected index, 1 for b.kgm, and the high word the kind of change.
  EXPECT_EQ(log.selections[0].second, MAKELPARAM(1, CD_LBSELCHANGE));
  EXPECT_EQ(log.fileOks, 2);
  EXPECT_EQ(log.pathAtFirstOk, "C:\\FILMER\\B.KGM");
  EXPECT_STREQ(file, "C:\\FILMER\\A.KGM");
}

TEST_F(CommdlgTest, HelpGoesToTheOwnerAndCommdlgsOwnTemplateWorks) {
  static std::vector<UINT> ownerMessages;
  ownerMessages.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = +[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Registered messages have numbers from 0xC000 up, so this keeps the help message and drops
    // ordinary window traffic.
    if (m >= 0xC000) ownerMessages.push_back(m);
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "CdOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("CdOwner", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
  OPENFILENAME ofn = Ofn(OFN_SHOWHELP);
  // With the flag cleared, the template name and instance still in the record are not used and
  // COMMDLG's own template is shown.
  ofn.Flags &= ~OFN_ENABLETEMPLATE;
  ofn.hwndOwner = owner;
  std::string caption;
  bool readOnlyVisible = false;
  QueueDialogAnswer([&](HWND d) {
    char text[64] = {};
    GetWindowText(d, text, sizeof text);
    caption = text;
    readOnlyVisible = IsWindowVisible(GetDlgItem(d, kCdReadOnly));
    ClickDlgItem(d, kCdHelpButton);
    CheckDlgButton(d, kCdReadOnly, 1);
    Type(d, "b");
  });
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_EQ(caption, "Spara som");
  EXPECT_TRUE(readOnlyVisible);
  EXPECT_EQ(ownerMessages, std::vector<UINT>{RegisterWindowMessage(HELPMSGSTRING)});
  EXPECT_TRUE(ofn.Flags & OFN_READONLY);
  DestroyWindow(owner);
}

TEST_F(CommdlgTest, AFileHeldByAnotherIsAShareViolation) {
  // Exclusive sharing makes a second open of A.KGM fail for as long as this handle lives, so it is
  // closed after both rounds.
  HFILE held = _lopen("C:\\FILMER\\A.KGM", OF_READ | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(held, HFILE_ERROR);
  static std::vector<std::string> reported;
  static UINT answer = OFN_SHAREWARN;
  reported.clear();
  // The hook's reply decides the outcome: OFN_SHAREWARN shows one box and keeps the dialog,
  // OFN_SHARENOWARN accepts the name with no box.
  for (UINT a : {UINT(OFN_SHAREWARN), UINT(OFN_SHARENOWARN)}) {
    answer = a;
    MessageBoxLog().clear();
    OPENFILENAME ofn = Ofn(OFN_ENABLEHOOK);
    ofn.lpfnHook = +[](HWND, UINT msg, WPARAM, LPARAM l) -> UINT {
      if (msg != RegisterWindowMessage(SHAREVISTRING)) return 0;
      reported.push_back(reinterpret_cast<LPCSTR>(l));
      return answer;
    };
    QueueDialogAnswer([&](HWND d) {
      Type(d, "a");
      // After the warning the dialog is still open and needs Cancel to end; in the other round the
      // name has already closed it.
      if (IsWindow(d) && answer == OFN_SHAREWARN) ClickDlgItem(d, IDCANCEL);
    });
    if (a == OFN_SHAREWARN) win16::user::AnswerNextBox(IDOK);
    EXPECT_EQ(GetOpenFileName(&ofn), a == OFN_SHARENOWARN);
    EXPECT_EQ(MessageBoxLog().size(), a == OFN_SHAREWARN ? 1u : 0u);
  }
  EXPECT_EQ(reported, (std::vector<std::string>{"C:\\FILMER\\A.KGM", "C:\\FILMER\\A.KGM"}));
  EXPECT_STREQ(file, "C:\\FILMER\\A.KGM");
  _lclose(held);
}

TEST_F(CommdlgTest, BadRecordsAndTemplatesFail) {
  // The record is rebuilt before each case so that one broken field does not hide the next. The
  // first three cases queue no script, as they are to fail without a dialog to answer.
  OPENFILENAME ofn = Ofn(0);
  ofn.lStructSize = 10;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  ofn = Ofn(0);
  ofn.lpTemplateName = MAKEINTRESOURCE(999);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
  ofn = Ofn(OFN_ENABLEHOOK);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);
  // A path longer than the caller's buffer.
  ofn = Ofn(0);
  // C:\FILMER\A.KGM needs 16 bytes with its null, twice what is allowed here.
  ofn.nMaxFile = 8;
  QueueDialogAnswer([&](HWND d) { Type(d, "a"); });
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(CommdlgTest, ChooseFontReturnsFaceSizeStyleAndColour) {
  LOGFONT lf{};
  lf.lfHeight = -16;  // 12 points at 96 pixels per inch
  strcpy(lf.lfFaceName, "Arial");
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_ENABLETEMPLATE;
  cf.hInstance = module;
  cf.lpTemplateName = MAKEINTRESOURCE(253);
  cf.rgbColors = RGB(0, 0, 128);
  std::string initialFace, initialSize, initialColor;
  std::vector<std::string> faces, msSansSizes;
  QueueDialogAnswer([&](HWND d) {
    // The font dialog reuses ids from the file dialogs: kCdFileTypes is the face list and
    // kCdDrives the style list.
    initialFace = ItemText(d, kCdFileTypes);
    initialSize = ItemText(d, kCdFontSize);
    initialColor = ItemText(d, kCdFontColor);
    faces = ListItems(d, kCdFileTypes, true);
    // A start of -1 searches the list from the top.
    LRESULT ms = SendDlgItemMessage(d, kCdFileTypes, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("MS Sans Serif"));
    Choose(d, kCdFileTypes, int(ms));
    msSansSizes = ListItems(d, kCdFontSize, true);
    LRESULT times = SendDlgItemMessage(d, kCdFileTypes, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Times New Roman"));
    Choose(d, kCdFileTypes, int(times));
    Choose(d, kCdDrives, 1);  // bold
    // The size is typed into the combo's edit field rather than picked, so no selection notice is
    // sent.
    SetDlgItemText(d, kCdFontSize, "14");
    Choose(d, kCdFontColor, 9);  // red
    ClickDlgItem(d, kCdUnderline);
    ClickDlgItem(d, IDOK);
  });
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_EQ(initialFace, "Arial");
  EXPECT_EQ(initialSize, "12");
  EXPECT_EQ(initialColor, A("Marinblå"));
  EXPECT_NE(std::find(faces.begin(), faces.end(), "Courier New"), faces.end());
  EXPECT_EQ(msSansSizes, (std::vector<std::string>{"8", "10", "12", "14", "18", "24"}));
  EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
  // 14 points at 96 pixels per inch is 14 * 96 / 72 = 18.67, rounded to 19; the minus sign marks
  // character height rather than cell height.
  EXPECT_EQ(lf.lfHeight, -19);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 0);
  // iPointSize is in tenths of a point.
  EXPECT_EQ(cf.iPointSize, 140);
  EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
  EXPECT_EQ(cf.nFontType & BOLD_FONTTYPE, BOLD_FONTTYPE);

  // Cancel leaves the caller's font alone.
  LOGFONT before = lf;
  // No script is queued this time; the IDCANCEL answer ends the dialog.
  win16::user::AnswerNextBox(IDCANCEL);
  EXPECT_FALSE(ChooseFont(&cf));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::memcmp(&before, &lf, sizeof lf), 0);
}

}  // namespace
