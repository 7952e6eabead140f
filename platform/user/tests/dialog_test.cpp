// Dialogs from templates, driven by keys and clicks from the drivers.
#include "dialog_test_util.h"

using namespace usertest;
using namespace dlgtest;

namespace {

// Builds dialog templates in memory, opens them and drives them with keys, clicks and queued
// answers. Open hands a template and a procedure to a new task and runs it until idle, so the test
// continues with the dialog either waiting for input or already closed. EveryControlProc fills the
// controls at the start and copies their state into g_v on OK, because the controls no longer
// exist when the test compares values. The last test calls a modeless dialog's helper functions
// directly instead.
struct Values {
  std::string name;
  UINT sound = 0, fast = 0, fine = 0;
  std::string city;
  int level = -1;
  int scroll = -1;
  int ownerDrawClicks = 0;
  int ownerDrawPaints = 0;
  bool ownerDisabledWhileOpen = false;
  bool ownerEnabledAfter = false;
  int idleMessages = 0;
};
Values g_v;
HWND g_owner;

TemplateBytes EveryControl() {
  TemplateBytes t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10, 200, 160,
                  "Inst\xE4llningar");
  // The order of the items is the tab order and also sets the groups. WS_GROUP on 103 starts the
  // radio buttons' group and the one on 105 ends it, and label 100 stands right before field 101
  // so that its mnemonic leads there.
  t.Item(4, 4, 40, 10, 100, SS_LEFT, 0x82, "&Namn:")
      .Item(50, 4, 100, 12, 101, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0x81, "")
      .Item(4, 20, 60, 10, 102, BS_AUTOCHECKBOX | WS_TABSTOP, 0x80, "&Ljud")
      .Item(4, 32, 90, 40, 110, BS_GROUPBOX, 0x80, "L\xE4ge")
      .Item(8, 42, 60, 10, 103, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0x80, "&Snabb")
      .Item(8, 54, 60, 10, 104, BS_AUTORADIOBUTTON, 0x80, "&Fin")
      .Item(100, 20, 90, 40, 105, LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
            0x83, "")
      .Item(100, 64, 90, 50, 106, CBS_DROPDOWNLIST | WS_TABSTOP, 0x85, "")
      .Item(4, 80, 90, 10, 107, SBS_HORZ, 0x84, "")
      .Item(4, 96, 40, 14, 108, BS_OWNERDRAW, 0x80, "F\xE4rg")
      .Item(100, 130, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0x80, "OK")
      .Item(150, 130, 40, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0x80, "Avbryt");
  return t;
}

