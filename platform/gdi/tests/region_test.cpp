// Regions: algebra, tests, the Windows 3.1 byte form, clipping.
#include <random>

#include "gdi_test_util.h"
#include "win16/gdiview.h"

namespace {

namespace view = win16::gdi::view;

// Checks regions in three ways: their exact Windows 3.1 bytes, their behaviour as sets of pixels,
// and what clipping and painting make of them. Bytes spells out an expected region as 16-bit words
// to hold against view::RegionBytes. The combine and wide-frame tests work out the answer point by
// point with PtInRegion and compare GDI's result with it, so they rest on PtInRegion being right,
// which the fixed cases check separately.
class RegionTest : public win16::testing::SessionTest {};

std::vector<BYTE> Bytes(std::initializer_list<int> words) {
  std::vector<BYTE> b;
  for (int w : words) {
    // Low byte first, as the 16-bit words lie in memory.
    b.push_back(BYTE(w));
    b.push_back(BYTE(w >> 8));
  }
  return b;
}

TEST_F(RegionTest, SingleRectangleIs36BytesInTheWindows31Form) {
  HRGN r = CreateRectRgn(10, 20, 30, 40);
  std::vector<BYTE> got = view::RegionBytes(r);
  // handle, type, 3 zero words, size, scans, max scan, box, then one scan.
  std::vector<BYTE> want = Bytes({r, 0x4F4C, 0, 0, 0, 36, 1, 2, 10, 20, 30, 40, 2, 20, 40, 10, 30, 2});
  EXPECT_EQ(got, want);
  DeleteObject(r);
}

TEST_F(RegionTest, ComplexRegionListsItsBands) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
  std::vector<BYTE> got = view::RegionBytes(a);
  // Two overlapping squares split where the set of x spans changes: 0 to 10 for rows 0 to 4, 0 to
  // 15 for rows 5 to 9, 5 to 15 for rows 10 to 14. Three scans make 24 + 3 * 12 = 60 bytes.
  std::vector<BYTE> want = Bytes({a, 0x4F4C, 0, 0, 0, 60, 3, 2, 0, 0, 15, 15, 2, 0, 5, 0, 10, 2, 2, 5, 10, 0,
                                  15, 2, 2, 10, 15, 5, 15, 2});
  EXPECT_EQ(got, want);
  HRGN e = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(view::RegionBytes(e).size(), 24u);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(e);
}

// Regions as pixel sets: every combine mode agrees with the set operation,
// and combining keeps one canonical form (EqualRgn of equal sets).
TEST_F(RegionTest, CombineAgreesWithSetAlgebra) {
  // The fixed seed repeats the same number sequence on each run.
  std::mt19937 rng(7);
  auto randomRgn = [&] {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
      int l = int(rng() % 16), t = int(rng() % 16);
      HRGN p = (i % 2) ? CreateEllipticRgn(l, t, l + 1 + int(rng() % 10), t + 1 + int(rng() % 10))
                       : CreateRectRgn(l, t, l + 1 + int(rng() % 10), t + 1 + int(rng() % 10));
      // The last shape is combined with XOR, which can cut holes that a plain union of the shapes
      // would not have.
      CombineRgn(r, r, p, i == 3 ? RGN_XOR : RGN_OR);
      DeleteObject(p);
    }
    return r;
  };
  for (int round = 0; round < 40; ++round) {
    HRGN a = randomRgn(), b = randomRgn(), c = CreateRectRgn(0, 0, 0, 0);
    for (int mode = RGN_AND; mode <= RGN_DIFF; ++mode) {
      CombineRgn(c, a, b, mode);
      // Shapes reach at most coordinate 15 + 1 + 9 = 25, so this range also tests points outside
      // them on each side.
      for (int y = -1; y < 28; ++y)
        for (int x = -1; x < 28; ++x) {
          bool pa = PtInRegion(a, x, y), pb = PtInRegion(b, x, y);
          bool want = mode == RGN_AND ? pa && pb : mode == RGN_OR ? pa || pb : mode == RGN_XOR ? pa != pb : pa && !pb;
          ASSERT_EQ(bool(PtInRegion(c, x, y)), want) << "mode " << mode << " at " << x << "," << y;
        }
    }
    // (a - b) | (a & b) == a, built in another order.
    HRGN d = CreateRectRgn(0, 0, 0, 0), e = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(d, a, b, RGN_DIFF);
    CombineRgn(e, a, b, RGN_AND);
    // d is both a source and the destination, so the combine must not overwrite its input too
    // early.
    CombineRgn(d, e, d, RGN_OR);
    EXPECT_TRUE(EqualRgn(d, a));
    for (HRGN h : {a, b, c, d, e}) DeleteObject(h);
  }
}

TEST_F(RegionTest, BoxesAndTests) {
  HRGN r = CreateRectRgn(30, 40, 10, 20);  // corners in any order
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 40);
  EXPECT_TRUE(PtInRegion(r, 10, 20));
  EXPECT_FALSE(PtInRegion(r, 30, 20));  // right edge is outside
  // The first rectangle shares just the pixel (29, 39) with the region. The second begins at the
  // excluded right and bottom edges and shares none.
  RECT in{29, 39, 50, 50}, out{30, 40, 50, 50};
  EXPECT_TRUE(RectInRegion(r, &in));
  EXPECT_FALSE(RectInRegion(r, &out));
  EXPECT_EQ(OffsetRgn(r, 5, 5), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(r, 34, 44));
  SetRectRgn(r, 0, 0, 0, 0);
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  DeleteObject(r);
}

