// Scenes drawn on the virtual screen while KGCAPTR1 records them; every
// chunk is replayed by KGRENDR1 at once and the replay must equal the
// screen wherever a delivery ends between two recorded calls, in each
// display mode and recording mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "replay_fixture.h"
#include "win16/host.h"
#include "win16/kernel.h"

namespace {

using replaytest::Param;
using replaytest::ReplayTest;

using Scenes = ReplayTest;

// Drawing reaches the stream only through the library's interception.
#define REQUIRE_DRAWING_CAPTURE() \
  if (!drawingCaptured_) GTEST_SKIP() << "KGCAPTR1 records no drawing calls yet"

// The replay starts from the screen and follows it while nothing is drawn
// but the cursor moves.
TEST_P(Scenes, StartsFromTheScreen) {
  // There is no drawing-capture check here, because the scene makes no drawing call: the cursor
  // goes in five steps from (20, 40) to (140, 80).
  for (int i = 0; i < 5; ++i) {
    SetCursorPos(20 + 30 * i, 40 + 10 * i);
    Settle(60);
  }
  Finish();
}

TEST_P(Scenes, OverlappingWindowsMovingAndScrolling) {
  REQUIRE_DRAWING_CAPTURE();
  HWND a = Window("SCENEA", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 10, 10, 200, 140);
  // b starts over the lower right part of a (x 120 to 210, y 60 to 150). Moving it later to (60,
  // 90) uncovers one part of a and covers another, so a's visible area changes both ways.
  HWND b = Window("SCENEB", WS_POPUP | WS_BORDER, 120, 60, 150, 120, &replaytest::PlainProc,
                  static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  HDC dc = GetDC(a);
  for (int y = 0; y < 100; y += 12) TextOut(dc, 4, y, "Rad i f\xF6nstret", 14);
  ReleaseDC(a, dc);
  Settle();
  MoveWindow(b, 60, 90, 150, 120, TRUE);
  Settle();
  ScrollWindow(a, 0, -12, nullptr, nullptr);
  UpdateWindow(a);
  Settle();
  SetWindowPos(a, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // to the top
  Settle();
  ShowWindow(b, SW_HIDE);
  Settle();
  Finish();
}

// Drawing into a window that another window partly covers reaches only
// its visible part, as blocks for each visible rectangle.
TEST_P(Scenes, DrawingIntoAPartlyCoveredWindow) {
  REQUIRE_DRAWING_CAPTURE();
  HWND under = Window("SCENEUNDER", WS_POPUP | WS_BORDER, 10, 10, 280, 200);
  // This window lies wholly inside the first one (x 90 to 170, y 60 to 130), which leaves the
  // first a ring as its visible area. The three blits into the window below all cross the covered
  // part.
  Window("SCENEOVER", WS_POPUP | WS_BORDER, 90, 60, 80, 70, &replaytest::PlainProc,
         static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  HDC dc = GetDC(under);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bm = CreateCompatibleBitmap(dc, 120, 90);
  HGDIOBJ oldBm = SelectObject(mem, bm);
  // A new bitmap's pixels are undefined, so it is filled before drawing; otherwise the corners
  // outside the ellipse could differ between runs.
  PatBlt(mem, 0, 0, 120, 90, WHITENESS);
  HBRUSH hatch = CreateHatchBrush(HS_FDIAGONAL, RGB(0, 128, 255));
  HGDIOBJ oldBrush = SelectObject(mem, hatch);
  Ellipse(mem, 0, 0, 120, 90);
  SelectObject(mem, oldBrush);
  BitBlt(dc, 40, 20, 120, 90, mem, 0, 0, SRCCOPY);
  BitBlt(dc, 100, 80, 120, 90, mem, 0, 0, SRCAND);
  StretchBlt(dc, 20, 100, 200, 80, mem, 0, 0, 120, 90, SRCCOPY);
  SetBkMode(dc, TRANSPARENT);
  for (int y = 0; y < 180; y += 20) TextOut(dc, 5, y, "Under det andra f\xF6nstret", 24);
  RECT scroll{0, 0, 270, 190};
  // The scroll moves pixels 6 right and 9 down in the window itself. No update region or rectangle
  // is passed, so nothing reports the uncovered strip, and what lies under the other window cannot
  // be copied from the screen.
  ScrollDC(dc, 6, 9, &scroll, &scroll, 0, nullptr);
  SelectObject(mem, oldBm);
  DeleteObject(bm);
  DeleteDC(mem);
  DeleteObject(hatch);
  ReleaseDC(under, dc);
  Finish();
}

TEST_P(Scenes, TextInListedAndUnlistedFaces) {
  REQUIRE_DRAWING_CAPTURE();
  HWND w = Window("SCENETEXT", WS_POPUP, 0, 0, 320, 240);
  HDC dc = GetDC(w);
  const char* faces[] = {"Arial", "Times New Roman", "Courier New", "Fantasia Ingen"};
  int y = 2;
  for (const char* face : faces) {
    HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ old = SelectObject(dc, f);
    SetTextColor(dc, RGB(0, 0, 128));
    SetBkMode(dc, y % 2 ? TRANSPARENT : OPAQUE);
    TextOut(dc, 4, y, "Kinoglyph \xE5\xE4\xF6", 13);
    RECT r{160, int16_t(y), 300, int16_t(y + 18)};
    // ETO_OPAQUE fills the rectangle with the background colour and ETO_CLIPPED cuts the text at
    // its edge.
    ExtTextOut(dc, 162, y, ETO_OPAQUE | ETO_CLIPPED, &r, "Ext text", 8, nullptr);
    SelectObject(dc, old);
    DeleteObject(f);
    y += 24;
  }
  SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
  TextOut(dc, 310, 200, "H\xF6ger", 5);
  // Colours relative to the palette, and a palette index.
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  // The background colour shows behind text only in opaque mode. A PALETTERGB colour is matched to
  // the nearest entry of the DC's palette, while PALETTEINDEX(9) names an entry directly, whatever
  // colour it holds.
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, PALETTERGB(150, 150, 150));
  SetBkColor(dc, PALETTERGB(200, 230, 200));
  TextOut(dc, 4, 200, "Palett", 6);
  SetTextColor(dc, PALETTEINDEX(9));
  TextOut(dc, 4, 218, "Index", 5);
  HPEN pen = CreatePen(PS_SOLID, 3, PALETTERGB(100, 100, 100));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveTo(dc, 100, 220);
  LineTo(dc, 200, 230);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SetPixel(dc, 220, 225, PALETTERGB(150, 150, 150));
  ReleaseDC(w, dc);
  Finish();
}

TEST_P(Scenes, EveryDrawingCallWithPensAndBrushes) {
  REQUIRE_DRAWING_CAPTURE();
  HWND w = Window("SCENEDRAW", WS_POPUP, 0, 0, 320, 240);
  HDC dc = GetDC(w);
  const int penStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
  for (int i = 0; i < 7; ++i) {
    // Broken line styles need width 1, since a wider pen of that kind draws solid. PS_INSIDEFRAME
    // is the opposite case: it differs from a solid pen only when it is wide, so the last pen gets
    // width 5.
    HPEN pen = CreatePen(penStyles[i], i == 6 ? 5 : 1, RGB(128, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, 5, 5 + i * 6);
    LineTo(dc, 100, 5 + i * 6);
    Rectangle(dc, 110 + i * 28, 4, 134 + i * 28, 30);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  HBRUSH brushes[] = {CreateSolidBrush(RGB(0, 128, 0)), CreateHatchBrush(HS_CROSS, RGB(0, 0, 255)),
                      CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 0)),
                      static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                      static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), CreateSolidBrush(RGB(10, 200, 90))};
  int x = 4;
  for (HBRUSH br : brushes) {
    HGDIOBJ old = SelectObject(dc, br);
    Ellipse(dc, x, 50, x + 40, 80);
    RoundRect(dc, x, 84, x + 40, 110, 10, 8);
    Pie(dc, x, 114, x + 40, 150, x + 40, 130, x, 114);
    Chord(dc, x, 150, x + 40, 180, x + 40, 165, x, 150);
    Arc(dc, x, 182, x + 40, 210, x, 190, x + 40, 190);
    PatBlt(dc, x, 214, 40, 10, PATCOPY);
    SelectObject(dc, old);
    x += 50;
  }
  POINT poly[5] = {{250, 50}, {310, 60}, {270, 110}, {300, 110}, {240, 70}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, poly, 5);
  Polyline(dc, poly, 5);
  POINT pp[7] = {{240, 120}, {310, 120}, {275, 150}, {240, 155}, {300, 155}, {300, 180}, {240, 180}};
  int counts[2] = {3, 4};
  PolyPolygon(dc, pp, counts, 2);
  SetPixel(dc, 5, 230, RGB(255, 0, 0));
  SelectObject(dc, brushes[0]);
  // FloodFill spreads until it meets the given colour, here the black of the outlines.
  // ExtFloodFill with FLOODFILLSURFACE does the reverse and spreads for as long as pixels have the
  // given colour.
  FloodFill(dc, 20, 65, RGB(0, 0, 0));
  ExtFloodFill(dc, 315, 235, RGB(255, 255, 255), FLOODFILLSURFACE);
  // Source and target are the same window, so these copies depend on what was drawn before, and an
  // earlier difference in a replay would be copied along.
  BitBlt(dc, 200, 190, 60, 40, dc, 0, 40, SRCCOPY);
  BitBlt(dc, 260, 190, 50, 40, dc, 0, 40, NOTSRCCOPY);
  StretchBlt(dc, 200, 150, 30, 30, dc, 0, 50, 90, 90, SRCCOPY);
  // The DC is released before the brushes are deleted, because brushes[0] is still selected into
  // it.
  ReleaseDC(w, dc);
  for (HBRUSH br : brushes) DeleteObject(br);
  Finish();
}

TEST_P(Scenes, PatternBrushesMetafilesAndMapping) {
  REQUIRE_DRAWING_CAPTURE();
  HWND w = Window("SCENEPAT", WS_POPUP, 0, 0, 320, 240);
  HDC dc = GetDC(w);
  // A pattern brush from a monochrome and from a colour bitmap, and one
  // from a DIB.
  const WORD checks[8] = {0xAA, 0x55, 0xCC, 0x33, 0xF0, 0x0F, 0x81, 0x42};
  // Rows of a monochrome bitmap are padded to 16 bits, hence one WORD for a row of 8 pixels. The
  // pixels come from the low byte, which lies first in memory.
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, checks);
  HBRUSH monoBrush = CreatePatternBrush(mono);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP colour = CreateCompatibleBitmap(dc, 8, 8);
  HGDIOBJ oldBm = SelectObject(mem, colour);
  PatBlt(mem, 0, 0, 8, 8, WHITENESS);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT quarter{0, 0, 4, 4};
  FillRect(mem, &quarter, red);
  SelectObject(mem, oldBm);
  HBRUSH colourBrush = CreatePatternBrush(colour);
  // A packed DIB in one block: a 40-byte header, 16 colours of 4 bytes, then 8 rows of 4 bytes (8
  // pixels at 4 bits). That makes 136 bytes without gaps.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[16];
    BYTE bits[8 * 4];
  } packed{};
  packed.h = {40, 8, 8, 1, 4, BI_RGB, 0, 0, 0, 16, 0};
  for (int i = 0; i < 16; ++i) packed.c[i] = {BYTE(i * 16), BYTE(255 - i * 16), BYTE(i * 8), 0};
  for (int i = 0; i < 32; ++i) packed.bits[i] = BYTE(i * 0x13);
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, sizeof packed);
  std::memcpy(GlobalLock(dib), &packed, sizeof packed);
  GlobalUnlock(dib);
  HBRUSH dibBrush = CreateDIBPatternBrush(dib, DIB_RGB_COLORS);
  int x = 4;
  for (HBRUSH br : {monoBrush, colourBrush, dibBrush}) {
    HGDIOBJ old = SelectObject(dc, br);
    // A monochrome pattern brush draws in the DC's colours: its 0 bits take the text colour and
    // its 1 bits the background colour. The other two brushes carry colours of their own.
    SetTextColor(dc, RGB(0, 0, 160));
    SetBkColor(dc, RGB(250, 250, 160));
    Rectangle(dc, x, 4, x + 60, 50);
    PatBlt(dc, x, 54, 60, 20, PATCOPY);
    SelectObject(dc, old);
    x += 70;
  }
  // An opaque fill without text, and polygons filled alternately.
  SetBkColor(dc, RGB(0, 160, 160));
  RECT fill{220, 4, 310, 40};
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr);
  SetPolyFillMode(dc, ALTERNATE);
  POINT star[5] = {{260, 50}, {280, 110}, {230, 70}, {290, 70}, {240, 110}};
  SelectObject(dc, red);
  Polygon(dc, star, 5);
  // A metafile played onto the window.
  HDC meta = CreateMetaFile(nullptr);
  Rectangle(meta, 0, 0, 30, 20);
  MoveTo(meta, 0, 0);
  LineTo(meta, 30, 20);
  Polygon(meta, star, 5);
  HMETAFILE mf = CloseMetaFile(meta);
  // The metafile sets no brush or origin, so it plays with those of the window DC: the red brush
  // fills, and the star's point (260, 50) lands at (270, 170).
  SetViewportOrg(dc, 10, 120);
  PlayMetaFile(dc, mf);
  DeleteMetaFile(mf);
  // Logical units that are not pixels.
  SetMapMode(dc, MM_ANISOTROPIC);
  // The mapping mode must be set first, since MM_TEXT ignores extents. 100 logical units become 50
  // pixels across and 40 down, so with these origins (10, 10) maps to (100, 130) and (190, 190) to
  // (190, 202).
  SetWindowExt(dc, 100, 100);
  SetViewportExt(dc, 50, 40);
  SetViewportOrg(dc, 100, 130);
  SetWindowOrg(dc, 10, 10);
  Ellipse(dc, 10, 10, 190, 190);
  MoveTo(dc, 10, 10);
  LineTo(dc, 190, 190);
  TextOut(dc, 20, 60, "Skalad", 6);
  SetMapMode(dc, MM_TEXT);
  SetViewportOrg(dc, 0, 0);
  SetWindowOrg(dc, 0, 0);
  ReleaseDC(w, dc);
  DeleteDC(mem);
  for (HBRUSH br : {monoBrush, colourBrush, dibBrush, red}) DeleteObject(br);
  DeleteObject(mono);
  DeleteObject(colour);
  GlobalFree(dib);
  Finish();
}

