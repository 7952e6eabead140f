// The track edits of CKGMovieFile: they move bytes inside the container in
// place. New data goes where the directory began, the directory moves behind
// it and is written whole, the header last.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <foundation/kgexception.h>

#include "access_bracket.h"
#include "movie_file.h"
#include "wave_file.h"
#include "win16/bytes.h"

using namespace kg::movie;

namespace {

[[noreturn]] void ThrowBadFile() { ThrowKinoglyphException(KGERR_BAD_FILE); }

// Seeks take signed 32-bit positions.
constexpr uint64_t kMaxFileLength = std::numeric_limits<LONG>::max();

// A failed open becomes a generic file exception; the detailed cause is not passed on.
void OpenForReading(CEFile& file) {
  CFileException error;
  if (!file.OpenMode(CFile::modeRead, &error)) AfxThrowFileException(CFileException::generic);
}

// Frees a global block on every way out.
struct GlobalBlock {
  HGLOBAL handle = 0;
  ~GlobalBlock() {
    if (handle) GlobalFree(handle);
  }
};

}  // namespace

// ---- Edit frame ------------------------------------------------------------

void CKGMovieFile::LoadForEdit() {
  if (!m_loaded && !Load()) ThrowBadFile();
}

// The frame around the edits. It loads the directory, finds where the movie starts in the file,
// checks the layout, runs body and then corrects the trailer record. Entry offsets are relative to
// the movie, so body must add start to reach a file position.
void CKGMovieFile::Edit(const std::function<void(DWORD start)>& body) {
  LoadForEdit();
  Bracketed(*this, TRUE, FALSE, [&] {
    DWORD start = 0, record = 0;
    BOOL inProgram = LocateMovieRecord(start, record);
    CheckLayoutForEdit(start);
    // Measured before body runs, because both the record's new place and its new length follow
    // from the difference.
    DWORD before = CFile::GetLength();
    // The movie's trailer record follows the end of the file, so it is
    // found at the same distance from the end after the edit; its length
    // must follow the movie, or the movie would not be found again.
    auto keepRecord = [&] {
      if (!inProgram) return;
      DWORD after = CFile::GetLength();
      // With before 10000 and record 9980, the record stands 20 bytes from the end. If the edit
      // adds 300 bytes, after is 10300 and at is 10280.
      DWORD at = after - (before - record);
      BYTE bytes[kTrailerRecordSize];
      Seek(static_cast<LONG>(at), CFile::begin);
      if (Read(bytes, sizeof bytes) != sizeof bytes) ThrowBadFile();
      PlayerTrailerRecord r = kg::movie::ReadTrailerRecord(bytes);
      // Signed 64-bit arithmetic, since an edit that removes data makes the difference negative.
      r.length = static_cast<DWORD>(int64_t{r.length} + int64_t{after} - int64_t{before});
      auto out = kg::movie::WriteTrailerRecord(r);
      WriteAt(at, out.data(), static_cast<DWORD>(out.size()));
    };
    try {
      body(start);
    } catch (...) {
      // A failed body may already have changed the file's length, so the record is corrected here
      // too. A second error is dropped so that the first one reaches the caller.
      try {
        keepRecord();
      } catch (CException* e) {
        e->Delete();
      }
      throw;
    }
    keepRecord();
  });
}

// Blocks that overlap, or lie in the header or the directory, would be
// moved into each other's bytes by the edits: such a movie is refused
// before anything changes.
void CKGMovieFile::CheckLayoutForEdit(DWORD start) {
  // All positions in this check are relative to the movie, and are held in 64 bits so that the
  // sums cannot wrap.
  uint64_t movieEnd = start == 0 ? uint64_t{CFile::GetLength()} : uint64_t{GetMovieSize()};
  uint64_t dataStart = kHeaderSize + ((m_header.flags & MOVIE_FLAG_DESCRIPTION) ? kDescriptionBlockSize : 0);
  uint64_t directoryOffset = m_header.directoryOffset;
  if (directoryOffset < dataStart ||
      directoryOffset + uint64_t{m_directory.size()} * kDirectoryEntrySize > movieEnd)
    ThrowBadFile();
  std::vector<DirectoryEntry> sorted = m_directory;
  // Sorts a copy, so the directory keeps its stored order. On equal offsets the smaller entry
  // comes first: an empty entry at 100 passes before one of 50 bytes at 100, but after it would
  // look like an overlap with usedTo at 150.
  std::sort(sorted.begin(), sorted.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.size < b.size;
  });
  uint64_t usedTo = 0;
  for (const DirectoryEntry& e : sorted) {
    // Holds for empty entries as well. One at 120 inside a block at 100 of 50 bytes would land at
    // 70 if PurgeTypeAt removed that block.
    if (e.offset < usedTo) ThrowBadFile();
    if (e.type == DIR_SOUND_FORMAT && e.size < kSoundFormatRecordSize) ThrowBadFile();
    // An empty entry owns no bytes, so it need not lie in the data area.
    if (e.size == 0) continue;
    uint64_t end = uint64_t{e.offset} + e.size;
    if (e.offset < dataStart || end > directoryOffset) ThrowBadFile();
    // Gaps between blocks are allowed; only overlaps are refused.
    usedTo = end;
  }
}

