// CEImage: BMP files of every depth and both headers, read and written
// back with their pixels; malformed files refused; drawing, transparency
// and placement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <framework/resources.h>
#include <win16/display.h>

#include "foundation/image.h"
#include "session_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first, as BMP fields are laid out, and drops bits above 16. The vector isn't
// grown, so at + 1 must already lie inside it.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
// Takes an unsigned value so that the malformed cases can store a negative height by its bit
// pattern: -4 becomes FC FF FF FF.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const Bytes& b, size_t at) {
  // The top byte is widened to unsigned before its shift. As a plain int, a byte of 0x80 or more
  // shifted by 24 would reach the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
// The bytes 'B' (0x42) and 'M' (0x4D) read back as 0x4D42, the signature DecodeBmp looks for.
uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// A picture as the tests see it: RGB per pixel, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> rgb;
  // Row-major and without a bounds check: x must be below width and y below height, or a pixel of
  // another row, or memory past the end, is read.
  COLORREF At(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

// Writes a BMP file byte by byte from its layout: file header, info or
// core header, colour table, bottom-up rows padded to 4 bytes.
struct BmpShape {
  // BuildBmp writes pixels for bits 1, 4, 8 and 24; with another depth the rows would stay zero.
  int width, height, bits;
  // True selects the 12-byte header with 3-byte table entries, false the 40-byte header with
  // 4-byte entries.
  bool core;
};

// The factor 37 is odd, so the red values of indices 0 to 255 are all different, and a pixel read
// with a wrong index shows up as a wrong colour. Index 1 gives (37, 244, 5).
COLORREF PaletteColour(int i) { return RGB(i * 37 % 256, 255 - i * 11 % 256, i * 5 % 256); }

// The expected side of the comparison: the pixels BuildBmp encodes, computed without going through
// any file layout. Both use the same formula for v and must be changed together.
Picture TestPicture(int width, int height, int bits) {
  Picture p{width, height, {}};
  // Zero means a depth without a colour table, whose pixels carry their own RGB.
  int colours = bits < 24 ? 1 << bits : 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Different steps for x and y make a swapped axis or a flipped picture visible.
      int v = x * 7 + y * 3;
      p.rgb.push_back(colours ? PaletteColour(v % colours)
                              : RGB(v * 13 % 256, v * 29 % 256, (x * 50 + y) % 256));
    }
  return p;
}

// Leaves the file complete in one buffer: headers, table and pixels are written at offsets
// computed up front, so the size has to be right before the first Put.
Bytes BuildBmp(const BmpShape& s) {
  const int colours = s.bits < 24 ? 1 << s.bits : 0;
  const int entry = s.core ? 3 : 4;
  const size_t header = s.core ? 12 : 40;
  // Rounds the bits of a row up to a multiple of 32, then converts to bytes. 5 pixels of 24 bits
  // are 120 bits, (120 + 31) / 32 = 4 units, so 16 bytes for 15 in use.
  const size_t row = (size_t(s.width) * s.bits + 31) / 32 * 4;
  // For 8 bits with the 40-byte header this is 14 + 40 + 256 * 4 = 1078; for 1 bit with a core
  // header 14 + 12 + 2 * 3 = 32.
  const size_t offset = 14 + header + size_t(colours) * entry;
  // The vector starts zeroed. Row padding, reserved table bytes and the header fields left
  // unwritten below depend on that, and so do the OR operations that pack pixels.
  Bytes b(offset + row * s.height);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, uint32_t(offset));
  Put32(b, 14, uint32_t(header));
  // The core header keeps width and height in 16 bits each, which moves planes and bit count to 22
  // and 24 instead of 26 and 28.
  if (s.core) {
    Put16(b, 18, s.width);
    Put16(b, 20, s.height);
    Put16(b, 22, 1);
    Put16(b, 24, s.bits);
  } else {
    Put32(b, 18, s.width);
    Put32(b, 22, s.height);
    Put16(b, 26, 1);
    Put16(b, 28, s.bits);
    // compression 0, image size 0, resolutions 0, colours used 0: all implied
  }
  // Entries are stored blue first. A 4-byte entry has a reserved last byte, which stays 0.
  for (int i = 0; i < colours; ++i) {
    size_t at = 14 + header + size_t(i) * entry;
    COLORREF c = PaletteColour(i);
    b[at] = GetBValue(c);
    b[at + 1] = GetGValue(c);
    b[at + 2] = GetRValue(c);
  }
  Picture p = TestPicture(s.width, s.height, s.bits);
  for (int y = 0; y < s.height; ++y) {
    // The file holds the bottom row first, so with 4 rows the top row, y = 0, goes into row 3.
    uint8_t* r = &b[offset + row * (s.height - 1 - y)];
    for (int x = 0; x < s.width; ++x) {
      int v = x * 7 + y * 3;
      switch (s.bits) {
        // The leftmost pixel is the highest bit of its byte: x = 0 is bit 7 of byte 0, x = 9 is
        // bit 6 of byte 1.
        case 1: r[x / 8] |= uint8_t((v % 2) << (7 - x % 8)); break;
        // Two pixels share a byte, the even x in the high half.
        case 4: r[x / 2] |= uint8_t((v % 16) << (x % 2 ? 0 : 4)); break;
        case 8: r[x] = uint8_t(v % 256); break;
        case 24: {
          COLORREF c = p.At(x, y);
          r[3 * x] = GetBValue(c);
          r[3 * x + 1] = GetGValue(c);
          r[3 * x + 2] = GetRValue(c);
        }
      }
    }
  }
  return b;
}

