// Device-independent bitmaps: headers (core and info), colour tables with
// RGB or palette-index colours, 1/4/8/24 bits, RLE4 and RLE8, bottom-up
// rows; conversion to and from device bitmaps and drawing them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "gdi_internal.h"

namespace win16::gdi {
namespace {

// DIB rows are padded to a multiple of four bytes. Ten 24-bit pixels need 240 bits: (240 + 31) /
// 32 = 8 words, or 32 bytes. The division has to come before the multiplication by 4.
size_t DibRowBytes(int32_t w, int bits) { return size_t((int64_t(w) * bits + 31) / 32 * 4); }

// RLE-compressed rows into width x height indices, bottom row first.
void DecodeRle(const BYTE* p, size_t size, bool four, int32_t w, int32_t h, std::vector<uint32_t>& out) {
  // Starting from zeros gives index 0 to pixels the data never reaches: those skipped by a delta,
  // cut off by an early end of line, or lost to truncated data.
  out.assign(size_t(w) * size_t(h), 0);
  int32_t x = 0, y = 0;
  size_t i = 0;
  // Pixels beyond the right edge are dropped but still advance x. A run that is too long therefore
  // never wraps into the next row; only the end-of-line and delta codes change y.
  auto put = [&](uint32_t v) {
    if (x < w && y < h) out[size_t(y) * size_t(w) + size_t(x)] = v;
    ++x;
  };
  while (i + 1 < size + 1 && y < h) {
    // Codes come in pairs of bytes, so a lone last byte ends the decoding.
    if (i + 2 > size) break;
    BYTE n = p[i], v = p[i + 1];
    i += 2;
    if (n) {
      // An encoded run repeats v n times. In RLE4 the two nibbles of v alternate, high one first:
      // n = 5 with v = 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < n; ++k) put(four ? (k % 2 ? v & 15 : v >> 4) : v);
      continue;
    }
    // With a zero count the second byte is a code: 0 ends the row, 1 ends the bitmap, 2 is a
    // delta, and 3 to 255 is the number of literal pixels that follow.
    if (v == 0) {
      x = 0;
      ++y;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      if (i + 2 > size) break;
      // The offsets are unsigned bytes, so a delta moves only right and towards later rows, which
      // lie higher in the picture.
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {
      // Five RLE4 literals fill three bytes, the last low nibble being unused.
      size_t bytes = four ? (size_t(v) + 1) / 2 : v;
      if (i + bytes > size) break;
      for (int k = 0; k < v; ++k) put(four ? (k % 2 ? p[i + size_t(k / 2)] & 15 : p[i + size_t(k / 2)] >> 4) : p[i + size_t(k)]);
      // Literal runs are padded to an even length, so those three bytes advance i by 4. Without
      // the rounding, the padding byte would be read as the next count.
      i += (bytes + 1) & ~size_t(1);
    }
  }
}

// A DIB's pixels as a surface of the destination format, top row first;
// rows of scans outside [first, first + count) are left 0.
struct DibPixels {
  Surface surf;
  int32_t firstRow = 0, endRow = 0;  // rows (top first) that hold data
};

// Uncompressed rows of colour-table indices straight into device pixels:
// scans rows, stored bottom first when the DIB is bottom-up.
template <class T>
void IndexRowsToSurface(const DibInfo& d, const BYTE* p, int32_t scans, int32_t top,
                        const std::array<uint32_t, 256>& lut, Surface& out) {
  // T has to match the surface's pixel size, uint32_t for wide surfaces and uint8_t otherwise;
  // DibToSurface picks it with Wide(). The table has 256 entries, so any byte from the data is a
  // valid index.
  const size_t rb = DibRowBytes(d.width, d.bitCount);
  // Byte pixels whose table maps every index to itself are copied.
  bool identity = sizeof(T) == 1 && d.bitCount == 8;
  for (size_t i = 0; identity && i < lut.size(); ++i) identity = lut[i] == i;
  // Whole bytes through small tables: four pixels per nibble of a 1-bit
  // row; two per byte of a 4-bit row, once the bitmap is large enough to
  // pay for the table.
  T quads[16][4];
  // The highest bit of the nibble is the leftmost pixel: v = 1010 in binary yields lut[1], lut[0],
  // lut[1], lut[0].
  if (d.bitCount == 1)
    for (unsigned v = 0; v < 16; ++v)
      for (unsigned k = 0; k < 4; ++k) quads[v][k] = T(lut[(v >> (3 - k)) & 1]);
  T pairs[256][2];
  const bool paired = d.bitCount == 4 && int64_t(d.width) * scans >= 2048;
  // The pairs array stays uninitialised when paired is false, so it may be read only under that
  // flag. A 64 x 32 bitmap, 2048 pixels, is just large enough.
  if (paired)
    for (unsigned v = 0; v < 256; ++v) {
      pairs[v][0] = T(lut[v >> 4]);
      pairs[v][1] = T(lut[v & 15]);
    }
  uint64_t lastGroup = 0;
  // Points at the sixteen pixels last written to the output and carries over from row to row. Null
  // means there is no earlier group; lastGroup alone cannot say so, since 0 is a possible group.
  const T* lastOut = nullptr;
  for (int32_t r = 0; r < scans; ++r) {
    // The count is over the rows supplied, not the DIB's height. For ten bottom-up rows, output
    // row 0 reads stored row 9.
    const BYTE* in = p + size_t(d.height > 0 ? scans - 1 - r : r) * rb;
    T* o = out.RowOf<T>(top + r);
    int32_t x = 0;
    switch (d.bitCount) {
      case 1:
        // A byte at a time: eight pixels, the leftmost in the top bit.
        for (; x + 8 <= d.width; x += 8) {
          const unsigned b = in[x / 8];
          std::memcpy(o + x, quads[b >> 4], sizeof quads[0]);
          std::memcpy(o + x + 4, quads[b & 15], sizeof quads[0]);
        }
        // The last one to seven pixels of a width that is not a multiple of 8.
        for (; x < d.width; ++x) o[x] = T(lut[(in[x / 8] >> (7 - x % 8)) & 1]);
        break;
      case 4:
        if (paired) {
          // Counts only bytes with both nibbles in use. A width of 5 gives 2 bytes, x resumes at
          // 4, and the fifth pixel falls to the odd-width line below.
          const size_t bytes = size_t(d.width) / 2;
          size_t j = 0;
          // Eight bytes like the eight before (flat areas) give the same
          // sixteen pixels.
          for (; j + 8 <= bytes; j += 8) {
            uint64_t group;
            std::memcpy(&group, in + j, 8);
            if (lastOut && group == lastGroup) {
              std::memcpy(o + 2 * j, lastOut, 16 * sizeof(T));
            } else {
              for (size_t k = j; k < j + 8; ++k) std::memcpy(o + 2 * k, pairs[in[k]], sizeof pairs[0]);
              lastGroup = group;
            }
            lastOut = o + 2 * j;
          }
          for (; j < bytes; ++j) std::memcpy(o + 2 * j, pairs[in[j]], sizeof pairs[0]);
          x = int32_t(2 * bytes);
        }
        // After the paired path at most one pixel is left, so this loop does its work for small
        // bitmaps only.
        for (; x + 2 <= d.width; x += 2) {
          const unsigned b = in[x / 2];
          o[x] = T(lut[b >> 4]);
          o[x + 1] = T(lut[b & 15]);
        }
        // An odd width leaves its last pixel in the high nibble.
        if (x < d.width) o[x] = T(lut[in[x / 2] >> 4]);
        break;
      default:
        if (identity) {
          std::memcpy(o, in, size_t(d.width));
          break;
        }
        for (; x < d.width; ++x) o[x] = T(lut[in[x]]);
        break;
    }
  }
}

// Yields a surface of the DIB's full height even when only some scans are supplied; firstRow and
// endRow tell callers which rows hold data. Uncompressed indexed pixels go straight to the
// surface, while RLE and 24-bit data pass through DecodeDib first. A null dc is allowed and means
// no palette.
bool DibToSurface(DcObj* dc, PixelFormat f, const DibInfo& d, const void* bits, int32_t firstScan, int32_t scans,
                  UINT usage, DibPixels* out) {
  int32_t h = d.height < 0 ? -d.height : d.height;
  bool bottomUp = d.height > 0;
  std::vector<uint32_t> idx;
  // RLE data has no fixed row size, so it cannot be entered at a given scan. The whole bitmap is
  // decoded and the requested range is ignored.
  if (d.compression != BI_RGB) {
    firstScan = 0;
    scans = h;
  }
  // Limits the count to the scans that exist. With h = 100, starting at 90 and asking for 20 gives
  // 10; starting at 120 gives none.
  scans = std::clamp(scans, 0, h - std::clamp(firstScan, 0, h));
  if (!bits) return false;
  const bool direct = d.compression == BI_RGB && d.bitCount <= 8;
  if (!direct && !DecodeDib(d, bits, scans, &idx)) return false;
  std::vector<uint32_t> map = DibColorMap(dc, f, d, usage);
  PaletteObj* pal = dc ? DcPalette(*dc) : nullptr;
  out->surf = Surface(d.width, h, f, 0);
  std::unordered_map<uint32_t, uint32_t> cache;
  // idx holds scans [firstScan, firstScan + scans) top row first.
  int32_t top = bottomUp ? h - (firstScan + scans) : firstScan;
  // Scan 0 of a bottom-up DIB is its lowest row. With h = 100, the first ten scans land in rows 90
  // to 99, whereas in a top-down DIB they land in rows 0 to 9.
  out->firstRow = top;
  out->endRow = top + scans;
  if (direct) {
    // Indices past the colour table give 0.
    std::array<uint32_t, 256> lut{};
    for (size_t i = 0; i < map.size() && i < lut.size(); ++i) lut[i] = map[i];
    // The surface's pixel size decides the template type; the wrong one would write rows of the
    // wrong length.
    if (out->surf.Wide())
      IndexRowsToSurface<uint32_t>(d, static_cast<const BYTE*>(bits), scans, top, lut, out->surf);
    else
      IndexRowsToSurface<uint8_t>(d, static_cast<const BYTE*>(bits), scans, top, lut, out->surf);
    return true;
  }
  // Only RLE4 and RLE8 bitmaps get here, as uncompressed indexed ones have already returned.
  if (d.bitCount != 24) {
    // Colour-table indices: one look-up table for the whole bitmap.
    std::array<uint32_t, 256> lut{};
    for (size_t i = 0; i < map.size() && i < lut.size(); ++i) lut[i] = map[i];
    for (int32_t r = 0; r < scans; ++r) {
      const int32_t y = top + r;
      const uint32_t* in = idx.data() + size_t(r) * size_t(d.width);
      if (out->surf.Wide()) {
        uint32_t* o = out->surf.Row32(y);
        for (int32_t x = 0; x < d.width; ++x) o[x] = in[x] < map.size() ? lut[in[x]] : 0;
      } else {
        uint8_t* o = out->surf.Row8(y);
        for (int32_t x = 0; x < d.width; ++x) o[x] = uint8_t(in[x] < map.size() ? lut[in[x]] : 0);
      }
    }
    return true;
  }
  for (int32_t r = 0; r < scans; ++r) {
    const int32_t y = top + r;
    const uint32_t* in = idx.data() + size_t(r) * size_t(d.width);
    for (int32_t x = 0; x < d.width; ++x) {
      uint32_t v = in[x];
      if (d.bitCount == 24) {
        // The colour match runs once per distinct 24-bit value; repeats come from the cache.
        // DecodeDib puts red in bits 16 to 23 and blue in the low byte, hence the shifts below.
        auto it = cache.find(v);
        if (it == cache.end())
          it = cache.emplace(v, PhysicalColorFor(f, pal, PALETTERGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v)))).first;
        out->surf.Set(x, y, it->second);
      } else {
        out->surf.Set(x, y, v < map.size() ? map[v] : 0);
      }
    }
  }
  return true;
}

// DIB values GetDIBits found for physical values below 256, and what they
// were found under.
struct KnownValues {
  PixelFormat format = PixelFormat::Mono;
  // No bitmap has -1 bits, so the first GetDIBitsImpl call on a thread finds a mismatch and fills
  // in the key.
  int bitCount = -1;
  UINT usage = 0;
  int colours = -1;
  // Palettes are kept as copies and compared by content, so changing a palette in place is noticed
  // as well as switching to another.
  std::vector<PALETTEENTRY> entries;
  std::vector<BYTE> physical;
  std::vector<PALETTEENTRY> table;
  std::array<PALETTEENTRY, 256> system{};
  std::array<uint32_t, 256> known{};
  // Needed beside the values, because 0 is a legitimate DIB value and could not stand for "not
  // looked up yet".
  std::array<bool, 256> isKnown{};
};

bool SameEntries(const PALETTEENTRY* a, size_t na, const PALETTEENTRY* b, size_t nb) {
  // The length test comes first, and empty arrays skip memcmp, since an empty vector's data
  // pointer may be null.
  return na == nb && (na == 0 || std::memcmp(a, b, na * sizeof *a) == 0);
}

KnownValues& KeptValues() {
  // One instance per thread needs no lock and outlives the call, so repeated reads of similar
  // bitmaps start with the values already found.
  static thread_local KnownValues kept;
  return kept;
}

// The colour table GetDIBits writes for a device format and a bit count,
// and the DIB value of each physical pixel.
struct OutTable {
  std::vector<RGBQUAD> colors;
  std::vector<WORD> indices;  // DIB_PAL_COLORS
};

}  // namespace

