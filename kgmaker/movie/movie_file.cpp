/*
 * Reads, checks, creates and updates a movie that is either a whole file or sits inside a larger
 * file whose trailer record gives its offset. Readers first find the movie's start, then treat the
 * offsets in its header and directory as relative to that start. Load fills the shared members
 * (header, directory, sound format, texts) in one pass and closes the file; the queries answer
 * from those members and load on first use. Methods ending in At take a known start and expect an
 * open file, while their public counterparts wrap them in Bracketed and look the start up.
 * Directory changes alter the header in memory, so the header has to be written after the
 * directory.
 */
#include "movie_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include <foundation/kgexception.h>

#include "access_bracket.h"

#include "win16/bytes.h"

using namespace kg::movie;
using win16::bytes::GetU32;

namespace {

[[noreturn]] void ThrowBadFile() { ThrowKinoglyphException(KGERR_BAD_FILE); }

// Entries of these two types are exempt from the unique id rule in ReadDirectoryAt.
bool IsPlaceholder(WORD type) { return type == DIR_NONE || type == DIR_NONE_13; }

// Tests before adding, since the sum itself would wrap. With a = 0xFFFFFFF0 and b = 0x20, a
// exceeds 0xFFFFFFDF and the result is 0xFFFFFFFF instead of 0x10.
DWORD SaturatingAdd(DWORD a, DWORD b) {
  return a > std::numeric_limits<DWORD>::max() - b ? std::numeric_limits<DWORD>::max() : a + b;
}

}  // namespace

CKGMovieFile::CKGMovieFile(LPCSTR path, BOOL temporary) : CEFile(path, temporary) {}

// The conversion object belongs to the movie file.
CKGMovieFile::~CKGMovieFile() {
  if (GetConversionHandle(1)) CloseSoundConversion(1, 0);
}

// ---- Raw access ------------------------------------------------------------

void CKGMovieFile::ReadExact(uint64_t position, void* buffer, DWORD n) {
  // The qualifier matters: this class has its own GetLength, which returns the length field of the
  // movie header and may call Load. An unqualified call here would compare against the wrong
  // number and could re-enter Load.
  uint64_t length = CFile::GetLength();
  // Subtracting from the length cannot wrap once position is known to be within it.
  if (position > length || n > length - position) ThrowBadFile();
  // Seek takes a signed LONG, so a larger position would turn negative in the cast.
  if (position > static_cast<uint64_t>(std::numeric_limits<LONG>::max())) ThrowBadFile();
  Seek(static_cast<LONG>(position), CFile::begin);
  auto* out = static_cast<BYTE*>(buffer);
  while (n > 0) {
    UINT piece = static_cast<UINT>(std::min<DWORD>(n, kPieceSize));
    if (Read(out, piece) != piece) ThrowBadFile();
    out += piece;
    n -= piece;
  }
}

// Has no check against the file length, unlike ReadExact, because a write may extend the file.
// CFile::Write throws on failure, so there is no count to compare.
void CKGMovieFile::WriteAt(uint64_t position, const void* buffer, DWORD n) {
  if (position > static_cast<uint64_t>(std::numeric_limits<LONG>::max())) ThrowBadFile();
  Seek(static_cast<LONG>(position), CFile::begin);
  auto* in = static_cast<const BYTE*>(buffer);
  while (n > 0) {
    UINT piece = static_cast<UINT>(std::min<DWORD>(n, kPieceSize));
    Write(in, piece);
    in += piece;
    n -= piece;
  }
}

// ---- Trailer ---------------------------------------------------------------

std::vector<BYTE> CKGMovieFile::ReadTail() {
  std::vector<BYTE> tail;
  Bracketed(*this, FALSE, FALSE, [&] {
    DWORD length = CFile::GetLength();
    if (length <= kTrailerSearchSize) return;
    tail.resize(kTrailerSearchSize);
    ReadExact(length - kTrailerSearchSize, tail.data(), kTrailerSearchSize);
  });
  return tail;
}

