/*
 * Extends the framework's file with a path it remembers, temporary files it deletes itself, and
 * block operations that work on an open or a closed file. Most of these sit in a bracket:
 * BeginAccess opens the file, or reopens it with the rights needed, and records the earlier state;
 * EndAccess puts that state back on success and on failure. MoveTo instead opens both files itself
 * and leaves them closed. File errors within a block operation are thrown, while those raised in
 * EndAccess are dropped.
 */
#include "foundation/efile.h"

#include <algorithm>
#include <vector>

namespace {

[[noreturn]] void ThrowGeneric() { AfxThrowFileException(CFileException::generic, -1); }

// The cause is copied into a new exception because e is a local object of the calling method.
[[noreturn]] void ThrowCause(const CFileException& e) { AfxThrowFileException(e.m_cause, e.m_lOsError); }

}  // namespace

CEFile::CEFile(LPCSTR path, BOOL temporary) {
  m_prefix = "MKG";
  SetPath(path, temporary);
}

CEFile::~CEFile() {
  // A destructor cannot pass anything on: what closing or deleting raises
  // ends here.
  try {
    // RemoveTempFile closes the file itself, so only a lasting file needs the Close below.
    if (m_bTemporary)
      RemoveTempFile();
    else if (IsOpen())
      Close();
  } catch (CException* e) {
    e->Delete();
  }
}

// The former file is closed, and deleted if it was temporary, before the new path is stored. path
// must therefore not point into m_path, which Reset empties first. The flag is set last, so it
// stays FALSE if the copy of the path fails.
BOOL CEFile::SetPath(LPCSTR path, BOOL temporary) {
  Reset();
  TRY { m_path = path; }
  CATCH(CMemoryException, e) { return FALSE; }
  END_CATCH
  m_bTemporary = temporary;
  return TRUE;
}

void CEFile::Reset() {
  if (IsOpen()) Close();
  // Deleting needs the path and the flag, so both are cleared only afterwards.
  RemoveTempFile();
  m_bTemporary = FALSE;
  m_path.Empty();
}

void CEFile::MakeTempName() {
  Reset();
  TRY {
    char name[OFS_MAXPATHNAME + 16] = {};
    if (GetTempFileName(GetTempDrive(0), m_prefix, 0, name) != 0) {
      m_path = name;
      m_bTemporary = TRUE;
    }
  }
  CATCH(CMemoryException, e) {}
  END_CATCH
}

void CEFile::RemoveTempFile() {
  if (!m_bTemporary) return;
  if (IsOpen()) Close();
  if (m_path.IsEmpty()) return;
  TRY { CFile::Remove(m_path); }
  CATCH(CFileException, e) {
    // Gone already is what was wanted.
    if (e->m_cause != CFileException::fileNotFound) THROW_LAST();
  }
  END_CATCH
}

// A file already open in the same mode is kept as it is, with its position. Another mode closes
// and reopens it, which puts the position at 0. An empty path gets a temporary file.
BOOL CEFile::OpenMode(UINT mode, CFileException* error) {
  if (IsOpen()) {
    if (m_openMode == mode) return TRUE;
    Close();
  }
  if (m_path.IsEmpty()) MakeTempName();
  m_openMode = mode;
  return CFile::Open(m_path, mode, error);
}

BOOL CEFile::OpenNew(UINT mode, CFileException* error) {
  if (m_path.IsEmpty()) MakeTempName();
  CFileException local;
  BOOL ok = OpenMode(mode | CFile::modeCreate, error ? error : &local);
  // Without an error object the caller could not learn the cause, so the failure is thrown; with
  // one, FALSE is returned.
  if (!ok && !error) ThrowCause(local);
  return ok;
}

BOOL CEFile::Open(LPCSTR path, UINT mode, CFileException* error) {
  if (!SetPath(path, FALSE)) return FALSE;
  return OpenMode(mode, error);
}

void CEFile::Close() {
  if (!IsOpen()) return;
  TRY { CFile::Close(); }
  CATCH(CFileException, e) {
    // The handle is given up before the exception goes on, so the object does not keep one that
    // failed to close.
    m_hFile = static_cast<UINT>(hFileNull);
    THROW_LAST();
  }
  END_CATCH
}

DWORD CEFile::GetCurrentPosition() { return static_cast<DWORD>(Seek(0, CFile::current)); }

BOOL CEFile::GetStatus(CFileStatus& status) {
  // An open file is asked through its handle, a closed one is looked up by its path.
  return IsOpen() ? CFile::GetStatus(status) : CFile::GetStatus(m_path, status);
}

LONG CEFile::GetModifiedTime() {
  CFileStatus status;
  if (!GetStatus(status)) return 0;
  return static_cast<LONG>(status.m_mtime.GetTime());
}

BOOL CEFile::Exists() {
  if (m_path.IsEmpty()) return FALSE;
  OFSTRUCT ofs;
  return OpenFile(m_path, &ofs, OF_EXIST) != HFILE_ERROR;
}

