// The application object's section sets and media detection, the frame's
// system menu, tiles and step sequence, and start-up.
#include <gtest/gtest.h>

#include <framework/app.h>
#include <win16/display.h>

#include "file_transfer_dlg.h"
#include "program_dir_dlg.h"
#include "setup_frame.h"
#include "setup_session.h"

namespace {

using setuptest::SetupTest;

// Each pair of sizes sits on either side of an inclusive upper limit: 360 KB, 368640 bytes, is
// still '0' and one byte more is '1'. The last entry shows that sizes compare as unsigned; read as
// a signed -1 it would land in '0'.
TEST(SetupAppTest, MediaTypeFollowsTheDriveSize) {
  const std::pair<DWORD, char> cases[] = {
      {0, '0'},         {368640, '0'},  {368641, '1'},  {737280, '1'},  {737281, '2'},
      {1228800, '2'},   {1228801, '3'}, {1474560, '3'}, {1474561, '4'}, {2048000, '4'},
      {2048001, '9'},   {0xFFFFFFFF, '9'},
  };
  for (auto [size, media] : cases) EXPECT_EQ(MediaTypeOfSize(size), media) << size;
}

// Tiles of 136 by 49 repeat every 152 across and 65 down, a gap of 16 each way. With a width of
// 640 the first row starts at 8, 160, 312, 464 and 616; the next start, 768, is off the screen.
TEST(SetupAppTest, TilesStartAtTheGapAndEveryOtherRowHalfATileLeft) {
  auto tiles = CKGSetupFrame::TilePositions(640, 480, 136, 49);
  ASSERT_GE(tiles.size(), 6u);
  EXPECT_EQ(tiles[0].x, 8);
  EXPECT_EQ(tiles[0].y, 8);
  EXPECT_EQ(tiles[1].x, 160);
  EXPECT_EQ(tiles[1].y, 8);
  // Row one holds the tiles starting left of 640; row two starts 68 further
  // left and 65 lower.
  size_t row1 = 0;
  while (row1 < tiles.size() && tiles[row1].y == 8) ++row1;
  EXPECT_EQ(row1, 5u);
  EXPECT_EQ(tiles[row1].x, -60);
  EXPECT_EQ(tiles[row1].y, 73);
  // The eighth row starts at 463, and a ninth would start at 528, below the screen.
  EXPECT_EQ(tiles.back().y, 8 + 7 * 65);  // rows while y < 480
  // Row two also holds five tiles, from -60 to 548, so index 10 opens row three, back at the
  // unshifted left edge.
  EXPECT_EQ(tiles[row1 * 2].x, 8);
}

// Ids 104 and 111 lie between or just past valid ones, so a plain range check would not pass.
TEST(SetupAppTest, TheStepTableHoldsTheEightSteps) {
  for (WORD id : {101, 113, 102, 103, 109, 106, 107, 110}) EXPECT_TRUE(IsStepId(id)) << id;
  for (WORD id : {0, 100, 104, 111, 2000}) EXPECT_FALSE(IsStepId(id)) << id;
}

class SectionSetTest : public win16::testing::SessionTest {};

TEST_F(SectionSetTest, NumbersOutsideTheSetAreClampedWithoutShifting) {
  struct Case {
    int n;
    DWORD bits;  // what OpenSection(n) leaves in an empty set
    BOOL isOpen;
    int lowest;
  };
  // A shift by -1 or 32 has no defined result in C++, hence the clamp. Opening -1 sets the bit of
  // section 0, yet asking whether -1 is open says no; 32 and above leave the set empty, and an
  // empty set reports -1 as its lowest section.
  const Case cases[] = {{-1, 1, FALSE, 0},
                        {0, 1, TRUE, 0},
                        {31, 0x80000000u, TRUE, 31},
                        {32, 0, FALSE, -1},
                        {33, 0, FALSE, -1}};
  CKGSetupApp app;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    app.ClearOpenSections();
    app.OpenSection(c.n);
    EXPECT_EQ(app.GetOpenSections(), c.bits);
    EXPECT_EQ(app.IsSectionOpen(c.n), c.isOpen);
    EXPECT_EQ(app.GetOpenSection(), c.lowest);
    // Closing has to clamp the way opening does: for -1 it must clear bit 0 again, or the set
    // would not return to zero.
    app.CloseSection(c.n);
    EXPECT_EQ(app.GetOpenSections(), 0u);

    app.ClearSelectedSections();
    app.SelectSection(c.n);
    EXPECT_EQ(app.GetSelectedSections(), c.bits);
    EXPECT_EQ(app.IsSectionSelected(c.n), c.isOpen);
    app.DeselectSection(c.n);
    EXPECT_EQ(app.GetSelectedSections(), 0u);
  }
  // The lower number is reported although 9 was opened first.
  app.OpenSection(9);
  app.OpenSection(4);
  EXPECT_EQ(app.GetOpenSection(), 4);
  // Rewinding the script leaves every section.
  app.GetScript().Load("EF", 2);
  app.GetScript().Rewind();
  EXPECT_EQ(app.GetOpenSections(), 0u);
}

class SetupFrameTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    win16::dos::MapDrive('A', KGSETUP_DIST);
  }
  // Gives 0 once the installer has ended and there is no main window left.
  HWND Frame() {
    CWnd* w = AfxGetMainWnd();
    return w ? w->m_hWnd : HWND(0);
  }
};

TEST_F(SetupFrameTest, FrameCoversTheScreenAndItsSystemMenuEndsWithAbout) {
  ASSERT_GT(Start(), 32);
  HWND frame = Frame();
  ASSERT_TRUE(IsWindow(frame));
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  char title[64] = {};
  GetWindowText(frame, title, sizeof title);
  EXPECT_STREQ(title, "Mervo Kinoglyph Installation");

  HMENU system = GetSystemMenu(frame, FALSE);
  ASSERT_TRUE(system);
  // GetMenuState answers -1 for an item that does not exist, so these two lines check that Close
  // and Move were removed, not merely greyed.
  EXPECT_EQ(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND), UINT(-1));
  EXPECT_EQ(GetMenuState(system, SC_MOVE, MF_BYCOMMAND), UINT(-1));
  int n = GetMenuItemCount(system);
  ASSERT_GE(n, 2);
  EXPECT_EQ(GetMenuItemID(system, n - 1), 57664u);
  char text[64] = {};
  GetMenuString(system, n - 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Om Installation...");
  EXPECT_TRUE(GetMenuState(system, n - 2, MF_BYPOSITION) & MF_SEPARATOR);
}

TEST_F(SetupFrameTest, TheLogoIsGreyOnTheTealBackground) {
  ASSERT_GT(Start(), 32);
  POINT origin{0, 0};
  // ReadPixel takes screen positions, while the tile positions count from the frame's client area.
  ClientToScreen(Frame(), &origin);
  auto at = [&](int x, int y) { return win16::display::ReadPixel(origin.x + x, origin.y + y); };
  const COLORREF teal = RGB(0, 128, 128), grey = RGB(128, 128, 128);
  EXPECT_EQ(at(2, 2), teal);           // the gap before the first tile
  EXPECT_EQ(at(8, 8), grey);           // the film strip's edge, black in the tile
  EXPECT_EQ(at(8 + 4, 8 + 4), teal);   // a sprocket hole, white in the tile
  EXPECT_EQ(at(160, 8), grey);         // the second tile
  // The first tile covers x 8 to 143 and the second begins at 160, so 146 falls in the gap.
  EXPECT_EQ(at(8 + 136 + 2, 20), teal);
  EXPECT_EQ(at(-60 + 136 - 1, 73), grey);  // the second row's first tile ends at 75
}

bool g_aboutShown = false;
// Starts as TRUE so that a box that was never run cannot pass for one that found the step
// disabled.
BOOL g_stepEnabledDuringAbout = TRUE;
class StandInAbout : public CEDialog {
 public:
  StandInAbout() : CEDialog(0) {}
  // Returns at once without a window; the step's state has to be read here, because the frame
  // enables the step again after the box ends.
  int DoModal() override {
    g_aboutShown = true;
    CEDialog* step = GetSetupApp()->GetCurrentStep();
    g_stepEnabledDuringAbout = step && ::IsWindowEnabled(step->m_hWnd);
    return IDOK;
  }
};

