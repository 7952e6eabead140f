// The session environment, the Windows directories, drive types and
// temporary files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "dos_internal.h"
#include "win16/charset.h"
#include "win16/dos.h"
#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::dos {
namespace {

constexpr char kWindowsDirectory[] = "C:\\WINDOWS";
constexpr char kSystemDirectory[] = "C:\\WINDOWS\\SYSTEM";

// The mutex guards both fields. The block is kept here, not built as a local, so that the pointer
// GetDOSEnvironment returns stays valid after the call.
struct Environment {
  std::mutex mutex;
  std::map<std::string, std::string> vars;  // names upper case, in order
  std::string block;                         // what GetDOSEnvironment hands out
};

// Leaves TEMP as the only variable. It takes no lock: ResetEnvironment calls it with the mutex
// held, and E() calls it on an object no other thread can see yet.
void Defaults(Environment& e) {
  e.vars.clear();
  e.vars["TEMP"] = "C:\\TEMP";
}

// Built on first use and not deleted, so static initialisers and code running at exit can both
// reach it.
Environment& E() {
  static Environment* e = [] {
    auto* env = new Environment;
    Defaults(*env);
    return env;
  }();
  return *e;
}

void ResetEnvironment() {
  Environment& e = E();
  std::lock_guard lock(e.mutex);
  Defaults(e);
}

// The initialiser runs for its side effect, registering the reset hook at program start.
[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&ResetEnvironment);
  return true;
}();

// Returns the length without the terminator on success. With a null or too small buffer it writes
// nothing and returns the size needed, terminator included. "C:\WINDOWS" has 10 characters, so a
// size of 11 copies and returns 10, while a size of 10 returns 11.
UINT CopyOut(const char* text, LPSTR buffer, UINT size) {
  UINT n = static_cast<UINT>(std::strlen(text));
  if (!buffer || size <= n) return static_cast<UINT>(n + 1);  // the size it needs
  std::memcpy(buffer, text, n + 1);
  return n;
}

// The folder GetTempFileName uses: TEMP when it names an existing
// directory, else the root of the drive.
std::string TempDirectory(char drive) {
  // A drive of 0 accepts TEMP on whichever drive it lies; a letter accepts it only when the full
  // path starts with that letter.
  std::string temp = GetEnvironmentVariable("TEMP"), full, host;
  struct stat st {};
  if (!temp.empty() && FullPath(temp, &full) && (drive == 0 || full[0] == drive) &&
      HostPath(full, &host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return full;
  return std::string(1, drive ? drive : 'C') + ":\\";
}

}  // namespace

// An unset name gives an empty string. SetEnvironmentVariable erases a name given an empty value,
// so the two cases can't differ.
std::string GetEnvironmentVariable(const std::string& name) {
  Environment& e = E();
  std::lock_guard lock(e.mutex);
  auto it = e.vars.find(charset::AnsiUpperString(name));
  return it == e.vars.end() ? std::string() : it->second;
}

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
  Environment& e = E();
  std::lock_guard lock(e.mutex);
  std::string key = charset::AnsiUpperString(name);
  if (value.empty())
    e.vars.erase(key);
  else
    e.vars[key] = value;
}

}  // namespace win16::dos

using namespace win16::dos;

// Each entry is NAME=value with a NUL, and one more NUL ends the list; the defaults give
// "TEMP=C:\TEMP" and two NULs. The next call rewrites the same buffer, so an earlier pointer must
// not be kept across it.
LPSTR GetDOSEnvironment() {
  Environment& e = E();
  std::lock_guard lock(e.mutex);
  e.block.clear();
  for (const auto& [name, value] : e.vars) {
    e.block += name + "=" + value;
    e.block += '\0';
  }
  e.block += '\0';
  return e.block.data();
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return CopyOut(kWindowsDirectory, buffer, size); }

UINT GetSystemDirectory(LPSTR buffer, UINT size) { return CopyOut(kSystemDirectory, buffer, size); }

// Drives count from 0 for A, so 2 is C. Only A and B are reported as removable.
UINT GetDriveType(int drive) {
  if (drive < 0 || drive >= 26) return 0;
  char letter = static_cast<char>('A' + drive);
  if (!DriveExists(letter)) return 0;
  return letter <= 'B' ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

// The argument is ignored. Unlike TempDirectory, this does not check that the directory exists; it
// needs only the drive letter of the path.
BYTE GetTempDrive(char) {
  std::string temp = GetEnvironmentVariable("TEMP"), full;
  if (!temp.empty() && FullPath(temp, &full)) return static_cast<BYTE>(full[0]);
  return 'C';
}

// "~PFXnnnn.TMP" with the number in hex. Without a number of its own the
// call picks the first free one from the clock on and creates the file
// empty, so that nobody else can take the name.
int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  // Zero means no drive was forced, which TempDirectory takes as "any drive".
  char letter = 0;
  if (drive & TF_FORCEDRIVE) {
    letter = static_cast<char>(drive & 0x7F);
    letter = win16::charset::AnsiUpperChar(letter);
    if (letter < 'A' || letter > 'Z' || !DriveExists(letter)) letter = CurrentDrive();
  }
  std::string dir = TempDirectory(letter);
  // The fallback root "C:\" already ends in a backslash, so one is added only to a directory such
  // as "C:\TEMP".
  if (dir.back() != '\\') dir += '\\';
  std::string pfx = win16::charset::AnsiUpperString(prefix ? std::string(prefix).substr(0, 3) : "");
  auto nameOf = [&](UINT n) {
    char tail[16];
    // The prefix "ab" and number 0x1A give "~AB001A.TMP". Three prefix characters and four digits
    // after the tilde just fill the eight of a DOS name.
    std::snprintf(tail, sizeof(tail), "%04X.TMP", n);
    return dir + "~" + pfx + tail;
  };
  std::string name;
  if (unique != 0) {
    // A number from the caller only forms the name; the file is neither created nor looked for.
    name = nameOf(unique);
  } else {
    UINT start = LOWORD(win16::clock::Now());
    // Zero is skipped here and at the wrap below, since a return of 0 means failure.
    if (start == 0) start = 1;
    UINT n = start;
    for (;;) {
      std::string full, host;
      name = nameOf(n);
      if (!FullPath(name, &full) || !HostPath(full, &host)) return 0;
      // O_EXCL makes the test for a free name and the creation one step, so two callers can't both
      // get the same file.
      int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0) {
        fchmod(fd, 0644 | S_IXUSR);  // archive, as a new file has
        close(fd);
        unique = n;
        break;
      }
      // Only a name already taken is worth another number; other errors end the search.
      if (errno != EEXIST) return 0;
      n = n == 0xFFFF ? 1 : n + 1;
      // Back at the first number, all 65535 names have been tried.
      if (n == start) return 0;
    }
  }
  if (tempFileName) std::memcpy(tempFileName, name.c_str(), name.size() + 1);
  return static_cast<int>(unique);
}
