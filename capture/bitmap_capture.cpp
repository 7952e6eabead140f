// Bitmap bytes in the stream: pieces (66 to 68), headers (69, 70) after
// depth reduction and row delta, and screen areas block by block.
#include "bitmap_capture.h"

#include <win16/gdiview.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bitmap_sizes.h"
#include "capture_library.h"
#include "global_memory.h"
#include "rle.h"
#include "rop_table.h"
#include "stream_limits.h"

namespace view = win16::gdi::view;

namespace {

constexpr BYTE kOpBlockRop = 0, kOpBlockCopy = 1, kOpStretchFromBitmap = 5, kOpStretchMode = 29;
constexpr BYTE kOpFirstPiece = 66, kOpFirstLargePiece = 67, kOpPiece = 68;
constexpr BYTE kOpHeader = 69, kOpDibHeader = 70;
constexpr DWORD kReaderBuffer = 5620;
constexpr DWORD kDirectReadLimit = 65000;

RecordWriter& W() { return Lib().writer; }
BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(Lib().dibHeader); }
BYTE* Table() { return Lib().dibHeader + sizeof(BITMAPINFOHEADER); }

WORD PowerOfTwo(WORD bits) { return bits <= 8 ? static_cast<WORD>(1u << bits) : 0; }

void SetPixelAt(BYTE* row, int x, WORD b, BYTE v) {
  switch (b) {
    case 1: row[x / 8] |= static_cast<BYTE>(v << (7 - x % 8)); break;
    case 2: row[x / 4] |= static_cast<BYTE>(v << (6 - 2 * (x % 4))); break;
    case 4: row[x / 2] |= static_cast<BYTE>((x % 2) ? v : v << 4); break;
    default: row[x] = v;
  }
}

// Packs a row of pixel values of b (4 or 8) bits into nb (1, 2 or 4) bits
// through map, in place: each output byte lands at or before the first
// input byte it is made from, so no input is overwritten before it is read.
// Eight input bytes go at a time; a group like the one before it (flat
// areas) packs to the same bytes. last and lastOut carry that group.
template <WORD b, WORD nb>
void RepackRow(const BYTE* in, BYTE* out, int width, size_t ns, const BYTE* map, uint64_t& last, uint64_t& lastOut,
               bool& haveLast) {
  constexpr int perByte = 8 / nb;
  constexpr int groupPixels = 64 / b;
  constexpr size_t groupOut = size_t(groupPixels) * nb / 8;
  size_t o = 0;
  int x = 0;
  for (; x + groupPixels <= width; x += groupPixels) {
    uint64_t group;
    std::memcpy(&group, in + size_t(x) * b / 8, 8);
    if (!haveLast || group != last) {
      BYTE packed[8];
      for (size_t g = 0; g < groupOut; ++g) {
        unsigned acc = 0;
        const int x0 = x + int(g) * perByte;
        if constexpr (b == 8) {
          for (int k = 0; k < perByte; ++k) acc = acc << nb | map[in[x0 + k]];
        } else {
          for (int k = 0; k < perByte; k += 2) {
            const BYTE v = in[(x0 + k) / 2];
            acc = acc << (2 * nb) | unsigned(map[v >> 4]) << nb | map[v & 15];
          }
        }
        packed[g] = static_cast<BYTE>(acc);
      }
      std::memcpy(&lastOut, packed, groupOut);
      last = group;
      haveLast = true;
    }
    std::memcpy(out + o, &lastOut, groupOut);
    o += groupOut;
  }
  for (; x + perByte <= width; x += perByte) {
    unsigned acc = 0;
    for (int k = 0; k < perByte; ++k) {
      const int xk = x + k;
      const BYTE v = b == 8 ? in[xk] : (xk % 2) ? in[xk / 2] & 15 : in[xk / 2] >> 4;
      acc = acc << nb | map[v];
    }
    out[o++] = static_cast<BYTE>(acc);
  }
  if (x < width) {
    unsigned acc = 0;
    int k = 0;
    for (; x < width; ++x, ++k) {
      const BYTE v = b == 8 ? in[x] : (x % 2) ? in[x / 2] & 15 : in[x / 2] >> 4;
      acc = acc << nb | map[v];
    }
    out[o++] = static_cast<BYTE>(acc << (nb * (perByte - k)));
  }
  if (o < ns) std::memset(out + o, 0, ns - o);
}

