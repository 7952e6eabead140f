// DOS file handles: _lopen and its family, OpenFile, share modes, and the
// per-task DOS error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "dos_internal.h"
#include "win16/dos.h"
#include "win16/faults.h"
#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::dos {
namespace {

constexpr HFILE kFirstHandle = 5;  // 0..4 are DOS's standard handles
constexpr HFILE kLastHandle = 254;
constexpr WORD kErrorInvalidAccess = 12;

// The order matters: Open casts bits 4 to 6 of the mode straight to this type, so 0x20 becomes 2,
// DenyWrite.
enum class Share { Compat, Exclusive, DenyWrite, DenyRead, DenyNone };

// One entry of the handle table. The device and inode identify the file whatever path it was
// opened by, which share checks and record locks rely on. Copying the struct does not duplicate
// fd, and CloseEntry closes it once. The wrote flag makes CloseEntry set the archive bit.
struct OpenHandle {
  int fd = -1;
  std::string fullPath;
  dev_t dev = 0;
  ino_t ino = 0;
  int access = READ;
  Share share = Share::Compat;
  HTASK owner = 0;
  bool wrote = false;
};

// Holds the file's identity as well as the handle: a conflict is judged per file across handles,
// but a lock is released through the handle that took it.
struct RecordLock {
  HFILE handle;
  dev_t dev;
  ino_t ino;
  DWORD offset;
  DWORD length;
};

// The mutex is recursive because functions holding it call detail::Fail, which locks it again in
// SetLastError. A writeLimit of 0 means no limit; written counts bytes over all handles together.
struct Files {
  std::recursive_mutex mutex;
  std::map<HFILE, OpenHandle> open;
  std::vector<RecordLock> locks;
  bool sharingAbsent = false;
  std::map<HTASK, WORD> lastError;
  DWORD writeLimit = 0;
  DWORD written = 0;
  bool readsFail = false;
};

Files& F() {
  static Files* f = new Files;
  return *f;
}

// Tells whether a handle opened with this share mode forbids another open with the given access.
// READ_WRITE is neither plain READ nor plain WRITE, so both DenyWrite and DenyRead refuse it.
bool Denies(Share share, int access) {
  switch (share) {
    case Share::Exclusive: return true;
    case Share::DenyWrite: return access != READ;
    case Share::DenyRead: return access != WRITE;
    default: return false;
  }
}

// Compatibility mode is treated as deny-none: every task of the session
// runs in one virtual machine, where DOS let compatibility opens share.
bool Conflicts(const Files& f, const struct stat& st, int access, Share share) {
  // The test runs both ways: an earlier DenyWrite open refuses a new writer, and a new DenyWrite
  // open is refused while a writer is there.
  for (const auto& [h, o] : f.open) {
    if (o.dev != st.st_dev || o.ino != st.st_ino) continue;
    if (Denies(o.share, access) || Denies(share, o.access)) return true;
  }
  return false;
}

// The owner's execute bit on the host stands for the DOS archive attribute. Other mode bits are
// kept, and anything but a regular file is left alone.
void Archive(int fd) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IXUSR))
    fchmod(fd, (st.st_mode & 07777) | S_IXUSR);
}

// Releases what the entry owns but leaves it in f.open, so that callers walking the map can erase
// it in their own way. The handle's locks must go too, because Open reuses the lowest free number
// and a new file would otherwise inherit them. The caller holds the mutex.
void CloseEntry(Files& f, HFILE h, OpenHandle& o) {
  if (o.wrote) Archive(o.fd);
  close(o.fd);
  std::erase_if(f.locks, [h](const RecordLock& l) { return l.handle == h; });
}

// Run when a task exits, for handles it left open. Its last error goes as well, so a later task
// given the same HTASK value would not see it.
void CloseTaskFiles(HTASK task) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  for (auto it = f.open.begin(); it != f.open.end();) {
    if (it->second.owner == task) {
      CloseEntry(f, it->first, it->second);
      // The entry is closed first, while the iterator is still valid; erase then gives the next
      // one.
      it = f.open.erase(it);
    } else {
      ++it;
    }
  }
  f.lastError.erase(task);
}

