// Bitmap bytes in the stream: screen grabs in every display mode, device-
// independent bitmaps with depth reduction, blocks and bands.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bitmap_capture.h"
#include "recording_fixture.h"
#include "win16/faults.h"

namespace {

using namespace streamtest;
using win16::display::Mode;

class BitmapCaptureTest : public RecordingTest {
 protected:
  void TearDown() override {
    win16::faults::SetGlobalAllocFailure(nullptr);
    RecordingTest::TearDown();
  }

  // Every block (header and record 0 or 1) of the records, drawn onto a
  // picture of the screen; true where a pixel was drawn.
  void Paint(const std::vector<Rec>& recs, std::vector<COLORREF>& screen, std::vector<bool>& drawn, int w) {
    const Rec* header = nullptr;
    for (const Rec& r : recs) {
      if (r.op == 69 || r.op == 70) header = &r;
      if ((r.op == 1 || r.op == 0) && header) {
        Image img = ImageOf(*header, dec.palette);
        for (int y = 0; y < img.height; ++y)
          for (int x = 0; x < img.width; ++x) {
            size_t at = size_t((r.v[1] + y) * w + r.v[0] + x);
            screen[at] = img.At(x, y);
            drawn[at] = true;
          }
      }
    }
  }

  std::vector<Rec> Dib(int bpp, int w, int rows, const std::vector<BYTE>& bits, const std::vector<RGBQUAD>& table,
                       DWORD compression = BI_RGB, DWORD imageSize = 0) {
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * table.size());
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = w;
    h.biHeight = LONG(rows);
    hh_ = rows;
    h.biPlanes = 1;
    h.biBitCount = WORD(bpp);
    h.biCompression = compression;
    h.biSizeImage = imageSize;
    h.biClrUsed = DWORD(table.size());
    std::memcpy(info.data(), &h, sizeof h);
    if (!table.empty()) std::memcpy(info.data() + sizeof h, table.data(), 4 * table.size());
    return During([&] {
      SetDIBitsToDevice(hdc, 0, 0, w, UINT(hh_), 0, 0, 0, UINT(hh_), bits.data(),
                        reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    });
  }

  void Begin(Mode mode, int16_t recordMode) {
    Boot(mode);
    hwnd = Window(20, 20, 200, 150);
    ASSERT_TRUE(Start(recordMode));
    hdc = GetDC(hwnd);
    Drain();
  }
  void EndDc() {
    if (hdc) ReleaseDC(hwnd, hdc);
    hdc = 0;
  }

  HWND hwnd = 0;
  HDC hdc = 0;
  int hh_ = 0;  // rows of the next DIB
};

class ScreenGrabTest : public BitmapCaptureTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(ScreenGrabTest, ScreenShotDecodesToTheScreensPixels) {
  Boot(GetParam());
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  PatBlt(screen, 0, 0, 320, 240, WHITENESS);
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255), RGB(128, 128, 128), RGB(0, 0, 0)};
  for (int i = 0; i < 5; ++i) {
    HBRUSH b = CreateSolidBrush(colours[i]);
    RECT r{static_cast<int16_t>(10 + 50 * i), static_cast<int16_t>(10 + 20 * i), static_cast<int16_t>(60 + 50 * i),
           static_cast<int16_t>(120 + 20 * i)};
    FillRect(screen, &r, b);
    DeleteObject(b);
  }
  Ellipse(screen, 100, 100, 300, 230);
  TextOut(screen, 5, 200, "Skärmbild", 9);
  DeleteDC(screen);
  ASSERT_TRUE(Start(2));
  std::vector<Rec> recs = During([] { ScreenShot(); });
  std::vector<COLORREF> picture(320 * 240, 0xFFFFFFFF);
  std::vector<bool> drawn(320 * 240, false);
  Paint(recs, picture, drawn, 320);
  int wrong = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      ASSERT_TRUE(drawn[size_t(y * 320 + x)]) << x << "," << y;
      if (picture[size_t(y * 320 + x)] != win16::display::ReadPixel(x, y)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // No band exceeds what the reader's fixed buffer or a chunk can carry.
  for (const Rec& r : recs)
    if (r.op == 70) {
      EXPECT_LE(r.bits.size(), 4096u);
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, ScreenGrabTest,
                         ::testing::Values(Mode::Palette8, Mode::Planar16, Mode::Rgb24, Mode::Mono));

TEST_F(BitmapCaptureTest, EightBitDibOfThreeColoursTravelsAtTwoBitsPerPixel) {
  Begin(Mode::Rgb24, 1);
  hh_ = 120;
  std::vector<BYTE> bits(size_t(100 * 120));
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(10 + (i / 7) % 3);
  std::vector<RGBQUAD> table(256, RGBQUAD{9, 9, 9, 0});
  table[10] = {255, 0, 0, 0};
  table[11] = {0, 255, 0, 0};
  table[12] = {0, 0, 255, 0};
  std::vector<Rec> recs = Dib(8, 100, 120, bits, table);
  const Rec* first = Last(recs, 67);
  ASSERT_NE(first, nullptr);
  const Rec* header = Last(recs, 70);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->v[1] & 0x7F, 2);
  EXPECT_EQ(header->v[2], 3);
  // The reader needs twice the bytes sent: it expands them to 4 bits.
  EXPECT_EQ(header->bits.size(), size_t(RowSize(100, 2)) * 120);
  EXPECT_EQ(first->v[0], long(2 * header->bits.size()));
  EXPECT_EQ(Ops(recs).back(), 1);
  Image img = ImageOf(*header, dec.palette);
  ASSERT_EQ(img.height, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 100; ++x) {
      BYTE v = bits[size_t((119 - y) * 100 + x)];
      const RGBQUAD& q = table[v];
      ASSERT_EQ(img.At(x, y), RGB(q.rgbRed, q.rgbGreen, q.rgbBlue)) << x << "," << y;
    }
  EndDc();
}