TEST_P(Scenes, BitmapsAndDibsOfEveryDepth) {
  REQUIRE_DRAWING_CAPTURE();
  HWND w = Window("SCENEDIB", WS_POPUP, 0, 0, 320, 240);
  HDC dc = GetDC(w);
  // A memory bitmap blitted and stretched.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bm = CreateCompatibleBitmap(dc, 40, 30);
  HGDIOBJ oldBm = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, 40, 30, WHITENESS);
  Ellipse(mem, 2, 2, 38, 28);
  BitBlt(dc, 4, 4, 40, 30, mem, 0, 0, SRCCOPY);
  BitBlt(dc, 50, 4, 40, 30, mem, 0, 0, SRCINVERT);
  StretchBlt(dc, 96, 4, 80, 45, mem, 0, 0, 40, 30, SRCCOPY);
  SelectObject(mem, oldBm);
  DeleteObject(bm);
  DeleteDC(mem);
  // DIBs of 1, 4, 8 and 24 bits, and one compressed.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[256];
  } info{};
  // Sized for the deepest format, 64 pixels of 3 bytes on 32 rows. The shallower formats read only
  // the start of it; their rows of 8, 32 and 64 bytes are multiples of 4 and need no padding.
  std::vector<BYTE> bits(64 * 3 * 32);
  int y = 60;
  for (WORD depth : {1, 4, 8, 24}) {
    info.h = {40, 64, 32, 1, depth, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) info.c[i] = {BYTE(i * 7), BYTE(255 - i), BYTE(i * 3), 0};
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(i * 37 + i / 64);
    SetDIBitsToDevice(dc, 4, y, 64, 32, 0, 0, 0, 32, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS);
    StretchDIBits(dc, 80, y, 96, 40, 0, 0, 64, 32, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_RGB_COLORS, SRCCOPY);
    y += 44;
  }
  const BYTE rle[] = {10, 3, 5, 9, 0, 0, 12, 200, 0, 0, 4, 1, 0, 1};
  // Compressed rows have no fixed length, so the header must give the size of the data, which may
  // stay 0 for BI_RGB.
  info.h = {40, 16, 3, 1, 8, BI_RLE8, sizeof rle, 0, 0, 0, 0};
  StretchDIBits(dc, 200, 60, 48, 9, 0, 0, 16, 3, rle, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                SRCCOPY);
  ReleaseDC(w, dc);
  Finish();
}

