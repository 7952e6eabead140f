// Patching an export from a test the way a recorder does: through a data
// alias of the locked code segment, 3 bytes on after MOV AX, imm16.
#pragma once

#include <cstring>

#include "win16.h"

namespace win16::testing {

struct EntryPatch {
  FARPROC entry;
  BYTE* at = nullptr;
  BYTE saved[5] = {};
  BYTE jump[5] = {};
  UINT alias = 0;
  HGLOBAL code = 0;

  // The entry's own bytes back, for calling it from the replacement...
  void Restore() const { std::memcpy(at, saved, 5); }
  // ...and the jump again afterwards.
  void Reapply() const { std::memcpy(at, jump, 5); }
};

// skip: bytes to step over when the entry begins with 0xB8 (0: patch byte 0).
inline EntryPatch PatchEntry(FARPROC entry, FARPROC target, int skip = 3) {
  EntryPatch p;
  p.entry = entry;
  p.code = GetCodeHandle(entry);
  LockSegment(p.code);
  p.alias = AllocSelector(0);
  PrestoChangoSelector(SELECTOROF_ADDR(entry.address), p.alias);
  p.at = static_cast<BYTE*>(MAKELP(WORD(p.alias), OFFSETOF_ADDR(entry.address)));
  if (p.at[0] == 0xB8) p.at += skip;
  std::memcpy(p.saved, p.at, 5);
  const BYTE jump[5] = {0xEA, LOBYTE(OFFSETOF_ADDR(target.address)),
                        HIBYTE(OFFSETOF_ADDR(target.address)), LOBYTE(SELECTOROF_ADDR(target.address)),
                        HIBYTE(SELECTOROF_ADDR(target.address))};
  std::memcpy(p.jump, jump, 5);
  p.Reapply();
  return p;
}

inline void Unpatch(const EntryPatch& p) {
  p.Restore();
  FreeSelector(p.alias);
  UnlockSegment(p.code);
}

}  // namespace win16::testing
