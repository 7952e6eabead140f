// The same calls give the same pixels on the screen and on a memory bitmap
// of the screen's size, in every display mode.
#include <cstring>

#include "gdi_test_util.h"
#include "win16/gdiview.h"

namespace {

using win16::display::Mode;

// Draws one scene twice, straight on a freshly booted 160 x 120 display and in a memory DC, and
// demands equal pixels. Scene does the drawing and relies on a new DC's default pen and colours at
// its start; after that, each shape uses whatever pens, brushes, colours and modes the lines
// before it left selected. The test then compares the two results as raw bitmap bytes and again as
// colours, pixel by pixel.
class DeterminismTest : public win16::testing::SessionTest, public ::testing::WithParamInterface<Mode> {};

void Scene(HDC dc) {
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0));
  HBRUSH solid = CreateSolidBrush(RGB(10, 120, 250));
  HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 128, 0));
  HPEN wide = CreatePen(PS_SOLID, 4, RGB(255, 255, 0));
  BYTE monoBits[16];
  // Monochrome rows are padded to 16 bits, so the odd bytes are filler. The second row, at i = 2,
  // is 0xA5 ^ 34 = 0x87.
  for (int i = 0; i < 16; ++i) monoBits[i] = BYTE(i % 2 ? 0 : 0xA5 ^ (i * 17));
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, monoBits);
  HBRUSH pattern = CreatePatternBrush(mono);
  PatBlt(dc, 0, 0, 160, 120, WHITENESS);
  // The hollow rectangle keeps a white inside for FloodFill to cover, and its black outline is the
  // boundary that stops the fill.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 2, 96, 40, 118);
  SelectObject(dc, pattern);
  FloodFill(dc, 10, 110, RGB(0, 0, 0));
  SelectObject(dc, solid);
  SelectObject(dc, pen);
  SetBkColor(dc, RGB(255, 255, 200));
  Rectangle(dc, 5, 5, 60, 40);
  SelectObject(dc, hatch);
  Ellipse(dc, 30, 20, 100, 70);
  SetBkMode(dc, TRANSPARENT);
  RoundRect(dc, 90, 5, 150, 50, 12, 10);
  SelectObject(dc, wide);
  SetROP2(dc, R2_XORPEN);
  POINT pts[5] = {{10, 100}, {60, 60}, {110, 110}, {150, 70}, {20, 80}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, pts, 5);
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, pattern);
  SetTextColor(dc, RGB(128, 0, 128));
  PatBlt(dc, 100, 60, 50, 30, PATINVERT);
  PatBlt(dc, 110, 80, 40, 30, 0x00B8074A);
  SetBkMode(dc, OPAQUE);
  TextOut(dc, 8, 44, "Kinoglyph \xC5\xE4\xF6", 13);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, mono);
  StretchBlt(dc, 120, 10, 32, 24, mem, 0, 0, 8, 8, SRCCOPY);
  BitBlt(dc, 70, 90, 8, 8, mem, 0, 0, SRCINVERT);
  SelectObject(mem, old);
  DeleteDC(mem);
  // Source and destination share (20, 20) to (40, 30), so those pixels must be read before the
  // copy overwrites them.
  BitBlt(dc, 0, 0, 40, 30, dc, 20, 20, SRCCOPY);  // overlapping copy
  Arc(dc, 40, 60, 90, 110, 90, 85, 40, 85);
  Pie(dc, 0, 60, 30, 90, 30, 75, 15, 60);
  // The wide pen and the pattern brush are still selected here, and must leave the DC before they
  // are deleted.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {HGDIOBJ(hatch), HGDIOBJ(solid), HGDIOBJ(pen), HGDIOBJ(wide), HGDIOBJ(pattern), HGDIOBJ(mono)})
    DeleteObject(o);
}

TEST_P(DeterminismTest, ScreenAndMemoryBitmapGetTheSamePixels) {
  win16::display::Boot(win16::display::Config{160, 120, GetParam()});
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  Scene(screen);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 160, 120);
  HGDIOBJ old = SelectObject(mem, bm);
  Scene(mem);
  SelectObject(mem, old);
  std::vector<BYTE> bits;
  BITMAP head;
  ASSERT_TRUE(win16::gdi::view::GetBitmap(bm, &head, &bits));
  // The screen read back into a second bitmap through a blit.
  HBITMAP copy = CreateCompatibleBitmap(screen, 160, 120);
  old = SelectObject(mem, copy);
  BitBlt(mem, 0, 0, 160, 120, screen, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  std::vector<BYTE> screenBits;
  ASSERT_TRUE(win16::gdi::view::GetBitmap(copy, nullptr, &screenBits));
  // Raw bytes also differ when two palette indexes merely show the same colour.
  EXPECT_TRUE(screenBits == bits);
  // ReadPixel asks the display itself, so this second comparison does not depend on the blit that
  // filled the copy.
  int differ = 0, inked = 0;
  old = SelectObject(mem, bm);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      COLORREF c = win16::display::ReadPixel(x, y);
      if (c != RGB(255, 255, 255)) ++inked;
      if (c != GetPixel(mem, x, y)) ++differ;
    }
  if (getenv("GDI_SCENE_PNG")) win16::display::WriteScreenPng(getenv("GDI_SCENE_PNG"));
  EXPECT_EQ(differ, 0);
  EXPECT_GT(inked, 2000);  // the scene drew something
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
  DeleteObject(copy);
  DeleteDC(screen);
}

INSTANTIATE_TEST_SUITE_P(AllModes, DeterminismTest,
                         ::testing::Values(Mode::Mono, Mode::Planar16, Mode::Palette8, Mode::Rgb24));

}  // namespace
