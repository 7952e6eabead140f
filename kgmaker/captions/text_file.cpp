/*
 * Small text files are checked and read whole here: a check first looks at the file's status and
 * then tries a real open, while a read borrows the file through BeginAccess and EndAccess, also
 * when it fails.
 */
#include "text_file.h"

#include <vector>

#include <foundation/kgexception.h>

CETextFile::CETextFile() = default;

CETextFile::~CETextFile() = default;

BOOL CETextFile::CanRead() {
  CFileStatus status;
  if (GetPath().IsEmpty() || !GetStatus(status)) return FALSE;
  if (status.m_attribute == CFile::directory || status.m_attribute == CFile::volume) return FALSE;
  return status.m_size >= 0 && status.m_size < kMaxLength;
}

BOOL CETextFile::CheckReadable() {
  BOOL readable = FALSE;
  TRY { readable = CanRead() && OpenMode(CFile::modeRead); }
  CATCH_ALL(e) { readable = FALSE; }
  END_CATCH_ALL
  TRY { Close(); }
  CATCH_ALL(e) {}
  END_CATCH_ALL
  m_bReadable = static_cast<SHORT>(readable);
  return readable;
}

void CETextFile::ReadAll(CString& text) {
  FileAccessState state = BeginAccess(FALSE);
  try {
    DWORD length = GetLength();
    if (length >= static_cast<DWORD>(kMaxLength)) ThrowKinoglyphException(KGERR_BAD_FILE);
    std::vector<char> bytes(length + 1, '\0');
    Seek(0, CFile::begin);
    UINT got = Read(bytes.data(), static_cast<UINT>(length));
    // The buffer has one byte more than the file's length, so even a full read leaves room for
    // this zero.
    bytes[got] = '\0';
    text = bytes.data();
  } catch (...) {
    EndAccess(state, state.oldPosition);
    throw;
  }
  EndAccess(state, state.oldPosition);
}