// Returns the first of count consecutive unused ids: with 7 as the largest and count 2, the caller
// gets 8 and may use 8 and 9. Nothing is recorded until AddEntries, so a second call before that
// returns the same ids.
DWORD CKGMovieFile::ReserveItemIds(DWORD count) {
  if (m_directory.size() + count > kMaxDirectoryEntries) ThrowBadFile();
  DWORD largest = 0;
  for (const DirectoryEntry& e : m_directory) largest = std::max(largest, e.itemId);
  if (largest > std::numeric_limits<DWORD>::max() - count) ThrowBadFile();
  return largest + 1;
}

// Writes the header, so flags and display size must be set in m_header before this call.
void CKGMovieFile::FinishTrackEdit(DWORD start) {
  m_header.length = LatestEndTime(m_directory);
  WriteHeaderAt(start);
}

// Opens n bytes where the directory began and returns that offset, relative to the movie. With the
// directory at 5000 and n 300, it returns 5000 and the directory now starts at 5300. Only the
// header in memory knows this, so the caller must fill the gap, call AddEntries and write the
// header.
DWORD CKGMovieFile::OpenDataGap(DWORD start, uint64_t n) {
  // Adding kMaxDirectorySize also covers the growth in AddEntries. The test comes before the
  // shift, so a refusal leaves the bytes where they were.
  if (uint64_t{CFile::GetLength()} + n + kMaxDirectorySize > kMaxFileLength)
    AfxThrowFileException(CFileException::diskFull);
  DWORD at = m_header.directoryOffset;
  ShiftData(start + at, static_cast<DWORD>(n), TRUE);
  m_header.directoryOffset = static_cast<DWORD>(at + n);
  return at;
}

// Opens room at the front of the directory and rewrites it whole from there. Adding 3 entries and
// 1 spare to 10 moves the old ones to slots 4-13; the new 13 cover slots 0-12, and the zeros
// overwrite the old entry left in slot 13.
void CKGMovieFile::AddEntries(DWORD start, const std::vector<DirectoryEntry>& entries, DWORD spare) {
  DWORD room = static_cast<DWORD>((entries.size() + spare) * kDirectoryEntrySize);
  ShiftData(start + m_header.directoryOffset, room, TRUE);
  m_directory.insert(m_directory.end(), entries.begin(), entries.end());
  WriteDirectoryAt(start);
  if (spare) {
    std::vector<BYTE> zeros(spare * kDirectoryEntrySize, 0);
    WriteAt(uint64_t{start} + m_header.directoryOffset + m_header.directorySize, zeros.data(),
            static_cast<DWORD>(zeros.size()));
  }
}

// Copies piece by piece into a gap that must already be open. Here from is a position in the
// source file, while to is relative to the movie. A count of 0 copies nothing.
void CKGMovieFile::CopyIn(CFile& source, uint64_t from, DWORD count, DWORD start, DWORD to, BOOL imaWaveOrder) {
  if (from + count > kMaxFileLength) AfxThrowFileException(CFileException::generic);
  std::vector<BYTE> buffer(std::min<DWORD>(count, kPieceSize));
  DWORD done = 0;
  while (done < count) {
    UINT piece = static_cast<UINT>(std::min<DWORD>(count - done, kPieceSize));
    source.Seek(static_cast<LONG>(from + done), CFile::begin);
    // A short read ends the edit with an exception, so a truncated source is not taken for a
    // complete one.
    if (source.Read(buffer.data(), piece) != piece) AfxThrowFileException(CFileException::generic);
    // Passing done tells the swap where this piece stands in the whole sound, as a piece may begin
    // anywhere in it.
    if (imaWaveOrder) SwapImaCodeNibbles(std::span<BYTE>(buffer.data(), piece), done);
    WriteAt(uint64_t{start} + to + done, buffer.data(), piece);
    done += piece;
  }
}

