// SystemHeapInfo: the structure's size is checked, and the free shares of
// GDI's and USER's heaps fall as objects and windows are made and come
// back when they go.
#include <gtest/gtest.h>

#include <vector>

#include "session_fixture.h"
#include "win16.h"
#include "win16/toolhelp.h"

namespace {

using ToolhelpTest = win16::testing::SessionTest;

SYSHEAPINFO Info() {
  SYSHEAPINFO info{};
  info.dwSize = sizeof info;
  EXPECT_TRUE(SystemHeapInfo(&info));
  return info;
}

TEST_F(ToolhelpTest, TheStructureIsTwelveBytesAndItsSizeIsChecked) {
  SYSHEAPINFO info{};
  info.dwSize = 16;
  info.wGDIFreePercent = 777;
  EXPECT_FALSE(SystemHeapInfo(&info));
  EXPECT_EQ(info.wGDIFreePercent, 777);
  EXPECT_FALSE(SystemHeapInfo(nullptr));
  SYSHEAPINFO good = Info();
  EXPECT_GT(good.wGDIFreePercent, 50);
  EXPECT_LE(good.wGDIFreePercent, 100);
  EXPECT_GT(good.wUserFreePercent, 50);
  EXPECT_LE(good.wUserFreePercent, 100);
  // Reached by name as well, as a program binding TOOLHELP would.
  HMODULE toolhelp = GetModuleHandle("TOOLHELP");
  ASSERT_TRUE(toolhelp);
  EXPECT_EQ(GetProcAddress(toolhelp, "SystemHeapInfo"), GetProcAddress(toolhelp, MAKEINTRESOURCE(71)));
}

TEST_F(ToolhelpTest, GdiFreeShareFallsAsObjectsAreMade) {
  WORD before = Info().wGDIFreePercent;
  std::vector<HGDIOBJ> objects;
  for (int i = 0; i < 1000; ++i) objects.push_back(CreateSolidBrush(RGB(i % 256, 0, 0)));
  WORD during = Info().wGDIFreePercent;
  EXPECT_LT(during, before - 20);
  for (HGDIOBJ o : objects) DeleteObject(o);
  EXPECT_EQ(Info().wGDIFreePercent, before);
  // A full heap reads 0, not a wrapped figure.
  for (int i = 0; i < 5000; ++i) objects.push_back(CreatePen(PS_SOLID, 1, 0));
  EXPECT_EQ(Info().wGDIFreePercent, 0);
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(ToolhelpTest, UserFreeShareFallsAsWindowsAreMade) {
  WNDCLASS wc{};
  wc.lpfnWndProc = WNDPROC(&PlainProc);
  wc.lpszClassName = "Heap";
  RegisterClass(&wc);
  // The first window brings the desktop up with it.
  DestroyWindow(CreateWindow("Heap", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr));
  WORD before = Info().wUserFreePercent;
  std::vector<HWND> windows;
  for (int i = 0; i < 200; ++i)
    windows.push_back(CreateWindow("Heap", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr));
  EXPECT_LT(Info().wUserFreePercent, before - 10);
  for (HWND w : windows) DestroyWindow(w);
  EXPECT_EQ(Info().wUserFreePercent, before);
}

}  // namespace
