// The drive map: DOS paths to host paths and back.
#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "win16/charset.h"
#include "win16/drives.h"
#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::dos {
namespace {

// Each task has its own current drive and directories, as it had its
// own in Windows; a task starts with those of the host task.
struct Place {
  std::array<std::string, 26> currentDir;  // "" means the root
  char current = 'C';
};

// An empty folder marks a drive that is not mapped. The mutex is not recursive, so code that holds
// it must not call DriveExists, CurrentDrive, FullPath or other functions here that lock it.
struct Drives {
  std::mutex mutex;
  std::array<std::string, 26> folder;
  std::array<DWORD, 26> capacity{};  // 0: the host's figures
  std::map<HTASK, Place> places;
  std::string refusedDirectory;  // full DOS path a test made unreachable
};

Drives& D() {
  static Drives* d = new Drives;
  return *d;
}

// Returns 0 to 25 for a letter in either case, and -1 for anything else, which callers must check
// before using it as an index.
int IndexOf(char letter) {
  char up = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
  return up >= 'A' && up <= 'Z' ? up - 'A' : -1;
}

bool ValidComponent(const std::string& c) {
  if (c.empty()) return false;
  // Read as unsigned so that accented ANSI characters, from 0x80 up, are not taken for control
  // codes.
  for (unsigned char ch : c)
    if (ch < 0x20 || std::string_view("\"*?<>|:/").find(static_cast<char>(ch)) != std::string_view::npos)
      return false;
  return true;
}

// Runs of separators count as one and those at the ends add nothing: "\A\\B\" gives "A" and "B".
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char ch : path) {
    if (ch == '\\' || ch == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Finds the host entry in dir whose name matches the DOS name ignoring case.
bool FindEntry(const std::string& dir, const std::string& dosName, std::string* hostName) {
  // Returns the name as the host spells it. If two host names differ only in case, the first one
  // read wins.
  std::string wanted = charset::AnsiUpperString(dosName);
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (charset::AnsiUpperString(charset::Utf8ToAnsi(name)) == wanted) {
      *hostName = name;
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

// The calling task's place (with the drives' lock held).
Place& Mine(Drives& d) {
  HTASK me = GetCurrentTask();
  auto it = d.places.find(me);
  if (it != d.places.end()) return it->second;
  // The host task's place is created with defaults if it is not there yet. The copy then makes the
  // new task independent of it.
  Place start = d.places[kernel::HostTask()];
  return d.places[me] = start;
}

void Reset() { ResetDrives(); }

void ForgetTask(HTASK task) {
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  // A later task that gets the same handle then starts from the host task's place, not from this
  // one's.
  d.places.erase(task);
}

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&Reset);
  kernel::AddTaskExitHook(&ForgetTask);
  return true;
}();

// A host link inside a drive's folder must not lead out of it: the part
// of a path that exists is resolved and has to stay below the folder.
bool InsideFolder(const std::string& existing, const std::string& folder) {
  // Both paths must exist for realpath, so HostPath passes the part it has found before it adds
  // missing names.
  char resolved[PATH_MAX], root[PATH_MAX];
  if (!realpath(existing.c_str(), resolved)) return false;
  if (!realpath(folder.c_str(), root)) return false;
  size_t n = std::strlen(root);
  if (n == 1) return true;  // the host's root holds everything
  // The character after the match must end the path or a component; otherwise "/data/cd" would
  // pass as lying inside "/data/c".
  return std::strncmp(resolved, root, n) == 0 && (resolved[n] == 0 || resolved[n] == '/');
}

}  // namespace

void MapDrive(char letter, const std::string& hostFolder) {
  int i = IndexOf(letter);
  if (i < 0) return;
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  std::string f = hostFolder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  // Trailing slashes are gone by now, because DosPathOfHost expects a slash right after the stored
  // folder. An empty folder unmaps the drive.
  d.folder[i] = f;
  d.capacity[i] = 0;
  // Every task goes back to the root of this drive, as its old directory need not exist in the new
  // folder.
  for (auto& [task, place] : d.places) place.currentDir[i].clear();
}

void SetDriveCapacity(char letter, DWORD bytes) {
  int i = IndexOf(letter);
  if (i < 0) return;
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  d.capacity[i] = bytes;
}

// Zero means that no capacity was set, or that the letter is not valid.
DWORD DriveCapacity(char letter) {
  int i = IndexOf(letter);
  if (i < 0) return 0;
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  return d.capacity[i];
}

std::string DriveFolder(char letter) {
  int i = IndexOf(letter);
  if (i < 0) return {};
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  return d.folder[i];
}

bool DriveExists(char letter) { return !DriveFolder(letter).empty(); }

char CurrentDrive() {
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  return Mine(d).current;
}

bool SetCurrentDrive(char letter) {
  int i = IndexOf(letter);
  // DriveExists takes the lock itself, so it is asked before the lock is taken here.
  if (i < 0 || !DriveExists(letter)) return false;
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  Mine(d).current = static_cast<char>('A' + i);
  return true;
}

// The result begins with a backslash and has no drive; at the root it is the backslash alone.
std::string CurrentDirectory(char letter) {
  int i = IndexOf(letter);
  if (i < 0) return "\\";
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  return "\\" + Mine(d).currentDir[i];
}

bool SetCurrentDirectory(const std::string& dosPath) {
  std::string full, host;
  if (!FullPath(dosPath, &full) || !HostPath(full, &host)) return false;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  if (!d.refusedDirectory.empty() && d.refusedDirectory == full) return false;
  // Changes the directory of the drive named in the path and leaves the current drive alone. The
  // text after "C:\" is stored, without a leading backslash.
  Mine(d).currentDir[full[0] - 'A'] = full.size() > 3 ? full.substr(3) : "";
  return true;
}

// Works on the text alone, apart from requiring the drive to be mapped; the file need not exist.
// With "\DOS\BIN" current on C, "C:..\a.txt" becomes "C:\DOS\A.TXT". The output is set only on
// success.
bool FullPath(const std::string& dosPath, std::string* full) {
  std::string path = dosPath;
  char drive;
  if (path.size() >= 2 && path[1] == ':') {
    if (IndexOf(path[0]) < 0) return false;
    drive = static_cast<char>('A' + IndexOf(path[0]));
    path = path.substr(2);
  } else {
    drive = CurrentDrive();
  }
  if (!DriveExists(drive)) return false;
  std::vector<std::string> parts;
  // A path that does not begin with a separator continues from the drive's current directory, even
  // after a drive letter.
  if (path.empty() || (path[0] != '\\' && path[0] != '/'))
    parts = Split(CurrentDirectory(drive));
  for (const std::string& c : Split(path)) {
    if (c == ".") continue;
    if (c == "..") {
      if (parts.empty()) return false;  // above the root: refused
      parts.pop_back();
      continue;
    }
    if (!ValidComponent(c)) return false;
    parts.push_back(charset::AnsiUpperString(c));
  }
  std::string out(1, drive);
  out += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  *full = out;
  return true;
}

// Walks down from the drive's folder and takes the host's own spelling of each component it finds,
// because host names may differ from the upper-case DOS names.
bool HostPath(const std::string& dosPath, std::string* host) {
  std::string full;
  if (!FullPath(dosPath, &full)) return false;
  std::string path = DriveFolder(full[0]);
  if (path.empty()) return false;
  const std::string folder = path;
  std::vector<std::string> parts = Split(full.substr(3));
  // True while the path so far ends in an entry found on the host and has not yet been checked for
  // links that leave the folder.
  bool found = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name;
    if (FindEntry(path, parts[i], &name)) {
      path += "/" + name;
      found = true;
    } else {
      // Checked before the missing names are added. If not even the first component was found, the
      // path is still the drive's folder and needs no check.
      if (found && !InsideFolder(path, folder)) return false;
      found = false;
      // Not there (yet): the rest keeps the DOS names.
      for (size_t k = i; k < parts.size(); ++k) path += "/" + charset::AnsiToUtf8(parts[k]);
      break;
    }
  }
  if (found && !InsideFolder(path, folder)) return false;
  *host = path;
  return true;
}