// ---- Removing and retyping -------------------------------------------------

void CKGMovieFile::PurgeTypeAt(DWORD start, WORD type) {
  DWORD removed = 0;
  // Index by index: each entry goes exactly once, wherever it stands.
  for (size_t i = 0; i < m_directory.size();) {
    if (m_directory[i].type != type) {
      ++i;
      continue;
    }
    // A copy, because its offset and size are still needed while the entries change.
    DirectoryEntry gone = m_directory[i];
    ShiftData(start + gone.offset, gone.size, FALSE);
    m_header.directoryOffset -= gone.size;
    // Only blocks behind the removed one move: after removing 50 bytes at 200, an entry at 250
    // goes to 200. CheckLayoutForEdit has made sure that none starts inside the removed block.
    for (DirectoryEntry& e : m_directory)
      if (e.offset > gone.offset) e.offset -= gone.size;
    // The index is not advanced, since the next entry has just moved into this place.
    m_directory.erase(m_directory.begin() + static_cast<std::ptrdiff_t>(i));
    m_header.directorySize -= kDirectoryEntrySize;
    ++removed;
  }
  if (removed == 0) return;
  // Overwrites the front of the old directory. If 2 of 10 entries went, the new one fills 8 slots
  // and the last 2 slots are closed up by the shift below.
  WriteDirectoryAt(start);
  // What is left of the old directory follows the new one.
  ShiftData(start + m_header.directoryOffset + m_header.directorySize, removed * kDirectoryEntrySize, FALSE);
  WriteHeaderAt(start);
}

void CKGMovieFile::PurgeAllAt(DWORD start, std::initializer_list<WORD> types) {
  for (WORD type : types) PurgeTypeAt(start, type);
}

// Changes only the type fields, so the directory keeps its size and no data moves. This is what
// makes deleting a track reversible.
BOOL CKGMovieFile::RetypeAt(DWORD start, WORD from, WORD to) {
  BOOL changed = FALSE;
  for (DirectoryEntry& e : m_directory)
    if (e.type == from) {
      e.type = to;
      changed = TRUE;
    }
  if (changed) WriteDirectoryAt(start);
  return changed;
}

// The steps run in order, and each sees the types left by the steps before it.
void CKGMovieFile::RetypeAllAt(DWORD start, std::initializer_list<std::pair<WORD, WORD>> steps) {
  for (auto [from, to] : steps) RetypeAt(start, from, to);
}

void CKGMovieFile::PurgeType(WORD type) {
  LoadForEdit();
  // Tested before Edit, so a movie without such entries is not rewritten.
  if (std::none_of(m_directory.begin(), m_directory.end(), [type](const DirectoryEntry& e) { return e.type == type; }))
    return;
  Edit([&](DWORD start) { PurgeTypeAt(start, type); });
}

void CKGMovieFile::RetypeEntries(WORD from, WORD to) {
  LoadForEdit();
  if (std::none_of(m_directory.begin(), m_directory.end(), [from](const DirectoryEntry& e) { return e.type == from; }))
    return;
  Edit([&](DWORD start) { RetypeAt(start, from, to); });
}

// Takes the picture data out of the file for good, including copies that were only marked deleted.
// Without the picture flag nothing happens, and marked copies are left to PurgeDeletedTracks.
void CKGMovieFile::RemovePictureTrack() {
  LoadForEdit();
  if (!(m_header.flags & MOVIE_FLAG_PICTURE)) return;
  Edit([&](DWORD start) {
    PurgeAllAt(start, {DIR_CLIP_HEADER, DIR_DELETED_CLIP_HEADER, DIR_RECORD_STREAM, DIR_DELETED_RECORD_STREAM,
                       DIR_INITIAL_STATE, DIR_DELETED_INITIAL_STATE, DIR_PREVIEW, DIR_DELETED_PREVIEW,
                       DIR_THUMBNAIL, DIR_DELETED_THUMBNAIL, DIR_NONE, DIR_NONE_13});
    m_header.flags &= static_cast<WORD>(~MOVIE_FLAG_PICTURE);
    FinishTrackEdit(start);
  });
}

