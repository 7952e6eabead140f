/*
 * Reads group names and program items out of Program Manager's group files, found through the
 * entries of an INI section. ReadFile loads a file up to what a 16-bit offset can reach, and
 * ReadGroupName and GroupHasProgram then follow offsets inside that string. FillGroupList fills a
 * combo box whose items carry the file paths, and HasItemForProgram tells whether a group already
 * starts a given program.
 */
#include "group_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kMagic[] = "PMCC";
constexpr size_t kHeaderSize = 36;  // up to the first slot's offset
constexpr size_t kItemSize = 24;
constexpr size_t kNameBytes = 80;
constexpr size_t kCommandBytes = 128;
constexpr UINT kValueSize = 129;
constexpr int kKeyListSize = 512;
// Every offset is a word, so nothing past this is ever read.
constexpr LONG kMostRead = 0xFFFF + kCommandBytes;

// The file's bytes up to the farthest an offset can reach; false when it
// cannot be opened or read.
bool ReadFile(LPCSTR path, std::string* bytes) {
  HFILE f = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) return false;
  // Seeking to the end returns the size. An empty file reads as an empty string and is turned down
  // later by IsGroupFile.
  LONG size = _llseek(f, 0, 2);
  bool ok = size >= 0 && _llseek(f, 0, 0) == 0;
  if (ok) {
    if (size > kMostRead) size = kMostRead;
    bytes->assign(static_cast<size_t>(size), '\0');
    ok = size == 0 || _lread(f, bytes->data(), static_cast<UINT>(size)) == static_cast<UINT>(size);
  }
  _lclose(f);
  return ok;
}

WORD WordAt(const std::string& b, size_t at) {
  // Low byte first: 0x34, 0x12 gives 0x1234. The BYTE casts stop sign extension, and the caller
  // must have checked that at + 1 lies in the file.
  return static_cast<WORD>(static_cast<BYTE>(b[at]) | static_cast<BYTE>(b[at + 1]) << 8);
}

// At most max bytes at an offset, ended at the first NUL or the file's end;
// false when the offset lies outside the file.
bool TextAt(const std::string& b, size_t at, size_t max, std::string* text) {
  if (at >= b.size()) return false;
  size_t n = std::min(max, b.size() - at);
  size_t end = 0;
  while (end < n && b[at + end]) ++end;
  text->assign(b, at, end);
  return true;
}

bool IsGroupFile(const std::string& b) {
  // The size test also covers the words at 22 and 32, which are then read without a further check.
  return b.size() >= kHeaderSize && std::memcmp(b.data(), kMagic, 4) == 0;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(const std::string& a, size_t at, LPCSTR b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (AsciiUpper(a[at + i]) != AsciiUpper(b[i])) return false;
  return true;
}

std::vector<CString> KeyNames(LPCSTR iniFile, LPCSTR section) {
  char buffer[kKeyListSize] = {};
  // A null key returns the section's key names, each ended by a NUL. For "A" and "BC" the loop
  // starts names at 0 and 2; a list longer than the buffer is cut.
  int n = GetPrivateProfileString(section, nullptr, "", buffer, sizeof buffer, iniFile);
  std::vector<CString> keys;
  for (int at = 0; at < n && buffer[at];) {
    keys.emplace_back(&buffer[at]);
    at += static_cast<int>(std::strlen(&buffer[at])) + 1;
  }
  return keys;
}

// Whether an INI value names the group file: the same path, or a path whose
// last part is the file's bare name.
bool NamesGroupFile(const CString& value, LPCSTR groupFile) {
  CString v = value, g = groupFile;
  v.MakeUpper();
  g.MakeUpper();
  if (v == g) return true;
  // A group file given with a path must match in full; a bare ACC.GRP also matches C:\WIN\ACC.GRP.
  if (g.Find('\\') >= 0 || g.Find(':') >= 0) return false;
  int cut = v.ReverseFind('\\');
  if (cut < 0) cut = v.ReverseFind(':');
  return cut >= 0 && v.Mid(cut + 1) == g;
}

}  // namespace

