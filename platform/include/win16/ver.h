// VER: version resources of module files and the version-checking file
// installer.
#pragma once

#include "types.h"

// ---- VerInstallFile -------------------------------------------------------------------
#define VIFF_FORCEINSTALL 0x0001
#define VIFF_DONTDELETEOLD 0x0002

#define VIF_TEMPFILE 0x00000001L
#define VIF_MISMATCH 0x00000002L
#define VIF_SRCOLD 0x00000004L
#define VIF_DIFFLANG 0x00000008L
#define VIF_DIFFCODEPG 0x00000010L
#define VIF_DIFFTYPE 0x00000020L
#define VIF_WRITEPROT 0x00000040L
#define VIF_FILEINUSE 0x00000080L
#define VIF_OUTOFSPACE 0x00000100L
#define VIF_ACCESSVIOLATION 0x00000200L
#define VIF_SHARINGVIOLATION 0x00000400L
#define VIF_CANNOTCREATE 0x00000800L
#define VIF_CANNOTDELETE 0x00001000L
#define VIF_CANNOTRENAME 0x00002000L
#define VIF_CANNOTDELETECUR 0x00004000L
#define VIF_OUTOFMEMORY 0x00008000L
#define VIF_CANNOTREADSRC 0x00010000L
#define VIF_CANNOTREADDST 0x00020000L
#define VIF_BUFFTOOSMALL 0x00040000L

// Copies srcDir\srcFile (or its compressed form, the name's last
// character replaced by '_', expanded) to destDir\destFile through a
// temporary file in destDir. A result with VIF_TEMPFILE leaves that file,
// named in tmpFile, for the caller.
DWORD VerInstallFile(UINT flags, LPCSTR srcFile, LPCSTR destFile, LPCSTR srcDir, LPCSTR destDir,
                     LPCSTR curDir, LPSTR tmpFile, UINT* tmpFileLen);

// ---- Version information -----------------------------------------------------------------
#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L

#pragma pack(push, 1)
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
#pragma pack(pop)
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The version resource (type 16, VS_VERSION_INFO) of a module file: its
// size (0 when there is none), and its bytes.
DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle);
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD length, void* data);
// "\\" gives the fixed part; "\\VarFileInfo\\Translation" and
// "\\StringFileInfo\\lang-codepage\\Name" the blocks of those names.
BOOL VerQueryValue(const void* block, LPCSTR subBlock, void** buffer, UINT* length);
