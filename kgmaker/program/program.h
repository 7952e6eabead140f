// KGMAKER as a program of the session: its module and the task body that
// WinExec runs.
#pragma once

#include <string>

#include <win16.h>
#include <win16/module.h>

namespace kgmaker {

// The program's module: its exports and resources.
const win16::ModuleDef* ProgramModule();
// The program directory C:\KINOGLYPH of the running session: its folders
// LOGOS, CAPTIONS and MOVIES, and copies of the built modules, the logo and
// the caption background from modulesFolder (copies, because no drive
// follows a link out of its folder). Existing pictures are kept; modules
// are copied again. False when the folder cannot be made.
bool SetUpProgramDirectory(const std::string& modulesFolder);
inline constexpr char kProgramPath[] = "C:\\KINOGLYPH\\KGMAKER.EXE";

// Makes "KGMAKER" startable by WinExec in the running session.
void RegisterProgram();
// The task body: the application object for this run, the framework's
// start-up, the message loop; the exit code.
int ProgramMain(HINSTANCE instance, const char* cmdLine, int show);

}  // namespace kgmaker