// The buffer starts zeroed, so an index the list rejects gives an empty string. Texts must fit in
// 64 bytes with their terminator.
std::string ListText(HWND dlg, int id, int index) {
  char buf[64] = {};
  SendDlgItemMessage(dlg, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
  return buf;
}

BOOL EveryControlProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      for (const char* c : {"\xD6rebro", "Arvika", "Malm\xF6"})
        SendDlgItemMessage(dlg, 105, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
      for (const char* c : {"L\xE5g", "Mellan", "H\xF6g"})
        SendDlgItemMessage(dlg, 106, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c));
      // Starting at the first entry lets a single Down key in the test end at index 1.
      SendDlgItemMessage(dlg, 106, CB_SETCURSEL, 0, 0);
      SetScrollRange(GetDlgItem(dlg, 107), SB_CTL, 0, 10, FALSE);
      // TRUE lets the dialog manager set the focus to the first tab stop.
      return TRUE;
    case WM_HSCROLL:
      if (HIWORD(lParam) == GetDlgItem(dlg, 107) && wParam == SB_LINEDOWN) {
        HWND bar = GetDlgItem(dlg, 107);
        // A scroll bar only reports the click; its position changes because the parent sets it.
        // Two clicks on the arrow thus give 2.
        SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 1, TRUE);
      }
      return TRUE;
    case WM_DRAWITEM:
      if (reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlID == 108) g_v.ownerDrawPaints++;
      return TRUE;
    case WM_COMMAND:
      if (wParam == 108 && HIWORD(lParam) == BN_CLICKED) g_v.ownerDrawClicks++;
      if (wParam == IDOK) {
        char buf[64];
        // The values must be read before EndDialog, while the controls are still there.
        GetDlgItemText(dlg, 101, buf, sizeof buf);
        g_v.name = buf;
        g_v.sound = IsDlgButtonChecked(dlg, 102);
        g_v.fast = IsDlgButtonChecked(dlg, 103);
        g_v.fine = IsDlgButtonChecked(dlg, 104);
        int sel = static_cast<int>(SendDlgItemMessage(dlg, 105, LB_GETCURSEL, 0, 0));
        // With nothing selected LB_GETCURSEL returns the negative LB_ERR, and the city stays
        // empty.
        g_v.city = sel >= 0 ? ListText(dlg, 105, sel) : "";
        g_v.level = static_cast<int>(SendDlgItemMessage(dlg, 106, CB_GETCURSEL, 0, 0));
        g_v.scroll = GetScrollPos(GetDlgItem(dlg, 107), SB_CTL);
        g_v.ownerDisabledWhileOpen = !IsWindowEnabled(g_owner);
        EndDialog(dlg, IDOK);
      }
      if (wParam == IDCANCEL) EndDialog(dlg, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

// A modal dialog sends its owner WM_ENTERIDLE when it runs out of messages, so the count shows
// that the dialog really waited.
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) g_v.idleMessages++;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DialogTest : public UserTest {
 protected:
  // Starts a task that opens the dialog over an owner window; the result
  // lands in result once it closes.
  void Open(const TemplateBytes& t, DLGPROC proc) {
    g_v = Values{};
    // The task's function captures nothing, so its inputs and the address for the result go
    // through statics, which must be set before the task starts.
    static HGLOBAL block;
    static DLGPROC p;
    static int* out;
    block = t.Block();
    p = proc;
    out = &result;
    // No dialog here ends with -100, so finding it later means that the dialog has not closed.
    result = -100;
    win16::kernel::StartTask("DLGTASK", 0, [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = &OwnerProc;
      wc.lpszClassName = "OWNER";
      RegisterClass(&wc);
      g_owner = CreateWindow("OWNER", "\xC4gare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, 0, 0, 0, nullptr);
      *out = DialogBoxIndirectParam(0, block, g_owner, p, 0);
      g_v.ownerEnabledAfter = IsWindowEnabled(g_owner);
      return 0;
    });
    // Returns once the task waits for input inside the dialog, which is then the active window.
    win16::kernel::RunUntilIdle();
    dlg = GetActiveWindow();
  }
  HWND Item(int id) { return GetDlgItem(dlg, id); }
  HWND dlg = 0;
  int result = -100;
};

TEST_F(DialogTest, EveryControlKindDrivenByKeysAndClicksReturnsTheValuesSet) {
  Open(EveryControl(), &EveryControlProc);
  ASSERT_NE(dlg, 0);
  char cls[16];
  GetClassName(dlg, cls, sizeof cls);
  EXPECT_STREQ(cls, "#32770");
  EXPECT_FALSE(IsWindowEnabled(g_owner));
  EXPECT_EQ(GetFocus(), Item(101));  // the first tab stop
  // LBS_SORT puts Arvika first and \xD6rebro last, although \xD6rebro was added first.
  EXPECT_EQ(ListText(dlg, 105, 0), "Arvika");
  EXPECT_EQ(ListText(dlg, 105, 2), "\xD6rebro");

  Type("kalle");
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(102));
  Key(VK_SPACE);
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(103));
  Key(VK_DOWN);  // to the next radio button of the group, which checks it
  EXPECT_EQ(GetFocus(), Item(104));

  RECT lr;
  GetWindowRect(Item(105), &lr);
  int itemH = static_cast<int>(SendDlgItemMessage(dlg, 105, LB_GETITEMHEIGHT, 0, 0));
  // Skips the one-pixel border and the first item, then goes half an item down, which hits the
  // middle of Malm\xF6.
  ClickAt(lr.left + 10, lr.top + 1 + itemH + itemH / 2);  // the second item
  EXPECT_EQ(GetFocus(), Item(105));
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(106));
  Key(VK_DOWN);  // a closed drop-down list steps its selection

  RECT sr;
  GetWindowRect(Item(107), &sr);
  // Four pixels in from the right edge, at half the height, is inside the arrow.
  ClickAt(sr.right - 4, (sr.top + sr.bottom) / 2);  // the right arrow
  ClickAt(sr.right - 4, (sr.top + sr.bottom) / 2);
  ClickOn(Item(108));

  KeyWith(VK_MENU, 'N');  // the static's mnemonic moves to the field after it
  EXPECT_EQ(GetFocus(), Item(101));
  Key(VK_RETURN);  // the default button

  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(g_v.name, "kalle");
  EXPECT_EQ(g_v.sound, 1u);
  // Moving to 104 with the arrow key unchecked the rest of its group, so 103 reads 0.
  EXPECT_EQ(g_v.fast, 0u);
  EXPECT_EQ(g_v.fine, 1u);
  EXPECT_EQ(g_v.city, "Malm\xF6");
  EXPECT_EQ(g_v.level, 1);
  EXPECT_EQ(g_v.scroll, 2);
  EXPECT_EQ(g_v.ownerDrawClicks, 1);
  EXPECT_TRUE(g_v.ownerDisabledWhileOpen);
  EXPECT_TRUE(g_v.ownerEnabledAfter);
  EXPECT_GT(g_v.idleMessages, 0);
}

