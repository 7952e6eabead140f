// The sliders: value and pixel mapping, the track layouts, dragging with
// and without the owner's confirmation, the repeats of a held track on the
// virtual clock, and the time bar and volume slider as drawn.
#include <cstdint>
#include <cstring>

#include "panel_fixture.h"

#include "shell/time_bar.h"
#include "shell/volume_slider.h"

namespace {

using shelltest::Heard;

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255),
                   kLight = RGB(192, 192, 192), kGrey = RGB(128, 128, 128), kRed = RGB(255, 0, 0);
const std::vector<std::pair<COLORREF, char>> kLegend = {
    {kBlack, 'K'}, {kWhite, 'W'}, {kLight, 'L'}, {kGrey, 'G'}, {kRed, 'R'}};

// A picture to draw the expectation into, one letter per pixel.
struct Canvas {
  Canvas(int w, int h) : width(w), rows(h, std::string(w, 'L')) {}
  void Fill(int left, int top, int right, int bottom, char c) {  // right and bottom excluded
    for (int y = std::max(top, 0); y < bottom && y < int(rows.size()); ++y)
      for (int x = std::max(left, 0); x < right && x < width; ++x) rows[y][x] = c;
  }
  void Set(int x, int y, char c) { Fill(x, y, x + 1, y + 1, c); }
  // A sunken frame of a rectangle's edges: grey on the left and top, white
  // on the bottom and right, the top-right corner untouched.
  void SunkenFrame(int left, int top, int right, int bottom) {
    Fill(left, top, left + 1, bottom + 1, 'G');
    Fill(left, top, right, top + 1, 'G');
    Fill(left, bottom, right, bottom + 1, 'W');
    Fill(right, top + 1, right + 1, bottom + 1, 'W');
  }
  std::string Text() const {
    std::string out;
    for (size_t y = 0; y < rows.size(); ++y) out += (y ? "\n" : "") + rows[y];
    return out;
  }
  int width;
  std::vector<std::string> rows;
};

class SliderTest : public shelltest::PanelTest {
 protected:
  template <class T>
  T* MakeSlider(int width, int height, UINT id, LONG minimum, LONG maximum) {
    T* s = Make<T>();
    InPanel([&] {
      RECT r{10, 10, static_cast<int16_t>(10 + width), static_cast<int16_t>(10 + height)};
      ASSERT_TRUE(s->Create(r, owner, id));
      s->SetRange(minimum, maximum, TRUE);
    });
    return s;
  }
  // A horizontal slider 202 wide with a blank thumb 9 wide, so that the
  // thumb travels from pixel 5 to 196; at value 50 of 0-100 it is at 101.
  CESlider* ThumbSlider() {
    CESlider* s = MakeSlider<CESlider>(202, 10, 300, 0, 100);
    InPanel([&] {
      s->SetThumb(std::make_unique<CESliderThumb>(9, 10));
      s->SetPos(50);
    });
    return s;
  }
  Heard Msg(UINT message, WPARAM id, LONG value) { return Heard{message, id, value, false}; }
  std::vector<Heard> Pages() {
    std::vector<Heard> pages;
    for (const Heard& h : TakeHeard())
      if (h.message == SLIDER_MSG_PAGE_UP || h.message == SLIDER_MSG_PAGE_DOWN) pages.push_back(h);
    return pages;
  }
  void PressAt(HWND h, int x, int y, int button = 1) {
    POINT p = Screen(h, x, y);
    session->Press(p.x, p.y, button);
  }
  void MoveTo(HWND h, int x, int y) {
    POINT p = Screen(h, x, y);
    session->MoveMouse(p.x, p.y);
  }
  void ReleaseAt(HWND h, int x, int y, int button = 1) {
    POINT p = Screen(h, x, y);
    session->Release(p.x, p.y, button);
  }
};

