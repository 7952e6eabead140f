// The screen recording: the recorder session's new movie file, the capture
// library's client that stamps and buffers every chunk it delivers, the
// microphone stretches recorded along, and the stop that completes the
// file with its clip header, sound, info record and directory.
#pragma once

#include <win16.h>

#include "clip_format.h"

class CKGMovieSession;
class CKGSoundRecorder;

// Posted to the "Panel" window when the record stream could not be written:
// the recording is stopped from the message loop and the error reported.
constexpr UINT WM_RECORDING_WRITE_FAILED = WM_USER + 2;
// The longest chunk the capture library delivers, its length word included.
constexpr WORD kMaxCaptureChunk = 5622;
// How long the stop waits for the sound library to report the end of the
// microphone recording.
constexpr DWORD kSoundDoneWaitLimit = 10000;

BOOL StartScreenRecordingSession(HINSTANCE instance, CKGMovieSession& session);
void PrepareScreenRecording(CKGMovieSession& session);
BOOL StartScreenCapture(HINSTANCE instance);
void InitPictureClipHeader(kg::movie::PictureClipHeader& header);

// The capture library's write procedure: stamps each chunk with the tick
// count and buffers it, appending the buffer to the file when full.
void CALLME(LPVOID clientData, LPBYTE chunk, WORD length, WORD flag);
// Repaints one window; used to repaint every window before a capture.
BOOL PROCENUMWIN(HWND hwnd, LPARAM lParam);

void FlushRecordBuffer();
// Makes the capture library deliver what it has buffered.
void PulseCaptureFlush();

// Ends the recording of the session and completes its movie file.
BOOL FinishRecordingFile(CKGMovieSession& session);
void StopScreenCapture(CKGMovieSession& session);

// TRUE while a stop runs (it may be waiting for the sound).
BOOL IsRecordingStopping();
// TRUE once a part of the record stream could not be written.
BOOL IsRecordingWriteFailed();
// The microphone stretch being recorded, or null.
CKGSoundRecorder* GetCurrentSoundRecorder();
void SetCurrentSoundRecorder(CKGSoundRecorder* recorder);
// The record mode the running recording was started in.
WORD GetRecordingMode();
// Stops the recording whose stream could not be written and reports it.
void OnRecordingWriteFailed();
