// A stand-in for the sound library that starts every sound and never
// reports its end, tracing the calls it gets. Built in variants: one
// lacking CANPLAYSND, one whose LOADSNDTOOLKIT fails.
#include <string>

#include <win16.h>
#include <win16/module.h>

#include "sound/kgsound1.h"

namespace {

std::string* trace = nullptr;
UINT loadErrorMode = 0;

void Note(const std::string& call) {
  if (trace) *trace += call + "\n";
}

int LibMain(HINSTANCE, WORD, WORD, LPSTR) {
  // What the loader set around LoadLibrary; asking changes it, so put it back.
  loadErrorMode = SetErrorMode(0);
  SetErrorMode(loadErrorMode);
  return 1;
}

BOOL LoadSndToolkit() {
  Note("LoadSndToolkit");
#ifdef FAKESOUND_LOAD_FAILS
  return 0;
#else
  return 1;
#endif
}
void UnloadSndToolkit() { Note("UnloadSndToolkit"); }
WORD RecordSndFile(LPCSTR, SoundFormat*, HWND) {
  Note("RecordSndFile");
  return 0;
}
WORD PlaySndFile(LPCSTR, DWORD, DWORD, SoundFormat, HWND, FARPROC, DWORD) {
  Note("PlaySndFile");
  return 0;
}
void PauseSndFile() { Note("PauseSndFile"); }
void ContinueSndFile() { Note("ContinueSndFile"); }
void StopSndFile() { Note("StopSndFile"); }
WORD ProcessFAVMessage(UINT, WPARAM, LPARAM) { return 1; }
void DoSndPrefs(HWND) {}
[[maybe_unused]] BOOL CanPlaySnd(SoundFormat*) { return TRUE; }

void SetTrace(std::string* to) { trace = to; }
UINT GetLoadErrorMode() { return loadErrorMode; }

const win16::ExportDef kExports[] = {
    win16::Export(1, "WEP", +[](int) { return 1; }),
#ifndef FAKESOUND_WITHOUT_CANPLAYSND
    win16::Export(2, "CANPLAYSND", &CanPlaySnd),
#endif
    win16::Export(3, "LIBMAIN", &LibMain),
    win16::Export(4, "PLAYSNDFILE", &PlaySndFile),
    win16::Export(5, "STOPSNDFILE", &StopSndFile),
    win16::Export(7, "DOSNDPREFS", &DoSndPrefs),
    win16::Export(10, "CONTINUESNDFILE", &ContinueSndFile),
    win16::Export(11, "UNLOADSNDTOOLKIT", &UnloadSndToolkit),
    win16::Export(12, "RECORDSNDFILE", &RecordSndFile),
    win16::Export(14, "PAUSESNDFILE", &PauseSndFile),
    win16::Export(15, "PROCESSFAVMESSAGE", &ProcessFAVMessage),
    win16::Export(16, "LOADSNDTOOLKIT", &LoadSndToolkit),
    win16::Export(100, "FAKESETTRACE", &SetTrace),
    win16::Export(101, "FAKELOADERRORMODE", &GetLoadErrorMode),
};

}  // namespace

WIN16_LIBRARY(kExports, &LibMain, nullptr)
