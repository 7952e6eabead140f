// MessageBox: answered by the script or by keys, modality, the journal's
// system-modal notices.
#include "dialog_test_util.h"

using namespace usertest;
using namespace dlgtest;

namespace {

std::vector<int> g_journal;

// Records the code alone and returns 0 without calling another hook.
LRESULT JournalProc(int code, WPARAM, LPARAM) {
  g_journal.push_back(code);
  return 0;
}

class MessageBoxTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    win16::user::MessageBoxLog().clear();
    g_journal.clear();
  }
  // Shows a box from a task and lets it run until it waits.
  void Show(const char* text, const char* caption, UINT type) {
    // The task's lambda captures nothing, so its arguments travel through statics. Only pointers
    // are kept: the strings must live until the box closes, which the literals passed here do.
    static const char *t, *c;
    static UINT ty;
    static int* out;
    t = text, c = caption, ty = type, out = &result;
    // No button has the id -100, so this value means that the box is still open.
    result = -100;
    win16::kernel::StartTask("BOXTASK", 0, [] {
      *out = MessageBox(0, t, c, ty);
      return 0;
    });
    win16::kernel::RunUntilIdle();
  }
  int result = -100;
};

TEST_F(MessageBoxTest, TheScriptPressesAButtonAndTheBoxReturnsIt) {
  // Set before Show, because Show already runs the task up to the point where it waits.
  win16::user::AnswerNextBox(IDNO);
  Show("Vill du spara filmen?", "Mervo Kinoglyph", MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(result, IDNO);
  ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u);
  const auto& r = win16::user::MessageBoxLog()[0];
  EXPECT_EQ(r.text, "Vill du spara filmen?");
  EXPECT_EQ(r.caption, "Mervo Kinoglyph");
  EXPECT_EQ(r.type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(r.result, IDNO);
  auto beeps = win16::user::BeepLog();
  ASSERT_FALSE(beeps.empty());
  EXPECT_EQ(beeps.back(), static_cast<UINT>(MB_ICONQUESTION));
}

TEST_F(MessageBoxTest, KeysAnswerTheBoxAsItsButtonsSay) {
  struct Case {
    UINT type;
    BYTE key;
    int expected;  // -100: still open
  } cases[] = {
      {MB_OK, VK_ESCAPE, IDOK},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_YESNO, VK_ESCAPE, -100},  // no Cancel: Esc does nothing
      {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
      {MB_ABORTRETRYIGNORE, 'I', IDIGNORE},  // the mnemonic of Ignorera
      {MB_RETRYCANCEL, VK_RETURN, IDRETRY},
  };
  for (const Case& c : cases) {
    Show("Text", nullptr, c.type);
    HWND box = GetActiveWindow();
    ASSERT_NE(box, 0);
    char title[16];
    GetWindowText(box, title, sizeof title);
    // A null caption gives the standard title.
    EXPECT_STREQ(title, "Fel");
    Key(c.key);
    EXPECT_EQ(result, c.expected) << c.type;
    if (result == -100) {
      // A box that Escape left open is closed with Yes; otherwise it would still be there, and
      // active, in the next case.
      win16::user::ClickDlgItem(box, IDYES);
      win16::kernel::RunUntilIdle();
      EXPECT_EQ(result, IDYES);
    }
  }
}

TEST_F(MessageBoxTest, ASystemModalBoxTellsTheJournalWhenItComesAndGoes) {
  HHOOK hook = SetWindowsHookEx(WH_JOURNALRECORD, &JournalProc, 0, 0);
  win16::user::AnswerNextBox(IDOK);
  Show("Disken \xE4r full", "Fel", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(result, IDOK);
  std::vector<int> modal;
  // A journal hook also hears of input events, so only the two modal codes are compared.
  for (int c : g_journal)
    if (c == HC_SYSMODALON || c == HC_SYSMODALOFF) modal.push_back(c);
  EXPECT_EQ(modal, (std::vector<int>{HC_SYSMODALON, HC_SYSMODALOFF}));
  EXPECT_EQ(GetSysModalWindow(), 0);
}

TEST_F(MessageBoxTest, AnUnansweredBoxOnTheHostThreadTakesItsDefaultButton) {
  // Called directly, with no task and no scripted answer. The second of Yes and No is the default,
  // so the result is No.
  EXPECT_EQ(MessageBox(0, "Fr\xE5ga", "Titel", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBox(0, "Info", "Titel", MB_OK), IDOK);
}

}  // namespace
