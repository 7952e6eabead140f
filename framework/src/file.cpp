/*
 * Wraps a DOS file handle in an object and adds path-based calls for status, renaming and
 * deletion. Open resolves the name to a full path, creates the file if asked, and stores the
 * handle only once everything has succeeded; the other instance methods pass that handle to
 * KERNEL. Failed seeks, reads and writes throw a CFileException built from the last DOS error,
 * while Open reports through its return value. Abort and Close both forget the handle, so the
 * destructor closes nothing twice.
 */
#include <cstring>

#include <framework/file.h>
#include <win16.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

HFILE H(UINT h) { return static_cast<HFILE>(h); }

// Must run straight after the failed call, before another DOS call replaces the error. A zero
// error still throws, as generic with -1 for the system code.
[[noreturn]] void ThrowLastError() {
  WORD error = win16::dos::LastError();
  AfxThrowFileException(error ? CFileException::OsErrorToException(error) : CFileException::generic,
                        error ? static_cast<LONG>(error) : -1);
}

// strncpy adds no terminator when the source fills the buffer, so the last byte is set by hand.
// Names over 259 characters are cut.
void CopyName(char (&to)[260], const std::string& from) {
  std::strncpy(to, from.c_str(), sizeof(to) - 1);
  to[sizeof(to) - 1] = '\0';
}

}  // namespace

// Going through WORD keeps -1 as 65535 even where UINT is wider than 16 bits.
CFile::CFile(int hFile) : m_hFile(static_cast<UINT>(static_cast<WORD>(hFile))) {}

CFile::CFile(LPCSTR fileName, UINT openFlags) {
  CFileException e;
  if (!Open(fileName, openFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError);
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

DWORD CFile::GetPosition() const {
  LONG pos = _llseek(H(m_hFile), 0, current);
  if (pos < 0) ThrowLastError();
  return static_cast<DWORD>(pos);
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
  // The error object is optional. The lambda returns FALSE so that each failure can record its
  // code and leave in one statement.
  auto fail = [&](WORD dosError) {
    if (error) {
      error->m_cause = CFileException::OsErrorToException(dosError);
      error->m_lOsError = dosError;
    }
    return FALSE;
  };
  // State is cleared first, so a failed open leaves neither handle nor name behind.
  m_bCloseOnDelete = FALSE;
  m_hFile = hFileNull;
  m_strFileName.Empty();

  std::string full;
  if (!win16::dos::FullPath(fileName ? fileName : "", &full))
    return fail(win16::dos::kErrorPathNotFound);

  // Access and sharing pass to KERNEL as they are; the text and binary
  // flags mean nothing to a DOS handle.
  int mode = static_cast<int>(openFlags & 0x00F3);
  // _lcreat makes the file or empties an existing one. Its handle is closed at once because _lopen
  // below applies the access and sharing mode that the caller asked for.
  if (openFlags & modeCreate) {
    HFILE made = _lcreat(full.c_str(), 0);
    if (made == HFILE_ERROR) return fail(win16::dos::LastError());
    _lclose(made);
  }
  HFILE h = _lopen(full.c_str(), mode);
  if (h == HFILE_ERROR) return fail(win16::dos::LastError());

  m_hFile = static_cast<UINT>(static_cast<WORD>(h));
  m_bCloseOnDelete = TRUE;
  m_strFileName = full.c_str();
  return TRUE;
}

CFile* CFile::Duplicate() const {
  AfxThrowNotSupportedException();
}

LONG CFile::Seek(LONG offset, UINT from) {
  LONG pos = _llseek(H(m_hFile), offset, static_cast<int>(from));
  if (pos < 0) ThrowLastError();
  return pos;
}

// Leaves the position at the new end. With a 100-byte file, SetLength(40) seeks to 40 and the
// empty write drops the last 60 bytes.
void CFile::SetLength(DWORD newLength) {
  Seek(static_cast<LONG>(newLength), begin);
  // A write of no bytes ends the file at the position.
  if (_lwrite(H(m_hFile), "", 0) == static_cast<UINT>(HFILE_ERROR)) ThrowLastError();
}

DWORD CFile::GetLength() const {
  CFile* self = const_cast<CFile*>(this);
  // Seeking to the end is how the length is found, so the old position is kept and put back for
  // the next Read or Write.
  LONG pos = self->Seek(0, current);
  LONG length = self->Seek(0, end);
  self->Seek(pos, begin);
  return static_cast<DWORD>(length);
}

// A result below count is not an error: it means the end of the file was reached, and 0 means
// nothing was left.
UINT CFile::Read(void* buffer, UINT count) {
  if (count == 0) return 0;
  long got = _hread(H(m_hFile), buffer, count);
  if (got < 0) ThrowLastError();
  return static_cast<UINT>(got);
}

void CFile::Write(const void* buffer, UINT count) {
  // The early return matters: a write of no bytes would cut the file at the position, as SetLength
  // does on purpose.
  if (count == 0) return;
  long written = _hwrite(H(m_hFile), buffer, count);
  if (written < 0) {
    // A write refused for want of room is a full disk, as a short one is.
    if (win16::dos::LastError() == win16::dos::kErrorDiskFull)
      AfxThrowFileException(CFileException::diskFull, -1);
    ThrowLastError();
  }
  // If 512 bytes were asked for and 300 fitted, this throws, yet those 300 bytes are already in
  // the file.
  if (static_cast<UINT>(written) < count) AfxThrowFileException(CFileException::diskFull, -1);
}

void CFile::LockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }
void CFile::UnlockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }

// Ignores a failing close, so the destructor can call it without risking an exception.
void CFile::Abort() {
  if (m_hFile != hFileNull) _lclose(H(m_hFile));
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

void CFile::Flush() {}  // KERNEL writes go to the disk at once

void CFile::Close() {
  // The handle is copied and the members cleared before _lclose, so if the close throws, the
  // destructor does not try again.
  HFILE h = H(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
  if (h != HFILE_ERROR && _lclose(h) == HFILE_ERROR) ThrowLastError();
}

BOOL CFile::GetStatus(CFileStatus& status) const {
  status = CFileStatus();
  if (m_hFile == hFileNull) return FALSE;
  WORD date = 0, time = 0;
  if (win16::dos::GetFileTime(H(m_hFile), &date, &time) != 0) return FALSE;
  // The one DOS time fills all three time fields.
  status.m_mtime = status.m_ctime = status.m_atime = CTime(date, time);
  status.m_size = static_cast<LONG>(GetLength());
  // Attributes are looked up by name, so an object built from a bare handle reports neither
  // attributes nor a path.
  if (!m_strFileName.IsEmpty()) {
    BYTE attributes = 0;
    if (win16::dos::GetAttributes(m_strFileName, &attributes) == 0) status.m_attribute = attributes;
    CopyName(status.m_szFullName, m_strFileName.str());
  }
  return TRUE;
}

BOOL CFile::GetStatus(LPCSTR fileName, CFileStatus& status) {
  status = CFileStatus();
  win16::dos::FileStatus s;
  if (!fileName || win16::dos::GetFileStatus(fileName, &s) != 0) return FALSE;
  status.m_mtime = status.m_ctime = status.m_atime = CTime(s.date, s.time);
  status.m_size = static_cast<LONG>(s.size);
  status.m_attribute = s.attributes;
  CopyName(status.m_szFullName, s.fullPath);
  return TRUE;
}

// ThrowOsError receives the result of successful steps too, so zero has to pass through it. The
// time goes first, since setting attributes first could make the file read-only.
void CFile::SetStatus(LPCSTR fileName, const CFileStatus& status) {
  CFileStatus now;
  if (!GetStatus(fileName, now)) CFileException::ThrowOsError(win16::dos::kErrorFileNotFound);

  // A zero time in status means that the file's time is left alone.
  if (status.m_mtime.GetTime() != 0 && status.m_mtime != now.m_mtime) {
    // A read-only file takes a new time only while it is writable.
    if (now.m_attribute & readOnly)
      CFileException::ThrowOsError(win16::dos::SetAttributes(fileName, now.m_attribute & ~readOnly));
    HFILE h = _lopen(fileName, OF_WRITE);
    if (h == HFILE_ERROR) ThrowLastError();
    WORD error = win16::dos::SetFileTime(h, status.m_mtime.GetDosDate(), status.m_mtime.GetDosTime());
    // Closed before the error is examined, so a throw does not leak the handle.
    _lclose(h);
    CFileException::ThrowOsError(error);
    // Keeps now in step with the disk. If status also asks for read-only, the comparison below
    // then sees a difference and puts the bit back.
    if (now.m_attribute & readOnly) now.m_attribute &= ~readOnly;
  }
  if (status.m_attribute != now.m_attribute)
    CFileException::ThrowOsError(win16::dos::SetAttributes(fileName, status.m_attribute));
}

void CFile::Rename(LPCSTR oldName, LPCSTR newName) {
  CFileException::ThrowOsError(win16::dos::RenameFile(oldName, newName));
}

void CFile::Remove(LPCSTR fileName) {
  CFileException::ThrowOsError(win16::dos::DeleteFile(fileName));
}

