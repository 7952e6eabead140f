/*
 * Fills the global procedure pointers through which the program calls the playback, capture and
 * sound libraries. Each bind function clears its group of pointers, has the application's
 * CKGModuleLoader load the module, and lets Binder look up the names one after another. A failure
 * on the way unbinds the whole group before the user is told. Playback and capture succeed or fail
 * together, while sound has its own pair of functions and may stay unbound without that being an
 * error. A session reset hook clears the pointers and both sound flags, so the next run starts
 * unbound.
 */
#include "library_binding.h"

#include <framework/app.h>
#include <framework/cstring.h>
#include <win16/task.h>

#include "module_loader.h"
#include "resources/resource.h"
#include "shell/app.h"

StartPlayProc pfnStartPlay;
StopPlayProc pfnStopPlay;
PlayRecordProc pfnPlayRecord;
SetPlayWindowOrgProc pfnSetPlayWindowOrg;
PlayPaintProc pfnPlayBeginPaint;
PlayPaintProc pfnPlayEndPaint;

StartRecordProc pfnStartRecord;
StopRecordProc pfnStopRecord;
ScreenShotProc pfnScreenShot;
FlushAlwaysProc pfnResetFlushAlways;
FlushAlwaysProc pfnSetFlushAlways;

LoadSndToolkitProc pfnLoadSndToolkit;
UnloadSndToolkitProc pfnUnloadSndToolkit;
RecordSndFileProc pfnRecordSndFile;
PlaySndFileProc pfnPlaySndFile;
SoundCommandProc pfnPauseSndFile;
SoundCommandProc pfnContinueSndFile;
SoundCommandProc pfnStopSndFile;
ProcessFAVMessageProc pfnProcessFAVMessage;
DoSndPrefsProc pfnDoSndPrefs;
CanPlaySndProc pfnCanPlaySnd;

WORD soundBound = FALSE;
WORD soundBusy = FALSE;

namespace {

void ClearPlaybackAndCapture() {
  pfnStartPlay = nullptr;
  pfnStopPlay = nullptr;
  pfnPlayRecord = nullptr;
  pfnSetPlayWindowOrg = nullptr;
  pfnPlayBeginPaint = nullptr;
  pfnPlayEndPaint = nullptr;
  pfnStartRecord = nullptr;
  pfnStopRecord = nullptr;
  pfnScreenShot = nullptr;
  pfnResetFlushAlways = nullptr;
  pfnSetFlushAlways = nullptr;
}

void ClearSound() {
  pfnLoadSndToolkit = nullptr;
  pfnUnloadSndToolkit = nullptr;
  pfnRecordSndFile = nullptr;
  pfnPlaySndFile = nullptr;
  pfnPauseSndFile = nullptr;
  pfnContinueSndFile = nullptr;
  pfnStopSndFile = nullptr;
  pfnProcessFAVMessage = nullptr;
  pfnDoSndPrefs = nullptr;
  pfnCanPlaySnd = nullptr;
}

// A session is one run of the program: what it bound ends with it.
void ForgetBindings() {
  ClearPlaybackAndCapture();
  ClearSound();
  soundBound = FALSE;
  soundBusy = FALSE;
}

// Exists only for its initializer, which registers the hook during static initialization, before
// any binding can happen.
[[maybe_unused]] const bool kResetAtSessionEnd = [] {
  win16::kernel::AddSessionResetHook(&ForgetBindings);
  return true;
}();

CKGModuleLoader* Loader() {
  CKGApp* app = GetKGApp();
  return app ? app->GetModuleLoader() : nullptr;
}

// Binds the names in order; the first that is missing ends the binding.
class Binder {
 public:
  // The null test comes first, so a missing loader simply counts as a failed load. Handles at or
  // below 32 are Win16 error codes.
  Binder(CKGModuleLoader* loader, int module)
      : m_loader(loader), m_module(module), m_ok(loader && loader->LoadModule(module, TRUE) > 32) {}
  // Returning *this lets the lookups be chained. If "STOPPLAY" were missing, pfnStartPlay would
  // stay set, pfnStopPlay would become null and the later entries would not be touched, so callers
  // clear the group beforehand and unbind it on failure.
  template <class P>
  Binder& operator()(P& entry, LPCSTR name) {
    if (m_ok) {
      entry = P(m_loader->GetProcByName(m_module, name));
      m_ok = bool(entry);
    }
    return *this;
  }
  bool ok() const { return m_ok; }

