// Multimedia file services: RIFF chunks over KERNEL's file handles.
#include <algorithm>
#include <map>
#include <memory>

#include "entries.h"
#include "win16/charset.h"
#include "win16/dos.h"
#include "win16/task.h"

namespace win16::mmsystem {
namespace {

// Gives callers numbered handles to files and lets them walk or build tagged chunks in them. The
// entries look the handle up in one shared map and then work at the file's own position, the
// single cursor that reads, writes, seeks and chunk calls all move. Descending stops at a chunk's
// contents and ascending moves behind them. A chunk being written gets a provisional size first,
// which the ascent replaces with the measured one. A session reset closes whatever is still open.
constexpr DWORD kUnsupportedOpenFlags = 0x00000100 | 0x00000200 | 0x00004000 | 0x00020000;
constexpr DWORD kShareFlags = 0x00000070;

// Owns the KERNEL handle: destroying the object closes the file unless file holds HFILE_ERROR.
struct MmioFile {
  HFILE file = HFILE_ERROR;
  bool writable = false;
  ~MmioFile() {
    if (file != HFILE_ERROR) _lclose(file);
  }
};

// next is the first number to try for a new handle. 0 is never given out, since MmioOpen returns
// it for failure.
struct Files {
  std::map<HMMIO, std::unique_ptr<MmioFile>> open;
  HMMIO next = 1;
};

// Allocated once and never deleted, so no static destructor closes files while the program exits.
Files& F() {
  static Files* f = new Files;
  return *f;
}

// Clearing the map closes the files through ~MmioFile. Numbering restarts at 1, so a new session
// hands out the same handles again.
void ResetFiles() {
  F().open.clear();
  F().next = 1;
}

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetFiles);
  return true;
}();

MmioFile* Find(HMMIO h) {
  auto it = F().open.find(h);
  return it == F().open.end() ? nullptr : it->second.get();
}

LONG Tell(MmioFile* f) { return _llseek(f->file, 0, SEEK_CUR); }

// The test for negatives comes first because a failed _llseek returns -1, which would otherwise
// look like success for pos -1.
bool SeekTo(MmioFile* f, LONG pos) { return pos >= 0 && _llseek(f->file, pos, SEEK_SET) == pos; }

// Seeks to the end to learn the size, then back, so the caller's position is kept.
LONG FileSize(MmioFile* f) {
  LONG here = Tell(f);
  LONG size = _llseek(f->file, 0, SEEK_END);
  _llseek(f->file, here, SEEK_SET);
  return size;
}

bool ReadBytes(MmioFile* f, void* to, LONG n) { return _hread(f->file, to, n) == n; }
bool WriteBytes(MmioFile* f, const void* from, LONG n) { return _hwrite(f->file, from, n) == n; }

bool ReadDword(MmioFile* f, DWORD* v) {
  BYTE b[4];
  if (!ReadBytes(f, b, 4)) return false;
  *v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<DWORD>(b[3]) << 24;
  return true;
}

bool WriteDword(MmioFile* f, DWORD v) {
  BYTE b[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
               static_cast<BYTE>(v >> 24)};
  return WriteBytes(f, b, 4);
}

// These two kinds of chunk start their data with a four-byte form type.
bool HasFormType(FOURCC id) { return id == FOURCC_RIFF || id == FOURCC_LIST; }

UINT Fail(LPMMIOINFO info, UINT error) {
  if (info) info->wErrorRet = error;
  return 0;
}

}  // namespace

