// MRVHELPX through its exports, with a recording stand-in for the viewer's
// API callback handed over by the viewer's library messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_fixture.h"
#include "win16.h"
#include "win16/faults.h"
#include "win16/task.h"

namespace {

// Loads the library, calls its exports by ordinal and checks what arrives at a recording callback.
// The callback sits at index 16 of a table that Register hands over with message 10; before that
// the library has no way to the viewer. RecordingApi adds each call to a global list, which SetUp
// clears. The derived fixtures add a queued answer for the confirmation box, and a help window
// with two children for the height routines.
struct ApiCall {
  std::string file;
  WORD command;
  DWORD data;     // context number, or 0 for the commands with a text
  std::string text;
};
std::vector<ApiCall> calls;

BOOL RecordingApi(LPSTR file, WORD command, DWORD data) {
  ApiCall c{file ? file : "", command, data, {}};
  // With these two commands data is the far address of a text. The text is copied and the address
  // dropped, so the tests can compare content.
  if (command == 0x102 || command == 0x105) {
    c.data = 0;
    if (auto* text = static_cast<const char*>(win16::kernel::PointerFromFarAddress(data))) c.text = text;
  }
  calls.push_back(c);
  return TRUE;
}

using HandlerFn = win16::Proc<LONG(WORD, LONG, LONG)>;
using FileFn = win16::Proc<BOOL(LPSTR)>;
using JumpFn = win16::Proc<BOOL(LPSTR, DWORD)>;
using OwnerFn = win16::Proc<WORD()>;
using RegisterFn = win16::Proc<void(LPSTR, WORD)>;
using HeightFn = win16::Proc<BOOL(HWND)>;
using PrintListFn = win16::Proc<void(HWND, LPSTR, LPSTR, LPSTR, LONG, LONG)>;

// Must equal the library's string resources to the letter, the blank at the end included, as the
// expected texts are put together from them.
const char kSelected[] = "You selected the following section of Help for printing: ";
const char kPages[] = "Approximate number of pages: ";

class MrvhelpxTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    calls.clear();
    std::string path = session.InstallModule("MRVHELPX.DLL", "C:\\MERVOAPP\\HELP");
    module = LoadLibrary(path.c_str());
    // LoadLibrary reports failure by small values; a real module handle is above 32.
    ASSERT_GT(module, 32);
    // Seventeen entries make 16 the last valid index; the rest stay zero.
    table = static_cast<FARPROC*>(GlobalLock(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 17 * sizeof(FARPROC))));
    table[16] = win16::Proc<BOOL(LPSTR, WORD, DWORD)>(&RecordingApi);
  }
  void TearDown() override {
    // Skips a load that failed, and a module the test has already freed and set to 0.
    if (module > 32) FreeLibrary(module);
  }

  template <class Fn>
  Fn Entry(int ordinal) {
    // MAKEINTRESOURCE puts the number where a name would go, so the search is by ordinal. Fn has
    // to fit the export, since nothing here checks the signature.
    return Fn(GetProcAddress(module, MAKEINTRESOURCE(ordinal)));
  }
  // Offset in the low word and selector in the high one, the way LDLLHANDLER takes the address
  // apart.
  LONG TableAddress() const { return static_cast<LONG>(MAKELONG(OFFSETOF(table), SELECTOROF(table))); }
  void Register() { ASSERT_EQ(Entry<HandlerFn>(3)(10, TableAddress(), 0), 1); }

  HINSTANCE module = 0;
  FARPROC* table = nullptr;
  char file[32] = "C:\\HELP\\TEST.HLP";
};

TEST_F(MrvhelpxTest, TheLibraryMessagesAskForTheCallbacksAndTakeTheTable) {
  HandlerFn handler = Entry<HandlerFn>(3);
  EXPECT_EQ(handler(1, 0, 0), 16);
  EXPECT_EQ(handler(2, 0, 0), 0);
  EXPECT_EQ(handler(10, TableAddress(), 0), 1);
  // Ordinal 5 is JUMPWHTOPIC. The record made by the line above serves at once, and 101 is passed
  // on unchanged as the data of command 1.
  Entry<JumpFn>(5)(file, 101);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, file);
  EXPECT_EQ(calls[0].command, 1);
  EXPECT_EQ(calls[0].data, 101u);
}

