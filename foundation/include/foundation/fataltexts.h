// The fatal-error texts: string ids 257 to 279 and the box title 280.
// The programs carry them as string resources (foundation.rc); the same
// texts are kept here, in Windows-1252, for a program whose resources
// lack them.
#pragma once

#include <win16/types.h>

enum : UINT {
  IDS_FATAL_FIRST = 257,
  IDS_FATAL_MAKEPROCINSTANCE = 265,
  IDS_FATAL_CREATEWINDOW = 274,
  IDS_FATAL_REGISTERCLASS = 276,
  IDS_FATAL_EMPTY_STACK = 277,
  IDS_FATAL_UNHANDLED = 278,
  IDS_FATAL_BAD_STACK = 279,
  IDS_FATAL_TITLE = 280,
};

// The text of id 257..280, or null for any other id.
const char* FatalTextOf(UINT id);
