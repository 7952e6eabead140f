// Global and local memory, and the far-address registry.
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

// Windows 3.1 in enhanced mode hands out at most 16 MB less 64 KB at once.
constexpr DWORD kLargestBlock = 0x00FF0000;

// The size is what the caller asked for, so it can be 0 although data then still has one byte.
struct GlobalBlock {
  BYTE* data = nullptr;
  DWORD size = 0;
  UINT flags = 0;
  int lockCount = 0;
  HTASK owner = 0;
};

struct LocalBlock {
  BYTE* data = nullptr;
  UINT size = 0;
  UINT flags = 0;
  int lockCount = 0;
};

// The mutex guards all fields and is not recursive. farOf and pointerOf mirror each other and must
// change together.
struct Heaps {
  std::mutex mutex;
  std::unordered_map<WORD, GlobalBlock> global;
  std::unordered_map<WORD, LocalBlock> local;
  WORD nextLocal = 4;
  std::function<bool(DWORD)> failAlloc;
  int failNth = 0;
  std::unordered_map<const void*, DWORD> farOf;
  std::unordered_map<DWORD, void*> pointerOf;
  DWORD nextFar = 0x00010000;
};

Heaps& H() {
  static Heaps* heaps = new Heaps;
  return *heaps;
}

// Called with the mutex held, so failAlloc must not call back into these heaps. A failNth of 2
// lets one request pass, fails the second and then stays at 0, which is off. Global and local
// requests share the count.
bool AllocationFails(Heaps& h, DWORD bytes) {
  if (h.failNth > 0 && --h.failNth == 0) return true;
  return h.failAlloc && h.failAlloc(bytes);
}

// Blocks get at least one byte so every block has a distinct address.
BYTE* NewBytes(DWORD bytes, bool zero) {
  DWORD n = bytes ? bytes : 1;
  return static_cast<BYTE*>(zero ? std::calloc(n, 1) : std::malloc(n));
}

// The selector is taken out of the index before its base changes and put back after, so the index
// follows the block. The limit is the last valid offset: 100 bytes give 99, while 0 and 1 byte
// both give 0.
void SetBase(WORD selector, BYTE* data, DWORD size) {
  Descriptor* d = DescriptorOf(selector);
  UnindexBase(selector);
  d->base = data;
  d->limit = size ? size - 1 : 0;
  IndexBase(selector);
}

// The global blocks are swapped out under the lock and their selectors released after it, so
// ReleaseSelector runs without the heap mutex, as in GlobalFree. The counters for local handles
// and far addresses carry on from where they were.
void FreeAllBlocks() {
  Heaps& h = H();
  std::unordered_map<WORD, GlobalBlock> blocks;
  {
    std::lock_guard lock(h.mutex);
    blocks.swap(h.global);
    for (auto& [handle, block] : h.local) std::free(block.data);
    h.local.clear();
    h.farOf.clear();
    h.pointerOf.clear();
    h.failAlloc = nullptr;
    h.failNth = 0;
  }
  for (auto& [handle, block] : blocks) {
    ReleaseSelector(handle);
    std::free(block.data);
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  AddSessionResetHook(&FreeAllBlocks);
  return true;
}();

}  // namespace

// Gives a pointer a 32-bit number that stays the same until ForgetFarAddress or a session reset.
// Numbers go up by 0x10, from 0x00010000 to 0x00010010 and so on, and 0 is kept for null.
DWORD FarAddressOf(const void* p) {
  if (!p) return 0;
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.farOf.find(p);
  if (it != h.farOf.end()) return it->second;
  DWORD address = h.nextFar;
  h.nextFar += 0x10;
  if (h.nextFar == 0) h.nextFar = 0x00010000;
  h.farOf.emplace(p, address);
  h.pointerOf.emplace(address, const_cast<void*>(p));
  return address;
}

// Only the exact numbers handed out are known; one plus an offset gives null.
void* PointerFromFarAddress(DWORD address) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.pointerOf.find(address);
  return it == h.pointerOf.end() ? nullptr : it->second;
}