// Besides closing the files, this switches off the settings made through win16::faults, so one
// session's simulated failures do not reach the next.
void ResetFiles() {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  for (auto& [h, o] : f.open) CloseEntry(f, h, o);
  f.open.clear();
  f.locks.clear();
  f.sharingAbsent = false;
  f.lastError.clear();
  f.writeLimit = 0;
  f.written = 0;
  f.readsFail = false;
}

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddTaskExitHook(&CloseTaskFiles);
  kernel::AddSessionResetHook(&ResetFiles);
  return true;
}();

// Opens (or creates) a file by DOS path; the handle, or the DOS error.
WORD Open(const std::string& path, int mode, bool create, BYTE createAttributes, HFILE* out) {
  // The low two bits are the access and bits 4 to 6 the share mode. 0x42 is READ_WRITE with
  // DenyNone; an access of 3 or a share value of 5 to 7 is refused before the cast below.
  int access = mode & 0x03;
  int shareBits = (mode >> 4) & 0x07;
  if (access > READ_WRITE || shareBits > 4) return detail::Fail(kErrorInvalidAccess);
  Share share = static_cast<Share>(shareBits);
  std::string full, host;
  if (WORD e = detail::Resolve(path.c_str(), &full, &host)) return detail::Fail(e);
  Files& f = F();
  std::lock_guard lock(f.mutex);
  struct stat st {};
  bool exists = stat(host.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return detail::Fail(kErrorAccessDenied);
  if (!exists) {
    // The parent is checked first so that a missing directory gets its own error and not "file not
    // found", even when creating.
    if (WORD e = detail::ParentExists(host)) return detail::Fail(e);
    if (!create) return detail::Fail(kErrorFileNotFound);
  }
  if (exists && (create || access != READ) && (detail::AttributesOf(st) & kAttrReadOnly))
    return detail::Fail(kErrorAccessDenied);
  // Creating truncates the file and opens it for both reading and writing, so it is checked as
  // READ_WRITE whatever mode was passed.
  if (exists && Conflicts(f, st, create ? READ_WRITE : access, share))
    return detail::Fail(kErrorSharingViolation);
  // Takes the lowest free number. This comes before the host open, so a full table fails without
  // creating or truncating a file.
  HFILE handle = kFirstHandle;
  while (handle <= kLastHandle && f.open.count(handle)) ++handle;
  if (handle > kLastHandle) return detail::Fail(kErrorTooManyOpenFiles);
  int fd;
  if (create) {
    fd = open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      // New files carry the archive bit, and the attributes asked for.
      mode_t m = 0644 | S_IXUSR;
      if (createAttributes & kAttrReadOnly) m &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
      if (createAttributes & kAttrSystem) m |= S_IXGRP;
      if (createAttributes & kAttrHidden) m |= S_IXOTH;
      // Set explicitly because the umask may cut the mode given to open, and O_CREAT leaves an
      // existing file's mode alone. Removing write permission does not affect the descriptor
      // already open.
      fchmod(fd, m);
    }
    access = READ_WRITE;
  } else {
    int flags = access == READ ? O_RDONLY : access == WRITE ? O_WRONLY : O_RDWR;
    fd = open(host.c_str(), flags | O_CLOEXEC);
  }
  if (fd < 0) return detail::Fail(detail::DosErrorOf(errno));
  // Read again from the descriptor, since a file just created had no device and inode at the first
  // stat.
  fstat(fd, &st);
  OpenHandle o;
  o.fd = fd;
  o.fullPath = full;
  o.dev = st.st_dev;
  o.ino = st.st_ino;
  o.access = access;
  o.share = share;
  o.owner = GetCurrentTask();
  f.open[handle] = o;
  *out = handle;
  return kErrorNone;
}

// The pointer is good only while the mutex is held and the entry stays in the map.
OpenHandle* Find(Files& f, HFILE h) {
  auto it = f.open.find(h);
  return it == f.open.end() ? nullptr : &it->second;
}

