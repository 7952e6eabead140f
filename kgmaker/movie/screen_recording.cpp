#include "screen_recording.h"

#include "library_binding.h"

BOOL FinishRecordingFile(CKGMovieSession&) { return TRUE; }

void PulseCaptureFlush() {
  if (pfnSetFlushAlways) pfnSetFlushAlways();
  if (pfnResetFlushAlways) pfnResetFlushAlways();
}
