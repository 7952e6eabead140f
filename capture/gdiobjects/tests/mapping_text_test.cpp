// The saved mapping states and the bounding rectangles of text output.
#include <gtest/gtest.h>

#include "device_mapping.h"
#include "session_fixture.h"
#include "text_rect.h"

namespace {

class MappingTextTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    // The memory DC does not depend on the screen DC once made, so the latter can go at once.
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    DeleteDC(screen);
  }
  void TearDown() override { DeleteDC(dc); }
  HDC dc = 0;
};

TEST_F(MappingTextTest, PushSwitchesToPlainDeviceMappingAndPopRestoresIt) {
  // The mode comes first: in MM_TEXT the calls that set extents would be ignored. The negative
  // viewport extent turns the y axis over, and the pop must bring that back too.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 5, 6);
  SetWindowExt(dc, 10, 20);
  SetViewportOrg(dc, 7, 8);
  SetViewportExt(dc, 30, -40);
  PushDeviceMapping(dc);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  EXPECT_EQ(GetWindowOrg(dc), 0u);
  EXPECT_EQ(GetViewportOrg(dc), 0u);
  // A plain DC inside keeps its origins too.
  HDC other = CreateCompatibleDC(dc);
  SetViewportOrg(other, 3, 4);
  PushDeviceMapping(other);
  EXPECT_EQ(GetViewportOrg(other), 0u);
  PopDeviceMapping(other);
  EXPECT_EQ(GetViewportOrg(other), MAKELONG(3, 4));
  DeleteDC(other);
  PopDeviceMapping(dc);
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  EXPECT_EQ(GetWindowOrg(dc), MAKELONG(5, 6));
  EXPECT_EQ(GetWindowExt(dc), MAKELONG(10, 20));
  EXPECT_EQ(GetViewportOrg(dc), MAKELONG(7, 8));
  EXPECT_EQ(GetViewportExt(dc), MAKELONG(30, WORD(-40)));
  EXPECT_EQ(DeviceMappingDepth(), 0);
}

TEST_F(MappingTextTest, PushesBeyondTheStackLeaveTheDcAlone) {
  SetViewportOrg(dc, 9, 9);
  for (int i = 0; i < kMappingStackDepth; ++i) PushDeviceMapping(dc);
  // The stack is full now, and (1, 1) serves as a probe that the extra push and its pop must not
  // touch. The remaining pops then unwind to the origin that was saved first, (9, 9).
  SetViewportOrg(dc, 1, 1);
  PushDeviceMapping(dc);
  EXPECT_EQ(GetViewportOrg(dc), MAKELONG(1, 1));
  PopDeviceMapping(dc);
  EXPECT_EQ(GetViewportOrg(dc), MAKELONG(1, 1));
  for (int i = 0; i < kMappingStackDepth; ++i) PopDeviceMapping(dc);
  EXPECT_EQ(GetViewportOrg(dc), MAKELONG(9, 9));
  EXPECT_EQ(DeviceMappingDepth(), 0);
}

TEST_F(MappingTextTest, TextRectFollowsTheAlignment) {
  DWORD ext = GetTextExtent(dc, "Hello", 5);
  int cx = LOWORD(ext), cy = HIWORD(ext);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The right and bottom edges get 1 added: with TA_RIGHT | TA_BOTTOM at (100, 50) they are 101
  // and 51. TA_BASELINE puts the bottom of the text tmDescent below the reference point.
  struct Case {
    UINT align;
    RECT want;
  };
  const Case cases[] = {
      {TA_RIGHT | TA_BOTTOM, {int16_t(100 - cx), int16_t(50 - cy), 101, 51}},
      {TA_LEFT | TA_TOP, {100, 50, int16_t(100 + cx + 1), int16_t(50 + cy + 1)}},
      {TA_CENTER | TA_BASELINE,
       {int16_t(100 - cx / 2), int16_t(50 + tm.tmDescent - cy), int16_t(100 + cx / 2 + 1),
        int16_t(50 + tm.tmDescent + 1)}},
  };
  for (const Case& c : cases) {
    SetTextAlign(dc, c.align);
    RECT r;
    TextRect(dc, 100, 50, 0, &r, 5, "Hello", 0);
    EXPECT_EQ(r.left, c.want.left) << c.align;
    EXPECT_EQ(r.top, c.want.top) << c.align;
    EXPECT_EQ(r.right, c.want.right) << c.align;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.align;
  }
}

TEST_F(MappingTextTest, ExtTextRectWithTheOptionRectangle) {
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  int widths[3] = {10, 10, 10};
  RECT option{0, 0, 20, 100};
  RECT r;
  // Opaque and clipped together give the edges of the option rectangle; clipped alone gives the
  // part of the text inside it; opaque alone gives a rectangle around both, whose right edge is 5
  // + 30 + 1 = 36.
  ExtTextRect(dc, 5, 5, &r, widths, 3, "abc", &option, ETO_OPAQUE | ETO_CLIPPED, 0);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.bottom, 100);
  ExtTextRect(dc, 5, 5, &r, widths, 3, "abc", &option, ETO_CLIPPED, 0);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.right, 20);  // 5 + 30 + 1 cut to the option rectangle
  ExtTextRect(dc, 5, 5, &r, widths, 3, "abc", &option, ETO_OPAQUE, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 36);
  EXPECT_EQ(r.bottom, 100);
}

}  // namespace
