/*
 * Turns failed global memory calls into the framework's memory exception and throws the program's
 * own exception for a numeric code.
 */
#include "foundation/kgexception.h"

IMPLEMENT_DYNAMIC(CKinoglyphException, CException)

void ThrowKinoglyphException(SHORT code) { THROW(new CKinoglyphException(code)); }

HGLOBAL CheckedGlobalAlloc(UINT flags, DWORD bytes) {
  HGLOBAL mem = GlobalAlloc(flags, bytes);
  if (!mem) AfxThrowMemoryException();
  return mem;
}

HGLOBAL CheckedGlobalFree(HGLOBAL mem) {
  // GlobalFree gives 0 on success; returning 0 lets a caller clear its handle in the same
  // statement.
  if (GlobalFree(mem) != 0) AfxThrowMemoryException();
  return 0;
}

LPVOID CheckedGlobalLock(HGLOBAL mem) {
  LPVOID p = GlobalLock(mem);
  if (!p) AfxThrowMemoryException();
  return p;
}
