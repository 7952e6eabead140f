// Dropped files: who gets the drop, and reading the drop's block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_fixture.h"
#include "win16.h"
#include "win16/task.h"

namespace {

std::vector<MSG> g_drops;

LRESULT DropProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DROPFILES) g_drops.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DropFilesTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    g_drops.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = &DropProc;
    wc.lpszClassName = "DROPTARGET";
    RegisterClass(&wc);
    top = CreateWindow("DROPTARGET", "", WS_OVERLAPPED | WS_VISIBLE, 100, 50, 300, 200, 0, 0, 0, nullptr);
    child = CreateWindow("DROPTARGET", "", WS_CHILD | WS_VISIBLE, 20, 30, 100, 50, top, (HMENU)5, 0, nullptr);
  }
  static void Pump() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&m);
  }
  HWND top = 0, child = 0;
};

TEST_F(DropFilesTest, OnlyAWindowThatAcceptsFilesGetsThemFromItsChildren) {
  EXPECT_FALSE(win16::shell::DropFiles(child, {"C:\\A.KGM"}, POINT{1, 2}));
  DragAcceptFiles(top, TRUE);
  EXPECT_TRUE(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  ASSERT_TRUE(win16::shell::DropFiles(child, {"C:\\A.KGM"}, POINT{1, 2}));
  Pump();
  ASSERT_EQ(g_drops.size(), 1u);
  EXPECT_EQ(g_drops[0].hwnd, top);
  // The point is the receiver's: the child sits at (20, 30) in its client area.
  POINT p{};
  HDROP drop = static_cast<HDROP>(g_drops[0].wParam);
  EXPECT_TRUE(DragQueryPoint(drop, &p));
  EXPECT_EQ(p.x, 21);
  EXPECT_EQ(p.y, 32);
  DragFinish(drop);
  EXPECT_EQ(GlobalSize(drop), 0u);  // the block is gone

  DragAcceptFiles(top, FALSE);
  EXPECT_FALSE(win16::shell::DropFiles(top, {"C:\\A.KGM"}, POINT{0, 0}));
}

TEST_F(DropFilesTest, TheNamesComeOutCountedMeasuredAndCutToTheBuffer) {
  DragAcceptFiles(top, TRUE);
  ASSERT_TRUE(win16::shell::DropFiles(top, {"C:\\FILMER\\RESA.KGM", "D:\\LJUD.WAV"}, POINT{5, 5}, true));
  Pump();
  ASSERT_EQ(g_drops.size(), 1u);
  HDROP drop = static_cast<HDROP>(g_drops[0].wParam);
  EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), 18u);
  char buf[64];
  EXPECT_EQ(DragQueryFile(drop, 1, buf, sizeof buf), 11u);
  EXPECT_STREQ(buf, "D:\\LJUD.WAV");
  EXPECT_EQ(DragQueryFile(drop, 0, buf, 6), 5u);
  EXPECT_STREQ(buf, "C:\\FI");
  EXPECT_EQ(DragQueryFile(drop, 2, buf, sizeof buf), 0u);
  POINT p{};
  EXPECT_FALSE(DragQueryPoint(drop, &p));  // dropped on the frame, not the client area

  // The block as Windows lays it out: header size 8, point, flag, names.
  auto* b = static_cast<const BYTE*>(GlobalLock(drop));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b[0] | b[1] << 8, 8);
  EXPECT_EQ(b[2] | b[3] << 8, 5);
  EXPECT_EQ(b[6] | b[7] << 8, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 8), "C:\\FILMER\\RESA.KGM");
  EXPECT_EQ(b[8 + 19 + 12], 0);  // the empty name at the end
  GlobalUnlock(drop);
  DragFinish(drop);
}

}  // namespace
