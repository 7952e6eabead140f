// The notices and hints: which Hide flag each sets, the file notice's
// hide and confirmed flags, the Stop key named in the recording notice,
// the summary's marked lines, and the frames and pictures with MRVDIALG
// bound and unbound.
#include <functional>
#include <iterator>

#include "dialogs/notices.h"
#include "dialogs_fixture.h"
#include "resources/resource.h"
#include "shell/app.h"

using namespace kgtest;

namespace {

// The seven flags, in a fixed order.
std::vector<int> Flags(const CKGApp& app) {
  // The position in this list is what the cases below count by: 0 is the record flag, 1 the
  // caption flag, 2 the background flag, and 3 to 6 the import and export flags. A change of order
  // here has to be followed in each expected vector.
  return {app.GetHideRecordMsg(),      app.GetHideCaptionMsg(),     app.GetHideBackgroundMsg(),
          app.GetHideImportMovieMsg(), app.GetHideExportMovieMsg(), app.GetHideImportScriptMsg(),
          app.GetHideExportScriptMsg()};
}

// Runs a dialog made by make in a task with its own application object;
// answer runs inside the dialog's modal loop.
struct Outcome {
  // Neither IDOK nor IDCANCEL, so a run that never got a result from DoModal cannot pass for
  // either.
  int result = -100;
  std::vector<int> flags;
  // Filled in only for a CKGFileNoticeDlg. After a run of another dialog they stay at 99, which is
  // neither of the values 0 and 1 that the cases expect.
  WORD hide = 99, confirmed = 99;
};

using Maker = std::function<std::unique_ptr<CEDialog>()>;
using AppSetup = std::function<void(CKGApp&)>;

class NoticesTest : public DialogsTest {
 protected:
  // The answer is queued first, because DoModal returns only once the dialog has been closed from
  // inside its own loop. Maker and setup are taken by value and moved on, so a case can pass the
  // same c.make to several runs.
  static Outcome RunDialog(Maker make, win16::user::DialogAnswer answer, bool bind = false,
                           AppSetup setup = nullptr) {
    // The task's lambda captures nothing, so whatever it reads or writes goes through these
    // statics.
    static Outcome out;
    static Maker m;
    static AppSetup s;
    static bool b;
    // Statics outlive the call; without this reset the flags and results of the previous run would
    // still be here.
    out = Outcome{};
    m = std::move(make);
    s = std::move(setup);
    b = bind;
    win16::user::QueueDialogAnswer([answer](HWND d) {
      // Paints what is still waiting to be painted, so that answers reading pixels find the
      // finished dialog.
      UpdateWindow(d);
      answer(d);
    });
    InTask([] {
      // A new application object for each run, so a flag set by one run is not carried into the
      // next.
      CKGApp app;
      // Yellow, so that white lines and see-through pixels show.
      app.SetDialogBkColor(RGB(255, 255, 0));
      // The library is bound before the dialog is made and stays bound until the dialog is gone.
      if (b) app.GetDialogsLibrary().Load(FALSE);
      // Setup comes before the maker, so keys and flags are already in place when the dialog is
      // constructed.
      if (s) s(app);
      std::unique_ptr<CEDialog> dlg = m();
      out.result = static_cast<int>(dlg->DoModal());
      // Read after DoModal has ended but while app still exists, since app is local to the task.
      out.flags = Flags(app);
      // The cast gives null for the other dialogs, and the two values are then left alone.
      if (auto* notice = dynamic_cast<CKGFileNoticeDlg*>(dlg.get())) {
        out.hide = notice->GetHideMessage();
        out.confirmed = notice->GetConfirmed();
      }
      // Destroys the dialog explicitly, since its own scope would end only after the Unload below.
      dlg.reset();
      app.GetDialogsLibrary().Unload();
    });
    // An answer left in the queue means the dialog never came up, and it would otherwise be given
    // to the next dialog.
    EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
    return out;
  }
};

// The box is clicked before the button, because the button ends the dialog. Where the button is
// missing, its command is posted and reaches the dialog once the answer has returned to the modal
// loop.
void Press(HWND d, bool check, int button) {
  if (check) win16::user::ClickDlgItem(d, IDC_HIDE_MESSAGE);
  // The hints have no Cancel button; Esc gives them IDCANCEL.
  if (GetDlgItem(d, button))
    win16::user::ClickDlgItem(d, button);
  else
    PostMessage(d, WM_COMMAND, button, 0);
}

TEST_F(NoticesTest, EachHintAndRecordNoticeSetsOnlyItsOwnFlagOnOK) {
  struct Case {
    const char* what;
    Maker make;
    int flag;  // index into Flags
  } cases[] = {
      {"1553", [] { return std::make_unique<CKGRecordNoticeDlg>(nullptr); }, 0},
      {"1554", [] { return std::make_unique<CKGRecordHotkeyNoticeDlg>(IDD_RECORD_HOTKEY_NOTICE, nullptr); }, 0},
      {"1565",
       [] { return std::make_unique<CKGRecordHotkeyNoticeDlg>(IDD_RECORD_HOTKEY_NOTICE_SHORT, nullptr); }, 0},
      {"1571", [] { return std::make_unique<CKGCaptionHintDlg>(nullptr); }, 1},
      {"1572", [] { return std::make_unique<CKGTransparencyHintDlg>(nullptr); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected flags: for the transparency hint, flag 2, this becomes 0, 0, 1, 0, 0, 0, 0, so
    // a dialog that sets a neighbour's flag fails too.
    std::vector<int> only(7, 0);
    only[c.flag] = 1;
    Outcome ok = RunDialog(c.make, [](HWND d) { Press(d, true, IDOK); });
    EXPECT_EQ(ok.result, IDOK);
    EXPECT_EQ(ok.flags, only);
    Outcome plain = RunDialog(c.make, [](HWND d) { Press(d, false, IDOK); });
    EXPECT_EQ(plain.flags, std::vector<int>(7, 0));
    // Cancel leaves the flag as it was, set or not.
    Outcome cancel = RunDialog(c.make, [](HWND d) { Press(d, true, IDCANCEL); });
    EXPECT_EQ(cancel.result, IDCANCEL);
    EXPECT_EQ(cancel.flags, std::vector<int>(7, 0));
    // Starts with the first three flags set and the box unticked, to show that Cancel does not
    // write the empty box back as 0.
    Outcome kept = RunDialog(
        c.make, [](HWND d) { Press(d, false, IDCANCEL); }, false,
        [](CKGApp& app) { app.SetHideRecordMsg(1), app.SetHideCaptionMsg(1), app.SetHideBackgroundMsg(1); });
    EXPECT_EQ(kept.flags, (std::vector<int>{1, 1, 1, 0, 0, 0, 0}));
  }
}

TEST_F(NoticesTest, TheFileNoticeGivesItsHideAndConfirmedFlags) {
  struct Case {
    bool check;
    int button;
    // The tick counts only together with OK: the third case ticks and cancels, and both values are
    // 0. OK with the box clear still gives confirmed as 1.
    WORD hide, confirmed;
  } cases[] = {{true, IDOK, 1, 1}, {false, IDOK, 0, 1}, {true, IDCANCEL, 0, 0}, {false, IDCANCEL, 0, 0}};
  for (const Case& c : cases) {
    static std::string first, second;
    static bool fontOnSecondOnly;
    static Case current;
    current = c;
    Outcome out = RunDialog(
        [] {
          auto dlg = std::make_unique<CKGFileNoticeDlg>(nullptr);
          dlg->SetFirstText("Importerar filmdata");
          // The escape is a single byte, the letter ä in the Western Windows code page. It ends
          // before the s, which is not a hexadecimal digit.
          dlg->SetSecondText("Dina filmdata l\xE4sas in.");
          return dlg;
        },
        [](HWND d) {
          first = ItemText(d, IDC_FILE_NOTICE_FIRST);
          second = ItemText(d, IDC_FILE_NOTICE_SECOND);
          HFONT own = HFONT(SendDlgItemMessage(d, IDC_FILE_NOTICE_SECOND, WM_GETFONT, 0, 0));
          HFONT plain = HFONT(SendDlgItemMessage(d, IDC_FILE_NOTICE_FIRST, WM_GETFONT, 0, 0));
          // WM_GETFONT gives null for a control without a font of its own setting, so the second
          // text must have a font and it must differ from the first text's.
          fontOnSecondOnly = own && own != plain;
          Press(d, current.check, current.button);
        });
    SCOPED_TRACE(testing::Message() << c.check << " " << c.button);
    EXPECT_EQ(out.result, c.button);
    EXPECT_EQ(out.hide, c.hide);
    EXPECT_EQ(out.confirmed, c.confirmed);
    // This notice reports through its own getters; the application's flags stay untouched even
    // when the box is ticked.
    EXPECT_EQ(out.flags, std::vector<int>(7, 0));
    EXPECT_EQ(first, "Importerar filmdata");
    EXPECT_EQ(second, "Dina filmdata l\xE4sas in.");
    EXPECT_TRUE(fontOnSecondOnly);
  }
}

TEST_F(NoticesTest, TheHotkeyNoticeNamesTheStopKey) {
  struct Case {
    UINT templateId;
    int key;
    BOOL alt;
    // Two spaces stand before the key's name, and Alt is joined to it with a plus sign:
    // IDS_KEY_F12 with TRUE gives ALT+F12.
    const char* text;
  } cases[] = {
      {IDD_RECORD_HOTKEY_NOTICE, IDS_KEY_ESC, FALSE, "Avbryt inspelningen med snabbtangenten  ESC."},
      {IDD_RECORD_HOTKEY_NOTICE_SHORT, IDS_KEY_F12, TRUE,
       "Avbryt inspelningen med snabbtangenten  ALT+F12."},
      {IDD_RECORD_HOTKEY_NOTICE, IDS_KEY_SPACE, TRUE,
       "Avbryt inspelningen med snabbtangenten  ALT+MELLANSLAG."},
  };
  for (const Case& c : cases) {
    static std::string text;
    static Case current;
    current = c;
    RunDialog([] { return std::make_unique<CKGRecordHotkeyNoticeDlg>(current.templateId, nullptr); },
              [](HWND d) {
                text = ItemText(d, IDC_STOP_KEY_TEXT);
                win16::user::ClickDlgItem(d, IDCANCEL);
              },
              false, [](CKGApp& app) { app.m_stopHotkey.SetKey(current.key, current.alt); });
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(NoticesTest, TheSummaryKeepsTheMarkedLinesInTheTemplatesFont) {
  struct Case {
    // Both count lines in the order given below: 0 and 3 mark Record and Play, 1 and 5 mark Stop
    // and Next.
    WORD first, second;
    std::vector<bool> heavy;  // Record, Stop, Logo, Play, Pause, Next, Clear, Previous
  } cases[] = {
      {0, 3, {true, false, false, true, false, false, false, false}},
      {1, 5, {false, true, false, false, false, true, false, false}},
  };
  // The two arrays run in parallel, in the same order as heavy: index 3 is Play, with label 1131
  // and value 1323.
  const int labels[] = {1130, 165, 166, 1131, 1132, 174, 167, 168};
  const int values[] = {1317, 1318, 1319, 1323, 1324, 221, 1320, 1321};
  for (const Case& c : cases) {
    static std::vector<bool> labelHeavy, valueHeavy;
    static std::vector<std::string> texts;
    static std::string message;
    static Case current;
    static const int* l;
    static const int* v;
    current = c;
    l = labels;
    v = values;
    // The vectors are static and filled with push_back, so without clearing the second case would
    // compare sixteen entries with eight.
    labelHeavy.clear();
    valueHeavy.clear();
    texts.clear();
    RunDialog(
        [] {
          auto dlg = std::make_unique<CKGHotkeySummaryDlg>(nullptr);
          // The marked pair comes from this call and not from equal keys: in the first case Record
          // is F12 and Play is the space bar.
          dlg->SetConflict(current.first, current.second);
          dlg->SetMessage("Tangenterna krockar.");
          return dlg;
        },
        [](HWND d) {
          HFONT dialogFont = HFONT(SendMessage(d, WM_GETFONT, 0, 0));
          for (int i = 0; i < 8; ++i) {
            // A marked line is known by having the very font handle of the dialog; unmarked lines
            // have another one.
            labelHeavy.push_back(HFONT(SendDlgItemMessage(d, l[i], WM_GETFONT, 0, 0)) == dialogFont);
            valueHeavy.push_back(HFONT(SendDlgItemMessage(d, v[i], WM_GETFONT, 0, 0)) == dialogFont);
            texts.push_back(ItemText(d, v[i]));
          }
          message = ItemText(d, IDC_SUMMARY_MESSAGE);
          win16::user::ClickDlgItem(d, IDOK);
        },
        false, [](CKGApp& app) { app.m_clearHotkey.SetKey(IDS_KEY_F9, TRUE); });
    SCOPED_TRACE(testing::Message() << c.first << "," << c.second);
    EXPECT_EQ(labelHeavy, c.heavy);
    EXPECT_EQ(valueHeavy, c.heavy);
    // Only the Clear line, ALT+F9, comes from the setup above; the others are the keys a new
    // application object starts with. The texts are the same whichever lines are marked.
    EXPECT_EQ(texts, (std::vector<std::string>{"= F12", "= ESC", "= ALT+F12", "= MELLANSLAG",
                                               "= MELLANSLAG", "= F2", "= ALT+F9", "= F5"}));
    EXPECT_EQ(message, "Tangenterna krockar.");
  }
}

// What a notice showed around its frame control and picture.
struct Looks {
  bool frameVisible = false;
  COLORREF frameLeft = 0, frameRight = 0;
  COLORREF pictureInk = 0, pictureCorner = 0;
};

TEST_F(NoticesTest, FramesAndPicturesWithAndWithoutTheCommonDialogsLibrary) {
  struct Case {
    const char* what;
    Maker make;
    int pictureAt;
    POINT ink;  // a red pixel of the picture
    bool transparent;
  } cases[] = {
      {"1553", [] { return std::make_unique<CKGRecordNoticeDlg>(nullptr); }, IDC_STOP_PICTURE, {15, 15}, false},
      {"1554", [] { return std::make_unique<CKGRecordHotkeyNoticeDlg>(IDD_RECORD_HOTKEY_NOTICE, nullptr); },
       IDC_STOP_CROSSED_PICTURE, {20, 15}, true},
  };
  for (const Case& c : cases) {
    for (bool bound : {false, true}) {
      static Looks looks;
      static int at;
      static POINT ink;
      looks = Looks{};
      at = c.pictureAt;
      ink = c.ink;
      RunDialog(
          c.make,
          [](HWND d) {
            HWND frame = GetDlgItem(d, IDC_NOTICE_FRAME);
            // Reads the control's own style bit, which does not depend on whether its parent is
            // showing.
            looks.frameVisible = GetWindowLong(frame, GWL_STYLE) & WS_VISIBLE;
            RECT r = WindowRect(frame);
            POINT tl{r.left, r.top};
            ScreenToClient(d, &tl);
            // The right edge is exclusive: a control at x 10 with width 100 covers 10 to 109, so x
            // 110 is the first column outside. Sampling at half height keeps clear of the corners.
            int w = r.right - r.left, h = r.bottom - r.top;
            looks.frameLeft = ClientPixel(d, tl.x, tl.y + h / 2);
            // The black frame's edge lies inside the control, the drawn
            // frame's right line just outside it.
            looks.frameRight = ClientPixel(d, tl.x + w - (looks.frameVisible ? 1 : 0), tl.y + h / 2);
            RECT p = WindowRect(GetDlgItem(d, at));
            POINT place{p.left, p.top};
            ScreenToClient(d, &place);
            looks.pictureInk = ClientPixel(d, place.x + ink.x, place.y + ink.y);
            looks.pictureCorner = ClientPixel(d, place.x, place.y);
            win16::user::ClickDlgItem(d, IDCANCEL);
          },
          bound);
      SCOPED_TRACE(testing::Message() << c.what << (bound ? " bound" : " unbound"));
      // The frame control shows only while the library is bound; unbound, it stays hidden and its
      // rectangle just tells where the lines are drawn.
      EXPECT_EQ(looks.frameVisible, bound);
      if (bound) {
        EXPECT_EQ(looks.frameLeft, RGB(0, 0, 0));
        EXPECT_EQ(looks.frameRight, RGB(0, 0, 0));
      } else {
        // Shadow on the left and highlight on the right give the sunken look.
        EXPECT_EQ(looks.frameLeft, GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(looks.frameRight, GetSysColor(COLOR_BTNHIGHLIGHT));
      }
      EXPECT_EQ(looks.pictureInk, RGB(255, 0, 0));
      // Yellow is the dialog colour set in RunDialog, seen through the transparent picture's
      // corner; the other picture shows its own grey there. Binding the library makes no
      // difference to this.
      EXPECT_EQ(looks.pictureCorner, c.transparent ? RGB(255, 255, 0) : RGB(192, 192, 192));
    }
  }
}

TEST_F(NoticesTest, TheWelcomeEndsWithOKAndTouchesNoFlag) {
  static bool fonted;
  Outcome out = RunDialog([] { return std::make_unique<CKGWelcomeDlg>(nullptr); },
                          [](HWND d) {
                            // Compares the text's font with the dialog's while the window still
                            // exists, before OK ends it.
                            fonted = SendDlgItemMessage(d, 1270, WM_GETFONT, 0, 0) !=
                                     SendMessage(d, WM_GETFONT, 0, 0);
                            win16::user::ClickDlgItem(d, IDOK);
                          });
  EXPECT_EQ(out.result, IDOK);
  EXPECT_TRUE(fonted);
  EXPECT_EQ(out.flags, std::vector<int>(7, 0));
}

}  // namespace

namespace {

TEST_F(NoticesTest, TheFileNoticeTakesItsLargerFontOnlyAboveThirtyTwoPixels) {
  // The caption buttons are 18 pixels high: above a threshold of 10, not of 32.
  ASSERT_EQ(GetSystemMetrics(SM_CYSIZE), 18);
  struct Case {
    Maker make;
    int text;
    // Negative heights give the character height in pixels, so -13 is larger than -11. With the
    // threshold at 10 the record notice goes from -11 to -13, while the file notice stays at -11.
    int height;
  } cases[] = {
      {[] {
         auto dlg = std::make_unique<CKGRecordNoticeDlg>(nullptr);
         // Set before DoModal, so the lower threshold is in place when the dialog's window is
         // created.
         dlg->m_placement.fontThreshold = 10;
         return dlg;
       },
       1268, -13},
      {[] {
         auto dlg = std::make_unique<CKGFileNoticeDlg>(nullptr);
         dlg->m_placement.fontThreshold = 10;
         return dlg;
       },
       IDC_FILE_NOTICE_SECOND, -11},
      {[] { return std::make_unique<CKGRecordNoticeDlg>(nullptr); }, 1268, -11},
  };
  for (const Case& c : cases) {
    static LOGFONT lf;
    static int id;
    // Cleared so that a failed GetObject cannot pass on values from the case before.
    lf = LOGFONT{};
    id = c.text;
    RunDialog(c.make, [](HWND d) {
      // Copies the font's description while the dialog is open, so the checks below do not need
      // the font handle to outlive it.
      GetObject(HFONT(SendDlgItemMessage(d, id, WM_GETFONT, 0, 0)), sizeof lf, &lf);
      PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(lf.lfHeight, c.height) << c.text;
    EXPECT_EQ(lf.lfQuality, 2);
  }
}

}  // namespace
