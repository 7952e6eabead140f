/*
 * Supplies the fonts, frames and picture positions that several dialogs share. A dialog makes its
 * font from a FontSpec, keeps it and hands it to its controls with SetFontOf. While painting it
 * calls DrawSunkenFrame, which does nothing when the dialogs library is bound.
 */
#include "dialogs/look.h"

#include <cstdlib>

#include <framework/resources.h>

#include "foundation/draw3d.h"
#include "resources/resource.h"
#include "shell/app.h"

namespace kgdialogs {

const FontSpec kTitleFont{IDS_TITLE_FACE, IDS_TITLE_SMALL_FACE, IDS_TITLE_HEIGHT,
                          IDS_TITLE_SMALL_HEIGHT, 100, 0, 0, 0, 0, 0};
const FontSpec kNoticeFont{IDS_DIALOG_FACE, IDS_DIALOG_FACE, IDS_DIALOG_HEIGHT,
                           IDS_DIALOG_SMALL_HEIGHT, 400, 0, 3, 2, 2, 2};
const FontSpec kHelpFont{IDS_HELP_FACE, IDS_HELP_FACE, IDS_HELP_HEIGHT, IDS_HELP_SMALL_HEIGHT,
                         400, 0, 3, 2, 1, 2};

// Without an application object the library counts as not bound.
BOOL DialogsLibraryBound() {
  CKGApp* app = GetKGApp();
  return app && app->GetDialogsLibrary().IsLoaded();
}

std::unique_ptr<CFont> MakeDialogFont(const FontSpec& spec, int threshold) {
  CString face, height;
  bool large = GetSystemMetrics(SM_CYSIZE) > threshold;
  // Face and height are both string resources, so the height arrives as text; text that is no
  // number gives 0, which leaves the height to GDI.
  face.LoadString(large ? spec.largeFace : spec.smallFace);
  height.LoadString(large ? spec.largeHeight : spec.smallHeight);
  auto font = std::make_unique<CFont>();
  LOGFONT lf{};
  lf.lfHeight = static_cast<int16_t>(atoi(height));
  lf.lfWeight = static_cast<int16_t>(spec.weight);
  lf.lfItalic = spec.italic;
  lf.lfCharSet = 1;
  lf.lfOutPrecision = spec.outPrecision;
  lf.lfClipPrecision = spec.clipPrecision;
  lf.lfQuality = spec.quality;
  lf.lfPitchAndFamily = spec.pitchAndFamily;
  // The face name is cut to fit LF_FACESIZE, terminator included.
  lstrcpyn(lf.lfFaceName, face, LF_FACESIZE);
  if (!font->CreateFontIndirect(&lf)) return nullptr;
  return font;
}

// WM_SETFONT passes only the handle, so the caller must keep the font alive while the controls use
// it. A null font leaves them unchanged.
void SetFontOf(CWnd* dialog, CFont* font, const int* ids, int count) {
  if (!font) return;
  for (int i = 0; i < count; ++i)
    if (HWND item = ::GetDlgItem(dialog->m_hWnd, ids[i]))
      ::SendMessage(item, WM_SETFONT, font->m_hObject, FALSE);
}

void DrawSunkenFrame(CWnd* dialog, HDC dc, int frameId) {
  if (DialogsLibraryBound()) return;
  HWND frame = ::GetDlgItem(dialog->m_hWnd, frameId);
  if (!frame) return;
  ::SetWindowLong(frame, GWL_STYLE, ::GetWindowLong(frame, GWL_STYLE) & ~WS_VISIBLE);
  // The control's rectangle can still be read after its visible style is gone, so repeated paints
  // find the same place.
  RECT r{};
  ::GetWindowRect(frame, &r);
  ::ScreenToClient(dialog->m_hWnd, reinterpret_cast<POINT*>(&r.left));
  ::ScreenToClient(dialog->m_hWnd, reinterpret_cast<POINT*>(&r.right));
  CEDraw3D::DrawGroupFrame(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

POINT PlaceOf(CWnd* dialog, int controlId) {
  POINT p{0, 0};
  // A missing control gives the point 0, 0.
  if (HWND item = ::GetDlgItem(dialog->m_hWnd, controlId)) {
    RECT r{};
    ::GetWindowRect(item, &r);
    p = {r.left, r.top};
    ::ScreenToClient(dialog->m_hWnd, &p);
  }
  return p;
}

}  // namespace kgdialogs
