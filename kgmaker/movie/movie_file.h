// CKGMovieFile: the movie container as an object. It remembers its path
// (CEFile) and opens the file only for each operation, caches the header,
// description, directory, last sound format and info record, answers the
// questions the program asks about a movie and writes the parts back.
// A movie inside a standalone player program starts at the offset its
// trailer gives; every offset of the header and directory counts from it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <foundation/efile.h>
#include <framework/cstring.h>
#include <win16.h>

#include "movie_format.h"
#include "foundation/image.h"

class CKGWaveFile;

class CKGMovieFile : public CEFile {
 public:
  using MovieHeader = kg::movie::MovieHeader;
  using DirectoryEntry = kg::movie::DirectoryEntry;
  using SoundFormatRecord = kg::movie::SoundFormatRecord;
  using DescriptionBlock = std::array<BYTE, kg::movie::kDescriptionBlockSize>;

  // Tag of the trailer record of module 3, the one that follows the movie
  // inside a standalone program.
  static constexpr char kModule3Tag[] = "TB2RPdll";

  explicit CKGMovieFile(LPCSTR path = nullptr, BOOL temporary = FALSE);
  ~CKGMovieFile();

  // A new 560-byte empty movie, then Load; a temporary file when the
  // object has no path.
  BOOL CreateEmpty();
  // Reads header, description, directory, sound format and info record.
  // FALSE, with nothing raised, for a file that is no readable movie or is
  // damaged; the file is left closed.
  BOOL Load();
  BOOL IsLoaded() const { return m_loaded; }

  // ---- Checks and the standalone trailer; they never raise but say FALSE.
  BOOL IsMovieFile(BOOL atFileStart);
  BOOL IsReadableVersion(BOOL atFileStart);
  // The movie start S: 0, or the offset of the movie's trailer record.
  // A trailer that leads to no movie header raises KGERR_BAD_FILE.
  DWORD GetStartOffset();
  BOOL HasTrailerTag(LPCSTR tag);
  // File position of the tag's first occurrence in the last 2,048 bytes;
  // KGERR_PACKED_MODULE_MISSING when it is not there.
  DWORD FindTrailerTag(LPCSTR tag);
  // The first record of the tag whose piece lies inside the file.
  void ReadTrailerRecord(LPCSTR tag, DWORD& offset, DWORD& length);
  // At the current position, which is left after the record.
  void WriteTrailerRecord(LPCSTR tag, DWORD offset, DWORD length);
  DWORD GetMovieSize();

  // ---- Readers of the parts; each restores the file as it found it.
  // Damaged or missing data raises KGERR_BAD_FILE.
  void ReadHeader(MovieHeader& header);
  void ReadDescriptionBlock(DescriptionBlock& block);
  // Checked: whole entries, at most 65,535 bytes, every entry inside the
  // file, unique item ids.
  void ReadDirectory(std::vector<DirectoryEntry>& directory);
  void ReadSoundFormat(DWORD offset);
  void ReadInfoRecord(DWORD offset);
  // TRUE when the preview picture took the image.
  BOOL LoadPicture(DWORD offset, DWORD size);
  BOOL LoadPreviewPicture();
  CEImage& GetPictureImage() { return m_preview; }

  // ---- Writers.
  // The cached header at S, and the cached directory at S + its offset
  // (the header's directory size follows the directory).
  void WriteHeader();
  void WriteDirectory();
  // The 520-byte description block at S + 40.
  void WriteDescription(LPCSTR text);
  // With size: only the byte size the info record would take. Without:
  // writes it at the current position, which is then restored.
  void WriteInfo(DWORD* size = nullptr);
  // One sub-record at the current position, left after it.
  void WriteInfoTag(WORD tag, const void* data, DWORD length);
  void SetAuthor(LPCSTR text);
  void SetCompany(LPCSTR text);
  void SetCaptionsShown(WORD value) { m_captionsShown = value; }