// Returns the bytes read, fewer only at the end of the file, or -1 with the DOS error set. The
// simulated read fault comes after the handle, access and length checks, so those keep their own
// results.
long Read(HFILE file, void* buffer, long bytes) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  OpenHandle* o = Find(f, file);
  if (!o) return detail::Fail(kErrorInvalidHandle), -1;
  if (o->access == WRITE) return detail::Fail(kErrorAccessDenied), -1;
  if (bytes <= 0) return 0;
  if (f.readsFail) return detail::Fail(kErrorReadFault), -1;
  long done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < bytes) {
    ssize_t n = read(o->fd, p + done, static_cast<size_t>(bytes - done));
    // A signal interrupted the call before any data came; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return detail::Fail(kErrorReadFault), -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

// Returns the bytes written, or -1 on a hard error. A short count is not -1, so callers must
// compare it with what they asked for.
long Write(HFILE file, const void* buffer, long bytes) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  OpenHandle* o = Find(f, file);
  if (!o) return detail::Fail(kErrorInvalidHandle), -1;
  if (o->access == READ) return detail::Fail(kErrorAccessDenied), -1;
  // Set before the length is looked at, because a write of nothing can change the file too, by
  // cutting it.
  o->wrote = true;
  if (bytes <= 0) {
    // Writing nothing sets the end of the file at the current position.
    off_t at = lseek(o->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(o->fd, at) != 0) return detail::Fail(kErrorWriteFault), -1;
    return 0;
  }
  long allowed = bytes;
  // With a limit of 100 and 80 already written, a request for 50 has room for 20: it writes 20,
  // sets the disk full error and returns 20.
  if (f.writeLimit) {
    DWORD room = f.written < f.writeLimit ? f.writeLimit - f.written : 0;
    allowed = std::min<long>(bytes, static_cast<long>(room));
  }
  long done = 0;
  auto* p = static_cast<const char*>(buffer);
  while (done < allowed) {
    ssize_t n = write(o->fd, p + done, static_cast<size_t>(allowed - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A host disk that is really full leaves the loop and ends like the simulated limit, with a
      // short count.
      if (errno == ENOSPC) break;
      return detail::Fail(kErrorWriteFault), -1;
    }
    done += n;
  }
  f.written += static_cast<DWORD>(done);
  // A full disk writes what fits and reports the shorter count.
  if (done < bytes) detail::Fail(kErrorDiskFull);
  return done;
}

}  // namespace

namespace detail {

// Hands the error back so that callers can record and return it in one statement. It takes the
// files mutex through SetLastError.
WORD Fail(WORD error) {
  SetLastError(error);
  return error;
}

// Compares device and inode, so a file is found even when it was opened under another path.
bool IsOpen(const struct stat& st) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  for (const auto& [h, o] : f.open)
    if (o.dev == st.st_dev && o.ino == st.st_ino) return true;
  return false;
}

}  // namespace detail

// Each task has its own value; one that has recorded no error gets 0.
WORD LastError() {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  auto it = f.lastError.find(GetCurrentTask());
  return it == f.lastError.end() ? 0 : it->second;
}

// Open does not call this on success, so an older error stays readable until another replaces it.
void SetLastError(WORD error) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  f.lastError[GetCurrentTask()] = error;
}

// Either output pointer may be null when the caller wants only the other half.
WORD GetFileTime(HFILE file, WORD* date, WORD* time) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  OpenHandle* o = Find(f, file);
  if (!o) return detail::Fail(kErrorInvalidHandle);
  struct stat st {};
  if (fstat(o->fd, &st) != 0) return detail::Fail(kErrorAccessDenied);
  WORD d, t;
  detail::DosDateTime(st.st_mtime, &d, &t);
  if (date) *date = d;
  if (time) *time = t;
  return kErrorNone;
}

// Access and modification time both get the DOS value, with no fraction of a second.
WORD SetFileTime(HFILE file, WORD date, WORD time) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  OpenHandle* o = Find(f, file);
  if (!o) return detail::Fail(kErrorInvalidHandle);
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = detail::TimeOfDos(date, time);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (futimens(o->fd, times) != 0) return detail::Fail(kErrorAccessDenied);
  return kErrorNone;
}

