// KGCAPTR1's exports, in ordinal order.
#include <win16/module.h>

#include "capture_library.h"
#include "exports.h"

namespace {

const win16::ExportDef kExports[] = {
    win16::Export(1, "STARTRECORD", &StartRecord),
    win16::Export(2, "STOPRECORD", &StopRecord),
    win16::Export(4, "PERIODIC", &Periodic),
    win16::Export(9, "WEP", &CaptureWep),
    win16::Export(10, "FILTERFUNC1", &FilterFunc1),
    win16::Export(11, "FILTERFUNC2", &FilterFunc2),
    win16::Export(12, "FILTERFUNC3", &FilterFunc3),
    win16::Export(13, "TIMERPROC", &CaptureTimerProc),
    win16::Export(14, "GETEVENTPROCS", &GetEventProcs),
    win16::Export(15, "LIBMAIN", &CaptureLibMain),
    win16::Export(17, "CONTROLINIT", &ControlInit),
    win16::Export(18, "CONTROLUNINIT", &ControlUninit),
    win16::Export(19, "RELEASEEVENTPROCS", &ReleaseEventProcs),
    win16::Export(21, "SETCURSORRECORD", &SetCursorRecord),
    win16::Export(23, "CHECKBROADCAST", &CheckBroadcast),
    win16::Export(24, "SETFLUSHALWAYS", &SetFlushAlways),
    win16::Export(25, "RESETFLUSHALWAYS", &ResetFlushAlways),
};

}  // namespace

WIN16_LIBRARY(kExports, &CaptureLibMain, &CaptureWep)
