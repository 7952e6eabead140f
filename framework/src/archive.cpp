/*
 * Moves typed values between memory and a CFile through one buffer, in the single direction set by
 * the mode. When storing, used_ counts the bytes waiting for Flush; when loading, the bytes from
 * next_ up to used_ are still unread. The storing operators end in Write and the loading ones in
 * Need, with the same layout on both sides. Call Close after storing, because the destructor
 * swallows a write error.
 */
#include <cstring>

#include <framework/archive.h>

// A size below 128, zero and negative ones included, becomes 128, so the copy loops can always
// advance.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void*)
    : file_(file), mode_(mode), buffer_(static_cast<size_t>(bufferSize < 128 ? 128 : bufferSize)) {}

CArchive::~CArchive() {
  if (closed_ || IsLoading() || (mode_ & bNoFlushOnDelete)) return;
  // An exception must not escape from a destructor.
  try {
    Flush();
  } catch (CException* e) {
    e->Delete();
  }
}

void CArchive::Write(const void* data, UINT count) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
  const BYTE* p = static_cast<const BYTE*>(data);
  while (count > 0) {
    // A full buffer is written out only when more bytes arrive.
    if (used_ == buffer_.size()) Flush();
    size_t n = std::min<size_t>(count, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, p, n);
    used_ += n;
    p += n;
    count -= static_cast<UINT>(n);
  }
}

void CArchive::Flush() {
  if (IsLoading()) return;
  if (used_ > 0) file_->Write(buffer_.data(), static_cast<UINT>(used_));
  used_ = 0;
}

void CArchive::Close() {
  Flush();
  // Reached only if Flush did not throw.
  closed_ = true;
}

// Drops the buffered bytes; the destructor then writes nothing.
void CArchive::Abort() {
  used_ = next_ = 0;
  closed_ = true;
}

void CArchive::FillBuffer() {
  next_ = 0;
  used_ = file_->Read(buffer_.data(), static_cast<UINT>(buffer_.size()));
}

UINT CArchive::Read(void* data, UINT count) {
  if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
  BYTE* p = static_cast<BYTE*>(data);
  UINT done = 0;
  while (done < count) {
    if (next_ == used_) {
      FillBuffer();
      // Nothing more in the file: the caller gets a count smaller than it asked for.
      if (used_ == 0) break;
    }
    size_t n = std::min<size_t>(count - done, used_ - next_);
    std::memcpy(p + done, buffer_.data() + next_, n);
    next_ += n;
    done += static_cast<UINT>(n);
  }
  return done;
}

// For values that must be complete: a short read becomes an endOfFile exception.
void CArchive::Need(void* to, UINT count) {
  if (Read(to, count) != count) AfxThrowArchiveException(CArchiveException::endOfFile);
}

namespace {
template <class T>
void PutLE(CArchive& ar, T v) {
  BYTE bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));  // the host is little-endian, as the files are
  ar.Write(bytes, sizeof(T));
}
}  // namespace

CArchive& CArchive::operator<<(BYTE v) { return Write(&v, 1), *this; }
CArchive& CArchive::operator<<(WORD v) { return PutLE(*this, v), *this; }
CArchive& CArchive::operator<<(LONG v) { return PutLE(*this, v), *this; }
CArchive& CArchive::operator<<(DWORD v) { return PutLE(*this, v), *this; }
CArchive& CArchive::operator<<(float v) { return PutLE(*this, v), *this; }
CArchive& CArchive::operator<<(double v) { return PutLE(*this, v), *this; }

CArchive& CArchive::operator<<(const CString& s) {
  DWORD n = static_cast<DWORD>(s.GetLength());
  // The length takes 1, 3 or 7 bytes, with all ones as the sign that a wider field follows. Length
  // 254 is stored as FE, 300 as FF 2C 01 and 70000 as FF FF FF 70 11 01 00.
  if (n < 0xFF) {
    *this << static_cast<BYTE>(n);
  } else if (n < 0xFFFF) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
  } else {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << n;
  }
  Write(static_cast<LPCSTR>(s), static_cast<UINT>(n));
  return *this;
}

CArchive& CArchive::operator>>(BYTE& v) { return Need(&v, 1), *this; }
CArchive& CArchive::operator>>(WORD& v) { return Need(&v, sizeof v), *this; }
CArchive& CArchive::operator>>(LONG& v) { return Need(&v, sizeof v), *this; }
CArchive& CArchive::operator>>(DWORD& v) { return Need(&v, sizeof v), *this; }
CArchive& CArchive::operator>>(float& v) { return Need(&v, sizeof v), *this; }
CArchive& CArchive::operator>>(double& v) { return Need(&v, sizeof v), *this; }

CArchive& CArchive::operator>>(CString& s) {
  BYTE b = 0;
  *this >> b;
  DWORD n = b;
  if (b == 0xFF) {
    WORD w = 0;
    *this >> w;
    n = w;
    if (w == 0xFFFF) *this >> n;
  }
  // Read in pieces so a damaged length cannot ask for a huge block at once.
  s.Empty();
  char piece[512];
  while (n > 0) {
    UINT want = static_cast<UINT>(std::min<DWORD>(n, sizeof piece));
    Need(piece, want);
    s += CString(piece, static_cast<int>(want));
    n -= want;
  }
  return *this;
}
