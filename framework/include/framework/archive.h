// CArchive: a buffered stream of values over a CFile, for loading or for
// storing. Values are little-endian; a CString is its length (a byte, or
// 0xFF and a word, or 0xFF, 0xFFFF and a double word) and its bytes.
#pragma once

#include <vector>

#include "cstring.h"
#include "exceptions.h"
#include "file.h"

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

  CArchive(CFile* file, UINT mode, int bufferSize = 512, void* buffer = nullptr);
  // Flushes a storing archive unless made with bNoFlushOnDelete; failures
  // are swallowed here, so call Close to see them.
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (mode_ & load) != 0; }
  BOOL IsStoring() const { return !IsLoading(); }
  CFile* GetFile() const { return file_; }

  // Reads up to count bytes (fewer only at the end of the file).
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);
  void Flush();
  void Close();   // flushes; the file stays open
  void Abort();   // drops what is buffered

  CArchive& operator<<(BYTE v);
  CArchive& operator<<(WORD v);
  CArchive& operator<<(LONG v);
  CArchive& operator<<(DWORD v);
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);
  CArchive& operator<<(const CString& s);

  // Reading past the end throws CArchiveException::endOfFile.
  CArchive& operator>>(BYTE& v);
  CArchive& operator>>(WORD& v);
  CArchive& operator>>(LONG& v);
  CArchive& operator>>(DWORD& v);
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);
  CArchive& operator>>(CString& s);

 private:
  void Need(void* to, UINT count);
  void FillBuffer();

  CFile* file_;
  UINT mode_;
  std::vector<BYTE> buffer_;
  size_t used_ = 0;  // storing: bytes waiting; loading: bytes in the buffer
  size_t next_ = 0;  // loading: next byte to hand out
  bool closed_ = false;
};
