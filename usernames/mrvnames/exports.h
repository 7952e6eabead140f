// MRVNAMES's entries: the user's name and its source for a host, and the
// string table for the providers.
#pragma once

#include <usernames/records.h>

using usernames::UnsStatus;
using usernames::UserNameRecord;

int UnsLibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine);
int UnsWep(int exitType);
DWORD UnsGetUserName(UserNameRecord* record);
DWORD UnsGet2UserNames(UserNameRecord* first, UserNameRecord* second);
DWORD UnsInit(UnsStatus* status);
DWORD UnsTerm(UnsStatus* status);
DWORD UnsQueryMetrics(WORD flag, WORD* pair);
DWORD UnsGetResourceString(WORD id, LPSTR buffer);
DWORD UnsSetAliasName(LPCSTR name, UnsStatus* status);
