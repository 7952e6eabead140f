// CKGHotkeyLibrary: the binding of the hot-key filter library. It finds
// the library beside the program or in the product's directory, binds its
// twelve entries, installs the filter as the system's keyboard hook and
// forwards the program's hot keys to it.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

class CKGHotkeyLibrary {
 public:
  CKGHotkeyLibrary() = default;
  ~CKGHotkeyLibrary() = default;
  CKGHotkeyLibrary(const CKGHotkeyLibrary&) = delete;
  CKGHotkeyLibrary& operator=(const CKGHotkeyLibrary&) = delete;

  // TRUE at once when loaded; FALSE when the library is missing or lacks
  // an entry, with nothing kept loaded.
  BOOL Load();
  // Removes the hook and frees the library; nothing when not loaded.
  void Unload();
  // The loaded flag is the library's handle.
  BOOL IsLoaded() const { return m_hLibrary > HINSTANCE(32); }
  const CString& GetFileName() const { return m_fileName; }

  // Set once every entry is bound, 0 otherwise.
  HINSTANCE m_hLibrary = 0;

  // Each does nothing and returns FALSE while the library is not loaded.
  BOOL SetRecordingState(BOOL on);
  BOOL SetHandlingState(BOOL on);
  BOOL SetWindowHandle(HWND window);
  BOOL SetRecHotkey(WORD virtualKey, BOOL alt);
  BOOL SetStopHotkey(WORD virtualKey, BOOL alt);
  BOOL SetLogoHotkey(WORD virtualKey, BOOL alt);
  BOOL SetClearHotkey(WORD virtualKey, BOOL alt);
  BOOL SetPrevHotkey(WORD virtualKey, BOOL alt);
  BOOL SetNextHotkey(WORD virtualKey, BOOL alt);
  BOOL SetRecCtrlEnabled(BOOL on);

 private:
  using FlagFn = win16::Proc<int(int)>;
  using KeyFn = win16::Proc<int(int, int)>;
  void ClearEntries();

  CString m_fileName = "KGKEYS01.DLL";
  HHOOK m_hook = 0;
  FlagFn m_setRecordingState;
  FlagFn m_setHandlingState;
  win16::Proc<HWND(HWND)> m_setWindowHandle;
  win16::Proc<HHOOK(HHOOK)> m_setOldKbdHook;
  KeyFn m_setRecHotkey;
  KeyFn m_setStopHotkey;
  KeyFn m_setLogoHotkey;
  KeyFn m_setPrevHotkey;
  KeyFn m_setNextHotkey;
  KeyFn m_setClearHotkey;
  FlagFn m_setRecCtrlEnabled;
  HOOKPROC m_keyboardFilter;
};