BOOL CEFile::LengthEquals(DWORD length) {
  if (m_path.IsEmpty()) return FALSE;
  if (IsOpen()) return GetLength() == length;
  CFileStatus status;
  return GetStatus(status) && static_cast<DWORD>(status.m_size) == length;
}

BOOL CEFile::ModifiedTimeEquals(LONG time) {
  if (m_path.IsEmpty()) return FALSE;
  // GetModifiedTime gives 0 when there is no status, so a time of 0 matches such a file.
  return GetModifiedTime() == time;
}

// ---- The access bracket -----------------------------------------------

void CEFile::OpenForAccess(BOOL forWrite) {
  CFileException error;
  // Write access opens for reading as well, which is why the same call also serves operations that
  // need both.
  if (!OpenMode(forWrite ? CFile::modeReadWrite : CFile::modeRead, &error)) ThrowCause(error);
}

// Opens the file again as it was before a bracket. The create flag is left
// out: it would empty the file.
void CEFile::ReopenInMode(UINT mode) {
  BOOL opened = OpenMode(mode & ~static_cast<UINT>(CFile::modeCreate));
  // OpenMode stored the mode without the create flag; the full mode is put back so that a later
  // request for it compares equal.
  m_openMode = mode;
  if (!opened) m_hFile = static_cast<UINT>(hFileNull);
}

FileAccessState CEFile::BeginAccess(BOOL forWrite) {
  return BeginAccessFor(forWrite ? Access::Write : Access::Read);
}

FileAccessState CEFile::BeginAccessFor(Access access) {
  FileAccessState state;
  state.wasOpen = IsOpen();
  BOOL forWrite = access != Access::Read;
  if (state.wasOpen) {
    state.oldPosition = GetCurrentPosition();
    state.oldMode = m_openMode;
    // The low two bits hold the rights: 0 read, 1 write, 2 both. The rest are share and create
    // flags. A file in mode 1 thus lacks the right to read, one in mode 0 the right to write, and
    // for both only 2 will do.
    UINT rights = m_openMode & 3;
    BOOL lacksRight = access == Access::Read    ? (rights & 1) != 0
                      : access == Access::Write ? rights == 0
                                                : rights != CFile::modeReadWrite;
    if (!lacksRight) return state;
    state.reopened = TRUE;
    Close();
    OpenForAccess(forWrite);
    // Operations that work at the current position find it where it was.
    Seek(static_cast<LONG>(state.oldPosition), CFile::begin);
    return state;
  }
  OpenForAccess(forWrite);
  return state;
}

// The caller picks the position: the old one to undo, a new one to move on. It has no effect on a
// file that was closed before. Exceptions end here because this also runs inside catch blocks,
// where a second one would hide the first.
void CEFile::EndAccess(const FileAccessState& state, DWORD position) {
  try {
    if (state.wasOpen) {
      if (state.reopened) {
        Close();
        ReopenInMode(state.oldMode);
      }
      if (IsOpen()) Seek(static_cast<LONG>(position), CFile::begin);
    } else {
      Close();
    }
  } catch (CException* e) {
    e->Delete();
  }
}

void CEFile::BeginAccess(BOOL& wasOpen, BOOL& reopened, DWORD& position, UINT& mode,
                         BOOL forWrite) {
  FileAccessState state = BeginAccess(forWrite);
  wasOpen = state.wasOpen;
  reopened = state.reopened;
  position = state.oldPosition;
  mode = state.oldMode;
}

void CEFile::EndAccess(BOOL wasOpen, BOOL reopened, DWORD position, UINT mode) {
  // The fields are filled in order, with the mode before the position, unlike the parameters.
  EndAccess(FileAccessState{wasOpen, reopened, mode, position}, position);
}

// ---- Block operations ---------------------------------------------------

void CEFile::ShiftData(DWORD offset, DWORD distance, BOOL towardEnd) {
  if (distance == 0) return;
  // The shift reads what it writes: a write-only file is reopened too.
  FileAccessState state = BeginAccessFor(Access::ReadWrite);
  try {
    std::vector<BYTE> buffer(kPieceSize);
    if (towardEnd) {
      DWORD length = GetLength();
      // A file cannot grow past 4 GiB.
      if (length > 0xFFFFFFFFu - distance) ThrowGeneric();
      // With an offset at or past the end there is nothing to move, but the file still grows by
      // distance.
      DWORD tail = offset < length ? length - offset : 0;
      DWORD chunk = std::min<DWORD>(tail, kPieceSize);
      SetLength(length + distance);
      // The last piece moves first, so nothing is overwritten before it moved.
      DWORD destination = offset + tail + distance - chunk;
      while (chunk != 0) {
        Seek(static_cast<LONG>(destination - distance), CFile::begin);
        if (Read(buffer.data(), static_cast<UINT>(chunk)) != chunk) ThrowGeneric();
        Seek(static_cast<LONG>(destination), CFile::begin);
        Write(buffer.data(), static_cast<UINT>(chunk));
        tail -= chunk;
        chunk = std::min<DWORD>(tail, kPieceSize);
        // chunk is already the size of the next piece here, so destination lands on that piece's
        // start.
        destination -= chunk;
      }
    } else {
      DWORD destination = offset;
      Seek(static_cast<LONG>(offset), CFile::begin);
      for (;;) {
        // The position is at destination here, so skipping distance leads to the next unread byte.
        // With offset 100 and distance 50 the bytes from 150 on go to 100. Working from front to
        // back is right in this direction, as each write lands before the data still to be read.
        Seek(static_cast<LONG>(distance), CFile::current);
        UINT got = Read(buffer.data(), kPieceSize);
        Seek(static_cast<LONG>(destination), CFile::begin);
        if (got) Write(buffer.data(), got);
        destination += got;
        // A short read marks the end of the file. What lies after destination is then cut off:
        // 1000 bytes become 950.
        if (got < kPieceSize) break;
      }
      SetLength(destination);
    }
  } catch (...) {
    EndAccess(state, state.oldPosition);
    throw;
  }
  EndAccess(state, state.oldPosition);
}