template <WORD b, WORD nb>
void RepackRows(BYTE* bits, int width, int rows, size_t s, size_t ns, const BYTE* map) {
  uint64_t last = 0, lastOut = 0;
  bool haveLast = false;
  for (int r = 0; r < rows; ++r)
    RepackRow<b, nb>(bits + s * size_t(r), bits + ns * size_t(r), width, ns, map, last, lastOut, haveLast);
}

// Marks the values a bitmap of b (4 or 8) bits per pixel uses. Groups of
// eight bytes like the one before hold no new value.
template <WORD b>
void MarkUsed(const BYTE* bits, int width, int rows, size_t s, size_t u, bool* used) {
  // The last byte's low half is padding when a 4-bit row's width is odd.
  const size_t whole = b == 4 && width % 2 ? u - 1 : u;
  auto mark = [&](BYTE v) {
    if constexpr (b == 8) {
      used[v] = true;
    } else {
      used[v >> 4] = true;
      used[v & 15] = true;
    }
  };
  uint64_t last = 0;
  bool haveLast = false;
  for (int r = 0; r < rows; ++r) {
    const BYTE* row = bits + s * size_t(r);
    size_t j = 0;
    for (; j + 8 <= whole; j += 8) {
      uint64_t group;
      std::memcpy(&group, row + j, 8);
      if (haveLast && group == last) continue;
      last = group;
      haveLast = true;
      for (size_t k = j; k < j + 8; ++k) mark(row[k]);
    }
    for (; j < whole; ++j) mark(row[j]);
    if (whole < u) used[row[whole] >> 4] = true;
  }
}

// Fewer bits per pixel when few values are used; the colour table keeps
// only the used entries. Returns the colour count.
WORD ReduceDepth(BYTE* bits, int width, int rows, WORD* bpp, UINT usage) {
  WORD b = *bpp;
  WORD full = PowerOfTwo(b);
  if (b != 4 && b != 8) return full;
  size_t s = RowSize(static_cast<WORD>(width), b);
  size_t u = (size_t(width) * b + 7) / 8;
  if (u == 0) rows = 0;
  bool used[256] = {};
  if (b == 8) MarkUsed<8>(bits, width, rows, s, u, used);
  else MarkUsed<4>(bits, width, rows, s, u, used);
  int n = 0;
  for (int v = 0; v < full; ++v) n += used[v];
  if (n > (b == 4 ? 4 : 16)) return full;
  n = 0;
  BYTE map[256] = {};
  int order[256];
  for (int v = 0; v < full; ++v)
    if (used[v]) {
      map[v] = static_cast<BYTE>(n);
      order[n++] = v;
    }
  WORD nb = n <= 2 ? 1 : n <= 4 ? 2 : 4;
  size_t entry = usage == DIB_PAL_COLORS ? 2 : 4;
  BYTE table[256 * 4];
  std::memcpy(table, Table(), entry * full);
  for (int i = 0; i < n; ++i) std::memcpy(Table() + entry * size_t(i), table + entry * size_t(order[i]), entry);
  size_t ns = RowSize(static_cast<WORD>(width), nb);
  if (b == 8) {
    if (nb == 1) RepackRows<8, 1>(bits, width, rows, s, ns, map);
    else if (nb == 2) RepackRows<8, 2>(bits, width, rows, s, ns, map);
    else RepackRows<8, 4>(bits, width, rows, s, ns, map);
  } else {
    if (nb == 1) RepackRows<4, 1>(bits, width, rows, s, ns, map);
    else RepackRows<4, 2>(bits, width, rows, s, ns, map);
  }
  *bpp = nb;
  return static_cast<WORD>(n);
}