// On the 16-colour display every colour shows as the nearest of the 16
// fixed colours; the header's table must name those same colours, also
// for colours that lie nearer another entry of the default palette.
TEST_F(BitmapCaptureTest, DibColoursOnTheSixteenColourDisplayAreTheOnesShown) {
  Begin(Mode::Planar16, 0);
  hh_ = 16;
  std::vector<BYTE> bits(16 * 16);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(i);
  std::vector<RGBQUAD> table(256);
  for (int i = 0; i < 256; ++i) table[size_t(i)] = {BYTE(i * 7), BYTE(255 - i), BYTE(i * 3), 0};
  table[0] = {150, 150, 150, 0};  // nearest the default palette's medium grey, shown dark grey
  std::vector<Rec> recs = Dib(8, 16, 16, bits, table);
  const Rec* header = Last(recs, 70);
  ASSERT_NE(header, nullptr);
  Image img = ImageOf(*header, dec.palette);
  ASSERT_EQ(img.height, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(img.At(x, y), GetPixel(hdc, x, y)) << x << "," << y;
  EXPECT_EQ(GetPixel(hdc, 0, 15), RGB(128, 128, 128));
  EndDc();
}

TEST_F(BitmapCaptureTest, OddWidthFourBitDibIgnoresTheUnusedNibble) {
  Begin(Mode::Rgb24, 1);
  hh_ = 4;
  // 5 pixels wide: 3 bytes used per row, the last one's low nibble unused.
  std::vector<BYTE> bits(4 * 4, 0);
  for (int r = 0; r < 4; ++r) {
    bits[size_t(r * 4)] = 0x12;
    bits[size_t(r * 4 + 1)] = 0x21;
    bits[size_t(r * 4 + 2)] = 0x17;  // pixel 4 is 1; the 7 is padding
  }
  std::vector<RGBQUAD> table(16, RGBQUAD{0, 0, 0, 0});
  table[1] = {0, 0, 200, 0};
  table[2] = {0, 200, 0, 0};
  table[7] = {200, 0, 0, 0};
  std::vector<Rec> recs = Dib(4, 5, 4, bits, table);
  const Rec* header = Last(recs, 70);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->v[1] & 0x7F, 1);
  EXPECT_EQ(header->v[2], 2);
  Image img = ImageOf(*header, dec.palette);
  EXPECT_EQ(img.At(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(img.At(1, 0), RGB(0, 200, 0));
  EXPECT_EQ(img.At(4, 3), RGB(200, 0, 0));
  EndDc();
}

TEST_F(BitmapCaptureTest, TwentyFourBitDibKeepsItsDepthWithoutTable) {
  Begin(Mode::Rgb24, 1);
  hh_ = 3;
  std::vector<BYTE> bits(size_t(RowSize(5, 24)) * 3, 0);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(i * 7);
  std::vector<Rec> recs = Dib(24, 5, 3, bits, {});
  const Rec* header = Last(recs, 70);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->v[1], 24 | 0x80);
  EXPECT_EQ(header->v[2], 0);
  Image img = ImageOf(*header, dec.palette);
  ASSERT_EQ(img.height, 3);
  // Bottom-up: the first stored row is the picture's last.
  EXPECT_EQ(img.At(0, 2), RGB(bits[2], bits[1], bits[0]));
  EXPECT_EQ(img.At(4, 0), RGB(bits[32 + 14], bits[32 + 13], bits[32 + 12]));
  EndDc();
}

TEST_F(BitmapCaptureTest, RunLengthDibTravelsAsItIs) {
  Begin(Mode::Rgb24, 1);
  hh_ = 2;
  // Two rows of 4 pixels: a run of 4 of colour 1, end of line; 4 of 2, end of bitmap.
  std::vector<BYTE> bits = {4, 1, 0, 0, 4, 2, 0, 1};
  std::vector<RGBQUAD> table(256, RGBQUAD{0, 0, 0, 0});
  std::vector<Rec> recs = Dib(8, 4, 2, bits, table, BI_RLE8, DWORD(bits.size()));
  const Rec* header = Last(recs, 70);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->v[0], BI_RLE8);
  EXPECT_EQ(header->v[1] & 0x7F, 8);
  EXPECT_EQ(header->v[2], 256);
  EXPECT_EQ(header->v[4], 2);  // rows
  EXPECT_EQ(header->bits, bits);
  EndDc();
}