TEST_F(SliderTest, ValuesAndPixelsMapToTheNearest) {
  // No thumb, 202 wide: the track runs from pixel 1 to 201.
  CESlider* s = MakeSlider<CESlider>(202, 6, 300, 0, 100);
  ASSERT_EQ(s->GetTrackStart(), 1);
  ASSERT_EQ(s->GetTrackEnd(), 201);
  struct Case {
    LONG minimum, maximum, value;
    int pixel;
  };
  const Case toPixel[] = {
      {0, 100, 50, 101},   {0, 100, 1, 3},     {0, 100, 0, 1},      {0, 100, 100, 201},
      {0, 100, -5, 1},     {0, 100, 150, 201}, {-100, 100, 0, 101}, {0, 65535, 32768, 101},
      {INT32_MIN, INT32_MAX, 0, 101}, {INT32_MIN, INT32_MAX, INT32_MAX - 1, 201},
      {INT32_MIN, INT32_MAX, INT32_MIN / 2, 51},
  };
  for (const Case& c : toPixel) {
    InPanel([&] { s->SetRange(c.minimum, c.maximum, FALSE); });
    EXPECT_EQ(s->ValueToPixel(c.value), c.pixel) << c.minimum << ".." << c.maximum << " " << c.value;
  }
  const Case toValue[] = {
      {0, 100, 1, 2},      {0, 100, 0, 1},      {0, 100, 0, -3},     {0, 100, 50, 101},
      {0, 100, 100, 201},  {0, 100, 100, 500},  {0, 65535, 328, 2},  {INT32_MIN, INT32_MAX, 0, 101},
      {INT32_MIN, INT32_MAX, INT32_MIN + 21474836, 2},
  };
  for (const Case& c : toValue) {
    InPanel([&] { s->SetRange(c.minimum, c.maximum, FALSE); });
    EXPECT_EQ(s->PixelToValue(c.pixel), c.value) << c.minimum << ".." << c.maximum << " " << c.pixel;
  }

  // SetPos clamps into the range; an empty range keeps the track start.
  InPanel([&] {
    s->SetRange(0, 100, FALSE);
    s->SetPos(150);
  });
  EXPECT_EQ(s->GetPos(), 100);
  EXPECT_EQ(s->GetThumbPos(), 201);
  InPanel([&] {
    s->SetPos(-7);
  });
  EXPECT_EQ(s->GetPos(), 0);
  EXPECT_EQ(s->GetThumbPos(), 1);
  InPanel([&] {
    s->SetRange(5, 5, FALSE);
    s->SetPos(9);
  });
  EXPECT_EQ(s->GetPos(), 5);
  EXPECT_EQ(s->GetThumbPos(), 1);
  EXPECT_EQ(s->ValueToPixel(5), 1);
  EXPECT_EQ(s->PixelToValue(100), 5);
}

TEST_F(SliderTest, TracksAreLaidOutAcrossOrDownTheWindow) {
  CESlider* across = MakeSlider<CESlider>(100, 10, 300, 0, 10);
  InPanel([&] { across->SetThumb(std::make_unique<CESliderThumb>(9, 10)); });
  EXPECT_EQ(across->GetTrackStart(), 4 + 1);
  EXPECT_EQ(across->GetTrackEnd(), 100 + 4 - 9 - 1);
  EXPECT_EQ(across->GetThumbPos(), across->GetTrackStart());
  EXPECT_EQ(across->GetThumbStart(), 1);
  EXPECT_EQ(across->GetThumbEnd(), 10);

  UseTestResources();
  auto* down = Make<CKGVolumeSlider>();
  InPanel([&] {
    RECT r{120, 10, 142, 40};
    ASSERT_TRUE(down->Create(r, owner, 188));
    down->SetThumbBitmaps(2, 3, 4, 20);  // 20 x 3
    down->SetRangeVertical(0, 65535);
  });
  EXPECT_EQ(down->GetTrackStart(), 1 + 1);
  EXPECT_EQ(down->GetTrackEnd(), 30 + 1 - 3 - 1);
  EXPECT_EQ(down->GetThumbStart(), 1);
  EXPECT_EQ(down->GetThumbHalfHeight(), 1);
  EXPECT_EQ(down->GetThumb()->GetHalfWidth(), MAKELONG(10, 0));
  EXPECT_EQ(down->GetLineStep(), 4096);
  EXPECT_EQ(down->GetPageStep(), 4096);
  InPanel([&] { down->SetPos(65535); });
  EXPECT_EQ(down->GetThumbPos(), 27) << "the maximum at the bottom";

  // A narrow thumb picture is stretched to the width asked for.
  InPanel([&] { down->SetThumbBitmaps(2, 3, 4, 26); });
  EXPECT_EQ(down->GetThumb()->GetWidth(), 26);
  EXPECT_EQ(down->GetThumb()->GetHeight(), 3);
}

