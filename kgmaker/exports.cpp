// KGMAKER's exports, in ordinal order: the window procedures and callbacks
// the system and the libraries reach by name.
#include <win16/module.h>

#include "picture_clip.h"
#include "program/program.h"
#include "screen_recording.h"
#include "shell/plainwindow.h"

extern "C" const win16::ResourceTable win16_resources_KGMAKER;

namespace {

const win16::ExportDef kExports[] = {
    win16::Export(1, "DEFAULT", &DEFAULT),
    win16::Export(2, "CALLME", &CALLME),
    win16::Export(3, "PROCENUMWIN", &PROCENUMWIN),
    win16::Export(7, "READDATA", &READDATA),
};

const win16::ModuleDef kModule{"KGMAKER", kExports, sizeof kExports / sizeof kExports[0],
                               &win16_resources_KGMAKER, nullptr, nullptr, true};

}  // namespace

namespace kgmaker {

const win16::ModuleDef* ProgramModule() { return &kModule; }

}  // namespace kgmaker