// Compares text without resolving links, and the lowest matching letter wins. With C at "/srv/c",
// "/srv/c/Dos/a.txt" becomes "C:\DOS\A.TXT".
bool DosPathOfHost(const std::string& hostPath, std::string* dosPath) {
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  for (int i = 0; i < 26; ++i) {
    const std::string& f = d.folder[i];
    if (f.empty() || hostPath.compare(0, f.size(), f) != 0) continue;
    // The folder must end at a component boundary, so "/srv/cd" does not count as being on that
    // drive.
    if (hostPath.size() > f.size() && hostPath[f.size()] != '/') continue;
    std::string rest = hostPath.substr(f.size());
    std::string out(1, static_cast<char>('A' + i));
    out += ":";
    if (rest.empty()) rest = "/";
    for (char& ch : rest)
      if (ch == '/') ch = '\\';
    *dosPath = out + charset::AnsiUpperString(charset::Utf8ToAnsi(rest));
    return true;
  }
  return false;
}

void ResetDrives() {
  Drives& d = D();
  std::lock_guard lock(d.mutex);
  for (auto& f : d.folder) f.clear();
  d.capacity.fill(0);
  d.places.clear();
  d.refusedDirectory.clear();
}

}  // namespace win16::dos

namespace win16::faults {

// The path is kept in the full form that SetCurrentDirectory compares with, or as given if it
// cannot be resolved. Null or an empty string ends the failure.
void SetDirectoryChangeFailure(const char* dosPath) {
  std::string full;
  // FullPath takes the drives' lock, so it has to finish before the lock is taken below.
  if (dosPath && *dosPath && !dos::FullPath(dosPath, &full)) full = dosPath;
  dos::Drives& d = dos::D();
  std::lock_guard lock(d.mutex);
  d.refusedDirectory = full;
}

}  // namespace win16::faults
