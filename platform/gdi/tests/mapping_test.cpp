// Mapping modes.
#include "gdi_test_util.h"

namespace {

class MappingTest : public win16::testing::SessionTest {};

TEST_F(MappingTest, LogicalDeviceRoundTripsInEveryMode) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  for (int mode = MM_TEXT; mode <= MM_ANISOTROPIC; ++mode) {
    SetMapMode(dc, mode);
    SetWindowOrg(dc, 3, -4);
    SetViewportOrg(dc, 20, 30);
    if (mode >= MM_ISOTROPIC) {
      SetWindowExt(dc, 10, 10);
      SetViewportExt(dc, 40, -40);
    }
    for (int x = -50; x <= 50; x += 7) {
      POINT d{int16_t(x), int16_t(2 * x)};
      LPtoDP(dc, &d, 1);
      POINT l = d;
      DPtoLP(dc, &l, 1);
      // A device pixel covers at most one logical unit here, so the trip back is exact
      // except where a logical unit is smaller than a pixel.
      POINT again = l;
      LPtoDP(dc, &again, 1);
      EXPECT_EQ(again.x, d.x) << "mode " << mode;
      EXPECT_EQ(again.y, d.y) << "mode " << mode;
    }
  }
  DeleteDC(dc);
}

TEST_F(MappingTest, ExtentsAndPackedResults) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(SetWindowExt(dc, 5, 5), 0u);  // fixed in MM_TEXT
  SetMapMode(dc, MM_ANISOTROPIC);
  EXPECT_EQ(SetWindowExt(dc, 100, 50), MAKELONG(1, 1));
  EXPECT_EQ(GetWindowExt(dc), MAKELONG(100, 50));
  SetViewportExt(dc, 200, 200);
  POINT p{10, 10};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 40);
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExt(dc, 100, 50);
  SetViewportExt(dc, 200, 200);
  EXPECT_EQ(GetViewportExt(dc), MAKELONG(200, 100));  // the same unit both ways
  SetMapMode(dc, MM_LOMETRIC);
  p = POINT{100, 100};  // 10 mm
  LPtoDP(dc, &p, 1);
  EXPECT_NEAR(p.x, 38, 1);  // 96 dpi
  EXPECT_LT(p.y, 0);        // y grows upwards
  SetMapMode(dc, MM_TEXT);
  EXPECT_EQ(SetViewportOrg(dc, 7, 9), 0u);
  EXPECT_EQ(OffsetViewportOrg(dc, 1, 1), MAKELONG(7, 9));
  EXPECT_EQ(GetViewportOrg(dc), MAKELONG(8, 10));
  DeleteDC(dc);
}

}  // namespace
