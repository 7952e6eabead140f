// The panel's buttons: their faces pixel by pixel, the clicks they post
// for mouse and keyboard input, the latching mode buttons, the panel
// operations before the window exists, and the panel icon.
#include "panel_fixture.h"

#include "resources/resource.h"
#include "shell/panel_button.h"
#include "shell/panel_icon.h"

namespace {

using shelltest::Heard;

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255),
                   kLight = RGB(192, 192, 192), kGrey = RGB(128, 128, 128),
                   kDarkRed = RGB(128, 0, 0);
// One letter for each colour, so that a drawn face can be compared with a string pixel by pixel.
const std::vector<std::pair<COLORREF, char>> kLegend = {
    {kBlack, 'K'}, {kWhite, 'W'}, {kLight, 'L'}, {kGrey, 'G'}, {kDarkRed, 'R'}};

// Makes buttons inside the owner window and works them with the mouse. Points are given in the
// button's own coordinates and converted, since the session takes screen positions.
class ButtonTest : public shelltest::PanelTest {
 protected:
  // A button of the owner at (10, 10).
  template <class T>
  T* MakeButton(int width, int height, UINT id, UINT secondId = 0, UINT glyph = 0) {
    T* b = Make<T>();
    InPanel([&] {
      RECT r{10, 10, static_cast<int16_t>(10 + width), static_cast<int16_t>(10 + height)};
      // A failed ASSERT leaves just this lambda; MakeButton still returns the button, then without
      // a window.
      ASSERT_TRUE(b->Create("", WS_VISIBLE, r, owner, id, secondId));
      if (glyph) b->SetBitmap(glyph);
    });
    return b;
  }
  CEBitmapButton* Button12x10() {
    // Has to come before MakeButton, where SetBitmap(1) asks for a bitmap of the test resources.
    UseTestResources();
    return MakeButton<CEBitmapButton>(12, 10, 500, 0, 1);
  }
  std::string Face(HWND hwnd) { return Picture(hwnd, 12, 10, kLegend); }
  // The message a click is expected to post: the id in wParam, the button's handle in the low word
  // of lParam and the notification code 0 in the high word.
  Heard Click(UINT id, HWND hwnd) { return Heard{WM_COMMAND, id, MAKELONG(hwnd, 0), false}; }
  void PressAt(HWND hwnd, int x, int y) {
    POINT p = Screen(hwnd, x, y);
    session->Press(p.x, p.y);
  }
  void ReleaseAt(HWND hwnd, int x, int y) {
    POINT p = Screen(hwnd, x, y);
    session->Release(p.x, p.y);
  }
  void MoveTo(HWND hwnd, int x, int y) {
    POINT p = Screen(hwnd, x, y);
    session->MoveMouse(p.x, p.y);
  }
};

