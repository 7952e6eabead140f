// CEImage's BMP readers and writer. A BMP file is a 14-byte file header
// ("BM", file size, two reserved words, offset of the bits), an info
// header of 40 bytes (or the 12-byte core header of older files), the
// colour table (4 bytes an entry; 3 after a core header) and the bits,
// bottom row first, each row padded to 32 bits.
//
// Every size in a header is checked against the bytes there are before
// anything is allocated or read: a header that does not fit its data is a
// bad file, never a read past the end.
#include <algorithm>
#include <cstring>

#include <win16/bytes.h>

#include "foundation/efile.h"
#include "foundation/image.h"
#include "foundation/kgexception.h"
#include "image_internal.h"

using win16::bytes::GetI16;
using win16::bytes::GetI32;
using win16::bytes::GetU16;
using win16::bytes::GetU32;
using win16::bytes::PutU16;
using win16::bytes::PutU32;

namespace {

// The header sizes are fixed here because they serve as file offsets and block sizes. With 256
// colours the bits of a 40-byte-header file begin at 14 + 40 + 4 * 256 = 1078.
constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kCoreHeaderSize = 12;
constexpr WORD kBmpType = 0x4D42;  // "BM"

// Both loaders catch this exception themselves, so their callers see only FALSE.
[[noreturn]] void BadFile() { ThrowKinoglyphException(KGERR_BAD_FILE); }

// Reads field by field at fixed offsets, so p needs no alignment but must have 40 readable bytes.
// Width and height are signed: a top-down DIB's negative height arrives negative and is refused by
// CompleteHeader.
BITMAPINFOHEADER InfoHeaderFrom(const BYTE* p) {
  BITMAPINFOHEADER h{};
  h.biSize = GetU32(p);
  h.biWidth = GetI32(p + 4);
  h.biHeight = GetI32(p + 8);
  h.biPlanes = GetU16(p + 12);
  h.biBitCount = GetU16(p + 14);
  h.biCompression = GetU32(p + 16);
  h.biSizeImage = GetU32(p + 20);
  h.biXPelsPerMeter = GetI32(p + 24);
  h.biYPelsPerMeter = GetI32(p + 28);
  h.biClrUsed = GetU32(p + 32);
  h.biClrImportant = GetU32(p + 36);
  return h;
}

// The inverse of InfoHeaderFrom, with the same offsets; a change to one needs the same change in
// the other.
void PutInfoHeader(BYTE* p, const BITMAPINFOHEADER& h) {
  PutU32(p, h.biSize);
  PutU32(p + 4, static_cast<DWORD>(h.biWidth));
  PutU32(p + 8, static_cast<DWORD>(h.biHeight));
  PutU16(p + 12, h.biPlanes);
  PutU16(p + 14, h.biBitCount);
  PutU32(p + 16, h.biCompression);
  PutU32(p + 20, h.biSizeImage);
  PutU32(p + 24, static_cast<DWORD>(h.biXPelsPerMeter));
  PutU32(p + 28, static_cast<DWORD>(h.biYPelsPerMeter));
  PutU32(p + 32, h.biClrUsed);
  PutU32(p + 36, h.biClrImportant);
}

// The core header, widened.
BITMAPINFOHEADER CoreHeaderFrom(const BYTE* p) {
  // Fields that a core header lacks stay 0: compression then reads as BI_RGB, and CompleteHeader
  // works out the image size and colour count.
  BITMAPINFOHEADER h{};
  h.biSize = kInfoHeaderSize;
  h.biWidth = GetU16(p + 4);
  h.biHeight = GetU16(p + 6);
  h.biPlanes = GetU16(p + 8);
  h.biBitCount = GetU16(p + 10);
  return h;
}

// Depths such as 16 and 32 are refused. The shifts by the bit count elsewhere rely on this test
// having passed.
bool KnownBitCount(WORD bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// Fills in a missing image size and colour count, as both loaders do;
// refuses bit counts the rest cannot handle before they are used.
void CompleteHeader(BITMAPINFOHEADER& h, bool core) {
  // Must come first, since the row size and the colour count below are computed from the bit
  // count.
  if (!KnownBitCount(h.biBitCount)) BadFile();
  // The limit matches the 16-bit size members of CEImage and keeps the product below within 32
  // bits: at 24 bits a row of 32767 pixels takes 98304 bytes, and 32767 such rows take 3221127168.
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 0x7FFF || h.biHeight > 0x7FFF) BadFile();
  if (h.biSizeImage == 0)
    h.biSizeImage = foundation::detail::DibRowBytes(h.biWidth, h.biBitCount) * DWORD(h.biHeight);
  // Zero stands for a full table: 2, 16 or 256 entries for 1, 4 or 8 bits, and none for 24. A core
  // header has no count field, so its table is taken as full.
  if (h.biClrUsed == 0 || core) h.biClrUsed = h.biBitCount < 24 ? DWORD(1) << h.biBitCount : 0;
  h.biClrImportant = h.biClrUsed;
  DWORD maxColors = h.biBitCount < 24 ? DWORD(1) << h.biBitCount : 256;
  // Bounds the table at 256 entries even for 24-bit images, which may carry an optional one. The
  // fixed table buffer in LoadBmpFile depends on this.
  if (h.biClrUsed > maxColors) BadFile();
}

// Reads exactly count bytes, in pieces the 16-bit Read can take.
void ReadFully(CFile& file, BYTE* to, DWORD count) {
  // A count of 100000 goes as three pieces of 32768 and one of 1696. A short read means the file
  // ends too early and throws; a count of 0 reads nothing.
  while (count > 0) {
    UINT piece = static_cast<UINT>(std::min<DWORD>(count, 0x8000));
    if (file.Read(to, piece) != piece) BadFile();
    to += piece;
    count -= piece;
  }
}

// A locked global block for the time of one load.
struct LockedBlock {
  HGLOBAL handle = 0;
  BYTE* p = nullptr;
  bool owned = true;
  // Unlocks before freeing, and only while p is set; code that unlocks by hand must therefore null
  // p. Clearing handle gives the block away, and owned = false limits this to the unlock.
  ~LockedBlock() {
    if (p) GlobalUnlock(handle);
    if (handle && owned) GlobalFree(handle);
  }
};

}  // namespace