  // ---- Track edits. Each loads the movie first (KGERR_BAD_FILE when it
  // cannot, or when its blocks overlap or lie outside the data area), works
  // inside the access bracket and keeps header, directory and every offset
  // in step on disk and in memory. New items take ids above the largest id.
  // An edit that fails half-way leaves the file as far as it got.
  // Removes every entry of the type and its data for good.
  void PurgeType(WORD type);
  void RetypeEntries(WORD from, WORD to);
  // Remove is for good; delete retypes the track to its deleted twins,
  // which undelete brings back. Each ends with the length recomputed.
  void RemovePictureTrack();
  void DeletePictureTrack();
  void UndeletePictureTrack();
  void RemoveSoundTrack();
  void DeleteSoundTrack();
  void UndeleteSoundTrack();
  void PurgeDeletedTracks();
  // Inserts the description block when the movie has none.
  void SetDescription(LPCSTR text);
  // From a WAVE file or from every sound stretch of another movie; only
  // when this movie has no sound track. A source without usable sound is
  // KGERR_BAD_FILE.
  void ImportSoundTrack(LPCSTR path);
  // The picture track of another movie; only when this movie has none.
  void ImportPictureTrack(LPCSTR path);
  // One preview picture in place of the previews and thumbnails.
  void WritePreview(CEImage& image);
  // "KGMOVv1.0" (which marks every sound format record uncompressed) or
  // "KGMOVv2.0"; any other text does nothing.
  void SetVersion(LPCSTR magic);
  // Author and company into the info record, which is made when missing.
  void WriteInfoRecord(LPCSTR author, LPCSTR company);

  // ---- The cache the editors work on; they keep it in step with the file.
  MovieHeader& GetHeader() { return m_header; }
  std::vector<DirectoryEntry>& GetDirectory() { return m_directory; }
  // Takes a new directory; the header's size follows it.
  void SetDirectory(std::vector<DirectoryEntry> directory);
  const SoundFormatRecord& GetSoundFormat() const { return m_soundFormat; }
  // The sound conversion's handle for compression type 1-3 (0 = none);
  // other types have none.
  DWORD GetConversionHandle(WORD type) const { return type >= 1 && type <= 3 ? m_conversion[type - 1] : 0; }
  void SetConversionHandle(WORD type, DWORD handle) {
    if (type >= 1 && type <= 3) m_conversion[type - 1] = handle;
  }

  // ---- The sound compression library, looked up in the module table at
  // each use; only type 1 has a converter.
  // A conversion from type 1 to PCM (decompress) or back, kept in the
  // type's slot; 0 when refused, the slot unchanged when the library is
  // missing.
  DWORD OpenSoundConversion(WORD type, BOOL decompress);
  // Frees handle, or the slot's handle when 0 is given. FALSE only when
  // the library's svFree cannot be found.
  BOOL CloseSoundConversion(WORD type, DWORD handle);
  DWORD GetSoundConversion(WORD type) const { return GetConversionHandle(type); }
  // svConvert for type 1, the converter the sound library is given.
  FARPROC GetSoundConvertProc(WORD type);

  // ---- Queries; each loads first, and answers 0, FALSE or empty when the
  // movie cannot be loaded.
  BOOL HasSound();
  BOOL HasPicture();
  BOOL HasDeletedSound();
  BOOL HasDeletedPicture();
  // The movie's playing time in ms; the file's byte length stays
  // CFile::GetLength.
  DWORD GetLength();
  DWORD GetLatestEndTime();
  DWORD GetPictureBytes();
  DWORD GetSoundBytes();
  WORD GetSampleRate();
  WORD GetSampleBits();
  WORD GetChannels();
  WORD GetCompressionType();
  WORD GetDisplayWidth();
  WORD GetDisplayHeight();
  WORD GetCaptionsShown();
  static int GetSizeFactor(WORD type);
  LONG EstimateRecompressedSize(WORD type);