// A region already locked is refused even to the handle that holds it, as the search compares
// files and not handles.
WORD LockRegion(HFILE file, DWORD offset, DWORD length) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  if (f.sharingAbsent) return detail::Fail(kErrorInvalidFunction);
  OpenHandle* o = Find(f, file);
  if (!o) return detail::Fail(kErrorInvalidHandle);
  // Widened to 64 bits so the end can't wrap: offset 0xFFFFFFF0 with length 0x20 ends at
  // 0x100000010, not at 0x10.
  uint64_t end = uint64_t(offset) + length;
  for (const RecordLock& l : f.locks) {
    if (l.dev != o->dev || l.ino != o->ino) continue;
    // The ranges are half open, so neighbours don't clash: a lock at 0 of length 10 allows one at
    // 10 but refuses one at 9.
    if (offset < uint64_t(l.offset) + l.length && l.offset < end) return detail::Fail(kErrorLockViolation);
  }
  f.locks.push_back({file, o->dev, o->ino, offset, length});
  return kErrorNone;
}

// Handle, offset and length must all match one earlier lock; part of a region can't be released.
WORD UnlockRegion(HFILE file, DWORD offset, DWORD length) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  if (f.sharingAbsent) return detail::Fail(kErrorInvalidFunction);
  if (!Find(f, file)) return detail::Fail(kErrorInvalidHandle);
  for (auto it = f.locks.begin(); it != f.locks.end(); ++it) {
    if (it->handle == file && it->offset == offset && it->length == length) {
      f.locks.erase(it);
      return kErrorNone;
    }
  }
  return detail::Fail(kErrorLockViolation);
}

namespace detail {

bool ReadsFail() {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  return f.readsFail;
}

}  // namespace detail

}  // namespace win16::dos

namespace win16::faults {

void SetFileSharingAbsent(bool absent) {
  auto& f = win16::dos::F();
  std::lock_guard lock(f.mutex);
  f.sharingAbsent = absent;
}

void SetReadFailure(bool fail) {
  auto& f = win16::dos::F();
  std::lock_guard lock(f.mutex);
  f.readsFail = fail;
}

// The count starts again at 0, so the limit covers only bytes written from now on. Zero removes
// the limit.
void SetWriteLimit(DWORD bytes) {
  auto& f = win16::dos::F();
  std::lock_guard lock(f.mutex);
  f.writeLimit = bytes;
  f.written = 0;
}

}  // namespace win16::faults

using namespace win16::dos;

// Open returns 0 on success and an error otherwise, so a nonzero result selects HFILE_ERROR; the
// cause stays in LastError.
HFILE _lopen(LPCSTR path, int mode) {
  HFILE h = HFILE_ERROR;
  if (!path) return detail::Fail(kErrorPathNotFound), HFILE_ERROR;
  return Open(path, mode, false, 0, &h) ? HFILE_ERROR : h;
}

// An existing file is emptied, unless Open refuses it as read-only or in conflict with another
// open. Only the low three attribute bits are passed on.
HFILE _lcreat(LPCSTR path, int attribute) {
  HFILE h = HFILE_ERROR;
  if (!path) return detail::Fail(kErrorPathNotFound), HFILE_ERROR;
  return Open(path, READ_WRITE, true, static_cast<BYTE>(attribute & 0x07), &h) ? HFILE_ERROR : h;
}

