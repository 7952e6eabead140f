// KERNEL's file calls and the DOS services under them: file handles,
// OpenFile, attributes, file times, directories, searches, free space,
// temporary files, the Windows directories and the session environment.
//
// Every path is a DOS path and goes through the drive map (drives.h).
// A call that fails leaves its DOS error number for the calling task
// (win16::dos::LastError).
#pragma once

#include <string>

#include "drives.h"
#include "types.h"

// ---- OpenFile and _lopen modes --------------------------------------------
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_SEARCH 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

#define READ 0
#define WRITE 1
#define READ_WRITE 2

#define OFS_MAXPATHNAME 128

#pragma pack(push, 1)
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  UINT nErrCode;  // DOS error of the last failure
  BYTE reserved[4];
  char szPathName[OFS_MAXPATHNAME];  // full DOS path
};
#pragma pack(pop)
static_assert(sizeof(OFSTRUCT) == 136);
typedef OFSTRUCT* LPOFSTRUCT;

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* ofs, UINT style);
HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attribute);  // 0 normal, 1 read-only, 2 hidden, 3 system
UINT _lread(HFILE file, void* buffer, UINT bytes);           // HFILE_ERROR as UINT on error
UINT _lwrite(HFILE file, const void* buffer, UINT bytes);    // 0 bytes sets the file's end
long _hread(HFILE file, void* buffer, long bytes);
long _hwrite(HFILE file, const void* buffer, long bytes);
LONG _llseek(HFILE file, LONG offset, int origin);  // origin 0 start, 1 current, 2 end
HFILE _lclose(HFILE file);

// ---- Directories and drives ----------------------------------------------
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

#define TF_FORCEDRIVE 0x80
BYTE GetTempDrive(char drive);
int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFileName);

#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
UINT GetDriveType(int drive);  // 0 = A:

LPSTR GetDOSEnvironment();

namespace win16::dos {

// DOS error numbers.
enum : WORD {
  kErrorNone = 0,
  kErrorInvalidFunction = 1,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorInvalidDrive = 15,
  kErrorCurrentDirectory = 16,
  kErrorNotSameDevice = 17,
  kErrorNoMoreFiles = 18,
  kErrorWriteFault = 29,
  kErrorReadFault = 30,
  kErrorSharingViolation = 32,
  kErrorLockViolation = 33,
  kErrorDiskFull = 39,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorNegativeSeek = 131,
};

// DOS attribute bits.
enum : BYTE {
  kAttrNormal = 0x00,
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// The DOS error of the calling task's last failed call.
WORD LastError();
void SetLastError(WORD error);

// Attributes of a file or directory (read-only, hidden, system, archive,
// directory). Kept on the host file: read-only as the missing owner write
// permission, archive, system and hidden as the owner, group and other
// execute permissions.
WORD GetAttributes(const char* path, BYTE* attributes);
WORD SetAttributes(const char* path, BYTE attributes);  // the directory bit is ignored

// Deletes a file; a read-only file or a directory refuses with error 5.
WORD DeleteFile(const char* path);
// Renames or moves a file or directory on the same drive.
WORD RenameFile(const char* from, const char* to);
WORD MakeDirectory(const char* path);
WORD RemoveDirectory(const char* path);  // must be empty

// DOS date and time words: date (year - 1980) << 9 | month << 5 | day,
// time hour << 11 | minute << 5 | second / 2, local time.
WORD GetFileTime(HFILE file, WORD* date, WORD* time);
WORD SetFileTime(HFILE file, WORD date, WORD time);

// DOS record locks on a file's bytes. A range that overlaps one locked
// through another handle fails with error 33; unlocking wants the exact
// range locked through this handle. Without file-sharing support (a test
// can take it away) both fail with error 1.
WORD LockRegion(HFILE file, DWORD offset, DWORD length);
WORD UnlockRegion(HFILE file, DWORD offset, DWORD length);

struct FileStatus {
  BYTE attributes = 0;
  DWORD size = 0;
  WORD date = 0;
  WORD time = 0;
  std::string fullPath;
};
WORD GetFileStatus(const char* path, FileStatus* status);

// Find-first/find-next over DOS wildcards ("*.KGM", "MOVIE?.*"). Normal
// files always match; hidden, system and directory entries only when asked
// for in the attributes. "." and ".." are not listed.
#pragma pack(push, 1)
struct FindData {
  char reserved[21];  // the search's state
  BYTE attrib;
  WORD wr_time;
  WORD wr_date;
  DWORD size;
  char name[13];
};
#pragma pack(pop)
static_assert(sizeof(FindData) == 43);
WORD FindFirst(const char* pattern, BYTE attributes, FindData* data);
WORD FindNext(FindData* data);  // kErrorNoMoreFiles at the end
// Ends a search before its end (one that reached its end is gone already).
void FindClose(FindData* data);

// True when name (a file name without path) matches a DOS wildcard
// pattern, ignoring case.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

// The DOS free-space call: drive 0 is the current drive, 1 is A:.
struct DiskFree {
  WORD totalClusters;
  WORD availableClusters;
  WORD sectorsPerCluster;
  WORD bytesPerSector;
};
WORD GetDiskFree(BYTE drive, DiskFree* info);
// Free bytes of a drive ('C'), within 32 bits.
DWORD FreeBytes(char drive);

// Where a bare file name is found: the current directory, the Windows and
// system directories, the directory of the task's module, then the
// directories PATH names (separated by ";"). False when it is in none of
// them.
bool SearchFile(const std::string& name, std::string* fullPath);

// The session environment (TEMP=C:\TEMP unless changed).
std::string GetEnvironmentVariable(const std::string& name);
void SetEnvironmentVariable(const std::string& name, const std::string& value);  // "" removes

}  // namespace win16::dos
