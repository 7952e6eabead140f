// Device contexts and drawing objects: ownership, selection, drawing
// through the wrappers, temporary wrappers of foreign handles.
#include <gtest/gtest.h>

#include <framework/app.h>
#include <framework/gdiobjects.h>

#include "session_fixture.h"

namespace {

using GdiObjectTest = win16::testing::SessionTest;

// A memory DC over a small colour bitmap, as the program's offscreen
// pictures are made.
struct Surface {
  CDC screen, dc;
  CBitmap bitmap;
  HGDIOBJ old = 0;
  // The bitmap is made compatible with the screen DC, not with the memory DC, which starts out
  // with a monochrome bitmap and would give a monochrome surface.
  Surface(int w, int h) {
    EXPECT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    EXPECT_TRUE(dc.CreateCompatibleDC(&screen));
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&screen, w, h));
    // Keeps the raw handle rather than the returned wrapper, because a test may empty the
    // temporary map while the surface still lives.
    old = dc.SelectObject(&bitmap)->m_hObject;
    dc.PatBlt(0, 0, w, h, WHITENESS);
  }
  // This body runs before the members are destroyed, so the bitmap is out of the DC by the time it
  // is deleted.
  ~Surface() { ::SelectObject(dc, old); }
};

TEST_F(GdiObjectTest, DrawsThroughTheWrappersAndRestoresSelections) {
  Surface s(8, 8);
  CBrush red(RGB(255, 0, 0));
  CRect r(1, 1, 4, 4);
  s.dc.FillRect(&r, &red);
  EXPECT_EQ(s.dc.GetPixel(2, 2), RGB(255, 0, 0));
  // FillRect leaves out the right and bottom edges: the rectangle 1..4 paints pixels 1 to 3, and
  // (4, 4) stays white.
  EXPECT_EQ(s.dc.GetPixel(4, 4), RGB(255, 255, 255));

  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = s.dc.SelectObject(&black);
  ASSERT_NE(oldPen, nullptr);  // the stock pen, as a temporary wrapper
  s.dc.MoveTo(0, 6);
  s.dc.LineTo(8, 6);
  EXPECT_EQ(s.dc.GetPixel(5, 6), RGB(0, 0, 0));
  EXPECT_EQ(s.dc.SelectObject(oldPen)->m_hObject, black.m_hObject);

  // A stock object's temporary wrapper does not delete the stock object.
  HGDIOBJ stock = oldPen->m_hObject;
  // oldPen must not be used after this call, which is why its handle was copied first.
  CGdiObject::DeleteTempMap();
  EXPECT_TRUE(IsGDIObject(stock));
}

TEST_F(GdiObjectTest, ObjectsDeleteWhatTheyOwnAndNothingElse) {
  HGDIOBJ made;
  {
    CBrush brush(RGB(1, 2, 3));
    made = brush.m_hObject;
    EXPECT_TRUE(IsGDIObject(made));
  }
  EXPECT_FALSE(IsGDIObject(made));

  HBRUSH foreign = CreateSolidBrush(RGB(4, 5, 6));
  {
    CBrush* temp = CBrush::FromHandle(foreign);
    EXPECT_EQ(temp->m_hObject, foreign);
    // Until the map is emptied, the same handle gives the same wrapper.
    EXPECT_EQ(CBrush::FromHandle(foreign), temp);
    CGdiObject::DeleteTempMap();
  }
  EXPECT_TRUE(IsGDIObject(foreign));
  CBrush adopted;
  EXPECT_TRUE(adopted.Attach(foreign));
  // An object that already holds a handle refuses another. Detach then gives up ownership, so the
  // test deletes the brush itself.
  EXPECT_FALSE(adopted.Attach(foreign));
  EXPECT_EQ(adopted.Detach(), foreign);
  DeleteObject(foreign);
}

TEST_F(GdiObjectTest, RegionsCombineAndCompare) {
  CRgn a, b, both, same;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 0, 20, 10);
  // CombineRgn needs an existing destination region, so an empty one is made first.
  both.CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(both.CombineRgn(&a, &b, RGN_OR), ERROR);
  CRect box;
  both.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 20, 10));
  same.CreateRectRgn(0, 0, 20, 10);
  EXPECT_TRUE(both.EqualRgn(&same));
  EXPECT_TRUE(both.PtInRegion(15, 5));
  // The right edge is outside: x runs from 0 to 19.
  EXPECT_FALSE(both.PtInRegion(20, 5));
}

TEST_F(GdiObjectTest, FontsMeasureText) {
  Surface s(4, 4);
  CFont font;
  ASSERT_TRUE(font.CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
  CFont* old = s.dc.SelectObject(&font);
  CSize wide = s.dc.GetTextExtent("Inspelning", 10);
  CSize narrow = s.dc.GetTextExtent("I", 1);
  EXPECT_GT(wide.cx, narrow.cx);
  EXPECT_GT(wide.cy, 0);
  // The font is destroyed before the surface, so it must leave the DC here.
  s.dc.SelectObject(old);
}

}  // namespace
