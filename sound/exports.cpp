// KGSOUND1.DLL: its table of exports.
#include <win16/module.h>

#include "kgsound.h"

namespace {

using namespace kgsound;

// Ties each ordinal and exported name to the function behind it, then registers the table together
// with the library's entry and exit functions. Ordinal 6 has no row, and the later entries keep
// their own numbers, because a caller may import by ordinal instead of by name.
const win16::ExportDef kExports[] = {
    win16::Export(1, "WEP", &Wep),
    win16::Export(2, "CANPLAYSND", &CanPlaySnd),
    win16::Export(3, "LIBMAIN", &LibMain),
    win16::Export(4, "PLAYSNDFILE", &PlaySndFile),
    win16::Export(5, "STOPSNDFILE", &StopSndFile),
    win16::Export(7, "DOSNDPREFS", &DoSndPrefs),
    win16::Export(8, "NORMALIZESAMPLERATE", &NormalizeSampleRate),
    win16::Export(9, "SNDPREFSPROC", &SndPrefsProc),
    win16::Export(10, "CONTINUESNDFILE", &ContinueSndFile),
    win16::Export(11, "UNLOADSNDTOOLKIT", &UnloadSndToolkit),
    win16::Export(12, "RECORDSNDFILE", &RecordSndFile),
    win16::Export(13, "GETSNDPOS", &GetSndPos),
    win16::Export(14, "PAUSESNDFILE", &PauseSndFile),
    win16::Export(15, "PROCESSFAVMESSAGE", &ProcessFAVMessage),
    win16::Export(16, "LOADSNDTOOLKIT", &LoadSndToolkit),
};

}  // namespace

WIN16_LIBRARY(kExports, &kgsound::LibMain, &kgsound::Wep)
