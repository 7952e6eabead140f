// The screen recording's stop and the capture flush the play loop pulses
// while a recording runs along with playback.
#pragma once

#include <win16.h>

class CKGMovieSession;

// Ends the recording of the session and completes its movie file.
BOOL FinishRecordingFile(CKGMovieSession& session);
// Makes the capture library deliver what it has buffered.
void PulseCaptureFlush();
