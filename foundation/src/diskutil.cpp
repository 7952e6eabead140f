/*
 * Finds the directory for temporary files and the free and total bytes of a drive, with FALSE or 0
 * when the system call gives nothing.
 */
#include "foundation/diskutil.h"

#include "foundation/stringutil.h"

BOOL CEDiskUtil::GetTempDirectory(CString& directory) {
  char name[144] = {};
  // A unique number other than 0 only forms the name; no file is made.
  GetTempFileName(GetTempDrive(0), "tmpfile", 1, name);
  directory = name;
  CEStringUtil::RemoveFileName(directory);
  return !directory.IsEmpty();
}

DWORD CEDiskUtil::GetFreeBytes(BYTE drive) {
  win16::dos::DiskFree info{};
  if (win16::dos::GetDiskFree(drive, &info) != 0) return 0;
  // The cast comes first so that the whole product is formed as a DWORD: 2000 clusters of 32
  // sectors of 512 bytes give 32,768,000.
  return DWORD(info.availableClusters) * info.sectorsPerCluster * info.bytesPerSector;
}

DWORD CEDiskUtil::GetTotalBytes(BYTE drive) {
  win16::dos::DiskFree info{};
  if (win16::dos::GetDiskFree(drive, &info) != 0) return 0;
  return DWORD(info.totalClusters) * info.sectorsPerCluster * info.bytesPerSector;
}