// Failure comes back as HFILE_ERROR converted to UINT, so callers must compare with that and not
// test for a negative number.
UINT _lread(HFILE file, void* buffer, UINT bytes) {
  long n = Read(file, buffer, bytes);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, const void* buffer, UINT bytes) {
  long n = Write(file, buffer, bytes);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

long _hread(HFILE file, void* buffer, long bytes) { return Read(file, buffer, bytes); }

long _hwrite(HFILE file, const void* buffer, long bytes) {
  // _hwrite of nothing writes nothing; only _lwrite truncates.
  if (bytes <= 0) {
    Files& f = F();
    std::lock_guard lock(f.mutex);
    // The handle is still checked, so a zero-length call on a closed handle fails.
    if (!Find(f, file)) return detail::Fail(kErrorInvalidHandle), -1;
    return 0;
  }
  return Write(file, buffer, bytes);
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end; in a file of 100
// bytes, -10 from the end gives 90. A target beyond the end is allowed, but not above 0x7FFFFFFF,
// the largest the LONG result can hold.
LONG _llseek(HFILE file, LONG offset, int origin) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  OpenHandle* o = Find(f, file);
  if (!o) return detail::Fail(kErrorInvalidHandle), -1;
  if (origin < 0 || origin > 2) return detail::Fail(kErrorInvalidFunction), -1;
  off_t base = origin == 0 ? 0 : lseek(o->fd, 0, origin == 1 ? SEEK_CUR : SEEK_END);
  off_t to = base + offset;
  if (to < 0 || to > 0x7FFFFFFF) return detail::Fail(kErrorNegativeSeek), -1;
  if (lseek(o->fd, to, SEEK_SET) < 0) return detail::Fail(kErrorNegativeSeek), -1;
  return static_cast<LONG>(to);
}

HFILE _lclose(HFILE file) {
  Files& f = F();
  std::lock_guard lock(f.mutex);
  auto it = f.open.find(file);
  if (it == f.open.end()) return detail::Fail(kErrorInvalidHandle), HFILE_ERROR;
  CloseEntry(f, it->first, it->second);
  f.open.erase(it);
  return 0;
}

// Finds the full path, stores it in the OFSTRUCT, then parses, deletes or opens as the style asks.
// Returns 0 for OF_PARSE, 1 after a delete, otherwise the handle, or HFILE_ERROR with nErrCode
// set.
HFILE OpenFile(LPCSTR fileName, OFSTRUCT* ofs, UINT style) {
  OFSTRUCT scratch{};
  // The scratch struct lets the rest write results without testing for null.
  if (!ofs) ofs = &scratch;
  std::string given;
  // A reopen uses the path saved earlier and ignores fileName. strnlen stops at the end of the
  // array if there is no terminator.
  if (style & OF_REOPEN)
    given.assign(ofs->szPathName, strnlen(ofs->szPathName, sizeof(ofs->szPathName)));
  else if (fileName)
    given = fileName;
  ofs->cBytes = sizeof(OFSTRUCT);
  auto fail = [&](WORD error) {
    detail::Fail(error);
    ofs->nErrCode = error;
    return HFILE_ERROR;
  };
  std::string full;
  bool bare = given.find_first_of("\\/:") == std::string::npos;
  // Creating, parsing and deleting act on the path as given, so they skip the search and can't hit
  // a file of that name elsewhere.
  if (!(style & (OF_CREATE | OF_PARSE | OF_DELETE)) && !given.empty()) {
    if (bare) {
      SearchFile(given, &full);
    } else if (style & OF_SEARCH) {
      std::string at, host;
      struct stat st {};
      if (FullPath(given, &at) && HostPath(at, &host) && stat(host.c_str(), &st) == 0)
        full = at;
      else
        SearchFile(given.substr(given.find_last_of("\\/:") + 1), &full);
    }
  }
  // Reached with no search or an unsuccessful one; the name is then resolved directly.
  if (full.empty()) {
    std::string host;
    WORD e = detail::Resolve(given.c_str(), &full, &host);
    // An empty name is reported as not found, whatever Resolve made of it.
    if (given.empty()) e = kErrorFileNotFound;
    if (e) return fail(e);
  }
  // A longer path is cut to leave room for the terminator; the open below still uses the whole of
  // full.
  size_t n = std::min(full.size(), sizeof(ofs->szPathName) - 1);
  std::memcpy(ofs->szPathName, full.data(), n);
  ofs->szPathName[n] = 0;
  ofs->fFixedDisk = GetDriveType(full[0] - 'A') == DRIVE_FIXED;
  ofs->nErrCode = 0;
  if (style & OF_PARSE) return 0;
  if (style & OF_DELETE) {
    if (WORD e = DeleteFile(full.c_str())) return fail(e);
    return 1;
  }
  HFILE h = HFILE_ERROR;
  // Keeps just the access bits 0x03 and share bits 0x70 that Open decodes, dropping the other
  // OpenFile flags.
  int mode = style & 0x73;
  if (WORD e = Open(full, mode, (style & OF_CREATE) != 0, 0, &h)) return fail(e);
  // The handle is closed at once, so the number returned only shows that the open worked and must
  // not be used for reading.
  if (style & OF_EXIST) _lclose(h);
  return h;
}