// Tests whether a completed header describes bits that fit in the available bytes. It repeats the
// checks of CompleteHeader because it relies on nothing its caller did.
bool foundation::detail::DibBitsFit(const BITMAPINFOHEADER& h, DWORD available) {
  if (h.biSize != kInfoHeaderSize || h.biPlanes != 1 || !KnownBitCount(h.biBitCount)) return false;
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 0x7FFF || h.biHeight > 0x7FFF) return false;
  if (h.biClrUsed > (h.biBitCount < 24 ? DWORD(1) << h.biBitCount : 256)) return false;
  DWORD needed;
  switch (h.biCompression) {
    case BI_RGB:
      needed = DibRowBytes(h.biWidth, h.biBitCount) * DWORD(h.biHeight);
      break;
    case BI_RLE8:
    case BI_RLE4:
      // GDI decodes no further than the stated size.
      if (h.biBitCount != (h.biCompression == BI_RLE8 ? 8 : 4)) return false;
      // The packed length cannot be derived from the dimensions, so any non-empty size that fits
      // is accepted.
      needed = 1;
      break;
    default:
      return false;
  }
  // The stated size must cover all rows and lie within the data. An 8-bit image of 10 by 10 has
  // rows of 12 bytes, so it needs at least 120.
  return h.biSizeImage >= needed && h.biSizeImage <= available;
}

// Needs the DIB block locked, its colour table filled in and the bits already checked by
// DibBitsFit. Failures are thrown for the loader to catch.
void CEImage::MakeBitmapFromDIB(const void* bits) {
  const BITMAPINFOHEADER& h = *m_dibPointer;
  foundation::detail::ScreenDC screen;
  if (!screen) AfxThrowResourceException();
  // The palette is selected and realized before SetDIBits so that the colours are matched against
  // the image's own palette. With no palette these steps are skipped.
  HPALETTE palette = CreateDIBPalette();
  HPALETTE previous = palette ? SelectPalette(screen, palette, FALSE) : 0;
  if (palette) RealizePalette(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, h.biWidth, h.biHeight);
  int rows = bitmap ? SetDIBits(screen, bitmap, 0, static_cast<UINT>(h.biHeight), bits,
                                reinterpret_cast<const BITMAPINFO*>(m_dibPointer), DIB_RGB_COLORS)
                    : 0;
  // The old palette goes back first, because a palette must not be deleted while it is selected in
  // a DC.
  if (previous) SelectPalette(screen, previous, FALSE);
  if (palette) DeleteObject(palette);
  // Also covers a bitmap that could not be created. The image's current bitmap has not been
  // touched yet, so it survives this failure.
  if (rows == 0) {
    if (bitmap) DeleteObject(bitmap);
    BadFile();
  }
  // The screen DC is gone after the load: the image keeps "the screen" (0).
  if (!Attach(bitmap, 0)) AfxThrowResourceException();
}