// The faces: a black frame with light-grey corners, a white second row
// and column (grey when pressed), the raised edge of the normal face, the
// glyph centred (shifted one pixel when pressed).
TEST_F(ButtonTest, FacesFollowTheStateBits) {
  CEBitmapButton* b = Button12x10();
  HWND h = b->m_hWnd;
  // The glyph is 4 x 2 pixels, KKLK over KLLL. Centred in 12 x 10 it starts at column (12 - 4) / 2
  // = 4 and row (10 - 2) / 2 = 4, counted from 0.
  EXPECT_EQ(Face(h),
            "LKKKKKKKKKKL\n"
            "KWWWWWWWWWWK\n"
            "KWLLLLLLLLGK\n"
            "KWLLLLLLLLGK\n"
            "KWLLKKLKLLGK\n"
            "KWLLKLLLLLGK\n"
            "KWLLLLLLLLGK\n"
            "KWLLLLLLLLGK\n"
            "KWGGGGGGGGGK\n"
            "LKKKKKKKKKKL");

  InPanel([&] { b->SendMessage(BM_SETSTATE, 1); });
  // Pressed, the glyph starts at column 5 and row 5, and the grey edge on the right and at the
  // bottom is gone.
  EXPECT_EQ(Face(h),
            "LKKKKKKKKKKL\n"
            "KGGGGGGGGGGK\n"
            "KGLLLLLLLLLK\n"
            "KGLLLLLLLLLK\n"
            "KGLLLLLLLLLK\n"
            "KGLLLKKLKLLK\n"
            "KGLLLKLLLLLK\n"
            "KGLLLLLLLLLK\n"
            "KGLLLLLLLLLK\n"
            "LKKKKKKKKKKL");

  // Checked: the background is a checkerboard of white and light grey.
  InPanel([&] {
    b->SendMessage(BM_SETSTATE, 0);
    b->SendMessage(BM_SETCHECK, 1);
  });
  EXPECT_EQ(Face(h),
            "LKKKKKKKKKKL\n"
            "KWWWWWWWWWWK\n"
            "KWWLWLWLWLGK\n"
            "KWLWLWLWLWGK\n"
            "KWWLKKWKWLGK\n"
            "KWLWKWLWLWGK\n"
            "KWWLWLWLWLGK\n"
            "KWLWLWLWLWGK\n"
            "KWGGGGGGGGGK\n"
            "LKKKKKKKKKKL");
  InPanel([&] { b->SendMessage(BM_SETSTATE, 1); });
  // A row takes 12 letters and a line break, so 13 * 2 is where row 2 starts, counted from 0. The
  // grey column of the pressed face and the checkerboard show together.
  EXPECT_EQ(Face(h).substr(13 * 2, 12), "KGWLWLWLWLWK") << "pressed and checked";

  // Disabled: the glyph turns grey.
  InPanel([&] {
    b->SendMessage(BM_SETSTATE, 0);
    b->SendMessage(BM_SETCHECK, 0);
    b->EnableWindow(FALSE);
  });
  EXPECT_EQ(Face(h),
            "LKKKKKKKKKKL\n"
            "KWWWWWWWWWWK\n"
            "KWLLLLLLLLGK\n"
            "KWLLLLLLLLGK\n"
            "KWLLGGLGLLGK\n"
            "KWLLGLLLLLGK\n"
            "KWLLLLLLLLGK\n"
            "KWLLLLLLLLGK\n"
            "KWGGGGGGGGGK\n"
            "LKKKKKKKKKKL");
}

// The glyph goes through the face's text and background colours, so the
// faces are the same at every colour depth.
class ButtonDepthTest : public ButtonTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs, so that the depth is in place when the fixture is built.
    screenBits = GetParam();
    ButtonTest::SetUp();
  }
};

TEST_P(ButtonDepthTest, TheFacesDoNotDependOnTheScreen) {
  CEBitmapButton* b = Button12x10();
  InPanel([&] { b->SendMessage(BM_SETSTATE, 1); });
  // Rows 4 to 6 with their two line breaks: 3 * 12 + 2 = 38 characters. Row 4 is empty because the
  // pressed glyph has moved down to row 5.
  EXPECT_EQ(Face(b->m_hWnd).substr(13 * 4, 38), "KGLLLLLLLLLK\nKGLLLKKLKLLK\nKGLLLKLLLLLK");
  InPanel([&] {
    b->SendMessage(BM_SETSTATE, 0);
    b->EnableWindow(FALSE);
  });
  EXPECT_EQ(Face(b->m_hWnd).substr(13 * 4, 25), "KWLLGGLGLLGK\nKWLLGLLLLLGK");
}

// The same faces are expected at 4 bits per pixel, where colours come from a small palette, and at
// 24 bits.
INSTANTIATE_TEST_SUITE_P(Depths, ButtonDepthTest, ::testing::Values(4, 24));

