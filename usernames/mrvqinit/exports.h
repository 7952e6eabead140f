// MRVQINIT's entries: the Zubra runtime started and ended once per task.
#pragma once

#include <usernames/records.h>

int MqiLibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine);
int MqiWep(int exitType);
WORD AppZubraInit();
WORD AppZubraTerm();