// Each row becomes its difference from the row above; unused bits and the
// padding become 0.
void RowDelta(BYTE* bits, int width, int rows, WORD b) {
  size_t s = RowSize(static_cast<WORD>(width), b);
  size_t u = (size_t(width) * b + 7) / 8;
  if (u == 0) return;
  int rest = int((size_t(width) * b) % 8);
  BYTE mask = rest ? static_cast<BYTE>(0xFF << (8 - rest)) : 0xFF;
  for (int r = rows - 1; r >= 1; --r) {
    BYTE* row = bits + s * size_t(r);
    const BYTE* above = row - s;
    size_t j = 0;
    // Eight byte differences at a time, no borrow crossing between bytes.
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    for (; j + 9 <= u; j += 8) {
      uint64_t a, b;
      std::memcpy(&a, row + j, 8);
      std::memcpy(&b, above + j, 8);
      const uint64_t d = ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
      std::memcpy(row + j, &d, 8);
    }
    for (; j + 1 < u; ++j) row[j] = static_cast<BYTE>(row[j] - above[j]);
    row[u - 1] = static_cast<BYTE>((row[u - 1] & mask) - (above[u - 1] & mask));
    std::memset(row + u, 0, s - u);
  }
  if (rows > 0) {
    bits[u - 1] &= mask;
    std::memset(bits + u, 0, s - u);
  }
}

// The rectangles of a DC's composite clip (right and bottom excluded).
std::vector<RECT> ClipRects(HDC hdc) {
  std::vector<RECT> out;
  view::DcView dc;
  if (!view::GetDc(hdc, &dc)) return out;
  std::vector<BYTE> v = view::RegionBytes(dc.clip);
  auto w16 = [&](size_t at) { return static_cast<int16_t>(v[at] | v[at + 1] << 8); };
  if (v.size() < 0x18) return out;
  size_t scans = static_cast<WORD>(w16(0x0C));
  size_t at = 0x18;
  for (size_t i = 0; i < scans && at + 6 <= v.size(); ++i) {
    size_t xs = static_cast<WORD>(w16(at));
    int16_t top = w16(at + 2), bottom = w16(at + 4);
    for (size_t k = 0; k + 1 < xs; k += 2) out.push_back(RECT{w16(at + 6 + 2 * k), top, w16(at + 8 + 2 * k), bottom});
    at += 8 + 2 * xs;
  }
  return out;
}

// Reads a monochrome or 4-plane bitmap straight from its storage into
// bottom-up DIB rows of b bits per pixel.
bool DirectRead(HBITMAP bitmap, const BITMAP& bm, WORD b, BYTE* out) {
  std::vector<BYTE> bits;
  BITMAP hdr;
  if (!view::GetBitmap(bitmap, &hdr, &bits)) return false;
  size_t s = RowSize(static_cast<WORD>(bm.bmWidth), b);
  size_t wb = size_t(hdr.bmWidthBytes);
  int planes = hdr.bmPlanes;
  for (int y = 0; y < bm.bmHeight; ++y) {
    BYTE* row = out + s * size_t(bm.bmHeight - 1 - y);
    std::memset(row, 0, s);
    const BYTE* in = bits.data() + size_t(y) * wb * size_t(planes);
    if (planes == 1) {
      std::memcpy(row, in, std::min(s, wb));
      continue;
    }
    for (int x = 0; x < bm.bmWidth; ++x) {
      BYTE v = 0;
      for (int k = 0; k < planes; ++k) v |= static_cast<BYTE>(((in[size_t(k) * wb + size_t(x / 8)] >> (7 - x % 8)) & 1) << k);
      SetPixelAt(row, x, b, v);
    }
  }
  return true;
}

bool DirectReadable(const BITMAP& bm) {
  if (bm.bmBitsPixel != 1 || (bm.bmPlanes != 1 && bm.bmPlanes != 4)) return false;
  return DWORD(bm.bmWidthBytes) * DWORD(bm.bmHeight) * bm.bmPlanes < kDirectReadLimit;
}

}  // namespace

