// KGZUBRA1's frame: loading (the private stack, the runtime's entries),
// the runtime's start and end, the note copy, and the private stack.
#include <cstring>

#include "exports.h"
#include "zubrafx.h"

namespace zubrafx {
namespace {

constexpr UINT kNameBufferSize = 256;

template <class Sig>
bool Bind(win16::Proc<Sig>& entry, HINSTANCE module, WORD ordinal) {
  entry = win16::Proc<Sig>(GetProcAddress(module, MAKEINTRESOURCE(ordinal)));
  return static_cast<bool>(entry);
}

void FreeRuntime(Runtime& r) {
  // The last loaded is freed first. Handles of 32 or less are LoadLibrary's error codes or modules
  // not tried, and hold no reference.
  for (HINSTANCE* m : {&r.store, &r.core, &r.api})
    if (*m > 32) FreeLibrary(*m);
  r = Runtime{};
}

// What an import table of QRAPI, QRCORE and QRSTORE would do: load the
// modules and find each entry by ordinal; anything missing fails the load.
bool BindRuntime(Runtime& r) {
  r.api = LoadLibrary("QRAPI.DLL");
  // A failed load leaves the later handles at 0: with QRCORE.DLL missing, r.store is 0, no entry
  // is looked up and only QRAPI.DLL is freed.
  r.core = r.api > 32 ? LoadLibrary("QRCORE.DLL") : 0;
  r.store = r.core > 32 ? LoadLibrary("QRSTORE.DLL") : 0;
  bool ok = r.store > 32 && Bind(r.apiInit, r.api, 1) && Bind(r.apiTerm, r.api, 3) &&
            Bind(r.itemAppend, r.store, 6) && Bind(r.itemInfo, r.store, 62) &&
            Bind(r.noteCopy, r.store, 154) && Bind(r.getText, r.store, 194) &&
            Bind(r.textListCount, r.store, 195) && Bind(r.textListEntry, r.store, 196) &&
            Bind(r.getTime, r.store, 197) && Bind(r.getNumber, r.store, 198) &&
            Bind(r.getLong, r.store, 199) && Bind(r.setNumber, r.store, 202) &&
            Bind(r.createTextList, r.store, 203) && Bind(r.appendTextList, r.store, 204) &&
            Bind(r.getZone, r.core, 65) && Bind(r.lockPool, r.core, 80) &&
            Bind(r.unlockPool, r.core, 81) && Bind(r.timeFromFields, r.core, 131) &&
            Bind(r.fieldsFromTime, r.core, 132) && Bind(r.translate, r.core, 310) &&
            Bind(r.errorText, r.core, 614);
  if (!ok) FreeRuntime(r);
  return ok;
}

}  // namespace

Globals& G() {
  static Globals g;
  return g;
}

// True from a successful KgzLibMain until ZubraFriendlyTerm or KgzWep frees the block; EnterStack
// and LoadFieldName need it to be true.
bool HasStack() { return G().LocalStack != 0; }

void EnterStack() { SwitchStackTo(G().dataSegment, G().StackStart, G().StackEnd); }

void LeaveStack() { SwitchStackBack(); }

LPCSTR LoadFieldName(WORD id) {
  Globals& g = G();
  if (id < kgzubra1::kFirstNameId || id > kgzubra1::kLastNameId) return nullptr;
  // The name goes into the 256 bytes just below the stack's starting word, offsets 13054 to 13309
  // of 13312, and lasts until the next load.
  char* buffer = reinterpret_cast<char*>(g.stackBlock + kStackSize - 2 - kNameBufferSize);
  if (LoadString(g.LibInstance, id, buffer, kNameBufferSize) <= 0) buffer[0] = 0;
  return buffer;
}

void FetchErrorText(WORD status) {
  char text[256];
  G().runtime.errorText(0, status, text, sizeof text);
}

}  // namespace zubrafx

using namespace zubrafx;

int KgzLibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR) {
  Globals& g = G();
  if (heapSize == 0) return 0;
  HLOCAL stack = LocalAlloc(LMEM_FIXED, kStackSize);
  if (!stack) return 0;
  // Bound into a local, so a failed load leaves G() as it was.
  Runtime runtime;
  if (!BindRuntime(runtime)) {
    LocalFree(stack);
    return 0;
  }
  g = Globals{};
  g.runtime = runtime;
  g.LocalStack = stack;
  g.stackBlock = static_cast<BYTE*>(LocalLock(stack));
  // A fixed block's handle is its near address. The stack grows down from the block's last word,
  // at offset 13310, to its start.
  g.StackStart = static_cast<UINT>(stack + kStackSize - 2);
  g.StackEnd = stack;
  g.LibInstance = instance;
  g.dataSegment = dataSegment;
  return 1;
}

int KgzWep(int) {
  Globals& g = G();
  // A host that never ended the runtime leaves the stack behind.
  if (g.LocalStack) {
    LocalUnlock(g.LocalStack);
    LocalFree(g.LocalStack);
    g.LocalStack = 0;
    g.stackBlock = nullptr;
  }
  // Also drops the modules, which ZubraFriendlyTerm leaves loaded.
  FreeRuntime(g.runtime);
  return 1;
}

WORD ZubraFriendlyInit() {
  Globals& g = G();
  if (!HasStack()) return 0;
  EnterStack();
  // The status is kept in G(), where it is read after the switch back; the runtime's 0 becomes the
  // host's 1.
  g.iRet = g.runtime.apiInit();
  LeaveStack();
  return g.iRet == 0 ? 1 : 0;
}

WORD ZubraFriendlyTerm() {
  Globals& g = G();
  if (!HasStack()) return 0;
  EnterStack();
  g.runtime.apiTerm();
  LeaveStack();
  // The block can be freed only once nothing runs on it. LocalFree gives 0 on success, the same
  // answer as without a stack.
  LocalUnlock(g.LocalStack);
  HLOCAL result = LocalFree(g.LocalStack);
  g.LocalStack = 0;
  g.stackBlock = nullptr;
  return result;
}

void NoteCopy(WORD note, void* block) {
  Globals& g = G();
  if (!HasStack()) return;
  // The arguments are parked in G() before the switch and read from there on the private stack.
  g.ihNote = note;
  g.iphNote = block;
  EnterStack();
  WORD status = g.runtime.noteCopy(g.ihNote, g.iphNote);
  if (status != 0) FetchErrorText(status);
  LeaveStack();
}
