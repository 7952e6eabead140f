// Selectors, code segments and the entries behind code addresses.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "selectors.h"
#include "win16/faults.h"
#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::kernel {
namespace {

// Everything that turns a selector or a code address into memory or a function. A code address is
// a selector and an offset; the selector picks a descriptor, the descriptor its code segment, and
// the offset the entry. The mutex is not recursive, so helpers that lock it must be called without
// it.
struct Tables {
  std::mutex mutex;
  Descriptor descriptors[kMaxSelectors];
  WORD nextFree = 8;  // the first few selectors stay unused, like the GDT's
  // Ordered by address, so that BlockContaining can find the block around a pointer.
  std::map<const BYTE*, WORD> bases;  // start of block -> selector
  // Callback entries: one segment after another, each function once.
  std::vector<CodeSegment*> callbackSegments;
  std::unordered_map<NativeFn, DWORD> callbackAddress;
  // Looked up before the callbacks, so an exported function keeps the address it has in its
  // module.
  std::unordered_map<NativeFn, DWORD> exportAddress;
  // Instance thunks made by MakeProcInstance.
  CodeSegment* thunks = nullptr;
  // Addresses of freed thunks, which MakeProcInstance uses again before it adds new ones.
  std::vector<DWORD> freeThunks;
};

Tables& T() {
  static Tables* tables = new Tables;  // lives as long as the process
  return *tables;
}

constexpr size_t kCallbacksPerSegment = 4096;

// Selector in the high word, byte offset in the low one. The offset has 16 bits, so the entries of
// a segment must fit in 64 KB.
DWORD AddressOf(const CodeSegment* segment, size_t index) {
  return (DWORD(segment->selector) << 16) | DWORD(index * CodeSegment::kEntryBytes);
}

// Simulated code of an export after the loader bound it to its data
// segment: mov ax, DGROUP; inc bp; push bp; mov bp, sp; push ds; mov ds, ax.
void WritePrologue(BYTE* p, WORD dataSelector) {
  const BYTE code[CodeSegment::kEntryBytes] = {
      0xB8, LOBYTE(dataSelector), HIBYTE(dataSelector), 0x45, 0x55, 0x8B, 0xEC, 0x1E,
      0x8E, 0xD8, 0x90, 0x90, 0x90, 0x90, 0x90, 0xCB};
  std::memcpy(p, code, sizeof code);
}

}  // namespace

// Returns null for anything that is not a selector in use. The low three bits of a valid one are
// all set, which on the processor means local table and privilege level 3. It takes no lock, so it
// may be called with or without it.
Descriptor* DescriptorOf(WORD selector) {
  WORD index = IndexOfSelector(selector);
  if ((selector & 7) != 7 || index == 0 || index >= kMaxSelectors) return nullptr;
  Descriptor* d = &T().descriptors[index];
  return d->kind == SegmentKind::Free ? nullptr : d;
}

// Starts looking after the selector given out last, so a released one is not reused at once while
// others are free. Returns 0 when the table is full.
WORD NewSelector(SegmentKind kind) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  for (WORD n = 0; n < kMaxSelectors; ++n) {
    // Wraps within the range from 8 to the end of the table, so the first eight are not handed
    // out.
    WORD index = static_cast<WORD>(8 + (t.nextFree - 8 + n) % (kMaxSelectors - 8));
    if (t.descriptors[index].kind == SegmentKind::Free) {
      t.descriptors[index] = Descriptor{};
      t.descriptors[index].kind = kind;
      t.nextFree = static_cast<WORD>(index + 1 < kMaxSelectors ? index + 1 : 8);
      return SelectorOfIndex(index);
    }
  }
  return 0;
}

void ReleaseSelector(WORD selector) {
  Tables& t = T();
  // Done before the lock is taken, as it locks the tables too. Left in the index, the block's
  // address would still lead to the freed descriptor.
  UnindexBase(selector);
  std::lock_guard lock(t.mutex);
  WORD index = IndexOfSelector(selector);
  if (index > 0 && index < kMaxSelectors) t.descriptors[index] = Descriptor{};
}

// Call it once the descriptor has its base; a null base is not entered. For two selectors with the
// same base, the later one replaces the earlier.
void IndexBase(WORD selector) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  Descriptor& d = t.descriptors[IndexOfSelector(selector)];
  if (d.base) t.bases[d.base] = selector;
}

void UnindexBase(WORD selector) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  // Searched by selector, not by base, so the entry is found even if the descriptor's base has
  // changed since.
  for (auto it = t.bases.begin(); it != t.bases.end(); ++it) {
    if (it->second == selector) {
      t.bases.erase(it);
      break;
    }
  }
}

