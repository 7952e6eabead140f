// 3-D frames and bevels drawn into a memory bitmap; the temporary
// directory and drive sizes.
#include <gtest/gtest.h>

#include "foundation/diskutil.h"
#include "foundation/draw3d.h"
#include "session_fixture.h"

namespace {

constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kDark = RGB(0, 0, 255);
constexpr COLORREF kBack = RGB(255, 0, 0);

class Draw3DTest : public win16::testing::SessionTest {
 protected:
  void SetUp() override {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 16, 16);
    DeleteDC(screen);
    old = SelectObject(dc, bitmap);
    HBRUSH back = CreateSolidBrush(kBack);
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, back);
    DeleteObject(back);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
};

TEST_F(Draw3DTest, FrameIsLightTopLeftAndDarkBottomRight) {
  CEDraw3D::DrawFrame(dc, RECT{2, 2, 8, 8}, kLight, kDark);
  struct {
    int x, y;
    COLORREF colour;
  } cases[] = {
      {2, 5, kLight}, {5, 2, kLight}, {2, 2, kLight},  // left and top
      {5, 8, kDark},  {8, 5, kDark},  {2, 8, kDark},   // bottom and right; the corner is dark's
      {8, 8, kDark},  {8, 2, kBack},                   // the end point is not drawn
      {5, 5, kBack},
  };
  for (const auto& c : cases) EXPECT_EQ(GetPixel(dc, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(Draw3DTest, BevelFillsTheEdgesAndLeavesTheMiddle) {
  CEDraw3D::DrawBevel(dc, RECT{0, 0, 10, 10}, 2, kLight, kDark);
  EXPECT_EQ(GetPixel(dc, 0, 5), kLight);
  EXPECT_EQ(GetPixel(dc, 5, 0), kLight);
  EXPECT_EQ(GetPixel(dc, 9, 5), kDark);
  EXPECT_EQ(GetPixel(dc, 5, 9), kDark);
  EXPECT_EQ(GetPixel(dc, 5, 5), kBack);
}

TEST_F(Draw3DTest, ANarrowBevelHasNoSideInset) {
  // Two pixels wide with w = 1: no vertical band is filled beside the edge.
  CEDraw3D::DrawBevel(dc, RECT{4, 0, 6, 10}, 1, kLight, kDark);
  EXPECT_EQ(GetPixel(dc, 5, 5), kBack);
  EXPECT_EQ(GetPixel(dc, 5, 0), kLight);
  // Three wide, the light band covers the left column.
  CEDraw3D::DrawBevel(dc, RECT{10, 0, 13, 10}, 1, kLight, kDark);
  EXPECT_EQ(GetPixel(dc, 10, 5), kLight);
}

class DiskUtilTest : public win16::testing::SessionTest {};

TEST_F(DiskUtilTest, TempDirectoryComesFromTheTemporaryFileName) {
  CString dir;
  EXPECT_TRUE(CEDiskUtil::GetTempDirectory(dir));
  EXPECT_STREQ(dir, "C:\\TEMP");
  win16::dos::SetEnvironmentVariable("TEMP", "C:\\");
  EXPECT_TRUE(CEDiskUtil::GetTempDirectory(dir));
  EXPECT_STREQ(dir, "C:");
  // Only a name was formed: no file is left behind.
  win16::dos::FindData data{};
  EXPECT_NE(win16::dos::FindFirst("C:\\*.TMP", 0, &data), 0);
  win16::dos::FindClose(&data);
}

TEST_F(DiskUtilTest, SizesAreClustersTimesSectorsTimesBytes) {
  win16::dos::DiskFree info{};
  ASSERT_EQ(win16::dos::GetDiskFree(3, &info), 0);
  EXPECT_EQ(CEDiskUtil::GetFreeBytes(3),
            DWORD(info.availableClusters) * info.sectorsPerCluster * info.bytesPerSector);
  EXPECT_EQ(CEDiskUtil::GetTotalBytes(3),
            DWORD(info.totalClusters) * info.sectorsPerCluster * info.bytesPerSector);
  EXPECT_EQ(CEDiskUtil::GetFreeBytes(0), CEDiskUtil::GetFreeBytes(3));  // C: is current
  EXPECT_EQ(CEDiskUtil::GetFreeBytes(25), 0u);                          // no drive Y:
  EXPECT_EQ(CEDiskUtil::GetTotalBytes(25), 0u);
}

}  // namespace
