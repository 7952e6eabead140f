// DOS services on the mapped drives: attributes, file times, deletion,
// directories, find-first/find-next and free space.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "dos_internal.h"
#include "win16/charset.h"
#include "win16/dos.h"
#include "win16/faults.h"
#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::dos {

namespace detail {

// The outputs are usable only when this returns kErrorNone. Success does not mean that the file
// exists, as HostPath also accepts names that are not there yet, so callers follow up with stat.
WORD Resolve(const char* path, std::string* full, std::string* host) {
  if (!path || !*path) return kErrorPathNotFound;
  // Checked first so that a missing drive is told apart from a bad path, since FullPath reports
  // both as plain failure.
  if (path[0] && path[1] == ':' && !DriveExists(path[0])) return kErrorInvalidDrive;
  // A path without a letter uses the current drive, so the reason for the failure depends on
  // whether that drive is still mapped.
  if (!FullPath(path, full)) return DriveExists(CurrentDrive()) ? kErrorPathNotFound : kErrorInvalidDrive;
  if (!HostPath(*full, host)) return kErrorPathNotFound;
  return kErrorNone;
}

// Returns an error code, so a true result means that the folder is missing. Callers use it after a
// failed stat to choose between path not found and file not found.
WORD ParentExists(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return kErrorPathNotFound;
  struct stat st {};
  std::string parent = host.substr(0, slash);
  // For a host path such as "/name" the text before the slash is empty, which stands for the
  // host's root.
  if (parent.empty()) parent = "/";
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kErrorNone : kErrorPathNotFound;
}

// The host's execute bits hold the DOS attributes that have no counterpart there: owner for
// archive, group for system, others for hidden. Mode 0750 on a file therefore reads as archive and
// system. SetAttributes writes the same mapping and must change with this one.
BYTE AttributesOf(const struct stat& st) {
  BYTE a = 0;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  // On a directory the execute bits grant search permission, so they are not read as attributes.
  if (S_ISDIR(st.st_mode)) return a | kAttrDirectory;
  if (st.st_mode & S_IXUSR) a |= kAttrArchive;
  if (st.st_mode & S_IXGRP) a |= kAttrSystem;
  if (st.st_mode & S_IXOTH) a |= kAttrHidden;
  return a;
}

// Takes an errno value. Anything not listed comes out as access denied, so the result is an error
// for every input, zero included.
WORD DosErrorOf(int err) {
  switch (err) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case EROFS: return kErrorAccessDenied;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOSPC: return kErrorDiskFull;
    case EXDEV: return kErrorNotSameDevice;
    default: return kErrorAccessDenied;
  }
}

// The date packs years since 1980 above four bits of month and five of day: 14 March 1995 is 15<<9
// | 3<<5 | 14, or 0x1E6E. Seconds are kept in units of two, so 31 seconds comes back as 30.
void DosDateTime(time_t t, WORD* date, WORD* time) {
  tm local{};
  localtime_r(&t, &local);
  // Seven bits hold 0 to 127 years after 1980. Outside that range only the year is changed; month,
  // day and time stay.
  int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  *date = static_cast<WORD>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  *time = static_cast<WORD>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// The reverse of DosDateTime, read as local time. Fields out of range, such as month 0, are
// carried over by mktime rather than refused.
time_t TimeOfDos(WORD date, WORD time) {
  tm local{};
  // The DOS year counts from 1980 and tm_year from 1900, hence the 80.
  local.tm_year = (date >> 9) + 80;
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  // A negative value has mktime work out whether summer time applied on that date.
  local.tm_isdst = -1;
  return mktime(&local);
}

}  // namespace detail

