// Dropped files: the block a drop hands the window, and the calls that
// read it.
#include <cstring>

#include "win16/bytes.h"
#include "win16/kernel.h"
#include "win16/shellapi.h"
#include "win16/user.h"

namespace {

// Header of the drop block: size (u16), point (two i16), non-client (u16).
constexpr size_t kHeaderSize = 8;

// The index-th name of the block, or null.
const char* NameAt(const BYTE* block, DWORD size, UINT index, UINT* count) {
  // The first word is both the header size and the offset of the first name, so the walk starts
  // where the block says and not at kHeaderSize.
  DWORD at = win16::bytes::GetU16(block);
  UINT n = 0;
  const char* found = nullptr;
  while (at < size && block[at]) {
    const char* name = reinterpret_cast<const char*>(block + at);
    DWORD len = 0;
    while (at + len < size && block[at + len]) ++len;
    if (at + len >= size) break;  // no terminator: not a name
    // The walk goes on after a match because the caller also needs the full count. An index of
    // 0xFFFF usually matches nothing and just counts.
    if (n == index) found = name;
    ++n;
    at += len + 1;
  }
  if (count) *count = n;
  return found;
}

}  // namespace

// The choice is kept in the window's extended style, where DropFiles looks for it.
void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE);
  ex = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES);
  SetWindowLong(hwnd, GWL_EXSTYLE, ex);
}

// Index 0xFFFF asks for the number of names. Otherwise a null buffer asks for the name's length
// without its terminator, and a real one receives the name. An index past the last name gives 0.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  auto* block = static_cast<const BYTE*>(GlobalLock(drop));
  if (!block) return 0;
  DWORD blockSize = GlobalSize(drop);
  UINT result = 0;
  if (blockSize >= kHeaderSize) {
    UINT count = 0;
    const char* name = NameAt(block, blockSize, index, &count);
    if (index == 0xFFFF) {
      result = count;
    } else if (name) {
      UINT len = static_cast<UINT>(std::strlen(name));
      if (!buffer) {
        result = len;
      } else if (size > 0) {
        // One byte is kept for the terminator: 18 characters into a buffer of 6 copy 5 and return
        // 5.
        result = len < size - 1 ? len : size - 1;
        std::memcpy(buffer, name, result);
        buffer[result] = 0;
      }
    }
  }
  GlobalUnlock(drop);
  return result;
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
  auto* block = static_cast<const BYTE*>(GlobalLock(drop));
  if (!block) return FALSE;
  BOOL inClient = FALSE;
  if (GlobalSize(drop) >= kHeaderSize) {
    // The cast brings back the sign, so a stored 0xFFFF reads as -1, a point left of the client
    // area.
    point->x = static_cast<int16_t>(win16::bytes::GetU16(block + 2));
    point->y = static_cast<int16_t>(win16::bytes::GetU16(block + 4));
    inClient = win16::bytes::GetU16(block + 6) == 0;
  }
  GlobalUnlock(drop);
  return inClient;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }

namespace win16::shell {

bool DropFiles(HWND target, const std::vector<std::string>& paths, POINT clientPoint,
               bool nonClient) {
  // The drop goes to the nearest window, from the target up through its parents, that accepts
  // files.
  HWND to = target;
  while (to && !(GetWindowLong(to, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) to = GetParent(to);
  if (!to) return false;
  POINT p = clientPoint;
  if (to != target) {
    // The receiver expects its own client coordinates, so the point goes by way of the screen: (1,
    // 2) in a child at (20, 30) becomes (21, 32).
    ClientToScreen(target, &p);
    ScreenToClient(to, &p);
  }
  // The extra byte is the empty name that ends the list. GMEM_ZEROINIT supplies its zero, as the
  // copy loop never writes it.
  size_t size = kHeaderSize + 1;
  for (const std::string& path : paths) size += path.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size);
  auto* b = static_cast<BYTE*>(GlobalLock(block));
  if (!b) return false;
  bytes::PutU16(b, kHeaderSize);
  bytes::PutU16(b + 2, static_cast<uint16_t>(p.x));
  bytes::PutU16(b + 4, static_cast<uint16_t>(p.y));
  bytes::PutU16(b + 6, nonClient ? 1 : 0);
  size_t at = kHeaderSize;
  for (const std::string& path : paths) {
    std::memcpy(b + at, path.c_str(), path.size() + 1);
    at += path.size() + 1;
  }
  GlobalUnlock(block);
  // Once posted, the block belongs to the receiver, which frees it with DragFinish. If posting
  // fails it is still ours to free.
  if (!PostMessage(to, WM_DROPFILES, block, 0)) {
    GlobalFree(block);
    return false;
  }
  return true;
}

}  // namespace win16::shell
