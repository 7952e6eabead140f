// The bitmap dialogs on the virtual clock: the title screen's seconds, a
// click ending it at once, the hidden variant, and a picture that does not
// load.
#include <fstream>
#include <iterator>

#include "dialogs/bitmap_dialog.h"
#include "dialogs/splash.h"
#include "dialogs_fixture.h"
#include "resources/resource.h"
#include "shell/app.h"

using namespace kgtest;

namespace {

// What a modal run looked like from the test's side.
struct ModalRun {
  // No test expects this value from DoModal, so a dialog that has not returned yet cannot pass for
  // one that ended with IDOK.
  int result = -100;
  bool ended = false;
  HWND window = 0;
};

// Given as the seconds, this leaves SetSeconds uncalled and the dialog with its own time. It has
// to differ from values such as -3, which the tests do hand to SetSeconds.
constexpr int kKeep = -1000;

// Runs the dialog modally in a task; the test drives it afterwards.
template <class Dialog>
void Start(ModalRun* run, int seconds) {
  // Start returns while DoModal is still waiting, and the task reads these afterwards, so they
  // cannot be plain locals; the lambdas capture nothing. Each Dialog type has its own pair, so two
  // runs of one type must not overlap, and the caller's ModalRun has to live until the dialog has
  // ended.
  static ModalRun* current;
  static int secs;
  current = run;
  secs = seconds;
  *run = ModalRun{};
  // Queued before the task starts, because the dialog opens inside InTask. The answer notes the
  // window and presses nothing, which leaves the dialog open for the clock or a click.
  win16::user::QueueDialogAnswer([](HWND d) { current->window = d; });
  DialogsTest::InTask([] {
    CKGApp app;
    Dialog dlg(nullptr);
    if (secs != kKeep) dlg.SetSeconds(secs);
    current->result = dlg.DoModal();
    current->ended = true;
  });
}

std::string Screen() {
  std::string rgb;
  win16::display::ReadScreenRgb(&rgb, false);
  return rgb;
}

using BitmapDialogTest = DialogsTest;

TEST_F(BitmapDialogTest, SecondsAreKeptBetweenNoneAndAMinute) {
  // 75 is cut to 60 and -3 is raised to 0, while 60, 7 and 0 come back unchanged.
  struct {
    int given, kept;
  } cases[] = {{75, 60}, {60, 60}, {7, 7}, {0, 0}, {-3, 0}};
  for (auto c : cases) {
    CETimedBitmapDialog dlg(IDD_TITLE_SCREEN, nullptr);
    EXPECT_STREQ(dlg.GetRuntimeClass()->m_lpszClassName, "CEBitmapDialog");
    EXPECT_EQ(dlg.GetSeconds(), 1);
    dlg.SetSeconds(c.given);
    EXPECT_EQ(dlg.GetSeconds(), c.kept) << c.given;
  }
}

TEST_F(BitmapDialogTest, TheTitleScreenEndsAfterItsSeconds) {
  for (int seconds : {2, 7}) {
    ModalRun run;
    Start<CKGSplashDlg>(&run, seconds);
    ASSERT_TRUE(IsWindow(run.window)) << seconds;
    RECT r = WindowRect(run.window);
    EXPECT_EQ(r.right - r.left, 424);
    EXPECT_EQ(r.bottom - r.top, 347);
    // Centred on a 640 by 480 screen: left is 108, and top is 66 because 133 / 2 drops the half
    // pixel.
    EXPECT_EQ(r.left, (640 - 424) / 2);
    EXPECT_EQ(r.top, (480 - 347) / 2);
    // For 2 seconds the clock stops at 1999 ms with the dialog still open; the next millisecond
    // has to end it.
    Advance(seconds * 1000 - 1);
    EXPECT_FALSE(run.ended) << seconds;
    Advance(1);
    EXPECT_TRUE(run.ended) << seconds;
    EXPECT_EQ(run.result, IDOK);
    EXPECT_FALSE(IsWindow(run.window));
  }
}

TEST_F(BitmapDialogTest, NoSecondsEndAtTheFirstTimerMessage) {
  ModalRun run;
  Start<CKGSplashDlg>(&run, -3);
  Advance(1);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.result, IDOK);
}

TEST_F(BitmapDialogTest, AClickEndsTheTitleScreenAtOnce) {
  ModalRun run;
  Start<CKGSplashDlg>(&run, 7);
  RECT r = WindowRect(run.window);
  Click(r.left + 100, r.top + 100);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.result, IDOK);
  // The timer went with the click: nothing is left to fire.
  Advance(8000);
  EXPECT_EQ(win16::user::PendingDialogAnswers(), 0u);
}

