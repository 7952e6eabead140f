// The programs' own exception, and global-memory calls that throw the
// framework's memory exception instead of returning null.
#pragma once

#include <framework/exceptions.h>
#include <win16.h>

enum : SHORT {
  KGERR_NONE = 0,  // not an error: leaves a TRY block early, counts as success
  KGERR_BAD_FILE = 1,
  KGERR_NEWER_VERSION = 2,
  KGERR_PACKED_MODULE_MISSING = 3,
  KGERR_DISK_FULL = 4,
  KGERR_PLAYER_MISSING = 5,
  KGERR_NO_SOUND = 6,
  KGERR_SOUND_CONVERSION = 7,
  KGERR_SILENT = 8,  // already reported, cancelled, or nothing to do
};

class CKinoglyphException : public CException {
  DECLARE_DYNAMIC(CKinoglyphException)
 public:
  explicit CKinoglyphException(SHORT code) : m_code(code) {}
  SHORT m_code;
};

// Throws a new CKinoglyphException through the framework; the catcher's
// block frees it.
[[noreturn]] void ThrowKinoglyphException(SHORT code);

HGLOBAL CheckedGlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL CheckedGlobalFree(HGLOBAL mem);  // 0; throws when the free fails
LPVOID CheckedGlobalLock(HGLOBAL mem);
