// What COMMDLG's dialogs share: the module, its texts, the error of the
// last dialog, and the binding of a dialog window to its record.
#pragma once

#include <map>
#include <string>

#include "win16/commdlg.h"
#include "win16/dialogs.h"

namespace win16::commdlg {

// COMMDLG's module (its templates and texts).
HINSTANCE Instance();
std::string Text(UINT id);
// wsprintf of one of COMMDLG's texts with one string argument.
std::string Format(UINT id, const std::string& arg);

void SetError(DWORD error);
DWORD GetError();

// Runs a dialog from the caller's template or COMMDLG's own one; -1 when
// the template cannot be found (the error is set).
int RunDialog(HINSTANCE callerInstance, LPCSTR callerTemplate, bool useCallerTemplate,
              UINT defaultTemplate, HWND owner, DLGPROC proc, LPARAM param);

// A message box over the dialog, titled with the dialog's caption.
int Box(HWND dialog, const std::string& text, UINT type);

// Records of the open dialogs by window. A record is bound at the first
// message its window sees, before WM_INITDIALOG.
template <class T>
class Binding {
 public:
  void Expect(T* record) { pending_ = record; }
  T* Of(HWND hwnd) {
    auto it = bound_.find(hwnd);
    if (it != bound_.end()) return it->second;
    if (!pending_) return nullptr;
    T* r = pending_;
    pending_ = nullptr;
    bound_[hwnd] = r;
    return r;
  }
  void Forget(HWND hwnd) { bound_.erase(hwnd); }

 private:
  T* pending_ = nullptr;
  std::map<HWND, T*> bound_;
};

BOOL GetOpenFileNameImpl(OPENFILENAME* ofn);
BOOL GetSaveFileNameImpl(OPENFILENAME* ofn);
BOOL ChooseFontImpl(CHOOSEFONT* cf);
DWORD CommDlgExtendedErrorImpl();

}  // namespace win16::commdlg
