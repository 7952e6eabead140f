// The menu copied from a resource, and text labels drawn by their parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <framework/resources.h>

#include "foundation/menu.h"
#include "foundation/textlabel.h"
#include "session_fixture.h"

namespace {

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MenuTest : public win16::testing::SessionTest {};

TEST_F(MenuTest, CopiesTheTopLevelItemsOfTheResource) {
  {
    CMenu probe;
    if (!probe.CreatePopupMenu()) GTEST_SKIP() << "USER has no menus yet";
  }
  HINSTANCE module = LoadLibrary(session.InstallModule("FOUNDRES.DLL", "C:\\KINO").c_str());
  ASSERT_GT(module, 32);
  AfxSetResourceHandle(module);
  CEMenu menu;
  ASSERT_TRUE(menu.AppendMenuResource(100));
  ASSERT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_EQ(menu.GetMenuItemID(0), 501);
  EXPECT_EQ(menu.GetMenuItemID(1), 0);
  EXPECT_EQ(menu.GetMenuItemID(2), 502);
  CString text;
  menu.GetMenuString(0, text, 0x0400);
  EXPECT_STREQ(text, "&Hj\xE4lp om panelen");

  CEMenu missing;
  EXPECT_FALSE(missing.AppendMenuResource(999));
  EXPECT_EQ(missing.m_hMenu, 0);
  AfxSetResourceHandle(0);
  FreeLibrary(module);
}

class TextLabelTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = WNDPROC(&PlainProc);
    wc.lpszClassName = "Panel";
    RegisterClass(&wc);
    parent.Attach(CreateWindow("Panel", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0,
                               nullptr));
    Validate();
  }
  void TearDown() override { DestroyWindow(parent.Detach()); }
  void Validate() { ValidateRect(parent.m_hWnd, nullptr); }
  // The update region's bounds, or nothing.
  std::vector<int> Dirty() {
    RECT r{};
    if (!GetUpdateRect(parent.m_hWnd, &r, FALSE)) return {};
    return {r.left, r.top, r.right, r.bottom};
  }
  CWnd parent;
};

TEST_F(TextLabelTest, DoesNothingBeforeCreate) {
  CETextLabel label;
  label.Enable();
  label.Show();
  label.Move(5, 5);
  label.Invalidate(TRUE);
  HDC dc = CreateCompatibleDC(0);
  COLORREF before = GetTextColor(dc);
  label.Draw(dc);
  EXPECT_EQ(GetTextColor(dc), before);
  DeleteDC(dc);
  EXPECT_FALSE(label.IsCreated());
  EXPECT_FALSE(label.IsEnabled());
  EXPECT_FALSE(label.IsVisible());
  EXPECT_EQ(Dirty(), std::vector<int>{});
}

TEST_F(TextLabelTest, StateChangesInvalidateTheLabelOnlyWhenTheyChangeSomething) {
  CETextLabel label;
  label.Create("Tid", WS_VISIBLE, RECT{10, 20, 60, 40}, &parent, 7);
  EXPECT_TRUE(label.IsCreated());
  EXPECT_TRUE(label.IsVisible());
  EXPECT_TRUE(label.IsEnabled());
  label.Enable();  // already enabled
  EXPECT_EQ(Dirty(), std::vector<int>{});
  label.Disable();
  EXPECT_FALSE(label.IsEnabled());
  EXPECT_EQ(Dirty(), (std::vector<int>{10, 20, 60, 40}));
  Validate();
  label.Move(100, 50);
  EXPECT_EQ(Dirty(), (std::vector<int>{100, 50, 150, 70}));
  Validate();
  label.Hide();
  EXPECT_FALSE(label.IsVisible());
  EXPECT_EQ(Dirty(), (std::vector<int>{100, 50, 150, 70}));

  CETextLabel hidden;
  hidden.Create("", WS_DISABLED, RECT{0, 0, 5, 5}, &parent, 8);
  EXPECT_FALSE(hidden.IsVisible());
  EXPECT_FALSE(hidden.IsEnabled());
}

TEST_F(TextLabelTest, DrawsInTheColourOfItsStateAndRestoresTheFont) {
  CETextLabel label;
  label.Create("Tid", WS_VISIBLE, RECT{0, 0, 60, 20}, &parent, 7);
  label.SetTextColor(RGB(255, 0, 0));
  label.SetBackgroundColor(RGB(0, 0, 255));
  CFont font;
  ASSERT_TRUE(font.CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
  label.SetFont(&font);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ systemFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  label.Draw(dc);
  EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 255));
  EXPECT_EQ(SelectObject(dc, systemFont), GetStockObject(SYSTEM_FONT));
  label.Disable();
  label.Draw(dc);
  EXPECT_EQ(GetTextColor(dc), RGB(0x7F, 0x7F, 0x7F));  // the default disabled colour
  label.Hide();
  SetTextColor(dc, RGB(0, 255, 0));
  label.Draw(dc);  // hidden: nothing
  EXPECT_EQ(GetTextColor(dc), RGB(0, 255, 0));
  DeleteDC(dc);
}

}  // namespace