// A DIB sent in bands of scan lines, as programs print large pictures:
// each call carries a later start scan, some with a source offset.
TEST_P(Scenes, DibBandsWithStartScans) {
  REQUIRE_DRAWING_CAPTURE();
  HWND w = Window("SCENEBANDS", WS_POPUP, 0, 0, 320, 240);
  HDC dc = GetDC(w);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[256];
  } info{};
  info.h = {40, 64, 48, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  for (int i = 0; i < 256; ++i) info.c[i] = {BYTE(i * 5), BYTE(i * 11), BYTE(255 - i), 0};
  std::vector<BYTE> band(64 * 16);
  // A DIB with positive height is stored bottom up, so the band at start 0 holds the lowest rows
  // and lands at y 42 to 57 in the first picture. The next two bands stack above it.
  for (UINT start : {0u, 16u, 32u}) {
    for (size_t i = 0; i < band.size(); ++i) band[i] = BYTE(start * 3 + i * 7 + i / 64);
    SetDIBitsToDevice(dc, 10, 10, 64, 48, 0, 0, start, 16, band.data(), reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS);
    // With a source offset into the scans, and a destination part only.
    SetDIBitsToDevice(dc, 100, 10, 64, 30, 0, 8, start, 16, band.data(), reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS);
    // This asks for rows 20 to 59 counted from the bottom, of which the picture has 20 to 47. The
    // first band, rows 0 to 15, holds none of them and so adds nothing.
    SetDIBitsToDevice(dc, 190, 10, 40, 40, 12, 20, start, 16, band.data(), reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS);
  }
  ReleaseDC(w, dc);
  Finish();
}