TEST_F(ButtonTest, LosingTheFocusLetsAPressedButtonGoWithoutAClick) {
  auto* b = MakeButton<CKGPanelButton>(34, 16, 32775);
  auto* other = MakeButton<CKGPanelButton>(34, 16, 32776);
  InPanel([&] {
    // Both buttons were made at (10, 10), so this one moves aside.
    other->Move(60, 10);
    b->SetFocus();
  });
  session->Key(VK_SPACE, false);
  ASSERT_TRUE(b->IsPressed());
  // The bit worth 8 is the focus, which the button must hold for the next step to take it away.
  EXPECT_EQ(b->SendMessage(BM_GETSTATE) & 8, 8);
  InPanel([&] { other->SetFocus(); });
  EXPECT_FALSE(b->IsPressed());
  EXPECT_EQ(b->SendMessage(BM_GETSTATE), 0);
  // The key comes up when the focus is on the other button. That one never saw it go down, so it
  // posts no click either.
  session->Key(VK_SPACE, true);
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(ButtonTest, TheButtonMessagesAnswerFromTheStateBits) {
  CEBitmapButton* b = Button12x10();
  InPanel([&] {
    EXPECT_EQ(b->SendMessage(BM_GETCHECK), 0);
    b->SendMessage(BM_SETCHECK, 1);
    EXPECT_EQ(b->SendMessage(BM_GETCHECK), 1);
    b->SetFocus();
    b->SendMessage(BM_SETSTATE, 1);
  });
  EXPECT_EQ(b->SendMessage(BM_GETSTATE), 13) << "pressed 4 + checked 1 + focused 8";
  EXPECT_TRUE(TakeHeard().empty()) << "BM_SETSTATE presses without notifying";
  InPanel([&] { b->SendMessage(BM_SETSTATE, 0); });
  // Letting go clears the pressed bit alone: 13 - 4 = 9.
  EXPECT_EQ(b->SendMessage(BM_GETSTATE), 9);
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(ButtonTest, APressReleasedInsidePostsOneClickAfterTheRelease) {
  auto* b = MakeButton<CKGPanelButton>(34, 16, 32771, 0, IDB_PLAY);
  HWND h = b->m_hWnd;
  PressAt(h, 5, 5);
  EXPECT_TRUE(b->IsPressed());
  EXPECT_TRUE(TakeHeard().empty());
  EXPECT_TRUE(GetWindowLong(frame->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST)
      << "a left press makes the panel topmost";
  // The mouse has moved but is still inside the 34 x 16 button, so the release counts as a click.
  ReleaseAt(h, 6, 6);
  EXPECT_FALSE(b->IsPressed());
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Click(32771, h)});
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ButtonTest, APressDraggedOutPopsUpAndPostsNothing) {
  auto* b = MakeButton<CKGPanelButton>(34, 16, 32771);
  HWND h = b->m_hWnd;
  PressAt(h, 5, 5);
  // Column 50 lies beyond the width of 34. The button comes up but goes on following the mouse, as
  // the next move shows.
  MoveTo(h, 50, 5);
  EXPECT_FALSE(b->IsPressed());
  MoveTo(h, 6, 6);
  EXPECT_TRUE(b->IsPressed()) << "back inside, down again";
  // Row 40 is below the height of 16, so the button is already up when the mouse button is
  // released and there is no click.
  MoveTo(h, 6, 40);
  ReleaseAt(h, 6, 40);
  EXPECT_FALSE(b->IsPressed());
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(ButtonTest, ASecondIdIsPostedOnPressAndTheOwnIdOnEveryRelease) {
  auto* b = MakeButton<CKGPanelButton>(34, 16, 32803, 32813, IDB_FORWARD);
  HWND h = b->m_hWnd;
  // With a second id the press itself is reported, under 32813; the button's own id 32803 then
  // stands for the release.
  PressAt(h, 5, 5);
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Click(32813, h)});
  ReleaseAt(h, 5, 5);
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Click(32803, h)});

  // Popping up outside reports the release too.
  PressAt(h, 5, 5);
  // Leaving the button posts the own id at once, so the later release outside has nothing more to
  // report.
  MoveTo(h, 5, 50);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{Click(32813, h), Click(32803, h)}));
  ReleaseAt(h, 5, 50);
  EXPECT_TRUE(TakeHeard().empty());

  // Disabled while held (the end of play), it still reports the release;
  // a button without a second id does not.
  auto* plain = Make<CKGPanelButton>();
  InPanel([&] {
    RECT r{60, 10, 94, 26};
    plain->Create("", WS_VISIBLE, r, owner, 111);
  });
  PressAt(h, 5, 5);
  PressAt(plain->m_hWnd, 5, 5);
  // Drops the message of the press, so that what is heard next can come only from letting the
  // buttons go.
  TakeHeard();
  InPanel([&] {
    b->Disable();
    plain->Disable();
    // The second arguments are chosen against the expected result: this button gets FALSE and
    // still posts, the plain one gets TRUE and stays silent. For a disabled button the second id
    // decides.
    b->SetPressed(FALSE, FALSE);
    plain->SetPressed(FALSE, TRUE);
  });
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Click(32803, h)});
}

