// The registration database: a tree of keys with one text value each,
// kept in REG.DAT in the Windows directory.
//
// The file is read at the first call of a session and written whole after
// every change, to a temporary file that is then renamed over it, so a
// crash leaves either the old or the new database. A change that cannot be
// written is undone and reported as ERROR_CANTWRITE. A file that cannot be
// understood is never overwritten: every call then reports ERROR_BADDB.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "win16/charset.h"
#include "win16/dos.h"
#include "win16/drives.h"
#include "win16/kernel.h"
#include "win16/module.h"
#include "win16/shellapi.h"
#include "win16/task.h"

namespace win16::shell {
namespace {

constexpr const char* kHeader = "WIN16 REGISTRATION DATABASE 1";

struct Key {
  std::string name;
  std::string value;
  Key* parent = nullptr;
  std::vector<std::unique_ptr<Key>> children;

  Key* Find(const std::string& child) const {
    std::string upper = charset::AnsiUpperString(child);
    for (const auto& c : children)
      if (charset::AnsiUpperString(c->name) == upper) return c.get();
    return nullptr;
  }

  // The child of that name, made when missing (*made tells which).
  Key* FindOrMake(const std::string& child, bool* made) {
    *made = false;
    if (Key* k = Find(child)) return k;
    auto key = std::make_unique<Key>();
    key->name = child;
    key->parent = this;
    children.push_back(std::move(key));
    *made = true;
    return children.back().get();
  }
};

enum class LoadState { NotLoaded, Loaded, Bad };

struct Database {
  std::recursive_mutex mutex;
  LoadState state = LoadState::NotLoaded;
  std::unique_ptr<Key> root;
  std::map<HKEY, Key*> handles;
  HKEY nextHandle = 0x100;
};

Database& Db() {
  static Database db;
  return db;
}

// ---- The file form ----------------------------------------------------
//
// A header line, then one line per key in tree order (parents first):
// its path from the root, each name after a backslash, then "=" and its
// value. Bytes outside printable ASCII, "%" and "=" are written as %XX.

std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c >= 0x7F || c == '%' || c == '=') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool Unescape(const std::string& s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      *out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return false;
    auto hex = [](char h) -> int {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'A' && h <= 'F') return h - 'A' + 10;
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      return -1;
    };
    int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// The longest key path from the root, backslashes included; longer paths
// are refused on creation and make a file bad on reading.
constexpr size_t kMaxPathLength = 255;

// Tree order, parents first, without recursion.
void Write(const Key& root, std::string* out) {
  struct Pending {
    const Key* key;
    size_t pathLength;  // of the parent's escaped path
  };
  std::string path;
  std::vector<Pending> stack;
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) stack.push_back({it->get(), 0});
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    path.resize(p.pathLength);
    path += "\\" + Escape(p.key->name);
    *out += path + "=" + Escape(p.key->value) + "\n";
    for (auto it = p.key->children.rbegin(); it != p.key->children.rend(); ++it)
      stack.push_back({it->get(), path.size()});
  }
}

bool Parse(const std::string& text, Key* root) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos || line[0] != '\\') return false;
    Key* key = root;
    size_t start = 1;
    std::string path = line.substr(0, eq);
    if (path.size() > kMaxPathLength * 3) return false;  // %XX escapes at most triple a name
    size_t plain = 0;
    while (start <= path.size()) {
      size_t end = path.find('\\', start);
      if (end == std::string::npos) end = path.size();
      std::string name;
      if (end == start || !Unescape(path.substr(start, end - start), &name)) return false;
      plain += 1 + name.size();
      if (plain > kMaxPathLength) return false;
      bool made;
      key = key->FindOrMake(name, &made);
      start = end + 1;
    }
    if (!Unescape(line.substr(eq + 1), &key->value)) return false;
  }
  return true;
}

bool HostFile(std::string* host) {
  char dir[OFS_MAXPATHNAME];
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  if (n == 0 || n >= sizeof dir) return false;
  std::string path = dir;
  if (path.back() != '\\') path += '\\';
  return dos::HostPath(path + "REG.DAT", host);
}