// Calls whose records a reader would refuse (too many points, too many
// pixels in one bitmap) reach the replay as the pixels they drew.
TEST_P(Scenes, CallsBeyondWhatAReaderTakes) {
  REQUIRE_DRAWING_CAPTURE();
  HWND w = Window("SCENEHUGE", WS_POPUP, 0, 0, 400, 300);
  HDC dc = GetDC(w);
  std::vector<POINT> zigzag(20000);
  for (size_t i = 0; i < zigzag.size(); ++i)
    zigzag[i] = {int16_t(10 + i % 180), int16_t(10 + (i / 180) % 2 * 40 + (i % 7) * 5)};
  Polyline(dc, zigzag.data(), int(zigzag.size()));
  std::vector<POINT> ring(17000);
  for (size_t i = 0; i < ring.size(); ++i)
    ring[i] = {int16_t(250 + (i % 100) * ((i / 100) % 2 ? 1 : -1) / 3), int16_t(40 + (i % 60))};
  Polygon(dc, ring.data(), int(ring.size()));
  const int counts[2] = {9000, 8000};
  PolyPolygon(dc, ring.data(), counts, 2);

  // 4200 x 1000 pixels: past the 4M a reader takes of one DIB or bitmap.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } info{};
  info.h = {40, 4200, 1000, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  info.c[1] = {255, 255, 255, 0};
  // A row of 4200 one-bit pixels takes 525 bytes and is padded to 528. The sum gives 524 * 1000 +
  // 4 * 1000, the same 528000 bytes.
  std::vector<BYTE> bits(size_t(4200 / 8 + 1) / 4 * 4 * 1000 + 4 * 1000);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(i * 13 + i / 531);
  SetDIBitsToDevice(dc, 10, 120, 4200, 1000, 0, 0, 0, 1000, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_RGB_COLORS);
  StretchDIBits(dc, 200, 120, 120, 60, 0, 0, 4200, 1000, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                DIB_RGB_COLORS, SRCCOPY);
  HDC mem = CreateCompatibleDC(dc);
  // CreateBitmap pads rows to 16 bits, so it takes 526 bytes a row where the DIB calls take 528.
  // The same buffer suffices but gives another picture.
  HBITMAP big = CreateBitmap(4200, 1000, 1, 1, bits.data());
  HGDIOBJ old = SelectObject(mem, big);
  StretchBlt(dc, 200, 200, 150, 60, mem, 0, 0, 4200, 1000, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(big);
  DeleteDC(mem);
  ReleaseDC(w, dc);
  Finish();
}

TEST_P(Scenes, RegionsAndClipping) {
  REQUIRE_DRAWING_CAPTURE();
  HWND w = Window("SCENERGN", WS_POPUP, 0, 0, 320, 240);
  HDC dc = GetDC(w);
  HRGN a = CreateEllipticRgn(10, 10, 150, 120);
  HRGN b = CreateRectRgn(100, 60, 250, 200);
  CombineRgn(a, a, b, RGN_XOR);
  HBRUSH red = CreateHatchBrush(HS_BDIAGONAL, RGB(255, 0, 0));
  FillRgn(dc, a, red);
  FrameRgn(dc, a, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 2);
  InvertRgn(dc, b);
  SelectObject(dc, red);
  PaintRgn(dc, b);
  // The DC works with a copy of the region, so the hole that ExcludeClipRect cuts next is made in
  // the clip area and not in a.
  SelectClipRgn(dc, a);
  ExcludeClipRect(dc, 40, 40, 80, 80);
  for (int i = 0; i < 240; i += 8) {
    MoveTo(dc, 0, i);
    LineTo(dc, 320, 240 - i);
  }
  TextOut(dc, 60, 100, "Klippt text", 11);
  SelectClipRgn(dc, 0);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  ReleaseDC(w, dc);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(red);
  Finish();
}

TEST_P(Scenes, PaletteChanges) {
  REQUIRE_DRAWING_CAPTURE();
  if (GetParam().display != win16::display::Mode::Palette8) GTEST_SKIP() << "needs a display palette";
  HWND w = Window("SCENEPAL", WS_POPUP, 0, 0, 320, 240);
  HDC dc = GetDC(w);
  struct {
    WORD version, count;
    PALETTEENTRY e[64];
  } lp{0x300, 64, {}};
  // AnimatePalette changes only entries that carry PC_RESERVED.
  for (int i = 0; i < 64; ++i) lp.e[i] = {BYTE(i * 4), BYTE(255 - i * 4), BYTE(i * 2), PC_RESERVED};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  SelectPalette(dc, pal, FALSE);
  RealizePalette(dc);
  for (int i = 0; i < 64; ++i) {
    // PALETTEINDEX(i) paints with entry i itself, not with a matching colour, so the later
    // animation reaches the squares already on screen. They form 16 columns and 4 rows: entry 17
    // is at (20, 30).
    HBRUSH br = CreateSolidBrush(PALETTEINDEX(i));
    RECT r{int16_t(i % 16 * 20), int16_t(i / 16 * 30), int16_t(i % 16 * 20 + 20), int16_t(i / 16 * 30 + 30)};
    FillRect(dc, &r, br);
    DeleteObject(br);
  }
  Settle();
  for (int i = 0; i < 64; ++i) lp.e[i].peRed = BYTE(255 - i * 4);
  // This changes the displayed colours without a drawing call, so the replay can follow only if
  // the palette change itself reaches it.
  AnimatePalette(pal, 0, 64, lp.e);
  Settle();
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  ReleaseDC(w, dc);
  DeleteObject(pal);
  Finish();
}

// A window with a menu bar in a task of its own, whose menu loop runs
// while the scene presses keys.
HMENU g_popup = 0;
HWND g_menuOwner = 0;

LRESULT MenuOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) {
    // TrackPopupMenu runs its own message loop and returns when the menu closes. The scene
    // therefore posts WM_USER, since sending it would keep the scene waiting here instead of
    // pressing keys.
    TrackPopupMenu(g_popup, 0, 100, 100, 0, hwnd, nullptr);
    return 0;
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HMENU MenuBar() {
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 101, "&\xD6ppna");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING | MF_GRAYED, 102, "&Avsluta");
  HMENU help = CreatePopupMenu();
  AppendMenu(help, MF_STRING, 201, "&Om");
  HMENU bar = CreateMenu();
  // With MF_POPUP the id argument carries the submenu's handle. The bar then owns both submenus
  // and destroys them together with itself, so g_popup is usable only while the window lives.
  AppendMenu(bar, MF_POPUP, UINT(file), "&Arkiv");
  AppendMenu(bar, MF_POPUP, UINT(help), "&Hj\xE4lp");
  g_popup = file;
  return bar;
}