TEST_F(ButtonTest, TheSpaceBarPressesOnceAndClicksOnKeyUp) {
  auto* b = MakeButton<CKGPanelButton>(34, 16, 32775, 0, IDB_RECORD);
  InPanel([&] { b->SetFocus(); });
  // Key takes false for down and true for up. Four downs without an up stand for a key that is
  // held.
  for (int i = 0; i < 4; ++i) session->Key(VK_SPACE, false);  // held: the keyboard repeats
  EXPECT_TRUE(b->IsPressed());
  EXPECT_TRUE(TakeHeard().empty());
  // Let go by its owner while the key is held, the repeats do not press it again.
  InPanel([&] { b->SetPressed(FALSE, FALSE); });
  session->Key(VK_SPACE, false);
  EXPECT_FALSE(b->IsPressed());
  // Pressed again by its owner, so that the key-up has something to release. Five key-downs in all
  // lead to a single click.
  InPanel([&] { b->SetPressed(TRUE, FALSE); });
  session->Key(VK_SPACE, true);
  EXPECT_FALSE(b->IsPressed());
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Click(32775, b->m_hWnd)});
  session->Key(VK_SPACE, true);
  EXPECT_TRUE(TakeHeard().empty()) << "a second key-up has nothing to release";
}

TEST_F(ButtonTest, ADisabledButtonIgnoresPresses) {
  auto* b = MakeButton<CKGPanelButton>(34, 16, 32800, 0, IDB_ERASE);
  InPanel([&] { b->Disable(); });
  EXPECT_FALSE(b->IsEnabled());
  PressAt(b->m_hWnd, 5, 5);
  EXPECT_FALSE(b->IsPressed());
  ReleaseAt(b->m_hWnd, 5, 5);
  // The program cannot press a disabled button either: SetPressed refuses and returns FALSE.
  InPanel([&] { EXPECT_FALSE(b->SetPressed(TRUE, TRUE)); });
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(ButtonTest, ModeButtonsLatchPostOnPressAndTurnTheGlyphDarkRed) {
  UseTestResources();
  auto* b = MakeButton<CKGModeButton>(12, 10, 32796, 0, 1);
  HWND h = b->m_hWnd;
  PressAt(h, 5, 5);
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Click(32796, h)}) << "posted as it goes down";
  // Rows 5 and 6 hold the glyph of a pressed face, with R where the plain pressed button shows K.
  EXPECT_EQ(Face(h).substr(13 * 5, 25), "KGLLLRRLRLLK\nKGLLLRLLLLLK");
  // Unlike the plain button, this one holds no capture after the press, so it does not follow the
  // mouse outside.
  EXPECT_EQ(GetCapture(), 0);
  MoveTo(h, 40, 40);
  ReleaseAt(h, 40, 40);
  EXPECT_TRUE(b->IsPressed()) << "the mouse does not release it";
  PressAt(h, 5, 5);
  ReleaseAt(h, 5, 5);
  InPanel([&] { b->SetFocus(); });
  session->TypeKey(VK_SPACE);
  EXPECT_TRUE(TakeHeard().empty()) << "pressing a pressed mode button, or the space bar, posts nothing";

  // Only the owner releases it, silently; the glyph is black again.
  InPanel([&] {
    b->SetPressed(FALSE, TRUE);
    b->SetFocus();
  });
  EXPECT_FALSE(b->IsPressed());
  EXPECT_TRUE(TakeHeard().empty());
  // The focus leaves the button before the comparison, so the plain face is expected, with the
  // glyph back in rows 4 and 5.
  InPanel([&] { owner->SetFocus(); });
  EXPECT_EQ(Face(h).substr(13 * 4, 25), "KWLLKKLKLLGK\nKWLLKLLLLLGK");
}

