// MRVDIALG: a stand-in for the maker's common-dialogs library. It keeps
// the options of each window and the help message a window asked for, and
// writes every call to a trace that a test hands in. Built with
// MRVDIALG_WITHOUT_GETOPTIONS it lacks one entry, as a damaged copy would.
#include <map>
#include <string>

#include <win16.h>
#include <win16/module.h>

namespace {

struct HelpMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

HINSTANCE registered = 0;
DWORD defaultOptions = 0;
std::map<HWND, DWORD> options;
std::map<HWND, HelpMessage> helpMessages;
// Lives in the test, so it outlasts the library.
std::string* trace = nullptr;

void Trace(const std::string& line) {
  if (trace) *trace += line + "\n";
}

std::string Hex(DWORD v) {
  char s[16];
  wsprintf(s, "%lX", v);
  return s;
}

BOOL MervoDialogRegister(HINSTANCE program) {
  registered = program;
  Trace("Register " + Hex(program));
  return TRUE;
}

void MervoDialogUnregister() {
  Trace("Unregister");
  registered = 0;
  options.clear();
  helpMessages.clear();
}

// Window 0 sets the options every window starts with.
DWORD MervoDialogSetOptions(HWND window, DWORD value) {
  Trace("SetOptions " + Hex(window) + " " + Hex(value));
  DWORD& slot = window ? options.try_emplace(window, defaultOptions).first->second : defaultOptions;
  DWORD previous = slot;
  slot = value;
  return previous;
}

[[maybe_unused]] DWORD MervoDialogGetOptions(HWND window) {
  auto it = options.find(window);
  DWORD value = it != options.end() ? it->second : defaultOptions;
  Trace("GetOptions " + Hex(window) + " = " + Hex(value));
  return value;
}

// Kept for the window's Help button: pressing it sends this message.
BOOL MervoDialogSetWindowHelpMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Trace("SetWindowHelpMessage " + Hex(window) + " " + Hex(message) + " " + Hex(wParam) + " " +
        Hex(static_cast<DWORD>(lParam)));
  helpMessages[window] = HelpMessage{message, wParam, lParam};
  return TRUE;
}

// For tests: where the trace goes, and the Help button of a window pressed.
void MervoDialogSetTrace(std::string* to) { trace = to; }

BOOL MervoDialogPressHelp(HWND window) {
  auto it = helpMessages.find(window);
  if (it == helpMessages.end() || !IsWindow(window)) return FALSE;
  SendMessage(window, it->second.message, it->second.wParam, it->second.lParam);
  return TRUE;
}

int LibMain(HINSTANCE, WORD, WORD, LPSTR) {
  registered = 0;
  defaultOptions = 0;
  options.clear();
  helpMessages.clear();
  return 1;
}

const win16::ExportDef kExports[] = {
    win16::Export(1, "MERVODIALOGREGISTER", &MervoDialogRegister),
    win16::Export(2, "MERVODIALOGUNREGISTER", &MervoDialogUnregister),
    win16::Export(3, "MERVODIALOGSETOPTIONS", &MervoDialogSetOptions),
#ifndef MRVDIALG_WITHOUT_GETOPTIONS
    win16::Export(4, "MERVODIALOGGETOPTIONS", &MervoDialogGetOptions),
#endif
    win16::Export(5, "MERVODIALOGSETWINDOWHELPMESSAGE", &MervoDialogSetWindowHelpMessage),
    win16::Export(100, "MERVODIALOGSETTRACE", &MervoDialogSetTrace),
    win16::Export(101, "MERVODIALOGPRESSHELP", &MervoDialogPressHelp),
};

}  // namespace

WIN16_LIBRARY(kExports, &LibMain, nullptr)
