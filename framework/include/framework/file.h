// CFile: a binary file over KERNEL's file handles, with DOS paths, share
// modes, attributes and file times. Failures throw CFileException with the
// cause and the DOS error number, except Open, which reports through its
// return value and an optional exception object.
#pragma once

#include "cstring.h"
#include "ctime.h"
#include "exceptions.h"
#include "object.h"

struct CFileStatus {
  CTime m_ctime;  // DOS keeps one time per file: all three carry it
  CTime m_mtime;
  CTime m_atime;
  LONG m_size = 0;
  BYTE m_attribute = 0;  // DOS attribute bits
  char m_szFullName[260] = {};
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum Attribute : BYTE {
    normal = 0x00,
    readOnly = 0x01,
    hidden = 0x02,
    system = 0x04,
    volume = 0x08,
    directory = 0x10,
    archive = 0x20,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
  static constexpr UINT hFileNull = 0xFFFF;

  CFile() = default;
  // Takes an open KERNEL file handle; it is not closed on delete.
  explicit CFile(int hFile);
  // Opens or throws the CFileException of the failure.
  CFile(LPCSTR fileName, UINT openFlags);
  ~CFile() override;

  // The virtual operations, in the order of the class's table.
  virtual DWORD GetPosition() const;
  // FALSE on failure; the exception object, when given, gets cause and
  // DOS error. modeCreate makes the file anew (empty) before opening.
  virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual CFile* Duplicate() const;
  virtual LONG Seek(LONG offset, UINT from);
  virtual void SetLength(DWORD newLength);
  virtual DWORD GetLength() const;
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual void LockRange(DWORD position, DWORD count);
  virtual void UnlockRange(DWORD position, DWORD count);
  // Closes and ignores every failure.
  virtual void Abort();
  virtual void Flush();
  virtual void Close();

  void SeekToBegin() { Seek(0, begin); }
  DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }

  // Status of the open file.
  BOOL GetStatus(CFileStatus& status) const;
  // Status of a file by name (FALSE when it does not exist).
  static BOOL GetStatus(LPCSTR fileName, CFileStatus& status);
  // Sets a file's modification time (unless 0) and attributes.
  static void SetStatus(LPCSTR fileName, const CFileStatus& status);
  static void Rename(LPCSTR oldName, LPCSTR newName);
  static void Remove(LPCSTR fileName);

  UINT m_hFile = hFileNull;
  BOOL m_bCloseOnDelete = FALSE;

 protected:
  CString m_strFileName;  // full DOS path of the open file
};