TEST_F(ButtonTest, PanelOperationsBeforeTheWindowExistDoNothing) {
  CKGPanelButton button;
  CKGModeButton mode;
  CKGTwoStateButton twoState;
  // The three kinds take the same calls through their common base. The handle that is still 0 at
  // the end shows that none of the calls made a window.
  for (CKGPanelButton* b : std::vector<CKGPanelButton*>{&button, &mode, &twoState}) {
    EXPECT_FALSE(b->IsCreated());
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_FALSE(b->IsVisible());
    b->Enable();
    b->Disable();
    b->Show();
    b->Hide();
    b->Move(5, 5);
    b->SetHelpNameId(IDS_HELPNAME_PLAY);
    EXPECT_EQ(b->m_hWnd, 0);
  }
  // Without a window the latch refuses the press, and no pressed state is left over for when the
  // window is made.
  EXPECT_FALSE(mode.SetPressed(TRUE, TRUE));
  EXPECT_FALSE(mode.IsPressed());

  // Once made, they act on the window.
  auto* b = MakeButton<CKGPanelButton>(34, 16, 32772);
  EXPECT_TRUE(b->IsCreated());
  EXPECT_TRUE(b->IsVisible());
  InPanel([&] {
    b->Hide();
    // Move works on the hidden window too, and the checks below read its place while it is hidden.
    b->Move(40, 30);
  });
  EXPECT_FALSE(b->IsVisible());
  RECT r;
  GetWindowRect(b->m_hWnd, &r);
  // Move takes the owner's coordinates and GetWindowRect gives screen ones, so the expected corner
  // is converted first.
  POINT origin = Screen(owner->m_hWnd, 40, 30);
  EXPECT_EQ(r.left, origin.x);
  EXPECT_EQ(r.top, origin.y);
  // The width of 34 from the creation shows that Move changes the place and not the size.
  EXPECT_EQ(r.right - r.left, 34);
}

TEST_F(ButtonTest, ATwoStateButtonSwitchesItsGlyph) {
  auto* b = MakeButton<CKGTwoStateButton>(34, 16, 32799);
  InPanel([&] {
    b->SetBitmaps(IDB_SOUND_ON, IDB_SOUND_OFF);
    b->SetOn();
  });
  EXPECT_TRUE(b->IsOn());
  std::string on = Picture(b->m_hWnd, 34, 16, kLegend);
  InPanel([&] { b->SetOff(); });
  EXPECT_FALSE(b->IsOn());
  std::string off = Picture(b->m_hWnd, 34, 16, kLegend);
  // The two pictures are compared with each other and not with fixed strings, so the test does not
  // depend on what the bitmaps show, only on their being different.
  EXPECT_NE(on, off);
  InPanel([&] { b->SetOn(); });
  EXPECT_EQ(Picture(b->m_hWnd, 34, 16, kLegend), on);
}

// The icon: light grey with a border, the picture stretched over the
// client in the outline colour, black or grey.
TEST_F(ButtonTest, ThePanelIconIsBlackOrGreyOnLightGrey) {
  UseTestResources();
  auto* icon = Make<CKGPanelIcon>();
  InPanel([&] {
    RECT r{10, 10, 18, 14};  // the 4 x 2 glyph, doubled
    ASSERT_TRUE(icon->Create("", WS_VISIBLE, r, owner, 32799));
    icon->SetBitmap(1);
  });
  // The glyph's rows KKLK and KLLL with each pixel drawn as 2 x 2.
  const char* kDoubled =
      "KKKKLLKK\n"
      "KKKKLLKK\n"
      "KKLLLLLL\n"
      "KKLLLLLL";
  EXPECT_EQ(Picture(icon->m_hWnd, 8, 4, kLegend), kDoubled);
  EXPECT_TRUE(icon->IsEnabled());
  InPanel([&] { icon->Disable(); });
  EXPECT_FALSE(icon->IsEnabled());
  std::string grey = kDoubled;
  // The grey picture is derived from the black one: the outline changes from K to G and the
  // light-grey background stays as it is.
  for (char& c : grey)
    if (c == 'K') c = 'G';
  EXPECT_EQ(Picture(icon->m_hWnd, 8, 4, kLegend), grey);
}

}  // namespace
