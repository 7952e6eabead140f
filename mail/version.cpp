// MAILVERSION: the file version of the library's own module file.
#include "mail.h"

namespace mrvpost3 {

WORD MAILVERSION(DWORD*, DWORD*) { return kErrVersion; }

}  // namespace mrvpost3