namespace {

using detail::Fail;

// The full result of one search, taken when it starts. Files made or deleted later do not change
// what FindNext returns.
struct Search {
  std::vector<FindData> found;
  size_t next = 0;
};

// Holds the searches that still have entries to hand out, by the id that FindFirst writes into the
// caller's data. The mutex guards both the map and the counter.
struct Searches {
  std::mutex mutex;
  std::map<DWORD, Search> open;
  DWORD nextId = 1;
};

Searches& Srch() {
  static Searches* s = new Searches;
  return *s;
}

// Zero means no override. It is atomic because GetDiskFree reads it without a lock.
std::atomic<DWORD> freeSpaceOverride{0};

void ResetDos() {
  Searches& s = Srch();
  std::lock_guard lock(s.mutex);
  // The id counter is left running, so search data kept from before the reset cannot match a new
  // search.
  s.open.clear();
  freeSpaceOverride = 0;
}

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetDos);
  return true;
}();

// Marks a FindData as filled by FindFirst. The search id follows it in the reserved bytes, and
// FindNext and FindClose check the mark before they read the id.
constexpr char kSearchMagic[4] = {'K', 'F', 'N', 'D'};

// Glob matching where '*' takes any run and '?' one character.
bool Glob(const char* p, const char* n) {
  // A pattern that is used up matches only if the name is used up as well.
  if (!*p) return !*n;
  // The star first tries to stand for nothing, then takes one character and tries again. For "A*C"
  // against "ABC" it fails at B, takes it, and then matches C.
  if (*p == '*') return Glob(p + 1, n) || (*n && Glob(p, n + 1));
  if (*n && (*p == '?' || *p == *n)) return Glob(p + 1, n + 1);
  return false;
}

// Splits at the last dot, so "A.B.C" gives "A.B" and "C". Without a dot the extension is empty.
void SplitName(const std::string& s, std::string* base, std::string* ext) {
  size_t dot = s.find_last_of('.');
  if (dot == std::string::npos) {
    *base = s, ext->clear();
  } else {
    *base = s.substr(0, dot), *ext = s.substr(dot + 1);
  }
}

// A field of an 8.3 pattern against a name field, padded with blanks:
// '*' makes the rest of the field match anything, '?' any character.
bool FieldMatches(const std::string& pattern, const std::string& name, size_t width) {
  std::string p = pattern, n = name;
  size_t star = p.find('*');
  // What follows the star in the field is dropped: "AB*C" at width 8 becomes "AB" and eight
  // question marks, which the resize below cuts to six.
  if (star != std::string::npos) p = p.substr(0, star) + std::string(width, '?');
  // With both sides padded, a question mark also matches the blank after a short name, so "A?"
  // accepts "A".
  p.resize(width, ' ');
  n.resize(width, ' ');
  for (size_t i = 0; i < width; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// Expects a full DOS path. A last backslash at index 2 belongs to the root and is kept, so
// "C:\A.EXE" gives "C:\", while "C:\DIR\A.EXE" gives "C:\DIR".
std::string PathDirectory(const std::string& full) {
  size_t slash = full.find_last_of('\\');
  return slash <= 2 ? full.substr(0, 3) : full.substr(0, slash);
}

}  // namespace

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  std::string p = charset::AnsiUpperString(pattern);
  std::string n = charset::AnsiUpperString(name);
  // Taken early so that these two patterns also accept names too long for 8.3, with or without an
  // extension.
  if (p == "*" || p == "*.*") return true;
  std::string pb, pe, nb, ne;
  SplitName(p, &pb, &pe);
  SplitName(n, &nb, &ne);
  // When both sides fit 8.3 the fields are compared apart, so "*." finds "README" but not
  // "README.TXT", whose extension is not blank. Longer names or patterns are matched as one
  // string.
  if (nb.size() <= 8 && ne.size() <= 3 && pb.size() <= 8 && pe.size() <= 3)
    return FieldMatches(pb, nb, 8) && FieldMatches(pe, ne, 3);
  return Glob(p.c_str(), n.c_str());
}

