// Resources of modules: FindResource and its family, and LoadString.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win16/charset.h"
#include "win16/kernel.h"
#include "win16/module.h"
#include "win16/resource.h"
#include "win16/task.h"

namespace win16::kernel {
namespace {

// One resource that FindResource has handed out. All its loads share one global block: loaded is
// that block, or 0 while there is none, and loads counts the LoadResource calls not yet matched by
// FreeResource.
struct Found {
  const ModuleDef* module = nullptr;
  const ResourceDef* def = nullptr;
  HGLOBAL loaded = 0;
  int loads = 0;
};

struct Resources {
  // Not recursive: code that holds it must use ByHandle, because ResourceOf would lock it again.
  std::mutex mutex;
  std::vector<Found> handles;  // HRSRC is index + 1
};

Resources& R() {
  static Resources* r = new Resources;
  return *r;
}

// The blocks themselves go with the session's memory.
void ResetResources() {
  Resources& r = R();
  std::lock_guard lock(r.mutex);
  r.handles.clear();
}

[[maybe_unused]] const bool kRegistered = [] {
  AddSessionResetHook(&ResetResources);
  return true;
}();

// A resource name or type: a number, or a name in upper case.
struct Key {
  WORD id = 0;
  std::string name;
};

// "#101" means the number 101, the same as MAKEINTRESOURCE(101). The pointer must be tested first,
// since a number cannot be read as a string.
Key KeyOf(LPCSTR s) {
  Key k;
  if (IS_INTRESOURCE(s)) {
    k.id = static_cast<WORD>(reinterpret_cast<uintptr_t>(s));
  } else if (s[0] == '#') {
    k.id = static_cast<WORD>(std::strtoul(s + 1, nullptr, 10));
  } else {
    k.name = charset::AnsiUpperString(s);
  }
  return k;
}

// An id of 0 marks a key that is a name. A numbered key never matches a named entry, nor the other
// way round.
bool Matches(const Key& k, WORD id, const char* name) {
  if (k.id) return !name && id == k.id;
  return name && charset::AnsiUpperString(name) == k.name;
}

// Handles start at 1, so 0 can mean failure. The caller holds the mutex.
Found* ByHandle(Resources& r, HRSRC h) { return h && h <= r.handles.size() ? &r.handles[h - 1] : nullptr; }

}  // namespace

const ResourceDef* ResourceOf(HRSRC resource) {
  Resources& r = R();
  std::lock_guard lock(r.mutex);
  Found* f = ByHandle(r, resource);
  return f ? f->def : nullptr;
}

}  // namespace win16::kernel

using namespace win16::kernel;

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
  const win16::ModuleDef* module = ModuleDefOf(instance);
  if (!module || !module->resources || !name || !type) return 0;
  Key n = KeyOf(name), t = KeyOf(type);
  // Refuses keys with neither number nor name, such as "" or "#0".
  if ((!n.id && n.name.empty()) || (!t.id && t.name.empty())) return 0;
  const win16::ResourceTable& table = *module->resources;
  for (size_t i = 0; i < table.count; ++i) {
    const win16::ResourceDef& d = table.entries[i];
    if (!Matches(t, d.typeId, d.typeName) || !Matches(n, d.nameId, d.name)) continue;
    Resources& r = R();
    std::lock_guard lock(r.mutex);
    // Finding the same resource again returns its earlier handle, so the list does not grow with
    // repeated calls.
    for (size_t h = 0; h < r.handles.size(); ++h)
      if (r.handles[h].def == &d) return static_cast<HRSRC>(h + 1);
    // Keeps the handle, index + 1, within 16 bits.
    if (r.handles.size() >= 0xFFFF) return 0;
    r.handles.push_back(Found{module, &d, 0, 0});
    return static_cast<HRSRC>(r.handles.size());
  }
  return 0;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
  Resources& r = R();
  std::lock_guard lock(r.mutex);
  Found* f = ByHandle(r, resource);
  if (!f) return 0;
  // Only the first load copies the data; later ones add to the count and return the same block.
  if (!f->loaded) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, f->def->size);
    if (!mem) return 0;
    if (f->def->size) {
      void* p = GlobalLock(mem);
      std::memcpy(p, f->def->data, f->def->size);
      GlobalUnlock(mem);
    }
    f->loaded = mem;
  }
  ++f->loads;
  return f->loaded;
}

void* LockResource(HGLOBAL resource) { return resource ? GlobalLock(resource) : nullptr; }

BOOL FreeResource(HGLOBAL resource) {
  Resources& r = R();
  std::lock_guard lock(r.mutex);
  for (Found& f : r.handles) {
    // Entries that are not loaded hold 0, so without the null test a null handle would match one
    // of them.
    if (!resource || f.loaded != resource) continue;
    // After the last release the entry stays, and a later LoadResource makes a new copy. FALSE
    // means success here, as in Windows.
    if (--f.loads == 0) {
      GlobalFree(f.loaded);
      f.loaded = 0;
    }
    return FALSE;
  }
  return TRUE;
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  const win16::ResourceDef* d = ResourceOf(resource);
  return d ? d->size : 0;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Every failure after this point leaves the caller an empty string.
  buffer[0] = 0;
  // Strings are stored in blocks of sixteen, numbered from 1. For id 37, 37 >> 4 is 2, so block 3
  // is wanted, and 37 & 15 is 5, so five strings are skipped.
  HRSRC block = FindResource(instance, MAKEINTRESOURCE((id >> 4) + 1), RT_STRING);
  const win16::ResourceDef* d = ResourceOf(block);
  if (!d) return 0;
  // Walk the block's counted strings to the one wanted.
  size_t at = 0;
  for (UINT i = 0; i < (id & 15); ++i) {
    if (at >= d->size) return 0;
    // Each string is a length followed by that many characters, so an empty one still takes up one
    // place.
    at += 1 + d->data[at];
  }
  if (at >= d->size) return 0;
  size_t length = d->data[at];
  // A length that runs past the end of the block gives no string at all, not a cut one.
  if (at + 1 + length > d->size) return 0;
  int n = static_cast<int>(std::min<size_t>(length, static_cast<size_t>(size - 1)));
  std::memcpy(buffer, d->data + at + 1, n);
  buffer[n] = 0;
  return n;
}
