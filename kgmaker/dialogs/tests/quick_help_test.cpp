// The quick-help dialogs: hand-drawn frames only without MRVDIALG, the
// pictures' see-through colour (white for the sound box, cyan for the
// rest), the Arial text font, the joined distribution terms and the help
// topics.
#include <functional>
#include <vector>

#include "dialogs/quick_help.h"
#include "dialogs_fixture.h"
#include "resources/resource.h"
#include "shell/app.h"

using namespace kgtest;

namespace {

using Maker = std::function<std::unique_ptr<CEDialog>()>;

class QuickHelpTest : public DialogsTest {
 protected:
  // Runs the dialog modally on a grey dialog background; look runs inside
  // its modal loop, after it has painted.
  static int Show(Maker make, bool bind, win16::user::DialogAnswer look) {
    // The lambda given to InTask captures nothing, so the factory, the flag and the answer reach
    // it through statics. They are assigned anew on every call, because a static's initialiser
    // runs just once; nested calls of Show would overwrite each other's values.
    static Maker m;
    static bool b;
    static int result;
    m = std::move(make);
    b = bind;
    // Remains if the task never stores DoModal's answer, so a comparison with IDOK fails instead
    // of passing on the previous call's result.
    result = -100;
    // Queued before the task starts, since DoModal returns only when the dialog closes.
    // UpdateWindow paints what is pending before look reads pixels; IDOK is posted, not sent, so
    // it is handled after look has returned.
    win16::user::QueueDialogAnswer([look](HWND d) {
      UpdateWindow(d);
      look(d);
      PostMessage(d, WM_COMMAND, IDOK, 0);
    });
    InTask([] {
      CKGApp app;
      app.SetDialogBkColor();
      // The library has to be bound before the dialog is made. The dialog is a temporary of the
      // DoModal statement, so it is destroyed before Unload.
      if (b) app.GetDialogsLibrary().Load(FALSE);
      result = m()->DoModal();
      app.GetDialogsLibrary().Unload();
    });
    return result;
  }
};

// Converts the control's screen position to the dialog's client coordinates, the ones ClientPixel
// is given when it reads from the dialog.
POINT TopLeft(HWND d, int id) {
  RECT r = WindowRect(GetDlgItem(d, id));
  POINT p{r.left, r.top};
  ScreenToClient(d, &p);
  return p;
}

// The black frame control fills its rectangle's edge pixels; the drawn
// frame's right and bottom lines lie just outside it.
struct FrameLook {
  bool visible;
  COLORREF left, rightInside, rightOutside;
};

FrameLook LookAtFrame(HWND d, int id) {
  HWND frame = GetDlgItem(d, id);
  RECT r = WindowRect(frame);
  POINT p = TopLeft(d, id);
  int w = r.right - r.left, h = r.bottom - r.top;
  // Samples at half height, away from the corners and the horizontal lines. With p.x = 10 and w =
  // 100 the columns read are 10, 109 and 110. The style bit tells whether the control itself is
  // shown, whatever the state of its parent.
  return {(GetWindowLong(frame, GWL_STYLE) & WS_VISIBLE) != 0, ClientPixel(d, p.x, p.y + h / 2),
          ClientPixel(d, p.x + w - 1, p.y + h / 2), ClientPixel(d, p.x + w, p.y + h / 2)};
}

TEST_F(QuickHelpTest, FramesAreDrawnByHandOnlyWithoutTheCommonDialogsLibrary) {
  struct Case {
    const char* what;
    Maker make;
    std::vector<int> frames;
  } cases[] = {
      {"1560", [] { return std::make_unique<CKGPlaybackHelpDlg>(nullptr); },
       {1067, 1068, 1070, 1072, 1074, 1076, 1078, 1080}},
      {"1561", [] { return std::make_unique<CKGRecordingHelpDlg>(nullptr); },
       {1083, 1087, 1100, 1097, 1095, 1094}},
      {"1562", [] { return std::make_unique<CKGPlayerHelpDlg>(nullptr); }, {1082, 1287}},
      {"1563", [] { return std::make_unique<CKGDistributionDlg>(nullptr); }, {1324}},
  };
  for (const Case& c : cases) {
    for (bool bound : {false, true}) {
      // Statics again, because the look lambda captures nothing. Both are set before Show, and
      // frames points into the case being run.
      static std::vector<FrameLook> looks;
      static const std::vector<int>* frames;
      looks.clear();
      frames = &c.frames;
      EXPECT_EQ(Show(c.make, bound,
                     [](HWND d) {
                       for (int id : *frames) looks.push_back(LookAtFrame(d, id));
                     }),
                IDOK);
      SCOPED_TRACE(testing::Message() << c.what << (bound ? " bound" : " unbound"));
      // An empty or short vector means that look did not finish; without this check the loop below
      // would pass without testing anything.
      ASSERT_EQ(looks.size(), c.frames.size());
      for (const FrameLook& f : looks) {
        // Bound, the control is visible and black on both inner edges. Unbound, it is hidden and
        // the drawn frame shows shadow on the left and highlight one pixel past the right edge.
        EXPECT_EQ(f.visible, bound);
        EXPECT_EQ(f.left, bound ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW));
        if (bound)
          EXPECT_EQ(f.rightInside, RGB(0, 0, 0));
        else
          EXPECT_EQ(f.rightOutside, GetSysColor(COLOR_BTNHIGHLIGHT));
      }
    }
  }
}

