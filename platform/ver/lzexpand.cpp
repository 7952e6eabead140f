// Files compressed by COMPRESS ("SZDD", the LZ form of the distribution
// disks), expanded with libmspack. Its file access goes through KERNEL's
// file handles, so the session's drives and injected write failures apply.
#include <mspack.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "ver_internal.h"
#include "win16/dos.h"

namespace win16::ver {
namespace {

// Expands SZDD files by giving libmspack a table of callbacks that work on the emulated DOS file
// handles. ExpandSzdd first has IsSzdd check the header, so a file of another kind (1) is told
// apart from a failed expansion (2), and then the decompressor calls back for its file access and
// memory. Each open file is a heap DosFile that travels through the library as an opaque
// mspack_file pointer, made in Open and released in Close.
struct DosFile {
  HFILE handle;
};

mspack_file* Open(mspack_system*, const char* name, int mode) {
  HFILE h = HFILE_ERROR;
  // Modes other than read and write, such as append, leave h at HFILE_ERROR and so fail the open.
  if (mode == MSPACK_SYS_OPEN_READ) h = _lopen(name, OF_READ | OF_SHARE_DENY_WRITE);
  else if (mode == MSPACK_SYS_OPEN_WRITE) h = _lcreat(name, 0);
  if (h == HFILE_ERROR) return nullptr;
  auto* f = static_cast<DosFile*>(std::malloc(sizeof(DosFile)));
  // The DOS handle is already open here and would leak if it were not closed.
  if (!f) {
    _lclose(h);
    return nullptr;
  }
  f->handle = h;
  return reinterpret_cast<mspack_file*>(f);
}

void Close(mspack_file* file) {
  auto* f = reinterpret_cast<DosFile*>(file);
  _lclose(f->handle);
  std::free(f);
}

int Read(mspack_file* file, void* buffer, int bytes) {
  long n = _hread(reinterpret_cast<DosFile*>(file)->handle, buffer, bytes);
  return n < 0 ? -1 : static_cast<int>(n);
}

int Write(mspack_file* file, void* buffer, int bytes) {
  long n = _hwrite(reinterpret_cast<DosFile*>(file)->handle, buffer, bytes);
  // A short write is a full disk: the library must see it as a failure.
  return n != bytes ? -1 : static_cast<int>(n);
}

// The library expects zero for success, so the new position is reduced to 0 or -1.
int Seek(mspack_file* file, off_t offset, int mode) {
  int origin = mode == MSPACK_SYS_SEEK_START ? 0 : mode == MSPACK_SYS_SEEK_CUR ? 1 : 2;
  return _llseek(reinterpret_cast<DosFile*>(file)->handle, static_cast<LONG>(offset), origin) < 0 ? -1 : 0;
}

off_t Tell(mspack_file* file) { return _llseek(reinterpret_cast<DosFile*>(file)->handle, 0, 1); }

void Message(mspack_file*, const char*, ...) {}
void* Alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void Free(void* p) { std::free(p); }
// The library passes the source first, memmove takes the destination first.
void Copy(void* from, void* to, size_t bytes) { std::memmove(to, from, bytes); }

mspack_system kDosSystem{&Open, &Close, &Read, &Write, &Seek, &Tell, &Message, &Alloc, &Free, &Copy, nullptr};

const unsigned char kSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

}  // namespace

bool IsSzdd(const char* path, DWORD* expandedSize) {
  HFILE h = _lopen(path, OF_READ);
  if (h == HFILE_ERROR) return false;
  unsigned char head[14] = {};
  UINT n = _lread(h, head, sizeof head);
  _lclose(h);
  if (n != sizeof head || std::memcmp(head, kSignature, 8) != 0) return false;
  // The size is stored low byte first: 53 00 00 00 in hex gives 83.
  if (expandedSize) *expandedSize = DWORD(head[10]) | DWORD(head[11]) << 8 | DWORD(head[12]) << 16 | DWORD(head[13]) << 24;
  return true;
}

int ExpandSzdd(const char* from, const char* to) {
  if (!IsSzdd(from, nullptr)) return 1;
  msszdd_decompressor* d = mspack_create_szdd_decompressor(&kDosSystem);
  if (!d) return 2;
  int result = d->decompress(d, const_cast<char*>(from), const_cast<char*>(to));
  mspack_destroy_szdd_decompressor(d);
  return result == MSPACK_ERR_OK ? 0 : 2;
}

}  // namespace win16::ver