// Palette-index tables hold 16-bit words. Colour tables hold three bytes per entry after a core
// header and four otherwise, so 256 colours take 512, 768 or 1024 bytes.
size_t DibInfo::TableBytes(UINT usage) const {
  if (usage == DIB_PAL_COLORS) return size_t(colors) * 2;
  return size_t(colors) * (core ? 3 : 4);
}

// Reads the header alone. The table pointer refers into the caller's memory, so info must stay
// valid while d is in use. Fields may already be filled in when the result is false, so d counts
// only after true.
bool ParseDib(const BITMAPINFO* info, DibInfo* d) {
  if (!info) return false;
  DWORD size = info->bmiHeader.biSize;
  // Both header kinds begin with their size, which makes this field readable before the kind is
  // known.
  if (size == sizeof(BITMAPCOREHEADER)) {
    const auto* c = reinterpret_cast<const BITMAPCOREHEADER*>(info);
    d->core = true;
    d->width = c->bcWidth;
    d->height = c->bcHeight;
    d->bitCount = c->bcBitCount;
    d->compression = BI_RGB;
    d->colors = d->bitCount <= 8 ? 1 << d->bitCount : 0;
  } else if (size >= sizeof(BITMAPINFOHEADER)) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    d->core = false;
    d->width = h.biWidth;
    d->height = h.biHeight;
    d->bitCount = h.biBitCount;
    d->compression = h.biCompression;
    d->sizeImage = h.biSizeImage;
    // A biClrUsed of 0 means a full table, such as 16 entries at 4 bits. Larger counts are cut to
    // what the bits can address on the next line: 300 at 8 bits becomes 256.
    d->colors = h.biClrUsed ? int(h.biClrUsed) : d->bitCount <= 8 ? 1 << d->bitCount : 0;
    if (d->bitCount <= 8 && d->colors > (1 << d->bitCount)) d->colors = 1 << d->bitCount;
    if (d->bitCount == 24) d->colors = 0;
  } else {
    return false;
  }
  d->headerSize = size;
  d->table = reinterpret_cast<const BYTE*>(info) + size;
  if (d->bitCount != 1 && d->bitCount != 4 && d->bitCount != 8 && d->bitCount != 24) return false;
  if (d->compression == BI_RLE8 && d->bitCount != 8) return false;
  if (d->compression == BI_RLE4 && d->bitCount != 4) return false;
  // BI_RGB, BI_RLE8 and BI_RLE4 are 0, 1 and 2, so this refuses every other compression.
  if (d->compression > BI_RLE4) return false;
  // A negative height marks a top-down DIB and is allowed. The 32767 limits keep width times
  // height, about 1.07 billion at most, within 32 bits, and mean that negating the height cannot
  // overflow.
  if (d->width <= 0 || d->height == 0 || d->width > 32767 || d->height > 32767 || d->height < -32767) return false;
  return true;
}

