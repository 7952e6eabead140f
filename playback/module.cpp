// KGRENDR1's exports, in ordinal order.
#include <win16/module.h>

#include "playback_state.h"

namespace {

// Importers may bind by ordinal, so each number must stay with its function. The numbers have
// gaps, such as 1 to 5, which must not be closed up.
const win16::ExportDef kExports[] = {
    win16::Export(1, "LIBMAIN", &PlaybackLibMain),
    win16::Export(5, "STARTPLAY", &StartPlay),
    win16::Export(6, "STOPPLAY", &StopPlay),
    win16::Export(7, "PBSETCURSORPOS", &PbSetCursorPos),
    win16::Export(8, "PLAYRECORD", &PlayRecord),
    win16::Export(9, "WEP", &PlaybackWep),
    win16::Export(15, "PLAYBEGINPAINT", &PlayBeginPaint),
    win16::Export(16, "PLAYENDPAINT", &PlayEndPaint),
    win16::Export(19, "PLAYCONTROLRECORD", &PlayControlRecord),
    win16::Export(20, "SETPLAYWINDOWORG", &SetPlayWindowOrg),
    win16::Export(22, "PLAYWNDPROC", &PlayWndProc),
};

}  // namespace

// Start-up and exit functions are passed here besides being exported.
WIN16_LIBRARY(kExports, &PlaybackLibMain, &PlaybackWep)
