// DISPLAY.DRV: modes, the hardware palette, saved areas, the cursor, PNGs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "session_fixture.h"
#include "win16.h"
#include "win16/display.h"

namespace {

using win16::display::Mode;

// Tests that don't boot a display of their own expect a screen 640 pixels wide with a 256-entry
// hardware palette.
class DisplayTest : public win16::testing::SessionTest {};

TEST_F(DisplayTest, ModesSetTheDeviceCapabilities) {
  struct Case {
    Mode mode;
    // The last two are the expected NUMCOLORS and SIZEPALETTE. With a palette NUMCOLORS counts
    // just the 20 static colours, and at 24 bits it is -1.
    int bits, planes, colors, palette;
  } cases[] = {{Mode::Mono, 1, 1, 2, 0}, {Mode::Planar16, 1, 4, 16, 0}, {Mode::Palette8, 8, 1, 20, 256},
               {Mode::Rgb24, 24, 1, -1, 0}};
  for (const Case& c : cases) {
    // Each case boots its own display, so the DC must be created after this call.
    win16::display::Boot({320, 200, c.mode});
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 320);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 200);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bits);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), c.planes);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.colors);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.palette);
    EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.palette != 0);
    // GETCOLORTABLE on the displays without a palette.
    if (c.mode == Mode::Planar16 || c.mode == Mode::Mono) {
      // The highest index is white in both modes: 1 in mono, 15 with four planes. The escape takes
      // the index as a 16-bit value.
      int16_t index = int16_t(c.colors - 1);
      COLORREF color = 0;
      EXPECT_EQ(Escape(dc, GETCOLORTABLE, 2, reinterpret_cast<LPCSTR>(&index), &color), 1);
      EXPECT_EQ(color, RGB(255, 255, 255));
    }
    DeleteDC(dc);
  }
}

TEST_F(DisplayTest, RealizingAPaletteProgramsTheHardwarePalette) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  PALETTEENTRY sys[256];
  ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys), 256u);
  // The upper static colours close the table: 255 is white and 249 pure red.
  EXPECT_EQ(sys[255].peRed, 255);
  EXPECT_EQ(sys[249].peRed, 255);
  EXPECT_EQ(sys[249].peGreen, 0);
  // LOGPALETTE already holds one entry, so room for one more makes the two used here.
  BYTE buf[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)];
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf);
  lp->palVersion = 0x300;
  lp->palNumEntries = 2;
  // PC_RESERVED gives the entry a slot of its own that AnimatePalette may change later.
  lp->palPalEntry[0] = {12, 34, 56, PC_RESERVED};
  lp->palPalEntry[1] = {255, 255, 255, 0};  // a static colour: no new entry
  HPALETTE pal = CreatePalette(lp);
  SelectPalette(dc, pal, FALSE);
  EXPECT_GT(RealizePalette(dc), 0u);
  // Static colours take slots 0 to 9, so the first new colour is expected in slot 10.
  GetSystemPaletteEntries(dc, 10, 1, sys);
  EXPECT_EQ(sys[0].peRed, 12);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(250, 250, 250)), 1u);
  EXPECT_EQ(SetPixel(dc, 0, 0, PALETTEINDEX(0)), RGB(12, 34, 56));
  // The framebuffer holds the hardware index, not the logical index 0 that was drawn with.
  EXPECT_EQ(win16::display::ReadPhysical(0, 0), 10u);
  PALETTEENTRY anim{99, 98, 97, PC_RESERVED};
  // Only the hardware entry changes. The pixel still holds 10, yet it reads back in the new colour
  // without being drawn again.
  AnimatePalette(pal, 0, 1, &anim);
  EXPECT_EQ(win16::display::ReadPixel(0, 0), RGB(99, 98, 97));
  // The palette must be out of the DC before it is deleted.
  SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
  DeleteDC(dc);
}

