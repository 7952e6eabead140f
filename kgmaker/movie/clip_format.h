// The picture track's byte layouts: the 102-byte clip header a type-1
// directory item holds, the 10-byte play-segment item and the 6-byte
// header in front of every chunk of a picture stream. One reader and one
// writer each.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "movie_format.h"
#include "win16/types.h"

namespace kg::movie {

constexpr size_t kRecordHeaderSize = 6;
constexpr size_t kSegmentItemSize = 10;

enum ClipKind : WORD {
  CLIP_RECORDED = 0,
  CLIP_COLOUR_FRAME = 1,
  CLIP_FLUSH_QUEUE = 2,
  CLIP_SEGMENT_START = 3,
  CLIP_PLAY_SEGMENT = 4,
  CLIP_PLAY_SEGMENT_ALSO = 5,
  CLIP_NEXT_QUEUED = 6,
};

enum ClipAction : WORD {
  CLIP_ACTION_NONE = 0,
  CLIP_ACTION_PAUSE = 1,
  CLIP_ACTION_HOLD = 2,
};

struct PictureClipHeader {
  WORD replayable = 1;  // 1: replayed from its streams
  WORD kind = CLIP_RECORDED;
  DWORD recordingStartTick = 0;
  WORD width = 0;
  WORD height = 0;
  DWORD numColors = 0;
  WORD bitsPerPixel = 8;
  COLORREF colour = 0;
  WORD startAction = CLIP_ACTION_NONE;
  DWORD startHold = 0;
  WORD endAction = CLIP_ACTION_NONE;
  DWORD endHold = 0;
  DWORD initialStateId = 0;
  DWORD streamId = 0;
  DWORD thumbnailId = 0;
  DWORD segmentId = 0;
  DWORD recordedDuration = 0;
  DWORD playDuration = 0;

  bool operator==(const PictureClipHeader&) const = default;
};

// Bytes beyond the span read as 0, so a short item gives a header too.
PictureClipHeader ReadClipHeader(std::span<const BYTE> bytes);
std::array<BYTE, kClipHeaderSize> WriteClipHeader(const PictureClipHeader& header);

struct PictureRecordHeader {
  DWORD time = 0;    // tick count when the chunk was delivered
  WORD length = 0;   // record bytes that follow
  bool operator==(const PictureRecordHeader&) const = default;
};

PictureRecordHeader ReadRecordHeader(std::span<const BYTE, kRecordHeaderSize> bytes);
std::array<BYTE, kRecordHeaderSize> WriteRecordHeader(const PictureRecordHeader& header);

enum SegmentKind : WORD {
  SEGMENT_PLAY_THROUGH = 0,
  SEGMENT_REPEAT = 1,
  SEGMENT_END_QUEUE = 2,
};

struct PlaySegmentItem {
  DWORD firstClipId = 0;
  DWORD lastClipId = 0;
  WORD kind = SEGMENT_PLAY_THROUGH;
  bool operator==(const PlaySegmentItem&) const = default;
};

PlaySegmentItem ReadSegmentItem(std::span<const BYTE, kSegmentItemSize> bytes);
std::array<BYTE, kSegmentItemSize> WriteSegmentItem(const PlaySegmentItem& item);

}  // namespace kg::movie