// Must be called without the tables' lock, because NewSelector takes it. Returns null when no
// selector is left; otherwise FreeCodeSegment releases the result.
CodeSegment* NewCodeSegment(size_t n, WORD dataSelector) {
  auto* segment = new CodeSegment;
  // At least one entry, since the limit below is the size less one and would wrap for an empty
  // segment.
  segment->capacity = n == 0 ? 1 : n;
  segment->bytes = std::make_unique<BYTE[]>(segment->capacity * CodeSegment::kEntryBytes);
  // All slots get their code now, so adding an entry later only has to record the function.
  for (size_t i = 0; i < segment->capacity; ++i)
    WritePrologue(&segment->bytes[i * CodeSegment::kEntryBytes], dataSelector);
  segment->selector = NewSelector(SegmentKind::Code);
  if (segment->selector == 0) {
    delete segment;
    return nullptr;
  }
  Descriptor* d = &T().descriptors[IndexOfSelector(segment->selector)];
  d->base = segment->bytes.get();
  d->limit = DWORD(segment->capacity * CodeSegment::kEntryBytes - 1);
  d->code = segment;
  return segment;
}

// Entries and code slots share one index, so entries are appended and not removed. Returns 0 when
// the segment is full.
DWORD AddCodeEntry(CodeSegment* segment, NativeFn fn, const char* signature) {
  if (segment->entries.size() >= segment->capacity) return 0;
  segment->entries.push_back(CodeEntry{fn, signature});
  return AddressOf(segment, segment->entries.size() - 1);
}

void FreeCodeSegment(CodeSegment* segment) {
  if (!segment) return;
  Tables& t = T();
  {
    std::lock_guard lock(t.mutex);
    // Exports in this segment are forgotten first; otherwise lookups would go on giving out
    // addresses whose selector is about to be freed.
    for (auto it = t.exportAddress.begin(); it != t.exportAddress.end();) {
      if (SELECTOROF_ADDR(it->second) == segment->selector)
        it = t.exportAddress.erase(it);
      else
        ++it;
    }
  }
  ReleaseSelector(segment->selector);
  delete segment;
}

void RegisterExportAddress(NativeFn fn, DWORD address) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  // If the function is already registered, emplace keeps its first address.
  t.exportAddress.emplace(fn, address);
}

// Call it while the shared object is still loaded, because dladdr must be able to tell which
// functions belong to it.
void ForgetCallbacksOfObject(const void* objectBase) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  for (auto it = t.callbackAddress.begin(); it != t.callbackAddress.end();) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(it->first), &info) && info.dli_fbase == objectBase) {
      Descriptor& d = t.descriptors[IndexOfSelector(SELECTOROF_ADDR(it->second))];
      // The slot is emptied but stays in place, so the addresses of the other entries in the
      // segment do not move.
      d.code->entries[OFFSETOF_ADDR(it->second) / CodeSegment::kEntryBytes] = CodeEntry{};
      it = t.callbackAddress.erase(it);
    } else {
      ++it;
    }
  }
}

// Finds the native function behind a code address by reading the simulated code there. Jumps
// written by thunks or patches are followed; a malformed address gives an empty result.
ResolvedEntry ResolveCodeAddress(DWORD address) {
  Tables& t = T();
  // A chain of jumps longer than this is a loop of patches.
  for (int hop = 0; hop < 16; ++hop) {
    WORD selector = SELECTOROF_ADDR(address);
    WORD offset = OFFSETOF_ADDR(address);
    WORD index = IndexOfSelector(selector);
    if ((selector & 7) != 7 || index == 0 || index >= kMaxSelectors) return {};
    const Descriptor& d = t.descriptors[index];
    // An address must point at the start of an entry, not into its code.
    if (d.kind != SegmentKind::Code || offset % CodeSegment::kEntryBytes != 0) return {};
    const CodeSegment* segment = d.code;
    size_t n = offset / CodeSegment::kEntryBytes;
    if (n >= segment->entries.size()) return {};
    const BYTE* code = &segment->bytes[offset];
    const BYTE* jump = nullptr;
    // Two forms are known: a far jump at the very start, or one after a three-byte mov ax, which
    // is what MakeProcInstance writes.
    if (code[0] == 0xEA)
      jump = code;
    else if (code[0] == 0xB8 && code[3] == 0xEA)
      jump = code + 3;
    if (!jump) {
      const CodeEntry& e = segment->entries[n];
      return ResolvedEntry{e.fn, e.signature};
    }
    // Low bytes come first, offset before selector: EA 20 00 47 01 leads to 0147:0020.
    address = (DWORD(jump[4] << 8 | jump[3]) << 16) | DWORD(jump[2] << 8 | jump[1]);
  }
  return {};
}