TEST_F(BitmapDialogTest, TheTitleScreenShowsThePictureAndBothNotices) {
  ModalRun run;
  Start<CKGSplashDlg>(&run, 7);
  // The picture's frame and its light text area.
  EXPECT_EQ(ClientPixel(run.window, 0, 0), RGB(128, 128, 128));
  EXPECT_EQ(ClientPixel(run.window, 423, 346), RGB(0, 0, 0));
  int inkRows = 0, inkLeftOfArea = 0, inkRightOfArea = 0;
  // The text area checked is x 50 to 378. The strips beside it run from 1 to 49 and from 380 to
  // 422, leaving out the outermost columns, which belong to the picture's frame.
  for (int y = 230; y < 330; ++y) {
    bool ink = false;
    for (int x = 50; x < 424 - 45; ++x) ink |= ClientPixel(run.window, x, y) == RGB(0, 0, 0);
    inkRows += ink;
    for (int x = 1; x < 50; ++x) inkLeftOfArea += ClientPixel(run.window, x, y) == RGB(0, 0, 0);
    for (int x = 424 - 44; x < 423; ++x)
      inkRightOfArea += ClientPixel(run.window, x, y) == RGB(0, 0, 0);
  }
  // The legal notice's line and the usage notice's lines.
  EXPECT_GT(inkRows, 20);
  EXPECT_EQ(inkLeftOfArea, 0);
  EXPECT_EQ(inkRightOfArea, 0);
  Advance(7000);
  EXPECT_TRUE(run.ended);
}

TEST_F(BitmapDialogTest, TheHiddenTitleScreenIsOnePixelAndEndsAfterASecond) {
  ModalRun run;
  Start<CKGHiddenSplashDlg>(&run, kKeep);
  ASSERT_TRUE(IsWindow(run.window));
  RECT r = WindowRect(run.window);
  EXPECT_EQ(r.right - r.left, 1);
  EXPECT_EQ(r.bottom - r.top, 1);
  Advance(999);
  EXPECT_FALSE(run.ended);
  Advance(1);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.result, IDOK);
}

// A timed dialog whose picture is a resource the program does not have.
class CMissingPictureDlg : public CETimedBitmapDialog {
 public:
  explicit CMissingPictureDlg(CWnd* parent) : CETimedBitmapDialog(IDD_TITLE_SCREEN, parent) {}
  BOOL OnInitDialog() override {
    loaded = LoadBitmapResource(4711);
    return CETimedBitmapDialog::OnInitDialog();
  }
  // Minus one counts as true, so the check that the load failed also fails if OnInitDialog never
  // ran.
  static inline BOOL loaded = -1;
};

TEST_F(BitmapDialogTest, APictureThatDoesNotLoadGivesAnEmptyWindow) {
  // Any repaint still due is done first, so that it cannot show up later as a difference between
  // the two screens.
  InvalidateRect(GetDesktopWindow(), nullptr, TRUE);
  UpdateWindow(GetDesktopWindow());
  std::string before = Screen();
  ModalRun run;
  Start<CMissingPictureDlg>(&run, 1);
  EXPECT_FALSE(CMissingPictureDlg::loaded);
  ASSERT_TRUE(IsWindow(run.window));
  RECT r = WindowRect(run.window);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);
  EXPECT_TRUE(Screen() == before);  // nothing drawn
  Advance(1000);
  EXPECT_TRUE(run.ended);
}

TEST_F(BitmapDialogTest, TheModelessBitmapDialogTakesAFilesSizeAndDragsByAnyPoint) {
  CKGApp app;
  CEModelessBitmapDialog dlg(IDD_TITLE_SCREEN, nullptr);
  ASSERT_TRUE(dlg.m_hWnd);
  EXPECT_STREQ(dlg.GetRuntimeClass()->m_lpszClassName, "CEModelessBitmapDialog");
  EXPECT_FALSE(dlg.LoadBitmapFile("C:\\FEHLT.BMP"));
  std::string bmp;
  {
    // LoadBitmapFile is given a path on the session's own drive, so the picture is copied there
    // from the source tree first.
    std::ifstream in(std::string(WIN16_SOURCE_DIR) + "/kgmaker/resources/bitmaps/product.bmp",
                     std::ios::binary);
    bmp.assign(std::istreambuf_iterator<char>(in), {});
  }
  session.WriteFile("C:\\BILD.BMP", bmp);
  ASSERT_TRUE(dlg.LoadBitmapFile("C:\\BILD.BMP"));
  RECT r = WindowRect(dlg.m_hWnd);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_EQ(r.bottom - r.top, 32);
  // With HTCAPTION as the answer for a point inside the picture, Windows moves the window as if it
  // were held by a title bar.
  EXPECT_EQ(SendMessage(dlg.m_hWnd, WM_NCHITTEST, 0, MAKELONG(r.left + 5, r.top + 9)), HTCAPTION);
  EXPECT_TRUE(SendMessage(dlg.m_hWnd, WM_QUERYNEWPALETTE, 0, 0));
}

}  // namespace
