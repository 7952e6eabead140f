// The font dialog: the display's faces, their styles and sizes, the
// effects and the 16 colours, and a sample in the chosen font.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commdlg_ids.h"
#include "commdlg_internal.h"
#include "win16/charset.h"
#include "win16/strings.h"

namespace win16::commdlg {
namespace {

// Lets the user pick a font and writes the choice into the caller's CHOOSEFONT. ChooseFontImpl
// checks the structure and announces a record on its stack; FontDlgProc binds it at the first
// message and Init fills the lists from the enumerated faces. Every later change goes through
// CurrentFont, which reads the controls afresh, and UpdateSample, which shows the result. The
// choice itself is kept in the controls, and OnOK reads them once more before it closes the
// dialog.
struct Face {
  std::string name;
  int type = 0;
  BYTE charSet = ANSI_CHARSET;
  BYTE pitchAndFamily = 0;
};

struct FontDialog {
  CHOOSEFONT* cf = nullptr;
  LPCFHOOKPROC hook;
  // Filled once in Init and not changed afterwards, since SelectedFace hands out pointers into it.
  std::vector<Face> faces;
  // The font now set in the sample control. The record owns it: UpdateSample deletes it on
  // replacement and ChooseFontImpl deletes the last one.
  HFONT sample = 0;
  int dpi = 96;
};

Binding<FontDialog>& Bound() {
  static Binding<FontDialog> binding;
  return binding;
}

// The order is that of the texts from IDS_COLOR_FIRST on and of the items in the colour list, so
// an index in one serves for all three. The list must keep the order of insertion.
const COLORREF kColors[16] = {
    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

// Offered in points for faces that are not raster fonts; other sizes can still be typed.
const int kScalableSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

int CollectFace(const ENUMLOGFONT* elf, const NEWTEXTMETRIC*, int type, LPARAM data) {
  auto* faces = reinterpret_cast<std::vector<Face>*>(data);
  faces->push_back(Face{elf->elfLogFont.lfFaceName, type, elf->elfLogFont.lfCharSet,
                        elf->elfLogFont.lfPitchAndFamily});
  // A nonzero answer keeps the enumeration going to the next face.
  return 1;
}

int CollectSize(const ENUMLOGFONT* elf, const NEWTEXTMETRIC*, int, LPARAM data) {
  reinterpret_cast<std::vector<int>*>(data)->push_back(std::abs(elf->elfLogFont.lfHeight));
  return 1;
}

std::string ComboText(HWND dialog, int id) {
  char buffer[LF_FACESIZE + 32] = {};
  HWND combo = GetDlgItem(dialog, id);
  if (!combo) return {};
  LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
  // A selected item wins; the text of the window is read only when nothing is selected.
  if (sel >= 0) {
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  GetWindowText(combo, buffer, sizeof buffer);
  return buffer;
}

// Compares names without regard to case, so a typed "arial" finds "Arial". The result points into
// s->faces, and it is null when the text names no enumerated face.
const Face* SelectedFace(HWND dialog, FontDialog* s) {
  std::string name = ComboText(dialog, kCdFileTypes);
  for (const Face& f : s->faces)
    if (charset::AnsiUpperString(f.name) == charset::AnsiUpperString(name)) return &f;
  return nullptr;
}

// The size as typed or chosen, in points; 0 when it is no number.
int SelectedSize(HWND dialog) {
  char buffer[16] = {};
  HWND combo = GetDlgItem(dialog, kCdFontSize);
  if (!combo) return 0;
  GetWindowText(combo, buffer, sizeof buffer);
  // The text of the window comes first here; the selected item is asked only when that text is
  // empty.
  if (!*buffer) {
    LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (sel >= 0) SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buffer));
  }
  char* end = nullptr;
  long v = std::strtol(buffer, &end, 10);
  // The whole text must be a number from 1 to 999. "12" gives 12, while "12pt" stops at the "p"
  // and gives 0, as do an empty text, "0", "-3" and "1000".
  if (end == buffer || *end || v <= 0 || v > 999) return 0;
  return static_cast<int>(v);
}

// Offers the sizes of the selected face, so the face must be selected first. A positive keep is
// put back as the size afterwards; 0 leaves none chosen.
void FillSizes(HWND dialog, FontDialog* s, int keep) {
  HWND combo = GetDlgItem(dialog, kCdFontSize);
  if (!combo) return;
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  std::vector<int> sizes;
  const Face* face = SelectedFace(dialog, s);
  if (face && face->type == RASTER_FONTTYPE) {
    std::vector<int> heights;
    HDC dc = GetDC(0);
    EnumFontFamilies(dc, face->name.c_str(), FONTENUMPROC(&CollectSize), reinterpret_cast<LPARAM>(&heights));
    ReleaseDC(0, dc);
    // Heights in pixels become points: at 96 dots per inch a height of 16 gives 16 * 72 / 96 = 12.
    for (int h : heights) sizes.push_back(MulDiv(h, 72, s->dpi));
  } else {
    sizes.assign(std::begin(kScalableSizes), std::end(kScalableSizes));
  }
  for (int p : sizes) {
    std::string text = std::to_string(p);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  if (keep > 0) {
    std::string text = std::to_string(keep);
    // The exact search matters, since a search by prefix would take "20" for a size of 2. The -1
    // starts it at the first item.
    LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    else SetWindowText(combo, text.c_str());
  }
}

// What the controls say, as a LOGFONT; false when no face or size is chosen.
bool CurrentFont(HWND dialog, FontDialog* s, LOGFONT* lf, int* points) {
  const Face* face = SelectedFace(dialog, s);
  int size = SelectedSize(dialog);
  if (!face || !size) return false;
  LRESULT style = SendDlgItemMessage(dialog, kCdDrives, CB_GETCURSEL, 0, 0);
  // Without a style list or a selection the font is regular.
  if (style < 0) style = 0;
  *lf = LOGFONT{};
  // The negative sign asks for the height of the characters rather than of the cell. 12 points at
  // 96 dots per inch give -(12 * 96 / 72) = -16.
  lf->lfHeight = static_cast<int16_t>(-MulDiv(size, s->dpi, 72));
  // The index of the style is read as two bits: 0 regular, 1 bold, 2 italic, 3 both. The style
  // list must keep that order.
  lf->lfWeight = static_cast<int16_t>((style & 1) ? FW_BOLD : FW_NORMAL);
  lf->lfItalic = (style & 2) ? 1 : 0;
  bool effects = (s->cf->Flags & CF_EFFECTS) != 0;
  lf->lfStrikeOut = effects && IsDlgButtonChecked(dialog, kCdReadOnly) ? 1 : 0;
  lf->lfUnderline = effects && IsDlgButtonChecked(dialog, kCdUnderline) ? 1 : 0;
  lf->lfCharSet = face->charSet;
  lf->lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf->lfPitchAndFamily = face->pitchAndFamily;
  // The structure was zeroed above and one byte less than the field is copied, so the name is
  // always terminated.
  std::strncpy(lf->lfFaceName, face->name.c_str(), LF_FACESIZE - 1);
  *points = size;
  return true;
}

COLORREF CurrentColor(HWND dialog, FontDialog* s) {
  LRESULT sel = SendDlgItemMessage(dialog, kCdFontColor, CB_GETCURSEL, 0, 0);
  // Without a valid selection the caller's own colour stands.
  return sel >= 0 && sel < 16 ? kColors[sel] : s->cf->rgbColors;
}

void UpdateSample(HWND dialog, FontDialog* s) {
  HWND sample = GetDlgItem(dialog, kCdSample);
  if (!sample) return;
  LOGFONT lf;
  int points = 0;
  // While a size is half typed or a face is unknown, the sample keeps its last good font.
  if (!CurrentFont(dialog, s, &lf, &points)) return;
  HFONT font = CreateFontIndirect(&lf);
  SendMessage(sample, WM_SETFONT, font, FALSE);
  // The old font goes only after the control has been given the new one; a font still in use must
  // not be deleted.
  if (s->sample) DeleteObject(s->sample);
  s->sample = font;
  SetWindowText(sample, Text(IDS_SAMPLE).c_str());
  // WM_SETFONT was sent without a redraw. The repaint also asks for the colour again through
  // WM_CTLCOLOR, which is how a new colour reaches the sample.
  InvalidateRect(sample, nullptr, TRUE);
}

UINT CallHook(FontDialog* s, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return s->hook ? s->hook(dialog, msg, wParam, lParam) : 0;
}

void Init(HWND dialog, FontDialog* s) {
  CHOOSEFONT* cf = s->cf;
  HDC dc = cf->hDC ? cf->hDC : GetDC(0);
  s->dpi = GetDeviceCaps(dc, LOGPIXELSY);
  EnumFontFamilies(dc, nullptr, FONTENUMPROC(&CollectFace), reinterpret_cast<LPARAM>(&s->faces));
  // Only the screen's DC obtained here is released; the caller keeps its own.
  if (!cf->hDC) ReleaseDC(0, dc);

  HWND faces = GetDlgItem(dialog, kCdFileTypes);
  for (const Face& f : s->faces)
    if (faces) SendMessage(faces, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
  const LOGFONT* lf = (cf->Flags & CF_INITTOLOGFONTSTRUCT) ? cf->lpLogFont : nullptr;
  LRESULT at = -1;
  if (faces && lf && lf->lfFaceName[0])
    at = SendMessage(faces, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(lf->lfFaceName));
  // With no initial font, or one whose face is not listed, the first face is selected.
  if (faces) SendMessage(faces, CB_SETCURSEL, static_cast<WPARAM>(at < 0 ? 0 : at), 0);

  if (HWND styles = GetDlgItem(dialog, kCdDrives)) {
    // The order of these texts makes the item index the two bits that CurrentFont reads.
    for (UINT id : {IDS_STYLE_REGULAR, IDS_STYLE_BOLD, IDS_STYLE_ITALIC, IDS_STYLE_BOLD_ITALIC}) {
      std::string text = Text(id);
      SendMessage(styles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // A weight of FW_SEMIBOLD or more counts as bold. Weight 700 with italic gives 1 | 2 = 3, the
    // bold italic item.
    int style = lf ? (lf->lfWeight >= FW_SEMIBOLD ? 1 : 0) | (lf->lfItalic ? 2 : 0) : 0;
    SendMessage(styles, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
  }
  // The reverse of CurrentFont: a height of -16 at 96 dots per inch gives 12 points. A missing
  // font or a height of 0 starts at 10.
  int points = lf && lf->lfHeight ? MulDiv(std::abs(lf->lfHeight), 72, s->dpi) : 10;
  FillSizes(dialog, s, points);

  bool effects = (cf->Flags & CF_EFFECTS) != 0;
  for (int id : {1072, static_cast<int>(kCdReadOnly), static_cast<int>(kCdUnderline), 1091,
                 static_cast<int>(kCdFontColor)})
    if (HWND c = GetDlgItem(dialog, id); c && !effects) ShowWindow(c, SW_HIDE);
  if (effects) {
    CheckDlgButton(dialog, kCdReadOnly, lf && lf->lfStrikeOut ? 1 : 0);
    CheckDlgButton(dialog, kCdUnderline, lf && lf->lfUnderline ? 1 : 0);
    if (HWND colors = GetDlgItem(dialog, kCdFontColor)) {
      int selected = 0;
      for (int i = 0; i < 16; ++i) {
        std::string text = Text(static_cast<UINT>(IDS_COLOR_FIRST + i));
        SendMessage(colors, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessage(colors, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(kColors[i]));
        // Only the low 24 bits are compared. A colour that is none of the 16 leaves item 0, black,
        // selected, and OK then returns black.
        if (kColors[i] == (cf->rgbColors & 0xFFFFFF)) selected = i;
      }
      SendMessage(colors, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    }
  }
  if (HWND help = GetDlgItem(dialog, kCdHelpButton); help && !(cf->Flags & CF_SHOWHELP))
    ShowWindow(help, SW_HIDE);
  // Comes last because the sample is drawn from the selections made above.
  UpdateSample(dialog, s);
}

void OnOK(HWND dialog, FontDialog* s) {
  CHOOSEFONT* cf = s->cf;
  const Face* face = SelectedFace(dialog, s);
  if (!face) {
    Box(dialog, Text(IDS_NO_FONT), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  int size = SelectedSize(dialog);
  if (!size) {
    Box(dialog, Text(IDS_SIZE_NOT_NUMBER), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Both limits are allowed sizes: with 8 and 12, the sizes 8 and 12 pass and 13 brings the
  // message and leaves the dialog open.
  if ((cf->Flags & CF_LIMITSIZE) && (size < cf->nSizeMin || size > cf->nSizeMax)) {
    char text[160];
    wsprintf(text, Text(IDS_SIZE_RANGE).c_str(), int(cf->nSizeMin), int(cf->nSizeMax));
    Box(dialog, text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  LOGFONT lf;
  int points = 0;
  // Its answer need not be tested, since face and size have just been found valid from the same
  // controls.
  CurrentFont(dialog, s, &lf, &points);
  if (cf->lpLogFont) *cf->lpLogFont = lf;
  // Counted in tenths of a point, so 12 points are stored as 120.
  cf->iPointSize = static_cast<int16_t>(points * 10);
  if (cf->Flags & CF_EFFECTS) cf->rgbColors = CurrentColor(dialog, s);
  // Regular is set only when the font is neither bold nor italic; bold and italic can stand
  // together.
  cf->nFontType = static_cast<UINT>(SCREEN_FONTTYPE | (lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : 0) |
                                    (lf.lfItalic ? ITALIC_FONTTYPE : 0) |
                                    (lf.lfWeight < FW_BOLD && !lf.lfItalic ? REGULAR_FONTTYPE : 0));
  EndDialog(dialog, IDOK);
}

BOOL FontDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  FontDialog* s = Bound().Of(dialog);
  if (!s) return FALSE;
  if (msg == WM_INITDIALOG) {
    Init(dialog, s);
    if (!s->hook) return TRUE;
    // The hook sees controls that are already filled and receives the CHOOSEFONT itself as lParam.
    return static_cast<BOOL>(s->hook(dialog, msg, wParam, reinterpret_cast<LPARAM>(s->cf)));
  }
  if (msg == WM_NCDESTROY) {
    CallHook(s, dialog, msg, wParam, lParam);
    Bound().Forget(dialog);
    return FALSE;
  }
  // The hook goes before the dialog's own handling, including the colouring of the sample, and a
  // nonzero answer replaces it.
  if (UINT handled = CallHook(s, dialog, msg, wParam, lParam)) return static_cast<BOOL>(handled);
  if (msg == WM_CTLCOLOR && HIWORD(lParam) == CTLCOLOR_STATIC &&
      static_cast<HWND>(LOWORD(lParam)) == GetDlgItem(dialog, kCdSample)) {
    // The sample shows the chosen colour.
    HDC dc = static_cast<HDC>(wParam);
    SetTextColor(dc, (s->cf->Flags & CF_EFFECTS) ? CurrentColor(dialog, s) : 0);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // For this message the brush itself is the dialog procedure's answer, so the handle is
    // returned in place of TRUE.
    return static_cast<BOOL>(GetStockObject(WHITE_BRUSH));
  }
  if (msg != WM_COMMAND) return FALSE;
  WORD code = HIWORD(lParam);
  switch (wParam) {
    case IDOK:
      OnOK(dialog, s);
      break;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      break;
    case kCdHelpButton:
      if (s->cf->hwndOwner)
        SendMessage(s->cf->hwndOwner, RegisterWindowMessage(HELPMSGSTRING), dialog,
                    reinterpret_cast<LPARAM>(s->cf));
      break;
    case kCdFileTypes:
      if (code == CBN_SELCHANGE) {
        // The size is read as an argument, before FillSizes empties the list, so it survives the
        // change of face.
        FillSizes(dialog, s, SelectedSize(dialog));
        UpdateSample(dialog, s);
      }
      break;
    case kCdDrives:
    case kCdFontColor:
      if (code == CBN_SELCHANGE) UpdateSample(dialog, s);
      break;
    case kCdFontSize:
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) UpdateSample(dialog, s);
      break;
    case kCdReadOnly:
    case kCdUnderline:
      if (code == BN_CLICKED) UpdateSample(dialog, s);
      break;
    default:
      break;
  }
  return TRUE;
}

}  // namespace

BOOL ChooseFontImpl(CHOOSEFONT* cf) {
  SetError(0);
  if (!cf) {
    SetError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (cf->lStructSize != sizeof(CHOOSEFONT)) {
    SetError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // Checked before the dialog opens, since with such limits no size could ever be accepted.
  if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
    SetError(CFERR_MAXLESSTHANMIN);
    return FALSE;
  }
  FontDialog s;
  s.cf = cf;
  if (cf->Flags & CF_ENABLEHOOK) {
    if (!cf->lpfnHook) {
      SetError(CDERR_NOHOOK);
      return FALSE;
    }
    s.hook = cf->lpfnHook;
  }
  Bound().Expect(&s);
  int result = RunDialog(cf->hInstance, cf->lpTemplateName, (cf->Flags & CF_ENABLETEMPLATE) != 0, IDD_FONT,
                         cf->hwndOwner, &FontDlgProc, reinterpret_cast<LPARAM>(cf));
  // Withdraws the record if no window took it, so that a later dialog cannot bind a dead pointer.
  Bound().Expect(nullptr);
  // By now the dialog has ended, so its sample control no longer needs the font.
  if (s.sample) DeleteObject(s.sample);
  return result == IDOK;
}

}  // namespace win16::commdlg