HMMIO MmioOpen(LPSTR fileName, LPMMIOINFO info, DWORD flags) {
  if (info) info->wErrorRet = 0;
  if (flags & kUnsupportedOpenFlags) return Fail(info, MMSYSERR_INVALFLAG);
  if (info && (info->pIOProc || info->fccIOProc || info->pchBuffer))
    return Fail(info, MMSYSERR_NOTSUPPORTED);
  if (!fileName || !*fileName) return Fail(info, MMIOERR_FILENOTFOUND);
  DWORD mode = flags & MMIO_RWMODE;
  auto f = std::make_unique<MmioFile>();
  if (flags & MMIO_CREATE) {
    f->file = _lcreat(fileName, 0);
    // MMIO_CREATE alone leaves the mode at MMIO_READ, which would make the new file refuse every
    // write.
    if (f->file != HFILE_ERROR && mode == MMIO_READ) mode = MMIO_READWRITE;
  } else {
    f->file = _lopen(fileName, static_cast<int>(mode | (flags & kShareFlags)));
  }
  if (f->file == HFILE_ERROR) {
    WORD dosError = dos::LastError();
    bool missing = dosError == dos::kErrorFileNotFound || dosError == dos::kErrorPathNotFound;
    // A missing path counts as "not found" only when opening; when creating, the same DOS error
    // becomes MMIOERR_CANNOTOPEN.
    return Fail(info, missing && !(flags & MMIO_CREATE) ? MMIOERR_FILENOTFOUND : MMIOERR_CANNOTOPEN);
  }
  f->writable = mode != MMIO_READ;
  // The loop passes over 0 and numbers still in use, which matters once the counter has wrapped.
  Files& files = F();
  while (files.next == 0 || files.open.count(files.next)) ++files.next;
  HMMIO h = files.next++;
  files.open.emplace(h, std::move(f));
  if (info) info->hmmio = h;
  return h;
}

MMRESULT MmioClose(HMMIO mmio, UINT flags) {
  auto it = F().open.find(mmio);
  if (it == F().open.end()) return MMSYSERR_INVALHANDLE;
  bool ok = _lclose(it->second->file) == 0;
  // The file was closed by hand to learn the result. Without this mark the destructor, run by the
  // erase, would close it a second time.
  it->second->file = HFILE_ERROR;
  F().open.erase(it);
  return ok ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}

LONG MmioRead(HMMIO mmio, HPSTR buffer, LONG count) {
  MmioFile* f = Find(mmio);
  if (!f || count < 0 || (!buffer && count > 0)) return -1;
  return _hread(f->file, buffer, count);
}

LONG MmioWrite(HMMIO mmio, const char* buffer, LONG count) {
  MmioFile* f = Find(mmio);
  if (!f || !f->writable || count < 0 || (!buffer && count > 0)) return -1;
  // All or nothing: a partial write is reported as -1, not as a shorter count.
  return WriteBytes(f, buffer, count) ? count : -1;
}

LONG MmioSeek(HMMIO mmio, LONG offset, int origin) {
  MmioFile* f = Find(mmio);
  if (!f) return -1;
  LONG base;
  switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = Tell(f); break;
    case SEEK_END: base = FileSize(f); break;
    default: return -1;
  }
  LONG to = base + offset;
  if (!SeekTo(f, to)) return -1;
  return to;
}

FOURCC MmioStringToFOURCC(LPCSTR text, UINT flags) {
  // Starting from blanks pads short text, so "fmt" gives "fmt " and null gives four blanks.
  char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; text && i < 4 && text[i]; ++i)
    c[i] = (flags & MMIO_TOUPPER) ? charset::AnsiUpperChar(text[i]) : text[i];
  return mmioFOURCC(c[0], c[1], c[2], c[3]);
}

// Where a chunk's data ends, with its pad byte when asked.
uint64_t ChunkEnd(const MMCKINFO& chunk, bool padded) {
  // Widened before adding: offset 8 plus size 0xFFFFFFFF would wrap to 7 in 32 bits.
  return static_cast<uint64_t>(chunk.dwDataOffset) + chunk.cksize + (padded ? (chunk.cksize & 1) : 0);
}

