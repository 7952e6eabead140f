/*
 * Converts stage object records and picture headers between structs and little-endian bytes at
 * fixed offsets, independent of struct padding and machine byte order. The record reader gets no
 * kind, so it decodes the shared bytes in every reading at once; the writer is told the kind and
 * fills only the fields belonging to it. CheckStagePicture takes a decoded header with the size of
 * its data and yields a layout only when the two agree. The fill patterns are a separate lookup by
 * number.
 */
#include "stage_object_format.h"

#include <algorithm>
#include <cstring>

namespace kg::movie {
namespace {

// The position of a row is its pattern number, so rows must not be reordered. A missing row would
// not stop the build but leave zeros at the end.
constexpr std::array<std::array<BYTE, 8>, kPatternCount> kPatterns = {{
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 0
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD},
    {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF},
    {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF},
    {0x7F, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF},
    {0x7F, 0x7F, 0xBE, 0xC1, 0xF7, 0xF7, 0xEB, 0x1C},
    {0x00, 0x7F, 0x7F, 0x7F, 0x00, 0xF7, 0xF7, 0xF7},  // 10
    {0x7E, 0xBD, 0xDB, 0xE7, 0x7E, 0xBD, 0xDB, 0xE7},
    {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE},
    {0x1F, 0x8F, 0xC7, 0xE3, 0xF1, 0xF8, 0x7C, 0x3E},
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
    {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE},
    {0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC},
    {0xDF, 0xBF, 0x7F, 0xFF, 0xF7, 0xFB, 0xFD, 0xFF},
    {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF},
    {0x33, 0xFF, 0xFF, 0xFF, 0xCC, 0xFF, 0xFF, 0xFF},  // 20
    {0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0},
    {0x00, 0x77, 0x77, 0x77, 0x00, 0x77, 0x77, 0x77},
    {0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE},
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},
    {0x7C, 0xF8, 0xF1, 0xE3, 0xC7, 0x8F, 0x1F, 0x3E},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
    {0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77},
    {0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66},
    {0xBF, 0x5F, 0xFF, 0xFF, 0xFB, 0xF5, 0xFF, 0xFF},
    {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},  // 30
    {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77},
    {0xFE, 0xFE, 0xEF, 0xEF, 0xFE, 0xFE, 0xEF, 0xEF},
    {0xFF, 0xF7, 0xEB, 0xD5, 0xAA, 0xD5, 0xEB, 0xF7},
    {0x00, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},
    {0x7D, 0xBB, 0xD7, 0xEF, 0xD7, 0xBB, 0x7D, 0xFE},
}};

// Low byte first: the bytes 34 12 give 0x1234.
WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
// Same bytes taken as two's complement, so FE FF gives -2.
int16_t I16(const BYTE* p) { return static_cast<int16_t>(U16(p)); }
// Each byte is widened before the shift, because shifting a high byte by 24 as a signed int could
// reach the sign bit.
DWORD U32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
void Put16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

}  // namespace

// A number out of range gets pattern 0. The reference points into the static table and stays
// valid.
const std::array<BYTE, 8>& FillPattern(size_t number) { return kPatterns[number < kPatternCount ? number : 0]; }

StageObjectRecord ReadStageObjectRecord(std::span<const BYTE, kStageObjectRecordSize> bytes) {
  const BYTE* b = bytes.data();
  StageObjectRecord r;
  r.left = I16(b + 2);
  r.top = I16(b + 4);
  r.right = I16(b + 6);
  r.bottom = I16(b + 8);
  r.layer = U32(b + 10);
  r.pattern = U16(b + 14);
  r.width = U16(b + 16);
  r.frameColour = U32(b + 18);
  r.foreground = U32(b + 22);
  r.background = U32(b + 26);
  // From byte 30 on, the fields overlap, and which of them mean something depends on the kind. The
  // bytes 05 00 01 00 there read as cornerSize 5, pictureId 65541, x1 5 and y1 1.
  r.cornerSize = U16(b + 30);
  r.pictureId = U32(b + 30);
  r.x1 = I16(b + 30);
  r.y1 = I16(b + 32);
  r.x2 = I16(b + 34);
  r.y2 = I16(b + 36);
  r.headLength = U16(b + 38);
  r.headHalfWidth = U16(b + 40);
  r.headAtFirst = U16(b + 42);
  r.headAtSecond = U16(b + 44);
  r.plainHead = U16(b + 46);
  const char* label = reinterpret_cast<const char*>(b + 30);
  // The length is bounded because a label that fills its field has no terminating zero.
  r.label.assign(label, strnlen(label, kLabelSize));
  r.action = U16(b + 62);
  r.style = U16(b + 64);
  r.borderStyle = U16(b + 68);
  r.targetId = U32(b + 70);
  r.framedPictureId = U32(b + 74);
  return r;
}