// Reads an uncompressed BMP with a 40-byte header back into RGB.
Picture DecodeBmp(const Bytes& b) {
  Picture p;
  // EXPECT and not ASSERT, since the fatal gtest macros can't be used in a function that returns a
  // value. Decoding therefore goes on after a mismatch.
  EXPECT_EQ(Get16(b, 0), 0x4D42);
  EXPECT_EQ(Get32(b, 14), 40u);
  p.width = int(Get32(b, 18));
  p.height = int(Get32(b, 22));
  int bits = Get16(b, 28);
  // The table follows the 14-byte file header and the 40-byte info header directly; the pixels are
  // found through the offset stored in the file.
  size_t table = 54, offset = Get32(b, 10);
  size_t row = (size_t(p.width) * bits + 31) / 32 * 4;
  // The size must match exactly, so bytes left over after the last row fail as well as missing
  // ones.
  EXPECT_EQ(b.size(), offset + row * p.height);
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* r = &b[offset + row * (p.height - 1 - y)];
    for (int x = 0; x < p.width; ++x) {
      // Mirrors the packing in BuildBmp. The -1 marks a depth whose pixels aren't table indices.
      int index = bits == 1 ? (r[x / 8] >> (7 - x % 8)) & 1
                  : bits == 4 ? (r[x / 2] >> (x % 2 ? 0 : 4)) & 15
                  : bits == 8 ? r[x]
                              : -1;
      // Table entries and 24-bit pixels both begin blue, green, red, so one pointer serves both
      // cases.
      const uint8_t* c = index >= 0 ? &b[table + 4 * size_t(index)] : &r[3 * x];
      p.rgb.push_back(RGB(c[2], c[1], c[0]));
    }
  }
  return p;
}

// Reads through the memory DC, so it sees the bitmap as GDI holds it and not the bytes of the
// file. The order is top row first, as in Picture, and the rgb vectors can be compared directly.
Picture PixelsOf(CEImage& image) {
  Picture p{image.GetWidth(), image.GetHeight(), {}};
  HDC dc = image.GetMemoryDC();
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.rgb.push_back(GetPixel(dc, x, y));
  return p;
}

// Copies the stored file out and frees the block, which belongs to the caller of StoreAsBmpMemory.
// An empty result means that storing failed.
Bytes Stored(CEImage& image) {
  HGLOBAL block = 0;
  DWORD size = 0;
  EXPECT_TRUE(image.StoreAsBmpMemory(&block, &size));
  if (!block) return {};
  // GlobalSize may be rounded up by the allocator, so the reported size, not the block's, decides
  // how many bytes are copied.
  EXPECT_EQ(GlobalSize(block) >= size, true);
  auto* p = static_cast<const uint8_t*>(GlobalLock(block));
  Bytes b(p, p + size);
  GlobalUnlock(block);
  GlobalFree(block);
  return b;
}