TEST_F(DialogTest, EscapeAndTheCloseBoxCancelAndTabWrapsAround) {
  Open(EveryControl(), &EveryControlProc);
  ASSERT_NE(dlg, 0);
  KeyWith(VK_SHIFT, VK_TAB);  // backwards from the first stop to the last
  EXPECT_EQ(GetFocus(), Item(IDCANCEL));
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(101));
  Key(VK_ESCAPE);
  EXPECT_EQ(result, IDCANCEL);

  // Open sets result back to -100, so the second IDCANCEL cannot be left over from the first
  // dialog.
  Open(EveryControl(), &EveryControlProc);
  PostMessage(dlg, WM_CLOSE, 0, 0);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogTest, TheScriptAnswersADialogAndFocusGivesTheDefaultBorder) {
  // The answer is queued before the dialog opens, so the dialog is already closed when Open
  // returns.
  win16::user::QueueDialogAnswer([](HWND d) {
    // Tab to Cancel: it takes the thick border from OK, then is pressed.
    SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDCANCEL)), TRUE);
    EXPECT_EQ(SendMessage(GetDlgItem(d, IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(GetDlgItem(d, IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
    win16::user::ClickDlgItem(d, IDCANCEL);
  });
  Open(EveryControl(), &EveryControlProc);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
}

// The group box covers 4 to 94 by 32 to 72 in dialog units, and both radio buttons lie inside it,
// so the click has to pass through the box to reach them.
TEST_F(DialogTest, AClickOnARadioButtonInsideAGroupBoxReachesTheButton) {
  Open(EveryControl(), &EveryControlProc);
  ASSERT_NE(dlg, 0);
  ClickOn(Item(103), 4);
  EXPECT_EQ(GetFocus(), Item(103));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 103), 1u);
  ClickOn(Item(104), 4);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 103), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 104), 1u);
  Key(VK_ESCAPE);
  EXPECT_EQ(result, IDCANCEL);
}

// Ends the dialog before it ever waits for input. The creation parameter is stored in the dialog's
// DWL_USER slot and read back, so a parameter of 1 gives 42 + 1 = 43.
BOOL EndAtOnceProc(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLong(dlg, DWL_USER, static_cast<LONG>(lParam));
    EndDialog(dlg, 42 + static_cast<int>(GetWindowLong(dlg, DWL_USER)));
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogTest, EndDialogInInitDialogAndAFailedCreationGiveTheirResults) {
  TemplateBytes t(WS_POPUP, 0, 0, 50, 20, "");
  static HGLOBAL block;
  block = t.Block();
  static int a, b;
  a = b = 0;
  win16::kernel::StartTask("ENDTASK", 0, [] {
    a = DialogBoxIndirectParam(0, block, 0, &EndAtOnceProc, 1);
    // An item of an unknown class fails the whole dialog.
    TemplateBytes bad(WS_POPUP, 0, 0, 50, 20, "");
    bad.Item(0, 0, 10, 10, 5, 0, 'Z', "x");
    // A dialog that cannot be created gives -1, and the procedure's own result is not used.
    b = DialogBoxIndirect(0, bad.Block(), 0, &EndAtOnceProc);
    return 0;
  });
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(a, 43);
  EXPECT_EQ(b, -1);
}

