// KGSETUP as a program of the session: its module (resources, no exports)
// and the task body WinExec runs.
#pragma once

#include <win16.h>

namespace setup {

// Makes "KGSETUP" startable by WinExec in the running session.
void RegisterProgram();
// The task body: the application object for this run, the framework's
// start-up, the message loop.
int ProgramMain(HINSTANCE instance, const char* cmdLine, int show);

}  // namespace setup
