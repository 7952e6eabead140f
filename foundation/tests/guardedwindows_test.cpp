// Window-class registration and window creation inside error frames.
#include <gtest/gtest.h>

#include "foundation/errorframe.h"
#include "foundation/guardedwindows.h"
#include "session_fixture.h"

namespace {

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class GuardedWindowsTest : public win16::testing::SessionTest {
 protected:
  // All other fields stay zero, including the instance, which agrees with the instance 0 passed to
  // CheckedCreateWindow.
  WNDCLASS PlainClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = WNDPROC(&PlainProc);
    wc.lpszClassName = "Panel";
    return wc;
  }
};

TEST_F(GuardedWindowsTest, AFailedRegistrationReachesTheOuterFrameAs276) {
  WNDCLASS wc = PlainClass();
  ErrorFrame outer;
  bool innerCaught = false;
  int outerCaught = CatchFrameError(outer, [&] {
    // Runs under the outer frame alone: a raise here would skip the rest of the body and leave
    // innerCaught false.
    EXPECT_NE(CheckedRegisterClass(&wc), 0);
    ErrorFrame inner;
    // The same class again is refused.
    if (CatchFrameError(inner, [&] { CheckedRegisterClass(&wc); })) {
      innerCaught = true;
      // The inner frame has left the chain by now, so the same code goes to the outer frame, whose
      // CatchFrameError then returns 1.
      ReraiseFrameError();
    }
  });
  // Tells the two ways to an outerCaught of 1 apart: passed on by the inner catch, or raised by
  // the first registration.
  EXPECT_TRUE(innerCaught);
  EXPECT_EQ(outerCaught, 1);
  EXPECT_EQ(GetFrameErrorCode(), IDS_FATAL_REGISTERCLASS);
}

TEST_F(GuardedWindowsTest, AFailedCreationRaises274AndASuccessReturnsTheWindow) {
  WNDCLASS wc = PlainClass();
  ErrorFrame frame;
  HWND hwnd = 0;
  // Stops the test on a raise, because hwnd would still be 0 and the class might be missing.
  ASSERT_EQ(CatchFrameError(frame, [&] {
              CheckedRegisterClass(&wc);
              hwnd = CheckedCreateWindow("Panel", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
            }),
            0);
  EXPECT_NE(hwnd, 0);
  DestroyWindow(hwnd);
  // The frame can serve again, since the completed call above took it off the chain.
  EXPECT_EQ(CatchFrameError(frame, [&] {
              CheckedCreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
            }),
            1);
  EXPECT_EQ(GetFrameErrorCode(), IDS_FATAL_CREATEWINDOW);
}

}  // namespace
