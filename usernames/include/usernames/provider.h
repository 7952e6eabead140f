// What every provider of the user-name service defines: its start and
// end, and the three entries the broker calls by ordinal. Each provider
// reads its texts from the broker's string table.
#pragma once

#include "records.h"

int ProviderLibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine);
int ProviderWep(int exitType);
DWORD ProviderInit(usernames::UnsStatus* status);
DWORD ProviderTerm(usernames::UnsStatus* status);
DWORD ProviderGetUserName(usernames::UserNameRecord* record);
