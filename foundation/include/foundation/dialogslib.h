// CEDialogsLibrary: the optional binding of the maker's common-dialogs
// library MRVDIALG. When bound it gives dialog windows extra options and
// a route for their Help button; when it is missing, or any of its five
// entries is, every operation does nothing and the program runs as well.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

class CEDialogsLibrary {
 public:
  // The library's entries as the program calls them.
  using RegisterProc = win16::Proc<BOOL(HINSTANCE)>;
  using UnregisterProc = win16::Proc<void()>;
  using SetOptionsProc = win16::Proc<DWORD(HWND, DWORD)>;
  using GetOptionsProc = win16::Proc<DWORD(HWND)>;
  using SetWindowHelpMessageProc = win16::Proc<BOOL(HWND, UINT, WPARAM, LPARAM)>;

  // The options bits SetWindowOptions sets or clears.
  static constexpr WORD kWindowOptions = 0x30;
  // The command the library sends when a dialog's Help button is pressed.
  static constexpr UINT kHelpCommand = 2000;

  CEDialogsLibrary();
  ~CEDialogsLibrary() = default;  // does not unload: the application does
  CEDialogsLibrary(const CEDialogsLibrary&) = delete;
  CEDialogsLibrary& operator=(const CEDialogsLibrary&) = delete;

  // Looks beside the program, then (with the flag) where MERVO.INI says
  // and on the usual search path.
  void Load(BOOL searchProfile);
  void Unload();
  BOOL IsLoaded() const { return m_bLoaded; }
  void SetWindowOptions(HWND window, BOOL on);
  // Every dialog calls this while it initialises, with WM_COMMAND and 2000.
  void SetWindowHelpMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam = 0);

 private:
  void ClearEntries();

  CString m_section;      // "Mervo Dialogs"
  CString m_key;          // "Program Path"
  CString m_profileFile;  // "MERVO.INI"
  CString m_fileName;     // "MRVDIALG.DLL"
  HINSTANCE m_hLibrary = 0;
  BOOL m_bLoaded = FALSE;
  RegisterProc m_pfnRegister;
  UnregisterProc m_pfnUnregister;
  SetOptionsProc m_pfnSetOptions;
  GetOptionsProc m_pfnGetOptions;
  SetWindowHelpMessageProc m_pfnSetWindowHelpMessage;
};