// The block is returned unlocked, and the caller frees it. LoadBmpMemory doesn't take it over,
// whether it succeeds or fails.
HGLOBAL ToGlobal(const Bytes& b) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(b.size()));
  std::memcpy(GlobalLock(h), b.data(), b.size());
  GlobalUnlock(h);
  return h;
}

class ImageTest : public win16::testing::SessionTest {
 protected:
  // True colour, so that every colour of a file survives on the screen.
  void SetUp() override { win16::display::Boot({640, 480, win16::display::Mode::Rgb24}); }
  BOOL LoadFile(CEImage& image, const Bytes& bytes) {
    // Built from a range because BMP data is full of zero bytes, at which a C string would end.
    std::string file(bytes.begin(), bytes.end());
    session.WriteFile("C:\\PIC.BMP", file);
    return image.LoadBmpFile("C:\\PIC.BMP");
  }
};

// The widths are chosen to be awkward: 13 pixels of 1 bit end inside the second byte, 9 pixels of
// 4 bits leave half a byte, and 5 pixels of 24 bits need one byte of padding.
TEST_F(ImageTest, BmpFilesOfEveryDepthRoundTripWithTheirPixels) {
  const BmpShape shapes[] = {
      {13, 5, 1, false}, {13, 5, 1, true}, {9, 4, 4, false}, {9, 4, 4, true},
      {7, 6, 8, false},  {7, 6, 8, true},  {5, 3, 24, false}, {5, 3, 24, true},
  };
  for (const BmpShape& s : shapes) {
    SCOPED_TRACE(std::to_string(s.bits) + (s.core ? " bits, core header" : " bits"));
    Picture expected = TestPicture(s.width, s.height, s.bits);
    CEImage image;
    ASSERT_TRUE(LoadFile(image, BuildBmp(s)));
    EXPECT_EQ(image.GetWidth(), s.width);
    EXPECT_EQ(image.GetHeight(), s.height);
    // The files leave the colours-used field at 0, which stands for the full table of the depth:
    // 2, 16 or 256. At 24 bits there is no table and the count stays 0.
    EXPECT_EQ(image.GetColorsUsed(), s.bits < 24 ? 1u << s.bits : 0u);
    EXPECT_EQ(PixelsOf(image).rgb, expected.rgb);

    Bytes stored = Stored(image);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(Get32(stored, 2), stored.size());
    // DecodeBmp insists on a 40-byte header, so this also shows that a file read with a core
    // header is stored with an info header.
    EXPECT_EQ(DecodeBmp(stored).rgb, expected.rgb);

    // A second image reads the stored bytes from memory, so the writer's output is checked by the
    // class's own reader as well as by DecodeBmp.
    CEImage again;
    HGLOBAL block = ToGlobal(stored);
    ASSERT_TRUE(again.LoadBmpMemory(block));
    EXPECT_EQ(GlobalFree(block), 0);  // still the caller's, and unlocked
    EXPECT_EQ(PixelsOf(again).rgb, expected.rgb);
  }
}

TEST_F(ImageTest, AnOs2FileGetsAnInfoHeaderAndAWidenedTable) {
  // 2 x 2, 1 bit, core header; colours black and (R 0x11, G 0x22, B 0x33);
  // top row 0 1, bottom row 1 0.
  const Bytes file = {
      'B', 'M', 0x22, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0,  // file header: size 34, bits at 32
      12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 1, 0,                 // core header: 2 x 2, 1 plane, 1 bit
      0x00, 0x00, 0x00, 0x33, 0x22, 0x11,                  // blue, green, red per entry
      0x80, 0, 0, 0,                                       // bottom row: 1 0
      0x40, 0, 0, 0,                                       // top row: 0 1
  };
  CEImage image;
  ASSERT_TRUE(LoadFile(image, file));
  const COLORREF other = RGB(0x11, 0x22, 0x33);
  // Row by row from the top: 0 1, then 1 0. The two rows differ, so a picture left upside down
  // would fail.
  EXPECT_EQ(PixelsOf(image).rgb, (std::vector<COLORREF>{0, other, other, 0}));
  // The DIB block begins with the info header, without a file header. It has to be locked for
  // reading and unlocked again at the end.
  auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(image.GetDIBBlock()));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->biSize, 40u);
  EXPECT_EQ(h->biClrUsed, 2u);
  // A core header has no image size field, so this value is computed on loading: two rows of 4
  // bytes.
  EXPECT_EQ(h->biSizeImage, 8u);
  // The table starts right behind the header. Its 3-byte entries have been spread to 4 bytes; left
  // packed, entry 1 would be read one byte off.
  auto* table = reinterpret_cast<const RGBQUAD*>(h + 1);
  EXPECT_EQ(table[1].rgbRed, 0x11);
  EXPECT_EQ(table[1].rgbBlue, 0x33);
  EXPECT_EQ(table[1].rgbReserved, 0);
  GlobalUnlock(image.GetDIBBlock());
}