WORD NormalisedDepth(int planes, int bitsPixel) {
  int d = planes * bitsPixel;
  return d > 8 ? 24 : d > 4 ? 8 : d > 2 ? 4 : d == 2 ? 2 : 1;
}

BYTE* WorkBuffer(DWORD size) {
  CaptureLibrary& lib = Lib();
  if (size <= lib.workBufferSize && lib.workBuffer) return lib.workBuffer;
  auto* p = static_cast<BYTE*>(GlobalAllocLocked(size));
  if (!p) {
    Notify(kNotifyOutOfMemory);
    return nullptr;
  }
  GlobalFreeLocked(lib.workBuffer);
  lib.workBuffer = p;
  lib.workBufferSize = size;
  return p;
}

void FreeWorkBuffer() {
  CaptureLibrary& lib = Lib();
  GlobalFreeLocked(lib.workBuffer);
  lib.workBuffer = nullptr;
  lib.workBufferSize = 0;
}

BOOL PutPieces(const BYTE* bytes, DWORD length, DWORD total) {
  for (DWORD offset = 0; offset < length; offset += kPieceBytes) {
    DWORD n = std::min<DWORD>(kPieceBytes, length - offset);
    BYTE op = offset != 0 ? kOpPiece : total <= kReaderBuffer ? kOpFirstPiece : kOpFirstLargePiece;
    if (!BeginRecord(op, 8 + RleMaxCodedLength(n))) return FALSE;
    if (op == kOpFirstLargePiece) W().PutSize(total);
    if (!W().PutBlob(bytes + offset, n)) {
      W().DropRecord();
      Notify(kNotifyOutOfMemory);
      return FALSE;
    }
    EndRecord();
  }
  return TRUE;
}