WORD GetAttributes(const char* path, BYTE* attributes) {
  std::string full, host;
  if (WORD e = detail::Resolve(path, &full, &host)) return Fail(e);
  struct stat st {};
  // ParentExists gives a non-zero error when the folder is missing, so the first choice is the one
  // for a bad path.
  if (stat(host.c_str(), &st) != 0) return Fail(detail::ParentExists(host) ? kErrorPathNotFound : kErrorFileNotFound);
  if (attributes) *attributes = detail::AttributesOf(st);
  return kErrorNone;
}

WORD SetAttributes(const char* path, BYTE attributes) {
  std::string full, host;
  if (WORD e = detail::Resolve(path, &full, &host)) return Fail(e);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return Fail(detail::ParentExists(host) ? kErrorPathNotFound : kErrorFileNotFound);
  if (attributes & kAttrVolume) return Fail(kErrorAccessDenied);
  // Starts from the present permissions, so the read bits and the special bits survive the change.
  mode_t m = st.st_mode & 07777;
  // Read-only takes away write permission from everyone; clearing it gives it back to the owner
  // alone, which is the bit AttributesOf looks at.
  if (attributes & kAttrReadOnly)
    m &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    m |= S_IWUSR;
  // A directory keeps its execute bits, since without them its contents could not be reached.
  // Archive, system and hidden are therefore ignored for it.
  if (!S_ISDIR(st.st_mode)) {
    m &= ~(S_IXUSR | S_IXGRP | S_IXOTH);
    if (attributes & kAttrArchive) m |= S_IXUSR;
    if (attributes & kAttrSystem) m |= S_IXGRP;
    if (attributes & kAttrHidden) m |= S_IXOTH;
  }
  if (chmod(host.c_str(), m) != 0) return Fail(detail::DosErrorOf(errno));
  return kErrorNone;
}

WORD DeleteFile(const char* path) {
  std::string full, host;
  if (WORD e = detail::Resolve(path, &full, &host)) return Fail(e);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return Fail(detail::ParentExists(host) ? kErrorPathNotFound : kErrorFileNotFound);
  // The host decides deletion by the folder's permissions, not the file's, so unlink alone would
  // remove a read-only file.
  if (S_ISDIR(st.st_mode) || (detail::AttributesOf(st) & kAttrReadOnly))
    return Fail(kErrorAccessDenied);
  // The host would let an open file be unlinked, but DOS callers expect a sharing violation.
  if (detail::IsOpen(st)) return Fail(kErrorSharingViolation);
  if (unlink(host.c_str()) != 0) return Fail(detail::DosErrorOf(errno));
  return kErrorNone;
}

// Renames or moves files and directories within one drive. The checks run before the host call
// because rename would replace an existing target, which is refused here.
WORD RenameFile(const char* from, const char* to) {
  std::string fullFrom, hostFrom, fullTo, hostTo;
  if (WORD e = detail::Resolve(from, &fullFrom, &hostFrom)) return Fail(e);
  if (WORD e = detail::Resolve(to, &fullTo, &hostTo)) return Fail(e);
  // Both paths are in full form, so their first characters are upper-case drive letters.
  if (fullFrom[0] != fullTo[0]) return Fail(kErrorNotSameDevice);
  struct stat st {};
  if (stat(hostFrom.c_str(), &st) != 0)
    return Fail(detail::ParentExists(hostFrom) ? kErrorPathNotFound : kErrorFileNotFound);
  // A directory cannot move into itself.
  if (fullTo.compare(0, fullFrom.size() + 1, fullFrom + "\\") == 0) return Fail(kErrorAccessDenied);
  if (WORD e = detail::ParentExists(hostTo)) return Fail(e);
  struct stat target {};
  if (stat(hostTo.c_str(), &target) == 0) {
    // Only a change of case of the same name may rename onto itself.
    if (target.st_ino != st.st_ino || target.st_dev != st.st_dev) return Fail(kErrorAccessDenied);
    // HostPath returned the spelling already on disk, so source and target would be the same
    // string. The new name is taken from the DOS path, which FullPath has put in upper case:
    // readme.txt renamed to itself becomes README.TXT.
    std::string dir = hostFrom.substr(0, hostFrom.find_last_of('/'));
    hostTo = dir + "/" + charset::AnsiToUtf8(fullTo.substr(fullTo.find_last_of('\\') + 1));
  }
  if (rename(hostFrom.c_str(), hostTo.c_str()) != 0) return Fail(detail::DosErrorOf(errno));
  return kErrorNone;
}