// Without this, a new object at the same host address would get the old object's number. An
// unknown pointer is ignored.
void ForgetFarAddress(const void* p) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.farOf.find(p);
  if (it == h.farOf.end()) return;
  h.pointerOf.erase(it->second);
  h.farOf.erase(it);
}

}  // namespace win16::kernel

namespace win16::faults {

void SetGlobalAllocFailure(std::function<bool(DWORD)> fail) {
  auto& h = kernel::H();
  std::lock_guard lock(h.mutex);
  h.failAlloc = std::move(fail);
}

// Counts from the next request: 1 fails the very next one, 0 turns this off.
void FailNthGlobalAlloc(int n) {
  auto& h = kernel::H();
  std::lock_guard lock(h.mutex);
  h.failNth = n;
}

size_t LiveGlobalBlocks() {
  auto& h = kernel::H();
  std::lock_guard lock(h.mutex);
  return h.global.size();
}

}  // namespace win16::faults

using namespace win16::kernel;

// The handle is the selector itself. The block is entered in the table last, once memory and
// selector both exist, so a failure leaves no half-made entry.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  Heaps& h = H();
  {
    std::lock_guard lock(h.mutex);
    // The size test comes first, so an oversized request does not use up a step of the failNth
    // count.
    if (bytes > kLargestBlock || AllocationFails(h, bytes)) return 0;
  }
  BYTE* data = NewBytes(bytes, flags & GMEM_ZEROINIT);
  if (!data) return 0;
  WORD selector = NewSelector(SegmentKind::Global);
  if (!selector) {
    std::free(data);
    return 0;
  }
  SetBase(selector, data, bytes);
  std::lock_guard lock(h.mutex);
  h.global[selector] = GlobalBlock{data, bytes, flags, 0, GetCurrentTask()};
  return selector;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
  Heaps& h = H();
  std::unique_lock lock(h.mutex);
  auto it = h.global.find(mem);
  if (it == h.global.end()) return 0;
  GlobalBlock& block = it->second;
  // With GMEM_MODIFY only the two flags change; bytes is ignored and the memory stays put.
  if (flags & GMEM_MODIFY) {
    block.flags = (block.flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) |
                  (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
    return mem;
  }
  if (bytes > kLargestBlock || AllocationFails(h, bytes)) return 0;
  // A locked block may move only when the caller allows it.
  if (block.lockCount > 0 && bytes > block.size && !(flags & GMEM_MOVEABLE) &&
      !(block.flags & GMEM_MOVEABLE))
    return 0;
  // When realloc fails the old memory is still there, and the block, not yet changed, goes on
  // describing it.
  BYTE* data = static_cast<BYTE*>(std::realloc(block.data, bytes ? bytes : 1));
  if (!data) return 0;
  // Only the added part is cleared: growing from 10 to 16 clears bytes 10 to 15.
  if (bytes > block.size && (flags & GMEM_ZEROINIT))
    std::memset(data + block.size, 0, bytes - block.size);
  block.data = data;
  block.size = bytes;
  // SetBase runs outside the heap lock, as it does in GlobalAlloc.
  lock.unlock();
  SetBase(mem, data, bytes);
  return mem;
}

// Returns 0 on success and the handle itself when it is unknown. The lock count is not consulted.
HGLOBAL GlobalFree(HGLOBAL mem) {
  Heaps& h = H();
  BYTE* data = nullptr;
  {
    std::lock_guard lock(h.mutex);
    auto it = h.global.find(mem);
    if (it == h.global.end()) return mem;
    data = it->second.data;
    h.global.erase(it);
  }
  ReleaseSelector(mem);
  std::free(data);
  return 0;
}

LPVOID GlobalLock(HGLOBAL mem) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.global.find(mem);
  if (it == h.global.end()) return nullptr;
  // Stops at 255 so that the count still fits the lock bits GlobalFlags reports.
  if (it->second.lockCount < 255) ++it->second.lockCount;
  return it->second.data;
}