// Only marks the entries as deleted: the data stays in the file, which does not shrink, and
// UndeletePictureTrack can bring it back.
void CKGMovieFile::DeletePictureTrack() {
  LoadForEdit();
  if (!(m_header.flags & MOVIE_FLAG_PICTURE)) return;
  Edit([&](DWORD start) {
    RetypeAllAt(start, {{DIR_INITIAL_STATE, DIR_DELETED_INITIAL_STATE},
                        {DIR_RECORD_STREAM, DIR_DELETED_RECORD_STREAM},
                        {DIR_PREVIEW, DIR_DELETED_PREVIEW},
                        {DIR_THUMBNAIL, DIR_DELETED_THUMBNAIL},
                        {DIR_CLIP_HEADER, DIR_DELETED_CLIP_HEADER}});
    // The complement is computed as int; the cast brings it back to 16 bits, so just this one flag
    // is cleared.
    m_header.flags &= static_cast<WORD>(~MOVIE_FLAG_PICTURE);
    FinishTrackEdit(start);
  });
}

void CKGMovieFile::UndeletePictureTrack() {
  LoadForEdit();
  if (!HasDeletedPicture()) return;
  Edit([&](DWORD start) {
    RetypeAllAt(start, {{DIR_DELETED_INITIAL_STATE, DIR_INITIAL_STATE},
                        {DIR_DELETED_RECORD_STREAM, DIR_RECORD_STREAM},
                        {DIR_DELETED_CLIP_HEADER, DIR_CLIP_HEADER},
                        {DIR_DELETED_PREVIEW, DIR_PREVIEW},
                        {DIR_DELETED_THUMBNAIL, DIR_THUMBNAIL}});
    m_header.flags |= MOVIE_FLAG_PICTURE;
    FinishTrackEdit(start);
  });
}

void CKGMovieFile::RemoveSoundTrack() {
  LoadForEdit();
  if (!(m_header.flags & MOVIE_FLAG_SOUND)) return;
  Edit([&](DWORD start) {
    PurgeAllAt(start, {DIR_SOUND_DATA, DIR_SOUND_FORMAT, DIR_DELETED_SOUND_DATA, DIR_DELETED_SOUND_FORMAT,
                       DIR_NONE, DIR_NONE_13});
    m_header.flags &= static_cast<WORD>(~MOVIE_FLAG_SOUND);
    FinishTrackEdit(start);
  });
}

// The item ids do not change, so each format record still names its data item, and undeleting
// needs no repair of these links.
void CKGMovieFile::DeleteSoundTrack() {
  LoadForEdit();
  if (!(m_header.flags & MOVIE_FLAG_SOUND)) return;
  Edit([&](DWORD start) {
    RetypeAllAt(start, {{DIR_SOUND_DATA, DIR_DELETED_SOUND_DATA}, {DIR_SOUND_FORMAT, DIR_DELETED_SOUND_FORMAT}});
    m_header.flags &= static_cast<WORD>(~MOVIE_FLAG_SOUND);
    FinishTrackEdit(start);
  });
}

void CKGMovieFile::UndeleteSoundTrack() {
  LoadForEdit();
  if (!HasDeletedSound()) return;
  Edit([&](DWORD start) {
    RetypeAllAt(start, {{DIR_DELETED_SOUND_DATA, DIR_SOUND_DATA}, {DIR_DELETED_SOUND_FORMAT, DIR_SOUND_FORMAT}});
    m_header.flags |= MOVIE_FLAG_SOUND;
    FinishTrackEdit(start);
  });
}

void CKGMovieFile::PurgeDeletedTracks() {
  LoadForEdit();
  const std::initializer_list<WORD> types = {DIR_DELETED_CLIP_HEADER, DIR_DELETED_SOUND_DATA,
                                             DIR_DELETED_RECORD_STREAM, DIR_DELETED_INITIAL_STATE,
                                             DIR_DELETED_SOUND_FORMAT, DIR_DELETED_PREVIEW,
                                             DIR_DELETED_THUMBNAIL, DIR_NONE, DIR_NONE_13};
  if (!HasType(types)) return;
  // PurgeTypeAt writes directory and header itself, and the track flags stay as they are, so no
  // finishing step follows.
  Edit([&](DWORD start) { PurgeAllAt(start, types); });
}

// ---- Inserting ---------------------------------------------------------------