// Gives a function the same address on every call while it stays registered: an export's address
// if it has one, else an entry made on first use. Returns 0 when no new segment can be made.
DWORD CodeAddressOf(NativeFn fn, const char* signature) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  if (auto it = t.exportAddress.find(fn); it != t.exportAddress.end()) return it->second;
  if (auto it = t.callbackAddress.find(fn); it != t.callbackAddress.end()) return it->second;
  if (t.callbackSegments.empty() ||
      t.callbackSegments.back()->entries.size() >= kCallbacksPerSegment) {
    // NewCodeSegment locks the tables itself, so the lock is let go around it. It is taken again
    // before any return, as the guard will release it.
    t.mutex.unlock();
    CodeSegment* segment = NewCodeSegment(kCallbacksPerSegment, 0);
    t.mutex.lock();
    if (!segment) return 0;
    t.callbackSegments.push_back(segment);
  }
  DWORD address = AddCodeEntry(t.callbackSegments.back(), fn, signature);
  t.callbackAddress.emplace(fn, address);
  return address;
}

DWORD ExportAddressOf(NativeFn fn) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  auto it = t.exportAddress.find(fn);
  return it == t.exportAddress.end() ? 0 : it->second;
}

// Does not return. A null found means that the address led to no entry; otherwise the signatures
// differ.
void BadCall(DWORD address, const char* wanted, const char* found) {
  std::fprintf(stderr, "win16: call through code address %04X:%04X %s (wanted %s, entry has %s)\n",
               SELECTOROF_ADDR(address), OFFSETOF_ADDR(address),
               found ? "with the wrong signature" : "that leads to no entry", wanted,
               found ? found : "none");
  std::abort();
}

}  // namespace win16::kernel

using namespace win16::kernel;

// The handle of a code segment is its selector. Data selectors and unknown ones give 0.
HGLOBAL GetCodeHandle(FARPROC proc) {
  Descriptor* d = DescriptorOf(SELECTOROF_ADDR(proc.address));
  if (!d || d->kind != SegmentKind::Code) return 0;
  return SELECTOROF_ADDR(proc.address);
}

HGLOBAL LockSegment(UINT segment) {
  Descriptor* d = DescriptorOf(static_cast<WORD>(segment));
  if (!d) return 0;
  // Locks are counted for descriptors tied to a code segment; for other valid selectors the call
  // just returns the selector.
  if (d->code) ++d->code->lockCount;
  return static_cast<HGLOBAL>(segment);
}

void UnlockSegment(UINT segment) {
  Descriptor* d = DescriptorOf(static_cast<WORD>(segment));
  // The count stops at zero, so an extra unlock does no harm.
  if (d && d->code && d->code->lockCount > 0) --d->code->lockCount;
}

// With a source selector the new one becomes an alias of the same memory. With 0 or an unknown
// source it stays reserved and empty. Returns 0 when no selector is free.
UINT AllocSelector(UINT selector) {
  WORD s = NewSelector(SegmentKind::Reserved);
  if (s && selector) {
    Descriptor* from = DescriptorOf(static_cast<WORD>(selector));
    Descriptor* to = DescriptorOf(s);
    if (from) {
      *to = *from;
      // An alias does not own the block. Marked as data, it can be released by FreeSelector, which
      // refuses global blocks.
      if (to->kind == SegmentKind::Global) to->kind = SegmentKind::Data;
    }
  }
  return s;
}

// Copies the source's base and limit to the destination and turns code into
// data and data into code: a writable alias of a code segment.
UINT PrestoChangoSelector(UINT source, UINT destination) {
  Descriptor* from = DescriptorOf(static_cast<WORD>(source));
  Descriptor* to = DescriptorOf(static_cast<WORD>(destination));
  if (!from || !to || from == to) return 0;
  // The copy keeps its link to the code segment, which is how a data alias can later be turned
  // back into code. Plain data without that link stays data.
  Descriptor copy = *from;
  if (copy.kind == SegmentKind::Code)
    copy.kind = SegmentKind::Data;
  else if (copy.kind == SegmentKind::Data && copy.code)
    copy.kind = SegmentKind::Code;
  *to = copy;
  return destination;
}

