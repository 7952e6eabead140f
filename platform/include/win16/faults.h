// Faults a test can inject into the kernel, and counters it can read.
#pragma once

#include <functional>

#include "types.h"

namespace win16::faults {

// GlobalAlloc and GlobalReAlloc fail while the predicate says so (it sees
// the size asked for). An empty function lets every allocation succeed.
void SetGlobalAllocFailure(std::function<bool(DWORD bytes)> fail);
// Fails the n-th allocation from now on (1 = the next one), only that one.
void FailNthGlobalAlloc(int n);
// MakeProcInstance returns null while set.
void SetMakeProcInstanceFailure(bool fail);
// Global blocks allocated and not yet freed.
size_t LiveGlobalBlocks();

// File writes (_lwrite, _hwrite) fail once the drive would hold more than
// this many bytes written by the session; 0 turns the limit off.
void SetWriteLimit(DWORD bytes);
// File reads (_lread, _hread, profile files) fail with a read fault while set.
void SetReadFailure(bool fail);
// GetProcAddress does not find this export of the module (module name as
// GetModuleHandle takes it, "DISPLAY"), by name or by ordinal, until the
// session ends.
void HideExport(const char* moduleName, const char* exportName);
void ShowAllExports();
// LoadLibrary of this file name ("USER.EXE"), with or without a path, fails
// as if the file were missing until the session ends; null allows all again.
void RefuseLoad(const char* fileName);
// Free space reported for every drive; 0 means the host's real figure.
void SetFreeDiskSpace(DWORD bytes);
// Record locks fail with DOS error 1, as without file-sharing support.
void SetFileSharingAbsent(bool absent);
// Making this directory current fails (as if it had gone) until the session
// ends or the call is repeated with "" or null.
void SetDirectoryChangeFailure(const char* dosPath);

// CreateDC of the display fails while set (until the session ends).
void SetCreateDCFailure(bool fail);
}  // namespace win16::faults