TEST_F(ImageTest, MalformedFilesAreRefusedAndTheOldBitmapStays) {
  const Bytes good = BuildBmp({6, 4, 8, false});  // bits at 1078, 24 bytes of them
  // Each case spoils one property of a valid file. memoryToo is false where only the file path is
  // tried: the bits offset is the single such case.
  struct Case {
    const char* what;
    void (*spoil)(Bytes&);
    bool memoryToo;
  } cases[] = {
      {"second byte", [](Bytes& b) { b[1] = 'X'; }, true},
      {"header size", [](Bytes& b) { Put32(b, 14, 20); }, true},
      {"bit count 7", [](Bytes& b) { Put16(b, 28, 7); }, true},
      {"bit count 32", [](Bytes& b) { Put16(b, 28, 32); }, true},
      {"bit count 16 bits", [](Bytes& b) { Put16(b, 28, 0xFFFF); }, true},
      {"planes", [](Bytes& b) { Put16(b, 26, 3); }, true},
      {"width 0", [](Bytes& b) { Put32(b, 18, 0); }, true},
      {"negative height", [](Bytes& b) { Put32(b, 22, uint32_t(-4)); }, true},
      {"huge width", [](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); }, true},
      {"wider than the bits", [](Bytes& b) { Put32(b, 18, 600); }, true},
      {"taller than the bits", [](Bytes& b) { Put32(b, 22, 5000); }, true},
      {"more colours than 8 bits", [](Bytes& b) { Put32(b, 46, 257); }, true},
      {"colours past the end", [](Bytes& b) { Put32(b, 46, 255); b.resize(14 + 40 + 100); }, true},
      {"image size too small", [](Bytes& b) { Put32(b, 34, 10); }, true},
      {"image size past the end", [](Bytes& b) { Put32(b, 34, 0xFFFFFFF0); }, true},
      {"bits offset past the end", [](Bytes& b) { Put32(b, 10, 0xFFFFFF00); }, false},
      {"bits cut short", [](Bytes& b) { b.resize(b.size() - 5); }, true},
      {"header cut short", [](Bytes& b) { b.resize(30); }, true},
      {"compression 3", [](Bytes& b) { Put32(b, 30, 3); }, true},
      {"RLE4 with 8 bits", [](Bytes& b) { Put32(b, 30, BI_RLE4); }, true},
  };
  // The unspoiled file must load both ways first; otherwise a refusal below could have a cause
  // other than the spoiled field.
  CEImage image;
  ASSERT_TRUE(LoadFile(image, good));
  HGLOBAL goodBlock = ToGlobal(good);
  ASSERT_TRUE(image.LoadBmpMemory(goodBlock));
  GlobalFree(goodBlock);
  // A 3 x 3 picture replaces the 6 x 4 one, so a spoiled file that got through would change the
  // width.
  ASSERT_TRUE(LoadFile(image, BuildBmp({3, 3, 24, false})));
  const HBITMAP before = image.GetBitmap();
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the damage from adding up.
    Bytes bad = good;
    c.spoil(bad);
    EXPECT_FALSE(LoadFile(image, bad)) << c.what;
    EXPECT_EQ(image.GetBitmap(), before) << c.what;
    EXPECT_EQ(image.GetWidth(), 3) << c.what;
    // After a refused file load the bitmap is still there but the DIB block is gone, so one can't
    // be taken as a sign of the other.
    EXPECT_EQ(image.GetDIBBlock(), 0) << c.what;
    if (!c.memoryToo) continue;
    HGLOBAL block = ToGlobal(bad);
    EXPECT_FALSE(image.LoadBmpMemory(block)) << c.what;
    // The block must still be valid and unlocked after a refusal too.
    EXPECT_EQ(GlobalFree(block), 0) << c.what;
    EXPECT_EQ(image.GetBitmap(), before) << c.what;
  }
  EXPECT_FALSE(image.LoadBmpFile("C:\\MISSING.BMP"));
  EXPECT_EQ(image.GetBitmap(), before);
  // A core header is refused in memory, whose images always have 40 bytes.
  HGLOBAL core = ToGlobal(BuildBmp({4, 4, 4, true}));
  EXPECT_FALSE(image.LoadBmpMemory(core));
  GlobalFree(core);
}

