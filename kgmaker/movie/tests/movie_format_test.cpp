// The movie layout against hand-built bytes, so that a mistake made the
// same way in reader and writer cannot pass.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "movie_format.h"

namespace kg::movie {
namespace {

using Bytes = std::vector<BYTE>;

// The empty movie's header: 0x80, "KGMOVv2.0", flags 5, directory at 560,
// size 0, length 0, then the words 1, 0, 0, 1, 0, 1.
const Bytes kEmptyHeader = {
    0x80, 'K', 'G', 'M', 'O', 'V', 'v', '2', '.', '0', 0,    0,    0,    0,
    0x05, 0x00, 0x30, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00};

// Views the vector's own storage without checking its size: b must hold at least kHeaderSize bytes
// and outlive the span.
std::span<const BYTE, kHeaderSize> H(const Bytes& b) { return std::span<const BYTE, kHeaderSize>(b.data(), kHeaderSize); }

TEST(MovieFormat, HeaderOfTheEmptyMovieReadsAndWritesByteForByte) {
  // Stops the test before H reads past the end of an array that is too short.
  ASSERT_EQ(kEmptyHeader.size(), kHeaderSize);
  MovieHeader h = ReadHeader(H(kEmptyHeader));
  EXPECT_EQ(h.Magic(), "KGMOVv2.0");
  EXPECT_EQ(h.flags, MOVIE_FLAG_DESCRIPTION | MOVIE_FLAG_PICTURE);
  // 560 is the 40 header bytes plus the 520 that reach to the last description character (8 zeros
  // and 512 characters, see the description test).
  EXPECT_EQ(h.directoryOffset, 560u);
  EXPECT_EQ(h.directorySize, 0u);
  auto written = WriteHeader(h);
  EXPECT_EQ(Bytes(written.begin(), written.end()), kEmptyHeader);

  // Only magic, flags and directory offset are set here, so the closing words 1, 0, 0, 1, 0, 1
  // have to come from MovieHeader's defaults. Changing a default breaks this half and not the one
  // above.
  MovieHeader fresh;
  fresh.SetMagic(kMagicV2);
  fresh.flags = 5;
  fresh.directoryOffset = 560;
  auto b = WriteHeader(fresh);
  EXPECT_EQ(Bytes(b.begin(), b.end()), kEmptyHeader);
}

TEST(MovieFormat, HeaderFieldsSitAtTheirOffsets) {
  MovieHeader h;
  h.SetMagic(kMagicV1);
  h.flags = 6;
  // Four different bytes show the place and the byte order at once: the field fills bytes 16 to 19
  // with the lowest first, so 0x44 is at 16 and 0x11 at 19.
  h.directoryOffset = 0x11223344;
  // Three directory entries of 22 bytes make 66, which fits in one byte, so looking at b[20] is
  // enough.
  h.directorySize = 22 * 3;
  h.length = 0xA1B2C3D4;
  h.displayWidth = 640;
  h.displayHeight = 480;
  auto b = WriteHeader(h);
  EXPECT_EQ(b[16], 0x44);
  EXPECT_EQ(b[19], 0x11);
  EXPECT_EQ(b[20], 66);
  EXPECT_EQ(b[24], 0xD4);
  EXPECT_EQ(b[27], 0xA1);
  // The shift binds tighter than the or: 640 is 0x0280, stored as 0x80 then 0x02, and 0x80 | 0x200
  // gives it back.
  EXPECT_EQ(b[30] | b[31] << 8, 640);
  EXPECT_EQ(b[32] | b[33] << 8, 480);
  EXPECT_EQ(ReadHeader(b).length, 0xA1B2C3D4u);
}

TEST(MovieFormat, FlagsWithoutTrackBitsMeanBothTracks) {
  // Bits 2 and 4 are the track bits. With neither set both are added, so 0 becomes 6 and 1 becomes
  // 7; with either one set, as in 5, the flags stay as they are.
  EXPECT_EQ(EffectiveFlags(0), 6);
  EXPECT_EQ(EffectiveFlags(1), 7);
  EXPECT_EQ(EffectiveFlags(MOVIE_FLAG_SOUND), MOVIE_FLAG_SOUND);
  EXPECT_EQ(EffectiveFlags(5), 5);
}

TEST(MovieFormat, WhatIsAMovieAndWhatIsReadable) {
  // The two questions differ. "KGMOVv" with any ending here counts as a movie, yet only 1.0 and
  // 2.0 of it are readable. The QWIX magic has to match with its version, so 3.1 is not even a
  // movie. The first byte must be 0x80 in either case.
  struct Case {
    BYTE first;
    const char* magic;
    bool movie, readable;
  } cases[] = {
      {0x80, "KGMOVv1.0", true, true},  {0x80, "KGMOVv2.0", true, true},
      {0x80, "QWIX3.0", true, true},    {0x80, "KGMOVv3.5", true, false},
      {0x80, "KGMOVv", true, false},    {0x80, "KGMOV 1.0", false, false},
      {0x81, "KGMOVv1.0", false, false}, {0x80, "QWIX3.1", false, false},
  };
  for (const Case& c : cases) {
    Bytes b = kEmptyHeader;
    b[0] = c.first;
    // Clears bytes 1 to 13, the whole magic field, up to the flags at 14. Otherwise the short
    // "KGMOVv" would keep the "2.0" of the empty header behind it and read as version 2.
    std::fill(b.begin() + 1, b.begin() + 14, 0);
    std::memcpy(&b[1], c.magic, std::strlen(c.magic));
    EXPECT_EQ(IsMovieHeader(H(b)), c.movie) << c.magic;
    EXPECT_EQ(IsReadableHeader(H(b)), c.readable) << c.magic;
  }
}

TEST(MovieFormat, DescriptionOfExactly512CharactersHasNoTerminator) {
  std::string full(512, 'x');
  // The 12 characters past the 512th have to be dropped by the writer.
  auto block = WriteDescription(full + "tail cut off");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0);
  // The text starts at byte 8, so its last character is at 8 + 511 = 519. No zero follows it
  // inside the field, and the reader must stop at the field's length.
  EXPECT_EQ(block[519], 'x');
  EXPECT_EQ(ReadDescription(block), full);
  EXPECT_EQ(ReadDescription(WriteDescription("Hej på dig")), "Hej på dig");
  EXPECT_EQ(ReadDescription(WriteDescription("")), "");
}

TEST(MovieFormat, DirectoryEntryFromItsTable) {
  // type 2, id 7, offset 0x230, size 20, start 0, duration 1500 ms
  const Bytes bytes = {0x02, 0x00, 0x07, 0x00, 0x00, 0x00, 0x30, 0x02, 0x00, 0x00, 0x14,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDC, 0x05, 0x00, 0x00};
  auto span = std::span<const BYTE, kDirectoryEntrySize>(bytes.data(), kDirectoryEntrySize);
  DirectoryEntry e = ReadDirectoryEntry(span);
  // The fields are packed without padding: a 2-byte type and five 4-byte numbers make 22 bytes.
  // The duration bytes DC 05 are 0x05DC = 1500.
  EXPECT_EQ(e, (DirectoryEntry{DIR_SOUND_FORMAT, 7, 0x230, 20, 0, 1500}));
  auto b = WriteDirectoryEntry(e);
  EXPECT_EQ(Bytes(b.begin(), b.end()), bytes);
}

TEST(MovieFormat, DirectoryMustBeWholeEntriesWithinTheReadLimit) {
  std::vector<DirectoryEntry> entries = {{DIR_CLIP_HEADER, 1, 560, 102, 0, 9000},
                                         {DIR_INFO, 2, 662, 30, kNoTime, kNoTime}};
  Bytes b = WriteDirectory(entries);
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(ReadDirectory(b), entries);
  // One byte short of the second entry: the whole directory is refused, and the intact first entry
  // is not returned alone.
  EXPECT_FALSE(ReadDirectory(std::span<const BYTE>(b.data(), 43)));
  // A whole number of entries, one above the limit, so the size check on partial entries cannot be
  // what refuses it.
  Bytes huge((kMaxDirectoryEntries + 1) * kDirectoryEntrySize);
  EXPECT_FALSE(ReadDirectory(huge));
  // The limit itself is still accepted, and so are entries made of zeros only.
  Bytes most(kMaxDirectoryEntries * kDirectoryEntrySize);
  EXPECT_TRUE(ReadDirectory(most));
}

TEST(MovieFormat, SoundFormatRecordWithNoneAndNumbers) {
  // 11025 Hz, 8 bits, mono, "NONE", data item 5
  const Bytes none = {0, 0, 0, 0, 0, 0, 0x11, 0x2B, 0x08, 0x00, 0x01, 0x00,
                      'N', 'O', 'N', 'E', 0x05, 0x00, 0x00, 0x00};
  auto r = ReadSoundFormatRecord(std::span<const BYTE, 20>(none.data(), 20));
  // Six bytes come before the rate, then 11 2B reads as 0x2B11 = 11025.
  EXPECT_EQ(r.sampleRate, 11025);
  EXPECT_EQ(r.sampleBits, 8);
  EXPECT_EQ(r.channels, 1);
  EXPECT_EQ(r.dataItemId, 5u);
  // The four bytes at offset 12 hold either the letters NONE or a number; the letters must map to
  // SOUND_NONE.
  EXPECT_EQ(r.CompressionType(), SOUND_NONE);
  auto b = WriteSoundFormatRecord(r);
  EXPECT_EQ(Bytes(b.begin(), b.end()), none);

  struct {
    DWORD stored;
    WORD type;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0xFFFF}, {7, 0xFFFF}, {0xFFFFFFFF, 0xFFFF}};
  // Stored numbers 0 to 3 are the type itself. Those above, up to the largest DWORD, become 0xFFFF
  // and are not cut down to their low word.
  for (auto c : cases) {
    r.compression = c.stored;
    EXPECT_EQ(r.CompressionType(), c.type) << c.stored;
  }
}

