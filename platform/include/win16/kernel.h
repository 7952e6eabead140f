// KERNEL: memory, selectors and code entries, modules, tasks, the clock.
#pragma once

#include "proc.h"
#include "types.h"

namespace win16 {
struct ModuleDef;
}

// ---- Global memory -------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);  // 0 on success, the handle on failure
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
DWORD GlobalHandle(UINT selector);  // low word handle, high word selector
DWORD GlobalCompact(DWORD minFree);
HGLOBAL GlobalDiscard(HGLOBAL mem);
#define GlobalPtrHandle(lp) ((HGLOBAL)LOWORD(GlobalHandle(SELECTOROF(lp))))
#define GlobalAllocPtr(flags, cb) (GlobalLock(GlobalAlloc((flags), (cb))))
#define GlobalFreePtr(lp) (GlobalUnlockPtr(lp), (BOOL)GlobalFree(GlobalPtrHandle(lp)))
#define GlobalUnlockPtr(lp) GlobalUnlock(GlobalPtrHandle(lp))

// ---- Local memory (a module's local heap) ---------------------------------
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
HLOCAL LocalFree(HLOCAL mem);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
UINT LocalSize(HLOCAL mem);

// ---- Selectors and far pointers -------------------------------------------
// A native pointer inside a global block or a selector's segment has a
// selector and an offset, as on Windows 3.1.
WORD SELECTOROF(const void* p);
WORD OFFSETOF(const void* p);
void* MAKELP(WORD selector, WORD offset);

HGLOBAL GetCodeHandle(FARPROC proc);
HGLOBAL LockSegment(UINT segment);
void UnlockSegment(UINT segment);
UINT AllocSelector(UINT selector);
UINT PrestoChangoSelector(UINT source, UINT destination);
UINT FreeSelector(UINT selector);

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
template <class Sig>
inline win16::Proc<Sig> MakeProcInstance(win16::Proc<Sig> proc, HINSTANCE instance) {
  return win16::Proc<Sig>(MakeProcInstance(FARPROC(proc), instance));
}
template <class R, class... A>
inline win16::Proc<R(A...)> MakeProcInstance(R (*fn)(A...), HINSTANCE instance) {
  return MakeProcInstance(win16::Proc<R(A...)>(fn), instance);
}

namespace win16::kernel {
// The far-address registry: a native data pointer squeezed into 32 bits
// (a window property, a DWORD field) and back.
DWORD FarAddressOf(const void* p);
void* PointerFromFarAddress(DWORD address);
void ForgetFarAddress(const void* p);
}  // namespace win16::kernel

// ---- Modules ------------------------------------------------------------
HINSTANCE LoadLibrary(LPCSTR path);
void FreeLibrary(HINSTANCE module);
FARPROC GetProcAddress(HINSTANCE module, LPCSTR name);  // MAKEINTRESOURCE(ordinal) too
HMODULE GetModuleHandle(LPCSTR name);
int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size);
int GetModuleUsage(HINSTANCE module);
HINSTANCE WinExec(LPCSTR cmdLine, UINT show);

namespace win16::kernel {
struct ModuleInfo;
// Registers a module that is part of this process (a system module, or the
// program the host starts); returns its handle.
HINSTANCE RegisterModule(const ::win16::ModuleDef* def, const char* dosPath);
// The module the handle names, or null.
const ::win16::ModuleDef* ModuleDefOf(HINSTANCE module);
// A module built into this process under the given file name
// ("GDI.EXE"): registered now, before any session, and never unloaded.
HINSTANCE AddSystemModule(const ::win16::ModuleDef* def, const char* fileName);
}  // namespace win16::kernel

// ---- Tasks ---------------------------------------------------------------
HTASK GetCurrentTask();
void Yield();
BOOL DirectedYield(HTASK task);
BOOL IsTask(HTASK task);
UINT GetNumTasks();
WORD GetCurrentPDB();
void PostEvent(HTASK task);
BOOL WaitEvent(HTASK task);  // task 0: the current task

// ---- Stacks --------------------------------------------------------------
// A library that runs on a stack of its own switches to it and back. The
// switch is recorded; native code stays on its own stack.
void SwitchStackTo(UINT stackSegment, UINT stackPointer, UINT stackLimit);
void SwitchStackBack();

namespace win16::kernel {
struct StackSwitchLog {
  DWORD switches = 0;      // SwitchStackTo calls
  DWORD switchesBack = 0;  // SwitchStackBack calls
  int depth = 0;           // switches not switched back yet
  UINT segment = 0, pointer = 0, limit = 0;  // the last stack switched to
};
StackSwitchLog GetStackSwitchLog();
}  // namespace win16::kernel

// ---- Clock, version and flags --------------------------------------------
DWORD GetTickCount();
DWORD GetCurrentTime();
DWORD GetVersion();
DWORD GetWinFlags();
#define WF_PMODE 0x0001
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_ENHANCED 0x0020
#define WF_80x87 0x0400

#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000
UINT SetErrorMode(UINT mode);

void FatalExit(int code);
void FatalAppExit(UINT action, LPCSTR message);
void DebugBreak();
void OutputDebugString(LPCSTR text);
