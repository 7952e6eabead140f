/*
 * Binds a keyboard filter library at run time and forwards the program's settings to it. Load
 * finds the file, resolves the entry points, installs the hook and only then records the module
 * handle, which is what IsLoaded tests. The setters check that handle and not their own pointers,
 * so Load accepts the library only when it has all the entry points. Unload undoes these steps in
 * an order that leaves no hook pointing into freed code.
 */
#include "shell/hotkey_library.h"

#include <cstring>

#include <foundation/stringutil.h>
#include <framework/exceptions.h>
#include <framework/resources.h>

namespace {

// Whether the file exists (the system file-open call's test).
BOOL Exists(const CString& path, OFSTRUCT* ofs) { return OpenFile(path, ofs, OF_EXIST) != HFILE_ERROR; }

}  // namespace

void CKGHotkeyLibrary::ClearEntries() {
  m_setRecordingState = nullptr;
  m_setHandlingState = nullptr;
  m_setWindowHandle = nullptr;
  m_setOldKbdHook = nullptr;
  m_setRecHotkey = nullptr;
  m_setStopHotkey = nullptr;
  m_setLogoHotkey = nullptr;
  m_setPrevHotkey = nullptr;
  m_setNextHotkey = nullptr;
  m_setClearHotkey = nullptr;
  m_setRecCtrlEnabled = nullptr;
  m_keyboardFilter = nullptr;
}

BOOL CKGHotkeyLibrary::Load() {
  if (IsLoaded()) return TRUE;
  // OpenFile fills this with the full path of the file it found, and LoadLibrary below loads
  // exactly that path.
  OFSTRUCT ofs{};
  try {
    char name[257] = {0};
    GetModuleFileName(AfxGetInstanceHandle(), name, 256);
    CString path = name;
    CEStringUtil::RemoveFileName(path);
    CEStringUtil::AddBackslash(path);
    if (!Exists(path + m_fileName, &ofs)) {
      char value[257] = {0};
      GetPrivateProfileString("Mervo Applications", "KINOGLYPH", "", value, 256, "MERVO.INI");
      // The default is empty, so a missing file, section or key ends here as well.
      if (!value[0]) return FALSE;
      // The value names the program file; arguments may follow a blank.
      if (char* blank = std::strchr(value, ' ')) *blank = 0;
      path = value;
      CEStringUtil::RemoveFileName(path);
      CEStringUtil::AddBackslash(path);
      if (!Exists(path + m_fileName, &ofs)) return FALSE;
    }
  } catch (CMemoryException* e) {
    // The framework throws exceptions by pointer, so the handler has to release the object.
    e->Delete();
    return FALSE;
  }
  HINSTANCE module = LoadLibrary(ofs.szPathName);
  // In 16-bit Windows a failed LoadLibrary returns an error code up to 32, not null, so a null
  // test would miss it.
  if (module <= HINSTANCE(32)) return FALSE;
  auto entry = [&](LPCSTR entryName) { return GetProcAddress(module, entryName); };
  m_setRecordingState = FlagFn(entry("HKSetRecordingState"));
  m_setHandlingState = FlagFn(entry("HKSetHandlingState"));
  m_setWindowHandle = win16::Proc<HWND(HWND)>(entry("HKSetWindowHandle"));
  m_setOldKbdHook = win16::Proc<HHOOK(HHOOK)>(entry("HKSetOldKbdHook"));
  m_setRecHotkey = KeyFn(entry("HKSetRecHotkey"));
  m_setStopHotkey = KeyFn(entry("HKSetStopHotkey"));
  m_setLogoHotkey = KeyFn(entry("HKSetLogoHotkey"));
  m_setClearHotkey = KeyFn(entry("HKSetClearHotkey"));
  m_setPrevHotkey = KeyFn(entry("HKSetPrevHotkey"));
  m_setNextHotkey = KeyFn(entry("HKSetNextHotkey"));
  m_setRecCtrlEnabled = FlagFn(entry("HKSetRecCtrlEnabled"));
  m_keyboardFilter = HOOKPROC(entry("HKKeyboardFilter"));
  if (!m_setRecordingState || !m_setHandlingState || !m_setWindowHandle || !m_setOldKbdHook ||
      !m_setRecHotkey || !m_setStopHotkey || !m_setLogoHotkey || !m_setClearHotkey ||
      !m_setPrevHotkey || !m_setNextHotkey || !m_setRecCtrlEnabled || !m_keyboardFilter) {
    // The pointers go before the library does, so none is left aiming into unloaded code.
    ClearEntries();
    FreeLibrary(module);
    return FALSE;
  }
  m_hook = SetWindowsHookEx(WH_KEYBOARD, m_keyboardFilter, AfxGetInstanceHandle(), 0);
  // The filter gets the handle only now because it does not exist until the hook is installed.
  m_setOldKbdHook(m_hook);
  m_hLibrary = module;
  return TRUE;
}

void CKGHotkeyLibrary::Unload() {
  if (!IsLoaded()) return;
  // The hook goes first: once the library is freed, the next key would call a filter that is no
  // longer there.
  if (m_hook) UnhookWindowsHookEx(m_hook);
  m_hook = 0;
  ClearEntries();
  FreeLibrary(m_hLibrary);
  m_hLibrary = 0;
}

BOOL CKGHotkeyLibrary::SetRecordingState(BOOL on) {
  if (!IsLoaded()) return FALSE;
  m_setRecordingState(on);
  return TRUE;
}

BOOL CKGHotkeyLibrary::SetHandlingState(BOOL on) {
  if (!IsLoaded()) return FALSE;
  m_setHandlingState(on);
  return TRUE;
}

BOOL CKGHotkeyLibrary::SetWindowHandle(HWND window) {
  if (!IsLoaded()) return FALSE;
  m_setWindowHandle(window);
  return TRUE;
}

BOOL CKGHotkeyLibrary::SetRecCtrlEnabled(BOOL on) {
  if (!IsLoaded()) return FALSE;
  m_setRecCtrlEnabled(on);
  return TRUE;
}

// Defines a key setter that returns FALSE when nothing is bound. The flag is reduced to 1 or 0, so
// an alt of 4 is passed as 1. TRUE means only that the call was made.
#define KG_HOTKEY_SETTER(Name, member)                      \
  BOOL CKGHotkeyLibrary::Name(WORD virtualKey, BOOL alt) {  \
    if (!IsLoaded()) return FALSE;                            \
    member(virtualKey, alt ? 1 : 0);                        \
    return TRUE;                                            \
  }

KG_HOTKEY_SETTER(SetRecHotkey, m_setRecHotkey)
KG_HOTKEY_SETTER(SetStopHotkey, m_setStopHotkey)
KG_HOTKEY_SETTER(SetLogoHotkey, m_setLogoHotkey)
KG_HOTKEY_SETTER(SetClearHotkey, m_setClearHotkey)
KG_HOTKEY_SETTER(SetPrevHotkey, m_setPrevHotkey)
KG_HOTKEY_SETTER(SetNextHotkey, m_setNextHotkey)
