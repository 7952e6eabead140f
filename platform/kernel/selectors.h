// The descriptor table behind selectors: global blocks, code segments of
// modules and callback thunks, and the aliases made by AllocSelector and
// PrestoChangoSelector. Selector values are index * 8 + 7, as in an LDT.
#pragma once

#include <memory>
#include <vector>

#include "win16/proc.h"
#include "win16/types.h"

namespace win16::kernel {

enum class SegmentKind : BYTE { Free, Reserved, Global, Code, Data };

struct CodeEntry {
  NativeFn fn = nullptr;
  const char* signature = nullptr;
};

// The code of one module or one set of callbacks: 16 bytes of simulated
// code per entry.
struct CodeSegment {
  static constexpr size_t kEntryBytes = 16;
  WORD selector = 0;
  std::unique_ptr<BYTE[]> bytes;
  std::vector<CodeEntry> entries;
  size_t capacity = 0;  // entries the byte image has room for
  int lockCount = 0;
};

struct Descriptor {
  SegmentKind kind = SegmentKind::Free;
  BYTE* base = nullptr;
  DWORD limit = 0;
  CodeSegment* code = nullptr;  // for Code, and for Data aliases of code
};

constexpr WORD kMaxSelectors = 8192;

inline constexpr WORD SelectorOfIndex(WORD index) { return static_cast<WORD>(index * 8 + 7); }
inline constexpr WORD IndexOfSelector(WORD selector) { return static_cast<WORD>(selector >> 3); }

Descriptor* DescriptorOf(WORD selector);
// A free selector, marked reserved; 0 when the table is full.
WORD NewSelector(SegmentKind kind);
void ReleaseSelector(WORD selector);
// Records where a data or global block starts, for SELECTOROF.
void IndexBase(WORD selector);
void UnindexBase(WORD selector);

// A code segment with room for n entries; every entry begins with
// "MOV AX, dataSelector", as a loaded library's exports do.
CodeSegment* NewCodeSegment(size_t n, WORD dataSelector);
DWORD AddCodeEntry(CodeSegment* segment, NativeFn fn, const char* signature);
void FreeCodeSegment(CodeSegment* segment);
// Remembers that fn is exported at address (CallExport and CodeAddressOf
// find it there).
void RegisterExportAddress(NativeFn fn, DWORD address);
// Forgets the callback entries whose functions belong to the shared object
// loaded at objectBase (it is being unloaded).
void ForgetCallbacksOfObject(const void* objectBase);

}  // namespace win16::kernel
