// The menu copied from a resource, and text labels drawn by their parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <framework/resources.h>

#include "foundation/menu.h"
#include "foundation/textlabel.h"
#include "session_fixture.h"

namespace {

// Leaves everything to DefWindowProc. The window never paints a label, so what a test finds in a
// DC comes from its own call to Draw.
LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MenuTest : public win16::testing::SessionTest {};

TEST_F(MenuTest, CopiesTheTopLevelItemsOfTheResource) {
  HINSTANCE module = LoadLibrary(session.InstallModule("FOUNDRES.DLL", "C:\\KINO").c_str());
  ASSERT_GT(module, 32);
  // The menu is looked up in the current resource module, so this has to precede
  // AppendMenuResource. It is taken back before the module is freed.
  AfxSetResourceHandle(module);
  CEMenu menu;
  ASSERT_TRUE(menu.AppendMenuResource(100));
  // The separator counts as an item. It sits at position 1 with id 0, so items are addressed by
  // position here.
  ASSERT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_EQ(menu.GetMenuItemID(0), 501);
  EXPECT_EQ(menu.GetMenuItemID(1), 0);
  EXPECT_EQ(menu.GetMenuItemID(2), 502);
  CString text;
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Hj\xE4lp om panelen");
  menu.GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Vad \xE4r det h\xE4r?");
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_FALSE(menu.GetMenuState(0, MF_BYPOSITION) & MF_SEPARATOR);
  // A popup of its own, that a right click can track.
  EXPECT_TRUE(IsMenu(menu.m_hMenu));

  CEMenu missing;
  EXPECT_FALSE(missing.AppendMenuResource(999));
  // A failed append leaves no menu handle behind, so the caller can test m_hMenu.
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
    // A label has no window of its own in these tests: it invalidates and draws in its parent, so
    // the parent must be a real, visible window for an update region to exist.
    parent.Attach(CreateWindow("Panel", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0,
                               nullptr));
    // A new window starts out with its whole area to be painted. Clearing that first leaves Dirty
    // with only what a label invalidates.
    Validate();
  }
  // Detach takes the handle out of the CWnd first, so the object doesn't keep the handle of a
  // destroyed window.
  void TearDown() override { DestroyWindow(parent.Detach()); }
  void Validate() { ValidateRect(parent.m_hWnd, nullptr); }
  // The update region's bounds, or nothing.
  std::vector<int> Dirty() {
    RECT r{};
    // An empty vector stands for no update region, which is distinct from a region with zero
    // bounds. FALSE asks for no background erase, so looking changes nothing.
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
  // Draw leaves its text colour set in the DC, as a later test shows, so an unchanged colour means
  // that Draw returned early.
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
  // Neither Create nor enabling an enabled label has marked anything for painting.
  EXPECT_EQ(Dirty(), std::vector<int>{});
  label.Disable();
  EXPECT_FALSE(label.IsEnabled());
  EXPECT_EQ(Dirty(), (std::vector<int>{10, 20, 60, 40}));
  // Update regions add up until validated. Without this the next bounds would include the
  // rectangle from Disable.
  Validate();
  // Moves the top left corner and keeps the size of 50 x 20, so the new bounds are 100 to 150 and
  // 50 to 70.
  label.Move(100, 50);
  EXPECT_EQ(Dirty(), (std::vector<int>{100, 50, 150, 70}));
  Validate();
  label.Hide();
  EXPECT_FALSE(label.IsVisible());
  // Hiding invalidates the place the label occupied, so that the parent paints over it.
  EXPECT_EQ(Dirty(), (std::vector<int>{100, 50, 150, 70}));

  CETextLabel hidden;
  // The starting state comes from the style bits: without WS_VISIBLE the label is hidden, and with
  // WS_DISABLED it is disabled.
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
  // A known font is selected before drawing, so that it can be recognised afterwards.
  HGDIOBJ systemFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  label.Draw(dc);
  EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 255));
  // SelectObject returns the font that was selected, which must be the one from before Draw. The
  // text and background colours, in contrast, stay as Draw set them.
  EXPECT_EQ(SelectObject(dc, systemFont), GetStockObject(SYSTEM_FONT));
  label.Disable();
  label.Draw(dc);
  EXPECT_EQ(GetTextColor(dc), RGB(0x7F, 0x7F, 0x7F));  // the default disabled colour
  label.Hide();
  // Green belongs to no state of this label, so any colour set by Draw would show.
  SetTextColor(dc, RGB(0, 255, 0));
  label.Draw(dc);  // hidden: nothing
  EXPECT_EQ(GetTextColor(dc), RGB(0, 255, 0));
  DeleteDC(dc);
}

}  // namespace

