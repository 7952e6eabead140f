// MRVQLOAD's entries: Zubra's program directory, the switch of the
// current directory to it and back, and what kind of runtime is there.
#pragma once

#include <usernames/records.h>

int MqlLibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine);
int MqlWep(int exitType);
WORD GetPath(LPSTR productDirectory, LPSTR currentDirectory);
WORD SetPath(LPCSTR directory);
WORD IsZubraLoadable();
WORD IsZubraV2();