TEST_F(MrvhelpxTest, WithoutMemoryForTheRecordTheViewerIsStillToldYes) {
  // SetUp has already allocated the table, so the allocation that fails is the one for the task's
  // record.
  win16::faults::FailNthGlobalAlloc(1);
  EXPECT_EQ(Entry<HandlerFn>(3)(10, TableAddress(), 0), 1);
  Entry<JumpFn>(5)(file, 101);
  EXPECT_TRUE(calls.empty());
}

TEST_F(MrvhelpxTest, ATaskThatNeverGotTheTableReachesNothing) {
  Entry<JumpFn>(5)(file, 101);
  Entry<FileFn>(12)(file);
  Entry<FileFn>(4)(file);
  Entry<FileFn>(13)(file);
  Entry<RegisterFn>(7)(file, 9);
  // Both the registration and this query test for the callback first, so the 9 is neither stored
  // nor shown.
  EXPECT_EQ(Entry<OwnerFn>(6)(), 0);
  // The callback is tested before the dialog is opened, so no answer has to be queued.
  Entry<PrintListFn>(9)(0, file, file, const_cast<LPSTR>("101"), 1, 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
}

TEST_F(MrvhelpxTest, JumpPrintAndSearchGoToTheViewer) {
  Register();
  Entry<JumpFn>(5)(file, 7);
  Entry<FileFn>(12)(file);
  Entry<FileFn>(4)(file);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].command, 1);
  EXPECT_EQ(calls[0].data, 7u);
  EXPECT_EQ(calls[1].command, 0x102);
  EXPECT_EQ(calls[1].text, "Print()");
  EXPECT_EQ(calls[2].command, 0x105);
  EXPECT_EQ(calls[2].text, "");
}

TEST_F(MrvhelpxTest, TheOwningFileIsTheFirstOneShownWithoutARegistration) {
  Register();
  char other[] = "C:\\HELP\\OTHER.HLP";
  Entry<FileFn>(13)(file);
  Entry<FileFn>(13)(other);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].file, file);
  EXPECT_EQ(calls[0].command, 3);
  EXPECT_EQ(calls[1].file, file) << "the first file is remembered";
  EXPECT_EQ(Entry<OwnerFn>(6)(), 0);

  // A registration replaces it, with a longer name too.
  char longer[] = "C:\\MERVOAPP\\HELP\\MRVSUPPT.HLP";
  // This name needs 30 bytes with its closing zero where the first needed 17, so KeepOwningFile
  // cannot count on the old block being large enough.
  Entry<RegisterFn>(7)(longer, 0x2A);
  EXPECT_EQ(Entry<OwnerFn>(6)(), 0x2A);
  Entry<FileFn>(13)(other);
  EXPECT_EQ(calls.back().file, longer);
  // Without a name only the application changes.
  Entry<RegisterFn>(7)(nullptr, 3);
  EXPECT_EQ(Entry<OwnerFn>(6)(), 3);
  Entry<FileFn>(13)(other);
  EXPECT_EQ(calls.back().file, longer);
}

// The confirmation box: what it says and where it stands.
struct Shown {
  std::string caption, text;
  RECT rect;
};

class ConfirmTest : public MrvhelpxTest {
 protected:
  // To be called before PrintList, which does not return until the box is answered. The queued
  // function reads the box first and clicks last, because the click ends it.
  void Answer(int button) {
    win16::user::QueueDialogAnswer([this, button](HWND box) {
      char s[512];
      GetWindowText(box, s, sizeof s);
      shown.caption = s;
      // -1 is the id of the text control that CONFIRMDLGPROC fills.
      GetDlgItemText(box, -1, s, sizeof s);
      shown.text = s;
      GetWindowRect(box, &shown.rect);
      win16::user::ClickDlgItem(box, button);
    });
  }
  void PrintList(HWND owner, const char* title, const char* list, LONG pages, LONG back) {
    // The export takes LPSTR, so title and list are copied into writable strings that live until
    // the call returns.
    std::string t = title, l = list;
    Entry<PrintListFn>(9)(owner, file, t.data(), l.data(), pages, back);
  }
  Shown shown;
};

