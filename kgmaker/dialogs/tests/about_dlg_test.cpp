// The About box on the virtual clock: pages turning after 2 and then every
// 4 seconds, the cast list run by a right double-click with Shift and Ctrl,
// Shift alone stopping the pages, the system page's figures and a left
// click ending it.
#include <vector>

#include <win16/faults.h>
#include <win16/toolhelp.h>

#include "dialogs/about_dlg.h"
#include "dialogs/look.h"
#include "dialogs_fixture.h"
#include "shell/app.h"

using namespace kgtest;

namespace {

// Ends like the About box and says whether any of its timers outlived
// the click.
class CAboutProbe : public CKGAboutDlg {
 public:
  CAboutProbe() : CKGAboutDlg(nullptr) {}
  void OnOK() override {
    timerLeft = KillTimer(kPageTimer) || KillTimer(kScrollTimer) || KillTimer(kCreditsTimer);
    CKGAboutDlg::OnOK();
  }
  static inline bool timerLeft = true;
};

class AboutTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    session.WriteFile("C:\\WINDOWS\\WIN.INI", "[intl]\r\nsDecimal=,\r\nsThousand=.\r\n");
    about = nullptr;
    result = -100;
    win16::user::QueueDialogAnswer([](HWND d) { window = d; });
    InTask([] {
      CKGApp app;
      CAboutProbe dlg;
      about = &dlg;
      result = dlg.DoModal();
      about = nullptr;
    });
    ASSERT_TRUE(about);
  }
  void TearDown() override {
    win16::faults::SetFreeDiskSpace(0);
    if (about) Click(Rect().left + 5, Rect().top + 5);
    DialogsTest::TearDown();
  }
  static RECT Rect() { return WindowRect(window); }
  // Steps the clock in small steps, so that timers the dialog sets again
  // run at their times.
  static void Run(DWORD ms) {
    for (DWORD done = 0; done < ms; done += 10) Advance(10);
  }
  static void RightDoubleClick() {
    RECT r = Rect();
    Click(r.left + 200, r.top + 100, 2);
    Click(r.left + 200, r.top + 100, 2);
  }
  static inline CKGAboutDlg* about = nullptr;
  static inline int result = -100;
  static inline HWND window = 0;
};

TEST_F(AboutTest, PagesTurnAfterTwoSecondsThenEveryFour) {
  RECT r = Rect();
  EXPECT_EQ(r.right - r.left, 424);
  EXPECT_EQ(r.bottom - r.top, 347);
  std::vector<int> pages;
  for (DWORD t : {1990u, 10u, 3990u, 10u, 3990u, 10u}) {
    Run(t);
    pages.push_back(about->GetCurrentPage());
  }
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 1, 0, 0, 1}));
  // The credit page shows the credit picture at x 60, below the header.
  int y = 230 + 4 * about->GetLineHeight();
  int green = 0;
  for (int dy = 0; dy < 32; ++dy)
    for (int dx = 0; dx < 32; ++dx) green += ClientPixel(window, 60 + dx, y + dy) == RGB(0, 128, 0);
  EXPECT_GT(green, 20);
}

TEST_F(AboutTest, TheCastRunsWithShiftAndCtrlAndThePagesGoOnAfterIt) {
  KeyDown(VK_SHIFT);
  KeyDown(VK_CONTROL);
  RightDoubleClick();
  Run(100);
  ASSERT_TRUE(about->InCreditsMode());
  RECT panel = about->CreditsPanel();
  int start = about->GetScrollPosition();
  Run(50);
  int first = about->GetScrollPosition();
  EXPECT_GT(first, panel.bottom - panel.top);
  // A second double-click while the cast runs starts nothing new.
  RightDoubleClick();
  Run(50);
  EXPECT_EQ(about->GetScrollPosition(), first - 1);
  KeyUp(VK_CONTROL);
  KeyUp(VK_SHIFT);
  int page = about->GetCurrentPage();
  // One pixel every 50 ms until the last line has left the panel.
  DWORD ran = 0;
  while (about->InCreditsMode() && ran < 60000) {
    Run(10);
    ran += 10;
  }
  EXPECT_FALSE(about->InCreditsMode());
  EXPECT_EQ(start, -1);
  EXPECT_NEAR(static_cast<int>(ran), (first - 1) * 50 + 50 + 100, 60);
  EXPECT_EQ(about->GetCurrentPage(), page);
  Run(3990);
  EXPECT_EQ(about->GetCurrentPage(), page);
  Run(20);
  EXPECT_EQ(about->GetCurrentPage(), 1 - page);
}