void CKGMovieFile::SetDescription(LPCSTR text) {
  // Built before the edit starts; a null text gives an empty description.
  auto block = kg::movie::WriteDescription(text ? text : "");
  Edit([&](DWORD start) {
    // The block has a fixed size and is inserted only once. Later calls overwrite it in place and
    // move nothing.
    if (!(m_header.flags & MOVIE_FLAG_DESCRIPTION)) {
      m_header.flags |= MOVIE_FLAG_DESCRIPTION;
      ShiftData(start + kHeaderSize, kDescriptionBlockSize, TRUE);
      m_header.directoryOffset += kDescriptionBlockSize;
      WriteHeaderAt(start);
      // The block goes in directly behind the header, in front of all data, so every offset grows
      // by the same amount.
      for (DirectoryEntry& e : m_directory) e.offset += kDescriptionBlockSize;
      WriteDirectoryAt(start);
    }
    WriteAt(uint64_t{start} + kHeaderSize, block.data(), static_cast<DWORD>(block.size()));
    // Read back from the block, so memory holds the text just as it is stored.
    m_description = kg::movie::ReadDescription(block).c_str();
  });
}

void CKGMovieFile::ImportSoundTrack(LPCSTR path) {
  LoadForEdit();
  if (m_header.flags & MOVIE_FLAG_SOUND) return;
  CKGWaveFile wave;
  wave.SetPath(path, FALSE);
  // A file that does not read as a wave file is tried as a movie.
  if (wave.ReadFormat()) {
    Edit([&](DWORD start) { ImportSoundFromWave(start, wave); });
  } else {
    Edit([&](DWORD start) { ImportSoundFromMovie(start, path); });
  }
}

void CKGMovieFile::ImportSoundFromWave(DWORD start, CKGWaveFile& wave) {
  // The format record holds the rate in 16 bits; a higher one is not cut.
  if (wave.GetSampleRate() > 0xFFFF) ThrowBadFile();
  SHORT type = wave.GetCompressionType();
  DWORD first = ReserveItemIds(2);
  SoundFormatRecord record;
  record.sampleRate = static_cast<WORD>(wave.GetSampleRate());
  record.sampleBits = wave.GetSampleBits();
  record.channels = wave.GetChannels();
  // Going through LONG keeps the sign: a type of -1 becomes 0xFFFFFFFF, the value
  // ImportSoundFromMovie also writes for an unknown compression.
  record.compression = static_cast<DWORD>(static_cast<LONG>(type));
  record.dataItemId = first + 1;
  // Multiplied in 64 bits: 42949673 times 100 is 4294967300, which would wrap to 4 in 32 bits. The
  // cap stays one below kNoTime, which marks an entry without a time.
  uint64_t durationMs = uint64_t{static_cast<DWORD>(wave.GetDuration())} * 100;
  DWORD duration = static_cast<DWORD>(std::min<uint64_t>(durationMs, kNoTime - 1));
  DWORD length = wave.GetDataLength();

  OpenForReading(wave);
  struct Closer {
    CEFile& f;
    ~Closer() {
      // An exception leaving a destructor would end the program, so a failed close is swallowed.
      try {
        f.Close();
      } catch (CException* e) {
        e->Delete();
      }
    }
  } closer{wave};
  // One gap takes the format record and, directly behind it, the sound data.
  DWORD at = OpenDataGap(start, uint64_t{kSoundFormatRecordSize} + length);
  auto bytes = WriteSoundFormatRecord(record);
  WriteAt(uint64_t{start} + at, bytes.data(), static_cast<DWORD>(bytes.size()));
  // Just IMA ADPCM data has its nibbles swapped on the way in; other types are copied unchanged.
  CopyIn(wave, wave.GetDataOffset(), length, start, at + kSoundFormatRecordSize, type == SOUND_IMA_ADPCM);
  AddEntries(start,
             {{DIR_SOUND_FORMAT, first, at, kSoundFormatRecordSize, 0, duration},
              {DIR_SOUND_DATA, first + 1, at + static_cast<DWORD>(kSoundFormatRecordSize), length, kNoTime, kNoTime}},
             0);
  m_header.flags |= MOVIE_FLAG_SOUND;
  FinishTrackEdit(start);
}

