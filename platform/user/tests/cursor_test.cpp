// Cursors: shapes handed to the display driver, the class cursor over a
// client area, hiding and showing.
#include "user_test_util.h"
#include "win16/display.h"

using namespace usertest;

namespace {

// Feeds mouse positions to the driver and checks which cursor is current and what it looks like on
// the screen. The first test compares single pixels of the screen image with the cursor drawn in,
// and the second moves the pointer from a window's client area to its frame.
COLORREF ScreenWithCursor(int x, int y) {
  std::string rgb;
  win16::display::ReadScreenRgb(&rgb, true);
  // Pixels take three bytes and rows follow each other without padding. On a screen 640 wide,
  // (301, 302) would start at (302 * 640 + 301) * 3 = 580743.
  size_t i = (static_cast<size_t>(y) * GetSystemMetrics(SM_CXSCREEN) + x) * 3;
  return RGB(static_cast<BYTE>(rgb[i]), static_cast<BYTE>(rgb[i + 1]), static_cast<BYTE>(rgb[i + 2]));
}

TEST_F(UserTest, SetCursorGivesTheShapeToTheDisplayAndReturnsThePrevious) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  ASSERT_NE(arrow, 0);
  EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
  EXPECT_EQ(SetCursor(arrow), 0);
  EXPECT_TRUE(win16::display::CursorVisible());
  win16::drivers::MouseInput(300, 300, 0);
  GetDesktopWindow();
  COLORREF desktop = win16::display::ReadPixel(300, 300);
  EXPECT_EQ(ScreenWithCursor(300, 300), RGB(0, 0, 0)) << "the arrow's tip";
  EXPECT_EQ(ScreenWithCursor(301, 302), RGB(255, 255, 255));
  EXPECT_EQ(ScreenWithCursor(320, 300), desktop) << "transparent part";
  EXPECT_EQ(SetCursor(0), arrow);
  EXPECT_FALSE(win16::display::CursorVisible());
  EXPECT_EQ(SetCursor(arrow), 0);
  // ShowCursor keeps a count and the cursor shows while it is 0 or more, so one hide gives -1.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(win16::display::CursorVisible());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(win16::display::CursorVisible());
}

TEST_F(UserTest, TheClassCursorIsSetOverTheClientAndSizeCursorsOverTheFrame) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &LoggingProc;
  wc.hCursor = LoadCursor(0, IDC_WAIT);
  wc.lpszClassName = "WAITING";
  RegisterClass(&wc);
  CreateWindow("WAITING", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200, 0, 0, 0, nullptr);
  win16::drivers::MouseInput(200, 200, 0);
  Pump();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_WAIT));
  // The window's left edge is at 100, so x 101 is on its sizing frame.
  win16::drivers::MouseInput(101, 200, 0);
  Pump();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_SIZEWE));
}

}  // namespace