// Reads the first four header bytes alone, since they decide between the 12-byte and 40-byte
// layouts. The colour table is widened to four-byte entries in the DIB block, and the bits live in
// a temporary block only until the device bitmap is made.
BOOL CEImage::LoadBmpFile(LPCSTR path) {
  // Done before the open, so even a missing file costs the image its old DIB and palette.
  FreeDIB();
  CEFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  // Set only by the last statement of the TRY block, so any exception leaves it FALSE for the
  // clean-up below.
  BOOL loaded = FALSE;
  TRY {
    const DWORD length = file.GetLength();
    BYTE fileHeader[kFileHeaderSize];
    if (file.Read(fileHeader, sizeof fileHeader) != sizeof fileHeader) BadFile();
    if (GetU16(fileHeader) != kBmpType) BadFile();
    const DWORD bitsOffset = GetU32(fileHeader + 10);

    BYTE raw[kInfoHeaderSize];
    if (file.Read(raw, 4) != 4) BadFile();
    const DWORD headerSize = GetU32(raw);
    const bool core = headerSize == kCoreHeaderSize;
    if (!core && headerSize != kInfoHeaderSize) BadFile();
    ReadFully(file, raw + 4, headerSize - 4);
    BITMAPINFOHEADER h = core ? CoreHeaderFrom(raw) : InfoHeaderFrom(raw);
    CompleteHeader(h, core);

    const DWORD colors = h.biClrUsed;
    m_dib = CheckedGlobalAlloc(GHND, kInfoHeaderSize + 4 * std::max<DWORD>(colors, 1));
    LockDIB();
    if (!m_dibPointer) AfxThrowMemoryException();
    *m_dibPointer = h;
    auto* table = reinterpret_cast<RGBQUAD*>(m_dibPointer + 1);
    const DWORD entrySize = core ? 3 : 4;
    if (colors) {
      // Large enough because CompleteHeader has limited the count to 256.
      BYTE entries[256 * 4];
      // Sixteen colours take 48 bytes after a core header and 64 after an info header.
      ReadFully(file, entries, colors * entrySize);
      for (DWORD i = 0; i < colors; ++i) {
        const BYTE* e = entries + i * entrySize;
        // File entries are in blue, green, red order, the same as the fields of RGBQUAD.
        table[i] = RGBQUAD{e[0], e[1], e[2], 0};
        // A core entry has no fourth byte; e[3] would belong to the next entry.
        if (!core) table[i].rgbReserved = e[3];
      }
    }

    if (bitsOffset > length || !foundation::detail::DibBitsFit(h, length - bitsOffset)) BadFile();
    file.Seek(static_cast<LONG>(bitsOffset), CFile::begin);
    LockedBlock bits;
    bits.handle = CheckedGlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, h.biSizeImage);
    bits.p = static_cast<BYTE*>(CheckedGlobalLock(bits.handle));
    ReadFully(file, bits.p, h.biSizeImage);
    MakeBitmapFromDIB(bits.p);
    loaded = TRUE;
  }
  CATCH_ALL(e) {}
  END_CATCH_ALL
  UnlockDIB();
  // Follows UnlockDIB so that the block is no longer locked when it is freed.
  if (!loaded) FreeDIB();
  // Closes without throwing, unlike Close; the file was only read, so nothing can be lost.
  file.Abort();
  return loaded;
}

// Accepts only 40-byte headers and takes the bits to follow the colour table directly. The block
// must be writable, because the completed header is stored back into it.
BOOL CEImage::LoadBmpMemory(HGLOBAL block) {
  FreeDIB();
  // Declared outside the TRY block, so the caller's block is unlocked on return whether the load
  // succeeds or throws.
  LockedBlock source;
  source.owned = false;  // the caller's
  source.handle = block;
  BOOL loaded = FALSE;
  TRY {
    source.p = static_cast<BYTE*>(CheckedGlobalLock(block));
    const DWORD size = GlobalSize(block);
    if (size < kFileHeaderSize + kInfoHeaderSize) BadFile();
    if (GetU16(source.p) != kBmpType) BadFile();
    BYTE* info = source.p + kFileHeaderSize;
    BITMAPINFOHEADER h = InfoHeaderFrom(info);
    if (h.biSize != kInfoHeaderSize) BadFile();
    CompleteHeader(h, false);
    PutInfoHeader(info, h);  // completed in the caller's block, as it always was

    const DWORD tableBytes = 4 * h.biClrUsed;
    const DWORD bitsOffset = kFileHeaderSize + kInfoHeaderSize + tableBytes;
    if (bitsOffset > size || !foundation::detail::DibBitsFit(h, size - bitsOffset)) BadFile();
    m_dib = CheckedGlobalAlloc(GHND, kInfoHeaderSize + std::max<DWORD>(tableBytes, 4));
    LockDIB();
    if (!m_dibPointer) AfxThrowMemoryException();
    *m_dibPointer = h;
    std::memcpy(m_dibPointer + 1, info + kInfoHeaderSize, tableBytes);
    MakeBitmapFromDIB(source.p + bitsOffset);
    loaded = TRUE;
  }
  CATCH_ALL(e) {}
  END_CATCH_ALL
  UnlockDIB();
  // A block allocated before the failure would otherwise stay behind and describe a picture that
  // was never attached.
  if (!loaded) FreeDIB();
  return loaded;
}