void CKGMovieFile::ImportSoundFromMovie(DWORD start, LPCSTR path) {
  CKGMovieFile source(path);
  if (!source.Load()) ThrowBadFile();
  // Each format record goes with the data item it names, never by order.
  struct Stretch {
    DirectoryEntry format, data;
    SoundFormatRecord record;
  };
  std::vector<Stretch> stretches;
  uint64_t total = 0;
  for (const DirectoryEntry& e : source.m_directory) {
    if (e.type != DIR_SOUND_FORMAT) continue;
    source.ReadSoundFormat(e.offset);
    // Copied at once, because the next ReadSoundFormat overwrites the source's member.
    SoundFormatRecord record = source.m_soundFormat;
    auto data = std::find_if(source.m_directory.begin(), source.m_directory.end(), [&](const DirectoryEntry& d) {
      return d.type == DIR_SOUND_DATA && d.itemId == record.dataItemId;
    });
    if (data == source.m_directory.end()) ThrowBadFile();
    stretches.push_back({e, *data, record});
    // Two format records may name the same data item; its bytes are then counted here and copied
    // below once for each.
    total += kSoundFormatRecordSize + data->size;
  }
  if (stretches.empty()) ThrowBadFile();
  DWORD first = ReserveItemIds(static_cast<DWORD>(stretches.size() * 2));

  DWORD sourceStart = source.GetStartOffset();
  OpenForReading(source);
  // The gap for all stretches is opened in one go, so the directory moves only once.
  DWORD at = OpenDataGap(start, total);
  std::vector<DirectoryEntry> entries;
  DWORD id = first;
  for (const Stretch& s : stretches) {
    SoundFormatRecord record = s.record;
    WORD type = record.CompressionType();
    record.compression = type == kUnknownCompression ? 0xFFFFFFFF : type;
    // Each stretch takes two ids. With first at 8, two stretches get 8 and 9, then 10 and 11, and
    // every record is pointed at its own new data id.
    record.dataItemId = id + 1;
    auto bytes = WriteSoundFormatRecord(record);
    WriteAt(uint64_t{start} + at, bytes.data(), static_cast<DWORD>(bytes.size()));
    entries.push_back({DIR_SOUND_FORMAT, id, at, kSoundFormatRecordSize, s.format.startTime, s.format.duration});
    at += kSoundFormatRecordSize;
    // No nibble swap here, since the source is a movie and already holds the data in the
    // container's order.
    CopyIn(source, uint64_t{sourceStart} + s.data.offset, s.data.size, start, at, FALSE);
    entries.push_back({DIR_SOUND_DATA, id + 1, at, s.data.size, kNoTime, kNoTime});
    at += s.data.size;
    id += 2;
  }
  source.Close();
  AddEntries(start, entries, 0);
  m_header.flags |= MOVIE_FLAG_SOUND;
  m_soundFormat = stretches.back().record;
  // The loop leaves id 2 past the last format record. In the example it is 12, so id - 1 gives 11,
  // the last data item.
  m_soundFormat.dataItemId = id - 1;
  FinishTrackEdit(start);
}