TEST_F(SliderTest, ThumbsFromADescriptorTakeTheirPictureSize) {
  UseTestResources();
  ThumbDescriptor d{};
  d.width = 17;
  d.height = 8;
  std::strcpy(d.normal, "TESTTHUMB");
  std::strcpy(d.mask, "TESTTHUMBMASK");
  CEBitmapThumb thumb(d);
  EXPECT_EQ(thumb.GetWidth(), 20);
  EXPECT_EQ(thumb.GetHeight(), 3);

  // Without a disabled name the thumb looks the same either way.
  auto* a = Make<CEBitmapSlider>();
  auto* b = Make<CEBitmapSlider>();
  InPanel([&] {
    RECT ra{10, 10, 32, 40}, rb{40, 10, 62, 40};
    ASSERT_TRUE(a->Create(ra, owner, 1));
    ASSERT_TRUE(b->Create(rb, owner, 2));
    a->SetThumb(std::make_unique<CEBitmapThumb>(d));
    b->SetThumb(std::make_unique<CEBitmapThumb>(d));
    a->SetRangeVertical(0, 10);
    b->SetRangeVertical(0, 10);
    b->EnableWindow(FALSE);
    b->Redraw();
  });
  std::string enabled = Picture(a->m_hWnd, 22, 30, kLegend);
  std::string disabled = Picture(b->m_hWnd, 22, 30, kLegend);
  EXPECT_EQ(disabled.substr(disabled.size() - 3 * 23 + 1), enabled.substr(23 * 1, 3 * 23 - 1))
      << "the thumb at the bottom, drawn as when enabled";

  // The groove slider's own default thumb has no picture: a blank of 17 x 8.
  CEVertSlider groove;
  ASSERT_NE(groove.GetThumb(), nullptr);
  EXPECT_EQ(groove.GetThumb()->GetWidth(), 17);
  EXPECT_EQ(groove.GetThumb()->GetHeight(), 8);
}

TEST_F(SliderTest, ADragTheOwnerIgnoresSnapsBackAtTheRelease) {
  CESlider* s = ThumbSlider();
  HWND h = s->m_hWnd;
  ASSERT_EQ(s->GetThumbPos(), 101);
  PressAt(h, 103, 5);  // on the thumb, two pixels right of its centre
  EXPECT_TRUE(s->IsDragging());
  MoveTo(h, 133, 5);
  EXPECT_EQ(s->GetThumbPos(), 131) << "the thumb follows the pointer";
  ReleaseAt(h, 133, 5);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{Msg(SLIDER_MSG_PRESSED, 300, 50),
                                             Msg(SLIDER_MSG_POSITION, 300, 66),
                                             Msg(SLIDER_MSG_RELEASED, 300, 50)}));
  EXPECT_EQ(s->GetPos(), 50);
  EXPECT_EQ(s->GetThumbPos(), 101) << "back at the confirmed value";
  EXPECT_FALSE(s->IsDragging());
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(SliderTest, ADragTheOwnerConfirmsKeepsTheThumb) {
  CESlider* s = ThumbSlider();
  owner->confirm = s;
  HWND h = s->m_hWnd;
  PressAt(h, 101, 5);
  MoveTo(h, 131, 5);
  EXPECT_EQ(s->GetPos(), 66);
  EXPECT_EQ(s->GetThumbPos(), 131);
  MoveTo(h, 121, 5);
  ReleaseAt(h, 121, 5);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{Msg(SLIDER_MSG_PRESSED, 300, 50),
                                             Msg(SLIDER_MSG_POSITION, 300, 66),
                                             Msg(SLIDER_MSG_POSITION, 300, 61),
                                             Msg(SLIDER_MSG_RELEASED, 300, 61)}));
  EXPECT_EQ(s->GetThumbPos(), s->ValueToPixel(61));
  owner->confirm = nullptr;
}

