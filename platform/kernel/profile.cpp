// Profile files (WIN.INI and private INI files) as real text files.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "dos_internal.h"
#include "win16/charset.h"
#include "win16/dos.h"
#include "win16/profile.h"

namespace win16::kernel {
namespace {

// Held over a whole read or a whole read, change and save, so two threads cannot overwrite each
// other's edits.
std::recursive_mutex& ProfileMutex() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

// Strips spaces and tabs only; a blank string gives an empty one.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return charset::AnsiUpperString(a) == charset::AnsiUpperString(b);
}

// One profile file as its lines, without line ends.
class IniFile {
 public:
  // Resolves the file's DOS name; false for a bad path.
  bool Open(LPCSTR fileName) {
    // A bare file name belongs to the Windows directory, so "APP.INI" becomes that directory, a
    // backslash and "APP.INI". A name with a slash, backslash or colon is resolved as it stands.
    if (!fileName || !*fileName) return false;
    std::string name = fileName;
    if (name.find_first_of("\\/:") == std::string::npos) {
      char dir[64];
      GetWindowsDirectory(dir, sizeof(dir));
      name = std::string(dir) + "\\" + name;
    }
    std::string full;
    // Resolve returns nonzero for an error. On success it fills host_, which Save needs later.
    if (dos::detail::Resolve(name.c_str(), &full, &host_)) return false;
    std::string text;
    if (!ReadWhole(host_, &text)) return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      // getline splits at the line feed, so the carriage return of a DOS line end is still there.
      // Files with plain line feeds read the same way, and Save writes both with CR LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
    return true;
  }

  // A missing file reads as empty; a file that exists but cannot be read
  // is a failure, so a write never replaces what it could not see.
  static bool ReadWhole(const std::string& path, std::string* text) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    if (dos::detail::ReadsFail()) {
      close(fd);
      return false;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0) text->append(buf, n);
    // read gives 0 at the end of the file and -1 on an error, so a file read only in part counts
    // as a failure.
    bool ok = n == 0;
    close(fd);
    return ok;
  }

  // Index of the first header of the section, or npos.
  size_t FindSection(const std::string& section) const {
    // Names compare without regard to case, and when a section appears twice only the first one is
    // found.
    for (size_t i = 0; i < lines_.size(); ++i) {
      std::string name;
      if (IsSection(lines_[i], &name) && SameName(name, section)) return i;
    }
    return std::string::npos;
  }

  // One past the last line of the section that starts at header.
  size_t SectionEnd(size_t header) const {
    // The end is the next header or the end of the file, so blank lines and comments before the
    // next header still count as part of this section.
    size_t i = header + 1;
    while (i < lines_.size() && !IsSection(lines_[i], nullptr)) ++i;
    return i;
  }

