// Profile files: WIN.INI and private INI files, as real text files.
//
// Sections and keys are matched ignoring case. A file name without a path
// means the Windows directory (C:\WINDOWS). A NULL key lists the keys of a
// section, a NULL section the section names, each ended by a NUL with one
// more NUL after the last. Writes go to a new file that then replaces the
// old one, so a crash leaves either the old file or the new one.
#pragma once

#include "types.h"

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                            int size, LPCSTR fileName);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
// A NULL value deletes the key, a NULL key the whole section.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
