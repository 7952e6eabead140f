// MRVQINIT: a table of the tasks that use the Zubra runtime, each with a
// count, so that the runtime is started at a task's first call and ended
// at its last.
#include <array>

#include <zubra/runtime.h>

#include "exports.h"

namespace {

struct Slot {
  HTASK task = 0;  // 0: free
  WORD count = 0;
};

constexpr char kConsoleClass[] = "QrConsoleWindow";

// What the import table binds: MRVQLOAD's ISZUBRAV2 and the runtime's
// task start and end, code registration and security callback.
struct Imports {
  HINSTANCE loader = 0, core = 0, secure = 0;
  win16::Proc<usernames::IsZubraV2Fn> isZubraV2;
  win16::Proc<zubra::QrInitTaskFn> initTask;
  win16::Proc<zubra::QrTermTaskFn> termTask;
  win16::Proc<zubra::QrRegisterCodeFn> registerCode;
  win16::Proc<zubra::QrSetCallbackFn> setCallback;
  FARPROC secureCallback;
};

struct Library {
  HINSTANCE instance = 0;
  Imports imports;
  std::array<Slot, 32> slots;
};

Library& L() {
  static Library l;
  return l;
}

void FreeImports(Imports& i) {
  for (HINSTANCE* m : {&i.secure, &i.core, &i.loader})
    if (*m > 32) FreeLibrary(*m);
  i = Imports{};
}

// Anything missing fails the load, as a missing import would.
bool BindImports(Imports& i) {
  i.loader = LoadLibrary("MRVQLOAD.DLL");
  i.core = i.loader > 32 ? LoadLibrary("QRCORE.DLL") : 0;
  i.secure = i.core > 32 ? LoadLibrary("QRSECURE.DLL") : 0;
  using usernames::BindOrdinal;
  bool ok = i.secure > 32 && BindOrdinal(i.isZubraV2, i.loader, usernames::kOrdIsZubraV2) &&
            BindOrdinal(i.initTask, i.core, 25) && BindOrdinal(i.termTask, i.core, 26) &&
            BindOrdinal(i.registerCode, i.core, 288) && BindOrdinal(i.setCallback, i.secure, 21);
  if (ok) {
    i.secureCallback = GetProcAddress(i.secure, MAKEINTRESOURCE(20));
    ok = static_cast<bool>(i.secureCallback);
  }
  if (!ok) FreeImports(i);
  return ok;
}

// A slot whose task has ended is free again.
void ReleaseEndedTasks(Library& l) {
  for (Slot& s : l.slots)
    if (s.task && !IsTask(s.task)) s = Slot{};
}

Slot* SlotOf(Library& l, HTASK task) {
  for (Slot& s : l.slots)
    if (s.task == task) return &s;
  return nullptr;
}

}  // namespace

int MqiLibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  Library& l = L();
  Imports imports;
  if (!BindImports(imports)) return 0;
  l = Library{};
  l.instance = instance;
  l.imports = imports;
  return 1;
}

int MqiWep(int) {
  FreeImports(L().imports);
  return 1;
}

WORD AppZubraInit() {
  Library& l = L();
  HTASK task = GetCurrentTask();
  if (!task) return 1;
  ReleaseEndedTasks(l);
  if (Slot* s = SlotOf(l, task)) {
    ++s->count;
    return 0;
  }
  Slot* free = SlotOf(l, 0);
  if (!free) return 2;
  *free = Slot{task, 1};
  if (l.imports.initTask(0) != 0) {
    // Nothing was started: the next call starts afresh.
    *free = Slot{};
    return 3;
  }
  FARPROC self = GetProcAddress(l.instance, MAKEINTRESOURCE(usernames::kOrdAppZubraInit));
  l.imports.registerCode(GetCodeHandle(self));
  l.imports.setCallback(l.imports.secureCallback);
  return 0;
}

WORD AppZubraTerm() {
  Library& l = L();
  HTASK task = GetCurrentTask();
  if (!task) return 1;
  Slot* s = SlotOf(l, task);
  if (!s) return 4;
  if (s->count-- != 1) return 0;
  *s = Slot{};
  if (l.imports.isZubraV2() != 1) {
    // A version 1 runtime leaves its console window to its user.
    if (HWND console = FindWindow(kConsoleClass, "")) {
      KillTimer(console, static_cast<UINT>(console));
      DestroyWindow(console);
    }
  }
  l.imports.termTask();
  return 0;
}