// Calls GetDIBits twice: without a buffer to complete the header, then into the enlarged block for
// the table and bits. GetDIBits needs the bitmap out of any DC, so m_displaced takes its place
// around each call. An 8-bit image of 100 by 50 gives 1078 + 5000 = 6078 bytes.
BOOL CEImage::StoreAsBmpMemory(HGLOBAL* out, DWORD* outSize) {
  // Cleared before any test, so every failure leaves the caller with 0 in both.
  if (out) *out = 0;
  if (outSize) *outSize = 0;
  if (!out || !outSize || !m_bitmap) return FALSE;
  HDC dc = GetMemoryDC(m_referenceDC);
  if (!dc) return FALSE;

  // Owns the growing block: an exception at any step frees it on return, while success clears the
  // handle first.
  LockedBlock block;
  BOOL stored = FALSE;
  TRY {
    BITMAP bm{};
    GetObject(m_bitmap, sizeof bm, &bm);
    const WORD bitCount = static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
    const DWORD entries = bitCount < 24 ? DWORD(1) << bitCount : 0;
    const DWORD tableBytes = 4 * entries;

    block.handle = CheckedGlobalAlloc(GHND, kInfoHeaderSize + tableBytes);
    block.p = static_cast<BYTE*>(CheckedGlobalLock(block.handle));
    BITMAPINFOHEADER h{};
    h.biSize = kInfoHeaderSize;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = BI_RGB;
    h.biClrUsed = entries;
    std::memcpy(block.p, &h, sizeof h);
    SelectObject(dc, m_displaced);
    GetDIBits(dc, m_bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr,
              reinterpret_cast<BITMAPINFO*>(block.p), DIB_RGB_COLORS);
    SelectObject(dc, m_bitmap);
    std::memcpy(&h, block.p, sizeof h);

    const DWORD bitsOffset = kFileHeaderSize + kInfoHeaderSize + tableBytes;
    const DWORD total =
        bitsOffset + foundation::detail::DibRowBytes(bm.bmWidth, bitCount) * DWORD(bm.bmHeight);
    GlobalUnlock(block.handle);
    block.p = nullptr;
    HGLOBAL grown = GlobalReAlloc(block.handle, total, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) AfxThrowMemoryException();
    block.handle = grown;
    block.p = static_cast<BYTE*>(CheckedGlobalLock(block.handle));
    std::memcpy(block.p + kFileHeaderSize, &h, sizeof h);

    HPALETTE palette = m_dib ? CreateDIBPalette() : CreateSystemPalette();
    HPALETTE previous = palette ? SelectPalette(dc, palette, FALSE) : 0;
    if (palette) RealizePalette(dc);
    SelectObject(dc, m_displaced);
    int rows = GetDIBits(dc, m_bitmap, 0, static_cast<UINT>(bm.bmHeight), block.p + bitsOffset,
                         reinterpret_cast<BITMAPINFO*>(block.p + kFileHeaderSize), DIB_RGB_COLORS);
    if (previous) SelectPalette(dc, previous, FALSE);
    if (palette) DeleteObject(palette);
    SelectObject(dc, m_bitmap);
    if (rows == 0) AfxThrowResourceException();

    PutU16(block.p, kBmpType);
    PutU32(block.p + 2, total);
    PutU32(block.p + 10, bitsOffset);
    GlobalUnlock(block.handle);
    block.p = nullptr;
    *out = block.handle;
    *outSize = total;
    block.handle = 0;  // the caller's now
    stored = TRUE;
  }
  // The outputs are written after the last call that can throw, so they are still 0 here.
  CATCH_ALL(e) {}
  END_CATCH_ALL
  return stored;
}
