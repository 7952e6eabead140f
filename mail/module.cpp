// MRVPOST3.DLL: its start and end and its table of exports.
#include <iterator>

#include "mail.h"
#include "win16/module.h"

namespace mrvpost3 {
namespace {

// Connects the library to Windows: the start routine registers the mail window class and stores
// the instance handle, the end routine unregisters the class, and a table gives each export its
// ordinal and name. The entries for dialogs and virtual lists have small functions with fixed or
// default answers, so callers can still bind to them.
constexpr WORD kNotYet = kErrUnsupported;  // entries of the mail dialogs

// The class name and instance must match those given to RegisterClass in LibMain.
WORD WEP(int) {
  UnregisterClass("MRV1MAIL", LibraryInstance());
  return 1;
}

// Returning 0 makes Windows refuse the load. The instance is stored only once the class is
// registered.
int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &MailWindowProc;
  wc.cbWndExtra = 8;
  wc.hInstance = instance;
  wc.lpszClassName = "MRV1MAIL";
  if (!RegisterClass(&wc)) return 0;
  SetLibraryInstance(instance);
  return 1;
}

int Wep(int exitType) { return WEP(exitType); }

WORD MAILSENDDLG(MailContext*, MailLoginRecord*, MailMessage*, MailMessage**) { return kNotYet; }
// FALSE tells the dialog manager that the message was not handled.
BOOL DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
WORD MAILSENDDLGFREE(MailContext*) { return kOk; }
WORD VirtualListEntry(HWND, LPARAM) { return kNotYet; }

// Callers may bind by number, so an ordinal must keep its entry. Number 21 is left free, and
// several names share one function.
const win16::ExportDef kExports[] = {
    win16::Export(1, "WEP", &WEP),
    win16::Export(2, "MAILREGISTER", &MAILREGISTER),
    win16::Export(3, "MAILUNREGISTER", &MAILUNREGISTER),
    win16::Export(4, "MAILCHECK", &MAILCHECK),
    win16::Export(5, "MAILREAD", &MAILREAD),
    win16::Export(6, "MAILSEND", &MAILSEND),
    win16::Export(7, "MAILVERSION", &MAILVERSION),
    win16::Export(8, "MAILLOGIN", &MAILLOGIN),
    win16::Export(9, "MAILLOGOUT", &MAILLOGOUT),
    win16::Export(10, "MAILSENDDLG", &MAILSENDDLG),
    win16::Export(11, "MAILSENDDLGPROC", &DialogProc),
    win16::Export(12, "MAILROUTEOPTSDLGPROC", &DialogProc),
    win16::Export(13, "MAILSUBCLASSEDITPROC", &SubclassProc),
    win16::Export(14, "MAILLOGINDLGPROC", &DialogProc),
    win16::Export(15, "MAILSENDDLGFREE", &MAILSENDDLGFREE),
    win16::Export(16, "TABPROC", &SubclassProc),
    win16::Export(17, "VLPROC", &SubclassProc),
    win16::Export(18, "VIRTWNDPROC", &SubclassProc),
    win16::Export(19, "MAILERRORTEXT", &MAILERRORTEXT),
    win16::Export(20, "MAILLOADMAPI", &MAILLOADMAPI),
    win16::Export(22, "VP_FILLVIRTLB", &VirtualListEntry),
    win16::Export(23, "VIRTLB_REGISTERCLASS", &VirtualListEntry),
    win16::Export(24, "VIRTLB_UNREGISTERCLASS", &VirtualListEntry),
    win16::Export(25, "VIRTLB_GETLINES", &VirtualListEntry),
    win16::Export(26, "VIRTLB_GETTOPINDEX", &VirtualListEntry),
    win16::Export(27, "VIRTLB_SETTOTAL", &VirtualListEntry),
    win16::Export(28, "VIRTLB_SETTOPINDEX", &VirtualListEntry),
};

}  // namespace
}  // namespace mrvpost3

WIN16_LIBRARY(mrvpost3::kExports, &mrvpost3::LibMain, &mrvpost3::Wep)