// Makes one level only: the parent must be there already. A file or directory of the same name
// gives access denied.
WORD MakeDirectory(const char* path) {
  std::string full, host;
  if (WORD e = detail::Resolve(path, &full, &host)) return Fail(e);
  if (WORD e = detail::ParentExists(host)) return Fail(e);
  struct stat st {};
  if (stat(host.c_str(), &st) == 0) return Fail(kErrorAccessDenied);
  if (mkdir(host.c_str(), 0755) != 0) return Fail(detail::DosErrorOf(errno));
  return kErrorNone;
}

WORD RemoveDirectory(const char* path) {
  std::string full, host;
  if (WORD e = detail::Resolve(path, &full, &host)) return Fail(e);
  struct stat st {};
  // A full path of three characters, such as "C:\", is a root and cannot be removed.
  if (full.size() <= 3 || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return Fail(kErrorPathNotFound);
  // CurrentDirectory begins with a backslash, so this has the same form as full. The comparison
  // covers the calling task's directory, not those of other tasks.
  std::string current = std::string(1, full[0]) + ":" + CurrentDirectory(full[0]);
  if (current == full) return Fail(kErrorCurrentDirectory);
  // A directory with contents is refused by the host and reported as access denied.
  if (rmdir(host.c_str()) != 0) return Fail(detail::DosErrorOf(errno));
  return kErrorNone;
}

// The status pointer must not be null. On an error the structure is left untouched.
WORD GetFileStatus(const char* path, FileStatus* status) {
  std::string full, host;
  if (WORD e = detail::Resolve(path, &full, &host)) return Fail(e);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return Fail(detail::ParentExists(host) ? kErrorPathNotFound : kErrorFileNotFound);
  status->attributes = detail::AttributesOf(st);
  // Sizes that do not fit in 32 bits are reported as 0xFFFFFFFF instead of being cut to their low
  // half.
  status->size = S_ISDIR(st.st_mode) ? 0 : static_cast<DWORD>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
  detail::DosDateTime(st.st_mtime, &status->date, &status->time);
  status->fullPath = full;
  return kErrorNone;
}

// Scans the whole folder at once, sorts what matches, returns the first entry and keeps the rest
// for FindNext under an id stored in the caller's data.
WORD FindFirst(const char* pattern, BYTE attributes, FindData* data) {
  if (!pattern || !data) return Fail(kErrorInvalidParameter);
  std::memset(data, 0, sizeof(*data));
  std::string p = pattern;
  // The colon counts as a separator, so "C:*.TXT" splits into "C:" and "*.TXT".
  size_t slash = p.find_last_of("\\/:");
  std::string dir = slash == std::string::npos ? "." : p.substr(0, slash + 1);
  std::string namePattern = slash == std::string::npos ? p : p.substr(slash + 1);
  // The dot makes a bare drive mean its current directory, not its root.
  if (dir.size() == 2 && dir[1] == ':') dir += ".";
  if (namePattern.empty()) return Fail(kErrorFileNotFound);
  std::string full, host;
  if (WORD e = detail::Resolve(dir.c_str(), &full, &host)) return Fail(e);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(kErrorPathNotFound);
  Search search;
  // Volume labels are not kept; a search for the label alone finds none.
  if (attributes != kAttrVolume) {
    DIR* d = opendir(host.c_str());
    if (!d) return Fail(kErrorPathNotFound);
    // Entries with one of these attributes are listed only if the caller asks for it. Read-only
    // and archive files are listed regardless.
    BYTE special = kAttrHidden | kAttrSystem | kAttrDirectory;
    while (dirent* e = readdir(d)) {
      std::string hostName = e->d_name;
      if (hostName == "." || hostName == "..") continue;
      std::string name = charset::AnsiUpperString(charset::Utf8ToAnsi(hostName));
      // Twelve characters are eight, a dot and three. The limit also bounds the copy into the name
      // field to 13 bytes with the terminator.
      if (name.size() > 12 || !MatchesWildcard(namePattern, name)) continue;
      struct stat est {};
      // Skips entries that have gone since they were read and links that lead nowhere.
      if (stat((host + "/" + hostName).c_str(), &est) != 0) continue;
      BYTE a = detail::AttributesOf(est);
      // A hidden directory needs both bits in the request; one missing bit is enough to leave it
      // out.
      if ((a & special) & ~attributes) continue;
      FindData f{};
      f.attrib = a;
      detail::DosDateTime(est.st_mtime, &f.wr_date, &f.wr_time);
      f.size = S_ISDIR(est.st_mode) ? 0 : static_cast<DWORD>(std::min<off_t>(est.st_size, 0xFFFFFFFF));
      std::memcpy(f.name, name.c_str(), name.size() + 1);
      search.found.push_back(f);
    }
    closedir(d);
  }
  if (search.found.empty()) return Fail(kErrorFileNotFound);
  // The host gives entries in no fixed order; sorting makes results repeatable.
  std::sort(search.found.begin(), search.found.end(),
            [](const FindData& a, const FindData& b) { return std::strcmp(a.name, b.name) < 0; });
  Searches& s = Srch();
  std::lock_guard lock(s.mutex);
  DWORD id = s.nextId++;
  *data = search.found[0];
  search.next = 1;
  std::memcpy(data->reserved, kSearchMagic, 4);
  std::memcpy(data->reserved + 4, &id, 4);
  // A lone match is already delivered and is not stored. FindNext then finds no such id and
  // reports no more files, as it does after the last entry of a longer search.
  if (search.found.size() > 1) s.open[id] = std::move(search);
  return kErrorNone;
}

WORD FindNext(FindData* data) {
  if (!data || std::memcmp(data->reserved, kSearchMagic, 4) != 0) return Fail(kErrorNoMoreFiles);
  DWORD id;
  std::memcpy(&id, data->reserved + 4, 4);
  Searches& s = Srch();
  std::lock_guard lock(s.mutex);
  auto it = s.open.find(id);
  if (it == s.open.end()) return Fail(kErrorNoMoreFiles);
  Search& search = it->second;
  // The assignment below overwrites the whole structure, including the mark and the id, so these
  // are saved and put back for the next call.
  char reserved[21];
  std::memcpy(reserved, data->reserved, sizeof(reserved));
  *data = search.found[search.next++];
  std::memcpy(data->reserved, reserved, sizeof(reserved));
  // A search read to its end frees itself; FindClose matters for those abandoned earlier.
  if (search.next >= search.found.size()) s.open.erase(it);
  return kErrorNone;
}

// Harmless on null, on data without the mark and on a search that has already ended.
void FindClose(FindData* data) {
  if (!data || std::memcmp(data->reserved, kSearchMagic, 4) != 0) return;
  DWORD id;
  std::memcpy(&id, data->reserved + 4, 4);
  Searches& s = Srch();
  std::lock_guard lock(s.mutex);
  s.open.erase(id);
}

// Drive 0 is the current drive, 1 is A and so on. Numbers above 26 get an empty folder name and so
// fail as an invalid drive.
WORD GetDiskFree(BYTE drive, DiskFree* info) {
  char letter = drive == 0 ? CurrentDrive() : static_cast<char>('A' + drive - 1);
  std::string folder = drive <= 26 ? DriveFolder(letter) : std::string();
  struct statvfs vfs {};
  if (folder.empty() || statvfs(folder.c_str(), &vfs) != 0) return Fail(kErrorInvalidDrive);
  // Widened before multiplying so that large host disks do not overflow.
  uint64_t total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  uint64_t avail = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  // With a set capacity the drive acts as a disk of that size: the files below its folder are
  // added up and taken from it. This walks the whole tree on each call.
  if (DWORD capacity = DriveCapacity(letter)) {
    total = capacity;
    uint64_t used = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) used += it->file_size(ec);
    // Files may add up to more than the capacity, and the unsigned difference would then wrap to a
    // huge value.
    avail = used < total ? total - used : 0;
  }
  if (DWORD forced = freeSpaceOverride) {
    avail = forced;
    // Free space must not exceed the size of the disk.
    total = std::max<uint64_t>(total, avail);
  }
  // A DOS drive counts at most 65535 clusters of up to 64 sectors.
  constexpr WORD kSector = 512;
  // Doubled until the cluster count fits 16 bits: 100 MB is 204800 sectors, so one and two per
  // cluster are too few and four gives 51200. At 64 the loop stops and larger disks are capped at
  // 65535 clusters, just under 2 GB.
  WORD perCluster = 1;
  while (perCluster < 64 && total / (uint64_t(perCluster) * kSector) > 0xFFFF) perCluster *= 2;
  uint64_t cluster = uint64_t(perCluster) * kSector;
  info->bytesPerSector = kSector;
  info->sectorsPerCluster = perCluster;
  info->totalClusters = static_cast<WORD>(std::min<uint64_t>(total / cluster, 0xFFFF));
  info->availableClusters = static_cast<WORD>(std::min<uint64_t>(avail / cluster, 0xFFFF));
  return kErrorNone;
}