std::array<BYTE, kStageObjectRecordSize> WriteStageObjectRecord(WORD kind, const StageObjectRecord& r) {
  // Starts as zeros, so bytes that the kind does not use, and the first two bytes, are written as
  // 0. The kind itself is not stored in the record.
  std::array<BYTE, kStageObjectRecordSize> out{};
  BYTE* b = out.data();
  Put16(b + 2, static_cast<WORD>(r.left));
  Put16(b + 4, static_cast<WORD>(r.top));
  Put16(b + 6, static_cast<WORD>(r.right));
  Put16(b + 8, static_cast<WORD>(r.bottom));
  Put32(b + 10, r.layer);
  Put16(b + 14, r.pattern);
  Put16(b + 16, r.width);
  Put32(b + 18, r.frameColour);
  Put32(b + 22, r.foreground);
  Put32(b + 26, r.background);
  switch (kind) {
    case 8:
      Put16(b + 30, r.cornerSize);
      break;
    case 9:
      Put16(b + 30, static_cast<WORD>(r.x1));
      Put16(b + 32, static_cast<WORD>(r.y1));
      Put16(b + 34, static_cast<WORD>(r.x2));
      Put16(b + 36, static_cast<WORD>(r.y2));
      Put16(b + 38, r.headLength);
      Put16(b + 40, r.headHalfWidth);
      Put16(b + 42, r.headAtFirst);
      Put16(b + 44, r.headAtSecond);
      Put16(b + 46, r.plainHead);
      break;
    case 10:
      // A longer label is cut at kLabelSize; a shorter one is followed by zeros, which is where
      // the reader stops.
      std::memcpy(b + 30, r.label.data(), std::min(r.label.size(), kLabelSize));
      Put16(b + 62, r.action);
      Put16(b + 64, r.style);
      Put32(b + 70, r.targetId);
      break;
    case 11:
      Put16(b + 68, r.borderStyle);
      Put32(b + 74, r.framedPictureId);
      break;
    case 12:
      Put32(b + 30, r.pictureId);
      break;
    // Other kinds keep only the common fields up to byte 29.
    default:
      break;
  }
  return out;
}

StagePictureHeader ReadStagePictureHeader(std::span<const BYTE, kStagePictureHeaderSize> bytes) {
  const BYTE* b = bytes.data();
  return {U16(b), U16(b + 2), U16(b + 4), U16(b + 6), U16(b + 8), U16(b + 10)};
}

std::array<BYTE, kStagePictureHeaderSize> WriteStagePictureHeader(const StagePictureHeader& h) {
  std::array<BYTE, kStagePictureHeaderSize> out{};
  // This order must match the one in ReadStagePictureHeader: field i lies at byte 2 * i, so
  // bitCount is at byte 6.
  const WORD fields[6] = {h.width, h.height, h.bytesPerRow, h.bitCount, h.planes, h.unused};
  for (int i = 0; i < 6; ++i) Put16(out.data() + 2 * i, fields[i]);
  return out;
}

std::optional<StagePictureLayout> CheckStagePicture(const StagePictureHeader& h, size_t size) {
  if (h.width < 1 || h.width > 0x7FFF || h.height < 1 || h.height > 0x7FFF || h.planes != 1) return std::nullopt;
  if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24) return std::nullopt;
  StagePictureLayout l;
  // Up to 8 bits per pixel a colour table of 3 bytes per colour precedes the rows: 4 bits give 16
  // colours and 48 bytes, 24 bits give none.
  l.colourCount = h.bitCount <= 8 ? size_t(1) << h.bitCount : 0;
  l.rowsAt = kStagePictureHeaderSize + 3 * l.colourCount;
  // Rounded up to whole bytes: 10 pixels of 1 bit take 2 bytes.
  l.rowBytes = (size_t(h.width) * h.bitCount + 7) / 8;
  // Rows may be padded but not shorter than their pixels. As rowBytes is at least 1, this also
  // rules out a division by zero below.
  if (h.bytesPerRow < l.rowBytes) return std::nullopt;
  // The size is compared with rowsAt first, since the unsigned subtraction would wrap. With 4
  // bytes per row and height 100, 399 bytes hold only 99 whole rows and are refused; surplus bytes
  // are accepted.
  if (size < l.rowsAt || (size - l.rowsAt) / h.bytesPerRow < h.height) return std::nullopt;
  return l;
}

}  // namespace kg::movie