CKGGroupFileReader::CKGGroupFileReader()
    : m_magic(kMagic), m_builtInDefault("Mervo Applications"), m_defaultName(m_builtInDefault) {}

// The caller's name is changed only on success.
BOOL CKGGroupFileReader::ReadGroupName(LPCSTR file, CString& name) {
  std::string b;
  if (!ReadFile(file, &b) || !IsGroupFile(b)) return FALSE;
  std::string text;
  if (!TextAt(b, WordAt(b, 22), kNameBytes - 1, &text)) return FALSE;
  name = text.c_str();
  return TRUE;
}

BOOL CKGGroupFileReader::GroupHasProgram(LPCSTR file, LPCSTR programPath) {
  std::string b;
  if (!ReadFile(file, &b) || !IsGroupFile(b)) return FALSE;
  size_t length = std::strlen(programPath);
  // Without this an empty path would match an item with an empty command line.
  if (length == 0) return FALSE;
  size_t slots = WordAt(b, 32);
  for (size_t i = 0; i < slots; ++i) {
    size_t slot = 34 + 2 * i;
    // The slot count comes from the file, so it may promise more slots than there are bytes.
    if (slot + 2 > b.size()) break;
    size_t item = WordAt(b, slot);
    // A zero slot holds no item. With 24 bytes present, the word at item + 20 can be read.
    if (item == 0 || item + kItemSize > b.size()) continue;
    std::string command;
    if (!TextAt(b, WordAt(b, item + 20), kCommandBytes, &command)) continue;
    // The program itself, not one whose name merely begins the same way.
    if (command.size() < length || !SameIgnoringCase(command, 0, programPath, length)) continue;
    if (command.size() == length || command[length] == ' ') return TRUE;
  }
  return FALSE;
}

CString* CKGGroupFileReader::PathOfItemData(DWORD data) {
  if (data == 0 || data == static_cast<DWORD>(CB_ERR)) return nullptr;
  return static_cast<CString*>(win16::kernel::PointerFromFarAddress(data));
}

void CKGGroupFileReader::FillGroupList(LPCSTR iniFile, LPCSTR section, UINT defaultNameId, HWND combo) {
  if (defaultNameId != 0) {
    CString text;
    if (text.LoadString(defaultNameId)) m_defaultName = text;
  }
  m_defaultIndex = -1;
  auto attach = [combo](LRESULT index, LPCSTR path) {
    // A failed insert allocates nothing, since no item could own the string.
    if (index < 0) return;
    auto* data = new CString(path);
    ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(index),
                  static_cast<LPARAM>(win16::kernel::FarAddressOf(data)));
  };
  for (const CString& key : KeyNames(iniFile, section)) {
    char value[kValueSize] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, iniFile);
    CString name;
    if (!value[0] || !ReadGroupName(value, name)) continue;
    LRESULT index = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(name)));
    attach(index, value);
    if (index >= 0 && name == m_defaultName) m_defaultIndex = static_cast<int16_t>(index);
  }
  // m_defaultIndex stays -1 when the name is added here. The item gets an empty path, which
  // HasItemForProgram answers with FALSE.
  if (m_defaultIndex < 0) {
    LRESULT index =
        ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_defaultName)));
    attach(index, "");
  }
  ::SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_defaultName)));
}

BOOL CKGGroupFileReader::HasItemForProgram(LPCSTR iniFile, LPCSTR section, LPCSTR programPath,
                                           LPCSTR groupFile) {
  if (!groupFile || !groupFile[0]) return FALSE;
  for (const CString& key : KeyNames(iniFile, section)) {
    char value[kValueSize] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, iniFile);
    if (!value[0] || !NamesGroupFile(value, groupFile)) continue;
    // The first group the file name leads to decides.
    return GroupHasProgram(value, programPath);
  }
  return FALSE;
}