TEST(MovieFormat, InfoRecordIsAuthorCompanyShownAndEnd) {
  MovieInfoRecord info{"\xC5sa", "Mervo AB", 1};
  const Bytes expected = {
      0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0xC5, 's',  'a',  0x00,                          // author
      0x02, 0x00, 0x09, 0x00, 0x00, 0x00, 'M',  'e',  'r',  'v', 'o', ' ', 'A', 'B', 0x00,  // company
      0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,                                      // shown
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00};                                                 // end
  Bytes b = WriteInfoRecord(info);
  EXPECT_EQ(b, expected);
  // 3 and 8 are the characters of the two texts. The 28 are four record heads of 6 bytes, two
  // terminators and the 2-byte shown word: 24 + 2 + 2, for 39 bytes in all.
  EXPECT_EQ(InfoRecordSize(info), 3 + 8 + 28u);
  EXPECT_EQ(b.size(), InfoRecordSize(info));
  EXPECT_EQ(ReadInfoRecord(b), info);
}

TEST(MovieFormat, EmptyAuthorAndCompanyRecordsReadAsEmptyTexts) {
  const Bytes empty = {0x01, 0x00, 0, 0, 0, 0,  // author of no bytes
                       0x02, 0x00, 0, 0, 0, 0,  // company of no bytes
                       0x00, 0x00, 0, 0, 0, 0};
  // A length of 0 leaves no room even for a terminator, so the reader may not count on finding
  // one.
  auto info = ReadInfoRecord(empty);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->author, "");
  EXPECT_EQ(info->company, "");
}

