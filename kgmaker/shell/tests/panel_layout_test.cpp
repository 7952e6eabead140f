// A panel layout: the hidden dialog's form and item rectangles, in pixels
// from the dialog units of the System font, and its item texts.
#include "panel_fixture.h"

#include "shell/panel_layout.h"

namespace {

using LayoutTest = shelltest::PanelTest;

TEST_F(LayoutTest, FormAndItemsComeInPixelsFromTheTemplate) {
  // Dialog units: a quarter of the System font's character width and an
  // eighth of its height.
  const DWORD units = GetDialogBaseUnits();
  auto px = [&](int du) { return du * LOWORD(units) / 4; };
  auto py = [&](int du) { return du * HIWORD(units) / 8; };
  UseTestResources();
  CKGPanelLayout layout;
  InPanel([&] { ASSERT_TRUE(layout.Create(300)); });
  ASSERT_NE(layout.m_hWnd, 0);
  EXPECT_FALSE(IsWindowVisible(layout.m_hWnd));
  EXPECT_EQ(GetParent(layout.m_hWnd), 0);

  // 107 x 43 units at (6, 3), with a one-pixel border.
  RECT r;
  layout.GetFormPlacement(&r);
  EXPECT_EQ(r.left, px(6) - 1);
  EXPECT_EQ(r.top, py(3) - 1);
  EXPECT_EQ(r.right, px(6 + 107) - px(6) + 2);
  EXPECT_EQ(r.bottom, py(3 + 43) - py(3) + 2);
  layout.GetFormRect(&r);
  EXPECT_EQ(r.right, px(6 + 107) + 1);

  struct Item {
    UINT id;
    int x, y, cx, cy;
    const char* text;
  };
  const Item items[] = {{149, 4, 4, 99, 4, ""}, {142, 4, 11, 24, 8, "Spela"}, {120, 4, 19, 24, 6, "Paus"}};
  for (const Item& item : items) {
    layout.GetItemPlacement(item.id, &r);
    EXPECT_EQ(r.left, px(item.x)) << item.id;
    EXPECT_EQ(r.top, py(item.y)) << item.id;
    EXPECT_EQ(r.right, px(item.cx)) << item.id;
    EXPECT_EQ(r.bottom, py(item.cy)) << item.id;
    layout.GetItemRect(item.id, &r);
    EXPECT_EQ(r.right, px(item.x) + px(item.cx)) << item.id;
    CString text;
    layout.GetItemString(item.id, text);
    EXPECT_EQ(std::string(text), item.text);
    EXPECT_EQ(layout.GetItemTextLength(item.id), static_cast<int>(std::strlen(item.text)));
  }
  layout.GetItemRect(999, &r);
  EXPECT_TRUE(IsRectEmpty(&r)) << "no such item";
  char buffer[8] = "x";
  EXPECT_EQ(layout.GetItemText(999, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");

  InPanel([&] { layout.Destroy(); });
  EXPECT_EQ(layout.m_hWnd, 0);
}

TEST_F(LayoutTest, AMissingTemplateMakesNoLayout) {
  UseTestResources();
  CKGPanelLayout layout;
  InPanel([&] { EXPECT_FALSE(layout.Create(301)); });
  EXPECT_EQ(layout.m_hWnd, 0);
  RECT r;
  layout.GetFormPlacement(&r);
  EXPECT_TRUE(IsRectEmpty(&r));
}

}  // namespace