// Searches forward from the current position, one level deep: a LIST that does not match is
// skipped whole. *chunk changes only on a match, but the position is not restored after a failure.
MMRESULT MmioDescend(HMMIO mmio, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags) {
  MmioFile* f = Find(mmio);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  LONG size = FileSize(f);
  // A parent's end is worked in 64 bits and clipped to the file: a RIFF
  // whose size field says 0xFFFFFFFF (a stream of unknown length) must not
  // wrap to an end before its own children.
  LONG end = size;
  if (parent) end = static_cast<LONG>(std::min<uint64_t>(ChunkEnd(*parent, false), static_cast<uint64_t>(size)));
  FOURCC wantId = chunk->ckid;
  FOURCC wantType = chunk->fccType;
  for (;;) {
    LONG at = Tell(f);
    // A header takes 8 bytes, so fewer than that before the end means no further chunk.
    if (at < 0 || at + 8 > end) return MMIOERR_CHUNKNOTFOUND;
    MMCKINFO ck{};
    if (!ReadDword(f, &ck.ckid) || !ReadDword(f, &ck.cksize)) return MMIOERR_CHUNKNOTFOUND;
    ck.dwDataOffset = static_cast<DWORD>(at + 8);
    // The position is now at + 12, yet dwDataOffset stays at + 8, because cksize counts the form
    // type too.
    if (HasFormType(ck.ckid) && !ReadDword(f, &ck.fccType)) return MMIOERR_CHUNKNOTFOUND;
    bool match = (flags & MMIO_FINDCHUNK)  ? ck.ckid == wantId
                 : (flags & MMIO_FINDRIFF) ? ck.ckid == FOURCC_RIFF && ck.fccType == wantType
                 : (flags & MMIO_FINDLIST) ? ck.ckid == FOURCC_LIST && ck.fccType == wantType
                                           : true;
    if (match) {
      *chunk = ck;
      return MMSYSERR_NOERROR;
    }
    // Chunks are padded to an even length.
    uint64_t next = static_cast<uint64_t>(ck.dwDataOffset) + ck.cksize + (ck.cksize & 1);
    // Compared in 64 bits before the cast to LONG, so a huge size cannot turn into a backward seek
    // and an endless loop.
    if (next > static_cast<uint64_t>(end) || !SeekTo(f, static_cast<LONG>(next)))
      return MMIOERR_CHUNKNOTFOUND;
  }
}

MMRESULT MmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT flags) {
  MmioFile* f = Find(mmio);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  if (chunk->dwFlags & MMIO_DIRTY) {
    // A chunk written since its creation gets its true size, and a pad
    // byte when that size is odd.
    LONG here = Tell(f);
    if (here < static_cast<LONG>(chunk->dwDataOffset)) return MMIOERR_CANNOTSEEK;
    DWORD size = static_cast<DWORD>(here) - chunk->dwDataOffset;
    // The size field is the four bytes just before the data.
    if (!SeekTo(f, static_cast<LONG>(chunk->dwDataOffset) - 4)) return MMIOERR_CANNOTSEEK;
    if (!WriteDword(f, size)) return MMIOERR_CANNOTWRITE;
    chunk->cksize = size;
    // With the flag cleared, a second ascent merely seeks to the chunk's end.
    chunk->dwFlags &= ~MMIO_DIRTY;
    if (!SeekTo(f, here)) return MMIOERR_CANNOTSEEK;
    // The pad byte is left out of this chunk's size but falls within the parent's, which is
    // measured later.
    if (size & 1) {
      BYTE pad = 0;
      if (!WriteBytes(f, &pad, 1)) return MMIOERR_CANNOTWRITE;
    }
    return MMSYSERR_NOERROR;
  }
  LONG size = FileSize(f);
  if (size < 0) return MMIOERR_CANNOTSEEK;
  uint64_t end = std::min<uint64_t>(ChunkEnd(*chunk, true), static_cast<uint64_t>(size));
  if (!SeekTo(f, static_cast<LONG>(end))) return MMIOERR_CANNOTSEEK;
  return MMSYSERR_NOERROR;
}

MMRESULT MmioCreateChunk(HMMIO mmio, LPMMCKINFO chunk, UINT flags) {
  MmioFile* f = Find(mmio);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  if (!f->writable) return MMIOERR_CANNOTWRITE;
  if (flags & MMIO_CREATERIFF) chunk->ckid = FOURCC_RIFF;
  if (flags & MMIO_CREATELIST) chunk->ckid = FOURCC_LIST;
  LONG at = Tell(f);
  if (at < 0) return MMIOERR_CANNOTSEEK;
  if (!WriteDword(f, chunk->ckid) || !WriteDword(f, chunk->cksize)) return MMIOERR_CANNOTWRITE;
  if (HasFormType(chunk->ckid) && !WriteDword(f, chunk->fccType)) return MMIOERR_CANNOTWRITE;
  chunk->dwDataOffset = static_cast<DWORD>(at + 8);
  // Marks the size just written as provisional, so that MmioAscend measures and rewrites it.
  chunk->dwFlags = MMIO_DIRTY;
  return MMSYSERR_NOERROR;
}

}  // namespace win16::mmsystem
