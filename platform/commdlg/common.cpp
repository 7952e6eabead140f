// COMMDLG's texts, its error state and the running of its dialogs.
#include "commdlg_internal.h"
#include "win16/resource.h"
#include "win16/strings.h"

namespace win16::commdlg {
namespace {

// The dialogs record why they failed here, and CommDlgExtendedErrorImpl hands the same value to
// the program. The file also loads and formats texts and starts a dialog from the chosen template.
// One value serves both kinds of dialog, so a new run must clear it first and a later SetError
// replaces an earlier one.
DWORD g_error = 0;

}  // namespace

std::string Text(UINT id) {
  char buffer[512] = {};
  // The zeroed buffer makes a text that fails to load come back empty.
  LoadString(Instance(), id, buffer, sizeof buffer);
  return buffer;
}

std::string Format(UINT id, const std::string& arg) {
  std::string format = Text(id);
  // The spare 16 bytes leave room for the terminating null that wsprintf writes.
  std::string out(format.size() + arg.size() + 16, '\0');
  int n = wsprintf(out.data(), format.c_str(), arg.c_str());
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

void SetError(DWORD error) { g_error = error; }
DWORD GetError() { return g_error; }
DWORD CommDlgExtendedErrorImpl() { return g_error; }

int RunDialog(HINSTANCE callerInstance, LPCSTR callerTemplate, bool useCallerTemplate,
              UINT defaultTemplate, HWND owner, DLGPROC proc, LPARAM param) {
  HINSTANCE instance = Instance();
  LPCSTR name = MAKEINTRESOURCE(defaultTemplate);
  if (useCallerTemplate) {
    if (!callerInstance) {
      SetError(CDERR_NOHINSTANCE);
      return -1;
    }
    if (!callerTemplate) {
      SetError(CDERR_NOTEMPLATE);
      return -1;
    }
    instance = callerInstance;
    name = callerTemplate;
  }
  // Looking first gives a missing template its own error, distinct from a failure of
  // DialogBoxParam.
  if (!FindResource(instance, name, RT_DIALOG)) {
    SetError(CDERR_FINDRESFAILURE);
    return -1;
  }
  int result = DialogBoxParam(instance, name, owner, proc, param);
  if (result == -1) SetError(CDERR_DIALOGFAILURE);
  return result;
}

int Box(HWND dialog, const std::string& text, UINT type) {
  char caption[128] = {};
  GetWindowText(dialog, caption, sizeof caption);
  return MessageBox(dialog, text.c_str(), caption, type);
}

}  // namespace win16::commdlg
