// Locked shareable global blocks, handed around by their far pointer.
#pragma once

#include <win16.h>

// A moveable shareable block of at least size bytes, locked; null on failure.
void* GlobalAllocLocked(DWORD size);
// Frees a block from GlobalAllocLocked (null does nothing).
void GlobalFreeLocked(void* p);
