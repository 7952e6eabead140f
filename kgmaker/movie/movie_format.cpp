/*
 * Translates the movie file's structures between stored bytes and structs, field by field at fixed
 * offsets. The functions keep no state and open no file; callers supply the bytes, and the info
 * record reader pulls its bytes through a callback. The fixed-size readers copy what they find
 * without judging it, so a header needs IsReadableHeader before its fields mean anything. The
 * directory and info record readers do check their input and answer nullopt for bad data. Each
 * writer starts from a zeroed block or builds its record in order.
 */
#include "movie_format.h"

#include <algorithm>
#include <cstring>

#include "win16/bytes.h"

namespace kg::movie {

using win16::bytes::GetU16;
using win16::bytes::GetU32;
using win16::bytes::PutU16;
using win16::bytes::PutU32;

// Relies on the stage types being numbered without gaps, from 6 to 12; a stage type added
// elsewhere would need its own test.
bool IsStageObjectType(WORD type) { return type >= DIR_STAGE_RECTANGLE && type <= DIR_STAGE_PICTURE; }

namespace {
struct Twin {
  WORD live, deleted;
};
// Each type occurs only once, so a track that is retyped and retyped back ends with its first
// types. Types left out, such as DIR_INFO and the stage objects, get 0, which is DIR_NONE.
constexpr Twin kTwins[] = {
    {DIR_SOUND_FORMAT, DIR_DELETED_SOUND_FORMAT}, {DIR_SOUND_DATA, DIR_DELETED_SOUND_DATA},
    {DIR_CLIP_HEADER, DIR_DELETED_CLIP_HEADER},   {DIR_INITIAL_STATE, DIR_DELETED_INITIAL_STATE},
    {DIR_RECORD_STREAM, DIR_DELETED_RECORD_STREAM}, {DIR_PREVIEW, DIR_DELETED_PREVIEW},
    {DIR_THUMBNAIL, DIR_DELETED_THUMBNAIL},
};
}  // namespace

WORD DeletedTwinOf(WORD type) {
  for (const Twin& t : kTwins)
    if (t.live == type) return t.deleted;
  return 0;
}

WORD LiveTwinOf(WORD deletedType) {
  for (const Twin& t : kTwins)
    if (t.deleted == deletedType) return t.live;
  return 0;
}

std::string MovieHeader::Magic() const {
  // The bound matters because a header read from a file may fill all 13 bytes without a NUL.
  return std::string(magic.data(), strnlen(magic.data(), magic.size()));
}

void MovieHeader::SetMagic(const char* text) {
  // Clearing first and copying at most 12 characters keeps the last byte a NUL, however long the
  // text is.
  magic.fill(0);
  std::strncpy(magic.data(), text, magic.size() - 1);
}

MovieHeader ReadHeader(std::span<const BYTE, kHeaderSize> b) {
  MovieHeader h;
  h.signature = b[0];
  // The text takes bytes 1 to 13, directly after the signature, so the flags begin at 14.
  std::memcpy(h.magic.data(), &b[1], 13);
  h.flags = GetU16(&b[14]);
  h.directoryOffset = GetU32(&b[16]);
  h.directorySize = GetU32(&b[20]);
  h.length = GetU32(&b[24]);
  h.reserved28 = GetU16(&b[28]);
  h.displayWidth = GetU16(&b[30]);
  h.displayHeight = GetU16(&b[32]);
  h.reserved34 = GetU16(&b[34]);
  h.reserved36 = GetU16(&b[36]);
  h.reserved38 = GetU16(&b[38]);
  return h;
}

std::array<BYTE, kHeaderSize> WriteHeader(const MovieHeader& h) {
  std::array<BYTE, kHeaderSize> b{};
  b[0] = h.signature;
  // Bytes after the terminator are written as zeros.
  size_t n = strnlen(h.magic.data(), 12);
  // At most 12 characters are copied, so byte 13 stays zero and the stored text is always
  // terminated.
  std::memcpy(&b[1], h.magic.data(), n);
  PutU16(&b[14], h.flags);
  PutU32(&b[16], h.directoryOffset);
  PutU32(&b[20], h.directorySize);
  PutU32(&b[24], h.length);
  PutU16(&b[28], h.reserved28);
  PutU16(&b[30], h.displayWidth);
  PutU16(&b[32], h.displayHeight);
  PutU16(&b[34], h.reserved34);
  PutU16(&b[36], h.reserved36);
  PutU16(&b[38], h.reserved38);
  return b;
}

WORD EffectiveFlags(WORD storedFlags) {
  // Only the two track bits decide: 0x0001 becomes 0x0007, while 0x0002 is returned unchanged as
  // sound alone. The description bit is kept either way.
  if (!(storedFlags & (MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE)))
    return storedFlags | MOVIE_FLAG_SOUND | MOVIE_FLAG_PICTURE;
  return storedFlags;
}

namespace {
std::string MagicOf(std::span<const BYTE, kHeaderSize> b) {
  const char* p = reinterpret_cast<const char*>(&b[1]);
  return std::string(p, strnlen(p, 13));
}
}  // namespace

bool IsMovieHeader(std::span<const BYTE, kHeaderSize> b) {
  if (b[0] != kSignature) return false;
  std::string magic = MagicOf(b);
  // rfind with position 0 tests the prefix only. "KGMOVv3.0" therefore counts as a movie here, but
  // IsReadableHeader refuses it.
  return magic.rfind("KGMOVv", 0) == 0 || magic == kMagicQwix;
}

bool IsReadableHeader(std::span<const BYTE, kHeaderSize> b) {
  if (!IsMovieHeader(b)) return false;
  std::string magic = MagicOf(b);
  return magic == kMagicV1 || magic == kMagicV2 || magic == kMagicQwix;
}

std::string ReadDescription(std::span<const BYTE, kDescriptionBlockSize> b) {
  // The text starts after 8 leading bytes, which are ignored here and written as zeros by
  // WriteDescription.
  const char* text = reinterpret_cast<const char*>(&b[8]);
  return std::string(text, strnlen(text, kDescriptionTextSize));
}

std::array<BYTE, kDescriptionBlockSize> WriteDescription(const std::string& text) {
  std::array<BYTE, kDescriptionBlockSize> b{};
  std::memcpy(&b[8], text.data(), std::min(text.size(), kDescriptionTextSize));
  return b;
}

DirectoryEntry ReadDirectoryEntry(std::span<const BYTE, kDirectoryEntrySize> b) {
  // The stored entry is packed, with its DWORDs at offsets 2, 6, 10, 14 and 18. The struct in
  // memory is padded, so copying it whole would shift every field after the type.
  return DirectoryEntry{GetU16(&b[0]),  GetU32(&b[2]),  GetU32(&b[6]),
                        GetU32(&b[10]), GetU32(&b[14]), GetU32(&b[18])};
}

std::array<BYTE, kDirectoryEntrySize> WriteDirectoryEntry(const DirectoryEntry& e) {
  std::array<BYTE, kDirectoryEntrySize> b{};
  PutU16(&b[0], e.type);
  PutU32(&b[2], e.itemId);
  PutU32(&b[6], e.offset);
  PutU32(&b[10], e.size);
  PutU32(&b[14], e.startTime);
  PutU32(&b[18], e.duration);
  return b;
}

std::optional<std::vector<DirectoryEntry>> ReadDirectory(std::span<const BYTE> bytes) {
  // The size limit admits 2,978 whole entries, or 65,516 bytes. An empty span passes both tests
  // and gives an empty directory, not nullopt.
  if (bytes.size() % kDirectoryEntrySize != 0 || bytes.size() > kMaxDirectorySize)
    return std::nullopt;
  std::vector<DirectoryEntry> entries;
  entries.reserve(bytes.size() / kDirectoryEntrySize);
  for (size_t i = 0; i < bytes.size(); i += kDirectoryEntrySize)
    entries.push_back(ReadDirectoryEntry(bytes.subspan(i).first<kDirectoryEntrySize>()));
  return entries;
}

std::vector<BYTE> WriteDirectory(const std::vector<DirectoryEntry>& entries) {
  std::vector<BYTE> out;
  out.reserve(entries.size() * kDirectoryEntrySize);
  for (const DirectoryEntry& e : entries) {
    auto b = WriteDirectoryEntry(e);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

DWORD EntryEndTime(const DirectoryEntry& e) {
  DWORD start = e.startTime == kNoTime ? 0 : e.startTime;
  DWORD duration = e.duration == kNoTime ? 0 : e.duration;
  // The room left is compared before adding, because the DWORD sum could wrap. With start
  // 0xFFFFFFF0 and duration 0x20 only 0xF is left, so the result is kNoTime instead of 0x10.
  return duration > kNoTime - start ? kNoTime : start + duration;
}

DWORD LatestEndTime(const std::vector<DirectoryEntry>& entries) {
  DWORD latest = 0;
  // Deleted twins have other types and do not count, so a movie gets shorter when its longest
  // track is deleted and recovers its length when that track is undeleted.
  for (const DirectoryEntry& e : entries)
    if (e.type == DIR_CLIP_HEADER || e.type == DIR_SOUND_FORMAT) latest = std::max(latest, EntryEndTime(e));
  return latest;
}

WORD SoundFormatRecord::CompressionType() const {
  if (compression == kCompressionNoneChars) return SOUND_NONE;
  // The range is tested on the full DWORD before the cast. Cast first, 0x00010001 would pass as
  // type 1.
  if (compression <= SOUND_LH) return static_cast<WORD>(compression);
  return kUnknownCompression;
}

SoundFormatRecord ReadSoundFormatRecord(std::span<const BYTE, kSoundFormatRecordSize> b) {
  SoundFormatRecord r;
  // Bytes 0 to 5 are not kept; WriteSoundFormatRecord stores zeros there, so they do not survive a
  // read and rewrite.
  r.sampleRate = GetU16(&b[6]);
  r.sampleBits = GetU16(&b[8]);
  r.channels = GetU16(&b[10]);
  r.compression = GetU32(&b[12]);
  r.dataItemId = GetU32(&b[16]);
  return r;
}

std::array<BYTE, kSoundFormatRecordSize> WriteSoundFormatRecord(const SoundFormatRecord& r) {
  std::array<BYTE, kSoundFormatRecordSize> b{};
  PutU16(&b[6], r.sampleRate);
  PutU16(&b[8], r.sampleBits);
  PutU16(&b[10], r.channels);
  PutU32(&b[12], r.compression);
  PutU32(&b[16], r.dataItemId);
  return b;
}

InfoSubRecordHeader ReadInfoSubRecordHeader(std::span<const BYTE, kInfoSubRecordHeaderSize> b) {
  return {GetU16(&b[0]), GetU32(&b[2])};
}

std::vector<BYTE> WriteInfoSubRecord(WORD tag, const void* data, DWORD length) {
  std::vector<BYTE> out(size_t{6} + length);
  PutU16(&out[0], tag);
  PutU32(&out[2], length);
  // An end tag comes with a null pointer and length 0, and out then has no element 6 to take the
  // address of.
  if (length) std::memcpy(&out[6], data, length);
  return out;
}

namespace {
void Append(std::vector<BYTE>& out, const std::vector<BYTE>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Texts keep their NUL, and are cut to what the reader accepts.
std::string Limited(const std::string& s) {
  // The limit counts the NUL. A text of 32,767 characters is cut to 32,766, which with its NUL
  // makes exactly the 32,767 bytes ReadInfoRecord accepts.
  return s.size() >= kMaxInfoText ? s.substr(0, kMaxInfoText - 1) : s;
}
}  // namespace

size_t InfoRecordSize(const MovieInfoRecord& info) {
  // The 28 bytes are four 6-byte sub-record headers, two NULs and the 2-byte captions value.
  // Author "abc" with no company gives 31. This must stay in step with WriteInfoRecord.
  return Limited(info.author).size() + Limited(info.company).size() + 28;
}

std::vector<BYTE> WriteInfoTextSubRecord(WORD tag, const std::string& text) {
  std::string kept = Limited(text);
  return WriteInfoSubRecord(tag, kept.c_str(), static_cast<DWORD>(kept.size() + 1));
}

std::vector<BYTE> WriteInfoRecord(const MovieInfoRecord& info) {
  std::vector<BYTE> out;
  Append(out, WriteInfoTextSubRecord(INFO_AUTHOR, info.author));
  Append(out, WriteInfoTextSubRecord(INFO_COMPANY, info.company));
  BYTE shown[2];
  PutU16(shown, info.captionsShown);
  Append(out, WriteInfoSubRecord(INFO_CAPTIONS_SHOWN, shown, 2));
  Append(out, WriteInfoSubRecord(INFO_END, nullptr, 0));
  return out;
}

std::optional<MovieInfoRecord> ReadInfoRecord(uint64_t available, const InfoByteSource& read) {
  MovieInfoRecord info;
  uint64_t at = 0;
  std::vector<BYTE> data;
  for (;;) {
    BYTE head[6];
    // at never passes available, since each advance is checked first; otherwise this unsigned
    // subtraction would wrap and let the read through.
    if (available - at < 6 || !read(at, head, 6)) return std::nullopt;
    WORD tag = GetU16(head);
    DWORD length = GetU32(head + 2);
    at += 6;
    // The end tag's own length is not looked at, and whatever follows the record is left unread.
    if (tag == INFO_END) return info;
    // Every sub-record must lie within the file, whatever its tag.
    if (length > available - at) return std::nullopt;
    switch (tag) {
      case INFO_AUTHOR:
      case INFO_COMPANY: {
        // Checked before the buffer is resized, so a damaged length cannot ask for a huge
        // allocation.
        if (length > kMaxInfoText) return std::nullopt;
        std::string& text = tag == INFO_AUTHOR ? info.author : info.company;
        // A repeated tag replaces the earlier text, and one of length 0 leaves it empty.
        text.clear();
        if (length) {
          data.resize(length);
          if (!read(at, data.data(), length)) return std::nullopt;
          const char* bytes = reinterpret_cast<const char*>(data.data());
          text.assign(bytes, strnlen(bytes, length));
        }
        break;
      }
      case INFO_CAPTIONS_SHOWN: {
        if (length > 2) return std::nullopt;
        // Zeroed so that a value stored in fewer than 2 bytes still gives a defined result; length
        // 0 reads as 0.
        BYTE shown[2] = {};
        if (length && !read(at, shown, length)) return std::nullopt;
        info.captionsShown = GetU16(shown);
        break;
      }
      default:
        // Other unknown tags are stepped over by their length without their data being read.
        if (length == 0) return std::nullopt;
        break;
    }
    at += length;
  }
}

std::optional<MovieInfoRecord> ReadInfoRecord(std::span<const BYTE> bytes) {
  // The source needs no bounds check of its own: the parser compares every range with available
  // before it asks for it.
  return ReadInfoRecord(bytes.size(), [bytes](uint64_t at, BYTE* out, size_t n) {
    std::memcpy(out, bytes.data() + at, n);
    return true;
  });
}

PlayerTrailerRecord MakeTrailerRecord(const char* tag, DWORD offset, DWORD length) {
  PlayerTrailerRecord r;
  r.offset = offset;
  r.length = length;
  // A shorter tag is padded with zeros. One of 8 characters fills the field, so the field must not
  // be used as a C string.
  std::memcpy(r.tag.data(), tag, std::min<size_t>(std::strlen(tag), 8));
  return r;
}

std::array<BYTE, kTrailerRecordSize> WriteTrailerRecord(const PlayerTrailerRecord& r) {
  std::array<BYTE, kTrailerRecordSize> b{};
  PutU32(&b[0], r.offset);
  PutU32(&b[4], r.length);
  std::memcpy(&b[8], r.tag.data(), 8);
  return b;
}

PlayerTrailerRecord ReadTrailerRecord(std::span<const BYTE, kTrailerRecordSize> b) {
  PlayerTrailerRecord r;
  r.offset = GetU32(&b[0]);
  r.length = GetU32(&b[4]);
  std::memcpy(r.tag.data(), &b[8], 8);
  return r;
}

std::optional<size_t> FindTag(std::span<const BYTE> tail, const char* tag) {
  size_t n = std::strlen(tag);
  // An empty tag would match at every position, so it counts as not found.
  if (n == 0 || tail.size() < n) return std::nullopt;
  auto it = std::search(tail.begin(), tail.end(), tag, tag + n,
                        [](BYTE a, char b) { return a == static_cast<BYTE>(b); });
  if (it == tail.end()) return std::nullopt;
  return static_cast<size_t>(it - tail.begin());
}

std::vector<size_t> FindTags(std::span<const BYTE> tail, const char* tag) {
  std::vector<size_t> found;
  size_t from = 0;
  while (from < tail.size()) {
    auto at = FindTag(tail.subspan(from), tag);
    if (!at) break;
    found.push_back(from + *at);
    // Moves one byte past the start of the match, not past its end, so overlapping matches are
    // kept: "aa" in "aaa" gives 0 and 1.
    from += *at + 1;
  }
  return found;
}

}  // namespace kg::movie