TEST_F(RegionTest, CompositeClipIsVisibleRegionAndClipRegion) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // A window at (100, 50), 40 x 30, partly covered by another at its right.
  SetDCOrg(dc, 100, 50);
  HRGN vis = CreateRectRgn(100, 50, 140, 80);
  HRGN cover = CreateRectRgn(130, 40, 200, 100);
  // The visible region is in screen coordinates; what is left spans x 100 to 130, a single
  // rectangle. GetClipBox subtracts the DC's origin and reports 0 to 30.
  CombineRgn(vis, vis, cover, RGN_DIFF);
  EXPECT_EQ(SelectVisRgn(dc, vis), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.bottom, 30);
  EXPECT_EQ(ExcludeClipRect(dc, 10, 10, 20, 20), COMPLEXREGION);
  EXPECT_FALSE(PtVisible(dc, 15, 15));
  EXPECT_TRUE(PtVisible(dc, 5, 15));
  EXPECT_FALSE(PtVisible(dc, 35, 5));  // covered
  view::DcView v;
  ASSERT_TRUE(view::GetDc(dc, &v));
  std::vector<BYTE> rb = view::RegionBytes(v.clip);
  ASSERT_GT(rb.size(), 36u);
  // Screen coordinates: the box starts at the window's origin.
  EXPECT_EQ(rb[0x10] | rb[0x11] << 8, 100);
  HRGN before = v.clip;
  SaveVisRgn(dc);
  // The rectangle counts from the DC's origin. It lies clear of the hole cut at (10, 10), so the
  // clip becomes one rectangle of 36 bytes.
  IntersectVisRect(dc, 0, 0, 5, 5);
  // DcView has to be fetched again to show the new clip handle.
  ASSERT_TRUE(view::GetDc(dc, &v));
  EXPECT_NE(v.clip, before);  // a changed clip has a new handle
  EXPECT_EQ(view::RegionBytes(v.clip).size(), 36u);
  // The saved region must come back first. Shifted by 1000, it no longer meets the clip region,
  // and nothing is visible.
  RestoreVisRgn(dc);
  OffsetVisRgn(dc, 1000, 0);
  EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
  DeleteObject(vis);
  DeleteObject(cover);
  DeleteDC(dc);
}

TEST_F(RegionTest, PaintingRegionsAndFrames) {
  gditest::MemDc m(8, 6);
  HRGN r = CreateRectRgn(1, 1, 7, 5);
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(FrameRgn(m.dc, r, black, 1, 1));
  EXPECT_EQ(gditest::Picture(m.dc, 0, 0, 8, 6),
            gditest::Rows({"........", ".######.", ".#....#.", ".#....#.", ".######.", "........"}));
  // Inverting the whole region turns the black frame white and its white inside black.
  EXPECT_TRUE(InvertRgn(m.dc, r));
  EXPECT_EQ(gditest::Picture(m.dc, 0, 0, 8, 6),
            gditest::Rows({"........", "........", "..####..", "..####..", "........", "........"}));
  EXPECT_TRUE(FillRgn(m.dc, r, black));
  EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(0, 0, 0));
  DeleteObject(r);
}

TEST_F(RegionTest, WideFramesAreWhatTheRegionLosesWhenEroded) {
  struct Case {
    RECT ellipse;
    int w, h;
  };
  // The third ellipse runs past the surface on all four sides. The fourth is smaller than its
  // frame, so nothing survives inside and the whole ellipse is painted.
  const Case cases[] = {{{2, 2, 38, 28}, 3, 2}, {{2, 2, 38, 28}, 7, 1}, {{-30, -20, 60, 50}, 4, 5}, {{5, 5, 20, 12}, 40, 40}};
  for (const Case& c : cases) {
    gditest::MemDc m(40, 30);
    HRGN r = CreateEllipticRgnIndirect(&c.ellipse);
    HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(FrameRgn(m.dc, r, black, c.w, c.h));
    auto inside = [&](int x, int y) { return PtInRegion(r, x, y) != 0; };
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        // A pixel survives if the box of c.w columns and c.h rows to each side of it lies wholly
        // in the region. For 3 and 2 that is 7 x 5 points, and the loops stop at the first one
        // outside.
        bool kept = inside(x, y);
        for (int dy = -c.h; kept && dy <= c.h; ++dy)
          for (int dx = -c.w; kept && dx <= c.w; ++dx) kept = inside(x + dx, y + dy);
        bool frame = inside(x, y) && !kept;
        EXPECT_EQ(GetPixel(m.dc, x, y) == RGB(0, 0, 0), frame) << x << "," << y << " width " << c.w;
      }
    DeleteObject(r);
  }
  // A frame thousands of pixels wide round a region far larger than the
  // surface covers what can be seen.
  gditest::MemDc m(40, 30);
  // The coordinates stay within 16 bits. Pixel (0, 0) belongs to the frame although it is the
  // centre: the corner of its box, (29000, 29000), is about 41,000 away, beyond the radius of
  // 30,000.
  HRGN huge = CreateEllipticRgn(-30000, -30000, 30000, 30000);
  ASSERT_TRUE(FrameRgn(m.dc, huge, HBRUSH(GetStockObject(BLACK_BRUSH)), 29000, 29000));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 39, 29), RGB(0, 0, 0));
  DeleteObject(huge);
}

}  // namespace