void Press(BYTE vk, BYTE modifier = 0) {
  // The modifier goes down first and comes up last, so the key counts as pressed with it. Running
  // until idle lets the menu loop handle the keys before the next step.
  if (modifier) win16::drivers::KeyboardInput(modifier, 0, false);
  win16::drivers::KeyboardInput(vk, 0, false);
  win16::drivers::KeyboardInput(vk, 0, true);
  if (modifier) win16::drivers::KeyboardInput(modifier, 0, true);
  win16::kernel::RunUntilIdle();
}

TEST_P(Scenes, MenusOpeningAndClosing) {
  REQUIRE_DRAWING_CAPTURE();
  SetCursorPos(318, 238);  // away from the menus, so its moves select nothing
  Settle();
  // The global outlives a test, so it is cleared to keep a window from an earlier mode from
  // passing the check below.
  g_menuOwner = 0;
  win16::kernel::StartTask("MENUTASK", 0, [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &MenuOwnerProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "SCENEMENU";
    RegisterClass(&wc);
    g_menuOwner = CreateWindow("SCENEMENU", "Meny", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 260, 180, 0, MenuBar(),
                               0, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return 0;
  });
  win16::kernel::RunUntilIdle();
  ASSERT_NE(g_menuOwner, 0);
  Settle();
  Press('A', VK_MENU);  // Arkiv opens
  Settle();
  Press(VK_DOWN);
  Settle();
  Press(VK_RIGHT);  // on to Hjälp
  Settle();
  // The first Escape closes the submenu and leaves the bar active, the second leaves the bar. The
  // tracked popup further down has no bar and needs just one.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  Settle();
  PostMessage(g_menuOwner, WM_USER, 0, 0);  // a popup of its own
  win16::kernel::RunUntilIdle();
  Settle();
  Press(VK_DOWN);
  Settle();
  Press(VK_ESCAPE);
  Settle();
  // DefWindowProc answers WM_CLOSE by destroying the window, which leads through WM_DESTROY to the
  // end of the task; otherwise the task would outlive the scene.
  PostMessage(g_menuOwner, WM_CLOSE, 0, 0);
  win16::kernel::RunUntilIdle();
  Settle();
  Finish();
}

// Three display modes, each with both values of the second field, give six runs of a scene.
// ParamName has to give each pair a different name, as gtest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(
    Modes, Scenes,
    ::testing::Values(Param{win16::display::Mode::Palette8, 2}, Param{win16::display::Mode::Palette8, 0},
                      Param{win16::display::Mode::Planar16, 2}, Param{win16::display::Mode::Planar16, 0},
                      Param{win16::display::Mode::Rgb24, 2}, Param{win16::display::Mode::Rgb24, 0}),
    replaytest::ParamName);

}  // namespace
