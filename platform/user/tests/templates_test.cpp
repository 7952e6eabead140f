// The template readers against bytes laid out by hand in Windows 3.1's
// layout.
#include <gtest/gtest.h>

#include "../templates.h"

using namespace win16::user;

namespace {

TEST(TemplatesTest, ADialogTemplateWithFontMenuAndItems) {
  const std::vector<BYTE> b = {
      0xC0, 0x00, 0xC8, 0x80,  // WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT
      2,                       // items
      10, 0, 20, 0, 200, 0, 100, 0,
      0xFF, 2, 0,              // menu 2
      'C', 'L', 0,             // class
      'T', 'i', 0,             // caption
      10, 0, 'S', 'y', 's', 't', 'e', 'm', 0,
      // OK button
      4, 0, 5, 0, 40, 0, 14, 0, 1, 0, 0x01, 0x00, 0x01, 0x50, 0x80, 'O', 'K', 0, 0,
      // an icon static named by number, a class by name
      1, 0, 2, 0, 3, 0, 4, 0, 0xFE, 0xFF, 0x03, 0, 0, 0x50, 'M', 'y', 0, 0xFF, 0x39, 0x30, 2, 7, 8,
  };
  auto t = ParseDialogTemplate(b);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->style, 0x80C800C0u);
  EXPECT_EQ(t->x, 10);
  EXPECT_EQ(t->cy, 100);
  EXPECT_TRUE(t->menu.isId);
  EXPECT_EQ(t->menu.id, 2);
  EXPECT_EQ(t->className, "CL");
  EXPECT_EQ(t->caption, "Ti");
  EXPECT_EQ(t->pointSize, 10);
  EXPECT_EQ(t->faceName, "System");
  ASSERT_EQ(t->items.size(), 2u);
  EXPECT_EQ(t->items[0].className, "BUTTON");
  EXPECT_EQ(t->items[0].id, 1);
  EXPECT_EQ(t->items[0].style, 0x50010001u);
  EXPECT_EQ(t->items[0].text.name, "OK");
  EXPECT_EQ(t->items[1].className, "My");
  EXPECT_EQ(t->items[1].id, 0xFFFE);
  EXPECT_TRUE(t->items[1].text.isId);
  EXPECT_EQ(t->items[1].text.id, 12345);
  EXPECT_EQ(t->items[1].extra, (std::vector<BYTE>{7, 8}));
  // Cut anywhere before the end, it is refused.
  for (size_t n = 0; n + 1 < b.size(); ++n)
    EXPECT_FALSE(ParseDialogTemplate(std::span<const BYTE>(b.data(), n))) << n;
}

TEST(TemplatesTest, NestedMenusAndAccelerators) {
  const std::vector<BYTE> m = {
      0, 0, 0, 0,
      0x10, 0, 'F', 0,                 // popup F
      0x00, 0, 1, 0, 'a', 0,           //   a 1
      0x90, 0, 'S', 0,                 //   popup S, last
      0x81, 0, 2, 0, 'b', 0,           //     b 2 greyed, last
      0x80, 0, 3, 0, 'c', 0,           // c 3, last
  };
  auto items = ParseMenuTemplate(m);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].text, "F");
  ASSERT_EQ((*items)[0].popup.size(), 2u);
  EXPECT_EQ((*items)[0].popup[1].popup[0].id, 2);
  EXPECT_EQ((*items)[0].popup[1].popup[0].flags, 0x01);
  EXPECT_EQ((*items)[1].id, 3);
  for (size_t n = 5; n + 1 < m.size(); ++n)  // the header alone is an empty menu
    EXPECT_FALSE(ParseMenuTemplate(std::span<const BYTE>(m.data(), n))) << n;

  const std::vector<BYTE> a = {0x09, 'S', 0, 0x39, 0xE1, 0x80 | 0x11, 0x73, 0, 0x41, 0xE1};
  auto acc = ParseAcceleratorTable(a);
  ASSERT_TRUE(acc);
  ASSERT_EQ(acc->size(), 2u);
  EXPECT_EQ((*acc)[0].flags, 0x09);
  EXPECT_EQ((*acc)[0].key, 'S');
  EXPECT_EQ((*acc)[0].command, 0xE139);
  EXPECT_EQ((*acc)[1].flags, 0x11);
  EXPECT_EQ((*acc)[1].key, 0x73);
}

}  // namespace