void CKGMovieFile::ImportPictureTrack(LPCSTR path) {
  LoadForEdit();
  if (m_header.flags & MOVIE_FLAG_PICTURE) return;
  CKGMovieFile source(path);
  // Opened once just as a test: a file that cannot be opened raises a file error, while one that
  // opens but does not load is reported as a bad movie.
  OpenForReading(source);
  source.Close();
  if (!source.Load()) ThrowBadFile();
  const DirectoryEntry *clip = nullptr, *initial = nullptr, *stream = nullptr, *picture = nullptr;
  for (const DirectoryEntry& e : source.m_directory) {
    // The last entry of each type wins. The pointers stay valid because the source's directory is
    // not changed afterwards.
    if (e.type == DIR_CLIP_HEADER) clip = &e;
    if (e.type == DIR_INITIAL_STATE) initial = &e;
    if (e.type == DIR_RECORD_STREAM) stream = &e;
    if ((e.type == DIR_PREVIEW || e.type == DIR_THUMBNAIL) && e.size != 0) picture = &e;
  }
  // A picture track needs all three items; a preview or thumbnail is optional. The check comes
  // before Edit, so a bad source leaves this movie untouched.
  if (!clip || !initial || !stream || clip->size < kClipHeaderSize) ThrowBadFile();

  Edit([&](DWORD start) {
    DWORD first = ReserveItemIds(picture ? 4 : 3);
    DWORD sourceStart = source.GetStartOffset();
    OpenForReading(source);
    std::array<BYTE, kClipHeaderSize> header;
    source.Seek(static_cast<LONG>(sourceStart + clip->offset), CFile::begin);
    if (source.Read(header.data(), kClipHeaderSize) != kClipHeaderSize) ThrowBadFile();
    using win16::bytes::PutU32;
    // These ids must match the order in which the loop below hands them out. With first at 8, the
    // clip header is 8, the initial state 9, the record stream 10 and the picture 11.
    PutU32(&header[kClipInitialStateIdOffset], first + 1);
    PutU32(&header[kClipRecordStreamIdOffset], first + 2);
    // Without a picture the id would name whatever item took it next; the
    // segment items are not carried over, so an old id could name anything.
    PutU32(&header[kClipPictureIdOffset], picture ? first + 3 : 0);
    PutU32(&header[kClipSegmentIdOffset], 0);

    uint64_t total = uint64_t{kClipHeaderSize} + initial->size + stream->size + (picture ? picture->size : 0);
    DWORD at = OpenDataGap(start, total);
    std::vector<DirectoryEntry> entries;
    WriteAt(uint64_t{start} + at, header.data(), kClipHeaderSize);
    entries.push_back({DIR_CLIP_HEADER, first, at, kClipHeaderSize, clip->startTime, clip->duration});
    at += kClipHeaderSize;
    DWORD id = first + 1;
    for (const DirectoryEntry* item : {initial, stream, picture}) {
      if (!item) continue;
      CopyIn(source, uint64_t{sourceStart} + item->offset, item->size, start, at, FALSE);
      entries.push_back({item->type, id++, at, item->size, item->startTime, item->duration});
      at += item->size;
    }
    source.Close();
    // The directory grows by four entries' room, also for three.
    AddEntries(start, entries, picture ? 0 : 1);
    m_header.flags |= MOVIE_FLAG_PICTURE;
    // The display size comes along with the picture; it reaches the file with the header that
    // FinishTrackEdit writes.
    m_header.displayWidth = source.m_header.displayWidth;
    m_header.displayHeight = source.m_header.displayHeight;
    FinishTrackEdit(start);
  });
}

void CKGMovieFile::WritePreview(CEImage& image) {
  LoadForEdit();
  GlobalBlock dib;
  DWORD size = 0;
  // The image is converted before Edit, so a failure leaves the movie as it was. Zeroing the
  // handle keeps GlobalBlock from freeing anything.
  if (!image.StoreAsBmpMemory(&dib.handle, &size)) {
    dib.handle = 0;
    ThrowKinoglyphException(KGERR_SILENT);
  }
  void* bits = CheckedGlobalLock(dib.handle);
  // Declared after dib, so it is destroyed first: the block is unlocked before it is freed.
  struct Unlock {
    HGLOBAL h;
    ~Unlock() { GlobalUnlock(h); }
  } unlock{dib.handle};
  Edit([&](DWORD start) {
    // Old pictures go first, also those marked deleted. Purging moves the directory, so it must be
    // finished before OpenDataGap returns an offset.
    PurgeAllAt(start, {DIR_NONE_13, DIR_NONE, DIR_PREVIEW, DIR_DELETED_PREVIEW, DIR_THUMBNAIL, DIR_DELETED_THUMBNAIL});
    DWORD id = ReserveItemIds(1);
    DWORD at = OpenDataGap(start, size);
    WriteAt(uint64_t{start} + at, bits, size);
    AddEntries(start, {{DIR_PREVIEW, id, at, size, kNoTime, kNoTime}}, 0);
    WriteHeaderAt(start);
  });
}

void CKGMovieFile::SetVersion(LPCSTR magic) {
  if (!magic) return;
  BOOL v1 = std::strcmp(magic, kMagicV1) == 0;
  // A magic that is neither of the two known ones is ignored.
  if (!v1 && std::strcmp(magic, kMagicV2) != 0) return;
  Edit([&](DWORD start) {
    m_header.SetMagic(magic);
    WriteHeaderAt(start);
    if (!v1) return;
    BYTE none[4];
    win16::bytes::PutU32(none, kCompressionNoneChars);
    // CheckLayoutForEdit has refused format entries that are too short, so this write stays inside
    // the record.
    for (const DirectoryEntry& e : m_directory)
      if (e.type == DIR_SOUND_FORMAT)
        WriteAt(uint64_t{start} + e.offset + kSoundCompressionFieldOffset, none, sizeof none);
    m_soundFormat.compression = SOUND_NONE;
  });
}

