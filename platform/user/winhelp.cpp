// WinHelp: each request is kept for the tests and handed to the help
// viewer, which is started when it is not running.
#include <cstring>
#include <mutex>

#include "user_internal.h"
#include "win16/helpviewer.h"
#include "win16/kernel.h"
#include "win16/task.h"

namespace win16::user {
namespace {

// A plain mutex cannot be locked twice by one thread, so WinHelp lets it go before the viewer is
// called.
std::mutex g_mutex;

std::vector<HelpCall>& Log() {
  static std::vector<HelpCall> log;
  return log;
}

void ResetHelp() {
  std::lock_guard lock(g_mutex);
  Log().clear();
}

// The comma expression registers the hook while statics are being initialised and then yields true
// for the constant.
[[maybe_unused]] const bool kResetRegistered = (kernel::AddSessionResetHook(&ResetHelp), true);

bool HasText(UINT command) {
  return command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND ||
         command == HELP_MULTIKEY;
}

// The text commands carry a far address: a block's selector and offset,
// or one the kernel registered for a native pointer.
const char* TextAt(DWORD data) {
  if (!data) return nullptr;
  // The kernel's registered addresses are tried first; only one it does not know is split into
  // selector and offset.
  if (auto* p = static_cast<const char*>(kernel::PointerFromFarAddress(data))) return p;
  return static_cast<const char*>(MAKELP(HIWORD(data), LOWORD(data)));
}

// Low byte first, whatever the host's order: 0x1234 is stored as 34 12.
void PutWord(BYTE* p, WORD w) {
  p[0] = static_cast<BYTE>(w);
  p[1] = static_cast<BYTE>(w >> 8);
}

// Packs the request into one shared block: a header of words, then the file name and the optional
// text, each with its terminator. The header holds offsets from the start of the block.
void HandToViewer(const HelpCall& call, bool hasText) {
  HWND viewer = FindWindow(helpviewer::kWindowClass, nullptr);
  if (!viewer) {
    // With no viewer running there is nothing to quit, so none is started for it.
    if (call.command == HELP_QUIT) return;
    // WinExec reports failure with values up to 32.
    if (WinExec("WINHELP", SW_SHOWNORMAL) <= 32) return;
    viewer = FindWindow(helpviewer::kWindowClass, nullptr);
    if (!viewer) return;
  }
  size_t fileAt = helpviewer::kRequestHeader;
  // A file name of five characters puts the text six bytes after the name's start, counting the
  // terminator.
  size_t textAt = fileAt + call.file.size() + 1;
  size_t size = textAt + (hasText ? call.key.size() + 1 : 0);
  // The size and both offsets travel as 16-bit words, so a larger block could not be described.
  if (size > 0xFFFF) return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, static_cast<DWORD>(size));
  auto* p = static_cast<BYTE*>(GlobalLock(block));
  if (!p) {
    if (block) GlobalFree(block);
    return;
  }
  PutWord(p, static_cast<WORD>(size));
  PutWord(p + 2, static_cast<WORD>(call.command));
  // The caller's address is replaced by 0 for text commands, as the text itself goes along in the
  // block.
  DWORD data = hasText ? 0 : call.data;
  PutWord(p + 4, LOWORD(data));
  PutWord(p + 6, HIWORD(data));
  PutWord(p + 8, call.hwnd);
  PutWord(p + 10, static_cast<WORD>(fileAt));
  PutWord(p + 12, static_cast<WORD>(hasText ? textAt : 0));
  std::memcpy(p + fileAt, call.file.c_str(), call.file.size() + 1);
  if (hasText) std::memcpy(p + textAt, call.key.c_str(), call.key.size() + 1);
  GlobalUnlock(block);
  // SendMessage returns after the viewer has handled the request, so the block can be freed right
  // after it.
  SendMessage(viewer, RegisterWindowMessage(helpviewer::kRequestMessage), call.hwnd, MAKELPARAM(block, 0));
  GlobalFree(block);
}

}  // namespace

std::vector<HelpCall>& HelpLog() { return Log(); }

}  // namespace win16::user

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data) {
  using namespace win16::user;
  HelpCall call{hwnd, helpFile ? helpFile : "", command, data, {}};
  bool hasText = HasText(command);
  if (hasText)
    if (const char* key = TextAt(data)) call.key = key;
  {
    std::lock_guard lock(g_mutex);
    Log().push_back(call);
  }
  HandToViewer(call, hasText);
  return TRUE;
}
