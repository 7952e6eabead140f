// The application's cursor table and its help search, as the panel
// controls use them.
#include "panel_fixture.h"

namespace {

using AppTest = shelltest::PanelTest;

TEST_F(AppTest, TheCursorTableHoldsTheArrowAndSetsOnlyLoadedCursors) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  EXPECT_EQ(app->GetAppCursor(1), arrow);
  // An entry with no cursor and a negative index both give 0.
  EXPECT_EQ(app->GetAppCursor(12), HCURSOR(0));
  EXPECT_EQ(app->GetAppCursor(-1), HCURSOR(0));
  InPanel([&] {
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    SetCursor(wait);
    // Entry 0 may or may not be loaded here, so the check that the cursor stays runs only when it
    // is empty.
    if (!app->GetAppCursor(0)) {
      app->SetAppCursor(0);  // not loaded: the cursor stays
      EXPECT_EQ(GetCursor(), wait);
    }
    app->SetAppCursor(1);
    EXPECT_EQ(GetCursor(), arrow);
    app->SetAppCursor(40);
    EXPECT_EQ(GetCursor(), arrow);
  });
}

TEST_F(AppTest, TheHelpSearchTakesThePanelOutOfTheTopmostBand) {
  InPanel([&] {
    // The panel has to be topmost beforehand; otherwise the check for the cleared style could pass
    // even if OnHelpSearch did nothing to the window.
    frame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    app->OnHelpSearch();
  });
  EXPECT_FALSE(GetWindowLong(frame->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  auto& log = win16::user::HelpLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].command, static_cast<UINT>(HELP_PARTIALKEY));
  EXPECT_EQ(log[0].key, "");
  EXPECT_EQ(log[0].hwnd, frame->m_hWnd);
}

}  // namespace
