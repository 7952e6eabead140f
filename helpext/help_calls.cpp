// Jumps, printing, the search and the owning help file: each goes to the
// viewer through the calling task's API callback.
#include <cstring>

#include "mrvhelpx.h"

namespace mrvhelpx {
namespace {

// Passes requests to the help viewer by the callback recorded for the current task; without one,
// the exports return at once and change nothing. A jump or a print then empties the message queue,
// so waiting messages are handled before the caller goes on. The owning file and application are
// kept in the state that all tasks share, so a name set by one task serves the others.
constexpr WORD kHelpContext = 1;
constexpr WORD kHelpContents = 3;
constexpr WORD kHelpCommand = 0x102;
constexpr WORD kHelpPartialKey = 0x105;

const char kPrintMacro[] = "Print()";
const char kEmptyKey[] = "";

DWORD AddressOf(const char* text) { return win16::kernel::FarAddressOf(text); }

// A result that is not null leaves the block locked; the caller unlocks it.
LPSTR OwningFile() {
  HLOCAL h = State().owningFile;
  return h ? static_cast<LPSTR>(LocalLock(h)) : nullptr;
}

void KeepOwningFile(LPCSTR name) {
  LibraryState& s = State();
  UINT need = static_cast<UINT>(std::strlen(name) + 1);
  HLOCAL h = s.owningFile;
  if (!h) {
    h = LocalAlloc(LMEM_FIXED, need);
  } else if (LocalSize(h) < need) {
    // LMEM_MOVEABLE lets the block move to grow, so the handle may change and is stored again
    // below.
    h = LocalReAlloc(h, need, LMEM_MOVEABLE);
    if (!h) return;  // the old name stays
  }
  if (!h) return;
  s.owningFile = h;
  std::memcpy(LocalLock(h), name, need);
  LocalUnlock(h);
}

}  // namespace

BOOL DrainMessages() {
  MSG m;
  BOOL got;
  while ((got = PeekMessage(&m, 0, 0, 0, PM_REMOVE))) {
    if (m.message == WM_QUIT) {
      // PM_REMOVE has taken the quit message, so it is posted again for the task's own loop.
      PostQuitMessage(0);
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return got;
}

BOOL WINAPI JUMPWHTOPIC(LPSTR helpFile, DWORD context) {
  HelpApi api = CallbackOfCurrentTask();
  if (!api) return FALSE;
  api(helpFile, kHelpContext, context);
  return DrainMessages();
}

BOOL WINAPI PRINTWHTOPIC(LPSTR helpFile) {
  HelpApi api = CallbackOfCurrentTask();
  if (!api) return FALSE;
  api(helpFile, kHelpCommand, AddressOf(kPrintMacro));
  return DrainMessages();
}

BOOL WINAPI SEARCHHLP(LPSTR helpFile) {
  HelpApi api = CallbackOfCurrentTask();
  if (!api) return FALSE;
  return api(helpFile, kHelpPartialKey, AddressOf(kEmptyKey));
}

void WINAPI REGISTEROWNINGFILE(LPSTR helpFile, WORD application) {
  if (!CallbackOfCurrentTask()) return;
  State().owningApp = application;
  if (helpFile) KeepOwningFile(helpFile);
}

WORD WINAPI GETOWNINGAPP() {
  if (!CallbackOfCurrentTask()) return 0;
  return State().owningApp;
}

BOOL WINAPI GOTOOWNINGCONTENT(LPSTR helpFile) {
  HelpApi api = CallbackOfCurrentTask();
  if (!api) return FALSE;
  // The first file shown becomes the owner unless one is registered.
  if (!State().owningFile && helpFile) KeepOwningFile(helpFile);
  LPSTR owning = OwningFile();
  BOOL result = api(owning ? owning : helpFile, kHelpContents, 0);
  if (owning) LocalUnlock(State().owningFile);
  return result;
}

}  // namespace mrvhelpx
