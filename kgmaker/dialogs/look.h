// What the notice, help and bitmap dialogs share of their look: whether
// the common-dialogs library draws their frames, the fonts they make from
// the string table, and the frames they draw themselves without it.
#pragma once

#include <memory>

#include <framework/gdiobjects.h>
#include <framework/window.h>
#include <win16.h>

namespace kgdialogs {

// TRUE when the program's common-dialogs library is bound.
BOOL DialogsLibraryBound();

// The face, height and other creation values of a dialog font, the larger
// height chosen when the caption buttons are taller than the threshold.
struct FontSpec {
  UINT largeFace;
  UINT smallFace;
  UINT largeHeight;
  UINT smallHeight;
  int weight;
  BYTE italic;
  BYTE outPrecision;
  BYTE clipPrecision;
  BYTE quality;
  BYTE pitchAndFamily;
};
// The title screen's and About box's text.
extern const FontSpec kTitleFont;
// The explanatory texts of notices and hints.
extern const FontSpec kNoticeFont;
// The texts of the quick-help dialogs.
extern const FontSpec kHelpFont;

// Null when the font cannot be made.
std::unique_ptr<CFont> MakeDialogFont(const FontSpec& spec, int threshold);
// Gives the font to the listed controls of the dialog that exist.
void SetFontOf(CWnd* dialog, CFont* font, const int* ids, int count);

// Without the library: hides the frame control (no repaint) and draws a
// one-pixel sunken frame on its rectangle instead.
void DrawSunkenFrame(CWnd* dialog, HDC dc, int frameId);
// Where a picture goes: the top-left corner of a hidden position control,
// in the dialog's client coordinates.
POINT PlaceOf(CWnd* dialog, int controlId);

}  // namespace kgdialogs