TEST_F(SetupFrameTest, AboutCommandRunsOverADisabledStep) {
  AboutFactory old = SetAboutFactory([]() -> std::unique_ptr<CEDialog> { return std::make_unique<StandInAbout>(); });
  g_aboutShown = false;
  ASSERT_GT(Start(), 32);
  auto* step = Step<CKGProgramDirDlg>();
  ASSERT_NE(step, nullptr);
  // Windows keeps the low four bits of a system command for itself. The frame must mask them off,
  // so that 57667 still counts as 57664.
  PostMessage(Frame(), WM_SYSCOMMAND, 57664 | 0x3, 0);
  win16::kernel::RunUntilIdle();
  SetAboutFactory(old);
  EXPECT_TRUE(g_aboutShown);
  EXPECT_FALSE(g_stepEnabledDuringAbout);
  EXPECT_TRUE(IsWindowEnabled(step->m_hWnd));
}

TEST_F(SetupFrameTest, MovingTheFrameCentresTheStepAgain) {
  ASSERT_GT(Start(), 32);
  auto* step = Step<CKGProgramDirDlg>();
  ASSERT_NE(step, nullptr);
  // The expected place follows from the new frame: a step 200 wide in this frame, 400 wide at x
  // 40, would start at 40 + 100 = 140.
  SetWindowPos(Frame(), 0, 40, 30, 400, 300, SWP_NOZORDER);
  win16::kernel::RunUntilIdle();
  RECT f, d;
  GetWindowRect(Frame(), &f);
  GetWindowRect(step->m_hWnd, &d);
  EXPECT_EQ(d.left, f.left + (f.right - f.left - (d.right - d.left)) / 2);
  EXPECT_EQ(d.top, f.top + (f.bottom - f.top - (d.bottom - d.top)) / 2);
}

TEST_F(SetupFrameTest, AStepOutsideTheTableClosesTheInstaller) {
  setuptest::Current().after101 = 0;
  ASSERT_GT(Start(), 32);
  EXPECT_EQ(setuptest::Current().steps, std::vector<WORD>{kStepWelcome});
  EXPECT_EQ(GetSetupApp(), nullptr);  // the program has ended
}

TEST_F(SetupFrameTest, ASecondCopyEndsWithoutAWord) {
  ASSERT_GT(Start(), 32);
  HWND frame = Frame();
  // Emptied here so that only boxes from the second copy can show up; the task count below is
  // likewise taken while the first copy is running.
  win16::user::MessageBoxLog().clear();
  UINT tasks = GetNumTasks();
  ASSERT_GT(WinExec("A:\\KGSETUP.EXE", SW_SHOWNORMAL), 32);
  win16::kernel::RunUntilIdle();
  EXPECT_EQ(GetNumTasks(), tasks);
  EXPECT_TRUE(win16::user::MessageBoxLog().empty());
  EXPECT_EQ(Frame(), frame);
  EXPECT_NE(Step<CKGProgramDirDlg>(), nullptr);
}

TEST_F(SetupFrameTest, MediaTypeComesFromTheDriveKgsetupRunsFrom) {
  // Capacity 0 comes out as '9' here, although MediaTypeOfSize(0) gives '0'.
  const std::pair<DWORD, WORD> cases[] = {{368640, '0'}, {737280, '1'}, {1228800, '2'}, {1474560, '3'}, {0, '9'}};
  for (auto [capacity, media] : cases) {
    SCOPED_TRACE(capacity);
    win16::dos::SetDriveCapacity('A', capacity);
    ASSERT_GT(Start(), 32);
    ASSERT_NE(GetSetupApp(), nullptr);
    EXPECT_EQ(GetSetupApp()->GetMediaType(), media);
    EXPECT_EQ(GetSetupApp()->GetInstallMail(), 1);
    EXPECT_EQ(GetSetupApp()->GetInstallHelp(), 1);
    // Each round must end its installer, since a second copy would quit at once and leave the
    // first one's media type in place.
    PostMessage(Frame(), WM_CLOSE, 0, 0);
    win16::kernel::RunUntilIdle();
    EXPECT_EQ(GetSetupApp(), nullptr);
  }
}

}  // namespace