void Load(Database& db) {
  db.root = std::make_unique<Key>();
  db.state = LoadState::Loaded;
  std::string host;
  if (!HostFile(&host)) return;
  std::ifstream in(host, std::ios::binary);
  if (!in) return;  // no database yet
  std::stringstream s;
  s << in.rdbuf();
  if (!Parse(s.str(), db.root.get())) {
    db.root = std::make_unique<Key>();
    db.state = LoadState::Bad;
  }
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool Save(const Database& db) {
  std::string host;
  if (!HostFile(&host)) return false;
  std::string text = std::string(kHeader) + "\n";
  Write(*db.root, &text);
  std::string temp = host + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), host.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

void Reset() {
  Database& db = Db();
  std::lock_guard lock(db.mutex);
  db.state = LoadState::NotLoaded;
  db.root.reset();
  db.handles.clear();
  db.nextHandle = 0x100;
}

// ---- Keys and paths ------------------------------------------------------

// Resolves a handle; 0 and HKEY_CLASSES_ROOT are the root.
Key* KeyOf(Database& db, HKEY key) {
  if (key == 0 || key == HKEY_CLASSES_ROOT) return db.root.get();
  auto it = db.handles.find(key);
  return it == db.handles.end() ? nullptr : it->second;
}

// The names of a subkey path; a leading, trailing or doubled backslash
// adds no name.
std::vector<std::string> Split(LPCSTR subKey) {
  std::vector<std::string> names;
  if (!subKey) return names;
  std::string cur;
  for (const char* p = subKey; *p; ++p) {
    if (*p == '\\') {
      if (!cur.empty()) names.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) names.push_back(cur);
  return names;
}

Key* Walk(Key* from, const std::vector<std::string>& names) {
  for (const auto& n : names) {
    from = from->Find(n);
    if (!from) return nullptr;
  }
  return from;
}

// Length of the key's path from the root with its backslashes.
size_t PathLength(const Key* key) {
  size_t n = 0;
  for (; key && key->parent; key = key->parent) n += 1 + key->name.size();
  return n;
}

bool TooLong(const Key* from, const std::vector<std::string>& names) {
  size_t n = PathLength(from);
  for (const auto& name : names) {
    n += 1 + name.size();
    if (n > kMaxPathLength) return true;
  }
  return false;
}

// Creates what is missing of the path. *firstMade is the topmost key made,
// so that the whole new branch can be undone.
Key* WalkCreating(Key* from, const std::vector<std::string>& names, Key** firstMade) {
  *firstMade = nullptr;
  for (const auto& n : names) {
    bool made;
    from = from->FindOrMake(n, &made);
    if (made && !*firstMade) *firstMade = from;
  }
  return from;
}

std::unique_ptr<Key> Detach(Key* key, size_t* index) {
  auto& siblings = key->parent->children;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == key) {
      std::unique_ptr<Key> owned = std::move(siblings[i]);
      siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
      *index = i;
      return owned;
    }
  }
  return nullptr;
}

void UndoCreate(Key* firstMade) {
  size_t index;
  if (firstMade) Detach(firstMade, &index);
}

bool Inside(const Key* key, const Key* branch) {
  for (; key; key = key->parent)
    if (key == branch) return true;
  return false;
}

// Opens the database for a call: loads it at the first call of a session.
LONG Ready(Database& db) {
  if (db.state == LoadState::NotLoaded) Load(db);
  return db.state == LoadState::Bad ? ERROR_BADDB : ERROR_SUCCESS;
}

LONG NewHandle(Database& db, Key* key, PHKEY result) {
  HKEY h = db.nextHandle++;
  if (db.nextHandle == 0) db.nextHandle = 0x100;
  db.handles[h] = key;
  *result = h;
  return ERROR_SUCCESS;
}

const ExportDef kExports[] = {
    Export(1, "REGOPENKEY", &::RegOpenKey),
    Export(2, "REGCREATEKEY", &::RegCreateKey),
    Export(3, "REGCLOSEKEY", &::RegCloseKey),
    Export(4, "REGDELETEKEY", &::RegDeleteKey),
    Export(5, "REGSETVALUE", &::RegSetValue),
    Export(6, "REGQUERYVALUE", &::RegQueryValue),
    Export(7, "REGENUMKEY", &::RegEnumKey),
    Export(9, "DRAGACCEPTFILES", &::DragAcceptFiles),
    Export(11, "DRAGQUERYFILE", &::DragQueryFile),
    Export(12, "DRAGFINISH", &::DragFinish),
    Export(13, "DRAGQUERYPOINT", &::DragQueryPoint),
};

