// TOOLHELP.DLL: what the programs ask of the system's heaps.
#pragma once

#include "types.h"

#pragma pack(push, 1)
struct SYSHEAPINFO {
  DWORD dwSize;  // 12: the caller's structure size
  WORD wUserFreePercent;
  WORD wGDIFreePercent;
  HGLOBAL hUserSegment;
  HGLOBAL hGDISegment;
};
#pragma pack(pop)
static_assert(sizeof(SYSHEAPINFO) == 12);
typedef SYSHEAPINFO* LPSYSHEAPINFO;

// Fills the free percentages of USER's and GDI's heaps; FALSE when dwSize
// is not the structure's size.
BOOL SystemHeapInfo(LPSYSHEAPINFO info);

namespace win16 {
// Bytes of USER's and GDI's 64 KB local heaps taken now: the system's
// own share, then each window and class (USER) and each pen, brush, font,
// bitmap, region, palette, DC and metafile (GDI) that exists.
DWORD UserHeapInUse();
DWORD GdiHeapInUse();
}  // namespace win16
