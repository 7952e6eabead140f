// CEFile: a file object that stands for one file on disk for its whole
// life. It remembers its path and its last open mode while closed, can own
// a temporary file (deleted when the object is reset or destroyed), and
// brackets every format operation so the file is left open or closed, in
// the same mode and at the same position, as the operation found it.
#pragma once

#include <framework/file.h>
#include <framework/cstring.h>
#include <win16.h>

// What BeginAccess found, for EndAccess to put back.
struct FileAccessState {
  BOOL wasOpen = FALSE;
  BOOL reopened = FALSE;
  UINT oldMode = 0;      // 0 when it was closed
  DWORD oldPosition = 0;  // 0 when it was closed
};

class CEFile : public CFile {
 public:
  // Block operations move bytes in pieces of at most this many.
  static constexpr UINT kPieceSize = 32700;

  explicit CEFile(LPCSTR path = nullptr, BOOL temporary = FALSE);
  ~CEFile() override;

  BOOL SetPath(LPCSTR path, BOOL temporary);
  const CString& GetPath() const { return m_path; }
  // Closes, deletes a temporary file and forgets the path.
  void Reset();
  // A new empty file "MKG....TMP" on the temporary drive, owned by this object.
  void MakeTempName();
  void RemoveTempFile();
  BOOL IsOpen() const { return m_hFile != static_cast<UINT>(hFileNull); }
  BOOL IsTemporary() const { return m_bTemporary; }
  UINT GetOpenMode() const { return m_openMode; }

  // Keeps a file already open in this mode (and its position); an empty
  // path first gets a temporary file.
  BOOL OpenMode(UINT mode, CFileException* error = nullptr);
  // OpenMode with the create flag. Without an error record a failure is
  // thrown as a file exception.
  BOOL OpenNew(UINT mode, CFileException* error = nullptr);
  BOOL Open(LPCSTR path, UINT mode, CFileException* error = nullptr) override;
  void Close() override;

  DWORD GetCurrentPosition();
  BOOL GetStatus(CFileStatus& status);
  LONG GetModifiedTime();
  BOOL Exists();
  BOOL LengthEquals(DWORD length);
  BOOL ModifiedTimeEquals(LONG time);

  // The access bracket: opens the file for reading or writing as needed
  // and records what it found; EndAccess restores that and seeks to the
  // given position. EndAccess never throws.
  FileAccessState BeginAccess(BOOL forWrite);
  void EndAccess(const FileAccessState& state, DWORD position);
  // The same with the four recorded values apart.
  void BeginAccess(BOOL& wasOpen, BOOL& reopened, DWORD& position, UINT& mode, BOOL forWrite);
  void EndAccess(BOOL wasOpen, BOOL reopened, DWORD position, UINT mode);

  // Moves everything from offset to the end by distance bytes: toward the
  // end opens a gap (its bytes keep their old values), toward the start
  // closes one and shortens the file.
  void ShiftData(DWORD offset, DWORD distance, BOOL towardEnd);
  // Copies count bytes (0: the source's length) from this file's position
  // into dest at its start (where 0), end (2) or current position.
  void CopyTo(CEFile& dest, DWORD count, int where, BOOL restoreSource);
  // The same seen from the destination.
  void CopyFrom(CEFile& source, DWORD count, int where, BOOL restoreSource);
  // Makes dest an exact copy of this file, then deletes this file.
  BOOL MoveTo(CEFile& dest);
  void WriteRepeated(UINT count, BYTE value);

 private:
  enum class Access { Read, Write, ReadWrite };
  FileAccessState BeginAccessFor(Access access);
  void OpenForAccess(BOOL forWrite);
  void ReopenInMode(UINT mode);

  CString m_prefix;
  BOOL m_bTemporary = FALSE;
  CString m_path;
  UINT m_openMode = 0;
};