// Takes a letter in either case and returns 0 for an unknown drive. The largest product, 65535 *
// 64 * 512, still fits a DWORD. Space short of a whole cluster is not counted.
DWORD FreeBytes(char drive) {
  int i = (drive >= 'a' ? drive - 'a' : drive - 'A') + 1;
  DiskFree info{};
  if (i < 1 || i > 26 || GetDiskFree(static_cast<BYTE>(i), &info)) return 0;
  return DWORD(info.availableClusters) * info.sectorsPerCluster * info.bytesPerSector;
}

// The order of the list decides which of several files with the same name is found: current
// directory, Windows, system, the task's module, then PATH. When nothing is found the output stays
// unchanged.
bool SearchFile(const std::string& name, std::string* fullPath) {
  std::vector<std::string> dirs;
  std::string cwd;
  if (FullPath(".", &cwd)) dirs.push_back(cwd);
  dirs.push_back("C:\\WINDOWS");
  dirs.push_back("C:\\WINDOWS\\SYSTEM");
  char module[260];
  if (GetModuleFileName(kernel::TaskInstance(GetCurrentTask()), module, sizeof(module)) > 0)
    dirs.push_back(PathDirectory(module));
  std::string path = GetEnvironmentVariable("PATH");
  // The last item has no semicolon; its end is set to the string's length, and start then moves
  // past it and ends the loop. Empty items are skipped.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    while (!dir.empty() && dir.front() == ' ') dir.erase(0, 1);
    while (!dir.empty() && dir.back() == ' ') dir.pop_back();
    if (!dir.empty()) dirs.push_back(dir);
    start = end + 1;
  }
  // Each directory is copied because a backslash may be added to it.
  for (std::string dir : dirs) {
    if (dir.empty()) continue;
    if (dir.back() != '\\') dir += '\\';
    std::string full, host;
    struct stat st {};
    // A directory with the wanted name is passed over and the search goes on.
    if (FullPath(dir + name, &full) && HostPath(full, &host) && stat(host.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode)) {
      *fullPath = full;
      return true;
    }
  }
  return false;
}

}  // namespace win16::dos

namespace win16::faults {
// Zero brings back the figures of the host or of the set capacity.
void SetFreeDiskSpace(DWORD bytes) { win16::dos::freeSpaceOverride = bytes; }
}  // namespace win16::faults