// Copying starts at the source's current position, which is 0 if it was closed. A count of 0 means
// the file's whole length, so an open source must then stand at its start. where is 0 for the
// start of dest and 2 for its end; other values keep its position.
void CEFile::CopyTo(CEFile& dest, DWORD count, int where, BOOL restoreSource) {
  FileAccessState source = BeginAccess(FALSE);
  FileAccessState target;
  try {
    target = dest.BeginAccess(TRUE);
  } catch (...) {
    // The target never opened, so only the source has a state to put back.
    if (restoreSource) EndAccess(source, source.oldPosition);
    throw;
  }
  try {
    if (where == 0)
      dest.Seek(0, CFile::begin);
    else if (where == 2)
      dest.Seek(0, CFile::end);
    DWORD length = GetLength();
    if (count == 0) count = length;
    if (count > length) ThrowGeneric();
    std::vector<BYTE> buffer(kPieceSize);
    while (count > 0) {
      UINT got = Read(buffer.data(), static_cast<UINT>(std::min<DWORD>(count, kPieceSize)));
      // The source ended before count was reached; without this the loop would never finish.
      if (got == 0) ThrowGeneric();
      dest.Write(buffer.data(), got);
      count -= got;
    }
  } catch (...) {
    if (restoreSource) EndAccess(source, source.oldPosition);
    dest.EndAccess(target, target.oldPosition);
    throw;
  }
  // With restoreSource FALSE the source stays open, just behind the copied bytes.
  if (restoreSource) EndAccess(source, source.oldPosition);
  DWORD after = target.oldPosition;
  try {
    // A target that was open is left behind the last byte written; if that position cannot be
    // read, it returns to the old one.
    after = dest.GetCurrentPosition();
  } catch (CException* e) {
    e->Delete();
  }
  dest.EndAccess(target, after);
}

void CEFile::CopyFrom(CEFile& source, DWORD count, int where, BOOL restoreSource) {
  source.CopyTo(*this, count, where, restoreSource);
}

BOOL CEFile::MoveTo(CEFile& dest) {
  CFileException error;
  if (!IsOpen() && !OpenMode(CFile::modeReadWrite | CFile::shareExclusive, &error))
    ThrowCause(error);
  CFileException destError;
  BOOL destOpen = dest.IsOpen();
  if (!destOpen) destOpen = dest.OpenMode(CFile::modeReadWrite | CFile::shareExclusive, &destError);
  // A target that does not exist yet is made.
  if (!destOpen && destError.m_cause == CFileException::fileNotFound)
    destOpen = dest.OpenMode(CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive,
                             &destError);
  // A shorter target is simply overwritten; a longer one is deleted and made anew.
  if (destOpen && dest.GetLength() > GetLength()) {
    // No stale tail may stay behind the copy.
    dest.Close();
    CFile::Remove(dest.GetPath());
    destOpen = dest.OpenMode(CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive,
                             &destError);
  }
  if (!destOpen) ThrowCause(destError);
  Seek(0, CFile::begin);
  dest.Seek(0, CFile::begin);
  CopyTo(dest, GetLength(), 0, TRUE);
  Close();
  // The source is deleted only after the whole copy succeeded, and must be closed for it. A
  // temporary source keeps its flag, and RemoveTempFile later accepts that the file is gone.
  CFile::Remove(m_path);
  dest.Close();
  return TRUE;
}

void CEFile::WriteRepeated(UINT count, BYTE value) {
  FileAccessState state = BeginAccess(TRUE);
  try {
    // One piece is filled once and written repeatedly, and it is no larger than count. A count of
    // 0 writes nothing.
    std::vector<BYTE> buffer(std::min<UINT>(count, kPieceSize), value);
    UINT remaining = count;
    while (remaining > 0) {
      UINT n = std::min<UINT>(remaining, kPieceSize);
      Write(buffer.data(), n);
      remaining -= n;
    }
  } catch (...) {
    EndAccess(state, state.oldPosition);
    throw;
  }
  // The position is read before the bracket closes, so an open file ends up behind the new bytes
  // even if it was reopened; after a failure it returns to the old place.
  EndAccess(state, GetCurrentPosition());
}