// Returns 0 on success and the selector itself when it was not freed.
UINT FreeSelector(UINT selector) {
  Descriptor* d = DescriptorOf(static_cast<WORD>(selector));
  // Only aliases made by AllocSelector are freed here; blocks and code
  // segments belong to their owners.
  if (!d || d->kind == SegmentKind::Global || d->kind == SegmentKind::Code) return selector;
  ReleaseSelector(static_cast<WORD>(selector));
  return 0;
}

void* MAKELP(WORD selector, WORD offset) {
  Descriptor* d = DescriptorOf(selector);
  // The limit is the last valid offset, so an offset equal to it is still allowed.
  if (!d || !d->base || offset > d->limit) return nullptr;
  return d->base + offset;
}

static const Descriptor* BlockContaining(const void* p, WORD* selector) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  auto bp = static_cast<const BYTE*>(p);
  // Finds the first block that starts after the pointer; the one before it is the only one that
  // can contain it. A pointer below every block has none.
  auto it = t.bases.upper_bound(bp);
  if (it == t.bases.begin()) return nullptr;
  --it;
  const Descriptor& d = t.descriptors[IndexOfSelector(it->second)];
  // The limit is inclusive: with base 0x1000 and limit 0xFF, 0x10FF is inside and 0x1100 is not.
  if (bp > d.base + d.limit) return nullptr;
  *selector = it->second;
  return &d;
}

WORD SELECTOROF(const void* p) {
  WORD selector = 0;
  return BlockContaining(p, &selector) ? selector : 0;
}

// Zero means either the start of a block or no block at all; SELECTOROF tells the two apart.
WORD OFFSETOF(const void* p) {
  WORD selector = 0;
  const Descriptor* d = BlockContaining(p, &selector);
  return d ? static_cast<WORD>(static_cast<const BYTE*>(p) - d->base) : 0;
}

// A thunk is an entry of its own whose code loads the instance's data
// segment and jumps to the procedure: B8 ds, EA off seg.
namespace {
bool makeProcInstanceFails = false;

[[maybe_unused]] const bool kFaultReset = [] {
  win16::kernel::AddSessionResetHook([] { makeProcInstanceFails = false; });
  return true;
}();
}  // namespace

void win16::faults::SetMakeProcInstanceFailure(bool fail) { makeProcInstanceFails = fail; }

// Each call takes a thunk of its own, even for a procedure and instance seen before, so each
// result is freed once with FreeProcInstance.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance) {
  if (!proc || makeProcInstanceFails) return nullptr;
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  DWORD address = 0;
  if (!t.freeThunks.empty()) {
    address = t.freeThunks.back();
    t.freeThunks.pop_back();
  } else {
    if (!t.thunks || t.thunks->entries.size() >= t.thunks->capacity) {
      // As in CodeAddressOf, the lock is released because NewCodeSegment takes it.
      t.mutex.unlock();
      CodeSegment* segment = NewCodeSegment(kCallbacksPerSegment, 0);
      t.mutex.lock();
      if (!segment) return nullptr;
      t.thunks = segment;
    }
    // The entry has no function of its own; ResolveCodeAddress gets past it through the jump
    // written below.
    address = AddCodeEntry(t.thunks, nullptr, nullptr);
  }
  Descriptor& d = t.descriptors[IndexOfSelector(SELECTOROF_ADDR(address))];
  BYTE* code = &d.code->bytes[OFFSETOF_ADDR(address)];
  // For instance 0157 and procedure 0147:0020 the bytes are B8 57 01 EA 20 00 47 01.
  code[0] = 0xB8;
  code[1] = LOBYTE(instance);
  code[2] = HIBYTE(instance);
  code[3] = 0xEA;
  code[4] = LOBYTE(OFFSETOF_ADDR(proc.address));
  code[5] = HIBYTE(OFFSETOF_ADDR(proc.address));
  code[6] = LOBYTE(SELECTOROF_ADDR(proc.address));
  code[7] = HIBYTE(SELECTOROF_ADDR(proc.address));
  return FARPROC::FromAddress(address);
}

void FreeProcInstance(FARPROC proc) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  // Null procedures are ignored, and so is any call made before the first thunk exists.
  if (!t.thunks || SELECTOROF_ADDR(proc.address) == 0) return;
  Descriptor& d = t.descriptors[IndexOfSelector(SELECTOROF_ADDR(proc.address))];
  if (d.kind != SegmentKind::Code) return;
  BYTE* code = &d.code->bytes[OFFSETOF_ADDR(proc.address)];
  // Without the EA here, ResolveCodeAddress stops at this entry and returns its empty function.
  code[3] = 0x90;  // a freed thunk leads nowhere
  t.freeThunks.push_back(proc.address);
}