TEST_F(BitmapCaptureTest, BlitFromMemoryBitmapSendsBandsForEachVisibleRectangle) {
  Begin(Mode::Palette8, 1);
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP bm = CreateCompatibleBitmap(hdc, 100, 100);
  HGDIOBJ old = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, 100, 100, WHITENESS);
  for (int i = 0; i < 10; ++i) SetPixel(mem, i * 10, i * 10, RGB(255, 0, 0));
  std::vector<Rec> recs = During([&] { BitBlt(hdc, 10, 10, 100, 100, mem, 0, 0, SRCCOPY); });
  // Row size 100, 4096 / 100 = 40 rows a band: three blocks.
  std::vector<Rec> blocks = [&] {
    std::vector<Rec> b;
    for (const Rec& r : recs)
      if (r.op == 1) b.push_back(r);
    return b;
  }();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].v, (std::vector<long>{30, 30}));
  EXPECT_EQ(blocks[1].v, (std::vector<long>{30, 70}));
  EXPECT_EQ(blocks[2].v, (std::vector<long>{30, 110}));
  // A window over the lower right corner: two visible rectangles.
  Window(120, 100, 200, 140);
  EndDc();
  hdc = GetDC(hwnd);
  Drain();
  recs = During([&] { BitBlt(hdc, 90, 70, 20, 20, mem, 0, 0, SRCCOPY); });
  int count = 0;
  for (const Rec& r : recs) count += r.op == 1;
  EXPECT_EQ(count, 2);
  // With another raster operation the blocks are record 0 after header 69.
  recs = During([&] { BitBlt(hdc, 10, 10, 20, 20, mem, 0, 0, SRCINVERT); });
  ASSERT_NE(Last(recs, 0), nullptr);
  EXPECT_EQ(Last(recs, 0)->v[2], 0x66);
  EXPECT_NE(Last(recs, 69), nullptr);
  // A stretch sends the whole bitmap and record 5.
  recs = During([&] { StretchBlt(hdc, 0, 0, 50, 50, mem, 0, 0, 100, 100, SRCCOPY); });
  ASSERT_NE(Last(recs, 5), nullptr);
  EXPECT_EQ(Last(recs, 5)->v, (std::vector<long>{0, 0, 50, 50, 0, 0, 100, 100, 0xCC}));
  EXPECT_EQ(Last(recs, 69)->v[3], 100);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  EndDc();
}

