// Dialogs from templates (modal and modeless), the message boxes of the
// application, and the control wrappers on the controls of a dialog.
#include <framework/controls.h>
#include <framework/dialog.h>

#include <vector>

#include "ui_fixture.h"

using namespace fwtest;

namespace {

// What a dialog saw, read by the test after the task ended.
struct Seen {
  // Each handler appends its own word, so one string comparison shows both which handlers ran and
  // in what order.
  std::string log;
  CString name;
  // Stays -1 when OnOK never ran, because IsDlgButtonChecked itself gives 0, 1 or 2.
  int sound = -1;
};

class CSettingsDlg : public CDialog {
 public:
  // The dialog only borrows the pointer, so the Seen object must outlive it.
  explicit CSettingsDlg(Seen* seen) : CDialog(IDD_SETTINGS), seen_(seen) {}
  BOOL OnInitDialog() override {
    seen_->log += "init;";
    CDialog::OnInitDialog();
    SetDlgItemText(m_hWnd, IDC_NAME, "\xD6rebro");
    return TRUE;
  }
  void OnOK() override {
    seen_->log += "ok;";
    // The controls are read before the base OnOK ends the dialog. Once DoModal has returned there
    // is no window left to ask.
    GetDlgItem(IDC_NAME)->GetWindowText(seen_->name);
    seen_->sound = static_cast<int>(IsDlgButtonChecked(m_hWnd, IDC_SOUND));
    CDialog::OnOK();
  }
  void OnCancel() override {
    seen_->log += "cancel;";
    CDialog::OnCancel();
  }
  void OnPlay() {
    seen_->log += "play;";
    // 7 differs from IDOK and IDCANCEL, so DoModal can only return it if the value given here came
    // through. Neither OnOK nor OnCancel runs on this path.
    EndDialog(7);
  }
  DECLARE_MESSAGE_MAP()