BOOL PutDib(HDC hdc, int rows, BYTE opcode, UINT usage, bool monoWithoutTable, const BYTE* bits,
            const void* header) {
  CaptureLibrary& lib = Lib();
  BITMAPINFOHEADER& h = Header();
  if (header && header != lib.dibHeader) {
    DWORD size;
    std::memcpy(&size, header, 4);
    if (size == sizeof(BITMAPCOREHEADER)) {
      BITMAPCOREHEADER core;
      std::memcpy(&core, header, sizeof core);
      h = BITMAPINFOHEADER{};
      h.biSize = sizeof h;
      h.biWidth = core.bcWidth;
      h.biHeight = core.bcHeight;
      h.biPlanes = 1;
      h.biBitCount = core.bcBitCount;
      const auto* triples = static_cast<const BYTE*>(header) + sizeof core;
      for (WORD i = 0; i < PowerOfTwo(core.bcBitCount); ++i) {
        const RGBQUAD q{triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 0};
        std::memcpy(Table() + 4 * i, &q, 4);
      }
      usage = DIB_RGB_COLORS;
    } else {
      std::memcpy(&h, header, sizeof h);
      h.biSize = sizeof h;
      WORD n = h.biClrUsed ? static_cast<WORD>(std::min<DWORD>(h.biClrUsed, 256)) : PowerOfTwo(h.biBitCount);
      std::memcpy(Table(), static_cast<const BYTE*>(header) + size, size_t(n) * (usage == DIB_PAL_COLORS ? 2 : 4));
    }
  }
  int width = h.biWidth;
  WORD bpp = h.biBitCount;
  WORD originalBpp = bpp;
  bool compressed = h.biCompression != BI_RGB;
  DWORD image = compressed ? h.biSizeImage : DWORD(RowSize(static_cast<WORD>(width), bpp)) * DWORD(rows);
  BYTE* data = const_cast<BYTE*>(bits);
  if (header) {
    BYTE* buffer = WorkBuffer(std::max<DWORD>(image, 1));
    if (!buffer) return FALSE;
    // The steps below change the bytes; never the caller's.
    if (buffer != bits) std::memcpy(buffer, bits, image);
    data = buffer;
  }
  WORD m;
  if (!compressed) {
    m = ReduceDepth(data, width, rows, &bpp, usage);
    RowDelta(data, width, rows, bpp);
    image = DWORD(RowSize(static_cast<WORD>(width), bpp)) * DWORD(rows);
  } else {
    m = PowerOfTwo(bpp);
  }
  // Only a bitmap that was monochrome to begin with takes the replay's
  // default colours; a reduced one keeps the colours it was reduced to.
  if (monoWithoutTable && bpp == 1 && originalBpp == 1) m = 0;
  if (!PutPieces(data, image, bpp == 2 ? image * 2 : image)) return FALSE;

  bool indices = usage == DIB_PAL_COLORS;
  std::vector<WORD> idx(m);
  std::vector<RGBQUAD> rgb(m);
  for (WORD i = 0; i < m; ++i) {
    if (indices) std::memcpy(&idx[i], Table() + 2 * i, 2);
    else std::memcpy(&rgb[i], Table() + 4 * i, 4);
  }
  HPALETTE recorded = lib.palette.palette;
  if (hdc && recorded && m > 0) {
    if (!indices && !lib.palette.deviceHasPalette) {
      // Without a hardware palette the display shows each colour as the
      // nearest of its fixed colours, which the recorded palette holds;
      // matching through the DC's palette first would pick a neighbour.
      for (WORD i = 0; i < m; ++i)
        idx[i] = static_cast<WORD>(
            GetNearestPaletteIndex(recorded, PALETTERGB(rgb[i].rgbRed, rgb[i].rgbGreen, rgb[i].rgbBlue)));
      indices = true;
    } else {
      if (!indices) {
        view::DcView dc;
        HPALETTE pal = view::GetDc(hdc, &dc) && dc.palette ? dc.palette : recorded;
        for (WORD i = 0; i < m; ++i)
          idx[i] =
              static_cast<WORD>(GetNearestPaletteIndex(pal, PALETTERGB(rgb[i].rgbRed, rgb[i].rgbGreen, rgb[i].rgbBlue)));
        indices = true;
      }
      MapPaletteIndices(hdc, m, idx.data());
    }
  }
  // Bit 7 says what the table holds: raw colours, or recorded-palette indices.
  bool rawColours = m == 0 ? !recorded : !(indices && recorded);
  if (!BeginRecord(opcode, 24 + 5 * size_t(m))) return FALSE;
  if (opcode == kOpDibHeader) W().PutSmall(static_cast<WORD>(h.biCompression));
  W().PutSmall(static_cast<WORD>(bpp | (rawColours ? 0x80 : 0)));
  W().PutSmall(m);
  W().PutSmall(static_cast<WORD>(width));
  if (compressed) W().PutSmall(static_cast<WORD>(rows));
  for (WORD i = 0; i < m; ++i) {
    if (!indices) {
      const BYTE c[4] = {rgb[i].rgbBlue, rgb[i].rgbGreen, rgb[i].rgbRed, rgb[i].rgbReserved};
      W().PutColour(c);
    } else if (recorded) {
      W().PutByte(LOBYTE(idx[i]));
    } else {
      COLORREF c = GetNearestColor(hdc ? hdc : lib.screenDC, PALETTEINDEX(idx[i]));
      const BYTE q[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
      W().PutColour(q);
    }
  }
  EndRecord();
  return TRUE;
}

BOOL CaptureRect(HDC hdc, HBITMAP bitmap, bool want70, bool monoWithoutTable, bool direct, const RECT* rect) {
  CaptureLibrary& lib = Lib();
  BITMAP bm{};
  if (bitmap && !GetObject(bitmap, sizeof bm, &bm)) return FALSE;
  HBITMAP source = bitmap;
  HBITMAP made = 0;
  if (rect && !(bitmap && rect->left == 0 && rect->top == 0 && rect->right == bm.bmWidth && rect->bottom == bm.bmHeight)) {
    RECT r = *rect;
    if (bitmap) {
      RECT whole{0, 0, bm.bmWidth, bm.bmHeight};
      if (!IntersectRect(&r, rect, &whole)) return FALSE;
    }
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return FALSE;
    made = CreateCompatibleBitmap(hdc, w, h);
    if (!made) {
      Notify(kNotifyNoGdiObject);
      return FALSE;
    }
    SelectObject(lib.workDC, made);
    PushDeviceMapping(hdc);
    BitBlt(lib.workDC, 0, 0, w, h, hdc, r.left, r.top, SRCCOPY);
    PopDeviceMapping(hdc);
    SelectObject(lib.workDC, lib.colourBitmap);
    source = made;
    GetObject(made, sizeof bm, &bm);
  }
  WORD b = NormalisedDepth(bm.bmPlanes, bm.bmBitsPixel);
  DWORD size = DWORD(RowSize(static_cast<WORD>(bm.bmWidth), b)) * DWORD(bm.bmHeight);
  BYTE* buffer = WorkBuffer(std::max<DWORD>(size, 1));
  if (!buffer) {
    if (made) DeleteObject(made);
    return FALSE;
  }
  BITMAPINFOHEADER& h = Header();
  h = BITMAPINFOHEADER{};
  h.biSize = sizeof h;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = b;
  h.biSizeImage = size;
  UINT usage = lib.palette.palette ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  HDC readOn = 0;
  bool ok;
  if (DirectReadable(bm)) {
    ok = DirectRead(source, bm, b, buffer);
    if (bm.bmPlanes == 1) {
      usage = DIB_RGB_COLORS;
      const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
      std::memcpy(Table(), bw, sizeof bw);
    } else {
      for (WORD i = 0; i < 16; ++i) {
        if (usage == DIB_PAL_COLORS) {
          std::memcpy(Table() + 2 * i, &i, 2);
        } else {
          COLORREF c = GetNearestColor(lib.workDC, PALETTEINDEX(i));
          const RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
          std::memcpy(Table() + 4 * i, &q, 4);
        }
      }
    }
  } else if (direct && bitmap) {
    readOn = hdc;
    ok = GetDIBits(hdc, source, 0, static_cast<UINT>(bm.bmHeight), buffer, reinterpret_cast<BITMAPINFO*>(&h), usage) > 0;
  } else {
    // A bitmap is read while no DC holds it.
    HGDIOBJ old = 0;
    bool swap = bitmap && source == bitmap && bitmap != lib.monoBitmap;
    if (swap) old = SelectObject(hdc, lib.monoBitmap);
    ok = GetDIBits(lib.workDC, source, 0, static_cast<UINT>(bm.bmHeight), buffer, reinterpret_cast<BITMAPINFO*>(&h),
                   usage) > 0;
    if (swap && old) SelectObject(hdc, old);
  }
  h.biSizeImage = size;
  h.biClrUsed = 0;
  if (ok) ok = PutDib(readOn, bm.bmHeight, want70 ? kOpDibHeader : kOpHeader, usage, monoWithoutTable, buffer, &h);
  if (made) DeleteObject(made);
  return ok ? TRUE : FALSE;
}

BOOL PutBlocks(HDC dst, int x, int y, DWORD rop, HDC src, int sx, int sy, int w, int h) {
  CaptureLibrary& lib = Lib();
  HBITMAP srcBitmap = 0;
  BITMAP bm{};
  if (src == lib.screenDC) {
    GetObject(lib.colourBitmap, sizeof bm, &bm);
  } else {
    view::DcView sdc;
    if (!view::GetDc(src, &sdc) || !sdc.bitmap || !GetObject(sdc.bitmap, sizeof bm, &bm)) return FALSE;
    srcBitmap = sdc.bitmap;
  }
  WORD depth = NormalisedDepth(bm.bmPlanes, bm.bmBitsPixel);
  bool copy = rop == SRCCOPY;
  for (const RECT& clip : ClipRects(dst)) {
    RECT want{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w), static_cast<int16_t>(y + h)};
    RECT d;
    if (!IntersectRect(&d, &want, &clip)) continue;
    int ssx = sx + (d.left - x), ssy = sy + (d.top - y);
    int bw = d.right - d.left, bh = d.bottom - d.top;
    if (srcBitmap) {
      bw = std::min(bw, bm.bmWidth - ssx);
      bh = std::min(bh, bm.bmHeight - ssy);
      if (bw <= 0 || bh <= 0 || ssx < 0 || ssy < 0) continue;
    }
    int band = std::max(1, int(kBandBytes / RowSize(static_cast<WORD>(bw), depth)));
    for (int off = 0; off < bh; off += band) {
      int rows = std::min(band, bh - off);
      RECT part{static_cast<int16_t>(ssx), static_cast<int16_t>(ssy + off), static_cast<int16_t>(ssx + bw),
                static_cast<int16_t>(ssy + off + rows)};
      HoldBack();
      BOOL ok = CaptureRect(src, srcBitmap, copy, true, false, &part);
      ReleaseHoldBack();
      if (!ok) return FALSE;
      if (BeginRecord(copy ? kOpBlockCopy : kOpBlockRop)) {
        W().PutPoint(Cache::Point, d.left, static_cast<int16_t>(d.top + off));
        if (!copy) W().PutByte(RopIndex(rop));
        EndRecord();
      }
    }
  }
  return TRUE;
}