TEST_F(ConfirmTest, OkPrintsEachTopicOfTheListInOrderThenGoesBack) {
  Register();
  Answer(IDOK);
  PrintList(0, "Inspelning", "101, 102\n103", 7, 100);
  EXPECT_EQ(shown.caption, "Print Help Section");
  // The count is formatted at least two wide, which puts a second blank before the 7.
  EXPECT_EQ(shown.text, std::string(kSelected) + "\n\nInspelning\n\n" + kPages + " 7");
  // Number and text are folded into one string per call, so a single comparison checks content and
  // order together.
  std::vector<std::pair<WORD, std::string>> seen;
  for (const ApiCall& c : calls)
    seen.emplace_back(c.command, c.command == 1 ? std::to_string(c.data) : c.text);
  // Each topic is a jump followed by a print; the final jump to 100 has no print after it.
  std::vector<std::pair<WORD, std::string>> want{
      {1, "101"}, {0x102, "Print()"}, {1, "102"}, {0x102, "Print()"},
      {1, "103"}, {0x102, "Print()"}, {1, "100"}};
  EXPECT_EQ(seen, want);
  for (const ApiCall& c : calls) EXPECT_EQ(c.file, file);
}

TEST_F(ConfirmTest, CancelPrintsNothingAndStays) {
  Register();
  Answer(IDCANCEL);
  PrintList(0, "Inspelning", "101,102", 2, 100);
  EXPECT_EQ(shown.caption, "Print Help Section");
  // The return jump to 100 is left out as well, so the viewer stays where it was.
  EXPECT_TRUE(calls.empty());
}

TEST_F(ConfirmTest, ATokenThatIsNoNumberIsSkipped) {
  Register();
  Answer(IDOK);
  // Leading and doubled separators vanish, which leaves 101, x7, abc and 102. The two with letters
  // fail the digit test, and the 5 expected at the end is the return jump.
  PrintList(0, "T", ",101,,x7 abc\n102,", 1, 5);
  std::vector<DWORD> jumps;
  for (const ApiCall& c : calls)
    if (c.command == 1) jumps.push_back(c.data);
  EXPECT_EQ(jumps, (std::vector<DWORD>{101, 102, 5}));
}

TEST_F(ConfirmTest, ALongTitleIsCutAndThePageCountKeepsItsWholeValue) {
  Register();
  std::string title(300, 'x');
  // A first letter of its own shows that the title loses its end and not its beginning.
  title[0] = 'A';
  Answer(IDCANCEL);
  PrintList(0, title.c_str(), "1", 7, 1);
  std::string head = std::string(kSelected) + "\n\nA";
  std::string tail = std::string("x\n\n") + kPages + " 7";
  ASSERT_GT(shown.text.size(), head.size() + tail.size());
  // The buffer of 256 less the closing zero. The fixed parts take 57 + 29 + 2 + 4 = 92, so 163 of
  // the title's 300 characters remain.
  EXPECT_EQ(shown.text.size(), 255u);
  EXPECT_EQ(shown.text.substr(0, head.size()), head);
  EXPECT_EQ(shown.text.substr(shown.text.size() - tail.size()), tail);

  Answer(IDCANCEL);
  // 70000 does not fit in 16 bits; a count cut to one word would read 4464.
  PrintList(0, "T", "1", 70000, 1);
  EXPECT_EQ(shown.text, std::string(kSelected) + "\n\nT\n\n" + kPages + "70000");
}

TEST_F(ConfirmTest, TheBoxStandsWhollyOnTheDesktop) {
  Register();
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "OWNER";
  RegisterClass(&wc);
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  struct Case {
    int x, y, w, h;
  };
  // The first owner leaves room around the box, so its exact place can be checked. The negative
  // and the large coordinates push the box towards the edges.
  for (Case c : {Case{100, 60, 400, 300}, Case{-300, -250, 400, 300}, Case{500, 400, 400, 300},
                 Case{-50, 420, 120, 200}}) {
    HWND owner = CreateWindow("OWNER", "Hjälp", WS_OVERLAPPED | WS_VISIBLE, c.x, c.y, c.w, c.h, 0, 0, 0,
                              nullptr);
    Answer(IDCANCEL);
    PrintList(owner, "T", "1", 1, 1);
    SCOPED_TRACE(c.x);
    EXPECT_GE(shown.rect.left, desktop.left);
    EXPECT_GE(shown.rect.top, desktop.top);
    EXPECT_LE(shown.rect.right, desktop.right);
    EXPECT_LE(shown.rect.bottom, desktop.bottom);
    // No limit applies in this case, so the plain formula must hold: half the spare width from the
    // left and a third of the spare height from the top.
    if (c.x == 100) {
      RECT client;
      GetClientRect(owner, &client);
      POINT origin{0, 0};
      ClientToScreen(owner, &origin);
      int w = shown.rect.right - shown.rect.left, h = shown.rect.bottom - shown.rect.top;
      EXPECT_EQ(shown.rect.left, origin.x + (client.right - w) / 2);
      EXPECT_EQ(shown.rect.top, origin.y + (client.bottom - h) / 3);
    }
    DestroyWindow(owner);
  }
}