// TRUE means the block is still locked, so the last unlock returns FALSE, as does an unknown
// handle.
BOOL GlobalUnlock(HGLOBAL mem) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.global.find(mem);
  if (it == h.global.end()) return FALSE;
  if (it->second.lockCount > 0) --it->second.lockCount;
  return it->second.lockCount > 0;
}

DWORD GlobalSize(HGLOBAL mem) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.global.find(mem);
  return it == h.global.end() ? 0 : it->second.size;
}

UINT GlobalFlags(HGLOBAL mem) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.global.find(mem);
  if (it == h.global.end()) return 0;
  return (it->second.flags & (GMEM_DISCARDABLE | GMEM_DDESHARE)) |
         static_cast<UINT>(it->second.lockCount & GMEM_LOCKCOUNT);
}

// Handle and selector are the same number here, so both words of the result carry it.
DWORD GlobalHandle(UINT selector) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  if (h.global.find(static_cast<WORD>(selector)) == h.global.end()) return 0;
  return MAKELONG(selector, selector);
}

// Nothing is moved or freed; the answer is the largest request GlobalAlloc accepts.
DWORD GlobalCompact(DWORD) { return kLargestBlock; }

// Shrinks the block to size 0 but keeps its handle, which a later GlobalReAlloc can grow again.
HGLOBAL GlobalDiscard(HGLOBAL mem) { return GlobalReAlloc(mem, 0, GMEM_MOVEABLE); }

HLOCAL LocalAlloc(UINT flags, UINT bytes) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  if (AllocationFails(h, bytes)) return 0;
  BYTE* data = NewBytes(bytes, flags & LMEM_ZEROINIT);
  if (!data) return 0;
  // Handles are multiples of 4, and 0x4000 steps of 4 go once round the 16-bit range, so every
  // possible handle is tried before giving up. After 0xFFFC the counter wraps to 0 and is set to
  // 4, as 0 means failure.
  for (int n = 0; n < 0x4000; ++n) {
    WORD handle = h.nextLocal;
    h.nextLocal = static_cast<WORD>(h.nextLocal + 4);
    if (h.nextLocal == 0) h.nextLocal = 4;
    if (handle && !h.local.count(handle)) {
      h.local[handle] = LocalBlock{data, bytes, flags, 0};
      return handle;
    }
  }
  std::free(data);
  return 0;
}

// The handle, flags and lock count stay, but the memory may move, so a pointer from an earlier
// LocalLock must be fetched again.
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.local.find(mem);
  if (it == h.local.end()) return 0;
  BYTE* data = static_cast<BYTE*>(std::realloc(it->second.data, bytes ? bytes : 1));
  if (!data) return 0;
  if (bytes > it->second.size && (flags & LMEM_ZEROINIT))
    std::memset(data + it->second.size, 0, bytes - it->second.size);
  it->second.data = data;
  it->second.size = bytes;
  return mem;
}

HLOCAL LocalFree(HLOCAL mem) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.local.find(mem);
  if (it == h.local.end()) return mem;
  std::free(it->second.data);
  h.local.erase(it);
  return 0;
}

void* LocalLock(HLOCAL mem) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.local.find(mem);
  if (it == h.local.end()) return nullptr;
  ++it->second.lockCount;
  return it->second.data;
}

// As with GlobalUnlock, TRUE means locks remain. The count does not go below 0.
BOOL LocalUnlock(HLOCAL mem) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.local.find(mem);
  if (it == h.local.end()) return FALSE;
  if (it->second.lockCount > 0) --it->second.lockCount;
  return it->second.lockCount > 0;
}

UINT LocalSize(HLOCAL mem) {
  Heaps& h = H();
  std::lock_guard lock(h.mutex);
  auto it = h.local.find(mem);
  return it == h.local.end() ? 0 : it->second.size;
}
