// VER's exports; the public calls in ver.h reach them through their entries.
#pragma once

#include "win16/ver.h"

namespace win16::ver {

DWORD VerInstallFile(UINT flags, LPCSTR srcFile, LPCSTR destFile, LPCSTR srcDir, LPCSTR destDir,
                     LPCSTR curDir, LPSTR tmpFile, UINT* tmpFileLen);
DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle);
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD length, void* data);
BOOL VerQueryValue(const void* block, LPCSTR subBlock, void** buffer, UINT* length);

// The fixed part of a file's version resource; false without one.
bool FixedInfoOf(LPCSTR fileName, VS_FIXEDFILEINFO* info);

// Expands a file compressed by COMPRESS ("SZDD") from one DOS path into a
// new file at another; the DOS error of a failed write is left for the
// caller. Returns 0, or 1 when the source is not such a file, or 2 when
// reading or writing failed.
int ExpandSzdd(const char* from, const char* to);
// True when the file starts with the SZDD signature; its expanded size.
bool IsSzdd(const char* path, DWORD* expandedSize);

}  // namespace win16::ver