// Returns file positions of whole records, not of the tags: the tag stands 8 bytes into its
// record. If the tail starts at 5000 and the tag is found at index 40, the record position is
// 5032. The hits are candidates only, since the same bytes can occur in ordinary data; callers
// have to check them.
std::vector<DWORD> CKGMovieFile::TrailerRecordPositions(LPCSTR tag) {
  std::vector<DWORD> positions;
  std::vector<BYTE> tail;
  DWORD length = 0;
  Bracketed(*this, FALSE, FALSE, [&] {
    // The length and the tail are taken in one bracket because the positions below are computed
    // from both.
    length = CFile::GetLength();
    tail = ReadTail();
  });
  if (tail.empty()) return positions;
  DWORD tailStart = length - kTrailerSearchSize;
  for (size_t at : FindTags(tail, tag)) positions.push_back(tailStart + static_cast<DWORD>(at) - 8);
  return positions;
}

// A file that cannot be read gives the same answer as one without the tag.
BOOL CKGMovieFile::HasTrailerTag(LPCSTR tag) {
  try {
    std::vector<BYTE> tail = ReadTail();
    return !tail.empty() && FindTag(tail, tag).has_value();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

// Adding 8 undoes the step back to the record start, so the caller gets the position of the tag
// itself. The first hit is returned without looking at its record, whereas ReadTrailerRecord tests
// each candidate.
DWORD CKGMovieFile::FindTrailerTag(LPCSTR tag) {
  std::vector<DWORD> positions = TrailerRecordPositions(tag);
  if (positions.empty()) ThrowKinoglyphException(KGERR_PACKED_MODULE_MISSING);
  return positions.front() + 8;
}

// Both outputs are assigned together and only from a record that passes the range test; if none
// does, they keep their old values and the call throws.
void CKGMovieFile::ReadTrailerRecord(LPCSTR tag, DWORD& offset, DWORD& length) {
  std::vector<DWORD> positions = TrailerRecordPositions(tag);
  if (positions.empty()) ThrowKinoglyphException(KGERR_PACKED_MODULE_MISSING);
  Bracketed(*this, FALSE, FALSE, [&] {
    uint64_t fileLength = CFile::GetLength();
    // The tag's bytes may occur by chance in the data before the trailer:
    // the first record whose piece lies inside the file is the one.
    for (DWORD at : positions) {
      BYTE record[kTrailerRecordSize];
      ReadExact(at, record, sizeof record);
      PlayerTrailerRecord r = kg::movie::ReadTrailerRecord(record);
      // The sum is made in 64 bits. In 32 bits an offset of 0xFFFFFFF0 with length 0x20 would wrap
      // to 0x10 and pass.
      if (uint64_t{r.offset} + r.length <= fileLength) {
        offset = r.offset;
        length = r.length;
        return;
      }
    }
    ThrowBadFile();
  });
}

// Does no seek of its own, so positioning the file is up to the caller.
void CKGMovieFile::WriteTrailerRecord(LPCSTR tag, DWORD offset, DWORD length) {
  auto bytes = kg::movie::WriteTrailerRecord(MakeTrailerRecord(tag, offset, length));
  Bracketed(*this, TRUE, TRUE, [&] { Write(bytes.data(), static_cast<UINT>(bytes.size())); });
}

// Zero stands for a movie that begins at the start of the file, with no trailer record in use.
DWORD CKGMovieFile::GetStartOffset() {
  DWORD start = 0, record = 0;
  LocateMovieRecord(start, record);
  return start;
}

// There are three outcomes. Without the tag, or when the tail cannot be read, the result is FALSE
// with both outputs 0. A record that points at a real movie header gives TRUE with the movie's
// start and the record's position. If the tag occurs but no record fits, the file must itself
// begin with a movie header, otherwise the call throws.
BOOL CKGMovieFile::LocateMovieRecord(DWORD& start, DWORD& recordPosition) {
  start = 0;
  recordPosition = 0;
  if (!HasTrailerTag(m_trailerTag)) return FALSE;
  std::vector<DWORD> positions = TrailerRecordPositions(m_trailerTag);
  BOOL found = FALSE;
  Bracketed(*this, FALSE, FALSE, [&] {
    uint64_t fileLength = CFile::GetLength();
    auto isMovieAt = [&](uint64_t at) {
      // Returning false here lets the search go on to the next candidate; ReadExact would throw
      // and end it.
      if (at + kHeaderSize > fileLength) return false;
      std::array<BYTE, kHeaderSize> head;
      ReadExact(at, head.data(), kHeaderSize);
      return IsMovieHeader(head);
    };
    for (DWORD at : positions) {
      BYTE record[kTrailerRecordSize];
      ReadExact(at, record, sizeof record);
      PlayerTrailerRecord r = kg::movie::ReadTrailerRecord(record);
      // The range test alone is too weak, as chance bytes can form a small offset and length. The
      // header at the target settles it.
      if (uint64_t{r.offset} + r.length <= fileLength && isMovieAt(r.offset)) {
        start = r.offset;
        recordPosition = at;
        found = TRUE;
        return;
      }
    }
    // A plain movie whose own bytes near its end hold the tag by chance.
    if (isMovieAt(0)) return;
    ThrowBadFile();
  });
  return found;
}

// For a movie at the start of the file the size is the whole file, or 0 when its status cannot be
// had. For an embedded one it is the distance to the following module record.
DWORD CKGMovieFile::GetMovieSize() {
  DWORD start = GetStartOffset();
  if (start == 0) {
    CFileStatus status;
    if (!GetStatus(status)) return 0;
    return static_cast<DWORD>(status.m_size);
  }
  // The movie ends where the module-3 record that follows it begins. The
  // player's own record of that module lies before the movie and does not
  // count.
  std::vector<DWORD> positions = TrailerRecordPositions(kModule3Tag);
  if (positions.empty()) ThrowKinoglyphException(KGERR_PACKED_MODULE_MISSING);
  // With start at 200000 and records at 150000 and 900000, the first is passed over and the size
  // is 700000.
  for (DWORD at : positions)
    if (at >= start) return at - start;
  ThrowBadFile();
}

// ---- Checks ----------------------------------------------------------------

BOOL CKGMovieFile::IsMovieFile(BOOL atFileStart) {
  try {
    CFileStatus status;
    // The status is taken by path, before the bracket, so a directory or missing file is turned
    // down without an attempt to read it.
    if (GetPath().IsEmpty() || !CFile::GetStatus(GetPath(), status)) return FALSE;
    if (status.m_attribute & (CFile::directory | CFile::volume)) return FALSE;
    BOOL movie = FALSE;
    Bracketed(*this, FALSE, FALSE, [&] {
      DWORD start = atFileStart ? 0 : GetStartOffset();
      std::array<BYTE, kHeaderSize> head;
      ReadExact(start, head.data(), kHeaderSize);
      movie = IsMovieHeader(head);
    });
    return movie;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL CKGMovieFile::IsReadableVersion(BOOL atFileStart) {
  if (!IsMovieFile(atFileStart)) return FALSE;
  try {
    BOOL readable = FALSE;
    Bracketed(*this, FALSE, FALSE, [&] {
      std::array<BYTE, kHeaderSize> head;
      ReadExact(GetStartOffset(), head.data(), kHeaderSize);
      readable = IsReadableHeader(head);
    });
    return readable;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

// ---- Readers ---------------------------------------------------------------

void CKGMovieFile::ReadHeaderAt(DWORD start, MovieHeader& header) {
  std::array<BYTE, kHeaderSize> head;
  ReadExact(start, head.data(), kHeaderSize);
  header = kg::movie::ReadHeader(head);
  header.flags = EffectiveFlags(header.flags);
}

void CKGMovieFile::ReadHeader(MovieHeader& header) {
  Bracketed(*this, FALSE, FALSE, [&] { ReadHeaderAt(GetStartOffset(), header); });
}

void CKGMovieFile::ReadDescriptionBlock(DescriptionBlock& block) {
  Bracketed(*this, FALSE, FALSE,
            [&] { ReadExact(uint64_t{GetStartOffset()} + kHeaderSize, block.data(), kDescriptionBlockSize); });
}

// Validates the whole directory before handing it over, so later code can use entry offsets and
// ids without repeating these checks.
void CKGMovieFile::ReadDirectoryAt(DWORD start, const MovieHeader& header,
                                   std::vector<DirectoryEntry>& directory) {
  DWORD size = header.directorySize;
  // The size comes from the file, so it is limited before it decides an allocation. A remainder
  // would mean a cut-off entry.
  if (size > kMaxDirectorySize || size % kDirectoryEntrySize != 0) ThrowBadFile();
  std::vector<BYTE> bytes(size);
  ReadExact(uint64_t{start} + header.directoryOffset, bytes.data(), size);
  auto entries = kg::movie::ReadDirectory(bytes);
  if (!entries) ThrowBadFile();
  uint64_t fileLength = CFile::GetLength();
  std::set<DWORD> ids;
  for (const DirectoryEntry& e : *entries) {
    // Starting with a 64-bit value keeps the entire sum in 64 bits. An entry may end exactly at
    // the end of the file.
    if (uint64_t{start} + e.offset + e.size > fileLength) ThrowBadFile();
    // Items are found by id; placeholders are never looked up.
    if (!IsPlaceholder(e.type) && !ids.insert(e.itemId).second) ThrowBadFile();
  }
  // Assigned last, so a rejected directory leaves the caller's vector untouched.
  directory = std::move(*entries);
}

void CKGMovieFile::ReadDirectory(std::vector<DirectoryEntry>& directory) {
  Bracketed(*this, FALSE, FALSE, [&] {
    DWORD start = GetStartOffset();
    MovieHeader header;
    ReadHeaderAt(start, header);
    ReadDirectoryAt(start, header, directory);
  });
}

void CKGMovieFile::ReadSoundFormatAt(DWORD start, DWORD offset) {
  std::array<BYTE, kSoundFormatRecordSize> bytes;
  ReadExact(uint64_t{start} + offset, bytes.data(), kSoundFormatRecordSize);
  m_soundFormat = ReadSoundFormatRecord(bytes);
  // Both spellings of uncompressed sound become SOUND_NONE, so later comparisons need just one
  // value.
  if (m_soundFormat.compression == kCompressionNoneChars) m_soundFormat.compression = SOUND_NONE;
}

void CKGMovieFile::ReadSoundFormat(DWORD offset) {
  Bracketed(*this, FALSE, FALSE, [&] { ReadSoundFormatAt(GetStartOffset(), offset); });
}

void CKGMovieFile::ReadInfoRecordAt(DWORD start, DWORD offset) {
  uint64_t at = uint64_t{start} + offset;
  uint64_t fileLength = CFile::GetLength();
  // Without this test the subtraction below would wrap to a huge remaining length when the record
  // offset lies past the end of the file.
  if (at > fileLength) ThrowBadFile();
  // The parser asks for bytes relative to the record, and the callback adds the record's position.
  // It returns true whenever it returns, because ReadExact reports failure by throwing.
  auto info = kg::movie::ReadInfoRecord(fileLength - at, [&](uint64_t from, BYTE* out, size_t n) {
    ReadExact(at + from, out, static_cast<DWORD>(n));
    return true;
  });
  if (!info) ThrowBadFile();
  m_author = info->author.c_str();
  m_company = info->company.c_str();
  m_captionsShown = info->captionsShown;
}

void CKGMovieFile::ReadInfoRecord(DWORD offset) {
  Bracketed(*this, FALSE, FALSE, [&] { ReadInfoRecordAt(GetStartOffset(), offset); });
}

BOOL CKGMovieFile::LoadPicture(DWORD offset, DWORD size) {
  // Declared outside the try so the outer handler can free the block whichever step fails.
  HGLOBAL mem = 0;
  try {
    Bracketed(*this, FALSE, FALSE, [&] {
      uint64_t at = uint64_t{GetStartOffset()} + offset;
      // Nothing is allocated for bytes the file does not have.
      if (at + size > CFile::GetLength()) ThrowBadFile();
      mem = CheckedGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
      void* p = CheckedGlobalLock(mem);
      try {
        ReadExact(at, p, size);
      } catch (...) {
        // The lock has to be released before the outer handler frees the block.
        GlobalUnlock(mem);
        throw;
      }
      GlobalUnlock(mem);
    });
  } catch (...) {
    if (mem) GlobalFree(mem);
    throw;
  }
  // The block still belongs to this function after the call and is freed whether or not the bitmap
  // was accepted.
  BOOL loaded = m_preview.LoadBmpMemory(mem);
  GlobalFree(mem);
  return loaded;
}

// The first preview entry decides the result; if its picture fails to load, later ones are not
// tried. Load leaves the file closed, so LoadPicture does its reading in a bracket of its own.
BOOL CKGMovieFile::LoadPreviewPicture() {
  try {
    if (!EnsureLoaded()) return FALSE;
    for (const DirectoryEntry& e : m_directory)
      if (e.type == DIR_PREVIEW) return LoadPicture(e.offset, e.size);
  } catch (CException* e) {
    e->Delete();
  }
  return FALSE;
}

// ---- Load and create -------------------------------------------------------

BOOL CKGMovieFile::Load() {
  m_author.Empty();
  m_company.Empty();
  m_description.Empty();
  m_preview.DeleteBitmap();
  try {
    CFileException error;
    // The file stays open over all the reads below, which is why the At variants are called
    // directly.
    if (IsReadableVersion(FALSE) && OpenMode(CFile::modeRead, &error)) {
      DWORD start = GetStartOffset();
      ReadHeaderAt(start, m_header);
      // The description block is read only if the header flag announces it.
      if (m_header.flags & MOVIE_FLAG_DESCRIPTION) {
        DescriptionBlock block;
        ReadExact(uint64_t{start} + kHeaderSize, block.data(), kDescriptionBlockSize);
        m_description = kg::movie::ReadDescription(block).c_str();
      }
      m_directory.clear();
      ReadDirectoryAt(start, m_header, m_directory);
      for (const DirectoryEntry& e : m_directory) {
        if (e.type == DIR_SOUND_FORMAT) {
          ReadSoundFormatAt(start, e.offset);
          // The samples a format record describes must be in the movie.
          DWORD id = m_soundFormat.dataItemId;
          // Searches the complete directory, so the data entry may come before or after the format
          // entry. A format record naming item 7 needs a sound data entry with id 7, or the movie
          // is refused.
          if (std::none_of(m_directory.begin(), m_directory.end(), [id](const DirectoryEntry& d) {
                return d.type == DIR_SOUND_DATA && d.itemId == id;
              }))
            ThrowBadFile();
        } else if (e.type == DIR_INFO) {
          ReadInfoRecordAt(start, e.offset);
        }
      }
      // Closing comes before m_loaded is set, so an error in Close still ends in the failure path.
      Close();
      m_loaded = TRUE;
      return TRUE;
    }
  } catch (CException* e) {
    e->Delete();
  }
  // Reached after an exception and also when the version check or the open fails. Close may throw
  // in turn, hence its own handler, so the resets below still run.
  try {
    Close();
  } catch (CException* e) {
    e->Delete();
  }
  m_header = MovieHeader{};
  m_directory.clear();
  m_soundFormat = SoundFormatRecord{};
  m_author.Empty();
  m_company.Empty();
  m_description.Empty();
  m_captionsShown = 0;
  m_loaded = FALSE;
  return FALSE;
}

// A failed load is not remembered, so each later query tries the file again.
BOOL CKGMovieFile::EnsureLoaded() { return m_loaded || Load(); }

// Writes a header and an empty description block, then reads the result back through Load, so
// success means the new file also passes the reader's checks.
BOOL CKGMovieFile::CreateEmpty() {
  CFileException error;
  if (!OpenNew(CFile::modeCreate | CFile::modeReadWrite, &error)) return FALSE;
  try {
    MovieHeader header;
    header.SetMagic(kMagicV2);
    header.flags = MOVIE_FLAG_DESCRIPTION | MOVIE_FLAG_PICTURE;
    // The directory position is directly behind the two blocks written here, which is the end of
    // the new file.
    header.directoryOffset = kHeaderSize + kDescriptionBlockSize;
    auto head = kg::movie::WriteHeader(header);
    Write(head.data(), static_cast<UINT>(head.size()));
    auto block = kg::movie::WriteDescription("");
    Write(block.data(), static_cast<UINT>(block.size()));
    Close();
  } catch (CException* e) {
    // The exception is released first, then the file is closed under a separate handler so that a
    // second failure still results in FALSE.
    e->Delete();
    try {
      Close();
    } catch (CException* e2) {
      e2->Delete();
    }
    return FALSE;
  }
  return Load();
}

// ---- Writers ---------------------------------------------------------------

void CKGMovieFile::WriteHeader() {
  Bracketed(*this, TRUE, FALSE, [&] { WriteHeaderAt(GetStartOffset()); });
}

void CKGMovieFile::WriteHeaderAt(DWORD start) {
  auto bytes = kg::movie::WriteHeader(m_header);
  WriteAt(start, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Changes memory only. Keeping directorySize in step with the entry count matters because the
// reader relies on that field to know how much to read.
void CKGMovieFile::SetDirectory(std::vector<DirectoryEntry> directory) {
  m_directory = std::move(directory);
  m_header.directorySize = static_cast<DWORD>(m_directory.size() * kDirectoryEntrySize);
}

void CKGMovieFile::WriteDirectory() {
  Bracketed(*this, TRUE, FALSE, [&] { WriteDirectoryAt(GetStartOffset()); });
}

// Requires m_header.directoryOffset to be set already. The updated size reaches the file only with
// a later WriteHeader; until then the stored header still describes the old directory.
void CKGMovieFile::WriteDirectoryAt(DWORD start) {
  // The reader takes at most 65,535 bytes; a larger one would lose the movie.
  if (m_directory.size() > kMaxDirectoryEntries) ThrowBadFile();
  std::vector<BYTE> bytes = kg::movie::WriteDirectory(m_directory);
  m_header.directorySize = static_cast<DWORD>(bytes.size());
  WriteAt(uint64_t{start} + m_header.directoryOffset, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Null is stored as an empty text. The block sits directly behind the header, and m_description
// keeps the value from the last Load.
void CKGMovieFile::WriteDescription(LPCSTR text) {
  auto block = kg::movie::WriteDescription(text ? text : "");
  Bracketed(*this, TRUE, FALSE, [&] {
    DWORD start = GetStartOffset();
    WriteAt(uint64_t{start} + kHeaderSize, block.data(), static_cast<DWORD>(block.size()));
  });
}

// Works in two modes. With a size pointer it only reports how many bytes the record needs and
// leaves the file alone; with null it writes the record at the current file position, which the
// caller must have set.
void CKGMovieFile::WriteInfo(DWORD* size) {
  MovieInfoRecord info{m_author.str(), m_company.str(), m_captionsShown};
  if (size) {
    *size = static_cast<DWORD>(InfoRecordSize(info));
    return;
  }
  std::vector<BYTE> bytes = kg::movie::WriteInfoRecord(info);
  Bracketed(*this, TRUE, FALSE, [&] { WriteAt(GetCurrentPosition(), bytes.data(), static_cast<DWORD>(bytes.size())); });
}

void CKGMovieFile::WriteInfoTag(WORD tag, const void* data, DWORD length) {
  std::vector<BYTE> bytes = WriteInfoSubRecord(tag, data, length);
  Bracketed(*this, TRUE, TRUE, [&] { WriteAt(GetCurrentPosition(), bytes.data(), static_cast<DWORD>(bytes.size())); });
}

// Changes the member only; the text gets into the file when WriteInfo is called. SetCompany works
// the same way.
void CKGMovieFile::SetAuthor(LPCSTR text) {
  try {
    m_author = text;
  } catch (CException* e) {
    e->Delete();
  }
}

void CKGMovieFile::SetCompany(LPCSTR text) {
  try {
    m_company = text;
  } catch (CException* e) {
    e->Delete();
  }
}

// ---- Queries ---------------------------------------------------------------

BOOL CKGMovieFile::HasType(std::initializer_list<WORD> types) {
  if (!EnsureLoaded()) return FALSE;
  for (const DirectoryEntry& e : m_directory)
    if (std::find(types.begin(), types.end(), e.type) != types.end()) return TRUE;
  return FALSE;
}

// A movie that cannot be loaded gives 0, just like one without such entries. An overflowing total
// stays at the largest DWORD.
DWORD CKGMovieFile::SumSizes(std::initializer_list<WORD> types) {
  if (!EnsureLoaded()) return 0;
  DWORD sum = 0;
  for (const DirectoryEntry& e : m_directory)
    if (std::find(types.begin(), types.end(), e.type) != types.end()) sum = SaturatingAdd(sum, e.size);
  return sum;
}

// The live sound and picture tests go by header flags, whereas the deleted ones look for directory
// entries, so the two can both be true for one movie.
BOOL CKGMovieFile::HasSound() { return EnsureLoaded() && (m_header.flags & MOVIE_FLAG_SOUND) != 0; }
BOOL CKGMovieFile::HasPicture() { return EnsureLoaded() && (m_header.flags & MOVIE_FLAG_PICTURE) != 0; }

BOOL CKGMovieFile::HasDeletedSound() { return HasType({DIR_DELETED_SOUND_FORMAT, DIR_DELETED_SOUND_DATA}); }

// The thumbnail's deleted twin counts like the other picture twins: it is
// made and brought back with them.
BOOL CKGMovieFile::HasDeletedPicture() {
  return HasType({DIR_DELETED_CLIP_HEADER, DIR_DELETED_INITIAL_STATE, DIR_DELETED_RECORD_STREAM,
                  DIR_DELETED_PREVIEW, DIR_DELETED_THUMBNAIL});
}

DWORD CKGMovieFile::GetLength() { return EnsureLoaded() ? m_header.length : 0; }

DWORD CKGMovieFile::GetLatestEndTime() { return EnsureLoaded() ? LatestEndTime(m_directory) : 0; }

DWORD CKGMovieFile::GetPictureBytes() {
  return SumSizes({DIR_CLIP_HEADER, DIR_INITIAL_STATE, DIR_RECORD_STREAM, DIR_PREVIEW, DIR_THUMBNAIL});
}

DWORD CKGMovieFile::GetSoundBytes() { return SumSizes({DIR_SOUND_FORMAT, DIR_SOUND_DATA}); }

WORD CKGMovieFile::GetSampleRate() { return EnsureLoaded() ? m_soundFormat.sampleRate : 0; }
WORD CKGMovieFile::GetSampleBits() { return EnsureLoaded() ? m_soundFormat.sampleBits : 0; }
WORD CKGMovieFile::GetChannels() { return EnsureLoaded() ? m_soundFormat.channels : 0; }

// Zero means that there is nothing to report: no loadable movie, a zero length or no sound flag.
// GetSizeFactor maps it to 1 through its default case.
WORD CKGMovieFile::GetCompressionType() {
  if (!EnsureLoaded() || m_header.length == 0 || !(m_header.flags & MOVIE_FLAG_SOUND)) return 0;
  if (m_soundFormat.compression == kCompressionNoneChars) m_soundFormat.compression = SOUND_NONE;
  return m_soundFormat.CompressionType();
}

WORD CKGMovieFile::GetDisplayWidth() {
  if (!EnsureLoaded() || m_header.length == 0 || !(m_header.flags & MOVIE_FLAG_PICTURE)) return 0;
  return m_header.displayWidth;
}

WORD CKGMovieFile::GetDisplayHeight() {
  if (!EnsureLoaded() || m_header.length == 0 || !(m_header.flags & MOVIE_FLAG_PICTURE)) return 0;
  return m_header.displayHeight;
}

WORD CKGMovieFile::GetCaptionsShown() { return EnsureLoaded() ? m_captionsShown : 0; }

// Gives the number of uncompressed bytes that one stored byte is taken to represent; unknown types
// count as uncompressed. The result is used as a divisor, so it must not be 0.
int CKGMovieFile::GetSizeFactor(WORD type) {
  switch (type) {
    case SOUND_IMA_ADPCM: return 2;
    case SOUND_TRUESPEECH: return 8;
    case SOUND_LH: return 16;
    default: return 1;
  }
}

// Keeps the non-sound bytes and rescales the sound through its uncompressed size. For a movie of
// 1000000 bytes with 400000 of IMA ADPCM going to TrueSpeech, that is 600000 + 400000 * 2 / 8 =
// 700000.
LONG CKGMovieFile::EstimateRecompressedSize(WORD type) {
  int64_t movie = GetMovieSize();
  int64_t sound = GetSoundBytes();
  // Multiplying before dividing avoids losing the fraction, and 64 bits hold a DWORD times 16 with
  // ease.
  int64_t estimate = movie - sound + sound * GetSizeFactor(GetCompressionType()) / GetSizeFactor(type);
  // Directory sizes can add up to more than the movie, which could make the estimate negative, and
  // a large one could exceed LONG.
  return static_cast<LONG>(std::clamp<int64_t>(estimate, 0, std::numeric_limits<LONG>::max()));
}
