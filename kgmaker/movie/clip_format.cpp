/*
 * Converts clip headers, record headers and segment items between structs and fixed-size byte
 * arrays. Fields are placed by explicit offset, so struct padding has no effect on the stored
 * form. Each reader and its writer share their offsets and must be changed together.
 */
#include "clip_format.h"

#include <algorithm>

#include "win16/bytes.h"

namespace kg::movie {

using win16::bytes::GetU16;
using win16::bytes::GetU32;
using win16::bytes::PutU16;
using win16::bytes::PutU32;

// Input of any length is accepted: it is cut or padded with zeros to the header size. With 60
// bytes, width and numColors are read, but bitsPerPixel and all later fields are 0.
PictureClipHeader ReadClipHeader(std::span<const BYTE> bytes) {
  std::array<BYTE, kClipHeaderSize> b{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), kClipHeaderSize), b.begin());
  PictureClipHeader h;
  h.replayable = GetU16(&b[0]);
  h.kind = GetU16(&b[2]);
  h.recordingStartTick = GetU32(&b[40]);
  h.width = GetU16(&b[46]);
  h.height = GetU16(&b[48]);
  h.numColors = GetU32(&b[54]);
  h.bitsPerPixel = GetU16(&b[60]);
  h.colour = GetU32(&b[62]);
  h.startAction = GetU16(&b[66]);
  h.startHold = GetU32(&b[68]);
  h.endAction = GetU16(&b[72]);
  h.endHold = GetU32(&b[74]);
  h.initialStateId = GetU32(&b[78]);
  h.streamId = GetU32(&b[82]);
  h.thumbnailId = GetU32(&b[86]);
  h.segmentId = GetU32(&b[90]);
  h.recordedDuration = GetU32(&b[94]);
  h.playDuration = GetU32(&b[98]);
  return h;
}

// Bytes 4 to 39 are written as zero, and the words at 44, 50, 52 and 58 are constants that the
// reader ignores. Reading a header and writing it back therefore does not preserve other values
// there.
std::array<BYTE, kClipHeaderSize> WriteClipHeader(const PictureClipHeader& h) {
  std::array<BYTE, kClipHeaderSize> b{};
  PutU16(&b[0], h.replayable);
  PutU16(&b[2], h.kind);
  PutU32(&b[40], h.recordingStartTick);
  PutU16(&b[44], 1);
  PutU16(&b[46], h.width);
  PutU16(&b[48], h.height);
  PutU16(&b[50], 72);
  PutU16(&b[52], 72);
  PutU32(&b[54], h.numColors);
  PutU16(&b[58], 1);
  PutU16(&b[60], h.bitsPerPixel);
  PutU32(&b[62], h.colour);
  PutU16(&b[66], h.startAction);
  PutU32(&b[68], h.startHold);
  PutU16(&b[72], h.endAction);
  PutU32(&b[74], h.endHold);
  PutU32(&b[78], h.initialStateId);
  PutU32(&b[82], h.streamId);
  PutU32(&b[86], h.thumbnailId);
  PutU32(&b[90], h.segmentId);
  PutU32(&b[94], h.recordedDuration);
  PutU32(&b[98], h.playDuration);
  return b;
}

// The fixed-extent span makes the caller supply a full header, so no length check is needed.
PictureRecordHeader ReadRecordHeader(std::span<const BYTE, kRecordHeaderSize> b) {
  return {GetU32(&b[0]), GetU16(&b[4])};
}

std::array<BYTE, kRecordHeaderSize> WriteRecordHeader(const PictureRecordHeader& h) {
  std::array<BYTE, kRecordHeaderSize> b{};
  PutU32(&b[0], h.time);
  PutU16(&b[4], h.length);
  return b;
}

PlaySegmentItem ReadSegmentItem(std::span<const BYTE, kSegmentItemSize> b) {
  return {GetU32(&b[0]), GetU32(&b[4]), GetU16(&b[8])};
}

// The two ids and the kind fill bytes 0 to 9.
std::array<BYTE, kSegmentItemSize> WriteSegmentItem(const PlaySegmentItem& item) {
  std::array<BYTE, kSegmentItemSize> b{};
  PutU32(&b[0], item.firstClipId);
  PutU32(&b[4], item.lastClipId);
  PutU16(&b[8], item.kind);
  return b;
}

}  // namespace kg::movie