TEST_F(QuickHelpTest, TheSoundBoxSeesThroughWhiteAndTheOtherPicturesThroughCyan) {
  static COLORREF playCorner, soundBoxCorner, barWhite, barGreen;
  Show([] { return std::make_unique<CKGPlaybackHelpDlg>(nullptr); }, false, [](HWND d) {
    POINT play = TopLeft(d, 1069);
    playCorner = ClientPixel(d, play.x, play.y);
    POINT box = TopLeft(d, 1077);
    soundBoxCorner = ClientPixel(d, box.x, box.y);
    POINT bar = TopLeft(d, 1066);
    // Two places inside the bar picture: white has to survive there, which shows that this picture
    // is not keyed on white as the sound box is.
    barWhite = ClientPixel(d, bar.x + 100, bar.y + 5);
    barGreen = ClientPixel(d, bar.x + 10, bar.y + 5);
  });
  const COLORREF grey = RGB(192, 192, 192);
  EXPECT_EQ(playCorner, grey);
  EXPECT_EQ(soundBoxCorner, grey);
  EXPECT_EQ(barWhite, RGB(255, 255, 255));
  EXPECT_EQ(barGreen, RGB(0, 255, 0));
}

TEST_F(QuickHelpTest, TextsGetTheArialFont) {
  struct Case {
    Maker make;
    int text;
  } cases[] = {
      {[] { return std::make_unique<CKGPlaybackHelpDlg>(nullptr); }, 1020},
      {[] { return std::make_unique<CKGRecordingHelpDlg>(nullptr); }, 1099},
      {[] { return std::make_unique<CKGPlayerHelpDlg>(nullptr); }, IDC_PLAYER_EXAMPLE},
      {[] { return std::make_unique<CKGDistributionDlg>(nullptr); }, IDC_DISTRIBUTION_TEXT},
  };
  for (const Case& c : cases) {
    static LOGFONT lf;
    static int id;
    // Cleared for each case, so that a failed GetObject leaves an empty face name rather than the
    // Arial of the case before.
    lf = LOGFONT{};
    id = c.text;
    Show(c.make, false, [](HWND d) {
      HFONT font = HFONT(SendDlgItemMessage(d, id, WM_GETFONT, 0, 0));
      GetObject(font, sizeof lf, &lf);
    });
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    // A negative height asks for character height instead of cell height. A caption button height
    // of 18 expects -11, one of 21 expects -13.
    EXPECT_EQ(lf.lfHeight, GetSystemMetrics(SM_CYSIZE) > 20 ? -13 : -11);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfQuality, 1);
  }
}

TEST_F(QuickHelpTest, TheDistributionTermsAreTheFiveStringsJoined) {
  static std::string text;
  Show([] { return std::make_unique<CKGDistributionDlg>(nullptr); }, false,
       [](HWND d) { text = ItemText(d, IDC_DISTRIBUTION_TEXT); });
  std::string joined;
  // Relies on the five ids being consecutive. A missing string stops the test here, and one longer
  // than 255 characters would be cut to fit part and spoil the comparison.
  for (UINT id = IDS_DISTRIBUTION_1; id <= IDS_DISTRIBUTION_5; ++id) {
    char part[256] = {};
    ASSERT_GT(LoadString(module, id, part, sizeof part), 0);
    joined += part;
  }
  EXPECT_EQ(text, joined);
}

TEST_F(QuickHelpTest, HelpOpensEachDialogsTopic) {
  struct Case {
    Maker make;
    DWORD topic;
  } cases[] = {
      {[] { return std::make_unique<CKGPlaybackHelpDlg>(nullptr); }, 1330},
      {[] { return std::make_unique<CKGRecordingHelpDlg>(nullptr); }, 1330},
      {[] { return std::make_unique<CKGPlayerHelpDlg>(nullptr); }, 1495},
  };
  for (const Case& c : cases) {
    // The log outlives a dialog, so it is emptied to let the count of 1 below speak for this case
    // alone.
    win16::user::HelpLog().clear();
    Show(c.make, false, [](HWND d) { SendMessage(d, WM_COMMAND, IDC_DIALOG_HELP, 0); });
    ASSERT_EQ(win16::user::HelpLog().size(), 1u);
    EXPECT_EQ(win16::user::HelpLog()[0].command, UINT(HELP_CONTEXT));
    EXPECT_EQ(win16::user::HelpLog()[0].data, c.topic);
  }
}

}  // namespace
