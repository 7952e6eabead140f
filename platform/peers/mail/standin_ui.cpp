/*
 * Runs modal dialogs of two text fields and hands the typed text back to the caller. AskLogon and
 * AskAddresses fill a Fields record, and Ask publishes it through g_fields, because FieldsProc
 * gets no context argument of its own. FieldsProc loads the edit controls from the record and
 * writes them back on OK. The caller's outputs are assigned after OK, so a cancelled dialog leaves
 * them as they were.
 */
#include "standin_ui.h"

namespace win16::mail {
namespace {

struct Fields {
  std::string a, b;
  int idA, idB;
};

Fields* g_fields = nullptr;  // the dialog is modal: one at a time

BOOL FieldsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  Fields* f = g_fields;
  if (!f) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemText(dialog, f->idA, f->a.c_str());
      SetDlgItemText(dialog, f->idB, f->b.c_str());
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        // Each field is cut at 511 characters, since the size passed counts the closing NUL.
        char buf[512] = {};
        GetDlgItemText(dialog, f->idA, buf, sizeof buf);
        f->a = buf;
        GetDlgItemText(dialog, f->idB, buf, sizeof buf);
        f->b = buf;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

bool Ask(HINSTANCE module, HWND owner, int id, Fields* f) {
  // Putting the previous pointer back lets an outer dialog find its fields again after a nested
  // one.
  Fields* outer = g_fields;
  g_fields = f;
  int r = DialogBox(module, MAKEINTRESOURCE(id), owner, &FieldsProc);
  g_fields = outer;
  // A dialog that could not be created returns -1, which counts as cancelled.
  return r == IDOK;
}

}  // namespace

bool AskLogon(HINSTANCE module, HWND owner, std::string* name, std::string* password) {
  Fields f{*name, "", kLogonName, kLogonPassword};
  if (!Ask(module, owner, kLogonDialog, &f)) return false;
  *name = f.a;
  *password = f.b;
  return true;
}

bool AskAddresses(HINSTANCE module, HWND owner, std::vector<std::string>* to, std::vector<std::string>* cc) {
  Fields f{"", "", kAddressTo, kAddressCc};
  if (!Ask(module, owner, kAddressDialog, &f)) return false;
  *to = SplitNames(f.a);
  *cc = SplitNames(f.b);
  return true;
}

// "A; ,B C " gives "A" and "B C": the blank piece between the separators is dropped, inner blanks
// stay.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  std::string current;
  auto flush = [&] {
    size_t a = current.find_first_not_of(' ');
    size_t b = current.find_last_not_of(' ');
    if (a != std::string::npos) names.push_back(current.substr(a, b - a + 1));
    current.clear();
  };
  for (char c : text) {
    if (c == ';' || c == ',') flush();
    else current += c;
  }
  // The last name has no separator after it.
  flush();
  return names;
}

}  // namespace win16::mail
