// The sound preferences dialog: the recording format among the rows of
// the format table, one radio button each.
#include "kgsound.h"

namespace kgsound {
namespace {

// Lets the user pick the recording format held in Lib().current. DoSndPrefs runs the modal dialog
// and SndPrefsProc handles its messages: at the start it enables the rows found in inFormats and
// checks the current one, and OK hands the checked button to ChooseFormat. These two limits must
// span every control id in the format table.
constexpr WORD kFirstControl = 101;
constexpr WORD kLastControl = 112;

}  // namespace

WORD ControlOfFormat(const SoundFormat& fmt) {
  for (const FormatRow* r = kFormatTable; r->controlId; ++r)
    if (r->rate == fmt.rate && r->channels == fmt.channels && r->bits == fmt.bits)
      return r->controlId;
  return 101;
}

// Tests the row's own bit only, so an 8-bit row stays disabled when the devices offer just the
// 16-bit format of that rate.
bool ControlEnabled(WORD controlId) {
  for (const FormatRow* r = kFormatTable; r->controlId; ++r)
    if (r->controlId == controlId) return (Lib().inFormats & r->waveFormat) != 0;
  return false;
}

void ChooseFormat(WORD controlId) {
  for (const FormatRow* r = kFormatTable; r->controlId; ++r) {
    if (r->controlId != controlId) continue;
    SoundFormat& f = Lib().current;
    f.rate = r->rate;
    f.channels = r->channels;
    f.bits = r->bits;  // the compression stays as it is
    return;
  }
}

BOOL SndPrefsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetFocus(GetDlgItem(dialog, IDOK));
      for (const FormatRow* r = kFormatTable; r->controlId; ++r)
        EnableWindow(GetDlgItem(dialog, r->controlId), ControlEnabled(r->controlId));
      CheckRadioButton(dialog, kFirstControl, kLastControl, ControlOfFormat(Lib().current));
      // FALSE tells the dialog manager to keep the focus set above on the OK button.
      return FALSE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        // If no button is checked, the loop ends without a call and the current format stays.
        for (WORD id = kFirstControl; id <= kLastControl; ++id) {
          if (IsDlgButtonChecked(dialog, id)) {
            ChooseFormat(id);
            break;
          }
        }
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void DoSndPrefs(HWND owner) {
  HINSTANCE instance = Lib().instance;
  DLGPROC proc = MakeProcInstance(DLGPROC(&SndPrefsProc), instance);
  if (!proc) return;
  DialogBox(instance, "SNDPREFS", owner, proc);
  // DialogBox returns only after the dialog has closed, so the procedure instance is no longer in
  // use here.
  FreeProcInstance(proc);
}

}  // namespace kgsound