TEST_F(BitmapCaptureTest, BlitFromMemoryBitmapInModeTwoIsAGrab) {
  Begin(Mode::Palette8, 2);
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP bm = CreateCompatibleBitmap(hdc, 30, 30);
  HGDIOBJ old = SelectObject(mem, bm);
  std::vector<Rec> recs = During([&] { BitBlt(hdc, 10, 10, 30, 30, mem, 0, 0, SRCINVERT); });
  EXPECT_EQ(Last(recs, 0), nullptr);
  ASSERT_NE(Last(recs, 1), nullptr);
  EXPECT_EQ(Last(recs, 70)->v[3], 30);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  EndDc();
}

TEST_F(BitmapCaptureTest, WorkBufferThatCannotGrowNotifiesAndSkipsTheBitmap) {
  Begin(Mode::Rgb24, 1);
  hh_ = 200;
  std::vector<BYTE> bits(size_t(RowSize(200, 24)) * 200, 0x40);
  win16::faults::SetGlobalAllocFailure([](DWORD bytes) { return bytes > 60000; });
  std::vector<Rec> recs = Dib(24, 200, 200, bits, {});
  win16::faults::SetGlobalAllocFailure(nullptr);
  EXPECT_EQ(Last(recs, 70), nullptr);
  EXPECT_EQ(Last(recs, 1), nullptr);
  ASSERT_FALSE(Notices().empty());
  EXPECT_EQ(Notices().back(), kNotifyOutOfMemory);
  // Recording goes on with the next call.
  EXPECT_NE(Last(During([&] { Rectangle(hdc, 0, 0, 5, 5); }), 20), nullptr);
  EndDc();
}

}  // namespace

namespace {

TEST_F(BitmapCaptureTest, WideRowsAreSplitSoNoChunkOverflows) {
  Boot(Mode::Rgb24, 1500, 6);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  for (int x = 0; x < 1500; x += 3) SetPixel(screen, x, x % 6, RGB(x % 256, (x * 7) % 256, 90));
  DeleteDC(screen);
  ASSERT_TRUE(Start(2));
  // Rows of 4500 bytes: one row a band, in three pieces each.
  std::vector<Rec> recs = During([] {
    SyncDrawingState(Lib().screenDC, 0);
    GrabScreen(Lib().screenDC, 0, 0, true, 6, 1500);
  });
  for (const Bytes& c : Chunks()) EXPECT_LE(c.size(), kMaxRecordBytes);
  std::vector<COLORREF> picture(1500 * 6, 0xFFFFFFFF);
  std::vector<bool> drawn(1500 * 6, false);
  Paint(recs, picture, drawn, 1500);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 1500; ++x) ASSERT_EQ(picture[size_t(y * 1500 + x)], win16::display::ReadPixel(x, y)) << x;
}

TEST_F(BitmapCaptureTest, DibPatternBrushIsSentAsItsDib) {
  Begin(Mode::Rgb24, 1);
  std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + 2 * 4 + 8 * 4, 0);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = 8;
  h.biHeight = 8;
  h.biPlanes = 1;
  h.biBitCount = 1;
  std::memcpy(packed.data(), &h, sizeof h);
  const RGBQUAD table[2] = {{0, 0, 255, 0}, {255, 255, 0, 0}};
  std::memcpy(packed.data() + sizeof h, table, sizeof table);
  for (int r = 0; r < 8; ++r) packed[sizeof h + 8 + size_t(r) * 4] = r % 2 ? 0xF0 : 0x0F;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, packed.size());
  std::memcpy(GlobalLock(mem), packed.data(), packed.size());
  GlobalUnlock(mem);
  HBRUSH brush = CreateDIBPatternBrush(mem, DIB_RGB_COLORS);
  ASSERT_NE(brush, 0);
  HGDIOBJ old = SelectObject(hdc, brush);
  std::vector<Rec> recs = During([&] { PatBlt(hdc, 0, 0, 16, 16, PATCOPY); });
  std::vector<int> ops = Ops(recs);
  ASSERT_GE(ops.size(), 4u);
  EXPECT_EQ(std::vector<int>(ops.end() - 4, ops.end()), (std::vector<int>{66, 70, 44, 4}));
  const Rec* header = Last(recs, 70);
  EXPECT_EQ(header->v[2], 2);
  Image img = ImageOf(*header, dec.palette);
  EXPECT_EQ(img.At(0, 7), RGB(255, 0, 0));
  EXPECT_EQ(img.At(4, 7), RGB(0, 255, 255));
  SelectObject(hdc, old);
  DeleteObject(brush);
  GlobalFree(mem);
  EndDc();
}

}  // namespace
