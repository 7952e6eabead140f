// The right-click help of the panel controls: the popup names the
// control, its first item opens the control's help topic with the panel
// out of the topmost band, its second the help search.
#include "panel_fixture.h"

#include "resources/resource.h"
#include "shell/panel_button.h"
#include "shell/time_bar.h"
#include "shell/volume_slider.h"

namespace {

// A control that notes the first item of every popup it owns.
template <class Base>
class Spy : public Base {
 public:
  std::vector<std::string> firstItems;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_INITMENUPOPUP) {
      char text[160] = {};
      GetMenuString(static_cast<HMENU>(wParam), 0, text, sizeof text, MF_BYPOSITION);
      firstItems.push_back(text);
    }
    return Base::WindowProc(message, wParam, lParam);
  }
};

class ContextHelpTest : public shelltest::PanelTest {
 protected:
  bool Topmost() const { return GetWindowLong(frame->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST; }
  void RightClick(HWND h, int x, int y) {
    POINT p = Screen(h, x, y);
    session->Press(p.x, p.y, 2);
    session->Release(p.x, p.y, 2);
  }
  // Chooses item n of the open popup.
  void Choose(int n) {
    for (int i = 0; i <= n; ++i) session->TypeKey(VK_DOWN);
    session->TypeKey(VK_RETURN);
  }
  // Opens the control's menu, checks its first item, then takes the help
  // topic and the search from it.
  template <class T>
  void CheckMenu(Spy<T>* control, int x, int y, const char* firstItem, DWORD context) {
    HWND h = control->m_hWnd;
    RightClick(h, x, y);
    ASSERT_EQ(control->firstItems.size(), 1u);
    EXPECT_EQ(control->firstItems[0], firstItem);
    EXPECT_TRUE(Topmost()) << "the panel stays in front while the menu is up";
    Choose(0);
    auto& log = win16::user::HelpLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(log[0].data, context);
    EXPECT_FALSE(Topmost()) << "the help window can come in front";

    session->Advance(1000);  // not a double click
    RightClick(h, x, y);
    ASSERT_EQ(control->firstItems.size(), 2u);
    Choose(1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].command, static_cast<UINT>(HELP_PARTIALKEY));
    EXPECT_EQ(log[1].key, "");
  }
};

TEST_F(ContextHelpTest, TheMenuTextNamesTheControl) {
  EXPECT_EQ(std::string(CKGContextHelp::MenuText("&Hj\xE4lp om ", IDS_HELPNAME_PLAY)),
            "&Hj\xE4lp om knappen Spela...");
  EXPECT_EQ(std::string(CKGContextHelp::MenuText("&Hj\xE4lp om ", IDS_HELPNAME_SOUNDBOX)),
            "&Hj\xE4lp om ljudruta...");
  CKGContextHelp fresh;
  EXPECT_EQ(fresh.GetHelpNameId(), 1u);
}

TEST_F(ContextHelpTest, AButtonOpensItsTopicAndTheSearch) {
  auto* b = Make<Spy<CKGPanelButton>>();
  InPanel([&] {
    RECT r{10, 10, 44, 26};
    ASSERT_TRUE(b->Create("", WS_VISIBLE, r, owner, 32771));
    b->SetHelpNameId(IDS_HELPNAME_PLAY);
    b->SetHelpContext(1360);
  });
  CheckMenu(b, 5, 5, "&Hj\xE4lp om knappen Spela...", 1360);
  EXPECT_TRUE(TakeHeard().empty()) << "a right click is no click";
  EXPECT_FALSE(b->IsPressed());
}

TEST_F(ContextHelpTest, TheVolumeSliderOpensItsTopicAndTheSearch) {
  auto* v = Make<Spy<CKGVolumeSlider>>();
  InPanel([&] {
    RECT r{10, 10, 32, 40};
    ASSERT_TRUE(v->Create(r, owner, 188));
    v->SetHelpNameId(IDS_HELPNAME_SOUNDBOX);
    v->SetHelpContext(1430);
  });
  CheckMenu(v, 5, 20, "&Hj\xE4lp om ljudruta...", 1430);
}

TEST_F(ContextHelpTest, TheTimeBarOpensItsTopicAndTheSearch) {
  auto* bar = Make<Spy<CKGTimeBar>>();
  InPanel([&] {
    RECT r{10, 10, 60, 18};
    ASSERT_TRUE(bar->Create(r, owner, 147));
    bar->SetRange(0, 100, TRUE);
    bar->SetHelpNameId(IDS_HELPNAME_TIMEBAR);
    bar->SetHelpContext(1350);
  });
  // The bar is part of the panel's draggable body, so its clicks arrive
  // as the frame's.
  frame->dragByBody = true;
  CheckMenu(bar, 20, 4, "&Hj\xE4lp om speltidslist...", 1350);
  EXPECT_TRUE(TakeHeard().empty());
}

}  // namespace
