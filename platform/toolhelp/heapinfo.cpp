// SystemHeapInfo: the free share of USER's and GDI's local heaps, which
// fall as windows and drawing objects are made.
#include "entries.h"

namespace win16::toolhelp {
namespace {

constexpr DWORD kHeapBytes = 0x10000;

WORD FreePercent(DWORD inUse) {
  if (inUse >= kHeapBytes) return 0;
  return static_cast<WORD>((kHeapBytes - inUse) * 100 / kHeapBytes);
}

}  // namespace

BOOL SystemHeapInfoImpl(LPSYSHEAPINFO info) {
  if (!info || info->dwSize != sizeof(SYSHEAPINFO)) return FALSE;
  info->wUserFreePercent = FreePercent(UserHeapInUse());
  info->wGDIFreePercent = FreePercent(GdiHeapInUse());
  // The heaps' segments are not handed out here.
  info->hUserSegment = 0;
  info->hGDISegment = 0;
  return TRUE;
}

}  // namespace win16::toolhelp
