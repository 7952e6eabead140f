// The movie file layout: header, description block, directory entries,
// sound format records, info records and the standalone program's trailer
// records. One reader and one writer per structure; every part of the
// program that touches movie bytes goes through them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win16/types.h"

namespace kg::movie {

constexpr size_t kHeaderSize = 40;
constexpr size_t kDescriptionBlockSize = 520;
constexpr size_t kDescriptionTextSize = 512;
constexpr size_t kDirectoryEntrySize = 22;
constexpr size_t kSoundFormatRecordSize = 20;
constexpr size_t kTrailerRecordSize = 16;
constexpr size_t kTrailerSearchSize = 2048;
// The directory is read in one piece of at most 65,535 bytes.
constexpr DWORD kMaxDirectorySize = 65535;
constexpr size_t kMaxDirectoryEntries = kMaxDirectorySize / kDirectoryEntrySize;
constexpr DWORD kNoTime = 0xFFFFFFFF;
constexpr size_t kMaxInfoText = 32767;

constexpr BYTE kSignature = 0x80;
constexpr char kMagicV1[] = "KGMOVv1.0";
constexpr char kMagicV2[] = "KGMOVv2.0";
constexpr char kMagicQwix[] = "QWIX3.0";
constexpr char kMovieTrailerTag[] = "QWIXxaqt";

enum MovieFlags : WORD {
  MOVIE_FLAG_DESCRIPTION = 0x0001,
  MOVIE_FLAG_SOUND = 0x0002,
  MOVIE_FLAG_PICTURE = 0x0004,
};

enum DirectoryType : WORD {
  DIR_NONE = 0,
  DIR_CLIP_HEADER = 1,
  DIR_SOUND_FORMAT = 2,
  DIR_INITIAL_STATE = 3,
  DIR_RECORD_STREAM = 4,
  DIR_SOUND_DATA = 5,
  DIR_STAGE_RECTANGLE = 6,
  DIR_STAGE_ELLIPSE = 7,
  DIR_STAGE_ROUNDRECT = 8,
  DIR_STAGE_ARROW = 9,
  DIR_STAGE_BUTTON = 10,
  DIR_STAGE_FRAMED_PICTURE = 11,
  DIR_STAGE_PICTURE = 12,
  DIR_NONE_13 = 13,
  DIR_INFO = 14,
  DIR_DELETED_SOUND_FORMAT = 15,
  DIR_DELETED_SOUND_DATA = 16,
  DIR_DELETED_CLIP_HEADER = 17,
  DIR_DELETED_INITIAL_STATE = 18,
  DIR_DELETED_RECORD_STREAM = 19,
  DIR_PREVIEW = 21,
  DIR_DELETED_PREVIEW = 22,
  DIR_THUMBNAIL = 23,
  DIR_DELETED_THUMBNAIL = 24,
};

bool IsStageObjectType(WORD type);
// The deleted twin of a live type and back; 0 when the type has none.
WORD DeletedTwinOf(WORD type);
WORD LiveTwinOf(WORD deletedType);

struct MovieHeader {
  BYTE signature = kSignature;
  std::array<char, 13> magic{};  // NUL-terminated version text
  WORD flags = 0;
  DWORD directoryOffset = 0;
  DWORD directorySize = 0;
  DWORD length = 0;  // playing time in ms
  WORD reserved28 = 1;
  WORD displayWidth = 0;
  WORD displayHeight = 0;
  WORD reserved34 = 1;
  WORD reserved36 = 0;
  WORD reserved38 = 1;

  std::string Magic() const;
  void SetMagic(const char* text);
};

// The header as stored; flags are returned as stored (see EffectiveFlags).
MovieHeader ReadHeader(std::span<const BYTE, kHeaderSize> bytes);
std::array<BYTE, kHeaderSize> WriteHeader(const MovieHeader& header);
// A header with neither track bit counts as having both.
WORD EffectiveFlags(WORD storedFlags);
// Is a movie: signature 0x80 and a magic that begins "KGMOVv" or is
// "QWIX3.0". Readable: one of the three known versions exactly.
bool IsMovieHeader(std::span<const BYTE, kHeaderSize> bytes);
bool IsReadableHeader(std::span<const BYTE, kHeaderSize> bytes);

// The description text of a block; 512 characters fill it without a NUL.
std::string ReadDescription(std::span<const BYTE, kDescriptionBlockSize> bytes);
// At most 512 characters are kept.
std::array<BYTE, kDescriptionBlockSize> WriteDescription(const std::string& text);

struct DirectoryEntry {
  WORD type = DIR_NONE;
  DWORD itemId = 0;
  DWORD offset = 0;
  DWORD size = 0;
  DWORD startTime = kNoTime;
  DWORD duration = kNoTime;