// The help window's height against a child's.
class HeightTest : public MrvhelpxTest {
 protected:
  void SetUp() override {
    MrvhelpxTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "HELPWIN";
    RegisterClass(&wc);
    help = CreateWindow("HELPWIN", "Hjälp", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 320, 0, 0, 0,
                        nullptr);
    topic = CreateWindow("HELPWIN", "", WS_CHILD | WS_VISIBLE, 0, 40, 280, 200, help, 0, 0, nullptr);
    // A child of height 0, which the tests use to have the toggle restore the window.
    flat = CreateWindow("HELPWIN", "", WS_CHILD | WS_VISIBLE, 0, 0, 280, 0, help, 0, 0, nullptr);
  }
  RECT Rect() const {
    RECT r;
    GetWindowRect(help, &r);
    return r;
  }
  int Height() const { return Rect().bottom - Rect().top; }
  HWND help = 0, topic = 0, flat = 0;
};

TEST_F(HeightTest, TwoShrinksInARowKeepTheFullHeightForTheToggle) {
  Register();
  HeightFn small = Entry<HeightFn>(11), toggle = Entry<HeightFn>(2);
  EXPECT_TRUE(small(topic));
  // 320 less the topic's 200.
  EXPECT_EQ(Height(), 120);
  // The second shrink must not store 120 as the full height, or the toggle could no longer bring
  // back 320.
  EXPECT_TRUE(small(topic));
  EXPECT_EQ(Height(), 120) << "no second shrink";
  EXPECT_TRUE(toggle(flat));
  EXPECT_EQ(Height(), 320);
  EXPECT_TRUE(toggle(flat));
  EXPECT_EQ(Height(), 320) << "nothing left to restore";
  // With a child that has a height the toggle shrinks, and a repeat stays at 120; going back to
  // 320 takes the flat child.
  EXPECT_TRUE(toggle(topic));
  EXPECT_EQ(Height(), 120);
  EXPECT_TRUE(toggle(topic));
  EXPECT_EQ(Height(), 120);
  EXPECT_TRUE(toggle(flat));
  EXPECT_EQ(Height(), 320);
  // Position and width must come through all these changes untouched.
  RECT r = Rect();
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(HeightTest, AZeroHeightChildLeavesTheWindowAsItIs) {
  Register();
  // TRUE although nothing changes: the result tells that the task has a callback, not that the
  // height moved.
  EXPECT_TRUE(Entry<HeightFn>(11)(flat));
  EXPECT_EQ(Height(), 320);
  EXPECT_TRUE(Entry<HeightFn>(2)(flat));
  EXPECT_EQ(Height(), 320);
}

TEST_F(HeightTest, ATaskWithoutATableCannotChangeTheHeight) {
  EXPECT_FALSE(Entry<HeightFn>(11)(topic));
  EXPECT_EQ(Height(), 320);
}

// A record lives as long as its task.
TEST_F(MrvhelpxTest, TheRecordOfAnEndedTaskIsGone) {
  // Static, so that the task's function can use it without capturing anything.
  static LONG address;
  static std::string path;
  address = TableAddress();
  path = session.Host("C:\\MERVOAPP\\HELP\\MRVHELPX.DLL");
  size_t before = win16::faults::LiveGlobalBlocks();
  static size_t during;
  win16::kernel::StartTask("VIEWER", 0, [] {
    HINSTANCE m = LoadLibrary("C:\\MERVOAPP\\HELP\\MRVHELPX.DLL");
    HandlerFn(GetProcAddress(m, "LDLLHANDLER"))(10, address, 0);
    during = win16::faults::LiveGlobalBlocks();
    return 0;
  });
  win16::kernel::RunUntilIdle();
  // The one extra block is the record made for the new task. The exit hook frees it when the task
  // ends, which the next check shows.
  EXPECT_EQ(during, before + 1);
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before);
  // The host's own calls still reach nothing.
  Entry<JumpFn>(5)(file, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(MrvhelpxTest, UnloadingFreesTheRecords) {
  size_t before = win16::faults::LiveGlobalBlocks();
  Register();
  // A second registration adds a record and does not replace the first, so two blocks are live and
  // unloading has to free both.
  Register();
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before + 2);
  FreeLibrary(module);
  module = 0;
  EXPECT_EQ(win16::faults::LiveGlobalBlocks(), before);
}

}  // namespace