void CKGMovieFile::WriteInfoRecord(LPCSTR author, LPCSTR company) {
  // Copied first, so the arguments may point to text that SetAuthor or SetCompany replaces.
  std::string authorText = author ? author : "", companyText = company ? company : "";
  Edit([&](DWORD start) {
    // Searches from the back, so the last info entry is the one that is updated.
    auto info = std::find_if(m_directory.rbegin(), m_directory.rend(),
                             [](const DirectoryEntry& e) { return e.type == DIR_INFO; });
    if (info == m_directory.rend()) {
      SetAuthor(authorText.c_str());
      SetCompany(companyText.c_str());
      std::vector<BYTE> bytes = kg::movie::WriteInfoRecord({authorText, companyText, m_captionsShown});
      DWORD id = ReserveItemIds(1);
      DWORD at = OpenDataGap(start, bytes.size());
      WriteAt(uint64_t{start} + at, bytes.data(), static_cast<DWORD>(bytes.size()));
      AddEntries(start, {{DIR_INFO, id, at, static_cast<DWORD>(bytes.size()), kNoTime, kNoTime}}, 0);
      WriteHeaderAt(start);
      return;
    }
    // The walk stays inside the entry; a record that leaves it or has no
    // end is refused before anything changes.
    struct Range {
      DWORD at, size;
    };
    std::vector<Range> texts;
    const DWORD recordOffset = info->offset, recordSize = info->size;
    const uint64_t recordAt = uint64_t{start} + recordOffset;
    DWORD pos = 0;
    bool ended = false;
    // pos never passes recordSize, because each length is checked before it is added, so the
    // unsigned subtraction cannot wrap.
    while (recordSize - pos >= kInfoSubRecordHeaderSize) {
      std::array<BYTE, kInfoSubRecordHeaderSize> head;
      ReadExact(recordAt + pos, head.data(), kInfoSubRecordHeaderSize);
      InfoSubRecordHeader sub = ReadInfoSubRecordHeader(head);
      if (sub.tag == INFO_END) {
        ended = true;
        break;
      }
      DWORD left = recordSize - pos - static_cast<DWORD>(kInfoSubRecordHeaderSize);
      if (sub.length > left) ThrowBadFile();
      DWORD whole = static_cast<DWORD>(kInfoSubRecordHeaderSize) + sub.length;
      if (sub.tag == INFO_AUTHOR || sub.tag == INFO_COMPANY) texts.push_back({pos, whole});
      pos += whole;
    }
    if (!ended) ThrowBadFile();

    SetAuthor(authorText.c_str());
    SetCompany(companyText.c_str());
    std::vector<BYTE> bytes = WriteInfoTextSubRecord(INFO_AUTHOR, authorText);
    std::vector<BYTE> companyBytes = WriteInfoTextSubRecord(INFO_COMPANY, companyText);
    bytes.insert(bytes.end(), companyBytes.begin(), companyBytes.end());
    if (uint64_t{CFile::GetLength()} + bytes.size() + kMaxDirectorySize > kMaxFileLength)
      AfxThrowFileException(CFileException::diskFull);
    int64_t removed = 0;
    // Goes from back to front, so the positions still to be handled stay right. With ranges at 0
    // and 20, closing the first one first would move the second away from 20.
    for (auto r = texts.rbegin(); r != texts.rend(); ++r) {
      ShiftData(static_cast<DWORD>(recordAt + r->at), r->size, FALSE);
      removed += r->size;
    }
    // The new texts go to the front of the record; the sub-records that were kept follow them
    // unchanged.
    ShiftData(static_cast<DWORD>(recordAt), static_cast<DWORD>(bytes.size()), TRUE);
    WriteAt(recordAt, bytes.data(), static_cast<DWORD>(bytes.size()));
    // With 36 bytes removed and 50 written, delta is 14: the directory, the entries behind this
    // one and the record's own size all grow by 14. At 0 the stored offsets are still right.
    int64_t delta = static_cast<int64_t>(bytes.size()) - removed;
    if (delta == 0) return;
    m_header.directoryOffset = static_cast<DWORD>(m_header.directoryOffset + delta);
    WriteHeaderAt(start);
    for (DirectoryEntry& e : m_directory)
      if (e.offset > recordOffset) e.offset = static_cast<DWORD>(e.offset + delta);
    // info still points into the directory, as no entry has been added or erased since the search.
    info->size = static_cast<DWORD>(info->size + delta);
    WriteDirectoryAt(start);
  });
}
