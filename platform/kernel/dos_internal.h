// What the KERNEL's file, directory and profile code share.
#pragma once

#include <sys/stat.h>

#include <string>

#include "win16/types.h"

namespace win16::dos::detail {

// A DOS path's full DOS form and host path, or the DOS error (15 for a
// drive that is not there, 3 for a bad path).
WORD Resolve(const char* path, std::string* full, std::string* host);
// Error 3 when the folder that would hold host does not exist.
WORD ParentExists(const std::string& host);
BYTE AttributesOf(const struct stat& st);
WORD DosErrorOf(int err);
void DosDateTime(time_t t, WORD* date, WORD* time);
time_t TimeOfDos(WORD date, WORD time);
// True while some handle has the file open.
bool IsOpen(const struct stat& st);
// Sets the calling task's DOS error and returns it.
WORD Fail(WORD error);
// True while a test makes file reads fail.
bool ReadsFail();

}  // namespace win16::dos::detail