  // Returns the line index of the first matching key, or npos. The value may be null when only the
  // position is wanted. The header must be an index that FindSection returned.
  size_t FindKey(size_t header, const std::string& key, std::string* value) const {
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
      std::string k, v;
      if (IsKey(lines_[i], &k, &v) && SameName(k, key)) {
        if (value) *value = v;
        return i;
      }
    }
    return std::string::npos;
  }

  // Key names in file order, as they are spelled there; a repeated key is listed each time.
  std::vector<std::string> Keys(size_t header) const {
    std::vector<std::string> keys;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
      std::string k, v;
      if (IsKey(lines_[i], &k, &v)) keys.push_back(k);
    }
    return keys;
  }

  // A section that occurs more than once is listed once, in the spelling of its first header.
  std::vector<std::string> Sections() const {
    std::vector<std::string> names;
    for (const std::string& line : lines_) {
      std::string name;
      if (!IsSection(line, &name)) continue;
      bool seen = std::any_of(names.begin(), names.end(), [&](auto& n) { return SameName(n, name); });
      if (!seen) names.push_back(name);
    }
    return names;
  }

  // Edits made through this reference reach the disk only with Save. Inserting or erasing a line
  // shifts the indexes that FindSection and FindKey returned earlier.
  std::vector<std::string>& Lines() { return lines_; }

  // Writes the whole file to a new file beside it, then puts it in place.
  bool Save() const {
    struct stat st {};
    // The check is needed because rename depends on the directory's permissions and would replace
    // a read-only file without complaint.
    if (stat(host_.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return false;  // read-only
    std::string text;
    for (const std::string& line : lines_) text += line + "\r\n";
    // The new file lies in the same directory, hence normally on the same file system, as rename
    // requires. Until the rename the old contents stay untouched.
    std::string temp = host_ + ".~new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A short write, as on a full disk, counts as a failure.
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The call stands before "&& ok" so that fsync, and close below, run even after an earlier
    // step failed; otherwise the descriptor would leak.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    // The temporary file was created with default permissions, so it takes over those of the file
    // it replaces.
    if (ok && stat(host_.c_str(), &st) == 0) chmod(temp.c_str(), st.st_mode & 07777);
    if (!ok || rename(temp.c_str(), host_.c_str()) != 0) {
      unlink(temp.c_str());
      return false;
    }
    return true;
  }

  // The name is what stands between the brackets, trimmed: "[ Fonts ] x" gives "Fonts". Without a
  // closing bracket the rest of the line is the name. Pass null to ask only whether the line is a
  // header.
  static bool IsSection(const std::string& line, std::string* name) {
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.find(']');
    if (name) *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
  }

  // Splits at the first equals sign, so "a = b=c" gives the key "a" and the value "b=c". Lines
  // that start with a semicolon or have no equals sign are not keys. Both output pointers must be
  // valid.
  static bool IsKey(const std::string& line, std::string* key, std::string* value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    return true;
  }

 private:
  std::string host_;
  std::vector<std::string> lines_;
};

// A value in matching quotes loses them.
std::string Unquote(const std::string& v) {
  // The length test keeps a lone quote character from being taken as both the opening and the
  // closing one.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

// Needs size of at least 1, which ReadString checks. "hello" with size 4 stores "hel" and returns
// 3.
int CopyString(const std::string& s, LPSTR buffer, int size) {
  int n = std::min(static_cast<int>(s.size()), size - 1);
  std::memcpy(buffer, s.data(), n);
  buffer[n] = 0;
  return n;
}

// Names each ended by a NUL, one more NUL after the last. When the list
// does not fit it is cut and still ends in two NULs; the result is then
// size - 2.
int CopyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  // With "ab" and "cd" and size 6, the first name fills 0 to 2. Then room is 2 but "cd" needs 3,
  // so only "c" goes in at 3, NULs follow at 4 and 5, and the result is 4. With size 7 both names
  // fit and the result is 6.
  int at = 0;
  for (const std::string& name : names) {
    int room = size - 1 - at;  // keeps the final NUL
    if (static_cast<int>(name.size()) + 1 > room) {
      int n = std::max(0, room - 1);
      std::memcpy(buffer + at, name.data(), n);
      buffer[at + n] = 0;
      buffer[size - 1] = 0;
      return size - 2;
    }
    std::memcpy(buffer + at, name.c_str(), name.size() + 1);
    at += static_cast<int>(name.size()) + 1;
  }
  buffer[at] = 0;
  return at;
}

// A null section lists the sections and a null key lists the keys of one section; otherwise one
// value is read. A file that cannot be opened acts like an empty one, so the caller gets an empty
// list or the default.
int ReadString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size, LPCSTR file) {
  if (!buffer || size <= 0) return 0;
  std::lock_guard lock(ProfileMutex());
  IniFile ini;
  bool opened = ini.Open(file);
  if (!section) return CopyList(opened ? ini.Sections() : std::vector<std::string>{}, buffer, size);
  size_t header = opened ? ini.FindSection(section) : std::string::npos;
  if (!key) {
    return CopyList(header == std::string::npos ? std::vector<std::string>{} : ini.Keys(header),
                    buffer, size);
  }
  std::string value;
  if (header != std::string::npos && ini.FindKey(header, key, &value) != std::string::npos)
    return CopyString(Unquote(value), buffer, size);
  // The default is copied as given; only values from the file lose their quotes.
  return CopyString(def ? def : "", buffer, size);
}