TEST_F(AboutTest, OnlyShiftStopsThePagesForGood) {
  KeyDown(VK_SHIFT);
  RightDoubleClick();
  KeyUp(VK_SHIFT);
  Run(20000);
  EXPECT_FALSE(about->InCreditsMode());
  EXPECT_EQ(about->GetCurrentPage(), 0);
}

TEST_F(AboutTest, TheSystemPageShowsTheGdiShareAndTheDrivesKilobytes) {
  // DOS counts free space in whole 32 KB clusters and reports at most 2 GB.
  struct {
    DWORD freeBytes;
    const char* disk;
  } cases[] = {
      {123456789, "Tillg\xE4ngligt diskutrymme:        120.544 KB"},
      {4294967295u, "Tillg\xE4ngligt diskutrymme:        2.097.120 KB"},
      {1023, "Tillg\xE4ngligt diskutrymme:        0 KB"},
  };
  for (auto c : cases) {
    static CString resources, disk;
    win16::faults::SetFreeDiskSpace(c.freeBytes);
    SCOPED_TRACE(c.freeBytes);
    about->FormatSystemPage(resources, disk);
    SYSHEAPINFO heap{};
    heap.dwSize = sizeof heap;
    ASSERT_TRUE(SystemHeapInfo(&heap));
    EXPECT_EQ(resources.str(), "Systemresurser:        " + std::to_string(heap.wGDIFreePercent) + "% ledigt");
    EXPECT_EQ(disk.str(), c.disk);
  }
  // The figure falls as GDI objects are made.
  std::vector<HGDIOBJ> pens;
  for (int i = 0; i < 700; ++i) pens.push_back(CreatePen(PS_SOLID, 1, 0));
  SYSHEAPINFO heap{};
  heap.dwSize = sizeof heap;
  SystemHeapInfo(&heap);
  CString resources, disk;
  about->FormatSystemPage(resources, disk);
  EXPECT_EQ(resources.str(), "Systemresurser:        " + std::to_string(heap.wGDIFreePercent) + "% ledigt");
  for (HGDIOBJ p : pens) DeleteObject(p);
}

TEST_F(AboutTest, TheTextFontIsSmallFontsBelowTheThresholdAndMsSansSerifAbove) {
  LOGFONT lf{};
  ASSERT_TRUE(about->m_pFont);
  GetObject(about->m_pFont->m_hObject, sizeof lf, &lf);
  EXPECT_STREQ(lf.lfFaceName, "Sm\xE5 teckensnitt");
  EXPECT_EQ(lf.lfHeight, -9);
  EXPECT_EQ(lf.lfWeight, 100);
  // Caption buttons (18 pixels) taller than the threshold choose the larger face.
  std::unique_ptr<CFont> large = kgdialogs::MakeDialogFont(kgdialogs::kTitleFont, 10);
  ASSERT_TRUE(large);
  GetObject(large->m_hObject, sizeof lf, &lf);
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(lf.lfHeight, -10);
  large->DeleteObject();
}

TEST_F(AboutTest, ALeftClickEndsItWithOKAndNoTimerLeft) {
  CAboutProbe::timerLeft = true;
  Run(500);
  Click(Rect().left + 50, Rect().top + 50);
  EXPECT_EQ(about, nullptr);
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(CAboutProbe::timerLeft);
}

}  // namespace