 private:
  CKGModuleLoader* m_loader;
  int m_module;
  bool m_ok;
};

// Without a loader only the bare file name from the table can be shown. The path points into the
// loader's own buffer, so it is used at once.
void ShowBindingFailure(CKGModuleLoader* loader, int module) {
  LPCSTR path = loader ? loader->GetModulePath(module) : GetModuleTableFileName(module);
  CString text, reinstall;
  AfxFormatString1(text, IDS_CANNOT_LOAD_LIBRARY, path);
  reinstall.LoadString(IDS_FILE_MISSING_OR_DAMAGED);
  AfxMessageBox(text + reinstall, MB_OK | MB_ICONSTOP);
}

}  // namespace

BOOL BindPlaybackAndCaptureLibraries() {
  ClearPlaybackAndCapture();
  CKGModuleLoader* loader = Loader();
  int failed = MODULE_PLAYBACK;
  bool ok = Binder(loader, MODULE_PLAYBACK)(pfnStartPlay, "STARTPLAY")(pfnStopPlay, "STOPPLAY")(
                pfnPlayRecord, "PLAYRECORD")(pfnSetPlayWindowOrg, "SETPLAYWINDOWORG")(
                pfnPlayBeginPaint, "PLAYBEGINPAINT")(pfnPlayEndPaint, "PLAYENDPAINT")
                .ok();
  if (ok) {
    failed = MODULE_CAPTURE;
    ok = Binder(loader, MODULE_CAPTURE)(pfnStartRecord, "StartRecord")(pfnStopRecord, "StopRecord")(
             pfnScreenShot, "ScreenShot")(pfnResetFlushAlways, "RESETFLUSHALWAYS")(
             pfnSetFlushAlways, "SETFLUSHALWAYS")
             .ok();
  }
  if (ok) return TRUE;
  // Unbinding comes before the message box, which dispatches messages while it is open: code
  // running then finds null pointers, not half a set.
  UnbindPlaybackAndCaptureLibraries();
  ShowBindingFailure(loader, failed);
  return FALSE;
}

BOOL BindSoundLibrary() {
  soundBound = FALSE;
  ClearSound();
  // This success leaves soundBound FALSE and the pointers null, so the return value alone does not
  // tell whether sound can be called.
  if (waveInGetNumDevs() == 0 && waveOutGetNumDevs() == 0) return TRUE;  // runs without sound
  CKGModuleLoader* loader = Loader();
  bool ok = Binder(loader, MODULE_SOUND)(pfnLoadSndToolkit, "LoadSndToolkit")(
                pfnUnloadSndToolkit, "UnloadSndToolkit")(pfnRecordSndFile, "RecordSndFile")(
                pfnPlaySndFile, "PlaySndFile")(pfnPauseSndFile, "PauseSndFile")(
                pfnContinueSndFile, "ContinueSndFile")(pfnStopSndFile, "StopSndFile")(
                pfnProcessFAVMessage, "ProcessFAVMessage")(pfnDoSndPrefs, "DoSndPrefs")(
                pfnCanPlaySnd, "CanPlaySnd")
                .ok();
  // soundBound is set only after the toolkit has loaded. If loading fails, UnbindSoundLibrary
  // therefore frees the module without unloading a toolkit that never started.
  if (ok && pfnLoadSndToolkit()) {
    soundBound = TRUE;
    return TRUE;
  }
  UnbindSoundLibrary();
  ShowBindingFailure(loader, MODULE_SOUND);
  return FALSE;
}

void UnbindSoundLibrary() {
  if (!IsModuleLoaded(MODULE_SOUND)) return;
  // The toolkit's unload routine lies inside the library, so it must run before the pointers are
  // cleared and the module is freed.
  if (soundBound && pfnUnloadSndToolkit) pfnUnloadSndToolkit();
  ClearSound();
  if (CKGModuleLoader* loader = Loader()) loader->FreeModule(MODULE_SOUND);
  soundBound = FALSE;
}

void UnbindPlaybackAndCaptureLibraries() {
  ClearPlaybackAndCapture();
  if (CKGModuleLoader* loader = Loader()) {
    loader->FreeModule(MODULE_PLAYBACK);
    loader->FreeModule(MODULE_CAPTURE);
  }
}