BOOL PlainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(DialogTest, ItemHelpersAndDialogUnits) {
  TemplateBytes t(WS_POPUP | DS_SETFONT, 0, 0, 100, 50, "", "System", 10);
  t.Item(4, 8, 40, 12, 10, WS_BORDER, 0x81, "")
      .Item(4, 24, 40, 10, 11, BS_CHECKBOX, 0x80, "a")
      .Item(4, 34, 40, 10, 12, BS_RADIOBUTTON | WS_GROUP, 0x80, "b")
      .Item(4, 44, 40, 10, 13, BS_RADIOBUTTON, 0x80, "c");
  // This dialog is modeless, so the call returns at once and the test can use it without a task.
  // The template lacks WS_VISIBLE, so it stays hidden, and it is closed with DestroyWindow, not
  // EndDialog.
  HWND d = CreateDialogIndirect(0, t.Bytes().data(), 0, &PlainProc);
  ASSERT_NE(d, 0);
  EXPECT_FALSE(IsWindowVisible(d));
  // A horizontal unit is a quarter of the average character width and a vertical unit an eighth of
  // its height. With characters of 7 by 16 pixels, 4 units across give 7 and 8 down give 16.
  RECT r{4, 8, 44, 20};
  MapDialogRect(d, &r);
  EXPECT_EQ(r.left, 7);  // 4 units of a 7-pixel character
  EXPECT_EQ(r.top, 16);
  RECT er;
  GetWindowRect(GetDlgItem(d, 10), &er);
  POINT o{0, 0};
  ClientToScreen(d, &o);
  EXPECT_EQ(er.left - o.x, 7);
  // The field is 12 units high, and 12 * 16 / 8 is 24 pixels.
  EXPECT_EQ(er.bottom - er.top, 24);

  // Leading spaces are skipped, but a letter after the digits, an empty field or a value out of
  // range fails with 0. The range is 16 bits: 70000 is above 65535, and 40000 is above the signed
  // maximum of 32767.
  struct Case {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  } cases[] = {
      {"123", FALSE, 123, TRUE},  {"  -5", TRUE, static_cast<UINT>(-5), TRUE},
      {"-5", FALSE, 0, FALSE},    {"12a", FALSE, 0, FALSE},
      {"70000", FALSE, 0, FALSE}, {"40000", TRUE, 0, FALSE},
      {"", FALSE, 0, FALSE},      {"65535", FALSE, 65535, TRUE},
  };
  for (const Case& c : cases) {
    SetDlgItemText(d, 10, c.text);
    // Starting from -1, which is neither TRUE nor FALSE, shows that the call really writes its
    // success flag.
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(d, 10, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(d, 10, static_cast<UINT>(-12), TRUE);
  char buf[16];
  GetDlgItemText(d, 10, buf, sizeof buf);
  EXPECT_STREQ(buf, "-12");

  CheckDlgButton(d, 11, 1);
  EXPECT_EQ(IsDlgButtonChecked(d, 11), 1u);
  CheckRadioButton(d, 12, 13, 13);
  EXPECT_EQ(IsDlgButtonChecked(d, 12), 0u);
  EXPECT_EQ(IsDlgButtonChecked(d, 13), 1u);
  // Checking 12 clears the other buttons in the range 12 to 13.
  CheckRadioButton(d, 12, 13, 12);
  EXPECT_EQ(IsDlgButtonChecked(d, 13), 0u);
  // Items 12 and 13 form one group, because 12 has WS_GROUP and nothing follows 13. The search
  // wraps inside it: forward from 13 gives 12, and backward from 12 gives 13.
  EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, 13), FALSE), GetDlgItem(d, 12));
  EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, 12), TRUE), GetDlgItem(d, 13));
  DestroyWindow(d);
}

}  // namespace
