// Version resources of module files: the resource of type 16 in the
// module's table, read from the loaded module or from its file.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "ver_internal.h"
#include "win16/charset.h"
#include "win16/drives.h"
#include "win16/kernel.h"
#include "win16/module.h"

namespace win16::ver {
namespace {

// Finds the version resource of a module file and looks up values in its nested blocks. Calls that
// take a file name fetch the bytes afresh through VersionResource, from the loaded module or from
// the library on the host. VerQueryValue works only on the caller's copy, going down a backslash
// path from the root with ParseBlock. The pointer it gives back lies inside that copy and lasts
// only as long as it does.
constexpr WORD kVersionType = 16;

// The version resource's bytes, or empty.
std::vector<BYTE> VersionResource(LPCSTR fileName) {
  std::string full, host;
  if (!fileName || !dos::FullPath(fileName, &full) || !dos::HostPath(full, &host)) return {};
  auto find = [](const ModuleDef* def) -> std::vector<BYTE> {
    if (!def || !def->resources) return {};
    for (size_t i = 0; i < def->resources->count; ++i) {
      const ResourceDef& r = def->resources->entries[i];
      if (!r.typeName && r.typeId == kVersionType && r.data) return {r.data, r.data + r.size};
    }
    return {};
  };
  // The answer of a loaded module is final: if it has no version resource, the file is not opened.
  if (HMODULE loaded = GetModuleHandle(full.c_str())) return find(kernel::ModuleDefOf(loaded));
  // A module file not loaded: its table is read without starting it.
  void* library = dlopen(host.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!library) return {};
  using ModuleFn = const ModuleDef* (*)();
  auto fn = reinterpret_cast<ModuleFn>(dlsym(library, "win16_module"));
  // find copies the bytes, which must happen before dlclose may unmap the library they lie in.
  std::vector<BYTE> bytes = find(fn ? fn() : nullptr);
  dlclose(library);
  return bytes;
}

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
// Rounds up to a multiple of four: 20 stays 20, 21 becomes 24.
DWORD Align4(DWORD n) { return (n + 3) & ~DWORD(3); }

// One block of the resource: {WORD size, WORD value size, key, value,
// child blocks}, each part aligned to 4 bytes from the resource's start.
struct Block {
  const BYTE* start;
  DWORD size;
  const char* key;
  const BYTE* value;
  DWORD valueSize;
  DWORD childrenAt;  // offset of the first child from start
};

// Accepts a block only if its size fits the room, and its key with the NUL and its value fit that
// size. For a root with key VS_VERSION_INFO and 52 value bytes, the NUL is at 19, the value at 20
// and the first child at 72.
bool ParseBlock(const BYTE* start, DWORD room, Block* b) {
  if (room < 4) return false;
  b->start = start;
  b->size = Le16(start);
  b->valueSize = Le16(start + 2);
  if (b->size < 4 || b->size > room) return false;
  const char* key = reinterpret_cast<const char*>(start + 4);
  const void* nul = std::memchr(key, 0, b->size - 4);
  if (!nul) return false;
  b->key = key;
  DWORD valueAt = Align4(static_cast<DWORD>(static_cast<const BYTE*>(nul) - start) + 1);
  // Both terms come from 16-bit sizes, so the sum cannot wrap.
  if (valueAt + b->valueSize > b->size) return false;
  b->value = start + valueAt;
  // This may lie past the end of a block without children; the search loop then does not run.
  b->childrenAt = Align4(valueAt + b->valueSize);
  return true;
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle) {
  if (handle) *handle = 0;
  return static_cast<DWORD>(VersionResource(fileName).size());
}

BOOL GetFileVersionInfo(LPCSTR fileName, DWORD, DWORD length, void* data) {
  std::vector<BYTE> bytes = VersionResource(fileName);
  if (bytes.empty() || !data) return FALSE;
  // A shorter buffer gets the first part of the resource, and the call still succeeds.
  std::memcpy(data, bytes.data(), std::min<size_t>(length, bytes.size()));
  return TRUE;
}

BOOL VerQueryValue(const void* block, LPCSTR subBlock, void** buffer, UINT* length) {
  if (!block || !subBlock || !buffer || !length) return FALSE;
  Block b;
  const BYTE* root = static_cast<const BYTE*>(block);
  if (!ParseBlock(root, Le16(root), &b)) return FALSE;
  std::string path = subBlock;
  size_t at = 0;
  while (at < path.size()) {
    while (at < path.size() && path[at] == '\\') ++at;
    // A path of backslashes alone ends here with the root still selected, which is how "\" yields
    // the fixed part.
    if (at >= path.size()) break;
    size_t end = path.find('\\', at);
    std::string name = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? path.size() : end;
    bool found = false;
    for (DWORD off = b.childrenAt; off + 4 <= b.size;) {
      Block child;
      if (!ParseBlock(b.start + off, b.size - off, &child)) break;
      if (charset::AnsiUpperString(child.key) == charset::AnsiUpperString(name)) {
        b = child;
        found = true;
        break;
      }
      // ParseBlock refuses sizes under 4, so each step moves forward and the loop ends.
      off += Align4(child.size);
    }
    if (!found) return FALSE;
  }
  *buffer = const_cast<BYTE*>(b.value);
  *length = static_cast<UINT>(b.valueSize);
  // A block that exists but has no value gives FALSE, though buffer and length are already set.
  return b.valueSize > 0;
}

bool FixedInfoOf(LPCSTR fileName, VS_FIXEDFILEINFO* info) {
  std::vector<BYTE> bytes = VersionResource(fileName);
  if (bytes.empty()) return false;
  void* value = nullptr;
  UINT size = 0;
  if (!VerQueryValue(bytes.data(), "\\", &value, &size) || size < sizeof(VS_FIXEDFILEINFO)) return false;
  // value points into the local vector, so the fixed part is copied out before that is destroyed.
  std::memcpy(info, value, sizeof *info);
  return info->dwSignature == VS_FFI_SIGNATURE;
}

}  // namespace win16::ver