TEST(MovieFormat, InfoRecordSkipsUnknownTagsAndRefusesBadOnes) {
  Bytes unknown = {0x09, 0x00, 0x0A, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                   0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 'X', 0x00,
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // The 10 bytes of tag 9 are stepped over by their length, and reading goes on at the author
  // behind them.
  auto info = ReadInfoRecord(unknown);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->author, "X");

  // An unknown tag of length 0 is refused, although author and company may have that length.
  Bytes zeroLength = {0x09, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0, 0, 0, 0};
  EXPECT_FALSE(ReadInfoRecord(zeroLength));
  // The length says 0x40 = 64 bytes, but only three follow.
  Bytes pastEnd = {0x09, 0x00, 0x40, 0, 0, 0, 1, 2, 3};
  EXPECT_FALSE(ReadInfoRecord(pastEnd));
  // The shown value is a 2-byte word, so a length of 3 is refused even though its bytes and the
  // end record are there.
  Bytes longShown = {0x03, 0x00, 0x03, 0, 0, 0, 1, 0, 0, 0x00, 0x00, 0, 0, 0, 0};
  EXPECT_FALSE(ReadInfoRecord(longShown));
  // The author is complete, but the data runs out before an end record.
  Bytes noEnd = {0x01, 0x00, 0x02, 0, 0, 0, 'A', 0};
  EXPECT_FALSE(ReadInfoRecord(noEnd));
  Bytes hugeAuthor(6 + 32768 + 6, 'a');
  hugeAuthor[0] = 1, hugeAuthor[1] = 0;
  // The length bytes 00 80 00 00 are 0x8000 = 32768, one more than a signed 16-bit number holds.
  // The vector does contain that many text bytes.
  hugeAuthor[2] = 0x00, hugeAuthor[3] = 0x80, hugeAuthor[4] = 0, hugeAuthor[5] = 0;
  EXPECT_FALSE(ReadInfoRecord(hugeAuthor));
}

TEST(MovieFormat, TrailerRecordAndTagSearch) {
  auto r = MakeTrailerRecord(kMovieTrailerTag, 0x1234, 0x5678);
  auto b = WriteTrailerRecord(r);
  const Bytes expected = {0x34, 0x12, 0, 0, 0x78, 0x56, 0, 0, 'Q', 'W', 'I', 'X', 'x', 'a', 'q', 't'};
  EXPECT_EQ(Bytes(b.begin(), b.end()), expected);
  EXPECT_EQ(ReadTrailerRecord(b), r);

  Bytes tail(100, 0);
  std::copy(expected.begin(), expected.end(), tail.begin() + 50);
  // The result is the position of the tag, not of its record: the record was put at 50 and the tag
  // follows its two 4-byte numbers, hence 58.
  EXPECT_EQ(FindTag(tail, kMovieTrailerTag), 58u);
  EXPECT_FALSE(FindTag(tail, "TB2RPdll"));
}

TEST(MovieFormat, DeletedTwins) {
  EXPECT_EQ(DeletedTwinOf(DIR_SOUND_FORMAT), DIR_DELETED_SOUND_FORMAT);
  EXPECT_EQ(DeletedTwinOf(DIR_THUMBNAIL), DIR_DELETED_THUMBNAIL);
  EXPECT_EQ(LiveTwinOf(DIR_DELETED_RECORD_STREAM), DIR_RECORD_STREAM);
  // A type that has no deleted twin gives 0.
  EXPECT_EQ(DeletedTwinOf(DIR_INFO), 0);
  EXPECT_TRUE(IsStageObjectType(DIR_STAGE_BUTTON));
  EXPECT_FALSE(IsStageObjectType(DIR_INFO));
}

}  // namespace
}  // namespace kg::movie
