// The temporary directory and the size of drives.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

class CEDiskUtil {
 public:
  CEDiskUtil() = default;

  // The directory that temporary files go to, without a final "\" ("D:"
  // for a drive's root); FALSE when none is known.
  static BOOL GetTempDirectory(CString& directory);
  // Drive 0 is the current drive, 1 is A:. Both are 0 for a drive that
  // cannot be asked.
  static DWORD GetFreeBytes(BYTE drive);
  static DWORD GetTotalBytes(BYTE drive);
};