  // ---- Display texts (Swedish, from the string table). Each replaces
  // text and swallows every exception.
  void GetDescription(CString& text);
  void GetAuthor(CString& text);
  void GetCompany(CString& text);
  void GetContentText(CString& text);
  void FormatDuration(LONG hundredths, CString& text);
  void GetDisplaySizeText(CString& text);
  void FormatByteCount(LONG count, CString& text);
  void FormatPictureBytes(CString& text);
  void FormatSoundBytes(CString& text);
  void FormatRecompressedSize(WORD type, CString& text);
  void FormatSampleRate(WORD rate, CString& text);
  void FormatSampleBits(WORD bits, CString& text);
  void FormatChannels(WORD channels, CString& text);
  static void FormatCompressionName(WORD type, CString& text, BOOL withMaker);
  void FormatFileTime(CString& text);
  // One property of the movie as text, in the forms above.
  void GetDurationText(CString& text);
  void GetSizeText(CString& text);
  void GetSampleRateText(CString& text);
  void GetSampleBitsText(CString& text);
  void GetChannelsText(CString& text);
  void GetCompressionText(CString& text, BOOL withMaker);
  // The flag that a caption was shown while the movie was recorded.
  BOOL HasCaptions() const { return m_captionsShown != 0; }

 private:
  BOOL EnsureLoaded();
  // Reads or writes exactly n bytes at a file position; data outside the
  // file raises KGERR_BAD_FILE.
  void ReadExact(uint64_t position, void* buffer, DWORD n);
  void WriteAt(uint64_t position, const void* buffer, DWORD n);
  void ReadHeaderAt(DWORD start, MovieHeader& header);
  void ReadDirectoryAt(DWORD start, const MovieHeader& header, std::vector<DirectoryEntry>& dir);
  void ReadSoundFormatAt(DWORD start, DWORD offset);
  void ReadInfoRecordAt(DWORD start, DWORD offset);
  std::vector<BYTE> ReadTail();
  // Positions of the tag's records (8 bytes before each occurrence) in the
  // last 2,048 bytes, first to last.
  std::vector<DWORD> TrailerRecordPositions(LPCSTR tag);
  DWORD SumSizes(std::initializer_list<WORD> types);
  BOOL HasType(std::initializer_list<WORD> types);
  // S and, inside a standalone program, the file position of the movie's
  // trailer record (TRUE then).
  BOOL LocateMovieRecord(DWORD& start, DWORD& recordPosition);
  void WriteHeaderAt(DWORD start);
  void WriteDirectoryAt(DWORD start);

  // Track edit steps (movie_edit.cpp); start is S, found once per edit.
  void LoadForEdit();
  // Runs body(start) read-write, after the layout check; a movie inside a
  // standalone program keeps its trailer record's length in step.
  void Edit(const std::function<void(DWORD start)>& body);
  void CheckLayoutForEdit(DWORD start);
  // The first of count new item ids, checked to fit beside the directory.
  DWORD ReserveItemIds(DWORD count);
  void PurgeTypeAt(DWORD start, WORD type);
  BOOL RetypeAt(DWORD start, WORD from, WORD to);
  void RetypeAllAt(DWORD start, std::initializer_list<std::pair<WORD, WORD>> steps);
  void PurgeAllAt(DWORD start, std::initializer_list<WORD> types);
  // Length from the clips and sound pieces, then the header.
  void FinishTrackEdit(DWORD start);
  // Opens n bytes where the directory begins and moves the directory
  // behind them; the gap's offset from S.
  DWORD OpenDataGap(DWORD start, uint64_t n);
  // Appends entries, with room for spare more (zero-filled), and writes the
  // directory.
  void AddEntries(DWORD start, const std::vector<DirectoryEntry>& entries, DWORD spare);
  // count bytes of source from position from to S-relative offset to; IMA
  // ADPCM code bytes of a WAVE file are turned into the movie's order.
  void CopyIn(CFile& source, uint64_t from, DWORD count, DWORD start, DWORD to, BOOL imaWaveOrder);
  void ImportSoundFromWave(DWORD start, CKGWaveFile& wave);
  void ImportSoundFromMovie(DWORD start, LPCSTR path);

  CString m_magicV1 = kg::movie::kMagicV1;
  CString m_magicV2 = kg::movie::kMagicV2;
  CString m_magicQwix = kg::movie::kMagicQwix;
  CString m_trailerTag = kg::movie::kMovieTrailerTag;
  BOOL m_loaded = FALSE;
  MovieHeader m_header;
  std::vector<DirectoryEntry> m_directory;
  CString m_description;
  CString m_author;
  CString m_company;
  SoundFormatRecord m_soundFormat;
  WORD m_captionsShown = 0;
  CEImage m_preview;
  DWORD m_conversion[3] = {0, 0, 0};
};