// Leading sign and digits; anything else ends the number (no digits: 0).
UINT ReadInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  if (!section || !key) return static_cast<UINT>(def);
  std::lock_guard lock(ProfileMutex());
  IniFile ini;
  if (!ini.Open(file)) return static_cast<UINT>(def);
  size_t header = ini.FindSection(section);
  std::string value;
  if (header == std::string::npos || ini.FindKey(header, key, &value) == std::string::npos)
    return static_cast<UINT>(def);
  value = Unquote(value);
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  // Unsigned arithmetic wraps on overflow. "-12abc" builds 1, then 12, stops at "a" and returns 0
  // - 12, which is 0xFFFFFFF4.
  uint32_t n = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') n = n * 10 + (value[i++] - '0');
  return static_cast<UINT>(negative ? 0u - n : n);
}

// A line end inside a name or value would write lines of its own into the
// file (a new section, a new key), so such a write is refused.
bool HasLineEnd(LPCSTR text) { return text && std::strpbrk(text, "\r\n") != nullptr; }

// A null key deletes the section and a null value deletes the key. Deleting something that is not
// there succeeds without touching the file.
BOOL Write(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) return FALSE;
  if (HasLineEnd(section) || HasLineEnd(key) || HasLineEnd(value)) return FALSE;
  std::lock_guard lock(ProfileMutex());
  IniFile ini;
  // Stops when the file exists but could not be read, since Save would otherwise write back an
  // empty set of lines in its place.
  if (!ini.Open(file)) return FALSE;
  std::vector<std::string>& lines = ini.Lines();
  size_t header = ini.FindSection(section);
  if (!key) {
    if (header == std::string::npos) return TRUE;
    // Takes the header and everything up to the next one, comments included.
    lines.erase(lines.begin() + header, lines.begin() + ini.SectionEnd(header));
    return ini.Save();
  }
  if (!value) {
    if (header == std::string::npos) return TRUE;
    size_t at = ini.FindKey(header, key, nullptr);
    if (at == std::string::npos) return TRUE;
    lines.erase(lines.begin() + at);
    return ini.Save();
  }
  if (header == std::string::npos) {
    // Puts one blank line before a new section, unless the file is empty or already ends in a
    // blank line.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back(std::string("[") + section + "]");
    lines.push_back(std::string(key) + "=" + value);
    return ini.Save();
  }
  size_t at = ini.FindKey(header, key, nullptr);
  if (at != std::string::npos) {
    std::string k, v;
    IniFile::IsKey(lines[at], &k, &v);
    lines[at] = k + "=" + value;  // the key keeps its spelling
  } else {
    size_t end = ini.SectionEnd(header);
    while (end > header + 1 && Trim(lines[end - 1]).empty()) --end;
    lines.insert(lines.begin() + end, std::string(key) + "=" + value);
  }
  return ini.Save();
}

// A bare name, so IniFile::Open looks for it in the Windows directory.
constexpr char kWinIni[] = "WIN.INI";

}  // namespace
}  // namespace win16::kernel

using namespace win16::kernel;

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size) {
  return ReadString(section, key, def, buffer, size, kWinIni);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return ReadInt(section, key, def, kWinIni); }

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return Write(section, key, value, kWinIni);
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size,
                            LPCSTR fileName) {
  return ReadString(section, key, def, buffer, size, fileName);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR fileName) {
  return ReadInt(section, key, def, fileName);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  return Write(section, key, value, fileName);
}