TEST_F(SliderTest, AHeldTrackPagesAtThePressAfter300MsAndEvery150Ms) {
  CESlider* s = ThumbSlider();
  HWND h = s->m_hWnd;
  const Heard down = Msg(SLIDER_MSG_PAGE_DOWN, 300, 50);
  PressAt(h, 20, 5);  // before the thumb
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{Msg(SLIDER_MSG_PRESSED, 300, 50), down}));
  session->Advance(300);
  EXPECT_TRUE(Pages().empty());
  session->Advance(1);
  EXPECT_EQ(Pages(), std::vector<Heard>{down}) << "more than 300 ms after the press";
  session->Advance(150);
  EXPECT_TRUE(Pages().empty());
  session->Advance(1);
  EXPECT_EQ(Pages(), std::vector<Heard>{down});
  session->Advance(151 * 3);
  EXPECT_EQ(Pages(), (std::vector<Heard>{down, down, down}));

  // Past the thumb: no page up for a press that began before it.
  MoveTo(h, 150, 5);
  session->Advance(1000);
  EXPECT_TRUE(Pages().empty());
  MoveTo(h, 20, 5);
  session->Advance(151);
  EXPECT_EQ(Pages(), std::vector<Heard>{down});

  ReleaseAt(h, 20, 5);
  EXPECT_EQ(TakeHeard(), std::vector<Heard>{Msg(SLIDER_MSG_RELEASED, 300, 50)});
  session->Advance(1000);
  EXPECT_TRUE(TakeHeard().empty()) << "nothing once the button is up";
  EXPECT_EQ(s->GetPos(), 50) << "the owner ignores pages";

  // The right button works the track the same way, after the thumb.
  PressAt(h, 180, 5, 2);
  ReleaseAt(h, 180, 5, 2);
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{Msg(SLIDER_MSG_PRESSED, 300, 50),
                                             Msg(SLIDER_MSG_PAGE_UP, 300, 50),
                                             Msg(SLIDER_MSG_RELEASED, 300, 50)}));
}

TEST_F(SliderTest, IdleProcessingGoesOnWhileTheTrackIsHeld) {
  UseAppLoop();
  CESlider* s = ThumbSlider();
  PressAt(s->m_hWnd, 20, 5);
  long before = app->idleCalls;
  session->Advance(1000);
  EXPECT_GE(Pages().size(), 5u);
  EXPECT_GT(app->idleCalls, before + 5) << "the queue empties between the repeats";
  ReleaseAt(s->m_hWnd, 20, 5);
}

// The time bar: a sunken frame, the played part in red up to the black
// end mark, light grey after it.
TEST_F(SliderTest, TheTimeBarFillsWithThePlayedPart) {
  auto* bar = MakeSlider<CKGTimeBar>(50, 8, 147, 0, 100);
  struct Case {
    LONG value;
    int thumb;
  };
  // Moving back, the bar repaints only the band the played part left; a
  // whole repaint draws the end mark of 0 % over the frame's left column.
  for (const Case& c : {Case{0, 1}, Case{50, 25}, Case{100, 49}, Case{0, 1}}) {
    InPanel([&] {
      bar->SetPos(c.value);
      if (c.value == 0) bar->Redraw();
    });
    ASSERT_EQ(bar->GetThumbPos(), c.thumb);
    Canvas want(50, 8);
    want.SunkenFrame(0, 0, 49, 7);
    int edge = std::max(c.thumb - 1, 0);
    want.Fill(1, 1, edge, 7, 'R');
    want.Fill(edge, 1, c.thumb, 7, 'K');
    EXPECT_EQ(Picture(bar->m_hWnd, 50, 8, kLegend), want.Text()) << c.value << "%";
  }
}

