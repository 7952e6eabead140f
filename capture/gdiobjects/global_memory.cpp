#include "global_memory.h"

void* GlobalAllocLocked(DWORD size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) GlobalFree(h);
  return p;
}

void GlobalFreeLocked(void* p) {
  if (!p) return;
  HGLOBAL h = LOWORD(GlobalHandle(SELECTOROF(p)));
  GlobalUnlock(h);
  GlobalFree(h);
}
