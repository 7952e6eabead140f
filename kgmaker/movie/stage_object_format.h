// The stage objects' byte layouts: the 78-byte record every stage object
// item holds and the 12-byte header in front of a stage picture, with the
// 36 fill patterns. One reader and one writer each.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win16/types.h"

namespace kg::movie {

constexpr size_t kStageObjectRecordSize = 78;
constexpr size_t kStagePictureHeaderSize = 12;
constexpr size_t kLabelSize = 32;
constexpr size_t kPatternCount = 36;

// The fields of every kind; where kinds share an offset each reads its own.
struct StageObjectRecord {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  DWORD layer = 0;
  WORD pattern = 0;
  WORD width = 0;            // border, line or frame width
  COLORREF frameColour = 0;  // the pattern foreground of a line
  COLORREF foreground = 0;   // the text colour of pictures
  COLORREF background = 0;
  // At offset 30, by kind.
  WORD cornerSize = 0;        // rounded rectangle
  DWORD pictureId = 0;        // picture (kind 12)
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line
  WORD headLength = 0, headHalfWidth = 0;
  WORD headAtFirst = 0, headAtSecond = 0, plainHead = 0;
  std::string label;          // button
  WORD action = 0, style = 0;
  DWORD targetId = 0;
  WORD borderStyle = 0;       // framed picture
  DWORD framedPictureId = 0;  // framed picture, at offset 74

  bool operator==(const StageObjectRecord&) const = default;
};

// Every field from its offset; a label without a NUL ends at its field.
StageObjectRecord ReadStageObjectRecord(std::span<const BYTE, kStageObjectRecordSize> bytes);
// The fields the kind reads; overlapping fields of other kinds are left 0.
std::array<BYTE, kStageObjectRecordSize> WriteStageObjectRecord(WORD kind, const StageObjectRecord& record);

struct StagePictureHeader {
  WORD width = 0, height = 0, bytesPerRow = 0, bitCount = 0, planes = 1, unused = 0;
  bool operator==(const StagePictureHeader&) const = default;
};

StagePictureHeader ReadStagePictureHeader(std::span<const BYTE, kStagePictureHeaderSize> bytes);
std::array<BYTE, kStagePictureHeaderSize> WriteStagePictureHeader(const StagePictureHeader& header);

// A picture whose header, colours and rows fit in size bytes, with sound
// dimensions and a known bit count: the offsets of its colours and rows.
struct StagePictureLayout {
  size_t colourCount = 0;
  size_t coloursAt = kStagePictureHeaderSize;
  size_t rowsAt = 0;
  size_t rowBytes = 0;  // bytes of one row's pixels
};
std::optional<StagePictureLayout> CheckStagePicture(const StagePictureHeader& header, size_t size);

// Rows top to bottom; the top bit of a byte is the leftmost pixel. 0 bits
// take the pattern foreground, 1 bits the background.
const std::array<BYTE, 8>& FillPattern(size_t number);

}  // namespace kg::movie
