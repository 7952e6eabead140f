#include "library_binding.h"

StartPlayProc pfnStartPlay;
StopPlayProc pfnStopPlay;
PlayRecordProc pfnPlayRecord;
SetPlayWindowOrgProc pfnSetPlayWindowOrg;
PlayPaintProc pfnPlayBeginPaint;
PlayPaintProc pfnPlayEndPaint;
FlushAlwaysProc pfnResetFlushAlways;
FlushAlwaysProc pfnSetFlushAlways;