namespace {

// What a label drew: the bounds of the pixels of one colour in a bitmap
// that was white before.
class TextLabelPixelTest : public TextLabelTest {
 protected:
  static constexpr int kWidth = 160, kHeight = 40;
  // Adds a bitmap to the base fixture's parent window, since pixels can't be read back from a DC
  // without a real drawing surface.
  void SetUp() override {
    TextLabelTest::SetUp();
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    // Made for the screen DC, not the memory DC: a new memory DC holds a monochrome bitmap, and a
    // bitmap compatible with it would have no colours.
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    DeleteDC(screen);
    oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    // A bitmap can't be deleted while it is selected, so the old one goes back first, then bitmap
    // and DC are deleted.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    TextLabelTest::TearDown();
  }
  struct Bounds {
    // Starts inverted, so that the first hit sets every edge. A colour that isn't found keeps
    // count 0 and a left beyond its right. Right and bottom are exclusive.
    int left = kWidth, top = kHeight, right = 0, bottom = 0, count = 0;
  };
  // Compares exactly, so a colour the display can't show must be passed through GetNearestColor
  // first.
  Bounds Find(COLORREF colour) {
    Bounds b;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (GetPixel(dc, x, y) == colour) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x + 1);
          b.bottom = std::max(b.bottom, y + 1);
          ++b.count;
        }
    return b;
  }
  // How wide the text is in a font.
  int WidthIn(HGDIOBJ font, const char* text) {
    HGDIOBJ old = SelectObject(dc, font);
    // The low word of the extent is the width, the high word the height.
    int width = LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text))));
    SelectObject(dc, old);
    return width;
  }
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ oldBitmap = 0;
};

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

TEST_F(TextLabelPixelTest, DrawsTheTextCentredAtTheTopInItsFontAndColours) {
  CFont font;
  ASSERT_TRUE(font.CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
  int width = WidthIn(font.m_hObject, "Tid 12");
  // If both fonts gave the same width, the cell's bounds below couldn't tell whether Draw had used
  // the label's font.
  ASSERT_NE(width, WidthIn(GetStockObject(SYSTEM_FONT), "Tid 12"));  // the font shows
  CETextLabel label;
  label.Create("Tid 12", WS_VISIBLE, RECT{20, 4, 140, 36}, &parent, 7);
  label.SetTextColor(kRed);
  label.SetBackgroundColor(kBlue);
  label.SetFont(&font);
  label.Draw(dc);

  // The text's cell is filled with the background colour, centred across
  // the rectangle and at its top.
  Bounds cell = Find(kBlue);
  ASSERT_GT(cell.count, 0);
  // The label is 140 - 20 = 120 wide. A text of 50, for example, would start at 20 + 35 = 55. The
  // tolerance of 1 below allows for rounding an odd remainder.
  int left = 20 + (120 - width) / 2;
  EXPECT_NEAR(cell.left, left, 1);
  EXPECT_NEAR(cell.right, left + width, 1);
  EXPECT_EQ(cell.top, 4);
  Bounds ink = Find(kRed);
  ASSERT_GT(ink.count, 20);
  EXPECT_GE(ink.left, cell.left);
  EXPECT_LE(ink.right, cell.right);
  EXPECT_GE(ink.top, 4);
  EXPECT_LE(ink.bottom, 36);
  // Nothing outside the label's rectangle.
  Bounds white = Find(kWhite);
  // White, blue and red must add up to 160 * 40 = 6400, so a pixel of a fourth colour would fail
  // here.
  EXPECT_EQ(white.count + cell.count + ink.count, kWidth * kHeight);
}

TEST_F(TextLabelPixelTest, ADisabledLabelDrawsInItsDisabledColourAndAHiddenOneNotAtAll) {
  CETextLabel label;
  label.Create("Paus", WS_VISIBLE | WS_DISABLED, RECT{0, 0, kWidth, 20}, &parent, 7);
  label.SetTextColor(kRed);
  label.Draw(dc);
  // The red set above applies to the enabled state only; a single red pixel would mean that the
  // state was ignored.
  EXPECT_EQ(Find(kRed).count, 0);
  // The display shows the defaults as its nearest colours.
  EXPECT_GT(Find(GetNearestColor(dc, RGB(0x7F, 0x7F, 0x7F))).count, 10);
  EXPECT_GT(Find(GetNearestColor(dc, RGB(0xC0, 0xC0, 0xC0))).count, 10);  // the background

  RECT all{0, 0, kWidth, kHeight};
  // Wipes the first drawing, so that a pixel other than white can only come from the hidden label.
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  label.Hide();
  label.Draw(dc);
  EXPECT_EQ(Find(kWhite).count, kWidth * kHeight);
}

}  // namespace