TEST_F(DisplayTest, SaveScreenBitmapSavesRestoresAndDiscards) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  PatBlt(dc, 0, 0, 50, 50, WHITENESS);
  RECT r{10, 10, 30, 30};
  EXPECT_EQ(DisplaySaveScreenBitmap(&r, SSB_SAVE), 1);
  // Blackens more than the saved rectangle, so the two reads below can tell restored pixels from
  // untouched ones: (15, 15) lies inside it and (5, 5) outside.
  PatBlt(dc, 0, 0, 50, 50, BLACKNESS);
  EXPECT_EQ(DisplaySaveScreenBitmap(&r, SSB_RESTORE), 1);
  EXPECT_EQ(win16::display::ReadPixel(15, 15), RGB(255, 255, 255));
  EXPECT_EQ(win16::display::ReadPixel(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(DisplaySaveScreenBitmap(&r, SSB_RESTORE), 0);  // nothing held any more
  EXPECT_EQ(DisplaySaveScreenBitmap(&r, SSB_SAVE), 1);
  // Discarding needs no rectangle; the restore after it must fail because the saved area is gone.
  EXPECT_EQ(DisplaySaveScreenBitmap(nullptr, SSB_DISCARD), 1);
  EXPECT_EQ(DisplaySaveScreenBitmap(&r, SSB_RESTORE), 0);
  DeleteDC(dc);
}

TEST_F(DisplayTest, CursorIsDrawnForOutputOnly) {
  // The masks follow the header directly. The shape is 16 by 2 pixels at 2 bytes a row, so the AND
  // mask is bytes 0 to 3 and the XOR mask bytes 4 to 7.
  struct {
    CURSORSHAPE head;
    BYTE masks[2 * 4 * 2];
  } shape{{0, 0, 16, 2, 2, 1, 1}, {}};
  // AND mask 0 and XOR 1 on the first 8 pixels of both rows: white.
  for (int row = 0; row < 2; ++row) {
    shape.masks[row * 2] = 0x00;
    // The right 8 pixels get AND 1 and XOR 0, which leaves the screen showing through.
    shape.masks[row * 2 + 1] = 0xFF;
    shape.masks[4 + row * 2] = 0xFF;
    shape.masks[4 + row * 2 + 1] = 0x00;
  }
  DisplaySetCursor(&shape.head);
  win16::display::MoveCursor(2, 3);
  EXPECT_TRUE(win16::display::CursorVisible());
  EXPECT_EQ(win16::display::ReadPixel(2, 3), RGB(0, 0, 0));  // not in the framebuffer
  std::string rgb;
  win16::display::ReadScreenRgb(&rgb, true);
  // Byte offset of pixel (2, 3) in tightly packed RGB rows: (1920 + 2) * 3 = 5766.
  size_t at = (3 * 640 + 2) * 3;
  EXPECT_EQ(BYTE(rgb[at]), 255);
  win16::display::ReadScreenRgb(&rgb, false);
  EXPECT_EQ(BYTE(rgb[at]), 0);
  // A null shape takes the cursor away.
  DisplaySetCursor(nullptr);
  EXPECT_FALSE(win16::display::CursorVisible());
}

TEST_F(DisplayTest, WritesPngFilesOfTheScreenAndOfBitmaps) {
  std::string path = session.Root() + "/screen.png";
  ASSERT_TRUE(win16::display::WriteScreenPng(path, true));
  std::ifstream f(path, std::ios::binary);
  char sig[8];
  f.read(sig, 8);
  // The first byte of a PNG signature is not a letter; the name follows in bytes 1 to 3.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  HBITMAP bm = CreateBitmap(3, 3, 1, 1, nullptr);
  EXPECT_TRUE(win16::display::WriteBitmapPng(bm, session.Root() + "/bm.png"));
  // Handle 0 finds no bitmap, so the call fails before a file is opened.
  EXPECT_FALSE(win16::display::WriteBitmapPng(0, session.Root() + "/none.png"));
  DeleteObject(bm);
}

TEST_F(DisplayTest, FullScreenCopiesRunAtMemorySpeed) {
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 640, 480);
  HGDIOBJ old = SelectObject(mem, bm);
  auto start = std::chrono::steady_clock::now();
  // Each round does two full-screen operations, a copy to the screen and a pattern fill in memory,
  // and the limit below is for the pair.
  for (int i = 0; i < 50; ++i) {
    BitBlt(screen, 0, 0, 640, 480, mem, 0, 0, SRCCOPY);
    PatBlt(mem, 0, 0, 640, 480, PATCOPY);
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms / 50, 20.0);  // a few milliseconds each on any machine
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  DeleteDC(screen);
}

}  // namespace