 private:
  Seen* seen_;
};

// A click on IDC_PLAY is handled here. IDOK and IDCANCEL are not listed, so they go on to the map
// of CDialog, which calls the virtual OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
  ON_BN_CLICKED(IDC_PLAY, OnPlay)
END_MESSAGE_MAP()

using DialogTest = UiTest;

// Each case queues a script that plays the user, runs the dialog in a task of its own and then
// compares what the handlers recorded. Only the OK case fills name and sound, since the other ways
// out never read the controls.
TEST_F(DialogTest, AModalDialogRunsItsHandlersAndReturnsHowItEnded) {
  struct Case {
    const char* what;
    win16::user::DialogAnswer answer;
    int result;
    std::string log;
    const char* name;
    int sound;
  } cases[] = {
      {"OK after edits",
       [](HWND d) {
         SetDlgItemText(d, IDC_NAME, "Arvika");
         // One click turns the check box on, which gives the 1 expected for sound.
         win16::user::ClickDlgItem(d, IDC_SOUND);
         win16::user::ClickDlgItem(d, IDOK);
       },
       IDOK, "init;ok;", "Arvika", 1},
      {"Cancel", [](HWND d) { win16::user::ClickDlgItem(d, IDCANCEL); }, IDCANCEL, "init;cancel;", "", -1},
      {"closed", [](HWND d) { PostMessage(d, WM_CLOSE, 0, 0); }, IDCANCEL, "init;cancel;", "", -1},
      {"a button of its own map", [](HWND d) { win16::user::ClickDlgItem(d, IDC_PLAY); }, 7, "init;play;",
       "", -1},
  };
  for (const Case& c : cases) {
    // The task body captures nothing, so it exchanges its results through statics. These are
    // initialised only once, which is why seen and result are reset on each pass.
    static Seen seen;
    static int result;
    static HWND during;
    static bool boundAfter;
    seen = Seen{};
    // No case expects -100, so a task that stops before DoModal returns is noticed.
    result = -100;
    // The answer must be queued before the task starts, as DoModal does not return until the
    // dialog has ended. The handle is kept so that the window can be looked up afterwards.
    win16::user::QueueDialogAnswer([&c](HWND d) {
      during = d;
      c.answer(d);
    });
    InTask([] {
      CWinApp app;
      CSettingsDlg dlg(&seen);
      result = dlg.DoModal();
      // Checked while dlg still exists: DoModal itself has to detach the object from its window,
      // not the destructor.
      boundAfter = dlg.m_hWnd != 0;
    });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(seen.log, c.log) << c.what;
    EXPECT_EQ(seen.name, c.name) << c.what;
    EXPECT_EQ(seen.sound, c.sound) << c.what;
    EXPECT_FALSE(boundAfter) << c.what;
    EXPECT_FALSE(IsWindow(during)) << c.what;
    // An entry left in the handle map would lead a later window with the same handle value to a
    // dead object.
    EXPECT_EQ(CWnd::FromHandlePermanent(during), nullptr) << c.what;
  }
}

// No answer is queued, because without a template no dialog window appears that could take one.
TEST_F(DialogTest, AModalDialogWithoutItsTemplateGivesMinusOne) {
  static int result;
  InTask([] {
    CWinApp app;
    CDialog dlg(4711);
    result = dlg.DoModal();
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
}

// A modeless dialog that ends itself and goes with its window.
class CPanelDlg : public CDialog {
 public:
  // The template is not named here but in the later call of Create. The log is borrowed and must
  // outlive the window.
  explicit CPanelDlg(std::string* log) : log_(log) {}
  BOOL OnInitDialog() override {
    *log_ += "init;";
    // TRUE lets the dialog manager put the focus on the first tab stop. The keys typed by the test
    // depend on that.
    return TRUE;
  }
  void OnOK() override {
    CString text;
    GetDlgItem(IDC_NAME)->GetWindowText(text);
    *log_ += "ok:" + std::string(static_cast<LPCSTR>(text)) + ";";
    // A modeless dialog has to be destroyed, since EndDialog would merely hide it. PostNcDestroy
    // deletes the object during this call, so no member may be touched after it.
    DestroyWindow();
  }
  void OnCancel() override {
    *log_ += "cancel;";
    DestroyWindow();
  }
  // The last call the window makes to its object. The quit message ends the application's loop,
  // and the delete means that the object must come from new. The log entry has to be written
  // before the delete.
  void PostNcDestroy() override {
    *log_ += "gone;";
    PostQuitMessage(0);
    delete this;
  }

 private:
  std::string* log_;
};

// The task stays in its message loop while the test presses keys from outside. For that reason it
// is started and run until idle, and ends only when the dialog posts its quit message.
TEST_F(DialogTest, AModelessDialogTakesItsKeysInTheApplicationsLoop) {
  struct Case {
    // These are virtual key codes: K and G without Shift type "kg". In the last case two Tabs move
    // the focus from the edit field to the cancel button, so Enter presses that one and not the
    // default button.
    std::vector<BYTE> keys;
    std::string log;
  } cases[] = {
      {{'K', 'G', VK_RETURN}, "init;ok:kg;gone;"},
      {{'K', VK_ESCAPE}, "init;cancel;gone;"},
      {{VK_TAB, VK_TAB, VK_RETURN}, "init;cancel;gone;"},  // Enter presses Avbryt, which has the focus
  };
  for (const Case& c : cases) {
    static std::string log;
    static HWND made;
    static BOOL created;
    log.clear();
    made = 0;
    win16::kernel::StartTask("MODELESS", 0, [] {
      CWinApp app;
      auto* dlg = new CPanelDlg(&log);
      created = dlg->Create(IDD_MODELESS);
      // The handle is copied before Run, because the dialog deletes itself while the loop is
      // running.
      made = dlg->m_hWnd;
      // Without a window nothing would post the quit message, and Run would have no reason to
      // return.
      if (!created) return 1;
      // Adds a word only when the new dialog is not the active window. No expected log contains
      // it, so an inactive dialog fails the comparison.
      log += made == GetActiveWindow() ? "" : "inactive;";
      return app.Run();
    });
    // Lets the task create its dialog and come to rest in the loop. Before this, created and made
    // hold nothing from this pass.
    win16::kernel::RunUntilIdle();
    ASSERT_TRUE(created);
    EXPECT_TRUE(IsWindowVisible(made));
    for (BYTE k : c.keys) Key(k);
    EXPECT_EQ(log, c.log);
    EXPECT_FALSE(IsWindow(made));
  }
}

class CBoxApp : public CWinApp {
 public:
  CBoxApp() : CWinApp("Mervo Kinoglyph") {}
};

TEST_F(DialogTest, MessageBoxesOfTheApplicationAreAnsweredByTheScript) {
  static int answers[3];
  static HWND main;
  // Each box takes the next answer in the queue, so the order here has to match the order of the
  // three calls in the task.
  win16::user::AnswerNextBox(IDNO);
  win16::user::AnswerNextBox(IDOK);
  win16::user::AnswerNextBox(IDCANCEL);
  InTask([] {
    CBoxApp app;
    auto* frame = new CFrameWnd;
    frame->Create(nullptr, "Kinoglyph", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200));
    // Set before the first box, because AfxMessageBox takes its owner from the main window.
    app.m_pMainWnd = frame;
    main = frame->m_hWnd;
    answers[0] = AfxMessageBox("Vill du spara filmen?", MB_YESNOCANCEL | MB_ICONQUESTION);
    // By string id: the text from the program's table with no %1 filled in.
    answers[1] = AfxMessageBox(IDS_QUESTION, MB_OK);
    answers[2] = frame->MessageBox("Avbryta?", "Fr\xE5ga", MB_OKCANCEL);
    frame->DestroyWindow();
  });
  EXPECT_EQ(answers[0], IDNO);
  EXPECT_EQ(answers[1], IDOK);
  EXPECT_EQ(answers[2], IDCANCEL);
  const auto& log = win16::user::MessageBoxLog();
  // Stops the test before the entries are indexed if a box is missing.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].text, "Vill du spara filmen?");
  EXPECT_EQ(log[0].caption, "Mervo Kinoglyph");  // the application's name
  EXPECT_EQ(log[0].owner, main);                  // over the main window
  EXPECT_EQ(log[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(log[1].text, "Vill du spara filmen %1?");
  EXPECT_EQ(log[2].caption, "Fr\xE5ga");
}

// A document whose frame is closed while it has changes: the box decides.
class CMovieDoc : public CDocument {
  DECLARE_DYNCREATE(CMovieDoc)
};
IMPLEMENT_DYNCREATE(CMovieDoc, CDocument)
class CMovieView : public CView {
  DECLARE_DYNCREATE(CMovieView)
 public:
  // CView leaves OnDraw pure virtual, so the class needs an override even with nothing to draw.
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CMovieView, CView)

TEST_F(DialogTest, TheSaveQuestionKeepsOrClosesAChangedDocument) {
  struct Case {
    int button;
    bool stillOpen;
  } cases[] = {{IDCANCEL, true}, {IDNO, false}};
  for (const Case& c : cases) {
    static bool open;
    static std::string text;
    // The log keeps growing from box to box. Emptying it makes entry 0 the question of this pass.
    win16::user::MessageBoxLog().clear();
    win16::user::AnswerNextBox(c.button);
    InTask([] {
      CBoxApp app;
      app.AddDocTemplate(new CSingleDocTemplate(IDR_MAIN, RUNTIME_CLASS(CMovieDoc),
                                                RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CMovieView)));
      // Creates document, frame and view from the only template and makes the frame the main
      // window.
      app.OnFileNew();
      CWnd* frame = app.m_pMainWnd;
      // Without the flag the frame would close with no question asked.
      static_cast<CFrameWnd*>(frame)->GetActiveDocument()->SetModifiedFlag(TRUE);
      frame->SendMessage(WM_CLOSE);
      // Read from the application and not through frame, which may no longer point to a live
      // object once the close went through.
      open = app.m_pMainWnd != nullptr;
      if (open) {
        // After IDCANCEL the frame still stands and is taken down by hand. With the flag cleared
        // and no WM_CLOSE sent, a second box, for which no answer is queued, cannot come up.
        static_cast<CFrameWnd*>(frame)->GetActiveDocument()->SetModifiedFlag(FALSE);
        frame->DestroyWindow();
      }
    });
    EXPECT_EQ(open, c.stillOpen) << c.button;
    ASSERT_EQ(win16::user::MessageBoxLog().size(), 1u);
    EXPECT_EQ(win16::user::MessageBoxLog()[0].text, "Vill du spara \xE4ndringarna i Film?");
  }
}

// The control wrappers on the controls of a dialog: what each sets, the
// control itself reports.
struct ControlsSeen {
  // Each index is the place at the moment of insertion: Örebro gets 0 in the empty list, Arvika
  // goes before it and gets 0, Malmö goes between them and gets 1.
  std::vector<int> added;
  DWORD dataOfArvika = 0;
  // -2 marks a value that was never set, since -1 is what the controls themselves return for no
  // match or no selection.
  int found = -2, selected = -2, count = -1;
  CString selectedText;
  int comboNone = -2, comboSel = -2;
  CString comboText;
  int comboCountAfterReset = -1;
  CString edited;
  // Start of the selection in the low word, its end in the high word.
  DWORD sel = 0;
  bool readOnly = false;
  int checkBefore = -1, checkAfterClick = -1;
  bool created = false;
  std::string createdClass;
  int createdClicks = 0;
};

class CControlsDlg : public CDialog {
 public:
  explicit CControlsDlg(ControlsSeen* s) : CDialog(IDD_SETTINGS), s_(s) {}
  BOOL OnInitDialog() override {
    // Attaches each member to a control that the template has already created. Calls through a
    // wrapper need its window, so this comes before all the others.
    cities_.SubclassDlgItem(IDC_CITIES, this);
    level_.SubclassDlgItem(IDC_LEVEL, this);
    name_.SubclassDlgItem(IDC_NAME, this);
    sound_.SubclassDlgItem(IDC_SOUND, this);

    // A sorted list: indexes of the sorted places; data follows its item.
    for (const char* c : {"\xD6rebro", "Arvika", "Malm\xF6"}) s_->added.push_back(cities_.AddString(c));
    cities_.SetItemData(cities_.FindString(-1, "Arvika"), 1234);
    s_->dataOfArvika = cities_.GetItemData(0);
    // The search compares beginnings and ignores case, and -1 makes it start at the top. "ma"
    // therefore finds Malmö at index 1.
    s_->found = cities_.FindString(-1, "ma");
    s_->selected = cities_.SelectString(-1, "\xD6r");
    s_->count = cities_.GetCount();
    cities_.GetText(cities_.GetCurSel(), s_->selectedText);

    s_->comboNone = level_.GetCurSel();
    for (const char* l : {"L\xE5g", "Mellan", "H\xF6g"}) level_.AddString(l);
    level_.SetCurSel(1);
    s_->comboSel = level_.GetCurSel();
    // Index 2 is the third string added. A sorted combo box would give Mellan here instead of Hög.
    level_.GetLBText(2, s_->comboText);
    level_.ResetContent();
    s_->comboCountAfterReset = level_.GetCount();

    name_.SetWindowText("Malm\xF6");
    // Selects "Mal", which "Lu" then replaces: the text becomes "Lumö" and the caret stands at 2,
    // with both ends of the selection equal.
    name_.SetSel(0, 3);
    name_.ReplaceSel("Lu");
    name_.GetWindowText(s_->edited);
    s_->sel = name_.GetSel();
    name_.SetReadOnly(TRUE);
    s_->readOnly = (name_.GetStyle() & ES_READONLY) != 0;

    // Starts the box as checked, so that the single scripted click has to turn it off.
    sound_.SetCheck(1);
    s_->checkBefore = sound_.GetCheck();

    // A button made on the spot notifies the dialog through its map.
    s_->created = extra_.Create("Extra", BS_PUSHBUTTON | WS_VISIBLE, CRect(4, 60, 60, 80), this, 120);
    char cls[32] = {};
    GetClassName(extra_.m_hWnd, cls, sizeof cls);
    s_->createdClass = cls;
    return TRUE;
  }
  void OnExtra() { s_->createdClicks++; }
  void OnOK() override {
    // Read at OK, after the scripted clicks, and before the dialog ends.
    s_->checkAfterClick = sound_.GetCheck();
    CDialog::OnOK();
  }
  DECLARE_MESSAGE_MAP()

 private:
  ControlsSeen* s_;
  CListBox cities_;
  CComboBox level_;
  CEdit name_;
  CButton sound_;
  CButton extra_;
};

// 120 is the id given to extra_.Create. The two must agree or the click is not counted.
BEGIN_MESSAGE_MAP(CControlsDlg, CDialog)
  ON_BN_CLICKED(120, OnExtra)
END_MESSAGE_MAP()

TEST_F(DialogTest, TheControlWrappersDriveTheRealControls) {
  static ControlsSeen seen;
  // OK comes last in the script, because it ends the dialog and its controls with it.
  win16::user::QueueDialogAnswer([](HWND d) {
    win16::user::ClickDlgItem(d, 120);
    win16::user::ClickDlgItem(d, IDC_SOUND);  // the auto check box turns off
    win16::user::ClickDlgItem(d, IDOK);
  });
  static int result;
  InTask([] {
    CWinApp app;
    CControlsDlg dlg(&seen);
    result = dlg.DoModal();
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen.added, (std::vector<int>{0, 0, 1}));  // Örebro sorts after Malmö
  EXPECT_EQ(seen.dataOfArvika, 1234u);
  EXPECT_EQ(seen.found, 1);
  EXPECT_EQ(seen.selected, 2);
  EXPECT_EQ(seen.count, 3);
  EXPECT_EQ(seen.selectedText, "\xD6rebro");
  EXPECT_EQ(seen.comboNone, -1);  // CB_ERR, not 65535
  EXPECT_EQ(seen.comboSel, 1);
  EXPECT_EQ(seen.comboText, "H\xF6g");
  EXPECT_EQ(seen.comboCountAfterReset, 0);
  EXPECT_EQ(seen.edited, "Lum\xF6");
  EXPECT_EQ(seen.sel, static_cast<DWORD>(MAKELONG(2, 2)));
  EXPECT_TRUE(seen.readOnly);
  EXPECT_EQ(seen.checkBefore, 1);
  EXPECT_EQ(seen.checkAfterClick, 0);
  EXPECT_TRUE(seen.created);
  EXPECT_EQ(CString(seen.createdClass.c_str()).CompareNoCase("BUTTON"), 0);
  EXPECT_EQ(seen.createdClicks, 1);
}

}  // namespace