const ResourceTable kNoResources{nullptr, 0};
const ModuleDef kShell{"SHELL", kExports, std::size(kExports), &kNoResources,
                       nullptr, nullptr, false};

[[maybe_unused]] const bool kRegistered = [] {
  kernel::AddSessionResetHook(&Reset);
  kernel::AddSystemModule(&kShell, "SHELL.DLL");
  return true;
}();

}  // namespace
}  // namespace win16::shell

using namespace win16::shell;

LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Database& db = Db();
  std::lock_guard lock(db.mutex);
  if (LONG rc = Ready(db)) return rc;
  Key* from = KeyOf(db, key);
  if (!from) return ERROR_BADKEY;
  Key* found = Walk(from, Split(subKey));
  if (!found) return ERROR_BADKEY;
  return NewHandle(db, found, result);
}

LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Database& db = Db();
  std::lock_guard lock(db.mutex);
  if (LONG rc = Ready(db)) return rc;
  Key* from = KeyOf(db, key);
  if (!from) return ERROR_BADKEY;
  std::vector<std::string> names = Split(subKey);
  if (TooLong(from, names)) return ERROR_BADKEY;
  Key* firstMade;
  Key* made = WalkCreating(from, names, &firstMade);
  if (firstMade && !Save(db)) {
    UndoCreate(firstMade);
    return ERROR_CANTWRITE;
  }
  return NewHandle(db, made, result);
}

LONG RegCloseKey(HKEY key) {
  Database& db = Db();
  std::lock_guard lock(db.mutex);
  if (LONG rc = Ready(db)) return rc;
  if (key == 0 || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  return db.handles.erase(key) ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
  Database& db = Db();
  std::lock_guard lock(db.mutex);
  if (LONG rc = Ready(db)) return rc;
  Key* from = KeyOf(db, key);
  if (!from) return ERROR_BADKEY;
  Key* victim = Walk(from, Split(subKey));
  if (!victim) return ERROR_BADKEY;
  if (victim == db.root.get()) return ERROR_ACCESS_DENIED;
  Key* parent = victim->parent;
  size_t index;
  std::unique_ptr<Key> owned = Detach(victim, &index);
  if (!Save(db)) {
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(index),
                            std::move(owned));
    return ERROR_CANTWRITE;
  }
  // Handles into the deleted branch no longer name a key.
  for (auto it = db.handles.begin(); it != db.handles.end();)
    it = Inside(it->second, owned.get()) ? db.handles.erase(it) : std::next(it);
  return ERROR_SUCCESS;
}

LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD size) {
  if (type != REG_SZ || !value) return ERROR_INVALID_PARAMETER;
  Database& db = Db();
  std::lock_guard lock(db.mutex);
  if (LONG rc = Ready(db)) return rc;
  Key* from = KeyOf(db, key);
  if (!from) return ERROR_BADKEY;
  std::vector<std::string> names = Split(subKey);
  if (TooLong(from, names)) return ERROR_BADKEY;
  Key* firstMade;
  Key* target = WalkCreating(from, names, &firstMade);
  std::string old = target->value;
  target->value = value;
  if (!Save(db)) {
    target->value = old;
    UndoCreate(firstMade);
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size) {
  if (!value || !size || *size <= 0) return ERROR_INVALID_PARAMETER;
  Database& db = Db();
  std::lock_guard lock(db.mutex);
  if (LONG rc = Ready(db)) return rc;
  Key* from = KeyOf(db, key);
  if (!from) return ERROR_BADKEY;
  Key* found = Walk(from, Split(subKey));
  if (!found) return ERROR_BADKEY;
  size_t n = std::min(found->value.size(), static_cast<size_t>(*size - 1));
  std::memcpy(value, found->value.data(), n);
  value[n] = '\0';
  *size = static_cast<LONG>(n + 1);
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size) {
  if (!name || size == 0) return ERROR_INVALID_PARAMETER;
  Database& db = Db();
  std::lock_guard lock(db.mutex);
  if (LONG rc = Ready(db)) return rc;
  Key* from = KeyOf(db, key);
  if (!from) return ERROR_BADKEY;
  if (index >= from->children.size()) return ERROR_BADKEY;
  const std::string& n = from->children[index]->name;
  size_t len = std::min(n.size(), static_cast<size_t>(size - 1));
  std::memcpy(name, n.data(), len);
  name[len] = '\0';
  return ERROR_SUCCESS;
}