BOOL GrabScreen(HDC hdc, int left, int top, bool inDevice, int bottom, int right) {
  RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
  if (!inDevice) ToScreenRect(hdc, &r);
  return PutBlocks(hdc, r.left, r.top, SRCCOPY, Lib().screenDC, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

BOOL GrabShape(HDC hdc, int left, int top, int bottom, int right) {
  int pw = Lib().state.pen.lopnStyle == PS_NULL ? 0 : Lib().state.pen.lopnWidth.x;
  POINT p[2] = {{0, 0}, {static_cast<int16_t>(pw), static_cast<int16_t>(pw)}};
  LPtoDP(hdc, p, 2);
  int mx = (std::abs(p[1].x - p[0].x) + 1) / 2, my = (std::abs(p[1].y - p[0].y) + 1) / 2;
  RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
  ToScreenRect(hdc, &r);
  return GrabScreen(hdc, r.left - mx, r.top - my, true, r.bottom + my, r.right + mx);
}

void PutStretchFromBitmap(HDC dst, int x, int y, int w, int h, DWORD rop, HDC src, int sx, int sy, int sw, int sh) {
  CaptureLibrary& lib = Lib();
  view::DcView d, s;
  if (!view::GetDc(dst, &d) || !view::GetDc(src, &s) || !s.bitmap) return;
  BITMAP source{};
  GetObject(s.bitmap, sizeof source, &source);
  if (uint64_t(source.bmWidth) * uint64_t(source.bmHeight) > kMaxBitmapPixels) {
    // A reader would refuse the whole bitmap: the result goes as pixels.
    GrabScreen(dst, x, y, false, y + h, x + w);
    EndRecord();
    return;
  }
  if (d.stretchMode != lib.state.stretchMode && BeginRecord(kOpStretchMode)) {
    W().PutSmall(static_cast<WORD>(lib.state.stretchMode = d.stretchMode));
    EndRecord();
  }
  HoldBack();
  BOOL ok = CaptureRect(src, s.bitmap, false, true, true, nullptr);
  ReleaseHoldBack();
  if (!ok) return;
  POINT p[2] = {{static_cast<int16_t>(sx), static_cast<int16_t>(sy)}, {static_cast<int16_t>(sx + sw), static_cast<int16_t>(sy + sh)}};
  LPtoDP(src, p, 2);
  if (!BeginRecord(kOpStretchFromBitmap)) return;
  W().PutBox(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h));
  W().PutBox(p[0].x, p[0].y, static_cast<int16_t>(p[1].x - p[0].x), static_cast<int16_t>(p[1].y - p[0].y));
  W().PutByte(RopIndex(rop));
  EndRecord();
}

void ScreenShot() {
  CaptureLibrary& lib = Lib();
  if (lib.count == 0 || !lib.screenDC) return;
  SyncDrawingState(lib.screenDC, 0);
  GrabScreen(lib.screenDC, 0, 0, true, GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CXSCREEN));
}
