// What the readers, the writers and the entries share inside the library.
#pragma once

#include <win16.h>

#include "conversion.h"

namespace svcodec {

// Global memory of the library's objects and buffers, locked while alive.
void* AllocLocked(DWORD bytes);
void FreeLocked(void* p);

// Indexed [channels == 2][format class 0..2]; null where there is none.
extern const Reader kReaders[2][3];
extern const Writer kWriters[2][3];

// End of stream for an encoder: pads the partly gathered block with its
// last sample and encodes it into destination when room allows and no
// intermediate samples are left to come before it. Returns bytes written.
WORD FlushBlock(Conversion* c, BYTE* destination, WORD room);

}  // namespace svcodec