  bool operator==(const DirectoryEntry&) const = default;
};

DirectoryEntry ReadDirectoryEntry(std::span<const BYTE, kDirectoryEntrySize> bytes);
std::array<BYTE, kDirectoryEntrySize> WriteDirectoryEntry(const DirectoryEntry& entry);
// The whole directory; nullopt when its size is not a multiple of 22 or
// it is larger than the reader supports.
std::optional<std::vector<DirectoryEntry>> ReadDirectory(std::span<const BYTE> bytes);
std::vector<BYTE> WriteDirectory(const std::vector<DirectoryEntry>& entries);

// Where an entry ends on the movie clock: start + duration, saturating; an
// entry without a start starts at 0 and one without a duration ends there.
DWORD EntryEndTime(const DirectoryEntry& entry);
// The movie's length as the track edits store it: the latest end of the
// clip headers and sound format records, or 0.
DWORD LatestEndTime(const std::vector<DirectoryEntry>& entries);

// SoundCompressionType values; "NONE" in a file reads as 0.
enum SoundCompressionType : DWORD {
  SOUND_NONE = 0,
  SOUND_IMA_ADPCM = 1,
  SOUND_TRUESPEECH = 2,
  SOUND_LH = 3,
};
constexpr DWORD kCompressionNoneChars = 0x454E4F4E;  // "NONE" read as a u32
constexpr WORD kUnknownCompression = 0xFFFF;

// Position of the compression field inside a stored format record.
constexpr size_t kSoundCompressionFieldOffset = 12;

struct SoundFormatRecord {
  WORD sampleRate = 11025;
  WORD sampleBits = 8;
  WORD channels = 1;
  DWORD compression = kCompressionNoneChars;  // as stored
  DWORD dataItemId = 0;

  // 0-3, or 0xFFFF for anything else; "NONE" is 0.
  WORD CompressionType() const;
  bool operator==(const SoundFormatRecord&) const = default;
};

SoundFormatRecord ReadSoundFormatRecord(std::span<const BYTE, kSoundFormatRecordSize> bytes);
std::array<BYTE, kSoundFormatRecordSize> WriteSoundFormatRecord(const SoundFormatRecord& record);

enum InfoTag : WORD {
  INFO_END = 0,
  INFO_AUTHOR = 1,
  INFO_COMPANY = 2,
  INFO_CAPTIONS_SHOWN = 3,
};

struct MovieInfoRecord {
  std::string author;
  std::string company;
  WORD captionsShown = 0;
  bool operator==(const MovieInfoRecord&) const = default;
};

// One sub-record: u16 tag, u32 length, the data.
constexpr size_t kInfoSubRecordHeaderSize = 6;
std::vector<BYTE> WriteInfoSubRecord(WORD tag, const void* data, DWORD length);
struct InfoSubRecordHeader {
  WORD tag = INFO_END;
  DWORD length = 0;
};
InfoSubRecordHeader ReadInfoSubRecordHeader(std::span<const BYTE, kInfoSubRecordHeaderSize> bytes);
// An author or company sub-record: the text with its NUL, cut to what the
// reader accepts.
std::vector<BYTE> WriteInfoTextSubRecord(WORD tag, const std::string& text);
// Writes tags 1, 2, 3 and 0 in that order; its size is the author's and
// the company's lengths in characters + 28.
std::vector<BYTE> WriteInfoRecord(const MovieInfoRecord& info);
size_t InfoRecordSize(const MovieInfoRecord& info);
// Fills out with n bytes found at position at of the record; false when
// they cannot be read.
using InfoByteSource = std::function<bool(uint64_t at, BYTE* out, size_t n)>;
// Reads the sub-records of a record that has available bytes up to the end
// of its file (so a skipped tag may not reach past them), pulling only the
// bytes it keeps. nullopt for a bad record: an author or company over
// 32,767 bytes, a captions value over 2 bytes, an unknown tag of length 0
// or one that ends past the end, or a missing end tag.
std::optional<MovieInfoRecord> ReadInfoRecord(uint64_t available, const InfoByteSource& read);
std::optional<MovieInfoRecord> ReadInfoRecord(std::span<const BYTE> bytes);

// The picture clip header of a type-1 entry and the item ids it holds.
constexpr size_t kClipHeaderSize = 102;
constexpr size_t kClipInitialStateIdOffset = 78;
constexpr size_t kClipRecordStreamIdOffset = 82;
constexpr size_t kClipPictureIdOffset = 86;
constexpr size_t kClipSegmentIdOffset = 90;

struct PlayerTrailerRecord {
  DWORD offset = 0;
  DWORD length = 0;
  std::array<char, 8> tag{};
  bool operator==(const PlayerTrailerRecord&) const = default;
};

PlayerTrailerRecord MakeTrailerRecord(const char* tag, DWORD offset, DWORD length);
std::array<BYTE, kTrailerRecordSize> WriteTrailerRecord(const PlayerTrailerRecord& record);
PlayerTrailerRecord ReadTrailerRecord(std::span<const BYTE, kTrailerRecordSize> bytes);
// Index of the first occurrence of the 8-byte tag in tail, or nullopt.
std::optional<size_t> FindTag(std::span<const BYTE> tail, const char* tag);
// Every occurrence, first to last; overlapping ones too.
std::vector<size_t> FindTags(std::span<const BYTE> tail, const char* tag);

}  // namespace kg::movie
