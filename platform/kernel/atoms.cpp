// The global atom table.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win16/charset.h"
#include "win16/strings.h"
#include "win16/task.h"

namespace win16::kernel {
namespace {

// Keeps one shared table of reference-counted names, in which a string atom is the slot index plus
// 0xC000. Adding and finding first let IntegerAtom settle integer names, which bypass the table,
// and then look up an upper-cased key under the mutex. Adding raises the count of a match or fills
// a free slot; deleting lowers it until the slot is free again.
constexpr ATOM kFirstStringAtom = 0xC000;
// The last index, 0x3FFF, gives atom 0xFFFF; a larger table would wrap the 16-bit value.
constexpr size_t kMaxAtoms = 0x4000;
constexpr size_t kMaxName = 255;

struct Atom {
  std::string name;  // as first added
  std::string key;   // upper case
  int refs = 0;      // 0: free slot
};

struct Atoms {
  std::mutex mutex;
  std::vector<Atom> table;
};

// Created on first use and never deleted, so no static destructor can run while the table is still
// needed.
Atoms& A() {
  static Atoms* a = new Atoms;
  return *a;
}

void ResetAtoms() {
  Atoms& a = A();
  std::lock_guard lock(a.mutex);
  a.table.clear();
}

[[maybe_unused]] const bool kRegistered = [] {
  AddSessionResetHook(&ResetAtoms);
  return true;
}();

// The integer atom a name stands for ("#123", MAKEINTATOM), 0 when it is
// a string; -1 when it is an integer out of range.
int IntegerAtom(LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    auto v = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    return v != 0 && v < kFirstStringAtom ? v : -1;
  }
  if (name[0] != '#' || !name[1]) return 0;
  unsigned long v = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + static_cast<unsigned>(*p - '0');
    // Testing after each digit keeps v below 0xC000 before the next multiplication, so a long
    // number cannot overflow. "#49152" gives -1.
    if (v >= kFirstStringAtom) return -1;
  }
  return v ? static_cast<int>(v) : -1;
}

// The caller must hold the mutex. The pointer refers into the vector, so it is valid only until
// the table grows or is cleared.
Atom* Entry(Atoms& a, ATOM atom) {
  if (atom < kFirstStringAtom) return nullptr;
  size_t i = atom - kFirstStringAtom;
  return i < a.table.size() && a.table[i].refs > 0 ? &a.table[i] : nullptr;
}

ATOM Find(Atoms& a, const std::string& key) {
  for (size_t i = 0; i < a.table.size(); ++i)
    if (a.table[i].refs > 0 && a.table[i].key == key) return static_cast<ATOM>(kFirstStringAtom + i);
  return 0;
}

}  // namespace
}  // namespace win16::kernel

using namespace win16::kernel;

ATOM GlobalAddAtom(LPCSTR name) {
  if (!name) return 0;
  int n = IntegerAtom(name);
  if (n) return n < 0 ? 0 : static_cast<ATOM>(n);
  size_t length = std::strlen(name);
  if (length == 0 || length > kMaxName) return 0;
  Atoms& a = A();
  std::lock_guard lock(a.mutex);
  std::string key = win16::charset::AnsiUpperString(name);
  if (ATOM found = Find(a, key)) {
    ++Entry(a, found)->refs;
    return found;
  }
  // The lowest free slot is reused, so a fully deleted atom's value can later stand for another
  // name.
  size_t slot = 0;
  while (slot < a.table.size() && a.table[slot].refs > 0) ++slot;
  if (slot == a.table.size()) {
    if (slot >= kMaxAtoms) return 0;
    a.table.emplace_back();
  }
  a.table[slot] = Atom{name, key, 1};
  return static_cast<ATOM>(kFirstStringAtom + slot);
}

ATOM GlobalFindAtom(LPCSTR name) {
  if (!name) return 0;
  int n = IntegerAtom(name);
  if (n) return n < 0 ? 0 : static_cast<ATOM>(n);
  Atoms& a = A();
  std::lock_guard lock(a.mutex);
  return Find(a, win16::charset::AnsiUpperString(name));
}

UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) {
  if (!buffer || size <= 0 || atom == 0) return 0;
  std::string name;
  if (atom < kFirstStringAtom) {
    name = "#" + std::to_string(atom);
  } else {
    Atoms& a = A();
    std::lock_guard lock(a.mutex);
    Atom* e = Entry(a, atom);
    if (!e) {
      buffer[0] = 0;
      return 0;
    }
    name = e->name;
  }
  // One byte is kept for the terminator: with size 4, "#123" is cut to "#12" and 2 is returned.
  size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

ATOM GlobalDeleteAtom(ATOM atom) {
  if (atom < kFirstStringAtom) return 0;
  Atoms& a = A();
  std::lock_guard lock(a.mutex);
  Atom* e = Entry(a, atom);
  // Failure is reported by handing the atom back; 0 means success.
  if (!e) return atom;
  if (--e->refs == 0) *e = Atom{};
  return 0;
}