// Disabled, the volume slider parks its thumb at the bottom and draws its
// groove outline grey.
TEST_F(SliderTest, ADisabledVolumeSliderHasItsThumbAtTheBottom) {
  UseTestResources();
  auto* v = Make<CKGVolumeSlider>();
  InPanel([&] {
    RECT r{10, 10, 32, 40};
    ASSERT_TRUE(v->Create(r, owner, 188));
    v->SetThumbBitmaps(2, 3, 4, 20);
    v->SetRangeVertical(0, 65535);
    v->Disable();
  });
  EXPECT_FALSE(v->IsEnabled());
  Canvas want(22, 30);
  want.SunkenFrame(0, 0, 21, 29);
  want.Fill(9, 4, 13, 26, 'G');  // groove, outline and fill grey
  const char* mask[] = {".##################.", "####################", ".##################."};
  const char* picture[] = {"#.#.#.#.#.#.#.#.#.##", "#..................#", "##.#.#.#.#.#.#.#.#.#"};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 20; ++col) {
      if (mask[row][col] == '#') want.Set(1 + col, 27 + row, picture[row][col] == '#' ? 'K' : 'W');
    }
  EXPECT_EQ(Picture(v->m_hWnd, 22, 30, kLegend), want.Text());

  // Enabled, the groove has a black outline and the thumb its own picture.
  InPanel([&] { v->Enable(); });
  Canvas enabled(22, 30);
  enabled.SunkenFrame(0, 0, 21, 29);
  enabled.Fill(9, 4, 13, 26, 'K');
  enabled.Fill(10, 5, 12, 25, 'G');
  const char* normal[] = {"#..................#", "#.################.#", "#..................#"};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 20; ++col)
      if (mask[row][col] == '#') enabled.Set(1 + col, 1 + row, normal[row][col] == '#' ? 'K' : 'W');
  EXPECT_EQ(Picture(v->m_hWnd, 22, 30, kLegend), enabled.Text());
}

TEST_F(SliderTest, APressOnTheVolumeSliderMakesThePanelTopmost) {
  UseTestResources();
  auto* v = Make<CKGVolumeSlider>();
  InPanel([&] {
    RECT r{10, 10, 32, 40};
    ASSERT_TRUE(v->Create(r, owner, 188));
    v->SetThumbBitmaps(2, 3, 4, 20);
    v->SetRangeVertical(0, 65535);
  });
  ASSERT_FALSE(GetWindowLong(frame->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  PressAt(v->m_hWnd, 5, 20);
  EXPECT_TRUE(GetWindowLong(frame->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  ReleaseAt(v->m_hWnd, 5, 20);
  std::vector<Heard> heard = TakeHeard();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0], Msg(SLIDER_MSG_PRESSED, 188, 0));
  EXPECT_EQ(heard[1], Msg(SLIDER_MSG_PAGE_UP, 188, 0)) << "below the thumb, towards the maximum";
}

// Where the main window answers as a caption, the bar is a handle of it.
TEST_F(SliderTest, TheTimeBarsHitTestsAndDragsReachTheMainWindow) {
  auto* bar = MakeSlider<CKGTimeBar>(50, 8, 147, 0, 100);
  frame->dragByBody = true;
  RECT before;
  GetWindowRect(frame->m_hWnd, &before);
  POINT p = Screen(bar->m_hWnd, 20, 4);
  session->Press(p.x, p.y);
  session->MoveMouse(p.x + 30, p.y + 20);
  session->Release(p.x + 30, p.y + 20);
  RECT after;
  GetWindowRect(frame->m_hWnd, &after);
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 20);
  EXPECT_TRUE(TakeHeard().empty()) << "a drag of the panel is no slider press";

  // Where it answers as its client, the bar is a slider.
  frame->dragByBody = false;
  p = Screen(bar->m_hWnd, 20, 4);
  session->Click(p.x, p.y);
  std::vector<Heard> heard = TakeHeard();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), Msg(SLIDER_MSG_PRESSED, 147, 0));
}

}  // namespace
