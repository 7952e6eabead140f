// The sound preferences dialog: the recording format among the rows of
// the format table, one radio button each.
#include "kgsound.h"

namespace kgsound {

WORD ControlOfFormat(const SoundFormat& fmt) {
  for (const FormatRow* r = kFormatTable; r->controlId; ++r)
    if (r->rate == fmt.rate && r->channels == fmt.channels && r->bits == fmt.bits)
      return r->controlId;
  return 101;
}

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

// The dialog itself needs USER's dialog manager; until it is there the
// procedure handles nothing and the dialog does not open.
BOOL SndPrefsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) { return FALSE; }

void DoSndPrefs(HWND owner) {}

}  // namespace kgsound