// Adds header, table and pixels, or returns 0 for a header ParseDib refuses. A 10 x 10 8-bit DIB
// with a 40-byte header and a full RGB table takes 40 + 1024 + 12 * 10 = 1184 bytes. Compressed
// pixels have no computable size, so biSizeImage is taken as it stands.
size_t PackedDibSize(const BYTE* dib, UINT usage) {
  DibInfo d;
  if (!ParseDib(reinterpret_cast<const BITMAPINFO*>(dib), &d)) return 0;
  size_t bits = d.compression != BI_RGB && !d.core
                    ? reinterpret_cast<const BITMAPINFOHEADER*>(dib)->biSizeImage
                    : DibRowBytes(d.width, d.bitCount) * size_t(d.height < 0 ? -d.height : d.height);
  return d.headerSize + d.TableBytes(usage) + bits;
}

// Writes one value per pixel, top row first: a table index, or a packed colour at 24 bits. For RLE
// data the row count is ignored and the full height comes out, which is why DibToSurface sets its
// count to h beforehand.
bool DecodeDib(const DibInfo& d, const void* bits, int rows, std::vector<uint32_t>* out) {
  if (!bits || rows < 0) return false;
  const BYTE* p = static_cast<const BYTE*>(bits);
  int32_t h = d.height < 0 ? -d.height : d.height;
  if (d.compression != BI_RGB) {
    std::vector<uint32_t> bottomFirst;
    // Without a size the end-of-bitmap mark ends the data.
    DecodeRle(p, d.sizeImage ? d.sizeImage : SIZE_MAX / 4, d.compression == BI_RLE4, d.width, h, bottomFirst);
    out->assign(size_t(d.width) * size_t(h), 0);
    // DecodeRle delivers the bottom row first, so the rows are turned over: with h = 3, row 0 goes
    // to row 2.
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(out->data() + size_t(h - 1 - y) * size_t(d.width), bottomFirst.data() + size_t(y) * size_t(d.width),
                  size_t(d.width) * 4);
    return true;
  }
  size_t rb = DibRowBytes(d.width, d.bitCount);
  out->assign(size_t(d.width) * size_t(rows), 0);
  for (int r = 0; r < rows; ++r) {
    // Stored rows go bottom first for bottom-up DIBs; out is top first.
    int stored = d.height > 0 ? rows - 1 - r : r;
    const BYTE* in = p + size_t(stored) * rb;
    uint32_t* o = out->data() + size_t(r) * size_t(d.width);
    for (int32_t x = 0; x < d.width; ++x) {
      switch (d.bitCount) {
        // The leftmost pixel is the highest bit, so pixel 0 is shifted down by 7 and pixel 7 by 0.
        // In the 4-bit case even pixels take the high nibble.
        case 1: o[x] = (in[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: o[x] = (in[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
        case 8: o[x] = in[x]; break;
        // Stored as blue, green, red; the packed value has blue in its low byte.
        case 24: o[x] = uint32_t(in[3 * x]) | uint32_t(in[3 * x + 1]) << 8 | uint32_t(in[3 * x + 2]) << 16; break;
      }
    }
  }
  return true;
}

// Entry i is the device pixel for DIB index i. The map holds d.colors entries, so it may be
// shorter than the bit count allows, and it is empty for 24-bit DIBs.
std::vector<uint32_t> DibColorMap(DcObj* dc, PixelFormat f, const DibInfo& d, UINT usage) {
  std::vector<uint32_t> map;
  PaletteObj* pal = dc ? DcPalette(*dc) : nullptr;
  for (int i = 0; i < d.colors; ++i) {
    if (usage == DIB_PAL_COLORS) {
      WORD k;
      // Here the table holds indices into the DC's palette instead of colours. They are copied out
      // because the table may be unaligned.
      std::memcpy(&k, d.table + 2 * i, 2);
      map.push_back(PhysicalColorFor(f, pal, PALETTEINDEX(k)));
    } else {
      const BYTE* e = d.table + size_t(i) * (d.core ? 3 : 4);
      map.push_back(PhysicalColorFor(f, pal, PALETTERGB(e[2], e[1], e[0])));
    }
  }
  return map;
}

// ---- Exported implementations ----------------------------------------------

int SetDIBitsImpl(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                  UINT usage) {
  // May be null: DibToSurface then works without a palette, so a missing DC does not fail the
  // call.
  DcObj* dc = FindDc(hdc);
  auto* bm = Find<BitmapObj>(hbm, ObjectType::Bitmap);
  DibInfo d;
  // Stock bitmaps are shared, so writing to them is refused.
  if (!bm || bm->stock || !bits || !ParseDib(info, &d)) return 0;
  DibPixels px;
  // Converting to the bitmap's own format is what allows plain byte copies of the rows below.
  if (!DibToSurface(dc, bm->surf.format, d, bits, int32_t(start), int32_t(lines), usage, &px)) return 0;
  int32_t h = px.surf.height;
  // Scan s of the DIB is row h - 1 - s of the bitmap (bottom-up).
  for (int32_t r = px.firstRow; r < px.endRow; ++r) {
    // An 80-row DIB on a 100-row bitmap puts its row 0 at row 20. A top-down DIB is lined up at
    // the top instead, by the next line.
    int32_t y = bm->surf.height - h + r;  // the bottoms line up when heights differ
    if (d.height < 0) y = r;
    if (y < 0 || y >= bm->surf.height) continue;
    int32_t w = std::min(px.surf.width, bm->surf.width);
    // Row8 serves as a byte address here, and PixelBytes scales the length, so wide formats are
    // copied in full too.
    std::memcpy(bm->surf.Row8(y), px.surf.Row8(r), size_t(w) * px.surf.PixelBytes());
  }
  // Counts the scans converted, including rows that fell outside the bitmap.
  return px.endRow - px.firstRow;
}

// The header sets the size of the new bitmap, while info describes the pixels that initialise it.
// The bitmap's format follows hdc, or is monochrome without one, and never the header's bit count.
HBITMAP CreateDIBitmapImpl(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                           const BITMAPINFO* info, UINT usage) {
  DibInfo d;
  if (!header || !ParseDib(reinterpret_cast<const BITMAPINFO*>(header), &d)) return 0;
  int32_t h = d.height < 0 ? -d.height : d.height;
  HBITMAP hb = hdc ? ::CreateCompatibleBitmap(hdc, d.width, h) : ::CreateBitmap(d.width, h, 1, 1, nullptr);
  // The result is not checked: when the pixels cannot be set, the caller still gets the bitmap.
  if (hb && (init & CBM_INIT) && bits && info) SetDIBitsImpl(hdc, hb, 0, UINT(h), bits, info, usage);
  return hb;
}

int GetDIBitsImpl(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  DcObj* dc = FindDc(hdc);
  auto* bm = Find<BitmapObj>(hbm, ObjectType::Bitmap);
  // Core headers are shorter than BITMAPINFOHEADER and are refused, since the code below writes
  // the longer header's fields.
  if (!bm || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  const Surface& s = bm->surf;
  PixelFormat f = s.format;
  // A bit count of 0 asks for the bitmap's own depth. Without a buffer this is a pure query that
  // fills in the header and returns before any colour table is written. With one, the call goes on
  // at the chosen depth.
  if (h.biBitCount == 0) {
    h.biBitCount = WORD(f == PixelFormat::Mono ? 1 : f == PixelFormat::Planar4 ? 4 : f == PixelFormat::Index8 ? 8 : 24);
    if (!bits) {
      h.biWidth = s.width;
      h.biHeight = s.height;
      h.biPlanes = 1;
      h.biCompression = BI_RGB;
      h.biSizeImage = DWORD(DibRowBytes(s.width, h.biBitCount) * size_t(s.height));
      return s.height;
    }
  }
  int bc = h.biBitCount;
  if ((bc != 1 && bc != 4 && bc != 8 && bc != 24)) return 0;
  // Width, height and image size are written from the bitmap, replacing what the caller put there.
  // The size covers the whole bitmap even when fewer scans are requested.
  h.biWidth = s.width;
  h.biHeight = s.height;
  h.biPlanes = 1;
  h.biCompression = BI_RGB;
  h.biSizeImage = DWORD(DibRowBytes(s.width, bc) * size_t(s.height));
  // Zero stands for a full table, so the caller needs room for all 1 << bc entries after the
  // header: 64 bytes of RGB entries at 4 bits.
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  int n = bc <= 8 ? 1 << bc : 0;
  // The colour table: the device's own colours where the bit count holds
  // them, else the nearest of a standard set.
  std::vector<PALETTEENTRY> table;
  // A palette is needed even without a DC, because its contents are part of the key for the kept
  // values.
  PaletteObj* pal = dc ? DcPalette(*dc) : Find<PaletteObj>(Stock(DEFAULT_PALETTE), ObjectType::Palette);
  if (n) {
    if (usage == DIB_PAL_COLORS) {
      // Filled up to n entries first, since a palette may be shorter and the nearest-colour search
      // is told to look at n of them.
      table.assign(size_t(n), PALETTEENTRY{0, 0, 0, 0});
      std::copy_n(pal->entries.begin(), std::min(pal->entries.size(), size_t(n)), table.begin());
    } else if (n == 2) {
      table = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (n == 16) {
      table.assign(VgaColors(), VgaColors() + 16);
    } else {
      const auto& sys = SystemPalette();
      table.assign(sys.begin(), sys.end());
    }
    BYTE* t = reinterpret_cast<BYTE*>(info) + h.biSize;
    for (int i = 0; i < n; ++i) {
      if (usage == DIB_PAL_COLORS) {
        // The table written is simply 0, 1, 2 and so on, so each DIB value is itself an index into
        // the DC's palette.
        WORD k = WORD(i);
        std::memcpy(t + 2 * i, &k, 2);
      } else {
        RGBQUAD q{table[size_t(i)].peBlue, table[size_t(i)].peGreen, table[size_t(i)].peRed, 0};
        std::memcpy(t + 4 * i, &q, 4);
      }
    }
  }
  // Without a buffer, the header and colour table are the result.
  if (!bits) return s.height;
  // Device value to DIB value.
  bool direct = (bc == 1 && f == PixelFormat::Mono) || (bc == 4 && f == PixelFormat::Planar4) ||
                (bc == 8 && f == PixelFormat::Index8);
  // Looked-up values are kept: by index for the indexed formats, from call
  // to call while the palettes and the colour table stay the same.
  std::unordered_map<uint32_t, uint32_t> cache;
  KnownValues& kept = KeptValues();
  // The system palette joins the key for Index8 surfaces only, which saves the comparison for
  // other formats.
  const bool systemMatters = f == PixelFormat::Index8;
  if (kept.format != f || kept.bitCount != bc || kept.usage != usage || kept.colours != n ||
      !SameEntries(kept.entries.data(), kept.entries.size(), pal->entries.data(), pal->entries.size()) ||
      kept.physical != pal->physical || !SameEntries(kept.table.data(), kept.table.size(), table.data(), table.size()) ||
      (systemMatters && !SameEntries(kept.system.data(), 256, SystemPalette().data(), 256))) {
    kept.format = f;
    kept.bitCount = bc;
    kept.usage = usage;
    kept.colours = n;
    kept.entries = pal->entries;
    kept.physical = pal->physical;
    kept.table = table;
    if (systemMatters) kept.system = SystemPalette();
    // Clearing the flags is enough: stale numbers in known are not read until their flag is set
    // again.
    kept.isKnown.fill(false);
  }
  // Local copies, handed back at the end: the loops below read them often.
  std::array<uint32_t, 256> known = kept.known;
  std::array<bool, 256> isKnown = kept.isKnown;
  // Tries the cheapest answer first: the RGB colour for 24 bits, the value itself when device and
  // DIB values agree, then a kept result. Only then does it search the palette and finally the
  // nearest table colour.
  auto value = [&](uint32_t v) -> uint32_t {
    if (bc == 24) return RgbOfPhysical(f, v);
    if (direct && usage == DIB_RGB_COLORS) return v;
    const bool small = v < 256;
    if (small && isKnown[v]) return known[v];
    // Values of 256 and above do not fit the arrays; they go in the map, which lasts for this call
    // only.
    if (!small) {
      auto it = cache.find(v);
      if (it != cache.end()) return it->second;
    }
    uint32_t out = 0;
    bool found = false;
    if (usage == DIB_PAL_COLORS && f == PixelFormat::Index8) {
      // Finds the logical entry realised to this physical value, which is exact where a colour
      // match might pick another. The lowest index wins among duplicates, and only the first n
      // entries count, as the DIB cannot express more.
      for (size_t i = 0; i < pal->physical.size() && int(i) < n; ++i)
        if (pal->physical[i] == v) {
          out = uint32_t(i);
          found = true;
          break;
        }
    }
    if (!found) {
      COLORREF c = RgbOfPhysical(f, v);
      out = uint32_t(NearestIndex(table.data(), n, GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    if (small) {
      known[v] = out;
      isKnown[v] = true;
    } else {
      cache.emplace(v, out);
    }
    return out;
  };
  size_t rb = DibRowBytes(s.width, bc);
  BYTE* o = static_cast<BYTE*>(bits);
  UINT done = 0;
  uint64_t lastGroup = 0, lastValues = 0;
  // Zero is a possible group of eight pixels, so a flag tells whether lastGroup holds one yet.
  // Like the kept group, it carries over from scan to scan.
  bool haveGroup = false;
  for (UINT scan = start; scan < start + lines && int32_t(scan) < s.height; ++scan, ++done) {
    // Scan 0 is the bottom row: with height 100 it reads row 99. Output rows are numbered by done,
    // so the first requested scan lands at the start of the buffer whatever its number.
    const int32_t y = s.height - 1 - int32_t(scan);
    BYTE* out = o + size_t(done) * rb;
    // Needed because 1-bit and 4-bit pixels are combined into the row with OR. It also gives the
    // padding bytes a fixed value.
    std::memset(out, 0, rb);
    if (bc == 8 && direct && usage == DIB_RGB_COLORS) {
      std::memcpy(out, s.Row8(y), size_t(s.width));
      continue;
    }
    // This path is for surfaces with one byte per pixel, whose values index the 256-entry arrays
    // directly.
    if (bc == 8 && !s.Wide()) {
      const uint8_t* in = s.Row8(y);
      int32_t x = 0;
      // Eight pixels at a time; a group like the one before it (flat areas)
      // takes the same values.
      for (; x + 8 <= s.width; x += 8) {
        uint64_t group;
        std::memcpy(&group, in + x, 8);
        if (haveGroup && group == lastGroup) {
          std::memcpy(out + x, &lastValues, 8);
          continue;
        }
        // The multiplication repeats the first byte eight times, 0x2A becoming 0x2A2A2A2A2A2A2A2A,
        // so equality means eight identical pixels. One look-up then fills them all, and the
        // remembered group is left alone.
        if (group == uint64_t(in[x]) * 0x0101010101010101ull) {
          std::memset(out + x, BYTE(isKnown[in[x]] ? known[in[x]] : value(in[x])), 8);
          continue;
        }
        for (int k = 0; k < 8; ++k) out[x + k] = BYTE(isKnown[in[x + k]] ? known[in[x + k]] : value(in[x + k]));
        // Taken from the output once all eight values are in place, so the pair of group and
        // values always belongs together.
        std::memcpy(&lastValues, out + x, 8);
        lastGroup = group;
        haveGroup = true;
      }
      for (; x < s.width; ++x) out[x] = BYTE(isKnown[in[x]] ? known[in[x]] : value(in[x]));
      continue;
    }
    for (int32_t x = 0; x < s.width; ++x) {
      uint32_t v = value(s.Get(x, y));
      switch (bc) {
        // Pixel 3 sets the bit 0x80 >> 3 = 0x10. Zero pixels need no write, as the row is already
        // cleared.
        case 1: if (v & 1) out[x / 8] |= BYTE(0x80 >> (x % 8)); break;
        case 4: out[x / 2] |= BYTE((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: out[x] = BYTE(v); break;
        case 24: {
          COLORREF c = v;
          // A COLORREF has red in its low byte, while the DIB stores blue first, so the order is
          // reversed.
          out[3 * x] = GetBValue(c);
          out[3 * x + 1] = GetGValue(c);
          out[3 * x + 2] = GetRValue(c);
          break;
        }
      }
    }
  }
  // Without this copy back, values found by this call would be lost to the next one.
  kept.known = known;
  kept.isKnown = isKnown;
  return int(done);
}

// Draws pixel for pixel: w and h are used as surface pixels, and only the destination point goes
// through ToSurface. A DIB may arrive in bands over several calls, each drawing the rows it
// brought.
int SetDIBitsToDeviceImpl(HDC hdc, int xd, int yd, int w, int h, int xs, int ys, UINT start, UINT scans,
                          const void* bits, const BITMAPINFO* info, UINT usage) {
  DcObj* dc = DrawingDc(hdc);
  DibInfo d;
  if (!dc || !bits || !ParseDib(info, &d) || w <= 0 || h <= 0) return 0;
  DibPixels px;
  if (!DibToSurface(dc, DcFormat(*dc), d, bits, int32_t(start), int32_t(scans), usage, &px)) return 0;
  int32_t H = px.surf.height;
  IPoint p = ToSurface(*dc, xd, yd);
  // The source rectangle's lower-left corner is (xs, ys) counted from the
  // DIB's bottom row: its top row is row H - ys - h.
  int32_t topRow = d.height > 0 ? H - ys - h : ys;
  // Only rows that came with the call are drawn.
  int32_t r0 = std::max(topRow, px.firstRow), r1 = std::min(topRow + h, px.endRow);
  // A band that misses the source rectangle draws nothing but still reports its scans. With H =
  // 100, ys = 0 and h = 20 the rectangle starts at row 80, so a band holding rows 0 to 49 ends
  // here.
  if (r1 <= r0) return int(scans);
  BlitSource bs;
  bs.surf = &px.surf;
  bs.srcFormat = bs.dstFormat = px.surf.format;
  // Offsets that turn a destination coordinate into a source one: adding dx to p.x gives xs.
  bs.dx = xs - p.x;
  bs.dy = topRow - p.y;
  // Moved down by the rows missing at the top of the rectangle, so a partial band lands at its
  // proper height.
  Box box{p.x, p.y + (r0 - topRow), p.x + w, p.y + (r1 - topRow)};
  Pattern none;
  BlitClipped(*dc, box, &bs, &none, SRCCOPY);
  return int(scans);
}

int StretchDIBitsImpl(HDC hdc, int xd, int yd, int dw, int dh, int xs, int ys, int sw, int sh, const void* bits,
                      const BITMAPINFO* info, UINT usage, DWORD rop) {
  DcObj* dc = DrawingDc(hdc);
  DibInfo d;
  if (!dc || !bits || !ParseDib(info, &d)) return 0;
  DibPixels px;
  int32_t H = d.height < 0 ? -d.height : d.height;
  // Here the buffer holds the complete DIB, so all scans from 0 to H are converted.
  if (!DibToSurface(dc, DcFormat(*dc), d, bits, 0, H, usage, &px)) return 0;
  // A memory DC holding the DIB's pixels serves as the source of a stretch.
  HDC mem = ::CreateCompatibleDC(hdc);
  if (!mem) return 0;
  auto holder = std::make_unique<BitmapObj>();
  holder->type = ObjectType::Bitmap;
  holder->surf = std::move(px.surf);
  int bits2 = holder->surf.format == PixelFormat::Mono ? 1 : 8;
  holder->bitsPixel = bits2;
  HBITMAP hb = AddObject(std::move(holder));
  DcObj* mdc = FindDc(mem);
  // Attach directly: the pixels are already in the destination's format.
  mdc->s.bitmap = hb;
  // Marks the bitmap as in use by the temporary DC, the link a normal selection would make.
  Find<BitmapObj>(hb, ObjectType::Bitmap)->selectedIn = mem;
  // The DC was set up for stock bitmap 9, so its visible area has to be reset for the new surface.
  ResetVisToSurface(*mdc);
  // Blits between monochrome and colour use these colours, and the new DC would otherwise supply
  // its defaults.
  mdc->s.textColor = dc->s.textColor;
  mdc->s.bkColor = dc->s.bkColor;
  // The blit counts rows from the top, while ys counts from the bottom of a bottom-up DIB. With H
  // = 100, ys = 10 and sh = 30, the top row is 60.
  int32_t top = d.height > 0 ? H - ys - sh : ys;
  BOOL ok = StretchBltImpl(hdc, xd, yd, dw, dh, mem, xs, top, sw, sh, rop);
  // Runs whether or not the stretch succeeded. DeleteDCImpl only releases the bitmap's mark, so
  // the bitmap has to be removed separately.
  DeleteDCImpl(mem);
  RemoveObject(hb);
  // Success reports the source height, not the number of rows drawn.
  return ok ? sh : 0;
}

}  // namespace win16::gdi
