// The object view reads back what the state calls set.
#include <cstring>

#include "gdi_test_util.h"
#include "win16/gdiview.h"

namespace {

namespace view = win16::gdi::view;

// Sets state through the ordinary GDI calls and reads it back through the view functions, which
// return copies of what a DC or object holds. The first test checks a new DC's defaults, changes
// nearly everything, reads again, and then tries SaveDC, RestoreDC and the rule on deleting
// selected objects. The second does the same for a pattern brush, a bitmap and a palette. A DcView
// doesn't follow later changes, so GetDc is called again after each round of them.
class ViewTest : public win16::testing::SessionTest {};

TEST_F(ViewTest, DcValuesFollowEachStateCall) {
  HDC a = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC b = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC mem = CreateCompatibleDC(a);
  view::DcView v, vb, vm;
  ASSERT_TRUE(view::GetDc(a, &v));
  ASSERT_TRUE(view::GetDc(b, &vb));
  ASSERT_TRUE(view::GetDc(mem, &vm));
  // Two DCs on the display share one device, while a memory DC has a device of its own.
  EXPECT_EQ(v.device, vb.device);
  EXPECT_NE(v.device, vm.device);
  // Windows' defaults.
  EXPECT_EQ(v.bkColor, RGB(255, 255, 255));
  EXPECT_EQ(v.textColor, RGB(0, 0, 0));
  EXPECT_EQ(v.bkMode, OPAQUE);
  EXPECT_EQ(v.rop2, R2_COPYPEN);
  EXPECT_EQ(v.mapMode, MM_TEXT);
  EXPECT_EQ(v.polyFillMode, ALTERNATE);
  EXPECT_EQ(v.stretchMode, BLACKONWHITE);
  EXPECT_EQ(v.pen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(v.brush, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(v.font, GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(v.palette, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(v.windowExt.x, 1);
  EXPECT_EQ(v.viewportExt.y, 1);

  // Moves the DC on the screen without touching the viewport origin, so that the two origins can
  // be told apart below.
  SetDCOrg(a, 30, 40);
  SetBkColor(a, RGB(1, 2, 3));
  SetTextColor(a, PALETTEINDEX(5));
  SetBkMode(a, TRANSPARENT);
  SetROP2(a, R2_XORPEN);
  SetPolyFillMode(a, WINDING);
  SetStretchBltMode(a, COLORONCOLOR);
  SetTextAlign(a, TA_BOTTOM | TA_UPDATECP);
  SetTextCharacterExtra(a, 2);
  // Set while the mode is still MM_TEXT, yet it reads back as 5 below: the extents set afterwards
  // are applied to it.
  SetTextJustification(a, 9, 3);
  SetBrushOrg(a, 5, 6);
  // Has to come before the extents, which can't be changed in MM_TEXT.
  SetMapMode(a, MM_ANISOTROPIC);
  SetWindowOrg(a, 10, 20);
  SetWindowExt(a, 100, 200);
  SetViewportOrg(a, 7, 8);
  // The negative y extent turns the y axis over, and the view must keep the sign.
  SetViewportExt(a, 50, -100);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(9, 9, 9));
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(1, 1, 1));
  HFONT font = CreateFont(-20, 0, 900, 900, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  SelectObject(a, pen);
  SelectObject(a, brush);
  SelectObject(a, font);
  ASSERT_TRUE(view::GetDc(a, &v));
  EXPECT_EQ(v.bkColor, RGB(1, 2, 3));
  EXPECT_EQ(v.textColor, PALETTEINDEX(5));
  EXPECT_EQ(v.bkMode, TRANSPARENT);
  EXPECT_EQ(v.rop2, R2_XORPEN);
  EXPECT_EQ(v.polyFillMode, WINDING);
  EXPECT_EQ(v.stretchMode, COLORONCOLOR);
  EXPECT_EQ(v.textAlign, TA_BOTTOM | TA_UPDATECP);
  EXPECT_EQ(v.charExtra, 2);
  EXPECT_EQ(v.breakCount, 3);
  EXPECT_EQ(v.breakExtra, 5);  // 9 logical units at 50/100 in device units, rounded
  EXPECT_EQ(v.brushOrg.x, 5);
  EXPECT_EQ(v.brushOrg.y, 6);
  EXPECT_EQ(v.mapMode, MM_ANISOTROPIC);
  EXPECT_EQ(v.windowOrg.x, 10);
  EXPECT_EQ(v.windowExt.y, 200);
  EXPECT_EQ(v.viewportOrg.x, 7);
  // The DC origin plus the viewport origin: 30 + 7 = 37, and 40 + 8 = 48 for y.
  EXPECT_EQ(v.viewportOrgScreen.x, 37);
  EXPECT_EQ(v.viewportOrgScreen.y, 48);
  EXPECT_EQ(v.viewportExt.y, -100);
  EXPECT_EQ(v.pen, pen);
  EXPECT_EQ(v.brush, brush);
  EXPECT_EQ(v.font, font);
  EXPECT_EQ(view::TypeOf(pen), view::ObjectType::Pen);
  EXPECT_EQ(view::TypeWord(brush), 0x4F48);
  EXPECT_EQ(view::TypeWord(font), 0x4F49);
  // The clip is an object handle too, with a type word of its own.
  EXPECT_EQ(view::TypeWord(v.clip), 0x4F4C);
  LOGFONT lf;
  ASSERT_TRUE(view::GetFont(font, &lf));
  // Escapement is in tenths of a degree, so 900 is a quarter turn.
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  // SaveDC and RestoreDC bring all of it back.
  int saved = SaveDC(a);
  // One plain value and one selected handle are changed, so the restore is checked for both kinds.
  SetBkColor(a, 0);
  SelectObject(a, GetStockObject(BLACK_PEN));
  EXPECT_TRUE(RestoreDC(a, saved));
  ASSERT_TRUE(view::GetDc(a, &v));
  EXPECT_EQ(v.bkColor, RGB(1, 2, 3));
  EXPECT_EQ(v.pen, pen);
  // A selected object is not deleted.
  EXPECT_FALSE(DeleteObject(pen));
  // Deleting the DC releases the pen, which is why the same DeleteObject call succeeds on the next
  // line.
  DeleteDC(a);
  EXPECT_TRUE(DeleteObject(pen));
  DeleteObject(brush);
  DeleteObject(font);
  DeleteDC(b);
  DeleteDC(mem);
}

TEST_F(ViewTest, BrushesPalettesAndBitmaps) {
  // A row of 8 monochrome pixels needs one byte and is padded to a 16-bit word. Every second byte
  // is padding, and 8 rows take 16 bytes.
  const BYTE bits[16] = {0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0};
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH pb = CreatePatternBrush(bm);
  view::BrushView bv;
  ASSERT_TRUE(view::GetBrush(pb, &bv));
  EXPECT_EQ(bv.logBrush.lbStyle, BS_PATTERN);
  // The block is a 32-byte header, with the BITMAP at its front, followed by the 16 bytes of
  // pixels.
  ASSERT_EQ(bv.patternBlock.size(), 32u + 16u);
  BITMAP head;
  std::memcpy(&head, bv.patternBlock.data(), sizeof head);
  EXPECT_EQ(head.bmWidth, 8);
  EXPECT_EQ(head.bmWidthBytes, 2);
  EXPECT_EQ(head.bmBitsPixel, 1);
  EXPECT_EQ(0, std::memcmp(bv.patternBlock.data() + 32, bits, 16));
  std::vector<BYTE> got;
  ASSERT_TRUE(view::GetBitmap(bm, &head, &got));
  EXPECT_EQ(std::vector<BYTE>(bits, bits + 16), got);
  BITMAP obj;
  EXPECT_EQ(GetObject(bm, sizeof obj, &obj), int(sizeof obj));
  EXPECT_EQ(obj.bmHeight, 8);
  LOGBRUSH lb;
  // GetObject returns the number of bytes written. With 16-bit fields a LOGBRUSH is 2 + 4 + 2 = 8
  // bytes, a LOGPEN 2 + 4 + 4 = 10 and a LOGFONT 10 + 8 + 32 = 50.
  EXPECT_EQ(GetObject(HBRUSH(GetStockObject(WHITE_BRUSH)), sizeof lb, &lb), 8);
  LOGPEN lp;
  EXPECT_EQ(GetObject(HPEN(GetStockObject(BLACK_PEN)), sizeof lp, &lp), 10);
  LOGFONT lf;
  EXPECT_EQ(GetObject(HFONT(GetStockObject(SYSTEM_FONT)), sizeof lf, &lf), 50);

  // An identity palette of explicit entries maps entry i to physical i.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* lp2 = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp2->palVersion = 0x300;
  // LOGPALETTE already holds one entry, so the 255 added to the buffer make room for 256.
  lp2->palNumEntries = 256;
  // With PC_EXPLICIT the low word of an entry is a hardware palette index and not a colour, so the
  // index goes into the red byte.
  for (int i = 0; i < 256; ++i) lp2->palPalEntry[i] = PALETTEENTRY{BYTE(i), 0, 0, PC_EXPLICIT};
  HPALETTE pal = CreatePalette(lp2);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  SelectPalette(dc, pal, FALSE);
  // Entries get their physical index when the palette is realized, so this must follow the
  // selection and precede GetPalette.
  RealizePalette(dc);
  std::vector<view::PaletteEntryView> entries;
  ASSERT_TRUE(view::GetPalette(pal, &entries));
  ASSERT_EQ(entries.size(), 256u);
  EXPECT_EQ(entries[200].physical, 200);
  // The default palette takes its place, so pal is no longer selected when it is deleted.
  SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(dc);
  DeleteObject(pal);
  DeleteObject(pb);
  DeleteObject(bm);
}

}  // namespace