TEST_F(ImageTest, ImagesWithoutAColourTableDrawWithTheDefaultPalette) {
  CEImage image;
  ASSERT_TRUE(LoadFile(image, BuildBmp({4, 4, 24, false})));
  EXPECT_EQ(image.GetColorsUsed(), 0u);
  // The palette returned is the caller's to delete, hence the DeleteObject after each use.
  HPALETTE palette = image.CreateDIBPalette();
  WORD entries = 0;
  // For a palette, GetObject writes just a WORD, the number of entries.
  GetObject(palette, sizeof entries, &entries);
  WORD stock = 0;
  GetObject(GetStockObject(DEFAULT_PALETTE), sizeof stock, &stock);
  EXPECT_EQ(entries, stock);
  DeleteObject(palette);

  ASSERT_TRUE(LoadFile(image, BuildBmp({4, 4, 4, false})));
  palette = image.CreateDIBPalette();
  GetObject(palette, sizeof entries, &entries);
  EXPECT_EQ(entries, 16);
  PALETTEENTRY e{};
  GetPaletteEntries(palette, 3, 1, &e);
  // Entry 3 is (111, 222, 15). Red and blue differ, so a table copied without swapping its
  // blue-first order would fail.
  EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), PaletteColour(3));
  DeleteObject(palette);
}

TEST_F(ImageTest, LoadsABitmapResourceOfTheProgram) {
  HINSTANCE module = LoadLibrary(session.InstallModule("FOUNDRES.DLL", "C:\\KINO").c_str());
  // Win16 reports a failed LoadLibrary as a small error number instead of 0, so a plain test for
  // non-zero wouldn't do.
  ASSERT_GT(module, 32);
  // LoadResource looks in the current resource module, so this must come before it. It is reset
  // before FreeLibrary, so that no later lookup uses the unloaded module.
  AfxSetResourceHandle(module);
  CEImage image;
  EXPECT_TRUE(image.LoadResource(1));
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_EQ(image.GetHeight(), 2);
  // Index i is red i*16, green 255-i*16, blue i*8; the top row starts with 1.
  EXPECT_EQ(GetPixel(image.GetMemoryDC(), 0, 0), RGB(16, 239, 8));
  // Index 8: red 8 * 16 = 128, green 255 - 128 = 127, blue 8 * 8 = 64.
  EXPECT_EQ(GetPixel(image.GetMemoryDC(), 3, 1), RGB(128, 127, 64));
  EXPECT_FALSE(image.LoadResource(99));
  // Unlike a refused BMP file, a missing resource leaves the image empty.
  EXPECT_EQ(image.GetBitmap(), 0);
  AfxSetResourceHandle(0);
  FreeLibrary(module);
}

// A blank image filled with one colour, with a few pixels set.
void Fill(CEImage& image, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  // RECT has 16-bit coordinates here, hence the casts. FillRect leaves out the right and bottom
  // edges, so width and height cover exactly the whole image.
  RECT all{0, 0, int16_t(image.GetWidth()), int16_t(image.GetHeight())};
  FillRect(image.GetMemoryDC(), &all, brush);
  DeleteObject(brush);
}

constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
                   kGreen = RGB(0, 255, 0);

TEST_F(ImageTest, TransparentDrawingLeavesTheTargetWhereTheImageIsWhite) {
  CEImage picture(8, 8, FALSE), target(12, 12, FALSE);
  Fill(picture, kWhite);
  SetPixel(picture.GetMemoryDC(), 2, 3, kRed);
  SetPixel(picture.GetMemoryDC(), 5, 5, kGreen);
  Fill(target, kBlue);
  picture.SetTransparent(TRUE);
  // Drawn at (2, 2), the red pixel (2, 3) lands at (4, 5) and the green (5, 5) at (7, 7). The
  // image covers 2 to 9 in both directions: (2, 2) and (9, 9) are its white corners, (11, 11) lies
  // outside it.
  EXPECT_TRUE(picture.DrawToImage(target, 2, 2));
  HDC t = target.GetMemoryDC();
  EXPECT_EQ(GetPixel(t, 4, 5), kRed);
  EXPECT_EQ(GetPixel(t, 7, 7), kGreen);
  EXPECT_EQ(GetPixel(t, 2, 2), kBlue);
  EXPECT_EQ(GetPixel(t, 9, 9), kBlue);
  EXPECT_EQ(GetPixel(t, 11, 11), kBlue);

  // Stretched to twice the size.
  Fill(target, kBlue);
  // The red pixel (2, 3) now covers x 4 to 5 and y 6 to 7; both of its outer corners are checked.
  // The drawing is wider than the 12 x 12 target and gets cut there.
  EXPECT_TRUE(picture.StretchDraw(t, 0, 0, 16, 16));
  EXPECT_EQ(GetPixel(t, 4, 6), kRed);
  EXPECT_EQ(GetPixel(t, 5, 7), kRed);
  EXPECT_EQ(GetPixel(t, 0, 0), kBlue);

  // Opaque, the white comes along.
  picture.SetTransparent(FALSE);
  EXPECT_TRUE(picture.DrawToImage(target, 0, 0));
  EXPECT_EQ(GetPixel(t, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(t, 2, 3), kRed);
}

TEST_F(ImageTest, DrawCenteredClipsToTheRectangle) {
  CEImage picture(100, 50, FALSE), target(60, 60, FALSE);
  Fill(picture, kWhite);
  SetPixel(picture.GetMemoryDC(), 20, 0, kRed);     // lands at (0, 5)
  SetPixel(picture.GetMemoryDC(), 79, 49, kGreen);  // lands at (59, 54)
  SetPixel(picture.GetMemoryDC(), 19, 10, kRed);    // left of what is copied
  Fill(target, kBlue);
  // The offsets are (60 - 100) / 2 = -20 across and (60 - 50) / 2 = 5 down. Picture columns 20 to
  // 79 are visible, and target rows 0 to 4 and 55 to 59 keep their blue. Picture pixel (19, 10)
  // would land at x = -1, so (0, 15) shows its white neighbour.
  EXPECT_TRUE(picture.DrawCenteredToImage(target));
  HDC t = target.GetMemoryDC();
  EXPECT_EQ(GetPixel(t, 0, 5), kRed);
  EXPECT_EQ(GetPixel(t, 59, 54), kGreen);
  EXPECT_EQ(GetPixel(t, 0, 15), kWhite);
  EXPECT_EQ(GetPixel(t, 0, 4), kBlue);
  EXPECT_EQ(GetPixel(t, 30, 55), kBlue);
}

TEST_F(ImageTest, PlacementCentresAndFitsWithoutDividingByZero) {
  struct Case {
    int width, height;
    // Centring keeps the size but cuts it to the area; fitting shrinks in proportion and doesn't
    // enlarge. 100 x 400 in a square of 100 becomes 25 x 100, with left (100 - 25) / 2 = 37. The
    // 50 x 20 image fits already, so both results agree: left 10 + (100 - 50) / 2 = 35, top 10 +
    // (100 - 20) / 2 = 50.
    RECT area, centred, fitted;
  } cases[] = {
      {200, 100, {0, 0, 100, 100}, {0, 0, 100, 100}, {0, 25, 100, 75}},
      {50, 20, {10, 10, 110, 110}, {35, 50, 85, 70}, {35, 50, 85, 70}},
      {100, 400, {0, 0, 100, 100}, {0, 0, 100, 100}, {37, 0, 62, 100}},
      {1, 1000, {0, 0, 100, 100}, {49, 0, 50, 100}, {50, 0, 50, 100}},  // ratio truncates to 0
      {1000, 1, {0, 0, 100, 100}, {0, 49, 100, 50}, {0, 50, 100, 50}},
      {10, 10, {5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}},               // empty area
      {0, 0, {0, 0, 100, 100}, {50, 50, 50, 50}, {50, 50, 50, 50}},     // empty image
  };
  for (const Case& c : cases) {
    CEImage image;
    // Placement needs only a size, so a monochrome bitmap without pixel data is enough. Width 0
    // attaches nothing and tests the empty image.
    if (c.width) image.Attach(CreateBitmap(c.width, c.height, 1, 1, nullptr));
    RECT out{};
    image.CenterInRect(c.area, out);
    // The edges are compared as vectors, so that a failure prints all four.
    EXPECT_EQ((std::vector<int>{out.left, out.top, out.right, out.bottom}),
              (std::vector<int>{c.centred.left, c.centred.top, c.centred.right, c.centred.bottom}))
        << c.width << "x" << c.height;
    image.FitInRect(c.area, out);
    EXPECT_EQ((std::vector<int>{out.left, out.top, out.right, out.bottom}),
              (std::vector<int>{c.fitted.left, c.fitted.top, c.fitted.right, c.fitted.bottom}))
        << c.width << "x" << c.height;
  }
}

TEST_F(ImageTest, ResizeKeepsThePictureAndAttachDetachHandOver) {
  CEImage image(4, 4, FALSE);
  Fill(image, kBlue);
  SetPixel(image.GetMemoryDC(), 0, 0, kRed);
  EXPECT_TRUE(image.Resize(4, 4, FALSE, FALSE));  // unchanged: nothing happens
  HBITMAP same = image.GetBitmap();
  EXPECT_TRUE(image.Resize(4, 4, FALSE, TRUE));
  EXPECT_EQ(image.GetBitmap(), same);
  // With the last argument FALSE the old pixels keep their places: red stays the single pixel (0,
  // 0).
  EXPECT_TRUE(image.Resize(8, 6, FALSE, FALSE));
  EXPECT_EQ(image.GetWidth(), 8);
  EXPECT_EQ(GetPixel(image.GetMemoryDC(), 0, 0), kRed);
  EXPECT_EQ(GetPixel(image.GetMemoryDC(), 3, 3), kBlue);
  // With TRUE the picture is stretched. From 8 x 6 to 16 x 12 the red pixel doubles and reaches
  // (1, 1).
  EXPECT_TRUE(image.Resize(16, 12, FALSE, TRUE));
  EXPECT_EQ(GetPixel(image.GetMemoryDC(), 1, 1), kRed);

  // Detach gives the bitmap away and leaves the image without bitmap or DC; the same handle can
  // then be attached to another image.
  HBITMAP bitmap = image.Detach();
  EXPECT_NE(bitmap, 0);
  EXPECT_EQ(image.GetBitmap(), 0);
  EXPECT_EQ(image.GetMemoryDC(), 0);
  EXPECT_EQ(image.Draw(image.GetMemoryDC(), 0, 0), FALSE);
  CEImage other;
  EXPECT_TRUE(other.Attach(bitmap));
  EXPECT_EQ(other.GetWidth(), 16);
  // Attaching 0 reports failure, yet it also drops the bitmap held before: the width falls from 16
  // to 0.
  EXPECT_FALSE(other.Attach(0));
  EXPECT_EQ(other.GetWidth(), 0);

  // Non-zero start values show that a failed store clears both outputs, so a caller can't mistake
  // old contents for a result.
  HGLOBAL block = HGLOBAL(1);
  DWORD size = 1;
  EXPECT_FALSE(other.StoreAsBmpMemory(&block, &size));  // nothing to store
  EXPECT_EQ(block, 0);
  EXPECT_EQ(size, 0u);
}

}  // namespace
